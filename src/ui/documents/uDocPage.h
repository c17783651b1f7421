#pragma once

#include "KV_DBGridEh.h"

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

// The document page of a document window: the header of the current document (fields laid
// out by the document in headerLayout()), its tool bar with the header navigator (post,
// cancel, edit, refresh) and the window's buttons, and under it the items grid with its
// footers and the first columns frozen, a vertical navigator beside it (post, cancel, insert,
// delete, edit, refresh) and a column for the document's item buttons.
class TDocPage : public QWidget
{
    Q_OBJECT
public:
    TDocPage(TKV_ClientDataSet *documents, TKV_ClientDataSet *items,
             const QList<TColumnEh> &itemColumns, int frozenColumns, QWidget *parent = nullptr);

    QWidget *headerPanel() const { return m_header; }
    QGridLayout *headerLayout() const { return m_headerLayout; }
    QToolBar *toolBar() const { return m_toolBar; }
    TKV_DBNavigator *headerNavigator() const { return m_headerNav; }
    TKV_DBGridEh *itemsGrid() const { return m_items; }
    TKV_DBNavigator *itemsNavigator() const { return m_itemsNav; }
    QVBoxLayout *itemButtons() const { return m_itemButtons; }

    // A labelled header field at a cell of the header grid (label in column 2 * column,
    // field beside it, spanning span cells); the label's buddy is the field.
    QLabel *addHeaderField(int row, int column, const QString &label, QWidget *field, int span = 1);

    // Header editors bound to a field of the current document, named for tests and settings;
    // the document places them with addHeaderField.
    // A text editor that takes no more than the field holds.
    QLineEdit *makeEdit(const QString &name, const QString &field);
    // A text shown only: read-only, passed over by the focus.
    QLineEdit *makeReadOnlyEdit(const QString &name, const QString &field);
    // The document number: whole numbers from 1, narrow.
    QLineEdit *makeNumberEdit(const QString &name, const QString &field);
    // A date with the calendar, "dd/MM/yyyy"; an empty date shows blank.
    QDateEdit *makeDateEdit(const QString &name, const QString &field);
    // A lookup: the key field chosen from list by the listKey row showing shown.
    QComboBox *makeLookupCombo(const QString &name, const QString &keyField,
                               TKV_ClientDataSet *list, const QString &listKey,
                               const QString &shown, int minimumLength);
    // Tab goes through the fields in this order.
    static void setTabOrder(const QList<QWidget *> &order);

private:
    TKV_ClientDataSet *m_documents = nullptr;
    QWidget *m_header = nullptr;
    QGridLayout *m_headerLayout = nullptr;
    QToolBar *m_toolBar = nullptr;
    TKV_DBNavigator *m_headerNav = nullptr;
    TKV_DBGridEh *m_items = nullptr;
    TKV_DBNavigator *m_itemsNav = nullptr;
    QVBoxLayout *m_itemButtons = nullptr;
};
