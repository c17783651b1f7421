#include "KV_ReportDocument.h"
#include "KV_ReportExpander.h"
#include "KV_ReportPageSetup.h"
#include "KV_ReportTable.h"
#include "PdfText.h"

#include <QDir>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A long report is laid out and painted a stretch of pages at a time; its pages must be the
// ones the whole body laid out as one document gives: the same breaks and the same text on
// every page, with the page header, footer and "page N of M" marks. Each shipped template is
// checked on rows of its own names, so a template added to forms/ is checked too.
class TestReportPaging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsTheSamePagesAsTheWholeBody_data();
    void printsTheSamePagesAsTheWholeBody();
    void findsTheSamePlacesAsTheWholeBody();

private:
    QStringList pagesOf(const KvReportDocument &document, const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// A stock book: a table of movements under each card, breaking across pages; the table
// header repeats on every page.
const char *const kStockBook = R"(<html><head>
<meta name="page-size" content="A5">
<meta name="page-margins" content="10 10 12 15">
</head><body style="font-size: 8pt">
{{#PageHeader}}<table width="100%"><tr><td>Книга учета товаров</td>
<td align="right">{{Company}}</td></tr></table>{{/PageHeader}}
{{#PageFooter}}<p align="center">Страница {{Page}} из {{TotalPages}}</p>{{/PageFooter}}
{{#frdsCard}}
<p><b>{{CARD_NO}}. {{NAME}}</b></p>
<table border="1" cellspacing="0" cellpadding="2" width="100%">
<thead><tr><th width="15%">Дата</th><th width="55%">Документ</th><th width="30%">Сумма</th></tr>
</thead>
{{#frdsMove}}
<tr><td>{{CARD_NO}}/{{Line}}</td><td>{{DOC}}</td><td align="right">{{SUM}}</td></tr>
{{/frdsMove}}
</table>
<p align="right">Итого: {{sum.frdsMove.SUM}}</p>
{{/frdsCard}}
<p>Конец книги</p>
</body></html>
)";

// Names a template prints: datasets are its sections named fr..., the rest are fields.
struct TemplateNames
{
    QStringList dataSets;
    QStringList fields;
    QSet<QString> sums;  // fields summed: numbers
    QSet<QString> lists; // datasets counted or summed: the lines of a document
};

TemplateNames namesOf(const QString &text)
{
    static const QSet<QString> builtIn = {
        QStringLiteral("pageheader"), QStringLiteral("pagefooter"), QStringLiteral("page"),
        QStringLiteral("totalpages"), QStringLiteral("line"),       QStringLiteral("date"),
        QStringLiteral("time")};
    static const QRegularExpression tag(QStringLiteral("\\{\\{\\{?\\s*([#^/]?)\\s*([^}\\s]+)"));
    TemplateNames names;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QStringList parts = m.captured(2).split(QLatin1Char('.'));
        const QString first = parts.first().toLower();
        if (first == QLatin1String("count") && parts.size() == 2)
            names.lists.insert(parts[1].toLower());
        if (first == QLatin1String("memo") || first == QLatin1String("count") ||
            builtIn.contains(first))
            continue;
        if (first == QLatin1String("sum") && parts.size() == 3) {
            names.lists.insert(parts[1].toLower());
            names.sums.insert(parts[2].toLower());
            parts = parts.mid(2);
        } else if (parts.last().toLower() == QLatin1String("raw")) {
            parts.removeLast();
        }
        if (parts.size() == 1 && first.startsWith(QLatin1String("fr"))) {
            if (!names.dataSets.contains(parts.first()))
                names.dataSets.append(parts.first());
        } else if (!names.fields.contains(parts.last(), Qt::CaseInsensitive)) {
            names.fields.append(parts.last());
        }
    }
    return names;
}

// Values of different lengths, some wrapping in their cells.
QVariant valueOf(const QString &field, int row, bool number)
{
    if (number)
        return 100.25 * (row + 1);
    QString text = QStringLiteral("%1 %2").arg(field).arg(row + 1);
    if (row % 4 == 1)
        text += QStringLiteral(" длинный текст, который переносится на следующую строку ячейки");
    return text;
}

// rowsPerKey > 0: rows in runs of that many under the same CARD_NO (a detail's rows).
void fillTable(KvReportTable &table, const TemplateNames &names, int rows, int rowsPerKey = 0)
{
    for (const QString &field : names.fields)
        table.addField(field, names.sums.contains(field.toLower()) ? KvReportTable::number(2)
                                                                   : KvReportTable::Formatter());
    for (int row = 0; row < rows; ++row) {
        QVariantList values;
        for (const QString &field : names.fields) {
            const bool key = rowsPerKey > 0 && field == QLatin1String("CARD_NO");
            values.append(
                valueOf(field, key ? row / rowsPerKey : row, names.sums.contains(field.toLower())));
        }
        table.appendRow(values);
    }
}

} // namespace

void TestReportPaging::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The text of each printed page, its lines as pdftotext sets them out. Empty lines are left
// out: far down a long body the whole layout places text a hundred-thousandth of a point
// away, which may add one.
QStringList TestReportPaging::pagesOf(const KvReportDocument &document, const QString &name)
{
    const QString pdf = m_dir->filePath(name + QStringLiteral(".pdf"));
    {
        QPdfWriter writer(pdf);
        if (!document.print(&writer))
            return {};
    }
    QStringList pages = pdfText(pdf).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    static const QRegularExpression emptyLines(QStringLiteral("\\n\\s*\\n"));
    for (QString &page : pages) {
        while (page.contains(emptyLines))
            page.replace(emptyLines, QStringLiteral("\n"));
    }
    return pages;
}

void TestReportPaging::printsTheSamePagesAsTheWholeBody_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<int>("rows");

    const QDir forms(QStringLiteral(KORVEL_FORMS_DIR));
    const QStringList files = forms.entryList({QStringLiteral("*.frf")}, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString &file : files) {
        QFile f(forms.filePath(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // A document of a few lines, and one of many pages.
        for (int rows : {3, 700})
            QTest::addRow("%s, %d rows", qPrintable(file), rows) << text << rows;
    }
    QTest::newRow("stock book, 4 cards") << QString::fromUtf8(kStockBook) << 4;
    QTest::newRow("stock book, 60 cards") << QString::fromUtf8(kStockBook) << 60;
}

void TestReportPaging::printsTheSamePagesAsTheWholeBody()
{
    QFETCH(QString, templateText);
    QFETCH(int, rows);

    const TemplateNames names = namesOf(templateText);
    std::vector<std::unique_ptr<KvReportTable>> tables;
    QList<KvReportDataSet> sets;
    // The document's own row and many lines; a book's cards with their movements (a detail
    // follows the dataset before it), dense pages holding more text than a first stretch.
    const auto isDetail = [](const QString &name) {
        return name == QLatin1String("frdsMove") || name.endsWith(QLatin1String("Detail"));
    };
    for (int i = 0; i < names.dataSets.size(); ++i) {
        const QString &name = names.dataSets.at(i);
        const bool master = i + 1 < names.dataSets.size() && isDetail(names.dataSets.at(i + 1));
        tables.push_back(std::make_unique<KvReportTable>());
        if (i > 0 && isDetail(name)) {
            const int cards = name == QLatin1String("frdsMove") ? rows : rows / 10;
            fillTable(*tables.back(), names, cards * 40, 40);
            tables.back()->setMaster(tables[size_t(i) - 1].get(), QStringLiteral("CARD_NO"),
                                     QStringLiteral("CARD_NO"));
        } else if (master) {
            fillTable(*tables.back(), names, name == QLatin1String("frdsCard") ? rows : rows / 10);
        } else {
            fillTable(*tables.back(), names, names.lists.contains(name.toLower()) ? rows : 1);
        }
        sets.append({name, tables.back().get()});
    }

    KvReportExpander expander(sets, {{QStringLiteral("Company"), QStringLiteral("ООО «Тест»")}},
                              {});
    KvExpandedReport expanded;
    KvReportError error;
    QVERIFY2(expander.expand(templateText, &expanded, &error), qPrintable(error.describe()));
    const QPageLayout layout = KvReportPageSetup::fromTemplate(templateText).pageLayout();

    const KvReportDocument paged(expanded, layout, KvReportDocument::Paged);
    const KvReportDocument whole(expanded, layout, KvReportDocument::Whole);
    const QStringList pagedPages = pagesOf(paged, QStringLiteral("paged"));
    const QStringList wholePages = pagesOf(whole, QStringLiteral("whole"));
    QCOMPARE(paged.pageCount(), whole.pageCount());
    QCOMPARE(pagedPages.size(), whole.pageCount());
    for (int page = 0; page < wholePages.size(); ++page) {
        if (pagedPages.at(page) != wholePages.at(page))
            QFAIL(qPrintable(QStringLiteral("page %1 of %2 differs:\n%3\n---- whole:\n%4")
                                 .arg(page + 1)
                                 .arg(whole.pageCount())
                                 .arg(pagedPages.at(page), wholePages.at(page))));
    }
}

// Each searched word is found once, on the page that shows it, however the pages were laid
// out; a table header repeated on every page is found where the table begins.
void TestReportPaging::findsTheSamePlacesAsTheWholeBody()
{
    const TemplateNames names = namesOf(QString::fromUtf8(kStockBook));
    KvReportTable cards;
    KvReportTable moves;
    fillTable(cards, names, 30);
    fillTable(moves, names, 30 * 30, 30);
    moves.setMaster(&cards, QStringLiteral("CARD_NO"), QStringLiteral("CARD_NO"));
    KvReportExpander expander(
        {{QStringLiteral("frdsCard"), &cards}, {QStringLiteral("frdsMove"), &moves}}, {}, {});
    KvExpandedReport expanded;
    KvReportError error;
    QVERIFY(expander.expand(QString::fromUtf8(kStockBook), &expanded, &error));
    const QPageLayout layout = KvReportPageSetup::fromTemplate(kStockBook).pageLayout();
    const KvReportDocument paged(expanded, layout, KvReportDocument::Paged);
    const KvReportDocument whole(expanded, layout, KvReportDocument::Whole);
    QVERIFY(paged.pageCount() > 20);

    for (const QString &word : {QStringLiteral("Документ"), QStringLiteral("17/23"),
                                QStringLiteral("Конец книги"), QStringLiteral("переносится")}) {
        const QList<KvReportMatch> found = paged.find(word);
        const QList<KvReportMatch> expected = whole.find(word);
        QCOMPARE(found.size(), expected.size());
        for (int i = 0; i < found.size(); ++i) {
            QCOMPARE(found.at(i).page, expected.at(i).page);
            // Narrow cells break words over lines.
            const QString text = paged.pageText(found.at(i).page).remove(QLatin1Char('\n'));
            QVERIFY2(text.contains(word, Qt::CaseInsensitive),
                     qPrintable(word + QStringLiteral(" on page %1").arg(found.at(i).page)));
        }
    }
    const QList<KvReportMatch> end = paged.find(QStringLiteral("Конец книги"));
    QCOMPARE(end.size(), 1);
    QCOMPARE(end.constFirst().page, paged.pageCount() - 1);
}

QTEST_MAIN(TestReportPaging)
#include "tst_report_paging.moc"
