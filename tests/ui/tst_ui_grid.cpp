/*
 * Drives the data grid over a four-row dataset in memory. fillWares builds the rows, wareColumns
 * the columns, and shownRows reads back the order the grid shows. The tests check that title
 * clicks turn into the dataset's index and row order, and that footers follow edits, appends and
 * deletes. They also check that cancelling a new row removes it without posting it, and that
 * window placement, toolbar position and column layout saved to settings come back on reopening,
 * even before the dataset is open.
 */
#include "KV_DBGridEh.h"
#include "KV_DataSetModel.h"
#include "KV_FormPlacement.h"
#include "KV_MemDataSet.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

// Four wares in memory: name, quantity, price.
void fillWares(TKV_MemDataSet &wares)
{
    // Fields must exist before CreateDataSet, and CreateDataSet before any Append.
    wares.AddField(QStringLiteral("NAME"), KvFieldType::String, 20);
    wares.AddField(QStringLiteral("QTY"), KvFieldType::Integer);
    wares.AddField(QStringLiteral("PRICE"), KvFieldType::Float);
    QVERIFY(wares.CreateDataSet());
    const struct
    {
        const char *name;
        int qty;
        double price;
    } rows[] = {{"b", 2, 1.5}, {"a", 3, 2.25}, {"c", 1, 10}, {"a", 1, 4}};
    for (const auto &r : rows) {
        QVERIFY(wares.Append());
        wares.FieldByName(QStringLiteral("NAME"))->setValue(QString::fromLatin1(r.name));
        wares.FieldByName(QStringLiteral("QTY"))->setValue(r.qty);
        wares.FieldByName(QStringLiteral("PRICE"))->setValue(r.price);
        QVERIFY(wares.Post());
    }
    // Leaves the first row current before a grid attaches.
    wares.First();
}

QList<TColumnEh> wareColumns()
{
    TColumnEh name;
    name.FieldName = QStringLiteral("NAME");
    name.Title = QStringLiteral("Наименование");
    // Count on NAME gives "4". The sum on PRICE gives 1.5 + 2.25 + 10 + 4 = 17.75, and QTY, with
    // no footer, shows empty text.
    name.Footer = fvtCount;
    TColumnEh qty;
    qty.FieldName = QStringLiteral("QTY");
    qty.Title = QStringLiteral("Товар|Кол.");
    TColumnEh price;
    price.FieldName = QStringLiteral("PRICE");
    price.Title = QStringLiteral("Товар|Цена");
    price.Footer = fvtSum;
    // Groups thousands with a space and keeps two decimals, so 1010.25 shows as "1 010.25".
    price.FooterFormat = QStringLiteral("### ### ##0.00");
    return {name, qty, price};
}

// The rows as the grid shows them: "a3 a1 b2 c1".
QString shownRows(const TKV_DBGridEh &grid)
{
    QStringList rows;
    const QAbstractItemModel *m = grid.model();
    for (int r = 0; r < m->rowCount(); ++r)
        rows << m->index(r, 0).data().toString() + m->index(r, 1).data().toString();
    return rows.join(QLatin1Char(' '));
}

// Clicks a column title as the user does; "ctrl+QTY" holds Ctrl.
void clickTitle(TKV_DBGridEh &grid, const QString &click)
{
    // Strips the five-character "ctrl+" prefix to get the field name.
    const bool ctrl = click.startsWith(QLatin1String("ctrl+"));
    const int column = grid.columnOf(ctrl ? click.mid(5) : click);
    QHeaderView *title = grid.horizontalHeader();
    // Aims at the middle of the column's section, 4 pixels above the title's bottom edge.
    const QPoint at(title->sectionViewportPosition(column) + title->sectionSize(column) / 2,
                    title->height() - 4);
    QTest::mouseClick(title->viewport(), Qt::LeftButton,
                      ctrl ? Qt::ControlModifier : Qt::NoModifier, at);
}

} // namespace

class TestUiGrid : public QObject
{
    Q_OBJECT

private slots:
    void sortByMarkers_data();
    void sortByMarkers();
    void footersFollowEdits();
    void cancelNewRowKeepsRows_data();
    void cancelNewRowKeepsRows();
    void layoutSurvivesReopen();
};

void TestUiGrid::sortByMarkers_data()
{
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("indexName");
    QTest::addColumn<QString>("rows");
    // "?" matches any character: sorting on NAME alone leaves the order of the two "a" rows open.
    QTest::newRow("one column") << "NAME"
                                << "iNAME"
                                << "a? a? b2 c1";
    QTest::newRow("one column descending") << "NAME NAME"
                                           << "iNAMEDesc"
                                           << "c1 b2 a? a?";
    // A Ctrl click adds QTY as a second marker, and a second Ctrl click turns it descending.
    // Within "a" this gives a3 before a1, and the index is named "iNAME_QTYDesc".
    QTest::newRow("two columns") << "NAME ctrl+QTY ctrl+QTY"
                                 << "iNAME_QTYDesc"
                                 << "a3 a1 b2 c1";
    // Several markers sort in column order, whatever order they were set in.
    QTest::newRow("two columns in column order") << "QTY ctrl+NAME"
                                                 << "iNAME_QTY"
                                                 << "a1 a3 b2 c1";
}

void TestUiGrid::sortByMarkers()
{
    QFETCH(QString, clicks);
    QFETCH(QString, indexName);
    QFETCH(QString, rows);
    TKV_MemDataSet wares;
    fillWares(wares);
    TKV_DBGridEh grid;
    // Multi-sort marking is on here; the Ctrl clicks in the data add markers with it.
    grid.setMultiSortMarking(true);
    grid.setColumns(wareColumns());
    grid.setDataSet(&wares);
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(shownRows(grid), QStringLiteral("b2 a3 c1 a1"));

    for (const QString &click : clicks.split(QLatin1Char(' ')))
        clickTitle(grid, click);

    QCOMPARE(wares.IndexName(), indexName);
    const QString shown = shownRows(grid);
    // Sizes are compared first, so the per-character loop cannot index past the shown text.
    QCOMPARE(shown.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i) != QLatin1Char('?'))
            QCOMPARE(shown.at(i), rows.at(i));
    // The grid's current row is still the dataset's.
    QCOMPARE(grid.currentIndex().row(), wares.currentRow());
}

void TestUiGrid::footersFollowEdits()
{
    TKV_MemDataSet wares;
    fillWares(wares);
    TKV_DBGridEh grid;
    grid.setColumns(wareColumns());
    grid.setDataSet(&wares);
    grid.setFooterVisible(true);
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.footerText(QStringLiteral("NAME")), QStringLiteral("4"));
    QCOMPARE(grid.footerText(QStringLiteral("PRICE")), QStringLiteral("17.75"));
    QCOMPARE(grid.footerText(QStringLiteral("QTY")), QString());

    // Typing a price into the grid edits the row; the post updates the sum.
    const QModelIndex cell = grid.model()->index(2, grid.columnOf(QStringLiteral("PRICE")));
    grid.setCurrentIndex(cell);
    // Setting the cell through the model puts the dataset in Edit; the footer changes only with
    // the post. Row 2's price goes from 10 to 1002.5, so 1.5 + 2.25 + 1002.5 + 4 = 1010.25.
    QVERIFY(grid.model()->setData(cell, 1002.5));
    QCOMPARE(wares.State(), KvDataSetState::Edit);
    QVERIFY(wares.Post());
    QCOMPARE(grid.footerText(QStringLiteral("PRICE")), QStringLiteral("1 010.25"));

    QVERIFY(wares.Append());
    wares.FieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("d"));
    // The new row adds one to the count, making 5, and -0.2 to the sum, making 1010.05.
    wares.FieldByName(QStringLiteral("PRICE"))->setValue(-0.2);
    QVERIFY(wares.Post());
    QCOMPARE(grid.footerText(QStringLiteral("NAME")), QStringLiteral("5"));
    QCOMPARE(grid.footerText(QStringLiteral("PRICE")), QStringLiteral("1 010.05"));

    wares.First();
    // The first row is "b" at 1.5, so the sum falls to 1008.55 and the count back to 4.
    QVERIFY(wares.Delete());
    QCOMPARE(grid.footerText(QStringLiteral("NAME")), QStringLiteral("4"));
    QCOMPARE(grid.footerText(QStringLiteral("PRICE")), QStringLiteral("1 008.55"));
}

void TestUiGrid::cancelNewRowKeepsRows_data()
{
    QTest::addColumn<bool>("append");
    QTest::addColumn<int>("from");
    // from is the row that is current before the new row is started.
    QTest::newRow("append after the last row") << true << 3;
    QTest::newRow("append from the first row") << true << 0;
    QTest::newRow("insert before the first row") << false << 0;
    QTest::newRow("insert before the second row") << false << 1;
}

// Cancel on a new row takes it back: the grid moving off the removed row must not post it.
void TestUiGrid::cancelNewRowKeepsRows()
{
    QFETCH(bool, append);
    QFETCH(int, from);
    TKV_MemDataSet wares;
    fillWares(wares);
    // Logged changes let ChangeCount show whether the new row was ever posted.
    wares.setLogChanges(true);
    TKV_DBGridEh grid;
    grid.setColumns(wareColumns());
    grid.setDataSet(&wares);
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(wares.setCurrentRow(from));
    const QString before = shownRows(grid);
    const QString current = wares.FieldByName(QStringLiteral("NAME"))->AsString() +
                            wares.FieldByName(QStringLiteral("QTY"))->AsString();

    // The new row shows in the grid at once, as a fifth model row.
    QVERIFY(append ? wares.Append() : wares.Insert());
    QCOMPARE(grid.model()->rowCount(), 5);
    wares.FieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("new"));
    wares.FieldByName(QStringLiteral("QTY"))->setValue(7);
    QList<KvDataSetState> states;
    // Records the dataset's state as the grid drops the row. Exactly one Browse means Cancel has
    // already ended the insert, so the grid moving off the row finds nothing to post.
    connect(grid.model(), &QAbstractItemModel::rowsAboutToBeRemoved, &grid,
            [&] { states << wares.State(); });
    wares.Cancel();

    QCOMPARE(states, QList<KvDataSetState>{KvDataSetState::Browse});
    QCOMPARE(wares.State(), KvDataSetState::Browse);
    QCOMPARE(wares.RecordCount(), 4);
    QCOMPARE(wares.ChangeCount(), 0);
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(shownRows(grid), before);
    // The record that was current before the new row is current again, in the dataset and in the
    // grid.
    QCOMPARE(wares.FieldByName(QStringLiteral("NAME"))->AsString() +
                 wares.FieldByName(QStringLiteral("QTY"))->AsString(),
             current);
    QCOMPARE(grid.currentIndex().row(), from);
}

void TestUiGrid::layoutSurvivesReopen()
{
    QTemporaryDir settingsDir;
    QVERIFY(settingsDir.isValid());
    // Native user-scope settings go to the temporary directory, so what is saved here stays out of
    // the user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    TKV_MemDataSet wares;
    fillWares(wares);
    const QString key = TFormPlacement::SettingsKey(QStringLiteral("frmWareList"));

    // The window as a list window builds it, with what it restores when shown and saves
    // when closed.
    struct Window
    {
        QMainWindow main;
        QToolBar *toolBar = nullptr;
        TKV_DBGridEh *grid = nullptr;
    };
    // Builds the window as a list window does. It restores placement and grid layout before
    // showing, and SortByMarkers applies any restored markers to the dataset.
    auto open = [&](TKV_MemDataSet &ds) {
        auto *w = new Window;
        w->toolBar = w->main.addToolBar(QStringLiteral("Панель"));
        w->toolBar->setObjectName(QStringLiteral("ToolBar1"));
        w->toolBar->addAction(QStringLiteral("Закрыть"));
        w->grid = new TKV_DBGridEh(&w->main);
        w->grid->setObjectName(QStringLiteral("dbgWares"));
        w->grid->setColumns(wareColumns());
        w->grid->setDataSet(&ds);
        w->main.setCentralWidget(w->grid);
        TFormPlacement placement(key);
        placement.RestorePlacement(&w->main);
        placement.RestoreGridLayout(w->grid);
        w->grid->SortByMarkers();
        w->main.show();
        return w;
    };
    // Saves placement, toolbar position and grid layout under the same key as open, then deletes
    // the window.
    auto close = [&](Window *w) {
        TFormPlacement placement(key);
        placement.SavePlacement(&w->main);
        placement.SavePosition(w->toolBar);
        placement.SaveGridLayout(w->grid);
        delete w;
    };

    Window *first = open(wares);
    QVERIFY(QTest::qWaitForWindowExposed(&first->main));
    first->main.setGeometry(40, 50, 700, 420);
    first->grid->setColumnWidth(QStringLiteral("NAME"), 210);
    // Moves logical column 2, PRICE, to the first visual place.
    first->grid->horizontalHeader()->moveSection(2, 0); // price first
    first->grid->setColumnVisible(QStringLiteral("QTY"), false);
    first->grid->setSortMarker(QStringLiteral("NAME"), smDownEh);
    first->grid->setGroupFields({QStringLiteral("NAME")});
    first->grid->setGroupPanelVisible(true);
    // Taken before closing, to compare with the reopened grid.
    const QStringList layout = first->grid->columnsLayout();
    const QRect geometry = first->main.geometry();
    close(first);
    // The save must have written a settings file inside the redirected directory.
    QVERIFY(QFileInfo::exists(settingsDir.path() + QStringLiteral("/Tervalon/korvel.conf")));

    Window *second = open(wares);
    QVERIFY(QTest::qWaitForWindowExposed(&second->main));
    QCOMPARE(second->main.geometry(), geometry);
    QCOMPARE(second->grid->columnsLayout(), layout);
    QCOMPARE(second->grid->columnWidth(QStringLiteral("NAME")), 210);
    QCOMPARE(second->grid->horizontalHeader()->visualIndex(
                 second->grid->columnOf(QStringLiteral("PRICE"))),
             0);
    QVERIFY(second->grid->GroupPanelVisible());
    QCOMPARE(second->grid->GroupFields(), QStringList{QStringLiteral("NAME")});
    // The restored markers sort the list again: grouped by name, names descending.
    QCOMPARE(wares.IndexName(), QStringLiteral("iNAMEDesc"));
    TFormPlacement placement(key);
    // The toolbar's position is stored under its object name, "ToolBar1".
    QVERIFY(placement.ReadValue(QStringLiteral("ToolBar1.Left")).isValid());
    QVERIFY(placement.ReadValue(QStringLiteral("ToolBar1.Top")).isValid());
    // Deleted without saving, so the third window restores what the first one saved.
    delete second;

    // Restored while its dataset is not open yet (the grid has no columns): the layout
    // takes effect when the dataset opens.
    TKV_MemDataSet later;
    // The dataset has no fields yet, so the grid has no columns. The restored layout must wait for
    // fillWares and then apply.
    Window *third = open(later);
    QVERIFY(QTest::qWaitForWindowExposed(&third->main));
    fillWares(later);
    QCOMPARE(third->grid->horizontalHeader()->visualIndex(
                 third->grid->columnOf(QStringLiteral("PRICE"))),
             0);
    QCOMPARE(third->grid->columnWidth(QStringLiteral("NAME")), 210);
    QCOMPARE(third->grid->columnsLayout(), layout);
    delete third;
}

QTEST_MAIN(TestUiGrid)
#include "tst_ui_grid.moc"
