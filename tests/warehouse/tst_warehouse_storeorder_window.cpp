// The store-order window after a real sign-in, driven as a user would: the road of one
// receipt ("Приходные ордера", a new order, two items through the item dialog, sums, stock,
// the printed order read back from its PDF), the item dialog's refusals, captions and states
// of the shared document window with its period, the delete question, the activation that
// moves to an order, and the question on close.

#include "AppVars.h"
#include "GuideDriver.h"
#include "KV_DBGridEh.h"
#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "KV_PickListDelegate.h"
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
#include "dmuRDM.h"
#include "dmuStoreOrder.h"
#include "frmuMain.h"
#include "frmuReportPreview.h"
#include "frmuStoreOrder.h"
#include "frmuStoreOrderItem.h"
#include "frmuWareCard.h"
#include "frmuWareType.h"
#include "uDocListPage.h"
#include "uDocPage.h"
#include "uOkCancelBtnsFrame.h"
#include "uPeriodActions.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// QtTest runs the slots in the order declared, each case between init and cleanup, and pairs
// keysCloseTheActiveWindow_data with keysCloseTheActiveWindow by name, not by their place in this
// list. CaseShellFixture provides the main window, the database, the temporary directory and the
// scripted prompts used by every case.
class TstWarehouseStoreOrderWindow : public QObject, private CaseShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void roadOfOneReceipt();
    void itemDialogRefusesBadInput();
    void itemMovedToAnotherCard();
    void captionsStatesAndPeriods();
    void deleteOrderAsksFirst();
    void activationMovesToOrder();
    void closeAsksAboutPendingEdit();
    void keysCloseTheActiveWindow_data();
    void tabThroughANewOrder();
    void keysCloseTheActiveWindow();

private:
    // Parameter 1 opens the list through the main window's menu action, as a user does. Any other
    // value goes straight to KvOpenChildWindow, where the cases pass an order id such as 401 or
    // 402. The result is the active child as TfrmStoreOrder, and each caller checks it with
    // QVERIFY.
    TfrmStoreOrder *openWindow(int parameter = 1);
    // Runs the query with the database's owner access and returns the value as text. The cases
    // cast on the server (ordersum::text), so a stored 4051.25 compares as "4051.25" whatever the
    // grid's formatting.
    QString owner(const QString &sql) const { return m_db->valueAsOwner(sql).toString(); }
    // The next two modal windows: the nomenclature (choosing the ware) and the item dialog,
    // filled by fill and confirmed (unless fill says otherwise).
    void onItemDialogs(int ware, std::function<bool(TfrmStoreOrderItem &)> fill);
};

void TstWarehouseStoreOrderWindow::initTestCase()
{
    // Test mode sends QStandardPaths to test locations, so the settings written during the run
    // stay apart from a user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Runs once for the whole run, before the first init.
    registerWarehouse();
}

void TstWarehouseStoreOrderWindow::init()
{
    // A database of its own for each case, signed in through the main window.
    newCase();
    // A database that did not open stops the case here, with its error as the message.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Nothing kept from earlier runs (placement, the list's layout).
    forgetPlacements({"frmStoreOrder"});
    // The sign-in loads the nomenclature, the store orders and the working configuration. The
    // caption check then confirms that the DEMO sign-in reached the main window.
    QVERIFY(signInForDocuments(
        {WareScratch::NomenclatureFixture, StoreOrderFixture, DemoConfiguration}));
    QCOMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
}

void TstWarehouseStoreOrderWindow::cleanup()
{
    closeCase();
}

TfrmStoreOrder *TstWarehouseStoreOrderWindow::openWindow(int parameter)
{
    // The order ids bypass the menu. activationMovesToOrder shows that a second call with another
    // id reuses the open window and moves it to that order.
    if (parameter == 1)
        m_main->action(QStringLiteral("actStoreOrderList"))->trigger();
    else
        KvOpenChildWindow(QStringLiteral("TfrmStoreOrder"), parameter);
    return activeChild<TfrmStoreOrder>();
}

void TstWarehouseStoreOrderWindow::onItemDialogs(int ware,
                                                 std::function<bool(TfrmStoreOrderItem &)> fill)
{
    // The guides take the windows in the order the item action opens them: first the nomenclature,
    // where the ware is located by WARETYPE_ID and chosen, then the item dialog. Both windows are
    // modal, so the guides must be registered before the trigger, which returns only after they
    // close.
    onGuide<TfrmWareType>(*m_prompts, [ware](TfrmWareType &w) {
        QVERIFY(w.list()->Locate(QStringLiteral("WARETYPE_ID"), ware));
        act(w, "actSelectItem")->trigger();
    });
    onGuide<TfrmStoreOrderItem>(*m_prompts, [fill](TfrmStoreOrderItem &d) {
        // When fill returns true, OK is clicked. When it returns false, fill has either finished
        // the dialog itself or given it up, so the dialog is rejected only if it is still shown
        // and not accepted.
        if (fill(d))
            d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        else if (d.isVisible() && d.result() != QDialog::Accepted)
            d.reject();
    });
}

void TstWarehouseStoreOrderWindow::roadOfOneReceipt()
{
    TfrmStoreOrder *w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("frmStoreOrder"));
    QCOMPARE(w->property("helpContext").toInt(), 7100);
    // The list opens on the current month, from its first day to its last. The caption adds the
    // same period text that PeriodCaption builds from those two dates.
    const QString period =
        PeriodCaption(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1),
                      LastDayOfMonth(QDate::currentDate()));
    QCOMPARE(w->windowTitle(), QStringLiteral("Приходные ордера ") + period);
    QVERIFY(w->onListPage());
    QVERIFY(w->action(daInsert)->isEnabled());
    QVERIFY(!w->action(daEdit)->isEnabled()); // no order this month

    // A new order with the defaults of the working configuration.
    w->action(daInsert)->trigger();
    QVERIFY(!w->onListPage());
    QCOMPARE(w->windowTitle(), QStringLiteral("Добавление нового приходного ордера"));
    QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("cbxStoragePlace"))->currentText(),
             QStringLiteral("Центральный склад"));
    QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("cbxSupplier"))->currentText(),
             QStringLiteral("ЗАО \"Кабельные системы\""));
    QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("cbxCurrency"))->currentText(),
             QStringLiteral("BYB"));
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("edtStoreOrderNo"))->text(),
             QStringLiteral("13"));
    typeAndLeave(w->findChild<QLineEdit *>(QStringLiteral("edtRelatedDoc")),
                 QStringLiteral("ТТН ГА 4120999"));

    // Two items through the item dialog.
    onItemDialogs(101, [](TfrmStoreOrderItem &d) {
        // First item: 2.50 × 120.5 = 301.25, with the tax left at the dialog's default.
        typeAndLeave(d.priceEdit(), QStringLiteral("2.50"));
        typeAndLeave(d.quantityEdit(), QStringLiteral("120.5"));
        return true;
    });
    // By the time the trigger returns, the new order has been stored with its first item, so the
    // caption has changed from the adding caption to the order's number.
    w->itemAction(QStringLiteral("actInsertWareItem"))->trigger();
    QCOMPARE(w->windowTitle(), QStringLiteral("Приходный ордер №13"));
    onItemDialogs(103, [](TfrmStoreOrderItem &d) {
        typeAndLeave(d.priceEdit(), QStringLiteral("1250"));
        typeAndLeave(d.quantityEdit(), QStringLiteral("3"));
        // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so it
        // is emitted by hand to reach the dialog's handler. Second item: 1250 × 3 = 3750.
        d.taxBox()->setCurrentIndex(0); // "без НДС", chosen as a user does
        Q_EMIT d.taxBox()->activated(0);
        return true;
    });
    w->itemAction(QStringLiteral("actInsertWareItem"))->trigger();
    // Neither insertion may raise a question or a message.
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));

    TKV_DBGridEh *grid = w->documentPage()->itemsGrid();
    QCOMPARE(grid->DataSet()->RecordCount(), 2);
    // The footers count the items and add them up. Quantity is 120.5 + 3 = 123.5. Sum is 301.25 +
    // 3750 = 4051.25. Tax 60.25 is 20 % of the first item alone, since the second is "без НДС".
    // Full sum is 4051.25 + 60.25 = 4111.5.
    QCOMPARE(grid->footerText(QStringLiteral("ITEM_NO")), QStringLiteral("2"));
    QCOMPARE(grid->footerText(QStringLiteral("QUANTITY")), QStringLiteral("123.5"));
    QCOMPARE(grid->footerText(QStringLiteral("C_SUM")), QStringLiteral("4 051.25"));
    QCOMPARE(grid->footerText(QStringLiteral("C_SUM_TAX")), QStringLiteral("60.25"));
    QCOMPARE(grid->footerText(QStringLiteral("C_Full_Sum")), QStringLiteral("4 111.5"));
    // The last row is the second item. Its stored tax key is turned into text by the column's
    // pick-list delegate, and that text must be the option chosen in the dialog.
    grid->DataSet()->Last();
    auto *taxColumn = qobject_cast<TPickListDelegate *>(
        grid->itemDelegateForColumn(grid->columnOf(QStringLiteral("TAXPERCENT"))));
    QVERIFY(taxColumn);
    QCOMPARE(taxColumn->textForKey(grid->DataSet()->FieldValue(QStringLiteral("TAXPERCENT"))),
             QStringLiteral("без НДС"));
    // The order's sum and the cards' stock are stored.
    QCOMPARE(owner(QStringLiteral("select ordersum::text from zolt.storeorder where "
                                  "storeorder_no = 13")),
             QStringLiteral("4051.25"));
    // Card 301 took the first item: 15 before, 15 + 120.5 = 135.5. itemDialogRefusesBadInput
    // starts from the same 15.
    QCOMPARE(owner(QStringLiteral("select currentquantity::text from zolt.warecard where "
                                  "warecard_id = 301")),
             QStringLiteral("135.50"));
    // The second item, ware 103 at price 1250, is on card number 10, which holds the 3 pieces with
    // tax 0.
    QCOMPARE(owner(QStringLiteral("select concat_ws('|', card_no, currentquantity, taxpercent) "
                                  "from zolt.warecard where waretype_id = 103 and "
                                  "registrationprice = 1250")),
             QStringLiteral("10|3.00|0"));

    // The printed order, read back from its PDF. Another window is open meanwhile: closing
    // the preview gives the focus back to the order, not to it.
    QMdiSubWindow *orderFrame = m_main->mdiArea()->activeSubWindow();
    // TfrmWareGroup is opened only to take the activation, which the next check confirms. The
    // order's frame is then made active again by hand before printing.
    KvOpenChildWindow(QStringLiteral("TfrmWareGroup"), 1);
    QVERIFY(m_main->mdiArea()->activeSubWindow() != orderFrame);
    m_main->mdiArea()->setActiveSubWindow(orderFrame);
    w->action(daPrint)->trigger();
    auto *preview = activeChild<TfrmReportPreview>();
    QVERIFY(preview);
    // The preview is exported into the case's temporary directory. simplified() merges the PDF's
    // line breaks and runs of spaces into single spaces, so neighbours in a row read as one
    // string, such as price and sum in "2.50 301.25".
    const QString pdf = m_dir->filePath(QStringLiteral("order.pdf"));
    QVERIFY(preview->view()->exportPdf(pdf));
    const QString printed = pdfText(pdf).simplified();
    // Every text has to appear somewhere in the printed order: the header with the number, the
    // company and supplier with their numbers, the related document, both ware names, a ware
    // number, each item's sum, the totals and both signature captions.
    for (const QString &expected :
         {QStringLiteral("ПРИХОДНЫЙ ОРДЕР № 13"), QStringLiteral("ООО \"Телесеть-Монтаж\""),
          QStringLiteral("2874512300"), QStringLiteral("Центральный склад"),
          QStringLiteral("ЗАО \"Кабельные системы\""), QStringLiteral("100245781"),
          QStringLiteral("ТТН ГА 4120999"), QStringLiteral("Кабель коаксиальный RG-11"),
          QStringLiteral("Усилитель домовой УД-30"), QStringLiteral("1.1.1"),
          QStringLiteral("301.25"), QStringLiteral("3 750.00"), QStringLiteral("4 051.25"),
          QStringLiteral("60.25"), QStringLiteral("4 111.50"), QStringLiteral("2.50 301.25"),
          QStringLiteral("Принял"),
          QStringLiteral("Сдал")})
        QVERIFY2(printed.contains(expected), qPrintable(expected + " in: " + printed));
    preview->close();
    // The activation after the preview closes comes through the event loop, so the check waits for
    // it.
    QTRY_VERIFY(m_main->mdiArea()->activeSubWindow() == orderFrame);

    // Back to the list: the order with its sum.
    w->setFocus();
    w->action(daBrowse)->trigger();
    QVERIFY(w->onListPage());
    QCOMPARE(w->windowTitle(), QStringLiteral("Приходные ордера ") + period);
    // The list footer adds the stored ORDERSUM of the orders in the period. Here that is only the
    // new order.
    QCOMPARE(w->listPage()->grid()->footerText(QStringLiteral("ORDERSUM")),
             QStringLiteral("4 051.25"));
}

void TstWarehouseStoreOrderWindow::itemDialogRefusesBadInput()
{
    TfrmStoreOrder *w = openWindow();
    QVERIFY(w);
    // Period kind 0 widens the list so that order 401 can be located. daProperties then opens it
    // on the document page with its two items.
    w->periodActions()->SetPeriodKind(0);
    QVERIFY(w->LocateDocument(401));
    w->action(daProperties)->trigger();
    TKV_ClientDataSet *items = w->data().cdsStoreOrderItem();
    QCOMPARE(items->RecordCount(), 2);

    // Letters are refused by the editors; a negative quantity waits for the user's word;
    // "Отмена" leaves neither item nor card.
    m_prompts->answer(Prompts::No);
    // The price box drops the letters as they are typed. Quantity -2 raises the return question,
    // which was answered No above, so OK leaves the dialog open and Cancel closes it.
    onItemDialogs(102, [](TfrmStoreOrderItem &d) {
        typeAndLeave(d.priceEdit(), QStringLiteral("1x,5y"));
        // The letters never reached the box; the comma reads as the decimal point.
        [&] { QCOMPARE(d.priceEdit()->text(), QStringLiteral("1.5")); }();
        typeAndLeave(d.quantityEdit(), QStringLiteral("-2"));
        d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        [&] { QVERIFY(d.result() != QDialog::Accepted); }();
        d.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        // Cancel has already closed the dialog, so onItemDialogs finds it hidden and leaves it
        // alone.
        return false;
    });
    w->itemAction(QStringLiteral("actInsertWareItem"))->trigger();
    // Exactly one question was asked: the one about the negative quantity.
    QCOMPARE(m_prompts->texts(),
             QStringList{QStringLiteral(
                 "Количество меньше нуля: это возврат товара поставщику. Записать?")});
    QCOMPARE(items->RecordCount(), 2);
    QCOMPARE(items->State(), KvDataSetState::Browse);
    // The card count stays at 3, so the cancelled item left no new card behind.
    QCOMPARE(owner(QStringLiteral("select count(*) from zolt.warecard")), QStringLiteral("3"));

    // Confirmed, the return is saved: the card's stock goes down.
    m_prompts->clear();
    // The texts are cleared, and the same question is now answered Yes.
    m_prompts->answer(Prompts::Yes);
    // -3 at 2.5 for ware 101 is a return on card 301, which falls from 15 to 12.
    onItemDialogs(101, [](TfrmStoreOrderItem &d) {
        typeAndLeave(d.priceEdit(), QStringLiteral("2.5"));
        typeAndLeave(d.quantityEdit(), QStringLiteral("-3"));
        return true;
    });
    w->itemAction(QStringLiteral("actInsertWareItem"))->trigger();
    QCOMPARE(items->RecordCount(), 3);
    QCOMPARE(owner(QStringLiteral("select currentquantity::text from zolt.warecard where "
                                  "warecard_id = 301")),
             QStringLiteral("12.00"));
}

void TstWarehouseStoreOrderWindow::itemMovedToAnotherCard()
{
    TfrmStoreOrder *w = openWindow();
    QVERIFY(w);
    w->periodActions()->SetPeriodKind(0);
    QVERIFY(w->LocateDocument(401));
    w->action(daProperties)->trigger();
    TKV_ClientDataSet *items = w->data().cdsStoreOrderItem();
    QVERIFY(items->Locate(QStringLiteral("STOREORDERITEM_ID"), 4012));
    // The card picker runs only while the item is being edited.
    const int dialogs = m_prompts->dialogsRun;
    Q_EMIT w->documentPage()->itemsGrid()->editButtonClick(QStringLiteral("L_WareFullName"));
    QCOMPARE(m_prompts->dialogsRun, dialogs);
    // Once actEditWareItem puts the item into editing, the same click runs the card picker, which
    // the guide below points at card 302.
    w->itemAction(QStringLiteral("actEditWareItem"))->trigger();
    onGuide<TfrmWareCard>(*m_prompts, [](TfrmWareCard &cards) {
        QVERIFY(cards.cards()->Locate(QStringLiteral("WARECARD_ID"), 302));
        cards.action(QStringLiteral("actSelectItem"))->trigger();
    });
    Q_EMIT w->documentPage()->itemsGrid()->editButtonClick(QStringLiteral("L_WareFullName"));
    // The item's lookup name follows the card just chosen.
    QCOMPARE(items->FieldValue(QStringLiteral("L_WareFullName")).toString(),
             QStringLiteral("Кабель коаксиальный RG-11"));
    w->itemAction(QStringLiteral("actPostWareItem"))->trigger();
    // Both cards come right at once.
    QCOMPARE(owner(QStringLiteral("select string_agg(currentquantity::text, '|' order by "
                                  "warecard_id) from zolt.warecard where warecard_id in (302, "
                                  "303)")),
             QStringLiteral("6.00|0.00"));
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
}

void TstWarehouseStoreOrderWindow::captionsStatesAndPeriods()
{
    TfrmStoreOrder *w = openWindow();
    QVERIFY(w);
    // Each row gives an action's object name, text, tooltip and shortcut. A null hint skips the
    // tooltip check, and an empty key sequence requires the action to have no shortcut.
    const struct
    {
        const char *name;
        const char *caption;
        const char *hint;
        QKeySequence shortcut;
    } actions[] = {
        {"actInsertOrder", "Добавить запись", nullptr, QKeySequence(Qt::Key_Insert)},
        {"actEditOrder", "Корректировка", nullptr, QKeySequence(Qt::Key_F2)},
        {"actDeleteOrder", "Удалить запись", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"actProperties", "Ордер", "Ордер", {}},
        {"actRefresh", "Обновить", nullptr, {}},
        {"actPeriod", "Период", "Период отбора данных", {}},
        {"actPeriodAll", "Все", nullptr, {}},
        {"actPeriodYear", "Год", nullptr, {}},
        {"actSearch", "Поиск", "Быстрый поиск", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"actBrowseMode", "Список ордеров", "Перейти врежим просмотра списка", {}},
        {"actInsertWareItem", "Добавить запись", nullptr, QKeySequence(Qt::Key_Insert)},
        {"actEditWareItem", "Корректировка", nullptr, QKeySequence(Qt::Key_F2)},
        {"actDeleteWareItem", "Удалить запись", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"actPostWareItem", "Записать", nullptr, {}},
        {"actReportPreview", "Печать", nullptr, {}},
        {"actReportDesign", "Дизайнер", nullptr, {}},
        {"actGenerateInQualityCtrl", "Вх контроль", nullptr, {}},
        {"actPrintInQualityCtrl", "Печать вх. контр.", nullptr, {}},
        {"actInQuantityCtrlDoc", "Входной контроль", nullptr, {}},
        {"actDelInQualityDoc", "Удалить", nullptr, {}},
        {"actClose", "Закрыть", nullptr, QKeySequence(Qt::CTRL | Qt::Key_W)},
    };
    for (const auto &a : actions) {
        auto *action = w->findChild<QAction *>(QString::fromLatin1(a.name));
        QVERIFY2(action, a.name);
        QCOMPARE(action->text(), QString::fromUtf8(a.caption));
        if (a.hint)
            QCOMPARE(action->toolTip(), QString::fromUtf8(a.hint));
        QCOMPARE(action->shortcut(), a.shortcut);
    }
    // Incoming control works on the document page only.
    QVERIFY(!w->findChild<QAction *>(QStringLiteral("actGenerateInQualityCtrl"))->isEnabled());
    // The tooltip names the action in full, while its text is the short "Вх контроль".
    QCOMPARE(w->findChild<QAction *>(QStringLiteral("actGenerateInQualityCtrl"))->toolTip(),
             QStringLiteral("Сформировать документы входного контроля"));

    // The quick periods and the dialog set the working period and reopen the list.
    w->findChild<QAction *>(QStringLiteral("actPeriodAll"))->trigger();
    // Period "all" has only an end date, so the caption and the period label show only the "по"
    // part. Both fixture orders are then listed, their ORDERSUM footer totals 249.5, and editing
    // becomes possible.
    QCOMPARE(w->windowTitle(), QStringLiteral("Приходные ордера (по 31/12/4712)"));
    QCOMPARE(w->listPage()->periodLabel()->text(), QStringLiteral("(по 31/12/4712)"));
    QCOMPARE(w->data().cdsStoreOrder()->RecordCount(), 2);
    QCOMPARE(w->listPage()->grid()->footerText(QStringLiteral("ORDERSUM")),
             QStringLiteral("249.5"));
    QVERIFY(w->action(daEdit)->isEnabled());
    // The search box finds by the order of the list (the number).
    w->action(daSearch)->trigger();
    // The search runs on the order number, so typing "12" moves the cursor to order 402.
    typeText(w->listPage()->searchBox(), QStringLiteral("12"));
    QCOMPARE(w->data().cdsStoreOrder()->FieldValue(QStringLiteral("STOREORDER_ID")).toInt(), 402);
    // The period dialog is answered before actPeriod opens it: both dates are set and Accepted is
    // returned. Of the two orders, only number 12 falls between 11 and 31 January 2024.
    m_prompts->onDialog([](QDialog *dialog) {
        dialog->findChild<QDateEdit *>(QStringLiteral("dePeriodFrom"))->setDate(QDate(2024, 1, 11));
        dialog->findChild<QDateEdit *>(QStringLiteral("dePeriodTo"))->setDate(QDate(2024, 1, 31));
        return int(QDialog::Accepted);
    });
    w->periodActions()->actPeriod()->trigger();
    QCOMPARE(w->windowTitle(), QStringLiteral("Приходные ордера (с: 11/01/2024 по: 31/01/2024)"));
    QCOMPARE(w->data().cdsStoreOrder()->RecordCount(), 1);

    // Captions by state on the document page.
    w->action(daEdit)->trigger();
    // The located order opens on the document page in edit state, with its number in the caption.
    QCOMPARE(w->windowTitle(), QStringLiteral("Приходный ордер №12"));
    QCOMPARE(w->data().cdsStoreOrder()->State(), KvDataSetState::Edit);
    QVERIFY(w->documentPage()->itemsGrid()->FrozenCols() == 2);
    w->action(daBrowse)->trigger(); // saves the pending edit
    QCOMPARE(w->data().cdsStoreOrder()->State(), KvDataSetState::Browse);
    // Leaving the document page saves the edit without asking anything.
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
}

void TstWarehouseStoreOrderWindow::deleteOrderAsksFirst()
{
    TfrmStoreOrder *w = openWindow();
    QVERIFY(w);
    w->periodActions()->SetPeriodKind(0);
    QVERIFY(w->LocateDocument(402));
    // With No, the order stays and both orders are still listed. The question names the order's
    // number and date.
    m_prompts->answer(Prompts::No);
    w->action(daDelete)->trigger();
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Удалять запись? Ордер №12 от "
                                                            "12/01/2024")});
    QCOMPARE(w->data().cdsStoreOrder()->RecordCount(), 2);
    // The order is located again before the second delete, and Yes removes it. The stock of cards
    // 301 and 302 is then read on the server.
    m_prompts->answer(Prompts::Yes);
    QVERIFY(w->LocateDocument(402));
    w->action(daDelete)->trigger();
    QCOMPARE(w->data().cdsStoreOrder()->RecordCount(), 1);
    QCOMPARE(owner(QStringLiteral("select concat_ws('|', "
                                  "(select currentquantity from zolt.warecard where warecard_id "
                                  "= 301), (select currentquantity from zolt.warecard where "
                                  "warecard_id = 302))")),
             QStringLiteral("10.00|0.00"));
}

void TstWarehouseStoreOrderWindow::activationMovesToOrder()
{
    // Kind 0 sets the global working period before the window opens, so that order 402, dated
    // 12/01/2024, falls inside it.
    PeriodByKind(0, PeriodFrom, PeriodTo);
    TfrmStoreOrder *w = openWindow(402);
    QVERIFY(w);
    QCOMPARE(w->data().cdsStoreOrder()->FieldValue(QStringLiteral("STOREORDER_NO")).toInt(), 12);
    // Opening the class again with another id adds no window. The one window that is open moves to
    // order 401, number 11.
    KvOpenChildWindow(QStringLiteral("TfrmStoreOrder"), 401);
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(w->data().cdsStoreOrder()->FieldValue(QStringLiteral("STOREORDER_NO")).toInt(), 11);
    // Reopening binds the working period anew and shows the list under its caption.
    w->action(daProperties)->trigger();
    QVERIFY(!w->onListPage());
    // This is a working period with no orders. ReopenStoreOrder reads PeriodFrom and PeriodTo
    // anew, goes back to the list, finds it empty and puts that period in the caption.
    PeriodFrom = QDate(2000, 1, 1);
    PeriodTo = QDate(2000, 1, 31);
    QVERIFY(w->ReopenStoreOrder());
    QVERIFY(w->onListPage());
    QVERIFY(w->data().cdsStoreOrder()->IsEmpty());
    QCOMPARE(w->windowTitle(),
             QStringLiteral("Приходные ордера ") + PeriodCaption(PeriodFrom, PeriodTo));
}

void TstWarehouseStoreOrderWindow::closeAsksAboutPendingEdit()
{
    TfrmStoreOrder *w = openWindow();
    QVERIFY(w);
    w->periodActions()->SetPeriodKind(0);
    QVERIFY(w->LocateDocument(401));
    w->action(daEdit)->trigger();
    // The changed note leaves order 401 in a pending edit. Closing with Yes to the changed-data
    // question saves it before the window goes.
    typeAndLeave(w->findChild<QLineEdit *>(QStringLiteral("edtNotice")), QStringLiteral("Сверено"));
    m_prompts->answer(Prompts::Yes);
    w->action(daClose)->trigger();
    // The subwindow is removed through the event loop, so the check waits for it.
    QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Данные изменены, записать?")});
    QCOMPARE(owner(QStringLiteral("select notice from zolt.storeorder where storeorder_id = "
                                  "401")),
             QStringLiteral("Сверено"));
}

void TstWarehouseStoreOrderWindow::keysCloseTheActiveWindow_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QKeySequence>("key");
    // Two rows for each window class, one for each key: six rows in all.
    for (const char *name : {"TfrmStoreOrder", "TfrmWareGroup", "TfrmWareKind"}) {
        QTest::addRow("%s, Ctrl+W", name)
            << QString::fromLatin1(name) << QKeySequence(Qt::CTRL | Qt::Key_W);
        QTest::addRow("%s, Ctrl+F4", name)
            << QString::fromLatin1(name) << QKeySequence(Qt::CTRL | Qt::Key_F4);
    }
}

void TstWarehouseStoreOrderWindow::keysCloseTheActiveWindow()
{
    QFETCH(QString, className);
    QFETCH(QKeySequence, key);
    // The main window must be active for key events to reach the focused child.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    // Two windows open: the key closes the active one only, at the first press.
    KvOpenChildWindow(QStringLiteral("TfrmWareKind") == className ? QStringLiteral("TfrmWareGroup")
                                                                   : QStringLiteral("TfrmWareKind"),
                      1);
    // A QPointer turns null when its subwindow is deleted, and that is how the closing is
    // observed.
    const QPointer<QMdiSubWindow> other = m_main->mdiArea()->activeSubWindow();
    KvOpenChildWindow(className, 1);
    QPointer<QMdiSubWindow> active = m_main->mdiArea()->activeSubWindow();
    QVERIFY(active);
    // The object name is the class name without its leading T. For example, TfrmStoreOrder gives
    // frmStoreOrder.
    QCOMPARE(active->widget()->objectName(), className.mid(1));
    QWidget *focus = QApplication::focusWidget();
    // The key goes to the focused widget, which must lie inside the new subwindow, just as a typed
    // key would.
    QVERIFY(focus && active->isAncestorOf(focus));
    QTest::keySequence(focus, key);
    // The window must go after this one press. Its deletion comes through the event loop, so the
    // check waits for it.
    QTRY_VERIFY(!active);
    QVERIFY(other); // the other window stays
}

void TstWarehouseStoreOrderWindow::tabThroughANewOrder()
{
    TfrmStoreOrder *w = openWindow();
    QVERIFY(w);
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    w->action(daInsert)->trigger();
    QVERIFY(!w->onListPage());
    // Every field in reading order, the store and the note included (Tab steps through the
    // day, month and year of the date before leaving it).
    QStringList visited{focusedName()};
    // The loop ends at edtNotice or after 15 presses, so a focus chain that never reaches the note
    // fails the comparison instead of looping forever. A name is added only when the focus moves
    // to another widget, so the Tab stops inside the date count once.
    for (int presses = 0; visited.constLast() != QLatin1String("edtNotice") && presses < 15;
         ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (focusedName() != visited.constLast())
            visited << focusedName();
    }
    QCOMPARE(visited, (QStringList{"cbxStoragePlace", "edtStoreOrderNo", "deOrderDate",
                                   "cbxSupplier", "edtRelatedDoc", "cbxCurrency", "edtNotice"}));
    // Tab from the note goes on to the first item: the nomenclature opens; Esc there gives
    // the item up, no item dialog follows.
    bool pickerShown = false;
    // The guides are set before the Tab press, because the nomenclature opens modally from it.
    onGuide<TfrmWareType>(*m_prompts, [&pickerShown](TfrmWareType &picker) {
        pickerShown = true;
        // Activated as a window manager activates a modal window: on a real X server without
        // one the key would go to the order.
        picker.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        // If no widget inside the picker has focus, Esc goes to the picker itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &picker,
                        Qt::Key_Escape);
        QTRY_VERIFY(!picker.isVisible());
    });
    bool itemDialogShown = false;
    onGuide<TfrmStoreOrderItem>(*m_prompts, [&itemDialogShown](TfrmStoreOrderItem &d) {
        itemDialogShown = true;
        // Rejected at once in case it does appear. The flag alone decides the check.
        d.reject();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(pickerShown);
    QVERIFY(!itemDialogShown);
    // Giving up the nomenclature leaves the order without items and without any question.
    QVERIFY(w->data().cdsStoreOrderItem()->IsEmpty());
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
}

QTEST_MAIN(TstWarehouseStoreOrderWindow)
#include "tst_warehouse_storeorder_window.moc"
