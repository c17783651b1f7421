// The card window and its picker after a real sign-in, driven as a user would: the edge cases
// of the stock as one table, the movements of a card, the window's columns and actions, the
// zero-balance filter, the grouping panel kept per user, new and copied cards, deleting, the
// choice of the ware, recomputing from the window and the picker's answers.

#include "AppVars.h"
#include "GuideDriver.h"
#include "KV_DBGridEh.h"
#include "KV_FormPlacement.h"
#include "KV_GridGroupModel.h"
#include "KV_LIB.h"
#include "KvChildWindow.h"
#include "WareCardStock.h"
#include "WareTestData.h"
#include "dmuDM.h"
#include "dmuMainCfg.h"
#include "dmuRDM.h"
#include "dmuWareCard.h"
#include "frmuWareCard.h"
#include "frmuWareType.h"
#include "uWareCardPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Stores 1 "Центральный" (the user's), 2 "Склад №2" and 3 "Пустой"; cards of store 1:
//  1 (1001) cable RG-11 at 12.50, 20 %, rack R1 cell C2: received 50 + 30 (order 11) and 40
//    (order 12, no supplier) on 05/03/2024, issued 20 the same day (invoice 7): 100;
//  2 (1002) amplifier at 80, 10 %, rack R3 cell C4: 5;  3 (1003) connector at 0.10: 3;
//  4 (1004) cable RG-6 at 1, no movements, stock empty;  5 (1005) RG-6 at 2: received 2,
//    issued 5: -3;  6 (1006) RG-11 at 1: issued 0.3: -0.3.
// Store 2 holds card 7 (2001). The user's working date is today, tax 20 %, currency 112.
const char *const CardFixture = R"SQL(
insert into zolt.app_user (user_id, status_id, login_name, valid_to)
values (7, 1, 'DEMO', date '4712-12-31');
insert into zolt.storageplace (storageplace_id, storename)
values (1, 'Центральный'), (2, 'Склад №2'), (3, 'Пустой');
insert into zolt.main_cfg (cfg_id, user_id, work_date, tax_percent, cur_id, storage_place_id,
                           periodfromtype, periodtotype)
values (1, 7, date '2024-03-01', 20, 112, 1, 0, 0);
insert into zolt.company (company_id, company_name) values (1, 'Кабельный завод');
insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id)
values (502, 'Кв. 5', 501);
insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no, carddate,
                           registrationprice, taxpercent, currentquantity, minquantity, cur_id,
                           rackcode, cellcode, warestoretype_id, waregrade_id, warestructure_id,
                           waredimension_id)
values (1001, 101, 1, 1, date '2024-01-10', 12.50, 20, 100, 0, 112, 'R1', 'C2', 0, 0, 0, 0),
       (1002, 103, 1, 2, date '2024-01-11', 80, 10, 5, 0, 112, 'R3', 'C4', 0, 0, 0, 0),
       (1003, 104, 1, 3, date '2024-01-12', 0.10, 0, 3, 0, 112, null, null, 0, 0, 0, 0),
       (1004, 102, 1, 4, date '2024-01-13', 1, 20, null, 0, 112, null, null, 0, 0, 0, 0),
       (1005, 102, 1, 5, date '2024-01-14', 2, 20, -3, 0, 112, null, null, 0, 0, 0, 0),
       (1006, 101, 1, 6, date '2024-01-15', 1, 20, -0.3, 0, 112, null, null, 0, 0, 0, 0),
       (2001, 103, 2, 7, date '2024-01-16', 50, 20, 2, 0, 112, null, null, 0, 0, 0, 0);
insert into zolt.storeorder (storeorder_id, storeorder_no, orderdate, supplier_id,
                             storageplace_id, relateddoc)
values (1, 11, date '2024-03-05', 1, 1, 'ТТН 5'), (2, 12, date '2024-03-05', null, 1, 'ТТН 6'),
       (3, 13, date '2024-03-04', 1, 1, null), (4, 14, date '2024-02-01', 1, 2, null);
insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, item_no, warecard_id, quantity)
values (1, 1, 1, 1001, 50), (2, 1, 2, 1001, 30), (3, 2, 1, 1001, 40), (4, 3, 1, 1002, 5),
       (5, 3, 2, 1003, 3), (6, 3, 3, 1005, 2), (7, 4, 1, 2001, 2);
insert into zolt.constrobjinvoice (constrobjinvoice_id, constrobject_id, docno, invoicedate)
values (1, 502, 7, date '2024-03-05'), (2, 501, 8, date '2024-03-06');
insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, constrobjinvoice_id, warecard_id,
                                       quantity)
values (1, 1, 1001, 20), (2, 2, 1005, 5), (3, 2, 1006, 0.3);
select setval('zolt.warecard_id_seq', 3000)
)SQL";

// Wraps an id as a qint64 QVariant, the form in which the cases hand ids to Locate, LocateCard,
// RecalcWareCardQuantity and PickWareCard.
QVariant key(qint64 id)
{
    return QVariant::fromValue(id);
}

// A fresh database with the nomenclature and the cards, the program's modules signed in as
// DEMO with the working configuration open.
class CardScratch
{
public:
    bool open(QString *error)
    {
        // The nomenclature database opens first and the card fixture runs on it. A failure in
        // either stops open before any module is built.
        if (!ware.open(error) || !ware.exec(QString::fromUtf8(CardFixture)))
            return false;
        InitAppVars(QStringLiteral("/nowhere/bin"));
        // Connection files are looked up in the scratch's temporary directory, where writeUdl then
        // writes the DEMO connection.
        ConnectionsPath = dir.path() + QLatin1Char('/');
        ware.db.writeUdl(dir.path(), QStringLiteral("DEMO"));
        // TDM is built on TDMR, so dmr must exist first and outlive dm. The destructor resets them
        // in the reverse order.
        dmr = std::make_unique<TDMR>();
        dm = std::make_unique<TDM>(dmr.get());
        // The credentials dialog is replaced by a callback that fills the DEMO login and accepts,
        // so Login runs without a window.
        dm->setCredentialsDialog([](TDM::Credentials &c, const QStringList &) {
            c = {QStringLiteral("DEMO"), QStringLiteral("vyrt"), QStringLiteral("DEMO")};
            return true;
        });
        // The working configuration opens only after a successful login. If either step fails,
        // open returns false and init reports the error.
        return dm->Login() && dm->MainCfg().OpenForSession();
    }
    ~CardScratch()
    {
        // LogOut runs only if the modules were built, since open may have failed before that
        // point.
        if (dm)
            dm->LogOut();
        dm.reset();
        dmr.reset();
    }

    KvSession &session() { return dmr->session(); }
    TKV_ClientDataSet *cfg() const { return dm->cdsMainCFG(); }
    // The stored value of a card column as the server prints it; "none" without the card.
    QString stored(qint64 card, const char *column = "currentquantity") const
    {
        // coalesce turns a null column into an empty string. A missing card yields no row and an
        // invalid QVariant, which is reported as "none". The column name goes into the SQL text as
        // given.
        const QVariant v = ware.value(QStringLiteral("select coalesce(%1::text, '') from "
                                                     "zolt.warecard where warecard_id = %2")
                                          .arg(QLatin1String(column))
                                          .arg(card));
        return v.isValid() ? v.toString() : QStringLiteral("none");
    }

    WareScratch ware;
    QTemporaryDir dir;
    std::unique_ptr<TDMR> dmr;
    std::unique_ptr<TDM> dm;
};

QAction *action(TfrmWareCard &w, const char *name)
{
    return w.action(QString::fromLatin1(name));
}

QString field(TfrmWareCard &w, const QString &name)
{
    return w.cards()->FieldByName(name)->AsString();
}

// The cards listed, by number: "number:quantity:sum" as the grid shows them.
QString listed(TfrmWareCard &w)
{
    TKV_ClientDataSet *cards = w.cards();
    QList<QPair<qint64, QString>> rows;
    const KvField *no = cards->FindField(QStringLiteral("CARD_NO"));
    const KvField *quantity = cards->FindField(QStringLiteral("CURRENTQUANTITY"));
    const KvField *sum = cards->FindField(QStringLiteral("CURRENT_SUM"));
    // Rows are read by index through the fields, so the dataset's cursor stays where it is.
    for (int row = 0; row < cards->RecordCount(); ++row)
        rows.append({no->valueAt(row).toLongLong(),
                     no->displayTextAt(row) + QLatin1Char(':') + quantity->displayTextAt(row) +
                         QLatin1Char(':') + sum->displayTextAt(row)});
    // Rows are sorted by the numeric card number, so the grid's grouping order does not matter.
    // For example, card 1 with 100 at 12.50 reads "1:100:1 250".
    std::sort(rows.begin(), rows.end());
    QStringList texts;
    for (const auto &r : std::as_const(rows))
        texts << r.second;
    return texts.join(QLatin1Char(' '));
}

// A new card as the server holds it.
QString savedCard(const CardScratch &s, qint64 id)
{
    // In SQL, 'x=' || null is null and concat_ws skips nulls, so every empty column drops its
    // whole "x=" part. The kinds part joins four ids into one token, "0000" when all four are 0.
    return s.ware
        .value(QStringLiteral(
                   "select concat_ws(' ', 'ware=' || waretype_id, 'store=' || storageplace_id, "
                   "'price=' || registrationprice, 'tax=' || taxpercent, 'rack=' || rackcode, "
                   "'cell=' || cellcode, 'cur=' || cur_id, 'no=' || card_no, "
                   "'date=' || to_char(carddate, 'YYYY-MM-DD'), 'qty=' || currentquantity, "
                   "'min=' || minquantity, 'kinds=' || warestoretype_id || waregrade_id || "
                   "warestructure_id || waredimension_id) from zolt.warecard "
                   "where warecard_id = %1")
                   .arg(id))
        .toString();
}

} // namespace

// Each case builds its own database and signed-in modules in init and drops them in cleanup. The
// card window is driven through pick, and m_prompts answers and records the questions the window
// raises.
class TstWarehouseWareCard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void edgeCases_data();
    void edgeCases();
    void movementsOfACard();
    void windowColumnsAndActions();
    void zeroFilterHints();
    void groupPanelKeptPerUser();
    void searchWhileGrouped_data();
    void searchWhileGrouped();
    void storeFollowsTheWorkingConfiguration();
    void newCardDefaults();
    void chooseTheWare();
    void deleteCard_data();
    void deleteCard();
    void recalcFromTheWindow();
    void pickerAnswers_data();
    void pickerAnswers();

private:
    QVariant pick(const QVariant &initial, bool picking, std::function<void(TfrmWareCard &)> drive);

    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<CardScratch> m_s;
};

void TstWarehouseWareCard::init()
{
    // The group panel is stored as shown before each case, so the hidden panel left by
    // groupPanelKeptPerUser does not carry into later cases.
    TFormPlacement(TFormPlacement::SettingsKey(QStringLiteral("frmWareCard")))
        .WriteValue(QStringLiteral("GroupPanel"), true);
    // DebugMode starts off in every case. movementsOfACard and recalcFromTheWindow turn it on
    // before they read the session's event log.
    DebugMode = false;
    // Any scratch left from before is dropped first, so its session logs out before the new one
    // logs in.
    m_s.reset();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_s = std::make_unique<CardScratch>();
    QString error;
    QVERIFY2(m_s->open(&error), qPrintable(error));
}

void TstWarehouseWareCard::cleanup()
{
    m_s.reset();
    m_prompts.reset();
}

QVariant TstWarehouseWareCard::pick(const QVariant &initial, bool picking,
                                    std::function<void(TfrmWareCard &)> drive)
{
    // The guide is registered before PickWareCard, and it drives the card window while that call
    // shows it. picking chooses between the picker and plain browsing. The returned value is
    // PickWareCard's answer.
    onGuide<TfrmWareCard>(*m_prompts, std::move(drive));
    return PickWareCard(initial, picking);
}

void TstWarehouseWareCard::edgeCases_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("step");
    QTest::addColumn<qint64>("card");
    QTest::addColumn<QString>("expected");
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // With no movements, the recalc stores 0.00 for card 1004, whose stored value was null.
    QTest::newRow("no movements: 0") << QString() << "recalc" << qint64(1004) << "0.00";
    // Card 1005 is set to 0 first. The recalc brings it back to 2 received minus 5 issued, which
    // is -3.
    QTest::newRow("more issued than received: negative")
        << "update zolt.warecard set currentquantity = 0 where warecard_id = 1005"
        << "recalc" << qint64(1005) << "-3.00";
    // Card 1002 is emptied first, and its one receipt of 5 is recomputed.
    QTest::newRow("empty stored value: 0, then the recomputed value")
        << "update zolt.warecard set currentquantity = null where warecard_id = 1002"
        << "recalc" << qint64(1002) << "5.00";
    // Card 9999 has no row. The recalc still returns true, since no "false " prefix is expected,
    // and stored() reports "none".
    QTest::newRow("a card that does not exist: true")
        << QString() << "recalc" << qint64(9999) << "none";
    // Only the empty card 4 is hidden: 3 at 0.10 is in stock though its sum rounds to 0;
    // negative stocks stay, with negative sums, also one that rounds to 0.
    QTest::newRow("empty cards hidden, stock that rounds to 0 and negative stock listed")
        << QString() << "list" << qint64(0) << "1:100:1 250 2:5:400 3:3:0 5:-3:-6 6:-0.3:0";
    // With the zero filter on, the empty card 4 is listed with a blank quantity and sum, as "4::".
    QTest::newRow("zero balances shown when checked")
        << QString() << "list+zeros" << qint64(0)
        << "1:100:1 250 2:5:400 3:3:0 4:: 5:-3:-6 6:-0.3:0";
    // The copy of card 1002 is saved under id 3001, the first value after the fixture sets the
    // sequence to 3000. Its number 8 follows the fixture's highest, 7, and its date is today.
    QTest::newRow("a copy takes ware, store, price, tax and codes; own number, date, 0")
        << QString() << "copy" << qint64(1002)
        << "ware=103 store=1 price=80.00 tax=10 rack=R3 cell=C4 cur=112 no=8 date=" + today +
               " qty=0.00 min=0.00 kinds=0000";
    // The picker opens on 1002 and the cursor moves to 1001, yet Закрыть answers the initial 1002.
    QTest::newRow("picker closed with Закрыть: the initial card")
        << QString() << "close" << qint64(1002) << "1002";
}

void TstWarehouseWareCard::edgeCases()
{
    QFETCH(QString, fixture);
    QFETCH(QString, step);
    QFETCH(qint64, card);
    QFETCH(QString, expected);
    QVERIFY(m_s->ware.exec(fixture));
    QString observed;
    if (step == QLatin1String("recalc")) {
        // A failed recalc puts "false " before the stored value, so each expectation carries both
        // the result and the server's value.
        const bool ok = RecalcWareCardQuantity(m_s->session(), key(card));
        observed = (ok ? QString() : QStringLiteral("false ")) + m_s->stored(card);
    } else if (step.startsWith(QLatin1String("list"))) {
        // The list rows browse with no initial card and no picking. Only the "+zeros" row switches
        // the zero filter on.
        pick({}, false, [&](TfrmWareCard &w) {
            if (step.endsWith(QLatin1String("zeros")))
                action(w, "actNullFilter")->trigger();
            observed = listed(w);
            action(w, "actClose")->trigger();
        });
    } else if (step == QLatin1String("copy")) {
        pick(key(card), false, [&](TfrmWareCard &w) {
            // Adding on a located card starts a copy: the card page opens in insert state, with
            // the focus on the ware box.
            action(w, "actAppendRecord")->trigger();
            QVERIFY(w.cardPageShown());
            QCOMPARE(w.cards()->State(), KvDataSetState::Insert);
            QCOMPARE(QApplication::focusWidget(), w.cardPage()->wareTypeBox());
            // The sum belongs to the card copied, not to the new one.
            QVERIFY(w.cards()->FieldValue(QStringLiteral("CURRENT_SUM")).isNull());
            QVERIFY(w.cards()->Post());
            action(w, "actClose")->trigger();
        });
        // The server row is read after the window has closed.
        observed = savedCard(*m_s, 3001);
    } else if (step == QLatin1String("close")) {
        observed = pick(key(card), true, [&](TfrmWareCard &w) {
                       QCOMPARE(field(w, QStringLiteral("WARECARD_ID")), QStringLiteral("1002"));
                       QVERIFY(w.data().LocateCard(key(1001)));
                       action(w, "actClose")->trigger();
                   }).toString();
    }
    QCOMPARE(observed, expected);
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWarehouseWareCard::movementsOfACard()
{
    DebugMode = true;
    pick(key(1001), false, [&](TfrmWareCard &w) {
        QVERIFY(!w.data().cdsWareCardMovement()->Active()); // only with the card page
        action(w, "actProperties")->trigger();
        QVERIFY(w.cardPageShown());
        TKV_ClientDataSet *moves = w.data().cdsWareCardMovement();
        QVERIFY(moves->Active());
        QCOMPARE(values(moves, QStringLiteral("DOCDATE")),
                 (QStringList{"05/03/2024", "05/03/2024", "05/03/2024"}));
        QCOMPARE(values(moves, QStringLiteral("OPERATIONDESCR")),
                 (QStringList{"Приход", "Приход", "Расход"}));
        // Two items of one order make one row; an order without supplier is listed too.
        QCOMPARE(
            values(moves, QStringLiteral("DOCDESCR")),
            (QStringList{"Док N11 от 05.03.2024 ТТН 5 Кабельный завод",
                         "Док N12 от 05.03.2024 ТТН 6 ", "Док N7 от 05.03.2024 Кв. 5  Дом 1"}));
        // In is 50 + 30 = 80 from the two items of order 11, one row, then 40 from order 12. Out
        // is 20 from invoice 7.
        QCOMPARE(values(moves, QStringLiteral("IN_Q")), (QStringList{"80", "40", "0"}));
        QCOMPARE(values(moves, QStringLiteral("OUT_Q")), (QStringList{"0", "0", "20"}));
        TKV_DBGridEh *grid = w.cardPage()->movementGrid();
        QStringList titles;
        for (int c = 0; c < grid->Columns().size(); ++c)
            titles << grid->Title()->caption(c);
        QCOMPARE(titles, (QStringList{"Операция", "Дата", "Документ", "Приход", "Расход"}));
        QCOMPARE(grid->footerText(QStringLiteral("OPERATIONDESCR")), QStringLiteral("3"));
        // The footers give 3 rows, 80 + 40 = 120 received and 20 issued, which leaves the stock of
        // 100 shown in the quantity box.
        QCOMPARE(grid->footerText(QStringLiteral("IN_Q")), QStringLiteral("120"));
        QCOMPARE(grid->footerText(QStringLiteral("OUT_Q")), QStringLiteral("20"));
        TWareCardPage *page = w.cardPage();
        QCOMPARE(page->quantityBox()->text(), QStringLiteral("100"));
        QVERIFY(page->quantityBox()->isReadOnly());
        QCOMPARE(page->cardNoBox()->text(), QStringLiteral("1"));
        QCOMPARE(page->wareTypeNoBox()->text(), QStringLiteral("1.1.1"));
        QCOMPARE(page->wareTypeBox()->currentText(), QStringLiteral("Кабель коаксиальный RG-11"));
        QCOMPARE(page->taxBox()->currentText(), QStringLiteral("20%"));
        QCOMPARE(page->storeBox()->currentText(), QStringLiteral("Центральный"));
        QCOMPARE(page->rackBox()->text(), QStringLiteral("R1"));
        QVERIFY(!page->wareTypeButton()->isVisible()); // only while the card is edited
        // Back to the list; the movements close with the page.
        QCOMPARE(page->closeButton()->toolTip(),
                 QStringLiteral("Закрыть карточку и перейти к списку"));
        QTest::mouseClick(page->closeButton(), Qt::LeftButton);
        QVERIFY(!w.cardPageShown());
        QVERIFY(!moves->Active());
        action(w, "actClose")->trigger();
    });
    const QStringList log = m_s->session().eventLog().lines();
    // With DebugMode on, the first two lines of the session's log both carry WARECARD_ID=1001, the
    // first together with the card's caption.
    QCOMPARE(log.mid(0, 2), (QStringList{"WARECARD_ID=1001 Карточка №1", "WARECARD_ID=1001"}));
}

void TstWarehouseWareCard::windowColumnsAndActions()
{
    // shown proves that the guide ran. Without it, every check inside the lambda could be skipped
    // without a failure.
    bool shown = false;
    pick({}, false, [&](TfrmWareCard &w) {
        shown = true;
        QCOMPARE(w.windowTitle(), QStringLiteral("Картотека товаров на складе"));
        QCOMPARE(w.property("helpContext").toInt(), 7400);
        TKV_DBGridEh *grid = w.grid();
        QStringList titles;
        QStringList visible;
        for (int c = 0; c < grid->Columns().size(); ++c) {
            titles << grid->Title()->caption(c);
            if (grid->Columns().at(c).Visible)
                visible << grid->Title()->caption(c);
        }
        // Only the columns marked visible are compared, in their grid order.
        QCOMPARE(visible, (QStringList{"Наименование", "Кол-во", "Ед. изм.", "Цена", "Сумма",
                                       "% НДС", "№ карт."}));
        // The list is grouped by ware group, then by ware kind. The first row is a group row,
        // whose caption is checked on its first 15 characters.
        QCOMPARE(grid->GroupFields(), (QStringList{"L_WareGroup", "L_WareKind"}));
        QVERIFY(grid->GroupPanelVisible());
        QVERIFY(grid->groupModel()->isGroupRow(0));
        QCOMPARE(grid->groupModel()
                     ->data(grid->groupModel()->index(0, 0), TKV_GridGroupModel::GroupCaptionRole)
                     .toString()
                     .left(15),
                 QStringLiteral("Группа: Материа"));
        // 1 644 is the sum over the listed cards: 1250 + 400 + 0.30 - 6 - 0.30. Card 4 is hidden,
        // and card 7 belongs to store 2.
        QCOMPARE(grid->footerText(QStringLiteral("CURRENT_SUM")), QStringLiteral("1 644"));
        QCOMPARE(values(w.cards(), QStringLiteral("L_Measure")).constFirst(), QStringLiteral("м"));
        QCOMPARE(w.storeBox()->currentText(), QStringLiteral("Центральный"));
        // The focus reaches the search box later, so the comparison waits for it.
        QTRY_COMPARE(QApplication::focusWidget(), w.searchBox());
        QCOMPARE(CurrentKeyboardLayout(), QStringLiteral("00000419"));

        // A hint of "" skips the tooltip check, as for actWareTypeGuide. The shortcut must match
        // exactly, and an empty key sequence means none.
        const struct
        {
            const char *name;
            const char *text;
            const char *hint;
            QKeySequence shortcut;
        } actions[] = {
            {"actAppendRecord", "Добавить карточку", "Добавить новую карточку в картотеку",
             QKeySequence(Qt::Key_Insert)},
            {"actEditRecord", "Корректировка", "Корректировка", QKeySequence(Qt::Key_F2)},
            {"actDeleteRecord", "Удалить запись", "Удалить запись", {}},
            {"actProperties", "Карточка", "Карточка учета", {}},
            {"actNullFilter",
             "Показывать нулевые остатки",
             "Показывать карточки с нулевыми остатками",
             {}},
            {"actRecalcWareQuantityAll",
             "Пересчитать количество всем",
             "Пересчитать количество товаров для всех карточек картотеки",
             {}},
            {"actRecalcCurrentWareQua",
             "Пересчитать количество",
             "Пересчитать количество по выбранной карточке",
             {}},
            {"actGroupPanel", "Панель группировки", "Убрать панель группировки", {}},
            {"actSelectItem", "Выбор", "Выбор элемента справочника", {}},
            {"actWareTypeGuide", "", "", QKeySequence(Qt::CTRL | Qt::Key_F1)},
            {"actBrowseMode", "Закрыть", "Закрыть карточку и перейти к списку", {}},
            {"actSearch", "Поиск", "Поиск", QKeySequence(Qt::CTRL | Qt::Key_F)},
            {"actClose", "Закрыть", "Закрыть справочник", QKeySequence(Qt::CTRL | Qt::Key_W)},
        };
        for (const auto &a : actions) {
            QAction *found = action(w, a.name);
            QVERIFY2(found, a.name);
            QCOMPARE(found->text(), QString::fromUtf8(a.text));
            if (*a.hint)
                QCOMPARE(found->toolTip(), QString::fromUtf8(a.hint));
            QCOMPARE(found->shortcut(), a.shortcut);
        }
        // Browsing: no choosing; the ware is chosen only while a card is edited.
        QVERIFY(!action(w, "actSelectItem")->isEnabled());
        QVERIFY(!action(w, "actWareTypeGuide")->isEnabled());
        QVERIFY(action(w, "actProperties")->isEnabled());
        // Activated again: the lists are fetched anew, a card added meanwhile shows.
        QVERIFY(m_s->ware.exec(QStringLiteral(
            "insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no, "
            "registrationprice, taxpercent, currentquantity) values (1007, 101, 1, 9, 1, 20, 1)")));
        // The child-activate message is sent synchronously, and after it card 1007, inserted
        // straight into the database, must be in the list.
        KvMessageEvent activate(UM_CHILD_ACTIVATE, {}, 1);
        QCoreApplication::sendEvent(&w, &activate);
        QVERIFY(w.cards()->Active());
        QVERIFY(w.cards()->Locate(QStringLiteral("WARECARD_ID"), key(1007)));
        // Nothing was chosen, since this window is only browsing.
        QVERIFY(w.chosenCard().isNull());
        action(w, "actClose")->trigger();
    });
    QVERIFY(shown);
}

void TstWarehouseWareCard::zeroFilterHints()
{
    pick({}, false, [&](TfrmWareCard &w) {
        QAction *zero = action(w, "actNullFilter");
        QVERIFY(!zero->isChecked());
        QVERIFY(!w.data().showZeroBalances());
        zero->trigger();
        QVERIFY(zero->isChecked());
        QCOMPARE(zero->toolTip(), QStringLiteral("Спрятать карточки с нулевыми остатками"));
        // With the filter checked, all six cards of store 1, 1001 to 1006, are listed, the empty
        // 1004 included.
        QCOMPARE(w.cards()->RecordCount(), 6);
        zero->trigger();
        QVERIFY(!zero->isChecked());
        // Unchecked again, the tooltip turns to the "show" text and the empty card drops out.
        QCOMPARE(zero->toolTip(), QStringLiteral("Показать карточки с нулевыми остатками"));
        // Hidden are only the empty cards: 3 connectors at 0.10 (sum rounds to 0) stay.
        const auto listed = [&](int card) {
            return w.cards()->Locate(QStringLiteral("WARECARD_ID"), key(card));
        };
        QVERIFY(listed(1003));
        QVERIFY(listed(1006));
        QVERIFY(!listed(1004));
        action(w, "actClose")->trigger();
    });
}

void TstWarehouseWareCard::searchWhileGrouped_data()
{
    QTest::addColumn<bool>("panelShown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("card"); // 0: nothing found
    // Each search runs twice, with the panel shown and with it hidden, since the grid stays
    // grouped either way.
    for (const bool panel : {true, false}) {
        const char *how = panel ? "panel shown" : "panel hidden";
        QTest::addRow("%s: start of a name", how) << panel << "Усилитель дом" << qint64(1002);
        QTest::addRow("%s: mark inside the name", how) << panel << "УД-30" << qint64(1002);
        QTest::addRow("%s: any letter case", how) << panel << "разъем f" << qint64(1003);
        // "Анкер" matches no card. Card 0 marks the rows where nothing is found.
        QTest::addRow("%s: nothing like it", how) << panel << "Анкер" << qint64(0);
    }
}

void TstWarehouseWareCard::searchWhileGrouped()
{
    QFETCH(bool, panelShown);
    QFETCH(QString, typed);
    QFETCH(qint64, card);
    pick({}, false, [&](TfrmWareCard &w) {
        if (!panelShown)
            action(w, "actGroupPanel")->trigger();
        TKV_GridGroupModel *groups = w.grid()->groupModel();
        QVERIFY(groups && groups->grouped()); // grouped whether the panel shows or not
        // Every group closed: the row found must still come into view.
        for (int row = groups->rowCount() - 1; row >= 0; --row) {
            if (groups->isGroupRow(row) && groups->groupLevel(row) == 0)
                groups->setExpanded(row, false);
        }
        // The search starts from card 1001, a known row, so a hit has to move the cursor.
        QVERIFY(w.cards()->Locate(QStringLiteral("WARECARD_ID"), key(1001)));
        w.searchBox()->setText(typed);
        // A failed search shows in red text, and a hit must not.
        const bool red = w.searchBox()->palette().color(QPalette::Text) == QColor(Qt::red);
        QCOMPARE(red, card == 0);
        if (card != 0) {
            QCOMPARE(w.cards()->FieldValue(QStringLiteral("WARECARD_ID")).toLongLong(), card);
            // The found row must map to a row of the grouped view, which needs its group to be
            // opened again. The grid's current index must be on that row.
            const int shown = groups->mapRowFromSource(w.cards()->currentRow());
            QVERIFY(shown >= 0);
            QCOMPARE(w.grid()->currentIndex().row(), shown);
        }
        action(w, "actClose")->trigger();
    });
}

void TstWarehouseWareCard::groupPanelKeptPerUser()
{
    pick({}, false, [&](TfrmWareCard &w) {
        QAction *panel = action(w, "actGroupPanel");
        QVERIFY(panel->isChecked());
        // Hiding the panel unchecks the action and turns its tooltip into the "show" text. The
        // state is kept when the window closes.
        panel->trigger();
        QVERIFY(!w.grid()->GroupPanelVisible());
        QCOMPARE(panel->toolTip(), QStringLiteral("Показать панель группировки"));
        action(w, "actClose")->trigger();
    });
    pick({}, false, [&](TfrmWareCard &w) {
        // A second window in the same session opens with the panel hidden.
        QVERIFY(!w.grid()->GroupPanelVisible());
        QVERIFY(!action(w, "actGroupPanel")->isChecked());
        // The grouping itself stays.
        QCOMPARE(w.grid()->GroupFields(), (QStringList{"L_WareGroup", "L_WareKind"}));
        action(w, "actClose")->trigger();
    });
}

void TstWarehouseWareCard::storeFollowsTheWorkingConfiguration()
{
    pick({}, false, [&](TfrmWareCard &w) {
        QComboBox *store = w.storeBox();
        QCOMPARE(store->currentText(), QStringLiteral("Центральный"));
        // setCurrentIndex does not emit activated, so it is emitted by hand. The choice writes
        // store 2 into the working configuration's row and refills the list with card 7 alone.
        store->setCurrentIndex(store->findText(QStringLiteral("Склад №2")));
        Q_EMIT store->activated(store->currentIndex());
        QCOMPARE(m_s->cfg()->FieldValue(QStringLiteral("STORAGE_PLACE_ID")).toInt(), 2);
        QCOMPARE(values(w.cards(), QStringLiteral("CARD_NO")), QStringList{"7"});
        // The card page's store box follows the window's store.
        QCOMPARE(w.cardPage()->storeBox()->currentText(), QStringLiteral("Склад №2"));
        action(w, "actClose")->trigger();
    });
    // Saved with the configuration: the next window opens on that store.
    QVERIFY(m_s->dm->MainCfg().SaveRow());
    QCOMPARE(m_s->ware.count(QStringLiteral("select storage_place_id from zolt.main_cfg "
                                            "where user_id = 7")),
             2);
    pick({}, false, [&](TfrmWareCard &w) {
        QCOMPARE(values(w.cards(), QStringLiteral("CARD_NO")), QStringList{"7"});
        action(w, "actClose")->trigger();
    });
}

void TstWarehouseWareCard::newCardDefaults()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    pick({}, false, [&](TfrmWareCard &w) {
        QComboBox *store = w.storeBox();
        // Store 3, "Пустой", has no cards.
        store->setCurrentIndex(store->findText(QStringLiteral("Пустой")));
        Q_EMIT store->activated(store->currentIndex());
        QVERIFY(w.cards()->IsEmpty());
        // Editing an empty list adds a card.
        action(w, "actEditRecord")->trigger();
        QVERIFY(w.cardPageShown());
        QCOMPARE(w.cards()->State(), KvDataSetState::Insert);
        QVERIFY(w.cardPage()->wareTypeButton()->isVisible());
        // The new card takes the configuration's 20 % tax. The ware button shows because the card
        // is being edited.
        QCOMPARE(w.cardPage()->taxBox()->currentText(), QStringLiteral("20%"));
        QVERIFY(w.cards()->FieldByName(QStringLiteral("RACKCODE"))->setValue(QStringLiteral("R9")));
        // The card is saved through the navigator's post button, as a user would save it.
        QTest::mouseClick(w.cardPage()->navigator()->button(nbPost), Qt::LeftButton);
        QCOMPARE(w.cards()->State(), KvDataSetState::Browse);
        action(w, "actClose")->trigger();
    });
    // With no ware, price or cell, the saved row has no "ware=", "price=" or "cell=" parts. Store
    // 3 comes from the window and tax 20 from the configuration.
    QCOMPARE(savedCard(*m_s, 3001),
             "store=3 tax=20 rack=R9 cur=112 no=8 date=" + today + " qty=0.00 min=0.00 kinds=0000");
}

void TstWarehouseWareCard::chooseTheWare()
{
    pick(key(1005), false, [&](TfrmWareCard &w) {
        QCOMPARE(field(w, QStringLiteral("WARECARD_ID")), QStringLiteral("1005"));
        // While browsing, the ware guide is disabled. Editing enables it and shows the ware
        // button.
        QVERIFY(!action(w, "actWareTypeGuide")->isEnabled());
        action(w, "actEditRecord")->trigger();
        QVERIFY(w.cardPageShown());
        QCOMPARE(w.cards()->State(), KvDataSetState::Edit);
        QCOMPARE(QApplication::focusWidget(), w.cardPage()->wareTypeBox());
        QVERIFY(action(w, "actWareTypeGuide")->isEnabled());
        QVERIFY(w.cardPage()->wareTypeButton()->isVisible());
        // The nomenclature opens on the card's ware; another is chosen there.
        onGuide<TfrmWareType>(*m_prompts, [](TfrmWareType &picker) {
            // The nomenclature opens on ware 102, the card's current ware, and ware 103 is chosen
            // there.
            QCOMPARE(picker.list()->FieldValue(QStringLiteral("WARETYPE_ID")).toInt(), 102);
            QVERIFY(picker.list()->Locate(QStringLiteral("WARETYPE_ID"), key(103)));
            picker.selectAction()->trigger();
        });
        QTest::mouseClick(w.cardPage()->wareTypeButton(), Qt::LeftButton);
        // The choice updates the ware id, its looked-up name and its number box before the post.
        QCOMPARE(field(w, QStringLiteral("WARETYPE_ID")), QStringLiteral("103"));
        QCOMPARE(field(w, QStringLiteral("L_WareTypeName")),
                 QStringLiteral("Усилитель домовой УД-30"));
        QCOMPARE(w.cardPage()->wareTypeNoBox()->text(), QStringLiteral("2.6.1"));
        QVERIFY(w.cards()->Post());
        // After the post the button hides again, and the server holds ware 103 for card 1005.
        QVERIFY(!w.cardPage()->wareTypeButton()->isVisible());
        action(w, "actClose")->trigger();
    });
    QCOMPARE(m_s->stored(1005, "waretype_id"), QStringLiteral("103"));
}

void TstWarehouseWareCard::deleteCard_data()
{
    QTest::addColumn<qint64>("card");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("refused");
    QTest::newRow("unused card") << qint64(1004) << true
                                 << "Удалять запись? Карточка №4 Кабель коаксиальный RG-6" << true
                                 << false;
    QTest::newRow("answered No") << qint64(1004) << false
                                 << "Удалять запись? Карточка №4 Кабель коаксиальный RG-6" << false
                                 << false;
    // Still used by receipts and issues: the server refuses, the card comes back.
    QTest::newRow("card with items")
        << qint64(1001) << true << "Удалять запись? Карточка №1 Кабель коаксиальный RG-11" << false
        << true;
}

void TstWarehouseWareCard::deleteCard()
{
    QFETCH(qint64, card);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(bool, deleted);
    QFETCH(bool, refused);
    // The answer is set beforehand, because the question comes up from inside the delete action.
    m_prompts->answer(yes ? Prompts::Yes : Prompts::No);
    pick(key(card), false, [&](TfrmWareCard &w) {
        action(w, "actNullFilter")->trigger(); // card 4 has no stock
        QVERIFY(w.data().LocateCard(key(card)));
        action(w, "actDeleteRecord")->trigger();
        const bool listed = w.cards()->Locate(QStringLiteral("WARECARD_ID"), key(card));
        QCOMPARE(listed, !deleted);
        // Whether the card was deleted, kept or refused, no unsaved change is left in the dataset.
        QCOMPARE(w.cards()->ChangeCount(), 0);
        action(w, "actClose")->trigger();
    });
    // The question is asked in every row, including the one answered No.
    QCOMPARE(m_prompts->texts(Prompts::Kind::Question), QStringList{question});
    // stored() gives "none" only when the card's row is gone.
    QCOMPARE(m_s->stored(card, "card_no") == QLatin1String("none"), deleted);
    const QStringList errors = m_prompts->texts(Prompts::Kind::Error);
    QCOMPARE(errors.size(), refused ? 1 : 0);
    if (refused)
        QVERIFY2(errors.constFirst().contains(QStringLiteral(" удалить нельзя, т.к. есть ссылка из ")),
                 qPrintable(errors.first()));
}

void TstWarehouseWareCard::recalcFromTheWindow()
{
    // Three cards get a wrong stock of 1, so each recompute shows: 1001 goes back to 100, 1002 to
    // 5 and 1005 to -3.
    QVERIFY(m_s->ware.exec(QStringLiteral(
        "update zolt.warecard set currentquantity = 1 where warecard_id in (1001, 1002, 1005)")));
    DebugMode = true;
    pick(key(1001), false, [&](TfrmWareCard &w) {
        QCOMPARE(field(w, QStringLiteral("CURRENTQUANTITY")), QStringLiteral("1"));
        action(w, "actRecalcCurrentWareQua")->trigger();
        // The recompute keeps the cursor on the current card.
        QCOMPARE(field(w, QStringLiteral("WARECARD_ID")), QStringLiteral("1001"));
        QCOMPARE(field(w, QStringLiteral("CURRENTQUANTITY")), QStringLiteral("100"));
        QCOMPARE(m_s->session().eventLog().lines().mid(0, 2),
                 (QStringList{"WARECARD_ID=1001", "WARECARD_ID=1001"}));
        // The navigator's refresh recomputes the current card as well.
        QVERIFY(w.data().LocateCard(key(1002)));
        // The refresh recomputes only card 1002. Card 1005 still holds 1.00 until the recompute
        // for all.
        QTest::mouseClick(w.navigator()->button(nbRefresh), Qt::LeftButton);
        QCOMPARE(field(w, QStringLiteral("WARECARD_ID")), QStringLiteral("1002"));
        QCOMPARE(field(w, QStringLiteral("CURRENTQUANTITY")), QStringLiteral("5"));
        QCOMPARE(m_s->stored(1005), QStringLiteral("1.00"));
        action(w, "actRecalcWareQuantityAll")->trigger();
        QCOMPARE(m_s->stored(1005), QStringLiteral("-3.00"));
        QVERIFY(w.cards()->Locate(QStringLiteral("WARECARD_ID"), key(1005)));
        QCOMPARE(field(w, QStringLiteral("CURRENTQUANTITY")), QStringLiteral("-3"));
        action(w, "actClose")->trigger();
    });
    // Card 1004, null before, reads 0.00 after the recompute for all.
    QCOMPARE(m_s->stored(1004), QStringLiteral("0.00"));
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWarehouseWareCard::pickerAnswers_data()
{
    QTest::addColumn<bool>("picking");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("expected");
    // Выбор, a double click and Enter answer the card under the cursor, 1002. Ctrl+W and Esc close
    // the picker and answer the initial 1001.
    QTest::newRow("Выбор") << true << "select" << key(1002);
    QTest::newRow("double click") << true << "double click" << key(1002);
    QTest::newRow("Enter") << true << "enter" << key(1002);
    QTest::newRow("Ctrl+W") << true << "ctrl+w" << key(1001);
    QTest::newRow("Esc closes the picker") << true << "esc" << key(1001);
    // Browsing: a double click shows the card; the answer is what was handed in.
    QTest::newRow("browsing, double click") << false << "double click" << key(1001);
}

void TstWarehouseWareCard::pickerAnswers()
{
    QFETCH(bool, picking);
    QFETCH(QString, how);
    QFETCH(QVariant, expected);
    const QVariant answer = pick(key(1001), picking, [&](TfrmWareCard &w) {
        QCOMPARE(action(w, "actSelectItem")->isEnabled(), picking);
        // Before each way of ending, the cursor moves from the initial 1001 to 1002.
        QVERIFY(w.data().LocateCard(key(1002)));
        TKV_DBGridEh *grid = w.grid();
        if (how == QLatin1String("select")) {
            action(w, "actSelectItem")->trigger();
        } else if (how == QLatin1String("double click")) {
            doubleClick(grid, grid->currentIndex());
        } else if (how == QLatin1String("enter")) {
            // Enter is sent to the grid once it has the focus.
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Return);
        } else if (how == QLatin1String("esc")) {
            QTest::keyClick(&w, Qt::Key_Escape);
        } else {
            QTest::keyClick(grid, Qt::Key_W, Qt::ControlModifier);
        }
        // In browsing, the double click opens the card page on 1002 instead of choosing, and the
        // window is then closed with actClose.
        if (!picking) {
            QVERIFY(w.cardPageShown());
            QCOMPARE(field(w, QStringLiteral("WARECARD_ID")), QStringLiteral("1002"));
            action(w, "actClose")->trigger();
        }
        // Every way of ending leaves the window hidden.
        QVERIFY(!w.isVisible());
    });
    // The answers are compared as numbers, so the QVariant's stored type does not matter.
    QCOMPARE(answer.toLongLong(), expected.toLongLong());
}

QTEST_MAIN(TstWarehouseWareCard)
#include "tst_warehouse_warecard.moc"
