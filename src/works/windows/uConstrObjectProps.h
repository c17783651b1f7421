#pragma once

#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class TKV_DBNavigator;
class TdmConstrObject;

// The properties page of the construction objects' window: "Наименование" (an editable
// drop-down whose list, filled when the box is entered, holds the first words of the
// installation places' names), "Тип" (the object types), "Примечание:", a navigator (post,
// cancel, edit), the "Заполнить из шаблона" button and "Ok". Texts are cut at their columns'
// widths. With the Enter-to-next-field setting on, Enter moves to the next field (a drop-down
// whose list is open keeps it).
class TConstrObjectProps : public QWidget
{
    Q_OBJECT
public:
    TConstrObjectProps(TdmConstrObject &data, QWidget *parent = nullptr);
    ~TConstrObjectProps() override;

    QComboBox *nameBox() const { return m_name; }
    QComboBox *typeBox() const { return m_type; }
    QLineEdit *noteEdit() const { return m_note; }
    TKV_DBNavigator *navigator() const { return m_nav; }
    void setActions(QAction *pattern, QAction *ok);
    // Fills the name's drop-down (ObjectNameStarts) keeping the text typed.
    void FillNames();
    void FocusName();

Q_SIGNALS:
    // The user cancelled the row being inserted: back to the tree.
    void insertCancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TdmConstrObject *m_data;
    QComboBox *m_name;
    QComboBox *m_type;
    QLineEdit *m_note;
    TKV_DBNavigator *m_nav;
    QWidget *m_buttons;
};
