// The document window's base on a small document of the test's own: a scratch header table
// with two detail tables (lines and parts) in a fresh database, and a window made of
// declarations only. Header fields and their tab order, action enabling by the predicates as
// the data state changes, two editable detail grids on one page, the hooks, the delete
// question; the money, tax and own editors.

#include "AppVars.h"
#include "KV_ClientDataSet.h"
#include "KV_DocumentLists.h"
#include "KV_DocumentRules.h"
#include "KV_db.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "frmuDocWindow.h"
#include "uDocPage.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

namespace {

// Schema and seed rows, run as the owner into each case's fresh database. Document 1 (number 7)
// has two lines and one part. Document 2 (number 8) has no lines or parts, and its notice, price
// and tax are NULL. Both are dated inside January 2024.
const char *const Tables = R"SQL(
CREATE TABLE zolt.t_kind (kind_id integer PRIMARY KEY, kind_name varchar(20));
CREATE TABLE zolt.t_doc (doc_id integer PRIMARY KEY, doc_no integer, doc_date date,
                         kind_id integer, notice varchar(40), total numeric(18,2),
                         price numeric(18,2), tax integer);
CREATE TABLE zolt.t_doc_line (line_id integer PRIMARY KEY, doc_id integer, line_no integer,
                              text varchar(30), qty numeric(18,3));
CREATE TABLE zolt.t_doc_part (part_id integer PRIMARY KEY, doc_id integer, part_no integer,
                              name varchar(30));
INSERT INTO zolt.t_kind VALUES (1, 'приход'), (2, 'расход');
INSERT INTO zolt.t_doc VALUES (1, 7, '2024-01-05', 1, 'первый', 10.50, 1.25, 10),
                              (2, 8, '2024-01-20', 2, NULL, 0, NULL, NULL);
INSERT INTO zolt.t_doc_line VALUES (11, 1, 1, 'кабель', 2), (12, 1, 2, 'усилитель', 1);
INSERT INTO zolt.t_doc_part VALUES (21, 1, 1, 'подъезд 1');
)SQL";

// Only documents dated between :P_FROM and :P_TO are listed, and they are sorted by number. So
// document 7 is the current row after ReopenList, which is why ShowDocument or EditDocument right
// after init shows document 1. The "empty" case gets an empty list by moving PeriodFrom and
// PeriodTo to a month with no documents.
const QString DocsSql =
    QStringLiteral("select doc_id, doc_no, doc_date, kind_id, notice, total, price, tax "
                   "from zolt.t_doc "
                   "where doc_date between :P_FROM and :P_TO order by doc_no");

// What the hooks were called with, in order.
QStringList hookCalls;

// The scratch document: its lists, and a window of declarations over them.
class TfrmScratchDoc : public TfrmDocWindow
{
public:
    // The order matters: m_docs must exist before detail() runs, because each detail list takes
    // m_docs as its master. build(makeView()) must come last, because the view reads all four
    // lists.
    explicit TfrmScratchDoc(KvSession &session)
    {
        // Lookup rows keyed by KIND_ID. They feed the cbxKind combo and are also passed as the
        // view's listLookups.
        m_kinds = CreateLookupList(session, "Kind",
                                   QStringLiteral("select kind_id, kind_name from zolt.t_kind"),
                                   "KIND_ID", this);
        m_docs = CreateDocumentList(session, QStringLiteral("Doc"), DocsSql,
                                    QStringLiteral("DOC_ID"), QStringLiteral("zolt.t_doc"), this);
        UseDocumentListRules(*m_docs, QStringLiteral("DOC_DATE"));
        m_lines = detail(session, "DocLine", "zolt.t_doc_line",
                         "line_id, doc_id, line_no, text, qty", "LINE_ID");
        m_parts = detail(session, "DocPart", "zolt.t_doc_part", "part_id, doc_id, part_no, name",
                         "PART_ID");
        build(makeView());
    }
    using TfrmDocWindow::childActivate;

    // Public so the cases can read the lists directly.
    TKV_ClientDataSet *m_kinds, *m_docs, *m_lines, *m_parts;
    // The value the browse hook returns. hooksAreCalled sets it to false to check that the hook
    // can keep the window on the document page.
    bool leave = true;

private:
    // A detail list of the current document over table.
    TKV_ClientDataSet *detail(KvSession &session, const char *name, const char *table,
                              const char *fields, const char *key)
    {
        // "order by 3" sorts by the third selected column. For both detail field lists that is
        // line_no or part_no, so the row with number 1 is row 0 of its grid.
        const QString sql = QStringLiteral("select %1 from %2 where doc_id = :DOC_ID order by 3")
                                .arg(QString::fromLatin1(fields), QString::fromLatin1(table));
        auto *list = CreateDocumentList(session, QString::fromLatin1(name), sql,
                                        QString::fromLatin1(key), QString::fromLatin1(table), this);
        // Ties the list to the current document through DOC_ID, the same name as the query's
        // :DOC_ID parameter.
        list->setMasterSource(m_docs);
        list->setMasterFields(QStringLiteral("DOC_ID"));
        // twoDetailGridsEditable relies on these lists posting their pending rows when the window
        // leaves the document for the list.
        UseDocumentSaving(*list);
        return list;
    }

    TDocumentView makeView()
    {
        TDocumentView v;
        v.windowName = QStringLiteral("frmScratchDoc");
        v.documents = m_docs;
        v.keyField = QStringLiteral("DOC_ID");
        v.numberField = QStringLiteral("DOC_NO");
        v.dateField = QStringLiteral("DOC_DATE");
        v.listCaption = QStringLiteral("Документы");
        v.insertCaption = QStringLiteral("Новый документ");
        v.documentCaption = QStringLiteral("Документ №");
        v.deleteName = QStringLiteral("Док №");
        v.listColumns = {DocColumn("DOC_NO", fvtCount), DocColumn("DOC_DATE"),
                         MoneyColumn("TOTAL")};
        // The tab-order case expects edtNo, deDate, cbxKind and then edtNotice, which is the
        // declared order with the ReadOnly total skipped. edtOwn has no field name: its editor
        // comes from the make callback set below.
        v.header = {
            HeaderField("edtNo", "DOC_NO", "Номер:", 0, 0, TFieldKind::Number),
            HeaderField("deDate", "DOC_DATE", "Дата:", 0, 1, TFieldKind::Date),
            HeaderField("edtTotal", "TOTAL", "Сумма:", 0, 2, TFieldKind::ReadOnly),
            LookupField("cbxKind", "KIND_ID", "Вид:", 1, 0, m_kinds, "KIND_ID", "KIND_NAME"),
            HeaderField("edtNotice", "NOTICE", "Примечание:", 1, 1),
            HeaderField("edtPrice", "PRICE", "Цена:", 2, 0, TFieldKind::Money),
            HeaderField("cbxTax", "TAX", "% НДС:", 2, 1, TFieldKind::Tax),
            HeaderField("edtOwn", "", "Своё:", 2, 2, TFieldKind::Own)};
        // The object name must be "edtOwn", because moneyTaxAndOwnFields finds the editor by that
        // name.
        v.header.last().make = [](QWidget *parent) {
            auto *own = new QLineEdit(parent);
            own->setObjectName(QStringLiteral("edtOwn"));
            return own;
        };
        TDetailGridSpec lines;
        lines.name = QStringLiteral("Lines");
        lines.title = QStringLiteral("Строки");
        lines.dataSet = m_lines;
        lines.columns =
            EditableColumns({DocColumn("LINE_NO"), DocColumn("TEXT"), DocColumn("QTY", fvtSum)},
                            {QStringLiteral("TEXT"), QStringLiteral("QTY")});
        // Enabled only while the current document has lines. That is false for document 2 and for
        // a newly inserted document, and the enabling table relies on both.
        lines.actions = {DocActionSpec(
            "actLineOnly", "Со строкой", "", -1, apItemPanel, [] {},
            [this] { return !m_lines->IsEmpty(); })};
        // Parts starts as a copy of lines. Its actions are then cleared so that actLineOnly
        // belongs to the lines grid only.
        TDetailGridSpec parts = lines;
        parts.name = QStringLiteral("Parts");
        parts.title = QStringLiteral("Части");
        parts.dataSet = m_parts;
        parts.columns =
            EditableColumns({DocColumn("PART_NO"), DocColumn("NAME")}, {QStringLiteral("NAME")});
        parts.actions.clear();
        v.details = {lines, parts};
        SetStandardDocActions(v);
        // Both predicates are read back by enablingFollowsPredicates. actWithDocument is on in
        // every state except the empty list, and actWhileEditing only while editing or inserting.
        v.ownActions = {
            DocActionSpec(
                "actWithDocument", "С документом", "", -1, apDocumentPage, [] {},
                [this] { return hasDocument(); }),
            DocActionSpec(
                "actWhileEditing", "При правке", "", -1, apDocumentPage, [] {},
                [this] { return editingDocument(); }),
        };
        v.documentLists = {m_lines, m_parts};
        v.listLookups = {m_kinds};
        v.deleteDocument = [this] { return m_docs->Delete(); };
        // Records the call and lets the window go back to the list only when leave is true.
        v.browse = [this] {
            hookCalls << QStringLiteral("browse");
            return leave;
        };
        v.refresh = [] { hookCalls << QStringLiteral("refresh"); };
        // Receives the childActivate parameter as a document key and moves to that document.
        // childActivate(2) therefore lands on the document numbered 8.
        v.activated = [this](int parameter) {
            hookCalls << QStringLiteral("activated %1").arg(parameter);
            LocateDocument(parameter);
        };
        return v;
    }
};

// The widget Tab moves to from field (its own inner widgets passed over).
QWidget *nextTabStop(QWidget *field)
{
    // Walks the focus chain. It skips widgets that do not take Tab focus and any widget inside
    // field, such as the inner line edit of a date or combo editor. If nothing else qualifies, the
    // walk comes back to field and returns it.
    QWidget *next = field->nextInFocusChain();
    while (next != field && (!(next->focusPolicy() & Qt::TabFocus) || field->isAncestorOf(next)))
        next = next->nextInFocusChain();
    return next;
}

} // namespace

class TestUiDocWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void headerFieldsInTabOrder();
    void moneyTaxAndOwnFields_data();
    void moneyTaxAndOwnFields();
    void enablingFollowsPredicates_data();
    void enablingFollowsPredicates();
    void twoDetailGridsEditable();
    void hooksAreCalled();
    void deleteQuestion();

private:
    // Reads a value through the database owner rather than the window's session. This shows what
    // actually reached the table.
    QString owner(const QString &sql) const { return m_db->valueAsOwner(sql).toString(); }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<KvSession> m_session;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TfrmScratchDoc> m_window;
};

// Both seed documents fall in the period set here. Cases that change the period must put it back.
void TestUiDocWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    PeriodFrom = QDate(2024, 1, 1);
    PeriodTo = QDate(2024, 1, 31);
}

void TestUiDocWindow::init()
{
    // The counter gives each case its own database, so rows edited or posted by one case are never
    // seen by another.
    static int cases = 0;
    m_db = std::make_unique<TestDatabase>(QString::number(++cases)); // a database a case
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QString error;
    QVERIFY2(m_db->execAsOwner(QString::fromUtf8(Tables), &error), qPrintable(error));
    m_session = std::make_unique<KvSession>();
    QVERIFY2(m_session->open(m_db->params(), &error), qPrintable(error));
    m_prompts = std::make_unique<ScriptedPrompts>();
    // Cleared before the window is built, so only calls made during the case are recorded.
    hookCalls.clear();
    m_window = std::make_unique<TfrmScratchDoc>(*m_session);
    // Guards every case: both seed documents must be listed before anything else is checked.
    QVERIFY(m_window->ReopenList());
    QCOMPARE(m_window->m_docs->RecordCount(), 2);
}

// The window is released first, because its lists run over the session. The database goes last.
void TestUiDocWindow::cleanup()
{
    m_window.reset();
    m_prompts.reset();
    m_session.reset();
    m_db.reset();
}

void TestUiDocWindow::headerFieldsInTabOrder()
{
    TfrmScratchDoc &w = *m_window;
    auto *number = w.findChild<QLineEdit *>(QStringLiteral("edtNo"));
    auto *date = w.findChild<QDateEdit *>(QStringLiteral("deDate"));
    auto *total = w.findChild<QLineEdit *>(QStringLiteral("edtTotal"));
    auto *kind = w.findChild<QComboBox *>(QStringLiteral("cbxKind"));
    auto *notice = w.findChild<QLineEdit *>(QStringLiteral("edtNotice"));
    QVERIFY(number && date && total && kind && notice);
    // Each editor is bound to its field and labelled.
    w.ShowDocument();
    // These are document 1's values: number 7, 5 January, kind 1 shown by name through the lookup,
    // and its notice.
    QCOMPARE(number->text(), QStringLiteral("7"));
    QCOMPARE(date->date(), QDate(2024, 1, 5));
    QCOMPARE(kind->currentText(), QStringLiteral("приход"));
    QCOMPARE(notice->text(), QStringLiteral("первый"));
    // The Number kind gives the editor a validator. The ReadOnly kind makes the editor read-only
    // and takes it out of focus altogether.
    QVERIFY(number->validator());
    QVERIFY(total->isReadOnly());
    QCOMPARE(total->focusPolicy(), Qt::NoFocus);
    for (QLabel *label : w.documentPage()->headerPanel()->findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("Вид:"))
            QCOMPARE(label->buddy(), kind);
    }
    // Tab goes through the editable fields in their declared order, past the read-only one.
    QCOMPARE(w.documentPage()->firstField(), number);
    QCOMPARE(nextTabStop(number), date);
    // From the date the next stop is the kind combo. The total, with NoFocus, and the date
    // editor's own inner widgets are passed over.
    QCOMPARE(nextTabStop(date), kind);
    QCOMPARE(nextTabStop(kind), notice);
}

void TestUiDocWindow::moneyTaxAndOwnFields_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // what the price holds after; "refused": told, kept
    QTest::newRow("two decimals") << "1234.56" << "1234.56";
    QTest::newRow("negative") << "-3" << "-3";
    QTest::newRow("a comma") << "1,5" << "1.5";
    // A space groups the thousands and the comma is the decimal separator, so "1 234,56" must be
    // stored as 1234.56.
    QTest::newRow("grouped by thousands") << "1 234,56" << "1234.56";
    QTest::newRow("letters") << "12р" << "refused";
}

void TestUiDocWindow::moneyTaxAndOwnFields()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TfrmScratchDoc &w = *m_window;
    auto *price = w.findChild<QLineEdit *>(QStringLiteral("edtPrice"));
    auto *tax = w.findChild<QComboBox *>(QStringLiteral("cbxTax"));
    auto *own = w.findChild<QLineEdit *>(QStringLiteral("edtOwn"));
    QVERIFY(price && tax && own);
    // Editing document 1: its price 1.25 is shown as typed, and tax 10 appears as "10%" in the
    // choices listed below.
    w.EditDocument();
    QCOMPARE(price->text(), QStringLiteral("1.25"));
    QCOMPARE(tax->currentText(), QStringLiteral("10%"));
    QStringList choices;
    for (int i = 0; i < tax->count(); ++i)
        choices << tax->itemText(i);
    QCOMPARE(choices, (QStringList{"без НДС", "10%", "18%", "20%"}));
    tax->setCurrentIndex(tax->findText(QStringLiteral("без НДС")));
    // setCurrentIndex does not emit activated. The signal is emitted by hand, as a user's pick
    // would emit it, and "без НДС" must then store 0 in TAX.
    Q_EMIT tax->activated(tax->currentIndex());
    QCOMPARE(w.m_docs->FieldValue(QStringLiteral("TAX")).toInt(), 0);
    // The money editor drops nothing typed: it reads the number the tolerant way or says why not.
    price->setText(typed);
    // setText emits neither textEdited nor editingFinished, so both are emitted as typing and then
    // leaving the editor would.
    Q_EMIT price->textEdited(price->text());
    Q_EMIT price->editingFinished();
    const KvDecimal held = w.m_docs->FieldByName(QStringLiteral("PRICE"))->AsDecimal();
    if (stored == QLatin1String("refused")) {
        // A refused text shows exactly one error and leaves PRICE at the 1.25 it held before.
        QCOMPARE(m_prompts->texts(Prompts::Kind::Error).size(), 1);
        QCOMPARE(held, KvDecimal::fromString(u"1.25"));
    } else {
        QCOMPARE(held, KvDecimal::fromString(stored));
    }
    // The document's own editor has its place and its turn after the others.
    QCOMPARE(nextTabStop(tax), own);
}

void TestUiDocWindow::enablingFollowsPredicates_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("enabled"); // the actions enabled, in this order:
    // edit, delete, actWithDocument, actWhileEditing, actLineOnly
    QTest::newRow("empty list") << "empty"
                                << "";
    // Document 1 has lines, so actLineOnly is on. actWhileEditing is off because nothing is being
    // edited.
    QTest::newRow("browsing") << "browse"
                              << "edit delete actWithDocument actLineOnly";
    QTest::newRow("browsing without lines") << "browse second"
                                            << "edit delete actWithDocument";
    QTest::newRow("editing") << "edit"
                             << "edit delete actWithDocument actWhileEditing actLineOnly";
    // A new record has no lines, so actLineOnly is off, while edit and delete stay on.
    QTest::newRow("inserting") << "insert"
                               << "edit delete actWithDocument actWhileEditing";
}

void TestUiDocWindow::enablingFollowsPredicates()
{
    QFETCH(QString, state);
    QFETCH(QString, enabled);
    TfrmScratchDoc &w = *m_window;
    // The period is put back after the reload, because PeriodFrom and PeriodTo outlive the case
    // and every later init expects two documents.
    if (state == QLatin1String("empty")) {
        PeriodFrom = QDate(2023, 1, 1); // a period without documents
        PeriodTo = QDate(2023, 1, 31);
        QVERIFY(w.ReopenList());
        PeriodFrom = QDate(2024, 1, 1);
        PeriodTo = QDate(2024, 1, 31);
    } else if (state == QLatin1String("browse second")) {
        // Locates by key: document 2 is the one numbered 8, with no lines.
        QVERIFY(w.LocateDocument(2));
        w.ShowDocument();
    } else if (state == QLatin1String("browse")) {
        w.ShowDocument();
    } else if (state == QLatin1String("edit")) {
        w.EditDocument();
    } else if (state == QLatin1String("insert")) {
        w.InsertDocument();
    }
    // Nothing above touches an action: each follows the data through its predicate.
    QStringList on;
    if (w.action(daEdit)->isEnabled())
        on << QStringLiteral("edit");
    if (w.action(daDelete)->isEnabled())
        on << QStringLiteral("delete");
    for (const char *name : {"actWithDocument", "actWhileEditing", "actLineOnly"}) {
        if (w.documentAction(QString::fromLatin1(name))->isEnabled())
            on << QString::fromLatin1(name);
    }
    // The expected string is built in the same fixed order as the checks above, so the order of
    // the data rows' names matters.
    QCOMPARE(on.join(QLatin1Char(' ')), enabled);
    // Leaves the dataset out of edit or insert before cleanup destroys the window.
    if (IsEditing(w.m_docs))
        w.m_docs->Cancel();
}

void TestUiDocWindow::twoDetailGridsEditable()
{
    TfrmScratchDoc &w = *m_window;
    w.ShowDocument();
    auto *tabs = w.documentPage()->findChild<QTabWidget *>(QStringLiteral("pgcDetails"));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(1), QStringLiteral("Части"));
    // Each entry gives the detail panel's index, the column, the new text and an owner query
    // reading the row back. Rows 11 and 21 are row 0 of their grids, because the detail lists sort
    // by line_no and part_no.
    const struct
    {
        int panel;
        const char *field;
        const char *value;
        const char *check;
    } edits[] = {
        {0, "TEXT", "кабель RG-6", "select text from zolt.t_doc_line where line_id = 11"},
        {1, "NAME", "подъезд 2", "select name from zolt.t_doc_part where part_id = 21"},
    };
    for (const auto &e : edits) {
        TDetailGridPanel *panel = w.documentPage()->detailPanels().at(e.panel);
        TKV_DBGridEh *grid = panel->grid();
        QVERIFY(!grid->ReadOnly());
        TKV_ClientDataSet *rows = grid->DataSet();
        QVERIFY(rows->Active());
        const QModelIndex cell =
            grid->model()->index(0, grid->columnOf(QString::fromLatin1(e.field)));
        // The row is put into edit first, the way a user starts it from the navigator; only then
        // is the cell checked for being editable.
        panel->navigator()->BtnClick(nbEdit); // as the user starts the row's edit
        QVERIFY(grid->model()->flags(cell) & Qt::ItemIsEditable);
        QVERIFY(grid->model()->setData(cell, QString::fromUtf8(e.value), Qt::EditRole));
        // The edit is still pending: nothing is posted until the window leaves the document.
        QVERIFY(IsEditing(rows));
    }
    // Leaving for the list posts both pending rows.
    w.ShowListPage();
    // No prompt at all, neither an error nor a question, while the two rows are posted.
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    for (const auto &e : edits)
        QCOMPARE(owner(QString::fromLatin1(e.check)), QString::fromUtf8(e.value));
}

void TestUiDocWindow::hooksAreCalled()
{
    TfrmScratchDoc &w = *m_window;
    // Runs the activated hook with 2, which locates document 2 (number 8). The refresh trigger and
    // both browse triggers then add their own entries to hookCalls, in that order.
    w.childActivate(2);
    QCOMPARE(w.m_docs->FieldValue(QStringLiteral("DOC_NO")).toInt(), 8);
    w.action(daRefresh)->trigger();
    w.ShowDocument();
    w.leave = false;
    w.action(daBrowse)->trigger();
    QVERIFY(!w.onListPage()); // the hook kept the document
    w.leave = true;
    w.action(daBrowse)->trigger();
    QVERIFY(w.onListPage());
    QCOMPARE(hookCalls, (QStringList{QStringLiteral("activated 2"), QStringLiteral("refresh"),
                                     QStringLiteral("browse"), QStringLiteral("browse")}));
}

void TestUiDocWindow::deleteQuestion()
{
    TfrmScratchDoc &w = *m_window;
    QVERIFY(w.LocateDocument(1));
    // Built from deleteName, the document number and its date as dd/MM/yyyy: "Док №" + 7 + " от
    // 05/01/2024".
    QCOMPARE(w.DeleteQuestion(), QStringLiteral("Док №7 от 05/01/2024"));
    // The answer is queued before the delete is triggered. A No must leave both documents in place
    // after exactly one question.
    m_prompts->answer(Prompts::No);
    w.action(daDelete)->trigger();
    QCOMPARE(m_prompts->texts(),
             QStringList{QStringLiteral("Удалять запись? Док №7 от 05/01/2024")});
    QCOMPARE(w.m_docs->RecordCount(), 2);
}

QTEST_MAIN(TestUiDocWindow)
#include "tst_ui_docwindow.moc"
