// A firm's server on the network, made by korvel-db on the loopback address: the program's
// sign-in over TLS with the server's certificate checked, its refusals said in Russian, an
// account made by add-user, and a backup restored into a new cluster giving the same rows.

#include "AppVars.h"
#include "KV_db.h"
#include "ScriptedPrompts.h"
#include "dmuDM.h"
#include "dmuRDM.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The password add-user gives the PETROV account, typed again at sign-in. It mixes Cyrillic
// letters with an apostrophe and a backslash, and initTestCase writes it to the password file
// followed by a newline.
const QString PetrovPassword = QStringLiteral("Зимний'кабель\\42");

// Runs korvel-db (or another command) and answers its output; empty on success.
QString run(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    // Standard output and standard error are merged, so the returned reason and *output both hold
    // whatever the program printed on either channel.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Standard input is the null device, so a program that asks for input reads end of file at
    // once rather than waiting out the limit below.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // The limit is 180000 ms, three minutes; on timeout the result names the program instead of
    // carrying its output.
    if (!process.waitForFinished(180000))
        return program + QStringLiteral(" did not finish");
    const QString text = QString::fromUtf8(process.readAll());
    if (output)
        *output = text;
    // A crash or a non-zero exit counts as failure. The printed text is preferred as the reason,
    // and only a silent failure falls back to "exit code N".
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return text.isEmpty() ? QStringLiteral("exit code %1").arg(process.exitCode()) : text;
    // An empty string means success, which is what every caller checks with isEmpty().
    return {};
}

QString korvelDb()
{
    // The tool's path comes only from KORVEL_DB_TOOL; initTestCase's first check fails the whole
    // run when it is unset.
    return qEnvironmentVariable("KORVEL_DB_TOOL");
}

// A port of the loopback address nobody listens on now.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Value-initialising leaves sin_port at zero, so bind lets the kernel pick an unused port, and
    // getsockname reads back which one it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // Each call runs only if the one before it succeeded; any failure leaves port 0, which
    // initTestCase rejects.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    // The socket is closed before korvel-db starts, so the port is only known to be free at this
    // moment, not reserved for the server.
    if (fd >= 0)
        ::close(fd);
    return port;
}

void writeUdl(const QString &fileName, const QString &source)
{
    QFile file(fileName);
    // QVERIFY in a void helper returns only from this helper on failure; the test is marked
    // failed, but the caller goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file gets an [oledb] header, a comment line and then the connection string, each ending
    // in CRLF.
    file.write("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n");
    file.write(source.toUtf8() + "\r\n");
}

QString firstLine(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened gives a null string; the trailing newline of the first line is
    // trimmed off.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()).trimmed()
                                          : QString();
}

// Every table of the schema as its row count and a digest of its rows in order, read by the
// schema owner: equal fingerprints mean equal rows, card figures and stored sums included.
QMap<QString, QString> fingerprint(const ConnectionParams &owner, QString *error)
{
    KvSession session;
    QMap<QString, QString> result;
    // When the session cannot open, an empty map is returned.
    if (!session.open(owner, error))
        return result;
    QSqlQuery tables(session.database());
    // Only base tables of schema zolt are read, so views are left out of the comparison.
    tables.exec(QStringLiteral("select table_name from information_schema.tables "
                               "where table_schema = 'zolt' and table_type = 'BASE TABLE'"));
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        QSqlQuery rows(session.database());
        // Rows are cast to text, sorted by that text and joined by newlines, so the digest does
        // not depend on the order the server returns them. coalesce turns an empty table's null
        // aggregate into '', giving "0 " and the digest of an empty string; a table of three rows
        // gives "3 " followed by the 32-digit hex digest.
        rows.exec(QStringLiteral("select count(*) || ' ' || md5(coalesce(string_agg(t::text, "
                                 "E'\\n' order by t::text), '')) from zolt.%1 t")
                      .arg(table));
        // A table whose query returns no row is recorded as "?" instead of being dropped, so it
        // still counts as a key.
        result.insert(table, rows.next() ? rows.value(0).toString() : QStringLiteral("?"));
    }
    session.close();
    return result;
}

} // namespace

class TstAppNetwork : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void signIn_data();
    void signIn();
    void restoreGivesTheSameRows();

private:
    ConnectionParams ownerOf(const QString &cluster, const QString &host, int port) const;

    // Holds both clusters, the connections folder, the password file, the other root's key and the
    // backup; QTemporaryDir removes it by default when the test object goes.
    QTemporaryDir m_tmp;
    QString m_cluster;
    QString m_restored;
    // The folder handed to init --connections. The two .udl files written here and the
    // korvel-root.crt read by the restore test live in it.
    QString m_connections;
    // The loopback port of the first cluster only; the restored cluster is reached through its
    // folder on port 5432.
    int m_port = 0;
    // These three are made again for each test function in init and released in cleanup.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TDMR> m_dmr;
    std::unique_ptr<TDM> m_dm;
};

void TstAppNetwork::initTestCase()
{
    QVERIFY(!korvelDb().isEmpty());
    QVERIFY(m_tmp.isValid());
    // The server's account (postgres when run as root) enters the clusters' folders.
    QVERIFY(::chmod(QFile::encodeName(m_tmp.path()).constData(), 0755) == 0);
    m_cluster = m_tmp.filePath(QStringLiteral("server"));
    m_restored = m_tmp.filePath(QStringLiteral("restored"));
    m_connections = m_tmp.filePath(QStringLiteral("CONNECTIONS"));
    // freePort returns 0 on failure, which the next check rejects.
    m_port = freePort();
    QVERIFY(m_port > 0);
    const QString listen = QStringLiteral("127.0.0.1:%1").arg(m_port);
    // The first cluster listens on the chosen loopback port; its connection files go to
    // m_connections.
    QString why = run(korvelDb(), {QStringLiteral("init"), m_cluster, QStringLiteral("--listen"),
                                   listen, QStringLiteral("--connections"), m_connections,
                                   QStringLiteral("--fast")});
    QVERIFY2(why.isEmpty(), qPrintable(why));

    // add-user takes the password from a file, so it never appears among the process's arguments.
    const QString passwordFile = m_tmp.filePath(QStringLiteral("petrov.password"));
    QFile password(passwordFile);
    QVERIFY(password.open(QIODevice::WriteOnly));
    password.write(PetrovPassword.toUtf8() + '\n');
    password.close();
    QString printed;
    why = run(korvelDb(),
              {QStringLiteral("add-user"), m_cluster, QStringLiteral("PETROV"),
               QStringLiteral("--password-file"), passwordFile},
              &printed);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // The lines for the desktops name the address and the checked certificate.
    QVERIFY2(printed.contains(QStringLiteral("Data Source=%1;").arg(listen)), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("sslmode=verify-full")), qPrintable(printed));

    // The same server asked without TLS, and checked against a root of another server.
    const QString source = QStringLiteral("Provider=PostgreSQL;Data Source=%1;"
                                          "Initial Catalog=korvel;Extended Properties=\"%2\"");
    writeUdl(m_tmp.filePath(QStringLiteral("CONNECTIONS/PLAIN.udl")),
             source.arg(listen, QStringLiteral("sslmode=disable")));
    const QString otherKey = m_tmp.filePath(QStringLiteral("other.key"));
    const QString otherRoot = m_tmp.filePath(QStringLiteral("CONNECTIONS/other-root.crt"));
    why = run(QStringLiteral("openssl"),
              {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
               QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
               QStringLiteral("-keyout"), otherKey, QStringLiteral("-out"), otherRoot,
               QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
               QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
               QStringLiteral("subjectAltName=IP:127.0.0.1")});
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // sslrootcert names the certificate without a folder; it sits in CONNECTIONS next to this
    // .udl.
    writeUdl(m_tmp.filePath(QStringLiteral("CONNECTIONS/OTHERROOT.udl")),
             source.arg(listen, QStringLiteral("sslmode=verify-full;sslrootcert=other-root.crt")));
}

void TstAppNetwork::cleanupTestCase()
{
    // Both stops run whatever happened and their results are ignored; the restored cluster exists
    // only if restoreGivesTheSameRows got as far as init.
    run(korvelDb(), {QStringLiteral("stop"), m_cluster, QStringLiteral("--immediate")});
    run(korvelDb(), {QStringLiteral("stop"), m_restored, QStringLiteral("--immediate")});
}

void TstAppNetwork::init()
{
    // ConnectionsPath is set after InitAppVars, so nothing InitAppVars does replaces this value.
    InitAppVars(QStringLiteral("/nowhere/bin"));
    ConnectionsPath = m_connections + QLatin1Char('/');
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_dmr = std::make_unique<TDMR>();
    // TDM is given the TDMR pointer, so m_dmr is made first here and released after m_dm in
    // cleanup.
    m_dm = std::make_unique<TDM>(m_dmr.get());
    QVERIFY(m_dm->InitDM());
}

void TstAppNetwork::cleanup()
{
    // Released in the reverse order of init, so m_dm never outlives the m_dmr it holds.
    m_dm.reset();
    m_dmr.reset();
    m_prompts.reset();
}

ConnectionParams TstAppNetwork::ownerOf(const QString &cluster, const QString &host,
                                        int port) const
{
    ConnectionParams params;
    params.host = host;
    params.port = port;
    params.database = QStringLiteral("korvel");
    params.userName = QStringLiteral("ZOLT");
    // The owner's password comes from the owner.password file in the cluster's folder.
    params.password = firstLine(cluster + QStringLiteral("/owner.password"));
    return params;
}

void TstAppNetwork::signIn_data()
{
    // An empty failure means the sign-in must succeed; otherwise LastLoginFailure must return
    // exactly that message.
    QTest::addColumn<QString>("dataBase");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("failure");

    QTest::newRow("DEMO, the server's certificate checked") << "DEMO" << "DEMO" << "vyrt" << "";
    QTest::newRow("an account made by add-user") << "DEMO" << "PETROV" << PetrovPassword << "";
    QTest::newRow("a wrong password over TLS")
        << "DEMO" << "PETROV" << "vyrt" << "Неверное имя пользователя или пароль.";
    QTest::newRow("without TLS")
        << "PLAIN" << "DEMO" << "vyrt"
        << "Сервер БД принимает только шифрованные соединения (TLS), а в описании соединения "
           "шифрование выключено.";
    QTest::newRow("the root certificate of another server")
        << "OTHERROOT" << "DEMO" << "vyrt"
        << "Сертификат сервера БД не подтверждён корневым сертификатом из описания соединения: "
           "это чужой сервер или не тот корневой сертификат.";
}

void TstAppNetwork::signIn()
{
    QFETCH(QString, dataBase);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, failure);
    // The lambda captures by reference, which holds because Login calls it within this function.
    // It answers false when the row's connection is not among those offered.
    m_dm->setCredentialsDialog([&](TDM::Credentials &c, const QStringList &offered) {
        if (!offered.contains(dataBase))
            return false;
        c = {user, password, dataBase};
        return true;
    });
    const bool signedIn = m_dm->Login();
    // The message is compared before the result, so a mismatch reports the text that was actually
    // given.
    QCOMPARE(m_dm->LastLoginFailure(), failure);
    QCOMPARE(signedIn, failure.isEmpty());
    if (!signedIn)
        return;
    KvSession &session = m_dmr->session();
    // The session must belong to the row's user, so the PETROV row proves the add-user account can
    // sign in.
    QCOMPARE(session.selectValue(QStringLiteral("select current_user")).toString(), user);
    // pg_stat_ssl for this backend must show ssl true: every accepted sign-in has to run over TLS.
    QCOMPARE(session.selectValue(QStringLiteral("select ssl from pg_stat_ssl "
                                                "where pid = pg_backend_pid()"))
                 .toBool(),
             true);
    m_dm->LogOut();
}

void TstAppNetwork::restoreGivesTheSameRows()
{
    // The restored cluster gets no --listen, and --no-demo leaves it without demonstration data.
    QString why = run(korvelDb(), {QStringLiteral("init"), m_restored,
                                   QStringLiteral("--no-demo"), QStringLiteral("--fast")});
    QVERIFY2(why.isEmpty(), qPrintable(why));
    ConnectionParams source = ownerOf(m_cluster, QStringLiteral("127.0.0.1"), m_port);
    // The source is read over TLS with the server's certificate checked against korvel-root.crt in
    // the connections folder.
    source.options = QStringLiteral("sslmode=verify-full;sslrootcert=") + m_connections +
                     QStringLiteral("/korvel-root.crt");
    // The restored cluster is reached with its folder as the host and port 5432.
    const ConnectionParams target = ownerOf(m_restored, m_restored, 5432);

    const QMap<QString, QString> before = fingerprint(source, &why);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // Only inequality with before is required here, so an empty new cluster passes.
    QVERIFY(fingerprint(target, &why) != before); // the new cluster has no demonstration data

    const QString dump = m_tmp.filePath(QStringLiteral("korvel.dump"));
    why = run(korvelDb(), {QStringLiteral("backup"), m_cluster, dump});
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QString printed;
    why = run(korvelDb(), {QStringLiteral("restore"), m_restored, dump}, &printed);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // Accounts are no part of a dump: the restore names those to make again.
    QVERIFY2(printed.contains(QStringLiteral("DEMO PETROV")), qPrintable(printed));

    const QMap<QString, QString> after = fingerprint(target, &why);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // Keys are compared first, so a table missing after the restore fails here rather than as a
    // value mismatch.
    QCOMPARE(after.keys(), before.keys());
    // Each table's count and digest must match the source exactly.
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
}

QTEST_GUILESS_MAIN(TstAppNetwork)
#include "tst_app_network.moc"
