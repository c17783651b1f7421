#pragma once

#include "uDocumentView.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolBar;
class QVBoxLayout;
class TKV_ClientDataSet;
class TKV_DBNavigator;

// The document page of a document window: the header of the current document (its fields
// laid out from the view's declarations in headerLayout()), its tool bar with the header
// navigator (post, cancel, edit, refresh) and the window's buttons, and under it the detail
// grids (TDetailGridPanel), in tabs or one under another when there are more than one.
class TDocPage : public QWidget
{
    Q_OBJECT
public:
    TDocPage(TKV_ClientDataSet *documents, const QList<TDetailGridSpec> &details, bool split,
             QWidget *parent = nullptr);

    QWidget *headerPanel() const { return m_header; }
    QGridLayout *headerLayout() const { return m_headerLayout; }
    QToolBar *toolBar() const { return m_toolBar; }
    TKV_DBNavigator *headerNavigator() const { return m_headerNav; }
    const QList<TDetailGridPanel *> &detailPanels() const { return m_details; }
    // The first detail grid: the document's items.
    TKV_DBGridEh *itemsGrid() const { return m_details.value(0)->grid(); }
    TKV_DBNavigator *itemsNavigator() const { return m_details.value(0)->navigator(); }
    QVBoxLayout *itemButtons() const { return m_details.value(0)->buttons(); }
    // The first header field the focus stops at (null: none).
    QWidget *firstField() const { return m_fields.value(0); }

    // Builds the header's editors from their declarations, in their places, with the tab
    // order and Enter-to-next; action finds a window action by name (a field's button),
    // makeAction makes a picker's own action.
    void buildHeader(const QList<THeaderField> &fields,
                     const std::function<QAction *(const QString &)> &action,
                     const std::function<QAction *(const KvActionSpec &)> &makeAction);
    // A labelled header field at a cell of the header grid (label in column 2 * column,
    // field beside it, spanning span cells); the label's buddy is the field.
    QLabel *addHeaderField(int row, int column, const QString &label, QWidget *field, int span = 1);

    // Header editors bound to a field of the current document, named for tests and settings.
    QLineEdit *makeEdit(const QString &name, const QString &field);
    QLineEdit *makeReadOnlyEdit(const QString &name, const QString &field);
    QLineEdit *makeNumberEdit(const QString &name, const QString &field);
    QDateEdit *makeDateEdit(const QString &name, const QString &field);
    QLineEdit *makeMoneyEdit(const QString &name, const QString &field);
    QComboBox *makeChoiceCombo(const QString &name, const QString &field,
                               const QList<QPair<QString, QVariant>> &choices);
    QComboBox *makeLookupCombo(const QString &name, const QString &keyField,
                               TKV_ClientDataSet *list, const QString &listKey,
                               const QString &shown, int minimumLength);
    // Tab goes through the fields in this order.
    static void setTabOrder(const QList<QWidget *> &order);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeField(const THeaderField &field,
                       const std::function<QAction *(const KvActionSpec &)> &makeAction);

    TKV_ClientDataSet *m_documents = nullptr;
    QWidget *m_header = nullptr;
    QGridLayout *m_headerLayout = nullptr;
    QToolBar *m_toolBar = nullptr;
    TKV_DBNavigator *m_headerNav = nullptr;
    QList<TDetailGridPanel *> m_details;
    QList<QWidget *> m_fields;
    QList<QPair<QWidget *, std::function<void()>>> m_leftByTab;
};
