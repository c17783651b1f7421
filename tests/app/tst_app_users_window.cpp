// Administration in the shell, driven headless: the users window from the main menu with its
// list, properties, adding from the database accounts and deleting; a new database account;
// the password change of "Сменить пароль"; the structure update and the sign-out after it.

#include "AdminRegistration.h"
#include "AppUsers.h"
#include "AppVars.h"
#include "DbVersion.h"
#include "KV_ClientDataSet.h"
#include "KvWindowRegistry.h"
#include "ScriptedPrompts.h"
#include "SessionHooks.h"
#include "ShellFixture.h"
#include "TestDatabase.h"
#include "dmuDM.h"
#include "dmuRDM.h"
#include "frmuAppUsers.h"
#include "frmuMain.h"
#include "frmuSelectUsers.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

QString role(const QString &name)
{
    // Builds a role name unique to this test process so that runs side by side do not share
    // accounts, e.g. pid 4242 and "ADD" give "KVW4242_ADD"; each name made here is later dropped
    // in cleanupTestCase.
    return QStringLiteral("KVW%1_%2").arg(QCoreApplication::applicationPid()).arg(name);
}

// Fills the three fields of the password dialog and confirms it.
ScriptedPrompts::DialogHandler fillPasswordDialog(const QString &first, const QString &password,
                                                  const QString &confirm, QString *title = nullptr,
                                                  bool *stayedOpen = nullptr)
{
    return [=](QDialog *dialog) {
        if (title)
            *title = dialog->windowTitle();
        dialog->findChild<QLineEdit *>(QStringLiteral("edUserNameOldPassword"))->setText(first);
        dialog->findChild<QLineEdit *>(QStringLiteral("edNewPassword"))->setText(password);
        dialog->findChild<QLineEdit *>(QStringLiteral("edConfirmPassword"))->setText(confirm);
        // The result is reset to Rejected before the click, so afterwards it reads Accepted only
        // if OK really accepted the text, and not because of a value left from an earlier run of
        // the dialog.
        dialog->setResult(QDialog::Rejected);
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        // A refused text keeps the dialog open: the user then gives up with "Отмена".
        if (dialog->result() != QDialog::Accepted && stayedOpen)
            *stayedOpen = true;
        // The handler's return value is what the scripted prompts report as the dialog's outcome,
        // so a refused entry ends as Rejected, the same as a cancel.
        return dialog->result();
    };
}

// What typing does: the text changes as the user edits it, then editing finishes.
void typeNotice(TfrmAppUsers *users, const QString &text)
{
    // setText alone does not emit textEdited, and editingFinished normally comes from focus loss
    // or Return, so both are emitted by hand to reach the window's handlers the way real typing
    // would.
    users->edNotice->setText(text);
    Q_EMIT users->edNotice->textEdited(text);
    Q_EMIT users->edNotice->editingFinished();
}

// Walks the dataset from First to Eof, which leaves the cursor past the last row, so callers
// Locate again before acting on a row; sorting makes the result independent of the list's order.
QStringList logins(TKV_ClientDataSet *users)
{
    QStringList result;
    for (users->First(); !users->Eof(); users->Next())
        result << users->FieldValue(QStringLiteral("LOGIN_NAME")).toString();
    result.sort();
    return result;
}

} // namespace

// Each test signs in through a fresh shell built by ShellFixture, drives the users window or a
// main-menu action, and checks both the scripted prompts' texts and the rows stored in the
// database.
class TstAppUsersWindow : public QObject, private ShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void menuOpensUsersWindow();
    void deleteUser_data();
    void deleteUser();
    void actionsFollowTheAccount_data();
    void actionsFollowTheAccount();
    void addUsersFromAccounts();
    void remarkEditedInProperties();
    void newDbAccount_data();
    void newDbAccount();
    void changePassword_data();
    void changePassword();
    void structureUpdateThenSignOut();

private:
    void signIn(const QString &user, const QString &password);
    TfrmAppUsers *openUsers();
    void makeAccount(const QString &login, const QString &password);
    // Read through the owner's own connection, so it shows what the application has committed and
    // not the shell's cached rows.
    QVariant stored(const QString &sql) const { return m_db.valueAsOwner(sql); }

    TestDatabase m_db;
    // Holds the connection file and the settings file handed to each shell.
    QTemporaryDir m_dir;
    // Roles created on the server during the run, kept so that cleanupTestCase can drop them.
    QStringList m_roles;
    // Counts changePassword rows, so that every row gets its own account and no row meets a
    // password that an earlier row changed.
    int m_cases = 0;
};

void TstAppUsersWindow::initTestCase()
{
    QVERIFY2(m_db.isValid(), qPrintable(m_db.error()));
    // The connection file must be written before any shell starts, because signIn passes its path
    // to showShell.
    QVERIFY(!m_db.writeUdl(m_dir.filePath(QStringLiteral("CONNECTIONS")), QStringLiteral("DEMO"))
                 .isEmpty());
    // Registers the administration windows once, before any shell opens them from the menu.
    RegisterAdminWindows();
}

void TstAppUsersWindow::init()
{
    // Removing saved settings makes every test start the shell without what an earlier test left
    // behind.
    QFile::remove(m_dir.filePath(QStringLiteral("settings.xml")));
    // Every test starts from the same four users; OLDONE's VALID_TO is yesterday, so it has
    // expired and the expected lists leave it out.
    QVERIFY(m_db.execAsOwner(QStringLiteral(
        "delete from zolt.MAIN_CFG; delete from zolt.APP_USER; "
        "insert into zolt.APP_USER (USER_ID, STATUS_ID, LOGIN_NAME, VALID_TO, NOTICE) values "
        "(7, 1, 'DEMO', DATE '4712-12-31', 'демо'), (8, 1, 'SYSTEM', DATE '4712-12-31', null), "
        "(9, 1, 'ZOLT', DATE '4712-12-31', 'владелец'), "
        "(10, 1, 'OLDONE', current_date - 1, null)")));
    // A new prompt script per test, so answers and recorded texts never carry over between tests.
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void TstAppUsersWindow::cleanup()
{
    closeShell();
}

void TstAppUsersWindow::cleanupTestCase()
{
    // Inner double quotes are doubled to form a quoted identifier, e.g. a"b becomes "a""b"; IF
    // EXISTS covers names recorded whose creation was refused.
    for (const QString &name : std::as_const(m_roles))
        m_db.execAsOwner(QStringLiteral("DROP ROLE IF EXISTS \"%1\"")
                             .arg(QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
}

void TstAppUsersWindow::signIn(const QString &user, const QString &password)
{
    showShell(m_dir.filePath(QStringLiteral("CONNECTIONS")),
              m_dir.filePath(QStringLiteral("settings.xml")), signInAs(user, password));
    // The connection completes through the event loop, so the checks poll until it is up and the
    // title shows the connection name.
    QTRY_VERIFY(m_dm->IsDatabaseConnected());
    QTRY_COMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
}

TfrmAppUsers *TstAppUsersWindow::openUsers()
{
    m_main->action(QStringLiteral("actAppUsers"))->trigger();
    // Returns the first child window holding a TfrmAppUsers, or nullptr when the action opened
    // none; every caller checks for that.
    for (QMdiSubWindow *sub : m_main->childWindows()) {
        if (auto *users = qobject_cast<TfrmAppUsers *>(sub->widget()))
            return users;
    }
    return nullptr;
}

void TstAppUsersWindow::makeAccount(const QString &login, const QString &password)
{
    // The name is recorded before the attempt, so the role is dropped at the end even if a later
    // step fails.
    m_roles << login;
    KvSession owner;
    // Creating a server account needs the schema owner, so it runs on a separate session opened as
    // ZOLT.
    QVERIFY(owner.open(m_db.params(QStringLiteral("ZOLT"), TestDatabase::ownerPassword())));
    QString error;
    QVERIFY2(CreateDbUser(owner, login, password, &error), qPrintable(error));
}

void TstAppUsersWindow::menuOpensUsersWindow()
{
    signIn(QStringLiteral("DEMO"), QStringLiteral("vyrt"));
    // The signed-in user's own row is open for the session.
    QVERIFY(m_dm->cdsAppUser()->Active());
    QCOMPARE(m_dm->cdsAppUser()->FieldValue(QStringLiteral("USER_ID")).toInt(), 7);
    QVERIFY(m_main->action(QStringLiteral("actAppUsers"))->isEnabled());
    QVERIFY(m_main->action(QStringLiteral("actChangePassword"))->isEnabled());
    QVERIFY(m_main->action(QStringLiteral("actCorrectData"))->isEnabled());

    TfrmAppUsers *users = openUsers();
    QVERIFY(users);
    QCOMPARE(users->windowTitle(), QStringLiteral("Список пользователей"));
    QCOMPARE(users->objectName(), QStringLiteral("frmAppUsers"));
    // OLDONE is missing because its validity has ended, which shows the list holds only users
    // still valid.
    QCOMPARE(logins(users->cdsAppUsers()), (QStringList{"DEMO", "SYSTEM", "ZOLT"}));
    QVERIFY(users->actNewUser->isEnabled());
    // logins left the cursor at the end, so a row is located before the delete action's state is
    // checked.
    QVERIFY(users->cdsAppUsers()->Locate(QStringLiteral("LOGIN_NAME"), QStringLiteral("SYSTEM")));
    QVERIFY(users->actDelUser->isEnabled());
    QCOMPARE(users->actNewUser->shortcut(), QKeySequence(Qt::Key_Insert));
    // The tool bar's fuller names; the menu keeps the actions' captions.
    auto *bar = users->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    QVERIFY(bar);
    auto buttonText = [bar](QAction *a) {
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
        return button ? button->text() : QString();
    };
    QCOMPARE(buttonText(users->actNewSystemUser),
             QStringLiteral("Добавить нового пользователя системной БД"));
    QCOMPARE(buttonText(users->actNewUser), QStringLiteral("Добавить пользователя системы"));
    QCOMPARE(users->actNewUser->text(), QStringLiteral("Добавить пользователя "));

    // Opened read-only: no adding or deleting.
    m_main->OpenChildWindow(QStringLiteral("TfrmAppUsers"), 0);
    QVERIFY(!users->actNewUser->isEnabled());
    QVERIFY(!users->actDelUser->isEnabled());
    QVERIFY(users->cdsAppUsers()->ReadOnly());
}

void TstAppUsersWindow::deleteUser_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("left");

    const QStringList all{"DEMO", "SYSTEM", "ZOLT"};
    // SYSTEM is refused with a message before any question; the signed-in owner's own row is
    // refused without any message; for DEMO the answer decides whether the row goes.
    QTest::newRow("SYSTEM") << "SYSTEM" << int(Prompts::Yes)
                            << QStringList{"Пользователя \"SYSTEM\" удалить нельзя"} << all;
    QTest::newRow("ZOLT, the signed-in user") << "ZOLT" << int(Prompts::Yes) << QStringList{}
                                              << all;
    QTest::newRow("DEMO, answered No")
        << "DEMO" << int(Prompts::No) << QStringList{"Удалять запись? DEMO"} << all;
    QTest::newRow("DEMO, answered Yes")
        << "DEMO" << int(Prompts::Yes) << QStringList{"Удалять запись? DEMO"}
        << QStringList{"SYSTEM", "ZOLT"};
}

void TstAppUsersWindow::deleteUser()
{
    QFETCH(QString, login);
    QFETCH(int, answer);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, left);
    // Signs in as the owner, since only an account not on its own row may delete, as
    // actionsFollowTheAccount shows.
    signIn(QStringLiteral("ZOLT"), TestDatabase::ownerPassword());
    TfrmAppUsers *users = openUsers();
    QVERIFY(users);
    QVERIFY(users->cdsAppUsers()->Locate(QStringLiteral("LOGIN_NAME"), login));
    // Clearing here keeps texts shown during sign-in out of the comparison.
    m_prompts->clear();
    m_prompts->answer(Prompts::Answer(answer));
    users->actDelUser->trigger();
    QCOMPARE(m_prompts->texts(), shown);
    QCOMPARE(logins(users->cdsAppUsers()), left);
    // Ordering inside string_agg matches the sorted expected list, and only users still valid are
    // counted, so expired OLDONE never appears and a deleted user must no longer be valid.
    QCOMPARE(stored(QStringLiteral("select string_agg(LOGIN_NAME, ' ' order by LOGIN_NAME) from "
                                   "zolt.APP_USER where VALID_TO > current_date"))
                 .toString(),
             left.join(QLatin1Char(' ')));
}

void TstAppUsersWindow::actionsFollowTheAccount_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("mayCreate");
    QTest::addColumn<bool>("mayDelete");
    // Creating server accounts follows the account (only the owner may), while deleting follows
    // the row (no one may delete their own).
    QTest::newRow("DEMO on its own row") << "DEMO" << "DEMO" << false << false;
    QTest::newRow("DEMO on another user") << "DEMO" << "SYSTEM" << false << true;
    QTest::newRow("owner on its own row") << "ZOLT" << "ZOLT" << true << false;
    QTest::newRow("owner on another user") << "ZOLT" << "DEMO" << true << true;
}

void TstAppUsersWindow::actionsFollowTheAccount()
{
    QFETCH(QString, account);
    QFETCH(QString, row);
    QFETCH(bool, mayCreate);
    QFETCH(bool, mayDelete);
    signIn(account, account == QLatin1String("DEMO") ? QStringLiteral("vyrt")
                                                     : TestDatabase::ownerPassword());
    TfrmAppUsers *users = openUsers();
    QVERIFY(users);
    QVERIFY(users->cdsAppUsers()->Locate(QStringLiteral("LOGIN_NAME"), row));
    QCOMPARE(users->actNewSystemUser->isEnabled(), mayCreate);
    QCOMPARE(users->actNewSystemUser->toolTip().startsWith(QStringLiteral("Недоступно: ")),
             !mayCreate);
    QCOMPARE(users->actDelUser->isEnabled(), mayDelete);
    QCOMPARE(users->actDelUser->toolTip(),
             mayDelete ? QStringLiteral("Удалить пользователя")
                       : QStringLiteral("Недоступно: нельзя удалить пользователя, под именем "
                                        "которого выполнен вход"));
    // Triggered anyway (a shortcut held down): nothing is asked, nothing is done.
    m_prompts->clear();
    // Any question would be answered Yes, so an empty log proves that no question was asked, not
    // that it was declined.
    m_prompts->defaultAnswer = Prompts::Yes;
    // Taken before either trigger, so that a dialog opened by the create action shows as a changed
    // count.
    const int dialogsBefore = m_prompts->dialogsRun;
    if (!mayDelete) {
        users->actDelUser->trigger();
        QVERIFY(m_prompts->texts().isEmpty());
        QCOMPARE(logins(users->cdsAppUsers()), (QStringList{"DEMO", "SYSTEM", "ZOLT"}));
    }
    if (!mayCreate) {
        users->actNewSystemUser->trigger();
        QCOMPARE(m_prompts->dialogsRun, dialogsBefore); // no account dialog offered
    }
}

void TstAppUsersWindow::addUsersFromAccounts()
{
    const QString account = role(QStringLiteral("ADD"));
    makeAccount(account, QStringLiteral("secret1"));
    signIn(QStringLiteral("ZOLT"), TestDatabase::ownerPassword());
    TfrmAppUsers *users = openUsers();
    QVERIFY(users);
    bool offered = false;
    bool demoOffered = true;
    QString title;
    // Any dialog other than the selection dialog is rejected; the selection is rejected too if the
    // new account is not offered or the chosen list is not empty at the start, so a wrong offer
    // never adds a row.
    m_prompts->onDialog([&](QDialog *dialog) {
        auto *select = qobject_cast<TfrmSelectUsers *>(dialog);
        if (!select)
            return int(QDialog::Rejected);
        title = select->windowTitle();
        offered = !select->lstAvailable->findItems(account, Qt::MatchExactly).isEmpty();
        demoOffered =
            !select->lstAvailable->findItems(QStringLiteral("DEMO"), Qt::MatchExactly).isEmpty();
        if (!offered || select->lstChosen->count() != 0)
            return int(QDialog::Rejected);
        // Selecting the item and pressing the include button moves it into the chosen list, which
        // is what acceptance adds as users.
        select->lstAvailable->findItems(account, Qt::MatchExactly).first()->setSelected(true);
        select->btnInclude->click();
        return int(QDialog::Accepted);
    });
    users->actNewUser->trigger();
    QCOMPARE(title, QStringLiteral("Выбор пользователей"));
    QVERIFY(offered);
    QVERIFY(!demoOffered); // a current user already
    QCOMPARE(logins(users->cdsAppUsers()), (QStringList{"DEMO", account, "SYSTEM", "ZOLT"}));
    // The new user is stored with STATUS_ID 1, the same status as the users seeded in init.
    QCOMPARE(stored(QStringLiteral("select STATUS_ID from zolt.APP_USER where LOGIN_NAME = '%1'")
                        .arg(account))
                 .toInt(),
             1);
}

void TstAppUsersWindow::remarkEditedInProperties()
{
    signIn(QStringLiteral("ZOLT"), TestDatabase::ownerPassword());
    TfrmAppUsers *users = openUsers();
    QVERIFY(users);
    TKV_ClientDataSet *list = users->cdsAppUsers();
    QVERIFY(list->Locate(QStringLiteral("LOGIN_NAME"), QStringLiteral("DEMO")));
    // The properties page (index 1) opens with the row already in Edit state and Cancel disabled
    // until something is typed.
    users->actUserProperties->trigger();
    QCOMPARE(users->pages->currentIndex(), 1);
    QCOMPARE(users->edLoginName->text(), QStringLiteral("DEMO"));
    QVERIFY(users->edLoginName->isReadOnly());
    QCOMPARE(list->State(), KvDataSetState::Edit);
    QVERIFY(!users->btnPropCancel->isEnabled());

    // Cancelled: the remark as it was, the row in edit state again.
    typeNotice(users, QStringLiteral("не то"));
    QVERIFY(users->btnPropCancel->isEnabled());
    // Cancel restores the stored remark and puts the row back into Edit, so the user can go on
    // editing on the same page.
    users->btnPropCancel->click();
    QCOMPARE(users->edNotice->text(), QStringLiteral("демо"));
    QCOMPARE(list->State(), KvDataSetState::Edit);

    typeNotice(users, QStringLiteral("Бухгалтер"));
    // OK posts and saves the remark and returns to the list page (index 0).
    users->btnPropOk->click();
    QCOMPARE(users->pages->currentIndex(), 0);
    QCOMPARE(
        stored(QStringLiteral("select NOTICE from zolt.APP_USER where USER_ID = 7")).toString(),
        QStringLiteral("Бухгалтер"));
    // The signed-in user's own row is not touched.
    QCOMPARE(
        stored(QStringLiteral("select NOTICE from zolt.APP_USER where USER_ID = 9")).toString(),
        QStringLiteral("владелец"));
    // After the save the cursor is still on DEMO.
    QCOMPARE(list->FieldValue(QStringLiteral("LOGIN_NAME")).toString(), QStringLiteral("DEMO"));
}

void TstAppUsersWindow::newDbAccount_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("shown");

    const QString fresh = role(QStringLiteral("NEW"));
    // The login is given in lower case, while the message and the server role are expected in
    // upper case, so the window upper-cases the name.
    QTest::newRow("registered") << fresh.toLower() << "secret1"
                                << "secret1" << true
                                << QStringLiteral("Пользователь %1 зарегистрирован").arg(fresh);
    // A short password and a password equal to the login (ignoring case) are both expected to end
    // with the same refusal text.
    QTest::newRow("password abc") << role(QStringLiteral("ABC")) << "abc"
                                  << "abc" << false << "Пароль не подтвержден";
    QTest::newRow("password is the login")
        << role(QStringLiteral("SAME")) << role(QStringLiteral("same")).toLower()
        << role(QStringLiteral("same")).toLower() << false << "Пароль не подтвержден";
    // The login holds a double quote and a semicolon, and LoginNameRefusal gives the text expected
    // for it; the DEMO role must survive this row.
    const QString injection = QStringLiteral("x\"; drop role \"DEMO\"; --");
    QTest::newRow("quote in the login") << injection << "secret1"
                                        << "secret1" << false << LoginNameRefusal(injection);
}

void TstAppUsersWindow::newDbAccount()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(bool, created);
    QFETCH(QString, shown);
    if (created)
        m_roles << login.toUpper();
    signIn(QStringLiteral("ZOLT"), TestDatabase::ownerPassword());
    TfrmAppUsers *users = openUsers();
    QVERIFY(users);
    QString title;
    m_prompts->clear();
    bool stayedOpen = false;
    // The same handler fills the three fields: the login here, and the old password in
    // changePassword.
    m_prompts->onDialog(fillPasswordDialog(login, password, confirm, &title, &stayedOpen));
    users->actNewSystemUser->trigger();
    QCOMPARE(title, QStringLiteral("Новый пользователь.."));
    QCOMPARE(m_prompts->texts(), QStringList{shown});
    // A refusal keeps the dialog open, and the handler then ends it as Rejected; a success closes
    // it.
    QCOMPARE(stayedOpen, !created); // a refusal is said in the dialog, which stays open
    // Single quotes are doubled for the SQL literal; this count of 0 for the quoted login and the
    // DEMO count below show the text was never run as statements.
    QCOMPARE(stored(QStringLiteral("select count(*) from pg_roles where rolname = '%1'")
                        .arg(login.toUpper().replace(QLatin1Char('\''), QStringLiteral("''"))))
                 .toInt(),
             created ? 1 : 0);
    QCOMPARE(stored(QStringLiteral("select count(*) from pg_roles where rolname = 'DEMO'")).toInt(),
             1);
    if (created) {
        KvSession account;
        // A new session opened with the chosen password proves the account works on the server.
        QVERIFY(account.open(m_db.params(login.toUpper(), password)));
    }
}

void TstAppUsersWindow::changePassword_data()
{
    QTest::addColumn<QString>("oldTyped");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirm");
    // readOnly makes the application's own session read-only, so the server refuses the password
    // change.
    QTest::addColumn<bool>("readOnly"); // the server refuses the change
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("passwordAfter");

    QTest::newRow("changed") << "First1"
                             << "Second2"
                             << "Second2" << false << "Пароль заменен"
                             << "Second2";
    // The old password is checked with case, so typing it in capitals is refused.
    QTest::newRow("old password in other case") << "FIRST1"
                                                << "Second2"
                                                << "Second2" << false
                                                << "Прежний пароль введен неверно"
                                                << "First1";
    QTest::newRow("confirmation differs") << "First1"
                                          << "Second2"
                                          << "second2" << false << "Пароль не подтвержден"
                                          << "First1";
    QTest::newRow("refused by the server")
        << "First1"
        << "Second2"
        << "Second2" << true << "Ошибка изменения пароля пользователя"
        << "First1";
}

void TstAppUsersWindow::changePassword()
{
    QFETCH(QString, oldTyped);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirm);
    QFETCH(bool, readOnly);
    QFETCH(QString, shown);
    QFETCH(QString, passwordAfter);
    // A new account per row, e.g. the second row makes role("PW2").
    const QString account = role(QStringLiteral("PW%1").arg(++m_cases));
    makeAccount(account, QStringLiteral("First1"));
    signIn(account, QStringLiteral("First1"));
    if (readOnly) {
        // The setting affects later transactions, so the commit ends the current one before the
        // change is tried.
        QVERIFY(
            m_dmr->ExecSql(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")));
        QVERIFY(m_dmr->CommitWork());
    }
    QString title;
    m_prompts->clear();
    bool stayedOpen = false;
    m_prompts->onDialog(fillPasswordDialog(oldTyped, newPassword, confirm, &title, &stayedOpen));
    m_main->action(QStringLiteral("actChangePassword"))->trigger();
    QCOMPARE(title, QStringLiteral("Смена пароля доступа.."));
    // The dialog stays open only when it refuses the text itself (wrong old password, differing
    // confirmation); success and a server refusal both close it.
    QCOMPARE(stayedOpen, passwordAfter != newPassword && !readOnly);
    QStringList firstLines;
    // Only the first line of each message is compared, since text after the first newline is not
    // fixed by the test.
    for (const QString &text : m_prompts->texts())
        firstLines << text.section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(firstLines, QStringList{shown});
    // LogonPassword is the password the shell keeps for the session; it changes only on success.
    QCOMPARE(LogonPassword, passwordAfter);
    KvSession again;
    // A separate session opened with the expected password checks the server's state, not only the
    // shell's.
    QVERIFY(again.open(m_db.params(account, passwordAfter)));
    // A refused change leaves the old password good for a second attempt.
    if (readOnly) {
        // With writing allowed again, a retry with the old password has to succeed, so the refused
        // attempt changed nothing.
        QVERIFY(m_dmr->ExecSql(
            QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE")));
        QVERIFY(m_dmr->CommitWork());
        m_prompts->clear();
        m_prompts->onDialog(fillPasswordDialog(QStringLiteral("First1"), newPassword, confirm));
        m_main->action(QStringLiteral("actChangePassword"))->trigger();
        QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Пароль заменен")});
        QCOMPARE(LogonPassword, newPassword);
    }
}

void TstAppUsersWindow::structureUpdateThenSignOut()
{
    // The version table is replaced by one with only a MODULEVERSION column, readable by ddl, so
    // the version check at sign-in warns and the structure update has work to do.
    QVERIFY(m_db.execAsOwner(QStringLiteral(
        "DROP TABLE zolt.DB_VERSION; CREATE TABLE zolt.DB_VERSION (MODULEVERSION varchar(20)); "
        "GRANT SELECT ON zolt.DB_VERSION TO ddl")));
    signIn(QStringLiteral("DEMO"), QStringLiteral("vyrt"));
    QCOMPARE(m_prompts->texts(Prompts::Kind::Info), QStringList{DbVersionWarningText()});
    // A window is opened so that the later steps can show whether the session and its windows
    // survive.
    openUsers();
    QVERIFY(!m_main->childWindows().isEmpty());

    // The owner's password dialog cancelled: nothing happens.
    m_prompts->clear();
    // Rejecting the owner's password dialog must leave the session, its windows and the prompt log
    // untouched.
    m_prompts->onDialog([](QDialog *) { return int(QDialog::Rejected); });
    m_main->action(QStringLiteral("actCorrectData"))->trigger();
    QCOMPARE(m_prompts->texts(), QStringList{});
    QVERIFY(!m_main->childWindows().isEmpty());
    QVERIFY(m_dm->IsDatabaseConnected());

    // A wrong owner password: said as such, and the session goes on with its windows.
    m_prompts->clear();
    // The dialog is accepted with a wrong owner password, which must give the error text while the
    // user stays signed in.
    m_prompts->onDialog([](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("edOwnerPassword"))
            ->setText(QStringLiteral("wrong"));
        return int(QDialog::Accepted);
    });
    m_main->action(QStringLiteral("actCorrectData"))->trigger();
    const QStringList errors = m_prompts->texts(Prompts::Kind::Error);
    QVERIFY(!errors.isEmpty());
    QCOMPARE(errors.first(), QStringLiteral("Пароль владельца схемы ZOLT неверен. Структура "
                                            "данных не обновлена, работа продолжается."));
    QVERIFY(!m_main->childWindows().isEmpty());
    QVERIFY(m_dm->IsDatabaseConnected());
    QCOMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));

    m_prompts->clear();
    m_prompts->onDialog([](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("edOwnerPassword"))
            ->setText(TestDatabase::ownerPassword());
        return int(QDialog::Accepted);
    });
    // With the right owner password the update runs and reports the steps it performed.
    m_main->action(QStringLiteral("actCorrectData"))->trigger();
    QCOMPARE(m_prompts->texts(),
             QStringList{QStringLiteral("Структура БД обновлена (выполнены шаги 1, 2).")});
    // Signed out after it; the user signs in again under the own account, without warning.
    QVERIFY(!m_dm->IsDatabaseConnected());
    QCOMPARE(LogonUserName, QStringLiteral("DEMO"));
    // The rebuilt table now has MODULE_ID and DB_VERSION columns, holding module 2 and the
    // program's own stamp.
    QCOMPARE(stored(QStringLiteral("select MODULE_ID || ':' || DB_VERSION from zolt.DB_VERSION"))
                 .toString(),
             QStringLiteral("2:") + DbVersion::ProgramStamp());
    m_prompts->clear();
    m_prompts->onDialog(signInAs(QStringLiteral("DEMO"), QStringLiteral("vyrt")));
    // Connecting again after the update must not repeat the version warning, since the structure
    // now matches.
    m_main->action(QStringLiteral("FileDatabaseConnect"))->trigger();
    QVERIFY(m_dm->IsDatabaseConnected());
    QCOMPARE(m_prompts->texts(Prompts::Kind::Info), QStringList{});
}

QTEST_MAIN(TstAppUsersWindow)
#include "tst_app_users_window.moc"
