// The delivery-application window after a real sign-in, driven as a user would: a new
// application with its defaults filled through "Подбор состава заявки" (the quantity still
// needed proposed, also when it is negative), the ware-attributes dialog's tolerant numbers and
// modes, "Приход на основе заявки" bringing the store orders to the front on the new order and
// closing the application, and the demonstration data's application printed with every value
// filled.

#include "AppVars.h"
#include "DeliveryTestData.h"
#include "GuideDriver.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "KV_SumInWords.h"
#include "KvWindowRegistry.h"
#include "PdfText.h"
#include "ScriptedPrompts.h"
#include "ShellFixture.h"
#include "StoreOrderTestData.h"
#include "WareTestData.h"
#include "WarehouseRegistration.h"
#include "dmuDeliveryAppPackage.h"
#include "dmuDeliveryApplication.h"
#include "dmuStoreOrder.h"
#include "frmuCreateStoreOrderDialog.h"
#include "frmuDeliveryAppPackage.h"
#include "frmuDeliveryApplication.h"
#include "frmuGetAddWareAttrib.h"
#include "frmuMain.h"
#include "frmuReportPreview.h"
#include "frmuStoreOrder.h"
#include "uPeriodActions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

namespace {

// A script of the schema folder without its psql commands (lines starting with "\\").
QString readScript(const QString &name)
{
    // Returns an empty string when the file cannot be opened, so a missing or unreadable script
    // shows up as the `!demo.isEmpty()` check failing in demonstrationApplicationPrints rather
    // than as a sign-in error.
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Lines starting with a backslash are psql meta-commands, not SQL. Dropping them lets the rest
    // run as one plain SQL script.
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1Char('\\')); });
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The members used below, such as m_db, m_prompts, m_dir and m_dm, are not declared here and come
// from the fixture base, together with newCase, closeCase, signInForDocuments and openFromMenu.
class TstWarehouseDeliveryWindow : public QObject, private CaseShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void selectionProposesWhatIsStillNeeded();
    void attributesReadNumbers_data();
    void attributesReadNumbers();
    void attributesQuantityOnly();
    void storeOrderFromApplication();
    void documentPageAndLineDelete();
    void demonstrationApplicationPrints();

private:
    TfrmDeliveryApplication *openWindow();
    // Runs the query with owner rights and returns its single value as text. The database checks
    // below therefore compare strings built by SQL concat, for example "210.00|41.00".
    QString owner(const QString &sql) const { return m_db->valueAsOwner(sql).toString(); }
};

void TstWarehouseDeliveryWindow::initTestCase()
{
    // With test mode on, Qt's standard locations point at test directories, so settings written by
    // the windows do not land in the user's real profile.
    QStandardPaths::setTestModeEnabled(true);
    registerWarehouse();
}

void TstWarehouseDeliveryWindow::init()
{
    // Each test gets a fresh case from newCase, and closeCase in cleanup ends it. The placements
    // of the four windows are forgotten so that geometry stored by an earlier test cannot carry
    // over into this one.
    newCase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    forgetPlacements({"frmDeliveryApplication", "frmDeliveryAppPackage", "frmStoreOrder",
                      "frmGetAddWareAttrib"});
}

void TstWarehouseDeliveryWindow::cleanup()
{
    closeCase();
}

TfrmDeliveryApplication *TstWarehouseDeliveryWindow::openWindow()
{
    // The menu action name picks the window, and the result may be null. Period kind 0 is set only
    // on a window that actually opened, and every caller checks for null itself.
    auto *w = openFromMenu<TfrmDeliveryApplication>("actDeliveryApplication");
    if (w)
        w->periodActions()->SetPeriodKind(0);
    return w;
}

void TstWarehouseDeliveryWindow::selectionProposesWhatIsStillNeeded()
{
    QVERIFY(signInForDocuments(
        {WareScratch::NomenclatureFixture, StoreOrderFixture, DeliveryFixture, DemoConfiguration}));
    TfrmDeliveryApplication *w = openWindow();
    QVERIFY(w);
    // The expected help context and the maximized MDI frame are properties of the window as the
    // menu opens it.
    QCOMPARE(w->property("helpContext").toInt(), 6400);
    QVERIFY(w->parentWidget()->isMaximized());

    // A new application: the next number, the recipient of the last application, the main
    // supplier and the working date.
    w->action(daInsert)->trigger();
    TKV_ClientDataSet *apps = w->data().cdsDeliveryApplication();
    QCOMPARE(w->windowTitle(), QStringLiteral("Добавление новой заявки"));
    QCOMPARE(apps->FieldValue(QStringLiteral("DOC_NO")).toInt(), 7);
    QCOMPARE(apps->FieldValue(QStringLiteral("PERSON_ID")).toInt(), 8);
    QCOMPARE(apps->FieldValue(QStringLiteral("SUPPLIER_ID")).toInt(), 5);
    QCOMPARE(apps->FieldValue(QStringLiteral("DOC_DATE")).toDate(), QDate::currentDate());

    // "Дом 1" needs 10 − 4 = 6 of the cable, "Дом 2" 4 − 10 = −6: both are proposed at the
    // newest card's price and tax of the first cable (3.00, 0 %) and booked as confirmed.
    QStringList proposed;
    // Queues one handler for one ware-attributes dialog. It records the label, quantity, price and
    // tax as one line, then presses OK so the proposal is taken unchanged. It is queued twice
    // because each of the two places opens its own dialog.
    const auto onAttributes = [&] {
        onGuide<TfrmGetAddWareAttrib>(*m_prompts, [&](TfrmGetAddWareAttrib &d) {
            proposed << QStringLiteral("%1 %2 %3 %4")
                            .arg(d.wareLabel()->text(), d.quantityEdit()->text(),
                                 d.priceEdit()->text(), d.taxBox()->currentText());
            d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
    };
    // All handlers are queued before actGetAppLst is triggered, because the dialogs run inside
    // trigger(). They are consumed in order: the selection dialog first, then the two attribute
    // dialogs it opens.
    onGuide<TfrmDeliveryAppPackage>(*m_prompts, [&](TfrmDeliveryAppPackage &s) {
        QCOMPARE(s.windowTitle(), QStringLiteral("Подбор состава заявки"));
        TKV_ClientDataSet *tree = s.lists().cdsConstrObjTree();
        // Each place shows exactly one required part. Choosing it opens an attributes dialog,
        // handled by onAttributes in the order 703 and then 704.
        for (int place : {703, 704}) {
            QVERIFY(tree->Locate(QStringLiteral("CONSTROBJECT_ID"), place));
            QCOMPARE(s.lists().cdsRequiredPart()->RecordCount(), 1);
            QVERIFY(s.chooseAction()->isEnabled());
            s.chooseAction()->trigger();
        }
        // The whole subtree: the site sums both places.
        QVERIFY(tree->Locate(QStringLiteral("CONSTROBJECT_ID"), 702));
        QCOMPARE(s.lists().cdsRequiredPart()->RecordCount(), 2);
        QCOMPARE(s.linesGrid()->DataSet()->RecordCount(), 1);
        s.reject();
    });
    onAttributes();
    onAttributes();
    w->documentAction(QStringLiteral("actGetAppLst"))->trigger();
    // The quantities are 10 − 4 = 6 for 703 and 4 − 10 = −6 for 704. Each is shown with two
    // decimals, and the negative value is proposed as well.
    QCOMPARE(proposed, (QStringList{QStringLiteral("Кабель коаксиальный RG-11 6.00 3.00 0"),
                                    QStringLiteral("Кабель коаксиальный RG-11 -6.00 3.00 0")}));
    const int app = apps->FieldValue(QStringLiteral("DELIVERYAPPLICATION_ID")).toInt();
    QVERIFY(app > 900);
    // Aggregates one entry per distribution row, ordered by place. The single line (ware 101, cost
    // 3.00, tax 0) appears once for each place with that place's quantity.
    QCOMPARE(
        owner(QStringLiteral(
                  "select string_agg(concat(l.waretype_id, '|', l.warecost, '|', l.tax_perc, '|', "
                  "i.constrobject_id, '=', i.warequantity), ' ' order by i.constrobject_id) from "
                  "zolt.deliveryapplst l join zolt.deliveryappbyconstrobj i on "
                  "i.deliveryapplst_id = l.deliveryapplst_id where l.deliveryapplication_id = %1")
                  .arg(app)),
        QStringLiteral("101|3.00|0|703=6.00 101|3.00|0|704=-6.00"));
    // The filled application stays current, its line showing the sum of both.
    QCOMPARE(apps->FieldValue(QStringLiteral("DELIVERYAPPLICATION_ID")).toInt(), app);
    // The line's summed quantity is 6 + (−6) = 0.
    QCOMPARE(
        w->data().cdsDeliveryAppLst()->FieldByName(QStringLiteral("RO_SUM_QUANTITY"))->AsDecimal(),
        KvDecimal(0));
    // No message box was shown during the whole selection.
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
}

void TstWarehouseDeliveryWindow::attributesReadNumbers_data()
{
    // Each row gives the text typed into the price and tax widgets and the values expected after
    // reading them. The given attributes have price 2.5 and tax 20.
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("readPrice");
    QTest::addColumn<int>("readTax");
    QTest::newRow("a comma") << "1,5"
                             << "10"
                             << "1.50" << 10;
    QTest::newRow("no digit before the point") << ",5"
                                               << "18"
                                               << "0.50" << 18;
    QTest::newRow("no digit after the point") << "12."
                                              << "20"
                                              << "12.00" << 20;
    // Text with no number leaves the given values in place: price 2.5, shown as "2.50", and tax
    // 20.
    QTest::newRow("no number keeps the previous") << "abc"
                                                  << "x"
                                                  << "2.50" << 20;
}

void TstWarehouseDeliveryWindow::attributesReadNumbers()
{
    QFETCH(QString, price);
    QFETCH(QString, tax);
    QFETCH(QString, readPrice);
    QFETCH(int, readTax);
    // The fields are price 2.5, quantity 4, tax 20 and an empty note. The dialog gets mode 0 and
    // two note choices, one of which contains an apostrophe.
    const TWareAttributes given{KvDecimal::fromString(u"2.5"), KvDecimal(4), 20, QString()};
    TfrmGetAddWareAttrib d(QStringLiteral("Кабель"), given, 0,
                           {QStringLiteral("Д'Артаньян"), QStringLiteral("Срочно")});
    QCOMPARE(d.windowTitle(), QStringLiteral("Параметры товара"));
    QCOMPARE(d.noteBox()->count(), 2);
    QCOMPARE(d.taxBox()->currentText(), QStringLiteral("20"));
    d.priceEdit()->setText(price);
    d.taxBox()->setEditText(tax);
    d.noteBox()->setEditText(QStringLiteral("Д'Артаньян"));
    // Reading the values also rewrites the price edit in its normalized form, which the next
    // comparison checks, for example "1,5" becomes "1.50".
    const TWareAttributes read = d.values();
    QCOMPARE(read.price, KvDecimal::fromString(readPrice));
    QCOMPARE(d.priceEdit()->text(), readPrice);
    QCOMPARE(read.taxPercent, readTax);
    // The quantity edit was not touched, so the given 4 comes back.
    QCOMPARE(read.quantity, KvDecimal(4));
    QCOMPARE(read.note, QStringLiteral("Д'Артаньян"));
}

void TstWarehouseDeliveryWindow::attributesQuantityOnly()
{
    // The quantity edit stays enabled in both modes and shows −6 with two decimals. Price, tax and
    // note are enabled only in mode 0.
    const TWareAttributes given{KvDecimal(3), KvDecimal(-6), 0, QStringLiteral("x")};
    for (int mode : {0, 1}) {
        TfrmGetAddWareAttrib d(QStringLiteral("Кабель"), given, mode, {});
        QCOMPARE(d.quantityEdit()->text(), QStringLiteral("-6.00"));
        QVERIFY(d.quantityEdit()->isEnabled());
        for (QWidget *other :
             {static_cast<QWidget *>(d.priceEdit()), static_cast<QWidget *>(d.taxBox()),
              static_cast<QWidget *>(d.noteBox())})
            QCOMPARE(other->isEnabled(), mode == 0);
    }
}

void TstWarehouseDeliveryWindow::storeOrderFromApplication()
{
    QVERIFY(signInForDocuments(
        {WareScratch::NomenclatureFixture, StoreOrderFixture, DeliveryFixture, DemoConfiguration}));
    TfrmDeliveryApplication *w = openWindow();
    QVERIFY(w);
    QAction *receipt = w->documentAction(QStringLiteral("actNewStoreOrder"));
    QCOMPARE(receipt->text(), QStringLiteral("Приход на основе заявки"));
    // Document 802 is open, which is what enables the receipt action.
    QVERIFY(w->LocateDocument(802));
    QVERIFY(receipt->isEnabled());

    // "Отмена" makes nothing.
    onGuide<TfrmCreateStoreOrderDialog>(*m_prompts, [](TfrmCreateStoreOrderDialog &d) {
        QCOMPARE(d.date(), QDate(2024, 1, 20));
        d.reject();
    });
    receipt->trigger();
    QCOMPARE(owner(QStringLiteral("select count(*) from zolt.storeorder")), QStringLiteral("2"));

    onGuide<TfrmCreateStoreOrderDialog>(*m_prompts, [](TfrmCreateStoreOrderDialog &d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Подтверждение на создание приходного ордера"));
        // The date edited in the dialog becomes the order date of the new store order.
        d.dateEdit()->setDate(QDate(2024, 1, 22));
        d.accept();
    });
    receipt->trigger();
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    // The newest store order has the highest id.
    const int order =
        owner(QStringLiteral("select max(storeorder_id) from zolt.storeorder")).toInt();
    // The notice names the application by number and date, and the order sum is 235.00.
    QCOMPARE(owner(QStringLiteral("select concat_ws('|', orderdate, notice, ordersum) from "
                                  "zolt.storeorder where storeorder_id = %1")
                       .arg(order)),
             QStringLiteral("2024-01-22|Заявка № 6 от 20/01/2024|235.00"));
    // The store orders come to the front on the new order.
    auto *orders = activeChild<TfrmStoreOrder>();
    QVERIFY(orders);
    QCOMPARE(orders->data().cdsStoreOrder()->FieldValue(QStringLiteral("STOREORDER_ID")).toInt(),
             order);
    // The application is no longer open: no second receipt.
    QCOMPARE(w->data().cdsDeliveryApplication()->FieldValue(QStringLiteral("STATE_SGN")).toInt(),
             0);
    QVERIFY(!receipt->isEnabled());
}

void TstWarehouseDeliveryWindow::documentPageAndLineDelete()
{
    QVERIFY(signInForDocuments(
        {WareScratch::NomenclatureFixture, StoreOrderFixture, DeliveryFixture, DemoConfiguration}));
    TfrmDeliveryApplication *w = openWindow();
    QVERIFY(w);
    QVERIFY(w->LocateDocument(802));
    // The properties action switches to the document page, whose title uses the document number 6,
    // not the id 802.
    w->action(daProperties)->trigger();
    QCOMPARE(w->windowTitle(), QStringLiteral("Заявка №6"));
    auto *open = w->findChild<QCheckBox *>(QStringLiteral("chbStateSgn"));
    QVERIFY(open && open->isChecked());
    // Document 802 has three lines. The current line has two distribution rows and two ware-card
    // rows.
    QCOMPARE(w->data().cdsDeliveryAppLst()->RecordCount(), 3);
    QCOMPARE(w->data().cdsDeliveryAppByConstrObj()->RecordCount(), 2);
    QCOMPARE(w->data().cdsDeliveryAppByConstrObjWareCard()->RecordCount(), 2);

    // A line is deleted after the question, with its distribution; the sums follow.
    QAction *del = w->documentAction(QStringLiteral("actDeleteWareItem"));
    // The answer No keeps the line. Yes then deletes it. Both triggers ask the same question,
    // which names the line number and the ware.
    m_prompts->answer(Prompts::No);
    del->trigger();
    QCOMPARE(w->data().cdsDeliveryAppLst()->RecordCount(), 3);
    m_prompts->answer(Prompts::Yes);
    del->trigger();
    QCOMPARE(m_prompts->texts(),
             (QStringList{QStringLiteral("Удалять запись?   1 Кабель коаксиальный RG-11"),
                          QStringLiteral("Удалять запись?   1 Кабель коаксиальный RG-11")}));
    QCOMPARE(w->data().cdsDeliveryAppLst()->RecordCount(), 2);
    // After the deletion, both the stored sums and the dataset's DOC_SUM are recalculated.
    QCOMPARE(owner(QStringLiteral("select concat(doc_sum, '|', tax_sum) from "
                                  "zolt.deliveryapplication where deliveryapplication_id = 802")),
             QStringLiteral("210.00|41.00"));
    QCOMPARE(
        w->data().cdsDeliveryApplication()->FieldByName(QStringLiteral("DOC_SUM"))->AsDecimal(),
        KvDecimal(210));
}

void TstWarehouseDeliveryWindow::demonstrationApplicationPrints()
{
    // The demonstration data and the sequence script are joined with ";\n" and run as a single
    // sign-in script.
    const QString schema = qEnvironmentVariable("KORVEL_SCHEMA_DIR");
    const QString demo = readScript(QDir(schema).filePath(QStringLiteral("demo_data.sql")));
    const QString sequences =
        readScript(QDir(schema).filePath(QStringLiteral("06_sync_sequences.sql")));
    QVERIFY(!demo.isEmpty());
    QVERIFY(signInForDocuments({demo + QStringLiteral(";\n") + sequences}));
    TfrmDeliveryApplication *w = openWindow();
    QVERIFY(w);
    // Document 6 is the demonstration application. It is opened on its page and printed into a
    // preview window.
    QVERIFY(w->LocateDocument(6));
    w->action(daProperties)->trigger();
    w->action(daPrint)->trigger();
    auto *preview = activeChild<TfrmReportPreview>();
    QVERIFY(preview);
    // Setting KORVEL_APPLICATION_PDF keeps the exported file at a chosen path. Otherwise the file
    // goes into the case's directory.
    const QString pdf = qEnvironmentVariableIsSet("KORVEL_APPLICATION_PDF")
                            ? qEnvironmentVariable("KORVEL_APPLICATION_PDF")
                            : m_dir->filePath(QStringLiteral("application.pdf"));
    QVERIFY(preview->view()->exportPdf(pdf));
    // A word broken at its hyphen at a line's end reads whole again.
    const QString text = pdfText(pdf, QStringLiteral("-raw"))
                             .simplified()
                             .replace(QStringLiteral("- "), QStringLiteral("-"));
    // Money prints with its kopecks ("22.20"), other values as the field shows them.
    const auto printed = [&text](TKV_ClientDataSet *list, const char *field) {
        const KvField *f = list->FieldByName(QString::fromLatin1(field));
        const bool money = QByteArray(field).startsWith("C_") || QByteArray(field) == "WARECOST" ||
                           QByteArray(field).endsWith("_SUM");
        const QString value =
            money ? RoundHalfAway(2, f->AsDecimal()).toString() : f->DisplayText();
        QVERIFY2(!value.trimmed().isEmpty(), field);
        QVERIFY2(text.contains(value.simplified()), qPrintable(value + " in: " + text));
    };
    TKV_ClientDataSet *apps = w->data().cdsDeliveryApplication();
    for (const char *field :
         {"DOC_NO", "DOC_DATE", "L_Supplier", "L_SupplierUnn", "L_CurDescr", "ADD_DOC_NO",
          "ADD_DOC_INFO", "DOC_SUM", "TAX_SUM", "C_Full_Sum", "L_MatPerson"})
        printed(apps, field);
    // Company fields come from the main configuration dataset, not from the application.
    TKV_ClientDataSet *cfg = m_dm->cdsMainCFG();
    for (const char *field :
         {"L_Company_Name", "L_Company_Unn", "L_Company_AdressStreet", "L_BankAcc"})
        printed(cfg, field);
    TKV_ClientDataSet *lines = w->data().cdsDeliveryAppLst();
    QVERIFY(lines->RecordCount() > 0);
    // Every line of the application is checked, not just the current one.
    for (lines->First(); !lines->Eof(); lines->Next()) {
        for (const char *field : {"L_WareType", "L_Measure", "RO_SUM_QUANTITY", "WARECOST", "C_SUM",
                                  "C_TAX_SUM", "C_FULL_SUM"})
            printed(lines, field);
    }
    // The full sum must also appear written out in words.
    const QString words =
        RoublesInWords(DecimalFromVariant(apps->FieldValue(QStringLiteral("C_Full_Sum"))));
    QVERIFY2(text.contains(words), qPrintable(words + " in: " + text));
}

QTEST_MAIN(TstWarehouseDeliveryWindow)
#include "tst_warehouse_delivery_window.moc"
