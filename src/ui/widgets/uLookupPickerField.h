#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QToolButton;
class TKV_ClientDataSet;

// A lookup field with a picker: a drop-down bound to a key field of a row (BindLookupCombo
// over a list) and, beside it, an ellipsis button that runs a picker (a reference book opened
// for choosing) on the row's key.
//
// Picking runs only while the row is edited or inserted (with startsEdit, a row in browse
// state is put in edit state when the answer is taken). After the picker the list the
// drop-down shows is fetched again, so what the picker added appears; an answer that is not
// empty and differs from the row's key is written into the key field.
//
// With buttonOnlyWhileEditing the button (and the action behind it) shows only while the row
// is edited or inserted and the drop-down can be used; otherwise it always shows.
class KvFieldLink;

class TLookupPickerField : public QWidget
{
    Q_OBJECT
public:
    // The picker: the row's key in, the chosen key out (or the key handed in, or null).
    using Picker = std::function<QVariant(const QVariant &currentKey)>;

    TLookupPickerField(TKV_ClientDataSet *dataSet, const QString &keyField, TKV_ClientDataSet *list,
                       const QString &listKey, const QString &listField, QWidget *parent = nullptr);

    QComboBox *comboBox() const { return m_box; }
    QToolButton *button() const { return m_button; }
    // The action behind the button (created by the field unless the window gives its own).
    QAction *action() const { return m_action; }

    void setPicker(Picker picker) { m_picker = std::move(picker); }
    // A window's own action for the button (it keeps its name, caption and hint).
    void setAction(QAction *action);
    void setButtonOnlyWhileEditing(bool on);
    void setStartsEdit(bool on) { m_startsEdit = on; }
    // The drop-down's binding (choosing in it may start the row's edit, see KvFieldLink).
    KvFieldLink *link() const { return m_link; }
    // What is fetched again after the picker ran (the drop-down's list when not set).
    std::function<void()> refreshLists;

    // Runs the picker and takes its answer (the button's action).
    void Pick();

private:
    bool editing() const;
    void updateButton();

    QPointer<TKV_ClientDataSet> m_dataSet;
    QPointer<TKV_ClientDataSet> m_list;
    QString m_keyField;
    QComboBox *m_box = nullptr;
    QToolButton *m_button = nullptr;
    QAction *m_action = nullptr;
    Picker m_picker;
    bool m_onlyWhileEditing = false;
    bool m_startsEdit = false;
    KvFieldLink *m_link = nullptr;
};
