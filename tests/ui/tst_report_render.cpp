/*
 * Renders report templates to PDF and checks the printed text by running pdftotext on it.
 * Templates are written into a fresh temporary directory, loaded with LoadFromFile, and given
 * datasets under the section names they use: client datasets with lookup, calculated and
 * master-linked fields, or plain KvReportTable rows. The tests cover several cases: a master row
 * with its own detail rows, error prompts for missing or malformed templates, and the expander's
 * limits on nesting depth, printed rows and output size. ScriptedPrompts records the prompts shown
 * during export, so each test can require none or exactly one error message.
 */
#include "KV_LIB.h"
#include "KV_MemDataSet.h"
#include "KV_Report.h"
#include "KV_ReportClientDataSource.h"
#include "KV_ReportExpander.h"
#include "KV_ReportTable.h"
#include "ScriptedPrompts.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Reports rendered to PDF and read back as text with pdftotext, as a reader of the printed
// page would see them.
class TestReportRender : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void printsOrderWithItemsTotalsMemoAndPageNumber();
    void printsDetailRowsUnderTheirOwnMasterRow_data();
    void printsDetailRowsUnderTheirOwnMasterRow();
    void reportsMissingAndBrokenTemplates_data();
    void reportsMissingAndBrokenTemplates();
    void refusesDeepAndRunawayTemplates_data();
    void refusesDeepAndRunawayTemplates();

private:
    QString writeTemplate(const QString &name, const QString &text);
    static QString pdfText(const QString &pdfFile);

    // Recreated by init before every test row, so each row writes its templates and PDFs into an
    // empty directory, and the previous row's directory goes away when its pointer is replaced.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Sections open with {{#Name}} and close with {{/Name}}, and are filled from the dataset
// registered under that name. {{sum.dataset.field}} totals a field over a dataset's rows. Text in
// the memo.Memo10 section is passed through OnBeforePrint. The PageFooter section carries the Page
// and TotalPages numbers.
const char *const kStoreOrder = R"(<html><head>
<meta name="page-size" content="A4">
<meta name="page-margins" content="15 10 15 20">
</head><body>
{{#PageFooter}}<p align="center">Страница {{Page}} из {{TotalPages}}</p>{{/PageFooter}}
{{#frDBDataSetStoreOrder}}
<h2>Приходный ордер № {{STOREORDER_NO}} от {{ORDERDATE}}</h2>
<p>Поставщик: {{L_Supplier}}</p>
<p>Склад: {{L_StoreName}}</p>
{{/frDBDataSetStoreOrder}}
<table border="1" cellspacing="0" cellpadding="3" width="100%">
<thead><tr><th width="6%">№</th><th width="46%">Наименование</th><th width="14%">Кол-во</th>
<th width="16%">Цена</th><th width="18%">Сумма</th></tr></thead>
{{#frDBDataSetStoreOrderItem}}
<tr><td>{{Line}}</td><td>{{L_WareName}}</td><td align="right">{{QUANTITY}}</td>
<td align="right">{{PURCHASEPRICE}}</td><td align="right">{{C_ItemSum}}</td></tr>
{{/frDBDataSetStoreOrderItem}}
</table>
<p align="right">Итого: {{sum.frDBDataSetStoreOrderItem.C_ItemSum}}</p>
<p>{{#memo.Memo10}}Сумма прописью{{/memo.Memo10}}</p>
<p>Принял: {{Storekeeper}}</p>
</body></html>
)";

// The detail section sits inside the master section, so it is expanded once per card and must
// print only the movements linked to that card.
const char *const kMonthMovement = R"(<html><body>
{{#frdsMonthMovement}}
<h3>Карточка {{CARD_NO}}: {{WAREFULLNAME}}</h3>
<table border="1" cellspacing="0" width="100%">
<thead><tr><th>Операция</th><th>Документ</th><th>Количество</th></tr></thead>
{{#frdsMonthMovementDetail}}
<tr><td>{{NOTICE}}</td><td>{{DOCDESCR}}</td><td align="right">{{IN_Q}}</td></tr>
{{/frdsMonthMovementDetail}}
</table>
{{/frdsMonthMovement}}
</body></html>
)";

} // namespace

void TestReportRender::init()
{
    // init runs before each data row as well as each test function, so templates and out.pdf never
    // carry over between rows.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestReportRender::writeTemplate(const QString &name, const QString &text)
{
    // The path is returned whether or not the write succeeded, so a failed write only shows up
    // when the caller's LoadFromFile fails on it.
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    return path;
}

QString TestReportRender::pdfText(const QString &pdfFile)
{
    // -layout keeps the columns of a table row on one line, separated by spaces, and "-" sends the
    // text to standard output.
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdfFile, QStringLiteral("-")});
    // A run longer than 30 seconds or a nonzero exit yields an empty string, which the callers'
    // checks then reject.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

namespace {

void append(TKV_ClientDataSet &ds, const QStringList &fields, const QVariantList &values)
{
    // A failing QVERIFY here returns only from this helper; the test already counts as failed but
    // its own code goes on.
    QVERIFY(ds.Append());
    // fields and values are paired by index, so both lists must have the same length and order.
    for (int i = 0; i < fields.size(); ++i)
        QVERIFY2(ds.FieldByName(fields.at(i))->setValue(values.at(i)), qPrintable(fields.at(i)));
    QVERIFY2(ds.Post(), qPrintable(ds.LastError()));
}

} // namespace

// Client datasets as the store-order window has them: two orders, the second current; the
// items a detail of the orders, the ware name a lookup field, the item sum a calculated one.
// The order prints alone (current row), only its three items, numbers in the fields' display
// formats, the total, the memo as the before-print hook wrote it, the variable and the page
// number.
void TestReportRender::printsOrderWithItemsTotalsMemoAndPageNumber()
{
    // Lookup source for the items' L_WareName. Id 4 is used only by the item of the other order,
    // so its name must not appear in the PDF.
    TKV_MemDataSet wareTypes;
    wareTypes.AddField(QStringLiteral("WARETYPE_ID"), KvFieldType::Integer);
    wareTypes.AddField(QStringLiteral("WARETYPENAME"), KvFieldType::String, 60);
    QVERIFY(wareTypes.CreateDataSet());
    const QStringList wareFields = {QStringLiteral("WARETYPE_ID"), QStringLiteral("WARETYPENAME")};
    append(wareTypes, wareFields, {1, QStringLiteral("Кабель RG-6")});
    append(wareTypes, wareFields, {2, QStringLiteral("Усилитель")});
    append(wareTypes, wareFields, {3, QStringLiteral("Разъем F")});
    append(wareTypes, wareFields, {4, QStringLiteral("Товар другого ордера")});

    // Two orders with ids 7 and 8, numbered 16 and 17; only the second is made current and
    // printed.
    TKV_MemDataSet orders;
    orders.AddField(QStringLiteral("STOREORDER_ID"), KvFieldType::Integer);
    orders.AddField(QStringLiteral("STOREORDER_NO"), KvFieldType::Integer);
    orders.AddField(QStringLiteral("ORDERDATE"), KvFieldType::Date);
    orders.AddField(QStringLiteral("L_Supplier"), KvFieldType::String, 60);
    orders.AddField(QStringLiteral("L_StoreName"), KvFieldType::String, 60);
    QVERIFY(orders.CreateDataSet());
    const QStringList orderFields = {QStringLiteral("STOREORDER_ID"),
                                     QStringLiteral("STOREORDER_NO"), QStringLiteral("ORDERDATE"),
                                     QStringLiteral("L_Supplier"), QStringLiteral("L_StoreName")};
    append(orders, orderFields,
           {7, 16, QDate(2004, 3, 1), QStringLiteral("ООО «Прежний»"), QStringLiteral("Склад 2")});
    append(orders, orderFields,
           {8, 17, QDate(2004, 3, 5), QStringLiteral("ООО «Тервалон»"),
            QStringLiteral("Центральный склад")});

    TKV_MemDataSet items;
    items.AddField(QStringLiteral("STOREORDER_ID"), KvFieldType::Integer);
    items.AddField(QStringLiteral("WARETYPE_ID"), KvFieldType::Integer);
    // "0.000" shows 10 as 10.000. The grouped pattern below shows 1234.5 as "1 234.50", with a
    // space between thousands.
    items.AddField(QStringLiteral("QUANTITY"), KvFieldType::Float)->DisplayFormat =
        QStringLiteral("0.000");
    items.AddField(QStringLiteral("PURCHASEPRICE"), KvFieldType::Float)->DisplayFormat =
        QStringLiteral("### ### ##0.00");
    // Resolves each item's WARETYPE_ID against wareTypes.WARETYPE_ID and shows that row's
    // WARETYPENAME.
    items.AddLookupField(QStringLiteral("L_WareName"), KvFieldType::String,
                         QStringLiteral("WARETYPE_ID"), &wareTypes, QStringLiteral("WARETYPE_ID"),
                         QStringLiteral("WARETYPENAME"), 60);
    items.AddCalcField(QStringLiteral("C_ItemSum"), KvFieldType::Float)->DisplayFormat =
        QStringLiteral("### ### ##0.00");
    // Multiplies quantity by price as decimals and rounds half away from zero to 2 places, for
    // example 100 × 3.15 = 315.00 and 10 × 1234.5 = 12345.00.
    items.OnCalcFields = [](TKV_ClientDataSet &ds) {
        const KvDecimal quantity = ds.FieldByName(QStringLiteral("QUANTITY"))->AsDecimal();
        const KvDecimal price = ds.FieldByName(QStringLiteral("PURCHASEPRICE"))->AsDecimal();
        ds.FieldByName(QStringLiteral("C_ItemSum"))->setValue(RoundHalfAway(2, quantity * price));
    };
    QVERIFY(items.CreateDataSet());
    const QStringList itemFields = {QStringLiteral("STOREORDER_ID"), QStringLiteral("WARETYPE_ID"),
                                    QStringLiteral("QUANTITY"), QStringLiteral("PURCHASEPRICE")};
    // The first item belongs to order 7; the other three belong to order 8.
    append(items, itemFields, {7, 4, 1, 99.0});
    append(items, itemFields, {8, 1, 10, 1234.5});
    append(items, itemFields, {8, 2, 2, 250.0});
    append(items, itemFields, {8, 3, 100, 3.15});
    // Index first, then the master link on STOREORDER_ID, so the items show only the rows of the
    // orders' current record.
    items.setIndexFieldNames(QStringLiteral("STOREORDER_ID"));
    items.setMasterSource(&orders);
    items.setMasterFields(QStringLiteral("STOREORDER_ID"));
    // Row 1 is the second order (id 8), which leaves three items visible, as the next check
    // confirms.
    QVERIFY(orders.setCurrentRow(1));
    QCOMPARE(items.RecordCount(), 3);

    TKV_Report report;
    QVERIFY(report.LoadFromFile(
        writeTemplate(QStringLiteral("StoreOrder.frf"), QString::fromUtf8(kStoreOrder))));
    // CurrentRow limits the order section to the one current record, so order № 16 is left out.
    report.addDataSet(QStringLiteral("frDBDataSetStoreOrder"), &orders, KvReportRange::CurrentRow);
    // Registered with the default range; the master link alone keeps it to order 8's three items.
    report.addDataSet(QStringLiteral("frDBDataSetStoreOrderItem"), &items);
    report.setVariable(QStringLiteral("Storekeeper"), QStringLiteral("Иванов И.И."));
    QStringList memos;
    // Records every memo the report hands over along with its template text. Memo10 gets the total
    // 13160 written out in words, using the three given forms of the currency word.
    report.OnBeforePrint = [&memos](const QString &memo, QString &text) {
        memos << memo + QLatin1Char('=') + text;
        if (memo == QLatin1String("Memo10"))
            text = SumInWords(QStringLiteral("13160"), 1, QStringLiteral("рубль"),
                              QStringLiteral("рублей"), QStringLiteral("рубля"));
    };

    // Any prompt raised during the export lands in prompts.texts(), which must stay empty here.
    ScriptedPrompts prompts;
    const QString pdf = m_dir->filePath(QStringLiteral("order.pdf"));
    QVERIFY2(report.ExportToPdf(pdf), qPrintable(report.LastErrorMessage()));
    QCOMPARE(prompts.texts(), QStringList());
    // OnBeforePrint ran exactly once, for Memo10, with the text written between its section tags.
    QCOMPARE(memos, QStringList{QStringLiteral("Memo10=Сумма прописью")});
    // Printing leaves the orders' current row and the items' filter as they were before the
    // export.
    QCOMPARE(orders.currentRow(), 1);
    QCOMPARE(items.RecordCount(), 3);
    // Setting KORVEL_REPORT_SAMPLES keeps a copy of the rendered PDF for inspection; otherwise the
    // file stays in the temporary directory.
    if (!qEnvironmentVariableIsEmpty("KORVEL_REPORT_SAMPLES"))
        QFile::copy(pdf, qEnvironmentVariable("KORVEL_REPORT_SAMPLES") + "/order.pdf");

    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    // ORDERDATE 2004-03-05 prints day first: 05/03/2004.
    const QStringList expected = {
        QStringLiteral("Приходный ордер № 17 от 05/03/2004"),
        QStringLiteral("Поставщик: ООО «Тервалон»"),
        QStringLiteral("Склад: Центральный склад"),
        QStringLiteral("Итого: 13 160.00"),
        QStringLiteral("Тринадцать тысяч сто шестьдесят рублей"),
        QStringLiteral("Принял: Иванов И.И."),
        QStringLiteral("Страница 1 из 1"),
    };
    for (const QString &line : expected)
        QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral("\n---\n") + text));
    // Line, name, quantity, price and sum must be one whole text line, with only whitespace
    // between the columns.
    const QStringList rows = {
        QStringLiteral("1\\s+Кабель RG-6\\s+10\\.000\\s+1 234\\.50\\s+12 345\\.00"),
        QStringLiteral("2\\s+Усилитель\\s+2\\.000\\s+250\\.00\\s+500\\.00"),
        QStringLiteral("3\\s+Разъем F\\s+100\\.000\\s+3\\.15\\s+315\\.00"),
    };
    for (const QString &row : rows) {
        // (?m) lets ^ and $ match at each line of the page text, so a row cannot pass by being
        // split over lines or run together with another.
        const QRegularExpression re(QStringLiteral("(?m)^\\s*") + row + QStringLiteral("\\s*$"));
        QVERIFY2(re.match(text).hasMatch(), qPrintable(row + QStringLiteral("\n---\n") + text));
    }
    // The other order's ware, the other order's number, and the memo's text before OnBeforePrint
    // replaced it.
    for (const QString &absent : {QStringLiteral("Товар другого ордера"), QStringLiteral("№ 16"),
                                  QStringLiteral("Сумма прописью")})
        QVERIFY2(!text.contains(absent), qPrintable(absent));
}

void TestReportRender::printsDetailRowsUnderTheirOwnMasterRow_data()
{
    // Both rows run the same template and checks; only the kind of data source differs.
    QTest::addColumn<bool>("clientDataSets");
    QTest::newRow("client datasets") << true;
    QTest::newRow("report tables") << false;
}

// Two cards with their movements, as client datasets (the detail linked by MasterSource) or
// as the report's own tables: each card's section shows only its own rows.
void TestReportRender::printsDetailRowsUnderTheirOwnMasterRow()
{
    QFETCH(bool, clientDataSets);
    const QList<QVariantList> cardRows = {{101, 1, QStringLiteral("Кабель RG-11")},
                                          {102, 2, QStringLiteral("Усилитель Terra")}};
    // Movements of the two cards are interleaved, so a detail that ignored its master would mix
    // them. Within each card, rows must keep this order.
    const QList<QVariantList> moveRows = {
        {102, QStringLiteral("Приход"), QStringLiteral("Ордер 5"), 4},
        {101, QStringLiteral("Приход"), QStringLiteral("Ордер 1"), 300},
        {102, QStringLiteral("Расход"), QStringLiteral("Накладная 9"), 0},
        {101, QStringLiteral("Расход"), QStringLiteral("Накладная 2"), 0},
        {102, QStringLiteral("Приход"), QStringLiteral("Ордер 6"), 1}};
    const QStringList cardFields = {QStringLiteral("WARECARD_ID"), QStringLiteral("CARD_NO"),
                                    QStringLiteral("WAREFULLNAME")};
    const QStringList moveFields = {QStringLiteral("WARECARD_ID"), QStringLiteral("NOTICE"),
                                    QStringLiteral("DOCDESCR"), QStringLiteral("IN_Q")};

    KvReportTable cards;
    KvReportTable moves;
    TKV_MemDataSet cdsCards;
    TKV_MemDataSet cdsMoves;
    std::unique_ptr<KvReportDataSource> cardSource;
    std::unique_ptr<KvReportDataSource> moveSource;
    if (clientDataSets) {
        cdsCards.AddField(cardFields[0], KvFieldType::Integer);
        cdsCards.AddField(cardFields[1], KvFieldType::Integer);
        // Field sizes are fixed; names must fit within them.
        cdsCards.AddField(cardFields[2], KvFieldType::String, 62);
        QVERIFY(cdsCards.CreateDataSet());
        for (const QVariantList &row : cardRows)
            append(cdsCards, cardFields, row);
        cdsMoves.AddField(moveFields[0], KvFieldType::Integer);
        cdsMoves.AddField(moveFields[1], KvFieldType::String, 12);
        cdsMoves.AddField(moveFields[2], KvFieldType::String, 201);
        // "0.00" prints IN_Q 300 as 300.00, the same as the report-table formatter below.
        cdsMoves.AddField(moveFields[3], KvFieldType::Float)->DisplayFormat =
            QStringLiteral("0.00");
        QVERIFY(cdsMoves.CreateDataSet());
        for (const QVariantList &row : moveRows)
            append(cdsMoves, moveFields, row);
        // Index, then the master link on WARECARD_ID, as in the order test.
        cdsMoves.setIndexFieldNames(QStringLiteral("WARECARD_ID"));
        cdsMoves.setMasterSource(&cdsCards);
        cdsMoves.setMasterFields(QStringLiteral("WARECARD_ID"));
        // Puts the master on its first card; the final check requires it to be back there after
        // printing.
        QVERIFY(cdsCards.First());
        // Both client datasets are wrapped so the report can take them as KvReportDataSource like
        // the tables.
        cardSource = std::make_unique<KvReportClientDataSource>(&cdsCards);
        moveSource = std::make_unique<KvReportClientDataSource>(&cdsMoves);
    } else {
        for (const QString &name : cardFields)
            cards.addField(name);
        for (const QVariantList &row : cardRows)
            cards.appendRow(row);
        for (const QString &name : moveFields)
            moves.addField(name, name == QLatin1String("IN_Q") ? KvReportTable::number(2)
                                                               : KvReportTable::Formatter());
        for (const QVariantList &row : moveRows)
            moves.appendRow(row);
        // Links the movement table to the card table on WARECARD_ID, which has the same name on
        // both sides.
        moves.setMaster(&cards, QStringLiteral("WARECARD_ID"), QStringLiteral("WARECARD_ID"));
    }
    KvReportDataSource *master = clientDataSets ? cardSource.get() : &cards;
    KvReportDataSource *detail = clientDataSets ? moveSource.get() : &moves;

    TKV_Report report;
    QVERIFY(report.LoadFromFile(
        writeTemplate(QStringLiteral("MonthMovement.frf"), QString::fromUtf8(kMonthMovement))));
    // Default range, so every card prints, each with its own detail section.
    report.addDataSet(QStringLiteral("frdsMonthMovement"), master);
    report.addDataSet(QStringLiteral("frdsMonthMovementDetail"), detail);
    ScriptedPrompts prompts;
    const QString pdf = m_dir->filePath(QStringLiteral("movement.pdf"));
    QVERIFY2(report.ExportToPdf(pdf), qPrintable(report.LastErrorMessage()));

    const QString text = pdfText(pdf);
    // The text between the two card headings belongs to card 1; everything after the second
    // heading belongs to card 2.
    const qsizetype first = text.indexOf(QStringLiteral("Карточка 1: Кабель RG-11"));
    const qsizetype second = text.indexOf(QStringLiteral("Карточка 2: Усилитель Terra"));
    QVERIFY2(first >= 0 && second > first, qPrintable(text));
    const QString firstPart = text.mid(first, second - first);
    const QString secondPart = text.mid(second);
    // Document names in the order they appear, so the checks below test both membership and
    // sequence.
    auto docs = [](const QString &part) {
        QStringList found;
        static const QRegularExpression doc(QStringLiteral("(Ордер|Накладная) \\d+"));
        for (auto it = doc.globalMatch(part); it.hasNext();)
            found << it.next().captured();
        return found;
    };
    QCOMPARE(docs(firstPart),
             (QStringList{QStringLiteral("Ордер 1"), QStringLiteral("Накладная 2")}));
    QCOMPARE(docs(secondPart),
             (QStringList{QStringLiteral("Ордер 5"), QStringLiteral("Накладная 9"),
                          QStringLiteral("Ордер 6")}));
    // The first card's incoming row prints its quantity 300 as 300.00 in both modes.
    QVERIFY2(
        firstPart.contains(QRegularExpression(QStringLiteral("Приход\\s+Ордер 1\\s+300\\.00"))),
        qPrintable(firstPart));
    // Expanding the nested sections must not leave the master on its last card.
    QCOMPARE(master->currentRow(), 0);
}

void TestReportRender::reportsMissingAndBrokenTemplates_data()
{
    QTest::addColumn<QString>("text");  // null: no file at all
    QTest::addColumn<QString>("fault"); // the message after the file's name; empty: missing

    // A null text means no file is written; a null fault selects the "not found" message.
    QTest::newRow("missing file") << QString() << QString();
    QTest::newRow("unclosed section")
        << QStringLiteral("<html><body>\n<h2>Ордер</h2>\n<table>\n{{#frDBDataSetStoreOrderItem}}\n"
                          "<tr><td>{{L_WareName}}</td></tr>\n</table>\n</body></html>\n")
        << QStringLiteral("строка 4: секция \"frDBDataSetStoreOrderItem\" не закрыта");
    QTest::newRow("section closed but never opened")
        << QStringLiteral("<p>{{#frDBDataSetStoreOrder}}{{STOREORDER_NO}}\n"
                          "{{/frDBDataSetStoreOrder}}</p>\n<p>{{/Memo10}}</p>\n")
        << QStringLiteral("строка 3: секция \"Memo10\" закрывается, но не была открыта");
    QTest::newRow("unclosed tag") << QStringLiteral("<p>Ордер</p>\n\n<p>{{STOREORDER_NO</p>\n")
                                  << QStringLiteral("строка 3: тег не закрыт (нет \"}}\")");
    // A dataset name written as a plain value is rejected, and the message names the section form
    // to use.
    QTest::newRow("dataset used as a value")
        << QStringLiteral("<p>Ордер</p>\n<p>{{frDBDataSetStoreOrder}}</p>\n")
        << QStringLiteral("строка 2: \"frDBDataSetStoreOrder\" выводится секцией "
                          "{{#frDBDataSetStoreOrder}}...{{/frDBDataSetStoreOrder}}");
    QTest::newRow("unknown paper")
        << QStringLiteral(
               "<html><head>\n<meta name=\"page-size\" content=\"A9\">\n</head></html>\n")
        << QStringLiteral("строка 2: неизвестный размер страницы \"A9\"");
}

// The user sees one error box: the missing file by its exact message, a broken template with
// the line of the fault. No PDF is written, and the report can be fixed and printed again.
void TestReportRender::reportsMissingAndBrokenTemplates()
{
    QFETCH(QString, text);
    QFETCH(QString, fault);

    // The path is built even when no file is written, since the expected "not found" message
    // contains it.
    const QString path = m_dir->filePath(QStringLiteral("StoreOrder.frf"));
    if (!text.isNull())
        writeTemplate(QStringLiteral("StoreOrder.frf"), text);
    KvReportTable orders;
    orders.addField(QStringLiteral("STOREORDER_NO"));
    orders.appendRow({17});

    ScriptedPrompts prompts;
    TKV_Report report;
    // Only a missing file fails to load; broken templates load and fail at export.
    const bool loaded = report.LoadFromFile(path);
    // Across load and export there is exactly one error prompt for each row.
    QCOMPARE(loaded, !text.isNull());
    // The dataset is registered even after a failed load, so the same report can be printed after
    // the fix below.
    report.addDataSet(QStringLiteral("frDBDataSetStoreOrder"), &orders, KvReportRange::CurrentRow);
    const QString pdf = m_dir->filePath(QStringLiteral("out.pdf"));
    QVERIFY(!report.ExportToPdf(pdf));
    // A failed export writes no PDF, not even an empty one.
    QVERIFY(!QFile::exists(pdf));

    // A missing file gets "Файл: <path> не найден"; a broken template gets a header line with the
    // path, followed by the message that names the fault's line.
    const QString message =
        fault.isEmpty()
            ? QStringLiteral("Файл: ") + path + QStringLiteral(" не найден")
            : QStringLiteral("Ошибка в шаблоне отчета ") + path + QStringLiteral("\n") + fault;
    QCOMPARE(prompts.texts(Prompts::Kind::Error), QStringList{message});

    // Replacing the template on the same report object clears the earlier fault. dataset.field
    // outside a section reads the current row, so 17 prints.
    report.setTemplateText(
        QStringLiteral("<p>Ордер № {{frDBDataSetStoreOrder.STOREORDER_NO}}</p>"));
    QVERIFY(report.ExportToPdf(pdf));
    QVERIFY(pdfText(pdf).contains(QStringLiteral("Ордер № 17")));
}

namespace {

// depth sections of the order, one opening per line, the order's number innermost.
QString nestedSections(int depth)
{
    // Each opening sits on its own line, so opening n is on line n. For depth 2 the text is two
    // opening lines, the paragraph, then both closings on one line.
    return QStringLiteral("{{#frDBDataSetStoreOrder}}\n").repeated(depth) +
           QStringLiteral("<p>Ордер № {{STOREORDER_NO}}</p>\n") +
           QStringLiteral("{{/frDBDataSetStoreOrder}}").repeated(depth);
}

QString nestedTables(int depth)
{
    // Same layout with table openings: table n opens on line n, and the reference uses
    // dataset.field because no section is open.
    return QStringLiteral("<table border=\"1\"><tr><td>\n").repeated(depth) +
           QStringLiteral("Ордер № {{frDBDataSetStoreOrder.STOREORDER_NO}}\n") +
           QStringLiteral("</td></tr></table>").repeated(depth);
}

} // namespace

void TestReportRender::refusesDeepAndRunawayTemplates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault"); // after the file's name; empty: the order prints

    // A fault past the limit is reported on line MaxSectionDepth + 1, where the first over-limit
    // opening stands.
    const int sections = KvReportExpander::MaxSectionDepth;
    const QString deepSections = QStringLiteral("строка %1: секции вложены глубже %2 уровней")
                                     .arg(sections + 1)
                                     .arg(sections);
    QTest::newRow("sections just under") << nestedSections(sections - 1) << QString();
    QTest::newRow("sections at the limit") << nestedSections(sections) << QString();
    QTest::newRow("sections one over") << nestedSections(sections + 1) << deepSections;
    // The line is the same as for one over: the fault is reported at the first opening past the
    // limit, whatever the total depth.
    QTest::newRow("3000 sections") << nestedSections(3000) << deepSections;

    const int tables = KvReportExpander::MaxTableDepth;
    const QString deepTables = QStringLiteral("строка %1: таблицы вложены глубже %2 уровней")
                                   .arg(tables + 1)
                                   .arg(tables);
    QTest::newRow("tables just under") << nestedTables(tables - 1) << QString();
    QTest::newRow("tables at the limit") << nestedTables(tables) << QString();
    QTest::newRow("tables one over") << nestedTables(tables + 1) << deepTables;
    // Only the depth past the limit matters, so the message and line match the one-over row.
    QTest::newRow("tables 30 deep") << nestedTables(30) << deepTables;

    // 101 rows: three sections of them inside each other would print 1,030,301 rows; a megabyte
    // printed for each row makes 101 MB.
    QTest::newRow("rows multiplied by nesting")
        << QStringLiteral("<p>Ордер № {{frDBDataSetStoreOrder.STOREORDER_NO}}</p>"
                          "{{#frdsRows}}{{#frdsRows}}{{#frdsRows}}{{N}}"
                          "{{/frdsRows}}{{/frdsRows}}{{/frdsRows}}")
        << QStringLiteral("отчёт выводит больше %1 строк данных; проверьте вложенные секции")
               .arg(KvReportExpander::MaxRows);
    // 101 rows each print the one-megabyte Big variable, which exceeds the output limit. The shift
    // by 20 turns the byte limit into megabytes.
    QTest::newRow("text multiplied by rows")
        << QStringLiteral("<p>Ордер № {{frDBDataSetStoreOrder.STOREORDER_NO}}</p>"
                          "{{#frdsRows}}{{{Big}}}{{/frdsRows}}")
        << QStringLiteral("текст отчёта больше %1 МБ; проверьте вложенные секции")
               .arg(KvReportExpander::MaxOutputBytes >> 20);
}

// Nesting within the limits prints; deeper nesting is refused with the line, and a template
// whose sections multiply rows or text stops with a message instead of running on.
void TestReportRender::refusesDeepAndRunawayTemplates()
{
    QFETCH(QString, text);
    QFETCH(QString, fault);

    // Every row here loads successfully; depth and size faults show only at export.
    const QString path = writeTemplate(QStringLiteral("Deep.frf"), text);
    KvReportTable orders;
    orders.addField(QStringLiteral("STOREORDER_NO"));
    orders.appendRow({17});
    // 101 rows of N, 0 to 100, feed the runaway rows; the order dataset prints once because it is
    // limited to its current row.
    KvReportTable rows;
    rows.addField(QStringLiteral("N"));
    for (int i = 0; i < 101; ++i)
        rows.appendRow({i});

    ScriptedPrompts prompts;
    TKV_Report report;
    QVERIFY(report.LoadFromFile(path));
    report.addDataSet(QStringLiteral("frDBDataSetStoreOrder"), &orders, KvReportRange::CurrentRow);
    report.addDataSet(QStringLiteral("frdsRows"), &rows);
    // 1 << 20 = 1,048,576 characters, about one megabyte of text for each printed row.
    report.setVariable(QStringLiteral("Big"), QString(1 << 20, QLatin1Char('x')));
    const QString pdf = m_dir->filePath(QStringLiteral("out.pdf"));
    // Rows with no fault must print the order number and must not prompt.
    if (fault.isEmpty()) {
        QVERIFY2(report.ExportToPdf(pdf), qPrintable(report.LastErrorMessage()));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Ордер № 17")));
        return;
    }
    QVERIFY(!report.ExportToPdf(pdf));
    QVERIFY(!QFile::exists(pdf));
    // Depth and runaway faults use the same header as syntax faults, followed by their own
    // message.
    QCOMPARE(prompts.texts(Prompts::Kind::Error),
             QStringList{QStringLiteral("Ошибка в шаблоне отчета ") + path +
                         QStringLiteral("\n") + fault});
}

QTEST_MAIN(TestReportRender)
#include "tst_report_render.moc"
