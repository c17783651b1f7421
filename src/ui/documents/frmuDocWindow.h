#pragma once

#include "KvChildWindow.h"
#include "uDocumentView.h"

#include <QVariant>

class QAction;
class QStackedWidget;
class TDocListPage;
class TDocPage;
class TKV_Report;
class TPeriodActions;

// The window every document of the system is shown in (store orders, delivery applications,
// invoices, month and summary work acts): a child window of the main window with two pages
// over a TDocumentView.
//
// - The list page: the documents of the working period, the period ("Период" with its quick
//   periods), the search box, the footers; the grid's layout is kept per user.
// - The document page: the current document's header and its items.
//
// The window's actions (texts from the view): insert and edit show the document page and
// append or edit a document; the properties action (also a double click on the list) shows
// it; delete asks "Удалять запись? " with the view's text and runs the view's delete; refresh
// refetches the list unless the document is being edited; browse goes back to the list page,
// saving a pending edit; print and design hand the current document and its items to the
// report layer; close asks "Данные изменены, записать?" about a pending edit.
//
// Captions follow the state: the list caption with the period caption on the list page, the
// insert caption while a new document is being inserted, the document caption and number
// otherwise. Insert is enabled while the list is open and can be changed; edit, properties,
// delete and printing while it has a document.
//
// A document's window derives from this one, builds its view (mostly declarations: header
// fields, detail grids, actions with the predicates that enable them, hooks) and calls build().
// Every action's predicate is re-checked whenever the documents or a detail list change state,
// are reopened or move to another row, and when the page changes.
class TfrmDocWindow : public KvChildWindow
{
    Q_OBJECT
public:
    explicit TfrmDocWindow(QWidget *parent = nullptr);
    ~TfrmDocWindow() override;

    const TDocumentView &view() const { return m_view; }
    TDocListPage *listPage() const { return m_listPage; }
    TDocPage *documentPage() const { return m_docPage; }
    TPeriodActions *periodActions() const { return m_period; }
    QAction *action(TDocAction which) const { return m_actions[which]; }
    // The document's own actions (and those of its detail grids) by name, then any action of
    // the window.
    QAction *documentAction(const QString &name) const;
    bool onListPage() const;
    // The states the predicates read: a document is current (listed or being inserted), it is
    // being edited or inserted, the document page shows with a document.
    bool hasDocument() const;
    bool editingDocument() const;
    bool showingDocument() const;

    // Closes every list of the window, binds the working period, opens the lookups and the
    // documents, renews captions and states; shows the list page. False when the documents
    // did not open.
    bool ReopenList();
    // Moves to the document with this key; false when it is not listed.
    bool LocateDocument(const QVariant &key);

    void InsertDocument();
    void EditDocument();
    void ShowDocument();
    void DeleteDocument();
    void RefreshList();
    void ShowListPage();
    void PrintDocument();
    void DesignDocument();
    // The report of the current document: its template, the document and its items, the
    // working configuration when the view has one; false when the template cannot be read
    // (the user has been told).
    bool PrepareReport(TKV_Report &report);
    // "Удалять запись? " asks about this: the view's name, the number and the date.
    QString DeleteQuestion() const;

    // Whether the document may get detail rows (the view's completeness): a complete
    // document being edited is saved; an incomplete one is said so, its field focused.
    bool CheckComplete();

    // With a pending edit of the document or of a detail row, asks "Данные изменены,
    // записать?": Yes posts (details first), No cancels. False when a post failed.
    bool ConfirmPendingEdits();
    // Posts pending edits of the details and of the document without asking; false when one
    // failed.
    bool PostPendingEdits();
    void CloseDataSets();

    void UpdateCaption();
    void UpdateActions();

    // The detail grids' rows (detail: the index of the grid in the view, 0 the items).
    // Begins a new row: a new or edited document is saved first (its rows refer to it), a
    // pending edit of a row is posted; false when either failed or there is no document.
    bool AppendDetail(int detail = 0);
    // Puts the current row in edit state and moves the focus to its field in the grid; false
    // when there is no row.
    bool EditDetail(const QString &field, int detail = 0);
    // Focuses the grid at the current row's field.
    void FocusDetail(const QString &field, int detail = 0);
    // Before deleting the current row: a new row is only cancelled (false), an edit cancelled;
    // then "Удалять запись? " with text. True when the row is to be deleted.
    bool ConfirmDetailDelete(const QString &text, int detail = 0);
    // The same with the detail's deleteText, then its deleteRow.
    void DeleteDetailRow(int detail = 0);

protected:
    // Builds pages, actions and header over the view (the derived window's constructor).
    void build(const TDocumentView &view);
    // The document page was shown: by default the first header field takes the focus while
    // the document is new or edited, the items grid otherwise.
    virtual void documentPageShown(bool inserting);

    void childActivate(int parameter) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    QAction *makeOwnAction(const KvActionSpec &spec, QWidget *panel);
    void createToolBar();
    void openDocumentLists();
    void closeDocumentLists();
    void showDocumentPage();
    void periodChanged();
    QString settingsGroup() const;

    TDocumentView m_view;
    QStackedWidget *m_pages = nullptr;
    TDocListPage *m_listPage = nullptr;
    TDocPage *m_docPage = nullptr;
    TPeriodActions *m_period = nullptr;
    QAction *m_actions[daCount] = {};
    QList<QAction *> m_pageActions;
    KvActionStates m_states;
    bool m_placed = false;
};
