#pragma once

#include "KV_Actions.h"
#include "KV_DBGridEh.h"
#include "uDetailGridPanel.h"
#include "uLookupPickerField.h"

#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <array>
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

// Where a document's own action shows (KvActionSpec::places); on the document page's tool bar
// it shows by its name in TDocumentView::toolBar.
enum TDocActionPlace {
    apListPage = 0x01,     // acts on the list page, in the list's context menu
    apDocumentPage = 0x02, // acts (its shortcut) while the document page shows
    apItemPanel = 0x04,    // a button beside its detail grid
    apGridMenu = 0x08,     // its detail grid's context menu
    apHeaderMenu = 0x10,   // the header's context menu
};

enum class TFieldKind {
    Text,     // a text editor taking no more than the field holds
    ReadOnly, // shown only, passed over by the focus
    Number,   // the document number: whole numbers from 1, narrow
    Date,     // a date with the calendar, "dd/MM/yyyy"
    Lookup,   // the key field chosen from list by listKey, showing shown
    Picker,   // a lookup with the picker's button (TLookupPickerField)
    Check,    // a check box: checked stores 1, unchecked 0
    Choice,   // a drop-down of fixed choices (choices: the text shown, the value stored)
    Money,    // a sum of money: up to two decimals
    Tax,      // the tax percent chosen from TaxChoices
    Own,      // an editor the document makes itself (THeaderField::make)
};

// A field of the document's header: its editor (object name, bound field, kind), its label
// and place (row, column of label-and-editor pairs, how many pairs it spans). The header's tab
// order is the order of the fields; Enter moves on from every editable field but a picker.
struct THeaderField
{
    QString name; // "edtStoreOrderNo"; a picker's drop-down ("cbxCommission")
    QString field;
    QString label;
    int row = 0;
    int column = 0;
    int span = 1;
    TFieldKind kind = TFieldKind::Text;
    TKV_ClientDataSet *list = nullptr; // Lookup, Picker
    QString listKey;
    QString shown;
    int width = 20; // a lookup's width in characters
    QList<QPair<QString, QVariant>> choices; // Choice
    TLookupPickerField::Picker picker;
    KvActionSpec pickAction; // the picker button's action: name, caption, hint
    std::function<void()> refreshLists; // after the picker ran (null: the list is fetched again)
    std::function<QWidget *(QWidget *parent)> make; // Own
    QString button;          // the name of a window action shown as a button after the field
    std::function<void()> leftByTab; // the user left the field with Tab
};

// A field of the kind at (row, column), spanning span pairs.
THeaderField HeaderField(const char *name, const char *field, const char *label, int row,
                         int column, TFieldKind kind = TFieldKind::Text, int span = 1);
// A lookup field: the key field chosen from list by listKey, showing shown.
THeaderField LookupField(const char *name, const char *field, const char *label, int row,
                         int column, TKV_ClientDataSet *list, const char *listKey,
                         const char *shown, int width = 20, int span = 1);

// A drop-down of fixed choices at (row, column), such as the tax percent's (TaxChoices()).
THeaderField ChoiceField(const char *name, const char *field, const char *label, int row,
                         int column, const QList<QPair<QString, QVariant>> &choices);

// One display format of money in every document column and footer, and one choice of tax.
extern const QString MoneyFormat;             // "### ### ### ### ##0.##"
QList<QPair<QString, QVariant>> TaxChoices(); // "без НДС" 0, "10%", "18%", "20%"

// A document as the shared two-page window shows it: its lists, the columns of both pages,
// its header fields, detail grids and actions, its captions, its template, and the hooks in
// which documents differ. A document's own file fills one in; everything else (pages, period,
// states, saving, captions, printing) is the window's.
struct TDocumentView
{
    // Names: the window ("frmStoreOrder", also its settings group "Settings/frmStoreOrder"
    // unless settingsGroup says otherwise) and its help topic.
    QString windowName;
    QString settingsGroup;
    int helpContext = 0;

    // The documents of the working period.
    TKV_ClientDataSet *documents = nullptr;
    QString keyField;    // "STOREORDER_ID"
    QString numberField; // "STOREORDER_NO"
    QString dateField;   // "ORDERDATE"

    // Window captions: "<listCaption> <period caption>" on the list page, insertCaption while a
    // new document is being inserted, "<documentCaption><number>" otherwise.
    QString listCaption;
    QString insertCaption;
    QString documentCaption;

    QList<TColumnEh> listColumns;
    QList<THeaderField> header;
    QList<QPair<int, int>> headerStretch; // (grid column, stretch) of the header's layout
    // The detail grids of the document page: the first is the items (printed, focused); more
    // than one show in tabs, or one under another with detailsSplit.
    QList<TDetailGridSpec> details;
    bool detailsSplit = false;

    std::array<TDocActionText, daCount> actions;
    // The document's own actions (the detail grids' item actions are in their specs).
    QList<KvActionSpec> ownActions;
    // The document page's tool bar after the header navigator: action names, "-" a separator,
    // "print" the print button (printButton, printText).
    QStringList toolBar{QStringLiteral("actBrowseMode"), QStringLiteral("print"),
                        QStringLiteral("-"), QStringLiteral("actClose")};
    QString printButton = QStringLiteral("btnPrint");
    QString printText = QStringLiteral("Печать");

    // Printing: the template in ReportFormsPath and the names the template knows the current
    // document (alone) and its items by; with config, the working configuration's row as
    // "frDBDataSetMainCFG". prepareReport adds what else the template reads.
    QString templateName;
    QString documentReportName;
    QString itemsReportName;
    TKV_ClientDataSet *config = nullptr;
    // Lists the template reads besides, fetched again for each print, by their report names.
    QList<QPair<QString, TKV_ClientDataSet *>> reportLists;
    // The document's sum the template shows in words: the variable "SumInWords" and the memo
    // "frMemoSum".
    QString sumInWordsField;
    std::function<void(TKV_Report &)> prepareReport;

    // The lists opened with the document list (its lookups) and those of the document page
    // (items and their lookups), in opening order; each closes in reverse order.
    QList<TKV_ClientDataSet *> listLookups;
    QList<TKV_ClientDataSet *> documentLists;

    // Deleting: the question "Удалять запись? <deleteName><number> от <date>" and the
    // operation that deletes the current document (false when it failed; the user has been
    // told why).
    QString deleteName; // "Ордер №"
    std::function<bool()> deleteDocument;

    // Completeness (null: always complete): an incomplete document gets no detail rows;
    // entering a detail grid says incompleteText and focuses the widget named incompleteFocus;
    // leaving it for the list asks "<incompleteText>, отменить изменения ?".
    std::function<bool()> complete;
    QString incompleteText;
    QString incompleteFocus;

    // Hooks. browse: before the document page gives way to the list (false: it stays);
    // refresh: in place of fetching the list again; activated: what the activation's parameter
    // means after the list is reopened (by default the key of the document to move to).
    std::function<bool()> browse;
    std::function<void()> refresh;
    std::function<void(int parameter)> activated;
};

// The action texts shared by most documents; a document changes those it names otherwise.
void SetStandardDocActions(TDocumentView &view);

// A column of a document grid: the field, its footer, title and hint (null: the field's).
TColumnEh DocColumn(const char *field, TFooterValueType footer = fvtNon,
                    const char *title = nullptr, const char *hint = nullptr);
// A column of money with its sum in the footer, shown in MoneyFormat.
TColumnEh MoneyColumn(const char *field, const char *title = nullptr, const char *hint = nullptr);
// The tax percent, chosen from TaxChoices.
TColumnEh TaxColumn(const char *field, const char *title = "% НДС");
// The columns, none editable.
QList<TColumnEh> ReadOnlyColumns(QList<TColumnEh> columns);
// The columns, only those named editable.
QList<TColumnEh> EditableColumns(QList<TColumnEh> columns, const QStringList &editable);
