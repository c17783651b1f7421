// Incoming quality control in the windows, after a real sign-in: the store order's entries
// and when they are enabled, the protocol window of a cable ("Тесты" twice, the row numbers,
// the print), deleting a protocol after the question, forming the protocols of an order (the
// common parameters, the pattern window with the amplifier defaults first, the sample
// numbers, nothing formed twice), and the two printed protocols of the demonstration data
// read back from their PDFs.

#include "AppVars.h"
#include "GuideDriver.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"
#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "KV_Report.h"
#include "KvWindowRegistry.h"
#include "PdfText.h"
#include "ScriptedPrompts.h"
#include "SessionHooks.h"
#include "ShellFixture.h"
#include "StartParams.h"
#include "StoreOrderTestData.h"
#include "TestDatabase.h"
#include "WareTestData.h"
#include "WarehouseRegistration.h"
#include "dmuDM.h"
#include "dmuInQualityCtrl.h"
#include "dmuRDM.h"
#include "dmuStoreOrder.h"
#include "frmuGuide.h"
#include "frmuInQualityCtrl.h"
#include "frmuInQualityCtrl_Common.h"
#include "frmuInQualityCtrl_Pattern.h"
#include "frmuMain.h"
#include "frmuStoreOrder.h"
#include "frmuWareType.h"
#include "uDocPage.h"
#include "uPeriodActions.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Two persons who measure.
const QString Measurers =
    QStringLiteral("insert into zolt.personnel (person_id, company_id, persname, valid_to) values "
                   "(4, 1, 'Мельник Олег Николаевич', date '4712-12-31'), "
                   "(3, 1, 'Жук Сергей Иванович', date '4712-12-31')");

// Gathers the text of every QLabel under the page, nested ones included, since findChildren
// searches recursively. The order follows the widget tree, but callers only ask whether a caption
// is present with contains, so the order never matters.
QStringList labels(const QWidget *page)
{
    QStringList texts;
    for (const QLabel *label : page->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// The grid's texts of one column, row by row.
QStringList columnTexts(TKV_DBGridEh *grid, const QString &field)
{
    QStringList texts;
    // The field name is resolved to a model column once, then that column is read row by row as
    // display text. Callers can therefore compare numbers and empty cells as plain strings, for
    // example {"345", "345", "310"}.
    const int column = grid->columnOf(field);
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

} // namespace

// Each test runs in a case of its own: init builds a fresh database and signs in, and cleanup
// closes it again. The m_db, m_prompts, m_main and m_dir members come from the fixture base.
// Windows that a test drives are handled inside onGuide handlers, and modal questions go to the
// scripted prompts object.
class TstWarehouseQcWindow : public QObject, private CaseShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cableProtocolWindow();
    void testsAgainAsk_data();
    void testsAgainAsk();
    void deleteProtocolAsksFirst();
    void formForOrder();
    void patternFromNomenclature();
    void printedProtocols_data();
    void printedProtocols();

private:
    // The store orders on the document page of the order.
    TfrmStoreOrder *openOrder(int order);
    // Runs the statement as the owner and turns its first value into text. The queries that use it
    // cast, concat or concat_ws their results so that a whole record compares as one string.
    QString owner(const QString &sql) const { return m_db->valueAsOwner(sql).toString(); }
    // Looks up one of the store order window's entries by its object name, so a test can check
    // whether it is enabled, read its tooltip or trigger it.
    QAction *entry(TfrmStoreOrder *w, const char *name) const
    {
        return w->itemAction(QString::fromLatin1(name));
    }
};

void TstWarehouseQcWindow::initTestCase()
{
    // In test mode QStandardPaths hands out separate test locations, so anything the windows write
    // there stays away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    // Registration happens once for the whole run, before the first case builds its windows.
    registerWarehouse();
}

void TstWarehouseQcWindow::init()
{
    // The case database is created here, so m_db can be checked only after this call.
    newCase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // The store order window's saved placement is dropped, so each case opens it the same way and
    // nothing is carried over from an earlier case.
    forgetPlacements({"frmStoreOrder"});
    // The demonstration configuration sets the main window's title, which the next line checks.
    // The two measurers give the common parameters dialog its person list.
    QVERIFY(signInForDocuments(
        {WareScratch::NomenclatureFixture, StoreOrderFixture, DemoConfiguration, Measurers}));
    QCOMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
}

void TstWarehouseQcWindow::cleanup()
{
    closeCase();
}

// Returns null if the menu gives no window, if the order is not in the list, or if the properties
// action leaves the window on its list page. Callers QVERIFY the result before using it.
TfrmStoreOrder *TstWarehouseQcWindow::openOrder(int order)
{
    // The list period is set before the list window opens from the menu.
    PeriodByKind(0, PeriodFrom, PeriodTo);
    auto *w = openFromMenu<TfrmStoreOrder>("actStoreOrderList");
    if (!w || !w->LocateDocument(order))
        return nullptr;
    w->action(daProperties)->trigger();
    // A window still on its list page means the document page never opened, so it is reported as a
    // failure.
    return w->onListPage() ? nullptr : w;
}

// Item 4021 of order 402 is a cable with no protocol yet. The test checks the entries, the
// protocol window's defaults, generating the tests twice and the preview. It then checks what was
// saved, and that the entry turns off once the card's kind changes.
void TstWarehouseQcWindow::cableProtocolWindow()
{
    TfrmStoreOrder *w = openOrder(402);
    QVERIFY(w);
    TKV_ClientDataSet *items = w->data().cdsStoreOrderItem();
    QVERIFY(items->Locate(QStringLiteral("STOREORDERITEM_ID"), 4021));
    QVERIFY(entry(w, "actGenerateInQualityCtrl")->isEnabled());
    QVERIFY(entry(w, "actPrintInQualityCtrl")->isEnabled());
    QVERIFY(entry(w, "actInQuantityCtrlDoc")->isEnabled());
    QVERIFY(!entry(w, "actDelInQualityDoc")->isEnabled()); // no protocol yet
    QCOMPARE(entry(w, "actInQuantityCtrlDoc")->toolTip(),
             QStringLiteral("Документ входного контоля"));

    // Collects the titles of the modal dialogs caught by the prompts object, so the checks after
    // the window closes can see which previews opened.
    QStringList previews;
    // The handler is set up before the entry that opens the window is triggered. Its checks run
    // while the window is open, and it closes the window at the end.
    onGuide<TfrmInQualityCtrl>(*m_prompts, [&](TfrmInQualityCtrl &q) {
        QCOMPARE(q.windowTitle(), QStringLiteral("Входной контроль"));
        QWidget *page = q.currentPage();
        QCOMPARE(page->objectName(), QStringLiteral("tsCable"));
        const QStringList shown = labels(page);
        for (const char *label :
             {"Протокол измерения коэффициента затухания кабеля №", "от", "Марка", "Изм. прибор",
              "Температура воздуха", "Норма на коэф. затухания", "На частоте",
              "Допустимое отклонение (+)", "Допустимое отклонение (-)",
              "Длина участка для измерения", "Длина (общая)", "Измерение произвел", "Заключение"})
            QVERIFY2(shown.contains(QString::fromUtf8(label)), label);
        // Edits are found by "edt" plus the field name, and only within the current page.
        const auto edit = [page](const char *field) {
            return page->findChild<QLineEdit *>(QStringLiteral("edt") + QLatin1String(field));
        };
        QCOMPARE(edit("RO_WAREFULLNAME")->text(), QStringLiteral("Кабель коаксиальный RG-11"));
        QCOMPARE(edit("QUOTAVALUE")->text(), QStringLiteral("1300"));
        QCOMPARE(edit("QUOTAVALUE")->toolTip(), QStringLiteral("Норма на коэффициент затухания"));
        QCOMPARE(edit("PARAM2")->text(), QStringLiteral("-120"));
        QCOMPARE(edit("PARAM3")->text(), QStringLiteral("345"));
        QCOMPARE(edit("STRPARAM1")->text(), QStringLiteral("0.870 ГГц"));
        QCOMPARE(edit("MEASURINGDEVICE")->text(), QStringLiteral("ELMI-9"));
        QCOMPARE(edit("COMMISIONDECISION")->text(), QStringLiteral("Соответствует норме"));
        QCOMPARE(q.windowAction(QStringLiteral("actGenerateTests"))->toolTip(),
                 QStringLiteral("Сгенерировать тесты"));
        // 1000 m in sections of 345 m; "Тесты" twice doubles the rows.
        typeAndLeave(edit("QUANTITY"), QStringLiteral("1000"));
        q.windowAction(QStringLiteral("actGenerateTests"))->trigger();
        // The 1000 m are cut into sections of PARAM3's 345 m: 345 + 345 + 310 = 1000, which gives
        // three rows.
        QCOMPARE(columnTexts(q.rowsGrid(), QStringLiteral("PARAM1")),
                 (QStringList{"345", "345", "310"}));
        // No answer is scripted for this second run. The first three rows stay, and three more are
        // added and numbered on from 4, the same result as the Нет row of testsAgainAsk.
        q.windowAction(QStringLiteral("actGenerateTests"))->trigger();
        QCOMPARE(columnTexts(q.rowsGrid(), QStringLiteral("C_Item_No")),
                 (QStringList{"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(m_prompts->texts(),
                 QStringList{QStringLiteral("Измерения уже есть. Заменить их новыми?")});
        // Clearing here means that the emptiness check after the window closes sees only the
        // questions asked after this point.
        m_prompts->clear();
        // Column 2 of the grid is the attenuation, and its title carries the unit.
        QCOMPARE(q.rowsGrid()->Columns().at(2).Title, QStringLiteral("Затухание, дБ."));
        // "Печать" shows the protocol's preview, modal.
        m_prompts->onDialog([&previews](QDialog *dialog) {
            previews << dialog->windowTitle();
            return int(QDialog::Accepted);
        });
        q.windowAction(QStringLiteral("actPreview"))->trigger();
        q.windowAction(QStringLiteral("actClose"))->trigger();
    });
    // Opens the protocol window for the current item, which is 4021. The handler above runs within
    // this call.
    entry(w, "actInQuantityCtrlDoc")->trigger();
    // Closing the window raised no question.
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    QCOMPARE(previews,
             QStringList{QStringLiteral("Предварительный просмотр - InQualityCtrlCable.frf")});
    // The saved protocol has the number that follows the fixture's protocol 1, the typed quantity
    // of 1000, and all six generated rows.
    QCOMPARE(owner(QStringLiteral("select concat_ws('|', q.doc_no, q.quantity, count(i.*)) from "
                                  "zolt.inqualityctrl q join zolt.inq_ctrl_item i using "
                                  "(inqualityctrl_id) where q.storeorderitem_id = 4021 group by "
                                  "q.doc_no, q.quantity")),
             QStringLiteral("2|1000.00|6"));
    // The item shows its protocol; it may now be deleted.
    QCOMPARE(items->FieldValue(QStringLiteral("STOREORDERITEM_ID")).toInt(), 4021);
    // The item's lookup shows the protocol as "number от date", taken from the protocol just
    // saved.
    QCOMPARE(items->FieldValue(QStringLiteral("L_InQualityCtrlDocInfo")).toString(),
             QStringLiteral("2 от 12/01/2024"));
    // Now that the item has a protocol, the delete entry turns on.
    QVERIFY(entry(w, "actDelInQualityDoc")->isEnabled());
    // "Печать вх. контр.": one preview per item with a protocol.
    previews.clear();
    // The print entry's preview is caught the same way as the one in the protocol window.
    m_prompts->onDialog([&previews](QDialog *dialog) {
        previews << dialog->windowTitle();
        return int(QDialog::Accepted);
    });
    // Only item 4021 has a protocol, so exactly one preview is expected.
    entry(w, "actPrintInQualityCtrl")->trigger();
    QCOMPARE(previews,
             QStringList{QStringLiteral("Предварительный просмотр - InQualityCtrlCable.frf")});
    // Another kind has no incoming control.
    QVERIFY(m_db->execAsOwner(QStringLiteral("update zolt.warecard set waretype_id = 104 where "
                                             "warecard_id = 302")));
    // The ware cards are read again so that the window sees card 302's new kind before item 4022
    // is located.
    w->data().cdsWareCard()->Refresh();
    QVERIFY(items->Locate(QStringLiteral("STOREORDERITEM_ID"), 4022));
    QVERIFY(!entry(w, "actInQuantityCtrlDoc")->isEnabled());
}

// The columns are the answer to the replace question, the item numbers expected afterwards, and
// whether the measurements must stay as first generated.
void TstWarehouseQcWindow::testsAgainAsk_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("Да replaces") << int(Prompts::Yes) << QStringList{"1", "2", "3"} << false;
    QTest::newRow("Нет adds a set")
        << int(Prompts::No) << QStringList{"1", "2", "3", "4", "5", "6"} << false;
    // With Cancel the grid keeps the first three rows and their values.
    QTest::newRow("Отмена keeps") << int(Prompts::Cancel) << QStringList{"1", "2", "3"} << true;
}

void TstWarehouseQcWindow::testsAgainAsk()
{
    QFETCH(int, answer);
    QFETCH(QStringList, rows);
    QFETCH(bool, unchanged);
    // Uses the same cable item as cableProtocolWindow, starting from a fresh case with no
    // protocol.
    TfrmStoreOrder *w = openOrder(402);
    QVERIFY(w);
    QVERIFY(w->data().cdsStoreOrderItem()->Locate(QStringLiteral("STOREORDERITEM_ID"), 4021));
    bool driven = false;
    onGuide<TfrmInQualityCtrl>(*m_prompts, [&](TfrmInQualityCtrl &q) {
        typeAndLeave(q.currentPage()->findChild<QLineEdit *>(QStringLiteral("edtQUANTITY")),
                     QStringLiteral("1000"));
        QAction *tests = q.windowAction(QStringLiteral("actGenerateTests"));
        tests->trigger();
        // The first run finds no measurements, so it asks nothing.
        QVERIFY(m_prompts->texts().isEmpty()); // nothing to replace yet
        // The first set's PARAM2 values are kept so that the Cancel row can show the grid was not
        // regenerated.
        const QStringList first = columnTexts(q.rowsGrid(), QStringLiteral("PARAM2"));
        // The answer is scripted before the second run, because the question is asked while that
        // run is going on.
        m_prompts->answer(Prompts::Answer(answer));
        tests->trigger();
        QCOMPARE(m_prompts->texts(),
                 QStringList{QStringLiteral("Измерения уже есть. Заменить их новыми?")});
        QCOMPARE(columnTexts(q.rowsGrid(), QStringLiteral("C_Item_No")), rows);
        // Only the Cancel row promises the first set's values. Yes and No make new rows.
        if (unchanged)
            QCOMPARE(columnTexts(q.rowsGrid(), QStringLiteral("PARAM2")), first);
        m_prompts->clear();
        q.windowAction(QStringLiteral("actClose"))->trigger();
        // The flag proves the handler ran. Without it, a window that never opened would skip every
        // check inside and still pass.
        driven = true;
    });
    entry(w, "actInQuantityCtrlDoc")->trigger();
    QVERIFY(driven);
    // The saved rows match the rows shown: 3 for Yes, 6 for No and 3 for Cancel.
    QCOMPARE(owner(QStringLiteral("select count(i.*)::text from zolt.inqualityctrl q join "
                                  "zolt.inq_ctrl_item i using (inqualityctrl_id) where "
                                  "q.storeorderitem_id = 4021")),
             QString::number(rows.size()));
}

void TstWarehouseQcWindow::deleteProtocolAsksFirst()
{
    // Order 401's item 4011 has the fixture's protocol number 1 with its two rows.
    TfrmStoreOrder *w = openOrder(401);
    QVERIFY(w);
    TKV_ClientDataSet *items = w->data().cdsStoreOrderItem();
    QVERIFY(items->Locate(QStringLiteral("STOREORDERITEM_ID"), 4011));
    QVERIFY(entry(w, "actDelInQualityDoc")->isEnabled());
    // The first answer is No. The question names the protocol's number and date, and both rows are
    // still there afterwards.
    m_prompts->answer(Prompts::No);
    entry(w, "actDelInQualityDoc")->trigger();
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Удалять запись? 1 от 11/01/2024")});
    QCOMPARE(owner(QStringLiteral("select count(*) from zolt.inq_ctrl_item")), QStringLiteral("2"));
    // The second answer is Yes, which removes the protocol and its rows together, leaving 0/0.
    m_prompts->answer(Prompts::Yes);
    entry(w, "actDelInQualityDoc")->trigger();
    QCOMPARE(owner(QStringLiteral("select concat((select count(*) from zolt.inqualityctrl), '/', "
                                  "(select count(*) from zolt.inq_ctrl_item))")),
             QStringLiteral("0/0"));
    // After the delete the current item is still 4011. Its protocol lookup is empty and the delete
    // entry is off again.
    QCOMPARE(items->FieldValue(QStringLiteral("STOREORDERITEM_ID")).toInt(), 4011);
    QVERIFY(items->FieldValue(QStringLiteral("L_InQualityCtrlDocInfo")).toString().isEmpty());
    QVERIFY(!entry(w, "actDelInQualityDoc")->isEnabled());
}

void TstWarehouseQcWindow::formForOrder()
{
    TfrmStoreOrder *w = openOrder(401);
    QVERIFY(w);
    // Expects the common parameters dialog with its defaults. When confirm is true it types 17.5
    // and presses OK; otherwise it rejects the dialog.
    const auto common = [this](bool confirm) {
        onGuide<TfrmInQualityCtrl_Common>(*m_prompts, [confirm](TfrmInQualityCtrl_Common &c) {
            QCOMPARE(c.windowTitle(), QStringLiteral("Общие параметры входного контроля"));
            // The dialog's date, temperature and person are the defaults that the formed protocol
            // later carries unless they are changed.
            QCOMPARE(c.dateEdit()->date(), QDate(2024, 1, 10));
            QCOMPARE(c.temperatureEdit()->text(), QStringLiteral("20"));
            QCOMPARE(c.personBox()->currentText(), QStringLiteral("Жук Сергей Иванович"));
            if (confirm) {
                typeAndLeave(c.temperatureEdit(), QStringLiteral("17.5"));
                c.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            } else {
                c.reject();
            }
        });
    };
    // Cancelled: nothing is formed.
    common(false);
    // Rejecting the common parameters forms nothing. Only the fixture's one protocol remains.
    entry(w, "actGenerateInQualityCtrl")->trigger();
    QCOMPARE(owner(QStringLiteral("select count(*) from zolt.inqualityctrl")), QStringLiteral("1"));

    // The amplifier has no pattern: the pattern window with the amplifier defaults comes first.
    common(true);
    // This handler is for the pattern window, which opens after the common parameters dialog
    // because kind 103 has no saved pattern yet.
    onGuide<TfrmInQualityCtrl_Pattern>(*m_prompts, [](TfrmInQualityCtrl_Pattern &p) {
        QCOMPARE(p.windowTitle(), QStringLiteral("Шаблон входного контроля"));
        QWidget *page = p.currentPage();
        QCOMPARE(page->objectName(), QStringLiteral("tsAmplifier"));
        const auto edit = [page](const char *name) {
            return page->findChild<QLineEdit *>(QStringLiteral("edt") + QLatin1String(name));
        };
        QCOMPARE(edit("Mark")->text(), QStringLiteral("УД-30"));
        QCOMPARE(edit("QUOTAVALUE")->text(), QStringLiteral("33"));
        QCOMPARE(edit("PARAM4")->text(), QStringLiteral("1"));
        QCOMPARE(edit("MEASURINGDEVICE")->text(), QStringLiteral("ELMI-9"));
        QCOMPARE(edit("STRPARAM1")->text(), QStringLiteral("88-860 МГц"));
        QCOMPARE(edit("STRPARAM2")->text(), QStringLiteral("отсутствует"));
        // The layout is switched to RU while the device field has focus. The next check reads the
        // layout reported after typing in the quota field and leaving it.
        edit("MEASURINGDEVICE")->setFocus();
        SwitchKeyboardLayout(QStringLiteral("RU"));
        typeAndLeave(edit("QUOTAVALUE"), QStringLiteral("30"));
        QCOMPARE(CurrentKeyboardLayout(), QStringLiteral("00000409"));
        // OK saves the pattern, and forming then goes on with it, so no question is left over
        // afterwards.
        p.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    entry(w, "actGenerateInQualityCtrl")->trigger();
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    // The pattern is stored for kind 103 with the typed quota of 30 and the other defaults
    // unchanged.
    QCOMPARE(owner(QStringLiteral("select concat_ws('|', measuringdevice, quotavalue::int, "
                                  "param4::int, strparam1, strparam2) from "
                                  "zolt.inqualityctrl_pattern where waretype_id = 103")),
             QStringLiteral("ELMI-9|30|1|88-860 МГц|отсутствует"));
    // Item 4012 gets protocol 2, since 1 already exists. It carries the dialog's date and person
    // 3, the selected measurer, a temperature of 17.5, a quantity of 2 and the pattern's quota of
    // 30. It has 10 rows: 2 samples × 5 channels.
    QCOMPARE(owner(QStringLiteral("select concat_ws('|', doc_no, doc_date, person_id, "
                                  "airtemperature, quantity, quotavalue::int, (select count(*) "
                                  "from zolt.inq_ctrl_item i where i.inqualityctrl_id = "
                                  "q.inqualityctrl_id)) from zolt.inqualityctrl q where "
                                  "q.storeorderitem_id = 4012")),
             QStringLiteral("2|2024-01-10|3|17.50|2.00|30|10"));
    // The items' lookup now shows the new protocol's number and date for 4012.
    TKV_ClientDataSet *items = w->data().cdsStoreOrderItem();
    QVERIFY(items->Locate(QStringLiteral("STOREORDERITEM_ID"), 4012));
    QCOMPARE(items->FieldValue(QStringLiteral("L_InQualityCtrlDocInfo")).toString(),
             QStringLiteral("2 от 10/01/2024"));

    // Every item has its protocol: the common parameters are asked, nothing else changes.
    const QString before =
        owner(QStringLiteral("select concat((select count(*) from zolt.inqualityctrl), '/', "
                             "(select count(*) from zolt.inq_ctrl_item))"));
    // Both items now have protocols. Confirming the common parameters again leaves the protocol
    // and row counts as they were.
    common(true);
    entry(w, "actGenerateInQualityCtrl")->trigger();
    QCOMPARE(owner(QStringLiteral("select concat((select count(*) from zolt.inqualityctrl), '/', "
                                  "(select count(*) from zolt.inq_ctrl_item))")),
             before);

    // The amplifier's protocol: sample numbers on rows 1 and 6.
    onGuide<TfrmInQualityCtrl>(*m_prompts, [](TfrmInQualityCtrl &q) {
        // The amplifier's protocol opens on its own page, with a caption different from the
        // cable's.
        QCOMPARE(q.currentPage()->objectName(), QStringLiteral("tsAmplifier"));
        QVERIFY(labels(q.currentPage())
                    .contains(QStringLiteral("Протокол измерения параметров усилителей №")));
        // A sample number appears only on each sample's first row: sample 1 on row 1 and sample 2
        // on row 6, with five channels (1, 12, 21, 41, 69) each.
        QCOMPARE(columnTexts(q.rowsGrid(), QStringLiteral("C_SItem_No")),
                 (QStringList{"1", "", "", "", "", "2", "", "", "", ""}));
        QCOMPARE(columnTexts(q.rowsGrid(), QStringLiteral("PARAM1")),
                 (QStringList{"1", "12", "21", "41", "69", "1", "12", "21", "41", "69"}));
        QCOMPARE(columnTexts(q.rowsGrid(), QStringLiteral("PARAM3")).first(),
                 QStringLiteral("107"));
        q.windowAction(QStringLiteral("actClose"))->trigger();
    });
    // The current item is still 4012, so the entry opens the amplifier's protocol.
    entry(w, "actInQuantityCtrlDoc")->trigger();
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
}

void TstWarehouseQcWindow::patternFromNomenclature()
{
    // The session that the nomenclature calls below run against. It must exist before any guide is
    // opened.
    KvSession *session = GuideSession();
    QVERIFY(session);
    // "Шаблон вх. контроля" of the cable opens its pattern with the cable defaults; closing
    // without OK keeps nothing.
    onGuide<TfrmWareType>(*m_prompts, [](TfrmWareType &w) {
        // Kind 101 is the cable, and its pattern action opens the pattern window. The ware type
        // window is then closed.
        QVERIFY(w.list()->Locate(QStringLiteral("WARETYPE_ID"), 101));
        act(w, "actInControlPattern")->trigger();
        act(w, "actClose")->trigger();
    });
    onGuide<TfrmInQualityCtrl_Pattern>(*m_prompts, [](TfrmInQualityCtrl_Pattern &p) {
        QWidget *page = p.currentPage();
        QCOMPARE(page->objectName(), QStringLiteral("tsCable"));
        // These are the captions of the cable pattern page, which differ in part from those in the
        // protocol window.
        const QStringList shown = labels(page);
        for (const char *label :
             {"Марка", "Норма на коэф. затухания", "Изм. прибор", "На частоте",
              "Допустимое отклонение (+)", "Допустимое отклонение (-)", "Длина участка для измер."})
            QVERIFY2(shown.contains(QString::fromUtf8(label)), label);
        const auto edit = [page](const char *name) {
            return page->findChild<QLineEdit *>(QStringLiteral("edt") + QLatin1String(name));
        };
        QCOMPARE(edit("Mark")->text(), QStringLiteral("RG-11"));
        QCOMPARE(edit("QUOTAVALUE")->text(), QStringLiteral("1300"));
        QCOMPARE(edit("PARAM1")->text(), QStringLiteral("0"));
        QCOMPARE(edit("PARAM2")->text(), QStringLiteral("-120"));
        QCOMPARE(edit("PARAM3")->text(), QStringLiteral("345"));
        QCOMPARE(edit("STRPARAM1")->text(), QStringLiteral("0.870 ГГц"));
        // The pattern's navigator offers only post, cancel and edit.
        QCOMPARE(p.navigator()->VisibleControls(), TKVNavigateControls({nbPost, nbCancel, nbEdit}));
        // Rejecting closes the pattern without saving, as the count of zero below shows.
        p.reject();
    });
    // Opens the ware type guide, and both handlers above run within this call.
    PickWareType(*session, 101);
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    QCOMPARE(owner(QStringLiteral("select count(*) from zolt.inqualityctrl_pattern")),
             QStringLiteral("0"));
    // A kind without incoming control has no pattern.
    QCOMPARE(EditQualityPattern(*session, 104), int(QDialog::Rejected));
    // For kind 104 the call returns Rejected and shows only this message, without opening a
    // window.
    QCOMPARE(m_prompts->texts(),
             QStringList{QStringLiteral("Для данного вида входной контроль не определен")});
}

// Each row holds the number of a demonstration protocol, the PDF file to export it to, and texts
// that the printed page must contain.
void TstWarehouseQcWindow::printedProtocols_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("cable") << 1 << "cable.pdf"
                           << QStringList{"ПРОТОКОЛ № 1",
                                          "измерения коэффициента затухания кабеля",
                                          "Кабель коаксиальный RG-6U",
                                          "ELMI-9",
                                          "0.870 ГГц",
                                          "1300",
                                          "+0 / -120",
                                          "Длина, м.",
                                          "Коэф. затухания",
                                          "4 900",
                                          "Соответствует норме",
                                          "Мельник Олег Николаевич",
                                          "Измерение произвел"};
    QTest::newRow("amplifier") << 4 << "booster.pdf"
                               << QStringList{"ПРОТОКОЛ № 4",
                                              "измерения параметров усилителей",
                                              "Усилитель магистральный УМ-862",
                                              "88-860 МГц",
                                              "отсутствует",
                                              "Уровень вх.",
                                              "Норма коэффициента усиления, дБ 33",
                                              "Образец 2",
                                              "Измерено каналов: 10",
                                              "Соответствует норме",
                                              "Мельник Олег Николаевич"};
}

// The demonstration data's protocols, printed as the program prints them.
void TstWarehouseQcWindow::printedProtocols()
{
    QFETCH(int, protocol);
    QFETCH(QString, pdf);
    QFETCH(QStringList, expected);
    // A database of the demonstration data instead of the fixture.
    cleanup();
    // The case database built by init is closed by cleanup just above and replaced by an empty
    // one, which is then filled with the demonstration scripts.
    m_db = std::make_unique<TestDatabase>();
    TestDatabase &demo = *m_db;
    QVERIFY2(demo.isValid(), qPrintable(demo.error()));
    QString error;
    // Both scripts are read from the directory named by KORVEL_SCHEMA_DIR, and the sequences
    // script runs after the data.
    for (const char *name : {"demo_data.sql", "06_sync_sequences.sql"}) {
        QFile file(qEnvironmentVariable("KORVEL_SCHEMA_DIR") + QLatin1Char('/') +
                   QLatin1String(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Without the psql settings of the script.
        QString script = QString::fromUtf8(file.readAll());
        // With the multiline option, ^ matches at the start of each line, so every line that
        // begins with a backslash is emptied before the rest runs as SQL.
        script.remove(
            QRegularExpression(QStringLiteral("^\\\\[^\n]*"), QRegularExpression::MultilineOption));
        QVERIFY2(demo.execAsOwner(script, &error), qPrintable(error));
    }
    // A session is opened directly on the demonstration database, and the report is built from it
    // without any window.
    KvSession session;
    QVERIFY2(session.open(demo.params(), &error), qPrintable(error));
    QualityItem item;
    // The protocol number leads to its store order item, which ReadQualityItem then loads.
    const QVariant itemId =
        demo.valueAsOwner(QStringLiteral("select storeorderitem_id from zolt.inqualityctrl where "
                                         "inqualityctrl_id = %1")
                              .arg(protocol));
    QVERIFY(ReadQualityItem(session, itemId, item, &error));
    TdmInQualityCtrl data(session);
    QVERIFY(data.OpenForItem(item));
    TKV_Report report;
    // The report is prepared from the opened protocol data, then exported into the case's
    // temporary directory.
    QVERIFY(PrepareQualityReport(report, data));
    const QString file = m_dir->filePath(pdf);
    QVERIFY(report.ExportToPdf(file));
    // If KORVEL_KEEP_PDF_DIR is set, a copy of the PDF is kept there. QFile::copy does not
    // overwrite, so an existing file of that name stays as it was.
    const QString keep = qEnvironmentVariable("KORVEL_KEEP_PDF_DIR");
    if (!keep.isEmpty())
        QFile::copy(file, keep + QLatin1Char('/') + pdf);
    // simplified folds line breaks and runs of spaces into single spaces, so a text split across
    // lines in the PDF still matches its single-spaced expectation.
    const QString printed = pdfText(file).simplified();
    for (const QString &text : expected)
        QVERIFY2(printed.contains(text), qPrintable(text + " in: " + printed));
    // The protocol data is closed before the session it was opened on.
    data.CloseAll();
    session.close();
}

QTEST_MAIN(TstWarehouseQcWindow)
#include "tst_warehouse_qc_window.moc"
