// The program's own lists leave it as spreadsheets: after a real sign-in, the store-order
// list and the card list ("Склад", grouped by ware group and kind) exported through their
// grids' commands and the program's file dialog, read back by another program and found the
// same as the grids show them: titles, values and their kinds, group rows and their outline
// levels, the totals of the footer.

#include "GuideDriver.h"
#include "KV_DBGridEh.h"
#include "KV_DataSetModel.h"
#include "KV_Decimal.h"
#include "KV_GridGroupModel.h"
#include "ShellFixture.h"
#include "SheetReadBack.h"
#include "StoreOrderTestData.h"
#include "WareTestData.h"
#include "WarehouseRegistration.h"
#include "frmuMain.h"
#include "frmuStoreOrder.h"
#include "frmuWareCard.h"
#include "uDocListPage.h"

#include <QAction>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QtTest>

namespace {

// The orders of the fixture moved into the current month, which the list opens on; a third
// card of the user's store in the group of the first.
const QString ThisMonth = QStringLiteral(
    "update zolt.storeorder set orderdate = date_trunc('month', current_date)::date + "
    "(storeorder_id - 401);"
    "insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no, carddate, "
    "registrationprice, taxpercent, currentquantity, minquantity, cur_id, warestoretype_id, "
    "waregrade_id, warestructure_id, waredimension_id) values "
    "(304, 102, 1, 10, date '2024-01-15', 1.25, 20, 7.5, 0, 112, 0, 0, 0, 0)");

// Chooses how canonical reads a cell's text. The grid side takes it from the column's field, and
// the CSV side takes it from the prefix of the matching grid cell.
enum class Kind { Text, Number, Date };

// A value in one form for the grid's text and the file's: "n:" and the exact number
// without trailing zeros, "d:" and the ISO date, "s:" and the text; empty for none.
QString canonical(Kind kind, QString text)
{
    // Empty text stays empty with no prefix, so a missing value compares equal on both sides and
    // the trimming of trailing cells can drop it.
    if (text.isEmpty())
        return {};
    switch (kind) {
    case Kind::Number: {
        // Spaces and no-break spaces are taken out as group separators, and a comma becomes a
        // point, so "1 010,25" is read as 1010.25. normalized() drops trailing zeros, so "225,00"
        // and "225" both give "n:225". Text that does not parse gives "?" plus the text, so the
        // mismatch shows in the comparison.
        text.remove(QLatin1Char(' ')).remove(QChar(0xA0)).replace(QLatin1Char(','), '.');
        bool ok = false;
        const KvDecimal d = KvDecimal::fromString(text, &ok);
        return ok ? QStringLiteral("n:") + d.normalized().toString() : QStringLiteral("?") + text;
    }
    case Kind::Date: {
        // Tries the slash form first, then the dotted form that the CSV uses. A date neither form
        // reads keeps its raw text after "d:".
        QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        return QStringLiteral("d:") + (d.isValid() ? d.toString(Qt::ISODate) : text);
    }
    case Kind::Text:
        break;
    }
    return QStringLiteral("s:") + text;
}

// Both sides of the comparison in one form. Titles and lines from the grid are compared with the
// file's, except in CSV, where the outline level is left out.
struct Shown
{
    QStringList titles; // "upper/lower" per visible column
    QStringList lines;  // "outline|cell|cell..." as SheetLines writes them
};

// What the grid shows, every group open: titles, rows, the footer as the last line.
Shown shownByGrid(TKV_DBGridEh *grid)
{
    Shown shown;
    QList<int> columns;
    QList<Kind> kinds;
    // Walks the title in visual order and maps each position to its logical column, so a moved
    // column keeps its on-screen place. Hidden columns are left out, as the export leaves them
    // out.
    for (int v = 0; v < grid->Title()->count(); ++v) {
        const int c = grid->Title()->logicalIndex(v);
        if (grid->Title()->isSectionHidden(c))
            continue;
        columns << c;
        // The expected titles in listReadBack_data have an empty upper part, as in "/Дата", so
        // these lists have one-level titles.
        const auto [upper, lower] = TKV_GridTitle::splitCaption(grid->Title()->caption(c));
        shown.titles << upper + QLatin1Char('/') + lower;
        const KvField *f = grid->dataModel()->fieldAt(c);
        // A column with a pick list or without a field is compared as text, whatever its field's
        // type.
        const bool pick = grid->Columns().at(c).PickList.size() > 0;
        kinds << (pick || !f                                ? Kind::Text
                  : f->isNumeric()                          ? Kind::Number
                  : f->DataType() == KvFieldType::Date      ? Kind::Date
                                                            : Kind::Text);
    }
    TKV_GridGroupModel *model = grid->groupModel();
    // Opens every group so each detail row is in the model and lines up with its line in the file.
    model->expandAll();
    // Detail rows carry the number of group columns as their outline level. An ungrouped list
    // gives 0, as in the expected "0|n:11|…".
    const int depth = int(model->groupColumns().size());
    // Drops trailing empty cells, so a row whose last columns are empty matches a file line that
    // ends sooner.
    const auto trimmed = [](QStringList cells) {
        while (!cells.isEmpty() && cells.constLast().isEmpty())
            cells.removeLast();
        return cells.join(QLatin1Char('|'));
    };
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->isGroupRow(r)) {
            // A group row becomes its level and its caption as one text cell, with no column
            // cells.
            shown.lines << QString::number(model->groupLevel(r)) + QStringLiteral("|s:") +
                               model->index(r, 0)
                                   .data(TKV_GridGroupModel::GroupCaptionRole)
                                   .toString();
            continue;
        }
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i) {
            const QModelIndex index = model->index(r, columns.at(i));
            const auto *delegate =
                qobject_cast<const QStyledItemDelegate *>(grid->itemDelegateForIndex(index));
            // The delegate's displayText gives the text the grid paints. A column without a styled
            // delegate falls back to the raw value's string.
            const QString text = delegate ? delegate->displayText(index.data(), QLocale())
                                          : index.data().toString();
            cells << canonical(kinds.at(i), text);
        }
        shown.lines << QString::number(depth) + QLatin1Char('|') + trimmed(cells);
    }
    // The footer line: an empty footer in the first column becomes the "Итого" label, and every
    // other footer is read as a number. For the orders this gives "0|n:2||n:249.5".
    QStringList totals;
    for (int i = 0; i < columns.size(); ++i) {
        const QString text = grid->footerText(grid->Columns().at(columns.at(i)).FieldName);
        totals << (text.isEmpty() && i == 0 ? QStringLiteral("s:Итого")
                                            : canonical(Kind::Number, text));
    }
    shown.lines << QStringLiteral("0|") + trimmed(totals);
    return shown;
}

// The file's lines with its numbers written the same way as the grid's.
QStringList canonicalLines(QStringList lines)
{
    // Only "n:" cells are re-read, so a number the reader wrote as "249.50" becomes "249.5" like
    // the grid's. Text, date and outline fields stay as they are.
    for (QString &line : lines) {
        QStringList cells = line.split(QLatin1Char('|'));
        for (QString &cell : cells)
            if (cell.startsWith(QLatin1String("n:")))
                cell = canonical(Kind::Number, cell.mid(2));
        line = cells.join(QLatin1Char('|'));
    }
    return lines;
}

// A list exported through its grid's command, read back, and what its grid shows.
struct Exported
{
    QJsonObject back;
    QString error;
    Shown shown;
};

// The grid's export command for format run with the file dialog answered with path.
Exported exportList(ScriptedPrompts &prompts, TKV_DBGridEh *grid, const QString &format,
                    const QString &path)
{
    Exported e;
    // Any dialog other than a file dialog is rejected. The file dialog gets path and is accepted,
    // so the export writes there with no user.
    prompts.onDialog([path](QDialog *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->selectFile(path);
        return int(QDialog::Accepted);
    });
    // "xlsx" picks the Excel command; any other format picks the CSV one.
    QAction *command = grid->findChild<QAction *>(format == QLatin1String("xlsx")
                                                      ? QStringLiteral("actExportExcel")
                                                      : QStringLiteral("actExportCsv"));
    if (!command) {
        e.error = QStringLiteral("no export command");
        return e;
    }
    command->trigger();
    // Any text the prompts collected during the command counts as a failure, and the file is then
    // not read.
    if (!prompts.texts().isEmpty())
        e.error = prompts.texts().join(QLatin1Char('\n'));
    else
        e.back = ReadSheetBack(format, path, &e.error);
    // The grid is read after the command, so the file is compared with the grid as it stands after
    // the export.
    e.shown = shownByGrid(grid);
    return e;
}

} // namespace

class TstUiExportWindows : public QObject, private CaseShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void listReadBack_data();
    void listReadBack();

private:
    // The list of the main window's command exported; the card window is modal and is
    // exported while it shows.
    Exported exportOf(const QString &command, const QString &format);
};

void TstUiExportWindows::initTestCase()
{
    // Keeps QStandardPaths away from the user's real locations for the whole run.
    QStandardPaths::setTestModeEnabled(true);
    registerWarehouse();
}

void TstUiExportWindows::init()
{
    newCase();
    // Each case needs its own database before the shell is shown on it. ThisMonth runs with the
    // fixtures, so the orders fall in the month the list opens on.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(showShellOnCase(
        {WareScratch::NomenclatureFixture, StoreOrderFixture, DemoConfiguration, ThisMonth}));
    // Retries until the main window's title becomes "DEMO", so the sign-in has finished before any
    // command is triggered.
    QTRY_COMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
}

void TstUiExportWindows::cleanup()
{
    closeCase();
}

Exported TstUiExportWindows::exportOf(const QString &command, const QString &format)
{
    // One file per command and format in the case's directory, such as "actStoreOrderList.xlsx".
    const QString path = m_dir->filePath(command + QLatin1Char('.') + format);
    Exported e;
    // The card window is modal, so the handler is registered before the trigger, which returns
    // only once the window closes. The handler exports into e by reference and rejects the window
    // to close it.
    if (command == QLatin1String("actWareCard")) {
        onGuide<TfrmWareCard>(*m_prompts, [&](TfrmWareCard &w) {
            e = exportList(*m_prompts, w.grid(), format, path);
            w.reject();
        });
        m_main->action(command)->trigger();
        return e;
    }
    m_main->action(command)->trigger();
    // Other commands open a child window; the active one must be the store-order form, or the case
    // fails with a message.
    QMdiSubWindow *sub = m_main->mdiArea()->activeSubWindow();
    auto *orders = sub ? qobject_cast<TfrmStoreOrder *>(sub->widget()) : nullptr;
    if (!orders) {
        e.error = QStringLiteral("no list window");
        return e;
    }
    return exportList(*m_prompts, orders->listPage()->grid(), format, path);
}

void TstUiExportWindows::listReadBack_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("firstRow");
    QTest::addColumn<QString>("totals");
    const QStringList orderTitles{"/№ Док.",    "/Дата",  "/Сумма",     "/Вал.",
                                  "/Поставщик", "/Склад", "/Основание", "/Примечание"};
    const QStringList cardTitles{"/Наименование", "/Кол-во", "/Ед. изм.", "/Цена",
                                 "/Сумма",        "/% НДС",  "/№ карт."};
    // ThisMonth dates order 401 at the start of the month plus 0 days, so the first order is dated
    // day 01 of the current month.
    const QString firstOrder = QDate::currentDate().toString(QStringLiteral("yyyy-MM-01"));
    QTest::newRow("store orders, xlsx")
        << "actStoreOrderList" << "xlsx" << orderTitles
        << "0|n:11|d:" + firstOrder +
               "|n:225|s:BYB|s:ЗАО \"Кабельные системы\"|s:Центральный склад|s:ТТН ГА 4120587"
        << "0|n:2||n:249.5";
    QTest::newRow("store orders, csv")
        << "actStoreOrderList" << "csv" << orderTitles
        << QDate::currentDate().toString(QStringLiteral("'11|01.'MM.yyyy")) +
               "|225,00|BYB|ЗАО \"Кабельные системы\"|Центральный склад|ТТН ГА 4120587|"
        << "2||249,50|||||";
    // With grouping, the first line is the outermost group at level 0. The totals put the sum 221
    // in the fifth column.
    QTest::newRow("cards grouped by group and kind, xlsx")
        << "actWareCard" << "xlsx" << cardTitles << "0|s:Группа: " << "0|s:Итого||||n:221";
    QTest::newRow("cards grouped by group and kind, csv")
        << "actWareCard" << "csv" << cardTitles << "Группа: " << "Итого||||221,00||";
}

void TstUiExportWindows::listReadBack()
{
    QFETCH(QString, command);
    QFETCH(QString, format);
    QFETCH(QStringList, titles);
    QFETCH(QString, firstRow);
    QFETCH(QString, totals);
    const Exported e = exportOf(command, format);
    // An empty result means the export or the read failed; the error explains which.
    QVERIFY2(!e.back.isEmpty(), qPrintable(e.error));
    QCOMPARE(e.shown.titles, titles);

    if (format == QLatin1String("xlsx")) {
        QStringList fileTitles;
        // The first sheet line is the title row. mid(1) drops its outline field, and each title
        // loses its two-letter kind prefix and gains "/" to take the grid's form.
        const QStringList row = SheetLines(e.back).constFirst().split(QLatin1Char('|')).mid(1);
        for (const QString &t : row)
            fileTitles << QLatin1Char('/') + t.mid(2);
        QCOMPARE(fileTitles, titles);
        // These lines exclude the title row, as the first-row check shows, and must equal the
        // grid's lines one for one, outline levels included.
        const QStringList lines = canonicalLines(SheetLines(e.back, 1));
        QCOMPARE(lines, e.shown.lines);
        QVERIFY2(lines.constFirst().startsWith(firstRow), qPrintable(lines.constFirst()));
        QCOMPARE(lines.constLast(), totals);
        return;
    }
    // The CSV must begin with a byte-order mark, as the reader reports.
    QVERIFY(e.back.value(QStringLiteral("bom")).toBool());
    const QStringList lines = CsvLines(e.back);
    QStringList fileTitles;
    for (const QString &t : lines.constFirst().split(QLatin1Char('|')))
        fileTitles << QLatin1Char('/') + t;
    QCOMPARE(fileTitles, titles);
    // The grid's lines without their outline levels, in the text's form.
    QCOMPARE(lines.size(), e.shown.lines.size() + 1);
    for (int i = 1; i < lines.size(); ++i) {
        QStringList fields = lines.at(i).split(QLatin1Char('|'));
        // mid(1) drops the grid line's outline level, which the CSV does not carry.
        const QStringList cells = e.shown.lines.at(i - 1).split(QLatin1Char('|')).mid(1);
        for (int k = 0; k < fields.size() && k < cells.size(); ++k) {
            // The file's field is read as the kind the grid cell has, so "249,50" under "n:249.5"
            // becomes "n:249.5". Empty cells on either side are left as they are.
            if (cells.at(k).isEmpty() || fields.at(k).isEmpty())
                continue;
            const Kind kind = cells.at(k).startsWith(QLatin1String("n:"))   ? Kind::Number
                              : cells.at(k).startsWith(QLatin1String("d:")) ? Kind::Date
                                                                            : Kind::Text;
            fields[k] = canonical(kind, fields.at(k));
        }
        // Trailing empty fields are dropped, the same as the trimming done for the grid's lines.
        while (!fields.isEmpty() && fields.constLast().isEmpty())
            fields.removeLast();
        QCOMPARE(fields.join(QLatin1Char('|')), cells.join(QLatin1Char('|')));
    }
    // The raw CSV text is checked as well, so its separators and date form are tested, not only
    // its values.
    QVERIFY2(lines.at(1).startsWith(firstRow), qPrintable(lines.at(1)));
    QCOMPARE(lines.constLast(), totals);
}

QTEST_MAIN(TstUiExportWindows)
#include "tst_ui_export_windows.moc"
