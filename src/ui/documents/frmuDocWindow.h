#pragma once

#include "KvChildWindow.h"
#include "uDocumentView.h"

#include <QIcon>
#include <QVariant>

class QAction;
class QStackedWidget;
class QToolButton;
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
// A document's window derives from this one, builds its view and calls build(); it adds its
// header fields, item actions and buttons to the pages.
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
    // The document's own actions (addPageAction) by name, then any action of the window.
    QAction *documentAction(const QString &name) const;
    bool onListPage() const;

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
    // The report of the current document: its template, the document and its items; false
    // when the template cannot be read (the user has been told).
    bool PrepareReport(TKV_Report &report);

    // With a pending edit of the document or of an item, asks "Данные изменены, записать?":
    // Yes posts (items first), No cancels. False when a post failed.
    bool ConfirmPendingEdits();
    // Posts a pending edit of an item and of the document without asking; false when one failed.
    bool PostPendingEdits();
    void CloseDataSets();

    void UpdateCaption();
    void UpdateActions();

protected:
    // Builds pages and actions over the view (the derived window's constructor calls it).
    void build(const TDocumentView &view);
    // The document page was shown (the derived window focuses a header field).
    virtual void documentPageShown(bool inserting) { Q_UNUSED(inserting); }
    // The focus on the document page: the header field while the document is new or being
    // edited, the items otherwise.
    void focusDocumentPage(QWidget *headerField, bool inserting);
    // A document's own action; documentAction finds it by name.
    QAction *newDocumentAction(const QString &name, const QString &caption, const QIcon &icon = {});
    // The same on the document page: its shortcut acts only while that page shows.
    QAction *addPageAction(const QString &name, const QString &caption, const QIcon &icon = {});
    // The tool bar's print button: a click prints, its menu has print and designer.
    QToolButton *addPrintButton(const QString &name, const QString &text);

    void childActivate(int parameter) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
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
    bool m_placed = false;
};
