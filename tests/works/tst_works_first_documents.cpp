// The first documents of a database made without the demonstration data, as a new user makes
// them after filling the reference books (keys from the books' own sequences, no kind or way of
// work, no commission, no working configuration yet): the first store order, its incoming
// control protocol and the first invoice are saved without a foreign-key error, and a missing
// required choice is named in Russian.

#include "AppVars.h"
#include "GuideDriver.h"
#include "GuideRegistration.h"
#include "KV_DBGridEh.h"
#include "KV_FormPlacement.h"
#include "KvWindowRegistry.h"
#include "ScriptedPrompts.h"
#include "ShellFixture.h"
#include "WarehouseRegistration.h"
#include "WorksRegistration.h"
#include "dmuConstrObjInvoice.h"
#include "dmuConstrObjPackage.h"
#include "dmuStoreOrder.h"
#include "frmuConstrObjInvoice.h"
#include "frmuConstrObjPackage.h"
#include "frmuConstrObject.h"
#include "frmuInQualityCtrl.h"
#include "frmuInQualityCtrl_Common.h"
#include "frmuInQualityCtrl_Pattern.h"
#include "frmuMain.h"
#include "frmuStoreOrder.h"
#include "frmuStoreOrderItem.h"
#include "frmuWareType.h"
#include "uDocPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

namespace {

// What a new user enters before the first receipt: a unit, a cable sub-kind and ware, a store,
// a supplier, a person, and an object tree with one required part. The administrator has made
// DEMO an application user; nothing else.
const QString UserBooks = QStringLiteral(
    "insert into zolt.app_user (user_id, status_id, login_name, valid_to) "
    "values (1, 1, 'DEMO', date '4712-12-31');"
    "insert into zolt.measure (measure_id, recalcfactor, shortname, measurename) "
    "values (nextval('zolt.measure_id_seq'), 1, 'м', 'метр');"
    "insert into zolt.subwarekind (subwarekind_id, warekind_id, measure_id, descr) values "
    "(nextval('zolt.subwarekind_id_seq'), 1, currval('zolt.measure_id_seq'), 'Магистральный');"
    "insert into zolt.waretype (waretype_id, warekind_id, waregroup_id, measure_id, "
    "waretypename, waretypemark, fastcode) values (nextval('zolt.waretype_id_seq'), 1, 1, "
    "currval('zolt.measure_id_seq'), 'Кабель коаксиальный', 'RG-11', 1);"
    "insert into zolt.storageplace (storageplace_id, storename) "
    "values (nextval('zolt.storage_place_id_seq'), 'Основной склад');"
    "insert into zolt.company (company_id, company_name) "
    "select max(company_id) + 1, 'ООО \"Поставщик\"' from zolt.company;"
    "insert into zolt.personnel (person_id, company_id, persname) "
    "values (nextval('zolt.person_id_seq'), 0, 'Новиков Н.Н.');"
    "insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id, "
    "constrobjtype_id) values (nextval('zolt.constrobject_id_seq'), 'Сеть', null, 1);"
    "insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id, "
    "constrobjtype_id) values (nextval('zolt.constrobject_id_seq'), 'Первый участок', "
    "currval('zolt.constrobject_id_seq') - 1, 2);"
    "insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id, "
    "constrobjtype_id) values (nextval('zolt.constrobject_id_seq'), 'Первый дом', "
    "currval('zolt.constrobject_id_seq') - 1, 3);"
    "insert into zolt.requiredpart (requiredpart_id, warekind_id, subwarekind_id, "
    "constrobject_id, requiredquantity, currentquantity) values "
    "(nextval('zolt.requiredpart_id_seq'), 1, currval('zolt.subwarekind_id_seq'), "
    "currval('zolt.constrobject_id_seq'), 10, 0)");

} // namespace

// The test drives the real main window through CaseShellFixture. It reaches the case database,
// main window, data module and scripted prompts through the fixture's members.
class TstWorksFirstDocuments : public QObject, private CaseShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void firstReceiptProtocolAndIssue();

private:
    // Opens a list window through a main-window action and returns it typed.
    template <class W>
    W *openList(const char *action);
    // Reads a single value as the database owner and returns it as text, so the checks see the
    // stored rows directly.
    QString owner(const QString &sql) const { return m_db->valueAsOwner(sql).toString(); }
    // Every prompt text recorded so far, of any kind.
    QStringList shown() const { return m_prompts->texts(); }
};

// Runs once before all tests. Test mode keeps QStandardPaths locations apart from the user's own,
// and the three registrations run before any window is opened.
void TstWorksFirstDocuments::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    registerGuides();
    registerWarehouse();
    registerWorks();
}

// Each test gets a fresh case database. The saved placements of the two document windows are
// removed so earlier runs do not affect how they open.
void TstWorksFirstDocuments::init()
{
    newCase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QSettings settings(QStringLiteral("Tervalon"), QStringLiteral("korvel"));
    for (const char *window : {"frmStoreOrder", "frmConstrObjInvoice"})
        settings.remove(TFormPlacement::SettingsKey(QString::fromLatin1(window)));
    // The shell starts on the case with the user's reference books inserted first.
    QVERIFY(showShellOnCase({UserBooks}));
    // QTRY_COMPARE polls until the title shows the logged-in user, then waits for the main
    // configuration dataset to be open.
    QTRY_COMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
    QTRY_VERIFY(m_dm->cdsMainCFG()->Active());
}

// Closes the case after every test, so the next init starts from nothing.
void TstWorksFirstDocuments::cleanup()
{
    closeCase();
}

// Triggers the named action on the main window. Returns the widget of the active MDI subwindow
// cast to W; this is null when no subwindow is active or the widget is another type, which callers
// check.
template <class W>
W *TstWorksFirstDocuments::openList(const char *action)
{
    m_main->action(QString::fromLatin1(action))->trigger();
    QMdiSubWindow *sub = m_main->mdiArea()->activeSubWindow();
    return sub ? qobject_cast<W *>(sub->widget()) : nullptr;
}

void TstWorksFirstDocuments::firstReceiptProtocolAndIssue()
{
    // Keys are read back from the books just inserted. Only the section has object type 2, and it
    // is the site for the invoice.
    const QString ware = owner(QStringLiteral("select max(waretype_id) from zolt.waretype"));
    const QString store = owner(QStringLiteral("select max(storageplace_id) from zolt.storageplace"));
    const QString site = owner(QStringLiteral(
        "select constrobject_id from zolt.constrobject where constrobjtype_id = 2"));

    // The first store order: no store is configured yet, so the first item asks for one.
    auto *order = openList<TfrmStoreOrder>("actStoreOrderList");
    QVERIFY(order);
    // Inserting leaves the list page and opens the new order's document page with an empty store.
    order->action(daInsert)->trigger();
    QVERIFY(!order->onListPage());
    auto *storeBox = order->findChild<QComboBox *>(QStringLiteral("cbxStoragePlace"));
    QCOMPARE(storeBox->currentText(), QString());
    order->itemAction(QStringLiteral("actInsertWareItem"))->trigger();
    QCOMPARE(shown(), QStringList{QStringLiteral("Не выбран склад")});
    // Besides the message, the focus is moved to the store box so the user can make the missing
    // choice.
    QCOMPARE(order->focusWidget(), storeBox);
    // The prompts are cleared so the later checks see only what follows.
    m_prompts->clear();

    const int chosen = storeBox->findText(QStringLiteral("Основной склад"));
    QVERIFY(chosen >= 0);
    storeBox->setCurrentIndex(chosen);
    // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so it is
    // emitted by hand as a real choice would.
    Q_EMIT storeBox->activated(chosen);
    // The handlers for the ware picker and the item dialog are set up before the action that shows
    // these windows.
    onGuide<TfrmWareType>(*m_prompts, [ware](TfrmWareType &w) {
        QVERIFY(w.list()->Locate(QStringLiteral("WARETYPE_ID"), ware.toInt()));
        act(w, "actSelectItem")->trigger();
    });
    onGuide<TfrmStoreOrderItem>(*m_prompts, [](TfrmStoreOrderItem &d) {
        // The price is typed with a decimal comma; 2,50 times 100 gives the order sum of 250.00.
        typeAndLeave(d.priceEdit(), QStringLiteral("2,50"));
        typeAndLeave(d.quantityEdit(), QStringLiteral("100"));
        d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    order->itemAction(QStringLiteral("actInsertWareItem"))->trigger();
    QVERIFY2(shown().isEmpty(), qPrintable(shown().join('\n')));
    // concat_ws skips nulls. Both the order and its card carry the chosen store, the currency is
    // 112, the sum is 250.00 and the card holds 100.00.
    QCOMPARE(owner(QStringLiteral("select concat_ws('|', o.storageplace_id, o.cur_id, "
                                  "o.ordersum, c.storageplace_id, c.currentquantity) from "
                                  "zolt.storeorder o, zolt.storeorderitem i, zolt.warecard c "
                                  "where i.storeorder_id = o.storeorder_id and c.warecard_id = "
                                  "i.warecard_id")),
             QStringLiteral("%1|112|250.00|%1|100.00").arg(store));

    // Its protocol: the pattern window first (the ware has none), then the protocol formed.
    onGuide<TfrmInQualityCtrl_Common>(*m_prompts, [](TfrmInQualityCtrl_Common &c) {
        // The person box already shows the only person entered.
        QCOMPARE(c.personBox()->currentText(), QStringLiteral("Новиков Н.Н."));
        c.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    onGuide<TfrmInQualityCtrl_Pattern>(*m_prompts, [](TfrmInQualityCtrl_Pattern &p) {
        p.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    order->findChild<QAction *>(QStringLiteral("actGenerateInQualityCtrl"))->trigger();
    QVERIFY2(shown().isEmpty(), qPrintable(shown().join('\n')));
    // The protocol row has ware kind 1, the chosen person and the 100 received.
    QCOMPARE(owner(QStringLiteral("select concat_ws('|', q.warekind_id, p.persname, q.quantity) "
                                  "from zolt.inqualityctrl q join zolt.personnel p on "
                                  "p.person_id = q.person_id")),
             QStringLiteral("1|Новиков Н.Н.|100.00"));
    QVERIFY(order->close());

    // The first invoice: no kind or way of work, no commission filled; the site is the one
    // required choice.
    auto *invoice = openList<TfrmConstrObjInvoice>("actConstrObjInvoiceList");
    QVERIFY(invoice);
    invoice->action(daInsert)->trigger();
    // A new invoice names no kind of work while none exists.
    QCOMPARE(invoice->findChild<QComboBox *>(QStringLiteral("cbxKindOfWork"))->currentText(),
             QString());
    // Without a site the builder refuses with a message and writes nothing.
    invoice->invoiceAction(QStringLiteral("actInvoiceBuilder"))->trigger();
    QCOMPARE(shown(), QStringList{QStringLiteral("Накладная не полностью заполнена")});
    m_prompts->clear();
    onGuide<TfrmConstrObject>(*m_prompts, [site](TfrmConstrObject &picker) {
        QVERIFY(picker.list()->Locate(QStringLiteral("CONSTROBJECT_ID"), site.toInt()));
        picker.selectAction()->trigger();
    });
    invoice->invoiceAction(QStringLiteral("actGetConstrObject"))->trigger();
    // Inside the package window the quantity dialog is answered with 4. Select issues that
    // quantity, and reject then closes the package window.
    onGuide<TfrmConstrObjPackage>(*m_prompts, [this](TfrmConstrObjPackage &p) {
        onGuide<TfrmIssueQuantity>(*m_prompts, [](TfrmIssueQuantity &d) {
            d.quantityEdit()->setText(QStringLiteral("4"));
            d.accept();
        });
        p.selectButton()->click();
        p.reject();
    });
    invoice->invoiceAction(QStringLiteral("actInvoiceBuilder"))->trigger();
    QVERIFY2(shown().isEmpty(), qPrintable(shown().join('\n')));
    // Returning to the list must raise no prompt; the rows checked below are read only after this.
    invoice->action(daBrowse)->trigger();
    QVERIFY(invoice->onListPage());
    QVERIFY2(shown().isEmpty(), qPrintable(shown().join('\n')));
    // concat_ws skips the null kind, way and commission. What is left: the site, currency 112,
    // invoice sum 10.00 (4 × 2.50), card stock 96.00 (100 − 4) and 4.00 on the required part.
    QCOMPARE(owner(QStringLiteral(
                 "select concat_ws('|', i.constrobject_id, i.cur_id, i.kindofwork_id, "
                 "i.wayofwork_id, i.commission_id, i.invoicesum, c.currentquantity, "
                 "p.currentquantity) from zolt.constrobjinvoice i, zolt.warecard c, "
                 "zolt.requiredpart p")),
             QStringLiteral("%1|112|10.00|96.00|4.00").arg(site));
}

// The test opens real windows, so it needs a full QApplication.
QTEST_MAIN(TstWorksFirstDocuments)
#include "tst_works_first_documents.moc"
