// The guide windows as the main window opens them: the menu commands with each guide's
// caption and help topic, the storage places child window, the drop-down of a lookup column.

#include "GuideDriver.h"
#include "GuidePickers.h"
#include "GuideRegistration.h"
#include "GuideTestSession.h"
#include "KvChildWindow.h"
#include "KvWindowRegistry.h"
#include "frmuCommission.h"
#include "frmuPersonnel.h"
#include "frmuSimpleGuides.h"
#include "frmuStorage_Place.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QtTest>

#include <memory>

// Like the measure tests, these test functions run in declaration order and share one session.
// Rows inserted or changed by one test stay for the next.
class TstGuidesWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void mainMenuCommands_data();
    void mainMenuCommands();
    void storagePlacesChildWindow();
    void lookupColumnEditedByDropDown();
    void memberChosenInOpenCellSavedByNavigatorPost();
    void usedRowsRefusedBeforeTheQuestion_data();
    void usedRowsRefusedBeforeTheQuestion();
    void formStartsEditingOnTyping();
    void valuesRefusedInRussianWithTheirLabels();
    void columnsFitTheirTextThenKeepTheUsersWidth_data();
    void columnsFitTheirTextThenKeepTheUsersWidth();

private:
    // Opened once in initTestCase; it carries every fixture inserted through exec.
    GuideTestSession m_s;
    // Scripted answers and recorded prompt texts, made fresh for each test function.
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TstGuidesWindows::initTestCase()
{
    QString error;
    QVERIFY2(m_s.open(&error), qPrintable(error));
    // Registers the guides that runCommand and createChildWindow look up.
    registerGuides();
    // Fixtures: two persons, 401 and 402. Commission 411 has only its first member set; commission
    // 412 has 402 in all three seats. Storage place 421 has 401 responsible, and store order 422
    // points at it so its delete is refused.
    QVERIFY(m_s.exec(QStringLiteral(
        "insert into zolt.personnel (person_id, company_id, persname, dutypost) values "
        "(401, 0, 'Иванов И.И.', 'Мастер'), (402, 0, 'Петров П.П.', 'Инженер');"
        "insert into zolt.commission (commission_id, person1_id, person2_id, person3_id, "
        "valid_to) values (411, 401, 0, 0, date '4712-12-31'), "
        "(412, 402, 402, 402, date '4712-12-31');"
        "insert into zolt.storageplace (storageplace_id, matrespperson_id, storename) values "
        "(421, 401, 'Центральный склад');"
        "insert into zolt.storeorder (storeorder_id, storageplace_id) values (422, 421)")));
}

void TstGuidesWindows::init()
{
    m_prompts.reset();
    // A fresh object, so answers and texts from one test never leak into another.
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void TstGuidesWindows::mainMenuCommands_data()
{
    // Each row gives a main menu command, the window class it opens, the expected caption and the
    // help context number.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("help");
    // Each row is named after its action.
    const auto row = [](const char *action, const char *cls, const char *caption, int help) {
        QTest::newRow(action) << QString::fromLatin1(action) << QString::fromLatin1(cls)
                              << QString::fromUtf8(caption) << help;
    };
    row("actMeasureGuide", "TfrmMeasure", "Справочник единиц измерения", 7030);
    row("actExpenseDescrGuide", "TfrmExpenseDescr", "Справочник статей затрат", 7080);
    row("actPercentDeductionGuide", "TfrmPercentDeduction", "Справочник процентных отчислений",
        7085);
    row("actKindOfWorkGuide", "TfrmKindOfWork", "Справочник видов работ", 7095);
    row("actWayOfWorkGuide", "TfrmWayOfWork", "Справочник способов работ", 7090);
    row("actBankGuide", "TfrmBank", "Справочник банков", 7096);
    row("actCommissionGuide", "TfrmCommission", "Справочник комиссий на списание ТМЦ", 7070);
    row("actBankAccGuide", "TfrmBankAcc", "Справочник Банковские счета", 7097);
    row("actCompanyGuide", "TfrmCompanyGuide", "\"Организации\" (справочник)", 7000);
    row("actPersonnelGuide", "TfrmPersonnel", "Справочник персонала", 7040);
}

void TstGuidesWindows::mainMenuCommands()
{
    QFETCH(QString, action);
    QFETCH(QString, windowClass);
    QFETCH(QString, caption);
    QFETCH(int, help);
    bool shown = false;
    // The callback receives the dialog the command opens. It checks the window, then rejects it
    // and returns the rejected result.
    m_prompts->onDialog([&](QDialog *dialog) {
        shown = true;
        auto *guide = qobject_cast<TfrmGuide *>(dialog);
        // QVERIFY and QCOMPARE return from the function they are in when a check fails. Inside
        // this void lambda a failure ends only the checks, while the dialog is still rejected and
        // a result returned.
        [&] {
            QVERIFY(guide);
            QCOMPARE(QString::fromLatin1(dialog->metaObject()->className()), windowClass);
            QCOMPARE(dialog->windowTitle(), caption);
            QCOMPARE(dialog->property("helpContext").toInt(), help);
            // Opened from the main menu, the guide is in mode 0 with choosing disabled.
            QVERIFY(!guide->selectAction()->isEnabled());
            QCOMPARE(guide->mode(), 0);
            QVERIFY(guide->list()->Active());
            TKV_DBNavigator *nav = guide->body()->navigator();
            QCOMPARE(nav->objectName(), QStringLiteral("dbNav"));
            QCOMPARE(nav->button(nbPost)->toolTip(), QStringLiteral("Подтвердить изменения"));
            QCOMPARE(nav->button(nbRefresh)->toolTip(), QStringLiteral("Обновить данные"));
            QVERIFY(guide->body()->grid()->AutoSortMarking());
        }();
        dialog->reject();
        return dialog->result();
    });
    QVERIFY(KvWindowRegistry::runCommand(action));
    // shown proves a dialog reached the callback at all; without it the checks inside would never
    // have run.
    QVERIFY(shown);
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstGuidesWindows::storagePlacesChildWindow()
{
    std::unique_ptr<KvChildWindow> child(
        KvWindowRegistry::createChildWindow(QStringLiteral("TfrmStorage_Place")));
    // createChildWindow hands back the base window type. The cast confirms the class registered
    // under that name.
    auto *w = qobject_cast<TfrmStorage_Place *>(child.get());
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Справочник мест хранения"));
    TGuideBody *body = w->body();
    w->show();

    // Opened by another window than the main menu: read-only.
    KvMessageEvent readOnly(UM_CHILD_ACTIVATE, {}, 0);
    // An activation event with last argument 0 leaves the guide active but read-only. Insert is
    // disabled and the list cannot be modified.
    QCoreApplication::sendEvent(w, &readOnly);
    QVERIFY(body->list()->Active());
    QVERIFY(!body->action(QStringLiteral("actInsertRecord"))->isEnabled());
    QVERIFY(!body->list()->CanModify());

    // The same event with 1 makes the list modifiable.
    KvMessageEvent editable(UM_CHILD_ACTIVATE, {}, 1);
    QCoreApplication::sendEvent(w, &editable);
    QVERIFY(body->list()->CanModify());
    QVERIFY(body->list()->Locate(QStringLiteral("STORENAME"), QStringLiteral("Центральный склад")));
    // This lookup shows the person's post and name joined by ": ".
    QCOMPARE(body->list()->FieldValue(QStringLiteral("L_MatRespPerson")).toString(),
             QStringLiteral("Мастер: Иванов И.И."));
    // Refused because store order 422 points at place 421.
    body->action(QStringLiteral("actDeleteRecord"))->trigger();
    QCOMPARE(m_prompts->texts(),
             QStringList{QStringLiteral("\"Центральный склад\" удалить нельзя, т.к. есть ссылка "
                                        "из приходных ордеров")});

    // A new place entered in the panel; closing asks, Yes saves it.
    body->action(QStringLiteral("actInsertRecord"))->trigger();
    QLineEdit *name = w->findChild<QLineEdit *>(QStringLiteral("edtStoreName"));
    typeText(name, QStringLiteral("Склад №2"));
    // Leaving the box commits the typed name to the row.
    leave(name);
    auto *person = w->findChild<QComboBox *>(QStringLiteral("cbxMatRespPerson"));
    const int petrov = person->findText(QStringLiteral("Инженер: Петров П.П."));
    QVERIFY(petrov >= 0);
    person->setCurrentIndex(petrov);
    // setCurrentIndex does not emit activated, because Qt emits that only for a user's choice. It
    // is emitted by hand so the guide takes the person.
    emit person->activated(petrov);
    // Drops the earlier refusal text, so only the save question is compared below.
    m_prompts->clear();
    m_prompts->answer(Prompts::Yes);
    QVERIFY(w->close());
    child.release(); // deletes itself on close
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Данные изменены, записать?")});
    // 402 is Петров, the person chosen in the combo box.
    QCOMPARE(m_s.value(QStringLiteral("select matrespperson_id from zolt.storageplace where "
                                      "storename = 'Склад №2'"))
                 .toInt(),
             402);
}

void TstGuidesWindows::lookupColumnEditedByDropDown()
{
    onGuide<TfrmCommission>(*m_prompts, [&](TfrmCommission &w) {
        // The caller's commission stays current: no sort, no search on showing.
        QCOMPARE(w.list()->FieldValue(QStringLiteral("COMMISSION_ID")).toInt(), 411);
        // In this grid the lookup joins post and name with a space.
        QCOMPARE(current(w, QStringLiteral("L_Person1")), QStringLiteral("Мастер Иванов И.И."));
        act(w, "actEditRecord")->trigger();
        TKV_DBGridEh *grid = w.body()->grid();
        const QModelIndex index = cell(w, QStringLiteral("L_Person2"));
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto *box = grid->viewport()->findChild<QComboBox *>();
        QVERIFY(box);
        box->setCurrentIndex(box->findText(QStringLiteral("Инженер Петров П.П.")));
        Q_EMIT grid->itemDelegate()->commitData(box); // the cell is left

        pressNav(w, nbPost);
        act(w, "actSelectItem")->trigger();
    });
    // Picked with 411 in mode 1. Choosing after the post answers the same commission.
    QCOMPARE(PickCommission(QVariant::fromValue(qint64(411)), 1).toInt(), 411);
    QCOMPARE(m_s.value(QStringLiteral("select person2_id from zolt.commission where "
                                      "commission_id = 411"))
                 .toInt(),
             402);
}

void TstGuidesWindows::memberChosenInOpenCellSavedByNavigatorPost()
{
    // Unlike lookupColumnEditedByDropDown, no commitData is emitted. The choice exists only in the
    // open combo box when post is pressed.
    onGuide<TfrmCommission>(*m_prompts, [&](TfrmCommission &w) {
        act(w, "actEditRecord")->trigger();
        TKV_DBGridEh *grid = w.body()->grid();
        const QModelIndex index = cell(w, QStringLiteral("L_Person3"));
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto *box = grid->viewport()->findChild<QComboBox *>();
        QVERIFY(box);
        // The member is chosen and the cell is still open when the row is posted.
        box->setCurrentIndex(box->findText(QStringLiteral("Мастер Иванов И.И.")));
        pressNav(w, nbPost);
        QCOMPARE(w.list()->State(), KvDataSetState::Browse);
        QCOMPARE(current(w, QStringLiteral("L_Person3")), QStringLiteral("Мастер Иванов И.И."));
        act(w, "actClose")->trigger();
    });
    // Commission 412 is current. Its third seat changes from 402 (Петров) to 401 (Иванов).
    PickCommission(QVariant::fromValue(qint64(412)), 1);
    QCOMPARE(m_s.value(QStringLiteral("select person3_id from zolt.commission where "
                                      "commission_id = 412"))
                 .toInt(),
             401);
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstGuidesWindows::usedRowsRefusedBeforeTheQuestion_data()
{
    QTest::addColumn<QString>("action");   // the main menu's command
    QTest::addColumn<QString>("deleting"); // the window's delete action
    QTest::addColumn<QString>("key");      // FIELD=value of the row
    QTest::addColumn<QString>("refusal");
    // Each row gives a case name, the command to run, the delete action, the key of the row, and
    // the exact warning expected.
    const auto row = [](const char *name, const char *action, const char *deleting, const char *key,
                        const char *refusal) {
        QTest::newRow(name) << QString::fromLatin1(action) << QString::fromLatin1(deleting)
                            << QString::fromLatin1(key) << QString::fromUtf8(refusal);
    };
    row("the organisation with accounts and staff", "actCompanyGuide", "actDeleteCompany",
        "COMPANY_ID=431",
        "\"Своя фирма\" удалить нельзя, т.к. есть ссылка из справочника банковских счетов");
    row("a bank used by an account", "actBankGuide", "actDeleteRecord", "BANK_ID=432",
        "\"Банк с счетом\" удалить нельзя, т.к. есть ссылка из справочника банковских счетов");
    row("the configured bank account, which is deleted without a question", "actBankAccGuide",
        "actDeleteRecord", "BANKACC_ID=433",
        "\"3012000000433\" удалить нельзя, т.к. есть ссылка из настроек конфигурации");
    row("a member of a commission", "actPersonnelGuide", "actDeleteRecord", "PERSON_ID=435",
        "\"Сидоров С.С.\" удалить нельзя, т.к. есть ссылка из справочника комиссий");
    row("a kind of work used by an invoice", "actKindOfWorkGuide", "actDeleteRecord",
        "KINDOFWORK_ID=434", "\"Монтаж\" удалить нельзя, т.к. есть ссылка из накладных расхода");
}

void TstGuidesWindows::usedRowsRefusedBeforeTheQuestion()
{
    QFETCH(QString, action);
    QFETCH(QString, deleting);
    QFETCH(QString, key);
    QFETCH(QString, refusal);
    // Every data row runs this insert again; "on conflict do nothing" keeps the later runs from
    // failing on duplicate keys. Company 431 owns account 433, which main_cfg also names. Kind of
    // work 434 is used by invoice 434, and person 435 sits in commission 435.
    QVERIFY(m_s.exec(QStringLiteral(
        "insert into zolt.company (company_id, company_name) values (431, 'Своя фирма') "
        "on conflict do nothing;"
        "insert into zolt.bank (bank_id, bank_name, valid_to) values "
        "(432, 'Банк с счетом', date '4712-12-31') on conflict do nothing;"
        "insert into zolt.bankacc (bankacc_id, company_id, bank_id, bankacc, valid_to) values "
        "(433, 431, 432, '3012000000433', date '4712-12-31') on conflict do nothing;"
        "insert into zolt.main_cfg (cfg_id, user_id, company_id, bankacc_id) values "
        "(431, -1, 431, 433) on conflict do nothing;"
        "insert into zolt.kindofwork (kindofwork_id, descr) values (434, 'Монтаж') "
        "on conflict do nothing;"
        "insert into zolt.constrobjinvoice (constrobjinvoice_id, kindofwork_id) values "
        "(434, 434) on conflict do nothing;"
        "insert into zolt.personnel (person_id, company_id, persname, dutypost) values "
        "(435, 0, 'Сидоров С.С.', 'Кладовщик') on conflict do nothing;"
        "insert into zolt.commission (commission_id, person1_id, person2_id, person3_id, "
        "valid_to) values (435, 0, 435, 0, date '4712-12-31') on conflict do nothing")));
    // "BANK_ID=432" splits into the field name and the key, converted with toInt below.
    const QStringList keyParts = key.split(QLatin1Char('='));
    m_prompts->defaultAnswer = Prompts::Yes; // a question would delete
    bool shown = false;
    m_prompts->onDialog([&](QDialog *dialog) {
        auto *guide = qobject_cast<TfrmGuide *>(dialog);
        [&] {
            QVERIFY(guide);
            dialog->show();
            // The row must be found before deleting; otherwise the delete would act on another
            // row.
            QVERIFY(guide->list()->Locate(keyParts[0], keyParts[1].toInt()));
            guide->findChild<QAction *>(deleting)->trigger();
            // Still listed, and still on the server.
            QVERIFY(guide->list()->Locate(keyParts[0], keyParts[1].toInt()));
            shown = true;
        }();
        dialog->reject();
        return dialog->result();
    });
    QVERIFY(KvWindowRegistry::runCommand(action));
    QVERIFY(shown);
    // Exactly one text, the refusal. The confirmation the default Yes would have answered never
    // appears.
    QCOMPARE(m_prompts->texts(), QStringList{refusal});
    QCOMPARE(m_prompts->shown().first().kind, Prompts::Kind::Warning);
}

void TstGuidesWindows::formStartsEditingOnTyping()
{
    std::unique_ptr<KvChildWindow> child(
        KvWindowRegistry::createChildWindow(QStringLiteral("TfrmStorage_Place")));
    auto *w = qobject_cast<TfrmStorage_Place *>(child.get());
    QVERIFY(w);
    w->show();
    // Makes the place list modifiable, as in storagePlacesChildWindow.
    KvMessageEvent editable(UM_CHILD_ACTIVATE, {}, 1);
    QCoreApplication::sendEvent(w, &editable);
    TKV_ClientDataSet *places = w->body()->list();
    QVERIFY(places->Locate(QStringLiteral("STORENAME"), QStringLiteral("Центральный склад")));
    QCOMPARE(places->State(), KvDataSetState::Browse);
    // The panel's boxes take typing at once; the row goes into its edit.
    QLineEdit *notice = w->findChild<QLineEdit *>(QStringLiteral("edtNotice"));
    QVERIFY(!notice->isReadOnly());
    typeText(notice, QStringLiteral("у ворот"));
    // Typing into the panel box moved the row from Browse to Edit without the edit action.
    QCOMPARE(places->State(), KvDataSetState::Edit);
    QCOMPARE(notice->text(), QStringLiteral("у ворот"));
    // Yes answers the save question asked on close.
    m_prompts->answer(Prompts::Yes);
    QVERIFY(w->close());
    child.release(); // deletes itself on close
    // The typed notice is stored on place 421.
    QCOMPARE(m_s.value(QStringLiteral("select notice from zolt.storageplace where "
                                      "storageplace_id = 421"))
                 .toString(),
             QStringLiteral("у ворот"));
}

void TstGuidesWindows::valuesRefusedInRussianWithTheirLabels()
{
    onGuide<TfrmPercentDeduction>(*m_prompts, [&](TfrmPercentDeduction &w) {
        act(w, "actInsertRecord")->trigger();
        QVERIFY(setCell(w, QStringLiteral("DESCR"), QStringLiteral("Налог")));
        // 123456 is outside the range the expected message gives, -99999.9999 to 99999.9999.
        QVERIFY(setCell(w, QStringLiteral("MAINPERCENT"), QStringLiteral("123456")));
        pressNav(w, nbPost);
        // The refused post leaves the row in Insert; cancel then discards it.
        QCOMPARE(w.list()->State(), KvDataSetState::Insert);
        pressNav(w, nbCancel);
        act(w, "actClose")->trigger();
    });
    PickPercentDeduction(QVariant(), 0);
    onGuide<TfrmPersonnel>(*m_prompts, [&](TfrmPersonnel &w) {
        QVERIFY(w.list()->Locate(QStringLiteral("PERSON_ID"), 401));
        act(w, "actEditRecord")->trigger();
        // The date of a passport is chosen in a date editor: typed words cannot reach it.
        TKV_DBGridEh *grid = w.body()->grid();
        const QModelIndex index = cell(w, QStringLiteral("PASSPORTDATE"));
        grid->setCurrentIndex(index);
        grid->edit(index);
        QVERIFY(grid->viewport()->findChild<QDateEdit *>());
        // Words that reach the field all the same are refused naming it.
        QVERIFY(!w.list()
                     ->FieldByName(QStringLiteral("PASSPORTDATE"))
                     ->setValue(QStringLiteral("РОВД Гомеля")));
        pressNav(w, nbCancel);
        act(w, "actClose")->trigger();
    });
    PickPersonnel(QVariant(), 0);
    // Both refusals land in this one prompts object in order: the percent first, then the date.
    QCOMPARE(m_prompts->texts(Prompts::Kind::Error),
             (QStringList{QStringLiteral("Значение поля «% отчисл.» слишком велико: допускается "
                                         "от -99999.9999 до 99999.9999."),
                          QStringLiteral("В поле «Дата» нужно ввести дату: «РОВД Гомеля» не "
                                         "подходит.")}));
}

void TstGuidesWindows::columnsFitTheirTextThenKeepTheUsersWidth_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fixture");
    // The fixture's %1 is filled with the row's text. The inserted row therefore holds exactly the
    // text whose width is measured.
    const auto row = [](const char *name, const char *action, const char *window,
                        const char *field, const QString &text, const QString &fixture) {
        QTest::newRow(name) << QString::fromLatin1(action) << QString::fromLatin1(window)
                            << QString::fromLatin1(field) << text << fixture.arg(text);
    };
    row("bank code", "actBankGuide", "frmBank", "BANK_CODE", QStringLiteral("1530010008"),
        QStringLiteral("insert into zolt.bank (bank_id, bank_code, bank_name) "
                       "values (9431, '%1', 'Банк')"));
    // Two rows open the same bank guide. Removing its settings before each row keeps them
    // independent.
    const QString bankName =
        QStringLiteral("Гомельское областное управление ОАО Белагропромбанк");
    row("bank name", "actBankGuide", "frmBank", "BANK_NAME", bankName,
        QStringLiteral("insert into zolt.bank (bank_id, bank_code, bank_name) "
                       "values (9432, '1', '%1')"));
    row("personnel", "actPersonnelGuide", "frmPersonnel", "PERSNAME",
        QStringLiteral("ЩЕРБАКОВА-ШЛИХТЕНГОЛЬЦ Ж.Ю."),
        QStringLiteral("insert into zolt.personnel (person_id, company_id, persname) "
                       "values (9433, 0, '%1')"));
    row("kind of work", "actKindOfWorkGuide", "frmKindOfWork", "DESCR",
        QStringLiteral("МОНТАЖ ЖЕЛЕЗОБЕТОННЫХ ШАХТ ЩИТ"),
        QStringLiteral("insert into zolt.kindofwork (kindofwork_id, descr) values (9434, '%1')"));
}

// The first open shows the whole text; a width the user drags stays over a refresh and the
// next open.
void TstGuidesWindows::columnsFitTheirTextThenKeepTheUsersWidth()
{
    QFETCH(QString, action);
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, fixture);
    QVERIFY(m_s.exec(fixture));
    // Removes the stored settings group named after the window, so the row starts with no saved
    // column widths.
    QSettings(QSettings::UserScope, QStringLiteral("Tervalon"), QStringLiteral("korvel"))
        .remove(QStringLiteral("Settings/") + window);

    // A width the user might drag to; the test needs it to differ from the fitted width.
    const int dragged = 57;
    int firstWidth = 0;
    int afterRefresh = 0;
    onGuide<TfrmGuide>(*m_prompts, [&](TfrmGuide &w) {
        TKV_DBGridEh *grid = w.body()->grid();
        firstWidth = grid->columnWidth(field);
        grid->horizontalHeader()->resizeSection(grid->columnOf(field), dragged);
        pressNav(w, nbRefresh);
        afterRefresh = grid->columnWidth(field);
        // Closes the guide without choosing, ending the command started below.
        w.reject();
    });
    QVERIFY(KvWindowRegistry::runCommand(action));
    // The first fitted width must exceed the text's pixel width in the application font.
    QVERIFY2(firstWidth > QFontMetrics(QApplication::font()).horizontalAdvance(text),
             qPrintable(QString::number(firstWidth)));
    // A refresh keeps the dragged width instead of fitting the column again.
    QCOMPARE(afterRefresh, dragged);

    int reopened = 0;
    // A second run of the same command must open with the dragged width.
    onGuide<TfrmGuide>(*m_prompts, [&](TfrmGuide &w) {
        reopened = w.body()->grid()->columnWidth(field);
        w.reject();
    });
    QVERIFY(KvWindowRegistry::runCommand(action));
    QCOMPARE(reopened, dragged);
}

// QTEST_MAIN builds the application and runs the private slots in order.
QTEST_MAIN(TstGuidesWindows)
#include "tst_guides_windows.moc"
