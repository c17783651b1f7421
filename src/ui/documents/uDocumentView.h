#pragma once

#include "KV_DBGridEh.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class TKV_ClientDataSet;
class TKV_Report;

// The actions every document window has; each document gives their names and texts.
enum TDocAction {
    daInsert,     // shows the document page and appends a document
    daEdit,       // shows the document page and puts the document in edit state
    daDelete,     // deletes the document with what depends on it
    daProperties, // shows the document page of the current document
    daRefresh,    // refetches the list unless the document is being edited
    daSearch,     // focuses the search box
    daBrowse,     // back to the list page
    daPrint,      // preview of the printed document
    daDesign,     // the report designer on the document's template
    daClose,      // closes the window
    daCount
};

struct TDocActionText
{
    QString name;    // "actInsertOrder"
    QString caption; // "Добавить запись"
    QString hint;    // empty: the caption
    QKeySequence shortcut;
};

// A document as the shared two-page window shows it: its lists, the columns of both grids,
// its captions and action texts, its template, and the few steps in which documents differ.
// A document's own file fills one in; everything else (pages, period, states, saving,
// captions, printing) is the window's.
struct TDocumentView
{
    // Names: the window ("frmStoreOrder", also its settings group "Settings/frmStoreOrder"
    // unless settingsGroup says otherwise) and its help topic.
    QString windowName;
    QString settingsGroup;
    int helpContext = 0;

    // The documents of the working period and their items (a detail of the documents).
    TKV_ClientDataSet *documents = nullptr;
    TKV_ClientDataSet *items = nullptr;
    QString keyField;    // "STOREORDER_ID"
    QString numberField; // "STOREORDER_NO"
    QString dateField;   // "ORDERDATE"

    // Window captions: "<listCaption> <period caption>" on the list page, insertCaption while a
    // new document is being inserted, "<documentCaption><number>" otherwise.
    QString listCaption;
    QString insertCaption;
    QString documentCaption;

    // Both grids: columns, footers; the items grid keeps its first frozenItemColumns in view.
    QList<TColumnEh> listColumns;
    QList<TColumnEh> itemColumns;
    int frozenItemColumns = 0;

    TDocActionText actions[daCount];

    // Printing: the template in ReportFormsPath and the names the template knows the current
    // document (alone) and its items by. prepareReport adds what else the template reads.
    QString templateName;
    QString documentReportName;
    QString itemsReportName;
    std::function<void(TKV_Report &)> prepareReport;

    // The lists opened with the document list (its lookups) and those of the document page
    // (items and their lookups), in opening order; each closes in reverse order.
    QList<TKV_ClientDataSet *> listLookups;
    QList<TKV_ClientDataSet *> documentLists;

    // Deleting: what the question names after "Удалять запись? " and the operation that
    // deletes the current document (false when it failed; the user has been told why).
    std::function<QString()> deleteText;
    std::function<bool()> deleteDocument;
};

// The action texts shared by most documents; a document changes those it names otherwise.
void SetStandardDocActions(TDocumentView &view);

// A column of a document grid: the field, its footer, title and hint (null: the field's).
TColumnEh DocColumn(const char *field, TFooterValueType footer = fvtNon,
                    const char *title = nullptr, const char *hint = nullptr);
// The columns, none editable.
QList<TColumnEh> ReadOnlyColumns(QList<TColumnEh> columns);
