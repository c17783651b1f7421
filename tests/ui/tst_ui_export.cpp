// Lists leave the program as spreadsheets: a grid of the test's own written to XLSX and CSV
// and read back by another program (titles, merged two-level titles, numbers exact, dates,
// groups as outline levels, the total row), the value texts of CSV, a stopped export, the
// grid's commands on its menu and keys; then the store-order list and the grouped card list
// ("Склад") of a signed-in program, read back the same as their grids show them.

#include "KV_CsvWriter.h"
#include "KV_DBGridEh.h"
#include "KV_DBTreeList.h"
#include "KV_DataSetModel.h"
#include "KV_Decimal.h"
#include "KV_GridExport.h"
#include "KV_GridGroupModel.h"
#include "KV_MemDataSet.h"
#include "KV_XlsxWriter.h"
#include "ScriptedPrompts.h"
#include "frmuWait.h"
#include "SheetReadBack.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Three wares in memory: name, kind, quantity, price, date.
void fillWares(TKV_MemDataSet &wares)
{
    // PRICE's display format groups by spaces and allows up to two decimals. The export turns it
    // into "#,##0.00" in XLSX and into 9,20 in CSV.
    wares.AddField(QStringLiteral("NAME"), KvFieldType::String, 30);
    wares.AddField(QStringLiteral("KIND"), KvFieldType::String, 20);
    wares.AddField(QStringLiteral("QTY"), KvFieldType::Integer);
    wares.AddField(QStringLiteral("PRICE"), KvFieldType::Decimal);
    wares.AddField(QStringLiteral("DAY"), KvFieldType::Date);
    QVERIFY(wares.CreateDataSet());
    wares.FieldByName(QStringLiteral("PRICE"))->DisplayFormat = QStringLiteral("### ### ##0.##");
    // The semicolon and the quotes in the names test CSV quoting. The third price has more digits
    // than a double holds, and the third row has no date. Sum of prices: 9.20 + 0.10 +
    // 1234567890123.45 = 1234567890132.75.
    const struct
    {
        const char *name, *kind;
        int qty;
        const char *price;
        QDate day;
    } rows[] = {{"Кабель", "Провода", 3, "9.20", QDate(2024, 3, 5)},
                {"Разъем; F", "Мелочь", 10, "0.10", QDate(2024, 3, 6)},
                {"Провод \"ПВС\"", "Провода", 1, "1234567890123.45", QDate()}};
    for (const auto &r : rows) {
        QVERIFY(wares.Append());
        wares.FieldByName(QStringLiteral("NAME"))->setValue(QString::fromUtf8(r.name));
        wares.FieldByName(QStringLiteral("KIND"))->setValue(QString::fromUtf8(r.kind));
        wares.FieldByName(QStringLiteral("QTY"))->setValue(r.qty);
        wares.FieldByName(QStringLiteral("PRICE"))
            ->setValue(KvDecimal::fromString(QString::fromLatin1(r.price)));
        if (r.day.isValid())
            wares.FieldByName(QStringLiteral("DAY"))->setValue(r.day);
        QVERIFY(wares.Post());
    }
    wares.First();
}

// A "|" in a title splits it into an upper and a lower title row. QTY and PRICE share "Товар",
// which the XLSX merges as C1:D1. NAME carries the row count and PRICE the sum.
QList<TColumnEh> wareColumns()
{
    const auto column = [](const char *field, const char *title,
                           TFooterValueType footer = fvtNon) {
        TColumnEh c;
        c.FieldName = QString::fromLatin1(field);
        c.Title = QString::fromUtf8(title);
        c.Footer = footer;
        return c;
    };
    return {column("NAME", "Наименование", fvtCount), column("KIND", "Вид"),
            column("QTY", "Товар|Кол."), column("PRICE", "Товар|Цена", fvtSum),
            column("DAY", "Дата")};
}

// The grid as the cases leave it: "plain" as made; "grouped" grouped by the kind (hidden)
// with its first group closed, and the date moved to the front.
void arrange(TKV_DBGridEh &grid, const QString &layout)
{
    // The footer is on in both layouts, so every export ends with a total row.
    grid.setFooterVisible(true);
    if (layout != QLatin1String("grouped"))
        return;
    // The name sort puts Кабель before Провод "ПВС" inside the Провода group.
    grid.setSortMarker(QStringLiteral("NAME"), smUpEh);
    grid.setGroupFields({QStringLiteral("KIND")});
    grid.setColumnVisible(QStringLiteral("KIND"), false);
    // Visual index 4 is DAY, the fifth column, which moves to the front. That is why grouped rows
    // begin with the date and the date column carries "Итого".
    grid.horizontalHeader()->moveSection(grid.horizontalHeader()->visualIndex(4), 0);
    // Group 0 (Мелочь) is closed; the export must still write its row and must leave it closed
    // afterwards.
    grid.groupModel()->setExpanded(0, false);
}

// The file dialog answered with path, as the user would choose it.
ScriptedPrompts::DialogHandler chooseFile(const QString &path, QString *caption = nullptr)
{
    // Any dialog that is not a file dialog is rejected. The caption records the title followed by
    // the name filters, which commandsOnMenuAndKeys compares.
    return [path, caption](QDialog *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        if (caption)
            *caption = dialog->windowTitle() + QLatin1Char(' ') + dialog->nameFilters().join(',');
        dialog->selectFile(path);
        return int(QDialog::Accepted);
    };
}

} // namespace

class TstUiExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void gridReadBack_data();
    void gridReadBack();
    void twoLevelTitlesMerged();
    void valueTexts_data();
    void valueTexts();
    void spreadsheetFormats_data();
    void spreadsheetFormats();
    void stoppedExportLeavesTheFile_data();
    void stoppedExportLeavesTheFile();
    void stopFromTheBusyWindow();
    void commandsOnMenuAndKeys_data();
    void commandsOnMenuAndKeys();
    void gridMenuEndsWithExport_data();
    void gridMenuEndsWithExport();
    void treeReadBack_data();
    void treeReadBack();

private:
    // All written files go here, and QTemporaryDir removes them with the fixture.
    QTemporaryDir m_dir;
};

void TstUiExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    // The reader itself must be there, or every comparison below would be empty.
    QFile probe(m_dir.filePath(QStringLiteral("probe.csv")));
    QVERIFY(probe.open(QIODevice::WriteOnly));
    probe.write("a;b\r\n");
    probe.close();
    QVERIFY2(!ReadSheetBack(QStringLiteral("csv"), probe.fileName(), &error).isEmpty(),
             qPrintable(error));
}

// In an XLSX line the first item is the row's outline level, followed by typed cells: s text, n
// number, d date, empty for blank. SheetLines(back, 2) starts after the two title rows, which
// twoLevelTitlesMerged checks apart.
void TstUiExport::gridReadBack_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("expected");
    // Titles are checked apart (twoLevelTitlesMerged); these are the rows under them.
    // 9.2 has no double that prints back to it in the 16 digits the file holds; read to the
    // 15 digits of Excel it is 9.2 again.
    QTest::newRow("xlsx, as made: numbers exact, dates, the count and the sum")
        << "xlsx" << "plain"
        << QStringList{"0|s:Кабель|s:Провода|n:3|n:9.2|d:2024-03-05",
                       "0|s:Разъем; F|s:Мелочь|n:10|n:0.1|d:2024-03-06",
                       "0|s:Провод \"ПВС\"|s:Провода|n:1|n:1234567890123.45",
                       "0|n:3|||n:1234567890132.75"};
    // Group lines are at level 0 and carry the group count; their rows are at level 1. KIND is
    // hidden in the grid and therefore absent. The Мелочь group comes first.
    QTest::newRow("xlsx, grouped: closed groups written open, hidden column left out")
        << "xlsx" << "grouped"
        << QStringList{"0|s:Вид: Мелочь (1)",
                       "1|d:2024-03-06|s:Разъем; F|n:10|n:0.1",
                       "0|s:Вид: Провода (2)",
                       "1|d:2024-03-05|s:Кабель|n:3|n:9.2",
                       "1||s:Провод \"ПВС\"|n:1|n:1234567890123.45",
                       "0|s:Итого|n:3||n:1234567890132.75"};
    // CSV repeats both title rows. The upper part "Товар" is written once, over Кол.
    QTest::newRow("csv, as made: decimal comma, two decimals kept, quoted texts")
        << "csv" << "plain"
        << QStringList{"Наименование|Вид|Товар||Дата",
                       "||Кол.|Цена|",
                       "Кабель|Провода|3|9,20|05.03.2024",
                       "Разъем; F|Мелочь|10|0,10|06.03.2024",
                       "Провод \"ПВС\"|Провода|1|1234567890123,45|",
                       "3|||1234567890132,75|"};
    // Each group header is a line with a single cell; group rows have no level in CSV.
    QTest::newRow("csv, grouped: a line per group")
        << "csv" << "grouped"
        << QStringList{"Дата|Наименование|Товар|",
                       "||Кол.|Цена",
                       "Вид: Мелочь (1)",
                       "06.03.2024|Разъем; F|10|0,10",
                       "Вид: Провода (2)",
                       "05.03.2024|Кабель|3|9,20",
                       "|Провод \"ПВС\"|1|1234567890123,45",
                       "Итого|3||1234567890132,75"};
}

void TstUiExport::gridReadBack()
{
    QFETCH(QString, format);
    QFETCH(QString, layout);
    QFETCH(QStringList, expected);
    TKV_MemDataSet wares;
    fillWares(wares);
    TKV_DBGridEh grid;
    grid.setColumns(wareColumns());
    grid.setDataSet(&wares);
    grid.resize(600, 300);
    arrange(grid, layout);
    // A snapshot of the visible column order and visibility, used to prove the export changed
    // neither.
    const QStringList shownBefore = grid.columnsLayout();

    const QString path = m_dir.filePath(layout + QLatin1Char('.') + format);
    const bool xlsx = format == QLatin1String("xlsx");
    QVERIFY(ExportListToFile(&grid, xlsx ? KvExportFormat::Xlsx : KvExportFormat::Csv, path));
    QString error;
    const QJsonObject back = ReadSheetBack(format, path, &error);
    QVERIFY2(!back.isEmpty(), qPrintable(error));
    if (xlsx) {
        QCOMPARE(SheetLines(back, 2), expected);
        // The panes are frozen below the two title rows.
        QCOMPARE(back.value(QStringLiteral("frozen")).toString(), QStringLiteral("A3"));
    } else {
        // The CSV must start with a byte order mark.
        QVERIFY(back.value(QStringLiteral("bom")).toBool());
        QCOMPARE(CsvLines(back), expected);
    }
    // The grid itself is left as it was: its closed group stays closed.
    QCOMPARE(grid.columnsLayout(), shownBefore);
    if (layout == QLatin1String("grouped"))
        QVERIFY(!grid.groupModel()->data(grid.groupModel()->index(0, 0),
                                         TKV_GridGroupModel::GroupExpandedRole)
                     .toBool());
}

void TstUiExport::twoLevelTitlesMerged()
{
    TKV_MemDataSet wares;
    fillWares(wares);
    TKV_DBGridEh grid;
    grid.setColumns(wareColumns());
    grid.setDataSet(&wares);
    const QString path = m_dir.filePath(QStringLiteral("titles.xlsx"));
    QVERIFY(ExportListToFile(&grid, KvExportFormat::Xlsx, path));
    QString error;
    const QJsonObject back = ReadSheetBack(QStringLiteral("xlsx"), path, &error);
    QVERIFY2(!back.isEmpty(), qPrintable(error));
    // Two title rows: the top row has Товар over both columns, and the second row has the lower
    // parts.
    QCOMPARE(SheetLines(back).mid(0, 2),
             (QStringList{"0|s:Наименование|s:Вид|s:Товар||s:Дата", "0|||s:Кол.|s:Цена"}));
    // One-level titles span both title rows; the shared upper part spans its columns.
    QCOMPARE(back.value(QStringLiteral("merged")).toVariant().toStringList(),
             (QStringList{"A1:A2", "B1:B2", "C1:D1", "E1:E2"}));
    // Money with two decimals, whole numbers, dates as the grid shows them.
    QCOMPARE(SheetFormats(back, 2),
             (QStringList{"General", "General", "0", "#,##0.00", "dd\\/mm\\/yyyy"}));
}

// The cases show the rules: at least the given number of decimals with padding, more decimals kept
// exactly, no loss beyond a double's digits, a decimal comma, dates as dd.MM.yyyy, and empty text
// for an empty value.
void TstUiExport::valueTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    const auto dec = [](const char *text) {
        return QVariant::fromValue(KvDecimal::fromString(QString::fromLatin1(text)));
    };
    QTest::newRow("money keeps its kopecks") << dec("1234.50") << 2 << "1234,50";
    QTest::newRow("fewer decimals padded") << dec("7.5") << 2 << "7,50";
    QTest::newRow("more decimals kept exact") << dec("0.125") << 2 << "0,125";
    QTest::newRow("negative") << dec("-0.01") << 2 << "-0,01";
    QTest::newRow("beyond a double's digits")
        << dec("12345678901234567.89") << 2 << "12345678901234567,89";
    QTest::newRow("whole number") << QVariant::fromValue(qint64(-42)) << 0 << "-42";
    QTest::newRow("date as a Russian spreadsheet reads it")
        << QVariant(QDate(2024, 1, 9)) << -1 << "09.01.2024";
    QTest::newRow("empty") << QVariant() << 2 << "";
}

void TstUiExport::valueTexts()
{
    QFETCH(QVariant, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    KvExportColumn column;
    column.decimals = decimals;
    // Only two kinds are used here. The qint64 row goes through the Decimal kind with 0 decimals
    // and gives "-42".
    column.kind = value.typeId() == QMetaType::QDate ? KvExportKind::Date : KvExportKind::Decimal;
    QCOMPARE(CsvValueText(value, column), expected);
}

void TstUiExport::spreadsheetFormats_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // Qt letters map to spreadsheet letters (MM becomes mm). Separators such as '/', '.' and ':'
    // are escaped with a backslash, and a Qt quoted literal becomes a double-quoted one.
    QTest::newRow("date with slashes") << "date" << "dd/MM/yyyy" << "dd\\/mm\\/yyyy";
    QTest::newRow("date and time") << "date" << "dd.MM.yyyy hh:mm:ss"
                                   << "dd\\.mm\\.yyyy hh\\:mm\\:ss";
    QTest::newRow("quoted text") << "date" << "d MMMM 'г.'" << "d mmmm \"г.\"";
    // Space grouping becomes "#,##0". Up to two optional decimals become fixed "00". A third
    // optional decimal stays optional as "#", and a lone "#" after the point becomes "0".
    QTest::newRow("money") << "number" << "### ### ### ### ##0.##" << "#,##0.00";
    QTest::newRow("fixed kopecks") << "number" << "### ### ### ### ##0.00" << "#,##0.00";
    QTest::newRow("up to three decimals: kopecks always")
        << "number" << "### ### ##0.###" << "#,##0.00#";
    QTest::newRow("one decimal when significant") << "number" << "0.#" << "0.0";
    QTest::newRow("three fixed decimals") << "number" << "0.000" << "0.000";
    QTest::newRow("whole, grouped") << "number" << "### ##0" << "#,##0";
}

void TstUiExport::spreadsheetFormats()
{
    QFETCH(QString, kind);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // Date formats are checked directly. Number formats go through a grid, so the field's
    // DisplayFormat is read the way the export reads it.
    if (kind == QLatin1String("date")) {
        QCOMPARE(XlsxDateFormat(format), expected);
        return;
    }
    // Through a grid column of that format, as the export reads it.
    TKV_MemDataSet list;
    list.AddField(QStringLiteral("N"), KvFieldType::Decimal);
    QVERIFY(list.CreateDataSet());
    list.FieldByName(QStringLiteral("N"))->DisplayFormat = format;
    TKV_DBGridEh grid;
    TColumnEh n;
    n.FieldName = QStringLiteral("N");
    grid.setColumns({n});
    grid.setDataSet(&list);
    const KvExportTable table = GridExportTable(&grid);
    QCOMPARE(table.columns.size(), 1);
    QCOMPARE(XlsxNumberFormat(table.columns.constFirst()), expected);
}

void TstUiExport::stoppedExportLeavesTheFile_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("csv") << "csv";
}

void TstUiExport::stoppedExportLeavesTheFile()
{
    QFETCH(QString, format);
    KvExportTable table;
    // One column of 5000 generated rows. The rows are never checked, because the export is stopped
    // early.
    table.columns.append(KvExportColumn{});
    table.rowCount = 5000;
    table.row = [](int r, KvExportRow &out) { out.values << QString::number(r); };
    const QString path = m_dir.filePath(QStringLiteral("kept.") + format);
    QFile before(path);
    QVERIFY(before.open(QIODevice::WriteOnly));
    before.write("earlier");
    before.close();
    int asked = 0;
    // Returns true on the first call (asked = 1) and false on the second, so the writer is stopped
    // at its second progress report.
    const KvExportProgress stopAtSecond = [&asked](int) { return ++asked < 2; };
    // Set beforehand so that an empty error afterwards proves the writer cleared it.
    QString error = QStringLiteral("unset");
    const bool written = format == QLatin1String("xlsx")
                             ? WriteXlsx(path, table, stopAtSecond, &error)
                             : WriteCsv(path, table, stopAtSecond, &error);
    QVERIFY(!written);
    QVERIFY(error.isEmpty()); // stopped, not failed: nothing to tell
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The file that was already there is untouched, so a stopped export does not replace it.
    QCOMPARE(after.readAll(), QByteArray("earlier"));
}

void TstUiExport::stopFromTheBusyWindow()
{
    // A list long enough for the busy window, stopped as soon as it shows.
    TfrmWait wait;
    ScriptedPrompts prompts;
    TKV_MemDataSet list;
    list.AddField(QStringLiteral("N"), KvFieldType::Integer);
    QVERIFY(list.CreateDataSet());
    // 6000 rows is enough for the busy window to appear, and the progress bar's maximum must equal
    // this count.
    constexpr int Rows = 6000;
    for (int i = 0; i < Rows; ++i) {
        list.Append();
        list.FieldByName(QStringLiteral("N"))->setValue(i);
        list.Post();
    }
    TKV_DBGridEh grid;
    TColumnEh n;
    n.FieldName = QStringLiteral("N");
    grid.setColumns({n});
    grid.setDataSet(&list);
    int maximum = 0;
    // Polls on every turn of the event loop, which ExportListToFile keeps running. The timer stops
    // and presses Stop only once the window is visible and Stop is enabled. Using &wait as the
    // connection context drops the slot if the window goes away.
    QTimer watch; // the busy window is set up over several turns of the event loop
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, &wait, [&] {
        if (!wait.isVisible() || !wait.stopEnabled())
            return;
        watch.stop();
        maximum = wait.progressBar()->maximum();
        QTest::mouseClick(wait.stopButton(), Qt::LeftButton);
    });
    watch.start();
    const QString path = m_dir.filePath(QStringLiteral("stopped.xlsx"));
    QVERIFY(!ExportListToFile(&grid, KvExportFormat::Xlsx, path));
    QCOMPARE(maximum, Rows);
    // A stop leaves no file, hides the busy window and shows no prompt.
    QVERIFY(!QFile::exists(path));
    QVERIFY(!wait.isVisible());
    QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join('\n')));
}

void TstUiExport::commandsOnMenuAndKeys_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("suffix");
    // Each row gives the action's object name, its menu text, its shortcut, the expected dialog
    // title and filter, and the suffix added to a bare name.
    QTest::newRow("Excel") << "actExportExcel" << "Экспорт в Excel..."
                           << QKeySequence(QStringLiteral("Ctrl+Shift+E"))
                           << "Экспорт в Excel Книга Excel (*.xlsx)" << ".xlsx";
    QTest::newRow("CSV") << "actExportCsv" << "Экспорт в CSV..."
                         << QKeySequence(QStringLiteral("Ctrl+Shift+T"))
                         << "Экспорт в CSV Текст CSV (*.csv)" << ".csv";
}

void TstUiExport::commandsOnMenuAndKeys()
{
    QFETCH(QString, command);
    QFETCH(QString, text);
    QFETCH(QKeySequence, key);
    QFETCH(QString, dialog);
    QFETCH(QString, suffix);
    TKV_MemDataSet wares;
    fillWares(wares);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Товары"));
    // Parented to a shown window so that it can take focus and receive the key sequence.
    auto *grid = new TKV_DBGridEh(&window);
    grid->setColumns(wareColumns());
    grid->setDataSet(&wares);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    grid->setFocus();

    const QList<QAction *> commands = ExportCommands(grid);
    QStringList texts;
    for (QAction *a : commands)
        texts << a->text();
    QCOMPARE(texts, (QStringList{"Экспорт в Excel...", "Экспорт в CSV..."}));
    // The commands are children of the grid and are found by object name.
    QAction *a = grid->findChild<QAction *>(command);
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    QCOMPARE(a->shortcut(), key);

    // A window's own menu for the grid ends with them, once, after a separator.
    QMenu menu;
    menu.addAction(QStringLiteral("Изменить"));
    AddExportCommands(&menu, grid);
    // The second call adds nothing. The menu stays at the one item, a separator and the two
    // commands: four in all.
    AddExportCommands(&menu, grid);
    QCOMPARE(menu.actions().size(), 4);
    QVERIFY(menu.actions().at(1)->isSeparator());
    QCOMPARE(menu.actions().at(2)->text(), QStringLiteral("Экспорт в Excel..."));

    // The key asks for the file in the program's dialog and writes it, with the format's
    // suffix when the name has none.
    ScriptedPrompts prompts;
    // The chosen name has no suffix, so the file must appear at path + suffix.
    const QString path = m_dir.filePath(QStringLiteral("keyed-") + command);
    QString shown;
    prompts.onDialog(chooseFile(path, &shown));
    QTest::keySequence(grid, key);
    QCOMPARE(prompts.dialogsRun, 1);
    QCOMPARE(shown, dialog);
    QVERIFY(QFile::exists(path + suffix));
    QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join('\n')));
}

void TstUiExport::gridMenuEndsWithExport_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<QString>("expected");
    // With the actions menu policy the grid's own actions come first, then a separator. Without it
    // only the two export commands appear, with no separator.
    QTest::newRow("a menu of the grid's actions")
        << int(Qt::ActionsContextMenu) << "Изменить|-|Экспорт в Excel...|Экспорт в CSV...";
    QTest::newRow("a grid without a menu of its own")
        << int(Qt::DefaultContextMenu) << "Экспорт в Excel...|Экспорт в CSV...";
}

void TstUiExport::gridMenuEndsWithExport()
{
    QFETCH(int, policy);
    QFETCH(QString, expected);
    TKV_DBGridEh grid;
    grid.setContextMenuPolicy(Qt::ContextMenuPolicy(policy));
    if (policy == Qt::ActionsContextMenu)
        grid.addAction(new QAction(QStringLiteral("Изменить"), &grid));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QString shown;
    // Fires while the popup runs. It reads the menu's items, then closes the menu so sendEvent
    // returns. If no popup is active, shown stays empty and the comparison fails.
    QTimer::singleShot(0, [&shown] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        shown = texts.join(QLatin1Char('|'));
        menu->close();
    });
    // A mouse context-menu event at (10, 10) in the viewport, with the matching global position.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            grid.viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(grid.viewport(), &event);
    QCOMPARE(shown, expected);
}

void TstUiExport::treeReadBack_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("expected");
    // Every node, also under the closed ones, in the tree's order at its depth.
    QTest::newRow("xlsx") << "xlsx"
                          << QStringList{"0|s:Объект|s:Смета", "0|s:Жилые|n:10.5",
                                         "1|s:Пятиэтажные", "2|s:Дом 5|n:1250",
                                         "0|s:Офисы|n:0.01"};
    // CSV has no levels. The "### ##0.##" format gives two decimals, as in 10,50 and 1250,00.
    QTest::newRow("csv") << "csv"
                         << QStringList{"Объект|Смета", "Жилые|10,50", "Пятиэтажные|",
                                        "Дом 5|1250,00", "Офисы|0,01"};
}

void TstUiExport::treeReadBack()
{
    QFETCH(QString, format);
    QFETCH(QStringList, expected);
    TKV_MemDataSet places;
    places.AddField(QStringLiteral("ID"), KvFieldType::Integer);
    places.AddField(QStringLiteral("PARENT_ID"), KvFieldType::Integer);
    places.AddField(QStringLiteral("NAME"), KvFieldType::String, 30);
    places.AddField(QStringLiteral("COST"), KvFieldType::Decimal)->DisplayFormat =
        QStringLiteral("### ##0.##");
    QVERIFY(places.CreateDataSet());
    const struct
    {
        int id, parent;
        const char *name, *cost;
    } rows[] = {{1, 0, "Жилые", "10.5"}, {2, 1, "Пятиэтажные", nullptr},
                {3, 0, "Офисы", "0.01"}, {4, 2, "Дом 5", "1250"}};
    for (const auto &r : rows) {
        QVERIFY(places.Append());
        places.FieldByName(QStringLiteral("ID"))->setValue(r.id);
        // A parent of 0 leaves PARENT_ID null, which makes the node a root.
        if (r.parent)
            places.FieldByName(QStringLiteral("PARENT_ID"))->setValue(r.parent);
        places.FieldByName(QStringLiteral("NAME"))->setValue(QString::fromUtf8(r.name));
        if (r.cost)
            places.FieldByName(QStringLiteral("COST"))
                ->setValue(KvDecimal::fromString(QString::fromLatin1(r.cost)));
        QVERIFY(places.Post());
    }
    TKV_DBTreeList tree;
    tree.setDataSet(&places, QStringLiteral("ID"), QStringLiteral("PARENT_ID"));
    tree.setColumns({{QStringLiteral("NAME"), QStringLiteral("Объект"), {}, 0},
                     {QStringLiteral("COST"), QStringLiteral("Смета"), {}, 0}});
    // Every node is collapsed, so the export must also write nodes that are hidden.
    tree.collapseAll();
    // Trees get the same two export commands as grids.
    QCOMPARE(ExportCommands(&tree).size(), 2);

    const QString path = m_dir.filePath(QStringLiteral("tree.") + format);
    QVERIFY(ExportListToFile(&tree, format == QLatin1String("xlsx") ? KvExportFormat::Xlsx
                                                                    : KvExportFormat::Csv,
                             path));
    QString error;
    const QJsonObject back = ReadSheetBack(format, path, &error);
    QVERIFY2(!back.isEmpty(), qPrintable(error));
    QCOMPARE(format == QLatin1String("xlsx") ? SheetLines(back) : CsvLines(back), expected);
}

QTEST_MAIN(TstUiExport)
#include "tst_ui_export.moc"
