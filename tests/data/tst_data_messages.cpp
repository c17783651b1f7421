// What the user reads when the server refuses a row: a Russian sentence by the refusal's
// SQLSTATE class, naming the field by its label; the log keeps the server's words. And why a
// sign-in failed, from the connection library's message.

#include "DataFixture.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_ServerMessages.h"
#include "ScriptedPrompts.h"

#include <QSqlQuery>
#include <QtTest>

// Shares one DataFixture across all slots, created once in initTestCase. init puts t_part back to
// a single known row before each test function and each data row.
class TstDataMessages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void refusedRowsInRussian_data();
    void refusedRowsInRussian();
    void usedRowRefusedByTheServerInTheWordsOfTheCheck();
    void lostConnectionReportedOnceWithoutTheServersWords();
    void serverErrorsInRussian_data();
    void serverErrorsInRussian();
    void connectionFailures_data();
    void connectionFailures();

private:
    // Helper that returns a freshly opened list over t_part, with field labels set.
    std::unique_ptr<TKV_ClientDataSet> parts();

    // Created in initTestCase rather than as a plain member, so a fixture that fails can be
    // reported through QVERIFY2.
    std::unique_ptr<DataFixture> f;
    // Provider over t_part, created once and reused by every list parts() builds.
    TKV_DataSetProvider *m_parts = nullptr;
};

void TstDataMessages::initTestCase()
{
    f = std::make_unique<DataFixture>();
    // Stops the run if the fixture's database cannot be reached.
    QVERIFY2(f->isValid(), qPrintable(f->error()));
    // A table that refuses in every way a reference table can.
    QVERIFY(f->asOther(QStringLiteral(
        "create table zolt.t_part (part_id integer primary key, code varchar(10) unique, "
        "quantity numeric(5,2), made date, unit_id integer references zolt.t_unit (unit_id), "
        "note varchar(20) not null)")));
    // The provider is named Part and selects all of t_part. Its updates go to ZOLT.T_PART, keyed
    // by PART_ID.
    m_parts = f->provider(QStringLiteral("Part"), QStringLiteral("select * from zolt.t_part"),
                          QStringLiteral("ZOLT.T_PART"), QStringLiteral("PART_ID"));
}

// t_part rows refer to t_unit, so they are removed before resetRows runs. Row 1 is then put back
// with code A-1 and unit 1, which the unique and still-referred cases rely on.
void TstDataMessages::init()
{
    QVERIFY(f->asOther(QStringLiteral("delete from zolt.t_part")));
    QVERIFY(f->resetRows());
    QVERIFY(f->asOther(QStringLiteral("insert into zolt.t_part values "
                                      "(1, 'A-1', 2.5, '2004-01-05', 1, 'первая')")));
}

// Each call opens a new list named cdsPart, so refused rows from one test do not carry into the
// next.
std::unique_ptr<TKV_ClientDataSet> TstDataMessages::parts()
{
    auto ds = f->clientDataSet(QStringLiteral("cdsPart"), m_parts);
    UseReconcileReport(*ds);
    // Only warns, because QVERIFY cannot be used in a function returning a value. A failed Open
    // then shows up in the caller's checks.
    if (!ds->Open())
        qWarning("%s", qPrintable(ds->LastError()));
    // The labels a window gives its fields.
    const struct
    {
        const char *field;
        const char *label;
    } labels[] = {{"CODE", "Код"},
                  {"QUANTITY", "Количество"},
                  {"MADE", "Дата"},
                  {"UNIT_ID", "Единица"},
                  {"NOTE", "Примечание"}};
    // These labels are what the messages name; a unique violation on CODE, for example, shows
    // «Код».
    for (const auto &l : labels)
        ds->FieldByName(QString::fromLatin1(l.field))->DisplayLabel = QString::fromUtf8(l.label);
    return ds;
}

void TstDataMessages::refusedRowsInRussian_data()
{
    QTest::addColumn<QString>("values"); // FIELD=value of a new row
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("server"); // the beginning of the server's words in the log
    // Converts the UTF-8 literals so the Cyrillic expected text compares equal to what the program
    // shows.
    const auto row = [](const char *name, const char *values, const char *shown,
                        const char *server) {
        QTest::newRow(name) << QString::fromUtf8(values) << QString::fromUtf8(shown)
                            << QString::fromUtf8(server);
    };
    // A new row with code A-1 clashes with init's row 1.
    row("unique violation", "PART_ID=2;CODE=A-1;NOTE=x",
        "Запись не сохранена: значение «A-1» поля «Код» уже есть в другой записи.",
        "duplicate key value");
    // NOTE is left out, so the not-null column is null.
    row("not null", "PART_ID=2;CODE=B-2", "Не заполнено поле «Примечание».",
        "null value in column");
    // numeric(5,2) holds at most 999.99, so 1000 overflows, which the shown range states.
    row("numeric overflow", "PART_ID=2;QUANTITY=1000;NOTE=x",
        "Значение поля «Количество» слишком велико: допускается от -999.99 до 999.99.",
        "numeric field overflow");
    // Unit 99 does not exist in t_unit, so the foreign key refuses the insert.
    row("a chosen row that is gone", "PART_ID=2;UNIT_ID=99;NOTE=x",
        "Запись не сохранена: выбранное в поле «Единица» значение больше не существует (его "
        "мог удалить другой пользователь).",
        "insert or update on table");
}

// Appends a row from "FIELD=value" pairs, posts it and applies. It expects one Russian error
// prompt, the server's words and the failed insert in the log, and the refused row gone from the
// list.
void TstDataMessages::refusedRowsInRussian()
{
    QFETCH(QString, values);
    QFETCH(QString, shown);
    QFETCH(QString, server);
    ScriptedPrompts prompts;
    auto ds = parts();
    // A list without checks of its own: the server is the last line of defence.
    QVERIFY(ds->Append());
    // "PART_ID=2;CODE=B-2" becomes PART_ID set to 2 and CODE set to B-2. A value containing ';' or
    // '=' cannot be written this way.
    for (const QString &pair : values.split(QLatin1Char(';'))) {
        const QStringList parts = pair.split(QLatin1Char('='));
        QVERIFY(ds->FieldByName(parts[0])->setValue(parts[1]));
    }
    QVERIFY(ds->Post());
    ApplyAndCommit(*ds);
    QCOMPARE(prompts.texts(Prompts::Kind::Error), QStringList{shown});
    const QStringList log = f->session.eventLog().lines();
    // The operation word here is for adding, where the delete refusal's heading carries the
    // deleting word.
    const QString heading = QStringLiteral("ERROR: Ошибка обновления - cdsPart Добавление\r");
    QVERIFY2(log.at(0).startsWith(heading + server), qPrintable(log.at(0)));
    // The second log line holds the statement the server refused.
    QVERIFY2(log.at(1).startsWith(QStringLiteral("ERROR: insert into ZOLT.T_PART")),
             qPrintable(log.at(1)));
    // One row, init's row 1: the refused new row is not kept in the list.
    QCOMPARE(ds->RecordCount(), 1);
}

// Unit 1 is still referred to by part 1, so the server refuses the delete.
void TstDataMessages::usedRowRefusedByTheServerInTheWordsOfTheCheck()
{
    ScriptedPrompts prompts;
    auto units = f->clientDataSet(
        QStringLiteral("cdsUnit"),
        f->provider(QStringLiteral("UnitNamed"), QStringLiteral("select * from zolt.t_unit"),
                    QStringLiteral("ZOLT.T_UNIT"), QStringLiteral("UNIT_ID")));
    UseReconcileReport(*units);
    // The prompt names the row by its UNITNAME value instead of by its number as in the list
    // without a name field.
    SetRowNameField(*units, QStringLiteral("UNITNAME"));
    QVERIFY(units->Open());
    QVERIFY(units->Locate(QStringLiteral("UNIT_ID"), 1));
    QVERIFY(units->Delete());
    ApplyAndCommit(*units);
    // No name for the table in the program's list: the server's name of it is used.
    QCOMPARE(prompts.texts(Prompts::Kind::Error),
             QStringList{QStringLiteral("\"штука\" удалить нельзя, т.к. есть ссылка из таблицы "
                                        "T_PART")});
    // The refused row is back in the list after the apply.
    QVERIFY(units->Locate(QStringLiteral("UNIT_ID"), 1));
}

void TstDataMessages::lostConnectionReportedOnceWithoutTheServersWords()
{
    ScriptedPrompts prompts;
    // A session of its own, so ending its connection leaves f->session working for the other
    // slots.
    KvSession session;
    QVERIFY(session.open(f->db.params()));
    auto *provider =
        new TKV_DataSetProvider(new TKV_ADODataSet(&session, &f->serverModule), &f->serverModule);
    provider->DataSet()->setCommandText(QStringLiteral("select * from zolt.t_unit"));
    auto ds = f->clientDataSet(QStringLiteral("cdsMaster"), provider);
    QVERIFY(ds->Open());
    // The server ends the connection ("FATAL: terminating connection ..."); the next refresh
    // finds it gone.
    session.selectValue(QStringLiteral("select pg_terminate_backend(pg_backend_pid())"));
    // The refresh runs after the server has ended the connection and must fail.
    QVERIFY(!ds->Refresh());
    const QStringList errors = prompts.texts(Prompts::Kind::Error);
    // Exactly one prompt for the lost connection.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("Соединение с сервером БД потеряно.")),
             qPrintable(errors.first()));
    QVERIFY2(!errors.first().contains(QStringLiteral("FATAL")), qPrintable(errors.first()));
    // The list goes first because it uses the provider, and both point at the local session, which
    // ends with this function.
    ds.reset();
    delete provider;
}

// Each row gives the SQL to run, the sentence the caller gets, and a fragment of the server's text
// expected in the log.
void TstDataMessages::serverErrorsInRussian_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("server"); // the server's words, kept for the log
    QTest::newRow("a row another user deleted is referred to")
        << "insert into zolt.t_part (part_id, unit_id, note) values (7, 99, 'x')"
        << "Запись не сохранена: связанной записи из таблицы T_UNIT больше нет (её мог удалить "
           "другой пользователь)."
        << "violates foreign key constraint";
    // Invoice -1 does not exist. The table is named in the program's own words, unlike T_UNIT in
    // the first row.
    QTest::newRow("an item issued to an invoice another user deleted")
        << "insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, constrobjinvoice_id) "
           "values (-1, -1)"
        << "Запись не сохранена: связанной записи из накладных расхода больше нет (её мог "
           "удалить другой пользователь)."
        << "insert or update on table \"constrobjinvoiceitem\" violates foreign key constraint";
    QTest::newRow("a row still referred to")
        << "delete from zolt.t_unit where unit_id = 1"
        << "Запись удалить нельзя, т.к. есть ссылка из таблицы T_PART."
        << "violates foreign key constraint";
    // Creating a role fails because the session's role is not allowed to create roles, which gives
    // the permission-denied refusal.
    QTest::newRow("permission denied")
        << "create role kv_not_allowed"
        << "Недостаточно прав: сервер не разрешил это действие. Обратитесь к администратору."
        << "permission denied to create role";
    QTest::newRow("division by zero")
        << "select 1/0" << "Сервер БД не выполнил расчёт: деление на ноль." << "division by zero";
    // Undefined table (SQLSTATE 42P01) has no sentence of its own, so the general sentence carries
    // the code.
    QTest::newRow("no sentence of its own")
        << "select * from zolt.t_no_such_table"
        << "Сервер БД не выполнил операцию (код ошибки 42P01). Подробности записаны в журнал "
           "ошибок."
        << "relation \"zolt.t_no_such_table\" does not exist";
}

// Every way a statement runs (a prepared statement, the driver's query, ExecSql) gives the
// caller the same Russian sentence; the server's words go only to the log.
void TstDataMessages::serverErrorsInRussian()
{
    QFETCH(QString, sql);
    QFETCH(QString, shown);
    QFETCH(QString, server);
    ScriptedPrompts prompts;
    KvSession &session = f->session;
    // Finds the first log line containing the server fragment and requires it to start with
    // "ERROR: ".
    const auto logged = [&session, &server] {
        const QStringList lines = session.eventLog().lines().filter(server);
        return !lines.isEmpty() && lines.first().startsWith(QStringLiteral("ERROR: "));
    };

    // The result carries the Russian sentence for the caller and keeps the server's text
    // separately.
    const KvExecResult executed = session.execute(sql, {});
    QVERIFY(!executed.ok);
    QCOMPARE(executed.message, shown);
    QVERIFY2(executed.serverMessage.contains(server), qPrintable(executed.serverMessage));
    QVERIFY(logged());
    // Cleared after each path, so the next logged() only sees that path's entry.
    session.eventLog().clear();

    QSqlQuery query(session.database());
    QString error;
    QVERIFY(!session.run(query, sql, {}, &error));
    QCOMPARE(error, shown);
    QVERIFY(logged());
    session.eventLog().clear();

    QStringList reports;
    // Collects every report, so a second report would make the comparison below fail.
    session.setBugReportHandler([&reports](const QString &text) { reports << text; });
    QVERIFY(!session.ExecSql(sql));
    // Reset here, because the handler refers to the local list, which ends with this function.
    session.setBugReportHandler({});
    // The report is the sentence, a carriage return, then the SQL that failed.
    QCOMPARE(reports, QStringList{shown + QLatin1Char('\r') + sql});
    QVERIFY(logged());
    // None of these refusals drops the connection.
    QVERIFY(session.isConnected());
    // All three paths hand the error to the caller and show no prompt themselves.
    QVERIFY(prompts.texts().isEmpty());
    // Rolls back so the failed statement leaves nothing open for the next data row.
    session.Rollback();
}

void TstDataMessages::connectionFailures_data()
{
    // message is what the connection library said; text is the sentence the sign-in shows.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("wrong password")
        << "connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: FATAL:  password "
           "authentication failed for user \"DEMO\""
        << "Неверное имя пользователя или пароль.";
    // An unknown user gets the same sentence as a wrong password.
    QTest::newRow("unknown user")
        << "connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  role \"IVANOV\" "
           "does not exist"
        << "Неверное имя пользователя или пароль.";
    // The database name is taken from the library's message into the sentence.
    QTest::newRow("database missing")
        << "connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: FATAL:  database "
           "\"sales\" does not exist"
        << "На сервере нет базы данных «sales».";
    QTest::newRow("server stopped")
        << "connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: No such file or "
           "directory\n\tIs the server running locally and accepting connections on that socket?"
        << "Сервер БД недоступен: он не запущен или нет связи с ним по сети.";
    QTest::newRow("host unknown")
        << "could not translate host name \"dbhost\" to address: Name or service not known"
        << "Сервер БД недоступен: он не запущен или нет связи с ним по сети.";
    // Encryption: the sign-in says which side refused, the library's words go to the log.
    QTest::newRow("TLS asked of a server without it")
        << "connection to server at \"127.0.0.1\", port 5432 failed: server does not support "
           "SSL, but SSL was required"
        << "Сервер БД не поддерживает шифрование (TLS), а описание соединения требует его. "
           "Обратитесь к администратору.";
    QTest::newRow("plain connection to a TLS-only server")
        << "connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  no pg_hba.conf "
           "entry for host \"127.0.0.1\", user \"DEMO\", database \"korvel\", no encryption"
        << "Сервер БД принимает только шифрованные соединения (TLS), а в описании соединения "
           "шифрование выключено.";
    QTest::newRow("root certificate of another server")
        << "connection to server at \"127.0.0.1\", port 5432 failed: SSL error: certificate "
           "verify failed"
        << "Сертификат сервера БД не подтверждён корневым сертификатом из описания соединения: "
           "это чужой сервер или не тот корневой сертификат.";
    QTest::newRow("certificate for another address")
        << "connection to server at \"db\" (10.0.0.5), port 5432 failed: server certificate "
           "for \"10.0.0.6\" does not match host name \"db\""
        << "Сертификат сервера БД выдан не на тот адрес, что указан в описании соединения.";
    // The certificate path given in the message is repeated in the sentence.
    QTest::newRow("root certificate file missing")
        << "connection to server at \"db\" (10.0.0.5), port 5432 failed: root certificate file "
           "\"/etc/korvel/CONNECTIONS/korvel-root.crt\" does not exist\nEither provide the file "
           "or change sslmode to disable server certificate verification."
        << "Нет корневого сертификата «/etc/korvel/CONNECTIONS/korvel-root.crt», названного в "
           "описании соединения, или он не читается.";
}

// Runs no connection; it checks only how ConnectionFailureText turns each message into a sentence.
void TstDataMessages::connectionFailures()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(ConnectionFailureText(message), text);
}

// Needs no GUI application object, since prompts are scripted.
QTEST_GUILESS_MAIN(TstDataMessages)
#include "tst_data_messages.moc"
