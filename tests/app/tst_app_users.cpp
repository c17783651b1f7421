// Application users, database accounts and passwords against the real server: the accounts
// offered, adding and deleting users, new accounts and their checks, password changes.

#include "AppUsers.h"
#include "AppVars.h"
#include "ScriptedPrompts.h"
#include "SessionThread.h"
#include "TestDatabase.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

// Role names are cluster-wide: each run of this program has its own.
QString role(const QString &name)
{
    // For process 4321 and "GONE" this gives "KVT4321_GONE". The name is upper case because
    // lower-case roles are not offered as accounts.
    return QStringLiteral("KVT%1_%2").arg(QCoreApplication::applicationPid()).arg(name);
}

// Doubles embedded quotes and wraps the name in quotes, so a"b becomes "a""b". The name is taken
// by value because replace changes it in place.
QString quotedRole(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

// These tests need a live server through TestDatabase. Each test opens an owner session in init
// and closes it in cleanup. Every login made with createAccount is collected in m_roles and
// dropped once, after the last test.
class TstAppUsers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void sysUsersListLeavesOutCurrentUsers();
    void addAndDeleteUser();
    void addedUserGetsNextId();
    void twoAdministratorsAddAtOnce();
    void newAccountChecks_data();
    void newAccountChecks();
    void loginWithQuotesIsHarmless();
    void passwordIsQuotedNotSpliced();
    void protectedLogins_data();
    void protectedLogins();
    void changePasswordAndSignInWithIt();
    void oldPasswordCheckIsCaseSensitive_data();
    void oldPasswordCheckIsCaseSensitive();
    void refusedChangeKeepsOldPassword();

private:
    bool signIn(KvSession &session, const QString &user, const QString &password) const;
    // A new account made by the owner's session (which may create roles).
    void createAccount(const QString &login, const QString &password);
    QVariant value(const QString &sql) const { return m_db.valueAsOwner(sql); }

    TestDatabase m_db;
    KvSession m_owner;
    QStringList m_roles;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

// If the test database cannot be reached, this stops the whole run with its error. Otherwise
// InitAppVars gives the globals their start values before any session opens.
void TstAppUsers::initTestCase()
{
    QVERIFY2(m_db.isValid(), qPrintable(m_db.error()));
    InitAppVars(QStringLiteral("/nowhere/bin"));
}

void TstAppUsers::init()
{
    m_prompts = std::make_unique<ScriptedPrompts>();
    // Every test starts with a session signed in as ZOLT, the schema owner, who is allowed to
    // create roles.
    QVERIFY(signIn(m_owner, QStringLiteral("ZOLT"), TestDatabase::ownerPassword()));
}

void TstAppUsers::cleanup()
{
    m_owner.close();
    m_prompts.reset();
}

// IF EXISTS keeps a role whose creation never happened from failing the cleanup.
void TstAppUsers::cleanupTestCase()
{
    for (const QString &name : std::as_const(m_roles))
        m_db.execAsOwner(QStringLiteral("DROP ROLE IF EXISTS %1").arg(quotedRole(name)));
}

bool TstAppUsers::signIn(KvSession &session, const QString &user, const QString &password) const
{
    return session.open(m_db.params(user, password));
}

void TstAppUsers::createAccount(const QString &login, const QString &password)
{
    // The login is recorded before creation is tried, so it is dropped even if CreateDbUser fails
    // part way.
    m_roles << login;
    QString error;
    QVERIFY2(CreateDbUser(m_owner, login, password, &error), qPrintable(error));
}

void TstAppUsers::sysUsersListLeavesOutCurrentUsers()
{
    const QString login = role(QStringLiteral("OFFERED"));
    createAccount(login, QStringLiteral("secret1"));
    QStringList list;
    QVERIFY(GetSysUsersList(m_owner, list));
    QVERIFY(list.contains(login));
    QVERIFY(list.contains(QStringLiteral("DEMO")));
    // Roles that cannot sign in (ddl) and lower-case roles are no accounts of the program.
    QVERIFY(!list.contains(QStringLiteral("ddl")));
    QVERIFY(!list.contains(QStringLiteral("postgres")));
    // The schema owner is never offered, user or not, and cannot be added by hand.
    QVERIFY(!list.contains(QStringLiteral("ZOLT")));
    QString refusal;
    // The lower-case "zolt" is refused as well, and the message names ZOLT in upper case.
    QVERIFY(!AddAppUser(m_owner, QStringLiteral("zolt"), &refusal));
    QCOMPARE(refusal, QStringLiteral("Учетная запись ZOLT не может быть пользователем системы"));

    // Once added, the login is a current user and leaves the offered list, while DEMO stays in it.
    QVERIFY(AddAppUser(m_owner, login));
    QVERIFY(GetSysUsersList(m_owner, list));
    QVERIFY(!list.contains(login));
    QVERIFY(list.contains(QStringLiteral("DEMO")));
    // Adding it again gives no second current row.
    QString error;
    QVERIFY2(AddAppUser(m_owner, login, &error), qPrintable(error));
    // The second add reports success, yet the count shows that only one row exists for the login.
    QCOMPARE(
        value(
            QStringLiteral("select count(*) from zolt.APP_USER where LOGIN_NAME = '%1'").arg(login))
            .toInt(),
        1);

    // A session that was never opened makes both calls return false.
    KvSession closed;
    QVERIFY(!GetSysUsersList(closed, list));
    QVERIFY(!AddAppUser(closed, login));
}

void TstAppUsers::addAndDeleteUser()
{
    const QString login = role(QStringLiteral("GONE"));
    // The login is added in lower case, but the lookup uses the upper-case form, so names are
    // stored upper-cased. The new row has status 1, today's date as CREATED and 31/12/4712 as
    // VALID_TO.
    QVERIFY(AddAppUser(m_owner, login.toLower()));
    const QVariant id = value(
        QStringLiteral("select USER_ID from zolt.APP_USER where LOGIN_NAME = '%1'").arg(login));
    QVERIFY(id.isValid());
    QCOMPARE(value(QStringLiteral("select concat_ws('|', STATUS_ID, CREATED = current_date, "
                                  "to_char(VALID_TO, 'DD/MM/YYYY')) from zolt.APP_USER "
                                  "where USER_ID = %1")
                       .arg(id.toInt()))
                 .toString(),
             QStringLiteral("1|t|31/12/4712"));

    // Rows keyed by the user in the four tables, and a working configuration.
    const QString fill = QStringLiteral(
        "insert into zolt.MAIN_CFG (CFG_ID, USER_ID) values (900, %1);"
        "insert into zolt.CONSTROBJECT (CONSTROBJECT_ID, CONSTROBJECT_NAME, CONSTROBJTYPE_ID) "
        "values (900, 'x', 0);"
        "insert into zolt.TMP_CONSTROBJLST (CONSTROBJECT_ID, USER_ID) values (900, %1);"
        "insert into zolt.EVENTLOG (EVENTLOG_ID, USER_ID, EVENT_INFO) values (900, %1, 'x');"
        "insert into zolt.GROUP_USR (GROUP_ID, DESCR) values (900, 'x');"
        "insert into zolt.USRGR_LST (GROUP_ID, USER_ID) values (900, %1);"
        "insert into zolt.TSK_OPERATION (OPERAT_ID, NOTICE) values (900, 'x');"
        "insert into zolt.USROPER_LST (USER_ID, OPERAT_ID) values (%1, 900)");
    // The fixed key 900 ties every inserted row to this test.
    QVERIFY(m_db.execAsOwner(fill.arg(id.toInt())));

    QString error;
    // Deletion removes the user's rows in APP_USER and the four keyed tables. The MAIN_CFG row
    // survives with its USER_ID, and the test removes it itself so the key 900 is free again.
    QVERIFY2(DeleteAppUser(m_owner, id.toLongLong(), &error), qPrintable(error));
    for (const char *table :
         {"APP_USER", "TMP_CONSTROBJLST", "EVENTLOG", "USRGR_LST", "USROPER_LST"}) {
        QCOMPARE(value(QStringLiteral("select count(*) from zolt.%1 where USER_ID = %2")
                           .arg(QLatin1String(table))
                           .arg(id.toInt()))
                     .toInt(),
                 0);
    }
    QCOMPARE(value(QStringLiteral("select USER_ID from zolt.MAIN_CFG where CFG_ID = 900")).toInt(),
             id.toInt());
    QVERIFY(m_db.execAsOwner(QStringLiteral("delete from zolt.MAIN_CFG where CFG_ID = 900")));
}

// An expired row with id 700 is inserted first. The new user must get an id above it that is also
// the maximum, so expired rows still count when the next id is chosen.
void TstAppUsers::addedUserGetsNextId()
{
    QVERIFY(m_db.execAsOwner(QStringLiteral(
        "insert into zolt.APP_USER (USER_ID, LOGIN_NAME, VALID_TO) values (700, 'OLD', "
        "current_date - 1)")));
    const QString login = role(QStringLiteral("NEXT"));
    // Inside an open unit of another operation the new row joins it.
    {
        // AddAppUser does not commit on its own inside an open unit. Its row becomes visible only
        // when work.commit() succeeds.
        KvUnitOfWork work(m_owner);
        QVERIFY(AddAppUser(m_owner, login));
        QVERIFY(work.commit());
    }
    QCOMPARE(
        value(
            QStringLiteral("select USER_ID from zolt.APP_USER where LOGIN_NAME = '%1'").arg(login))
            .toInt(),
        value(QStringLiteral("select max(USER_ID) from zolt.APP_USER")).toInt());
    QVERIFY(
        value(
            QStringLiteral("select USER_ID from zolt.APP_USER where LOGIN_NAME = '%1'").arg(login))
            .toInt() > 700);
}

// Each SessionThread holds its own owner session on its own thread, so the two additions can
// really overlap.
void TstAppUsers::twoAdministratorsAddAtOnce()
{
    const ConnectionParams owner =
        m_db.params(QStringLiteral("ZOLT"), TestDatabase::ownerPassword());
    const QString first = role(QStringLiteral("FIRST"));
    const QString second = role(QStringLiteral("SECOND"));
    SessionThread one(owner);
    SessionThread two(owner);
    // The first administrator's row is added in a unit of work not yet committed.
    std::unique_ptr<KvUnitOfWork> unit;
    // call runs the function on thread one and waits for its result. The unit of work is made on
    // that thread, stays open, and must also be destroyed there.
    QVERIFY(one.call([&](KvSession &s) {
        unit = std::make_unique<KvUnitOfWork>(s);
        return AddAppUser(s, first);
    }));
    // The second waits for it instead of taking the same key.
    std::future<bool> added = two.post([&](KvSession &s) { return AddAppUser(s, second); });
    // post returns at once with a future. After 300 ms the second addition must still be waiting,
    // blocked by the first one's uncommitted unit.
    QCOMPARE(added.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    QVERIFY(one.call([&](KvSession &) { return unit->commit(); }));
    // Once the first unit commits, the second addition finishes and succeeds.
    QVERIFY(added.get());
    one.call([&](KvSession &) {
        unit.reset();
        return true;
    });
    // Ordered by USER_ID, the first login has the lower id and the second follows it, so no key
    // was taken twice.
    QCOMPARE(value(QStringLiteral("select string_agg(LOGIN_NAME, ' ' order by USER_ID) from "
                                  "zolt.APP_USER where LOGIN_NAME in ('%1', '%2')")
                       .arg(first, second))
                 .toString(),
             first + QLatin1Char(' ') + second);
}

// Rows marked loginRefused expect a message that starts with the login-name text. Every other
// failing row expects the single password-not-confirmed text, the empty login included. Rules the
// rows show: a password needs at least four characters, the confirmation must match exactly, and
// the password may not equal the login in any case. The login must be Latin, without quotes, not
// start with a digit, and be at most 40 characters long.
void TstAppUsers::newAccountChecks_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("loginRefused"); // the login's own rule, not the password checks
    QTest::addColumn<bool>("accepted");

    QTest::newRow("empty login") << ""
                                 << "secret"
                                 << "secret" << false << false;
    QTest::newRow("three characters") << "KVNEW"
                                      << "abc"
                                      << "abc" << false << false;
    QTest::newRow("confirmation differs") << "KVNEW"
                                          << "secret"
                                          << "Secret" << false << false;
    QTest::newRow("password is the login in other case") << "KvNew"
                                                         << "kvNEW"
                                                         << "kvNEW" << false << false;
    QTest::newRow("quote in the login") << "x\"; drop role \"DEMO\"; --"
                                        << "secret"
                                        << "secret" << true << false;
    QTest::newRow("Cyrillic login") << "ПЕТРОВ"
                                    << "secret"
                                    << "secret" << true << false;
    QTest::newRow("digit first") << "1KV"
                                 << "secret"
                                 << "secret" << true << false;
    QTest::newRow("41 characters") << QString(41, QLatin1Char('K')) << "secret"
                                   << "secret" << true << false;
    // Four characters is the shortest accepted password. A lower-case login with an underscore and
    // a digit is also accepted.
    QTest::newRow("four characters") << "kv_new2"
                                     << "abcd"
                                     << "abcd" << false << true;
}

void TstAppUsers::newAccountChecks()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(bool, loginRefused);
    QFETCH(bool, accepted);
    const QString refusal = NewDbUserRefusal(login, password, confirm);
    if (accepted)
        QCOMPARE(refusal, QString());
    else if (loginRefused)
        QVERIFY2(refusal.startsWith(QStringLiteral("Имя пользователя «")), qPrintable(refusal));
    else
        QCOMPARE(refusal, QStringLiteral("Пароль не подтвержден"));
}

void TstAppUsers::loginWithQuotesIsHarmless()
{
    const QString login = QStringLiteral("x\"; drop role \"DEMO\"; --");
    QString error;
    // The login is refused before any SQL runs, with the same text LoginNameRefusal gives, for
    // creating and for adding alike.
    QVERIFY(!CreateDbUser(m_owner, login, QStringLiteral("secret1"), &error));
    QCOMPARE(error, LoginNameRefusal(login));
    QVERIFY(!AddAppUser(m_owner, login, &error));
    QCOMPARE(error, LoginNameRefusal(login));
    // DEMO still exists and still signs in, so none of the login's text ran as SQL.
    QCOMPARE(value(QStringLiteral("select count(*) from pg_roles where rolname = 'DEMO'")).toInt(),
             1);
    KvSession demo;
    QVERIFY(signIn(demo, QStringLiteral("DEMO"), QStringLiteral("vyrt")));
}

void TstAppUsers::passwordIsQuotedNotSpliced()
{
    const QString login = role(QStringLiteral("QUOTES"));
    const QString password = QStringLiteral("pa'ss\"; drop role \"DEMO\"; --");
    // With the SQL monitor on, the statement shows without the password or its verifier.
    m_owner.setDebugMode(true);
    m_owner.setSqlMonitor(true);
    createAccount(login, password);
    const QString monitor = m_owner.eventLog().lines().join(QLatin1Char('\n'));
    QVERIFY2(
        monitor.contains(QStringLiteral("CREATE ROLE \"%1\" PASSWORD '********' LOGIN").arg(login)),
        qPrintable(monitor));
    QVERIFY(!monitor.contains(QStringLiteral("SCRAM-SHA-256")));
    QVERIFY(!monitor.contains(password));
    m_owner.setDebugMode(false);
    // The account is a member of ddl and signs in with the password exactly as typed.
    QCOMPARE(value(QStringLiteral("select count(*) from pg_auth_members m join pg_roles g on "
                                  "g.oid = m.roleid join pg_roles u on u.oid = m.member "
                                  "where g.rolname = 'ddl' and u.rolname = '%1'")
                       .arg(login))
                 .toInt(),
             1);
    KvSession user;
    // Signing in with the password exactly as typed, quotes included, proves that it was passed as
    // a value.
    QVERIFY(signIn(user, login, password));
    // Reading zolt.MEASURE shows the rights come through the ddl membership checked just above.
    QVERIFY(user.selectValue(QStringLiteral("select count(*) from zolt.MEASURE")).isValid());
    KvSession demo;
    QVERIFY(signIn(demo, QStringLiteral("DEMO"), QStringLiteral("vyrt")));
    // The same account again: refused, nothing half made.
    QString error;
    // Creating an existing role again fails with a non-empty error.
    QVERIFY(!CreateDbUser(m_owner, login, QStringLiteral("other1"), &error));
    QVERIFY(!error.isEmpty());
}

// SYSTEM and ZOLT cannot be deleted, whatever the case. The message always names them in upper
// case, and any other login gets an empty refusal.
void TstAppUsers::protectedLogins_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("SYSTEM") << "SYSTEM"
                            << "Пользователя \"SYSTEM\" удалить нельзя";
    QTest::newRow("ZOLT") << "ZOLT"
                          << "Пользователя \"ZOLT\" удалить нельзя";
    QTest::newRow("zolt typed small") << "zolt"
                                      << "Пользователя \"ZOLT\" удалить нельзя";
    QTest::newRow("DEMO") << "DEMO"
                          << "";
}

void TstAppUsers::protectedLogins()
{
    QFETCH(QString, login);
    QFETCH(QString, refusal);
    QCOMPARE(ProtectedLoginRefusal(login), refusal);
}

void TstAppUsers::changePasswordAndSignInWithIt()
{
    const QString login = role(QStringLiteral("CHANGE"));
    createAccount(login, QStringLiteral("first1"));
    KvSession user;
    QVERIFY(signIn(user, login, QStringLiteral("first1")));
    QString remembered = QStringLiteral("first1");
    QString error;
    // The new password contains a quote. On success, remembered is updated to the new password.
    QVERIFY2(ApplyPasswordChange(user, QStringLiteral("Second'2"), remembered, &error),
             qPrintable(error));
    QCOMPARE(remembered, QStringLiteral("Second'2"));

    KvSession again;
    QVERIFY(signIn(again, login, QStringLiteral("Second'2")));
    QVERIFY(!signIn(again, login, QStringLiteral("first1")));
    // An empty password would lock the account out: refused before the server.
    QVERIFY(!ApplyPasswordChange(user, QString(), remembered, &error));
    QCOMPARE(remembered, QStringLiteral("Second'2"));
}

// The typed old password is compared with the session's password case-sensitively, and the new
// password must match its confirmation exactly.
void TstAppUsers::oldPasswordCheckIsCaseSensitive_data()
{
    QTest::addColumn<QString>("oldTyped");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("confirmed");
    // The session's password is "Secret".
    QTest::newRow("same letters") << "Secret"
                                  << "new1"
                                  << "new1" << true;
    QTest::newRow("other case") << "secret"
                                << "new1"
                                << "new1" << false;
    QTest::newRow("upper case") << "SECRET"
                                << "new1"
                                << "new1" << false;
    QTest::newRow("confirmation differs") << "Secret"
                                          << "new1"
                                          << "New1" << false;
}

void TstAppUsers::oldPasswordCheckIsCaseSensitive()
{
    QFETCH(QString, oldTyped);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirm);
    QFETCH(bool, confirmed);
    QCOMPARE(PasswordChangeConfirmed(oldTyped, QStringLiteral("Secret"), newPassword, confirm),
             confirmed);
}

void TstAppUsers::refusedChangeKeepsOldPassword()
{
    const QString login = role(QStringLiteral("REFUSED"));
    createAccount(login, QStringLiteral("keep1"));
    KvSession user;
    QVERIFY(signIn(user, login, QStringLiteral("keep1")));
    // A session whose transactions are read-only: the server refuses the change.
    QVERIFY(user.ExecSql(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")));
    QVERIFY(user.CommitWork());
    QString remembered = QStringLiteral("keep1");
    QString error;
    QVERIFY(!ApplyPasswordChange(user, QStringLiteral("lost1"), remembered, &error));
    QCOMPARE(error, QStringLiteral("Сервер БД принимает сейчас только чтение: изменение не "
                                   "записано."));
    // The server's own read-only error goes to the session's event log, while the caller gets the
    // message shown above.
    QVERIFY(!user.eventLog().lines().filter(QStringLiteral("read-only")).isEmpty());
    QCOMPARE(remembered, QStringLiteral("keep1"));
    // A second attempt is accepted by the dialog's check, and the old password still works.
    QVERIFY(PasswordChangeConfirmed(QStringLiteral("keep1"), remembered, QStringLiteral("n1"),
                                    QStringLiteral("n1")));
    KvSession again;
    // The old password still signs in, so nothing of the refused change was stored.
    QVERIFY(signIn(again, login, QStringLiteral("keep1")));
}

QTEST_GUILESS_MAIN(TstAppUsers)
#include "tst_app_users.moc"
