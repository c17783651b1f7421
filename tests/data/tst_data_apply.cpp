// Applying change logs: the statements the provider sends, refused rows and their report.

#include "DataFixture.h"
#include "KV_ApplyAndReconcile.h"
#include "ScriptedPrompts.h"

#include <QtTest>

// Checks what applying a client dataset's change log does: the exact statements the provider
// builds, which columns and conditions they hold, and how rows refused by the server are reported,
// logged and removed or restored.
class TstApply : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void statements_data();
    void statements();
    void updateWritesOnlyChangedColumns();
    void editPostedUnchangedLeavesNothingToSave();
    void deleteAddressesTheKeyOnly();
    void duplicateKeyInsertIsReportedAndRemoved();
    void refusedByAnotherUser_data();
    void refusedByAnotherUser();
    void acceptedRowsStayWhenOthersAreRefused();
    void lostConnectionKeepsUnsentChanges();

private:
    std::unique_ptr<TKV_ClientDataSet> units(const QString &statement = {});
    // Reads through the owner's connection, so it sees only committed data.
    QString serverText(const QString &sql) { return f->otherValue(sql).toString(); }
    // "joined" and "derived" choose those lists; any other text, the empty default included, gives
    // the plain unit list.
    TKV_DataSetProvider *listProvider(const QString &list) const
    {
        return list == QLatin1String("joined")    ? m_unitsJoined
               : list == QLatin1String("derived") ? m_unitsDerived
                                                  : m_units;
    }

    // Created in initTestCase, so that a setup failure is reported by QVERIFY2.
    std::unique_ptr<DataFixture> f;
    TKV_DataSetProvider *m_units = nullptr;
    TKV_DataSetProvider *m_unitsJoined = nullptr;
    TKV_DataSetProvider *m_unitsDerived = nullptr;
};

void TstApply::initTestCase()
{
    f = std::make_unique<DataFixture>();
    QVERIFY2(f->isValid(), qPrintable(f->error()));
    // The key is given padded and in capitals, yet the statements expect "unit_id", so the key
    // name reaches the SQL trimmed and in the column's own case.
    m_units = f->provider(QStringLiteral("Unit"), QStringLiteral("select * from zolt.t_unit"),
                          QStringLiteral("ZOLT.T_UNIT"), QStringLiteral(" UNIT_ID "));
    // A list joined to another table and computing a column: only the target's own
    // columns are written.
    m_unitsJoined = f->provider(
        QStringLiteral("UnitJoined"),
        QStringLiteral("select u.unit_id, u.shortname, u.unitname, u.factor * 2 as ro_double, "
                       "w.waretypename from zolt.t_unit u left join zolt.t_waretype w "
                       "on w.waretype_id = u.unit_id + 9 order by u.unit_id"),
        QStringLiteral("ZOLT.t_unit"), QStringLiteral("UNIT_ID"));
    // A list whose unit name the engine recomputes (as a stored sum).
    m_unitsDerived =
        f->provider(QStringLiteral("UnitDerived"), QStringLiteral("select * from zolt.t_unit"),
                    QStringLiteral("ZOLT.T_UNIT"), QStringLiteral("UNIT_ID"));
    // Marking UnitName derived makes its updates address the key alone, as the "derived" statement
    // row expects.
    m_unitsDerived->addDerivedField(QStringLiteral("UnitName"));
}

void TstApply::init()
{
    QVERIFY(f->resetRows());
}

std::unique_ptr<TKV_ClientDataSet> TstApply::units(const QString &statement)
{
    auto ds = f->clientDataSet(QStringLiteral("cdsMaster"), listProvider(statement));
    // The reconcile report is attached before opening, so refused rows reach the scripted prompts
    // and the event log.
    UseReconcileReport(*ds);
    // A failed open only warns; the test then fails at its first Locate.
    if (!ds->Open())
        qWarning("%s", qPrintable(ds->LastError()));
    return ds;
}

void TstApply::statements_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("keyOnly");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    // The old value is compared with IS NOT DISTINCT FROM, so a NULL old value also matches, and
    // it is cast to the column's declared type, varchar(30).
    QTest::newRow("update: changed column, by the key if it still holds its old value")
        << "plain" << int(KvDeltaRow::Modify) << false
        << "update ZOLT.T_UNIT set \"unitname\" = ? where \"unit_id\" = ? and \"unitname\" "
           "is not distinct from cast(? as character varying(30))"
        << QVariantList{QStringLiteral("штуки"), 1LL, QStringLiteral("штука")};
    QTest::newRow("update written over another user's: key only")
        << "plain" << int(KvDeltaRow::Modify) << true
        << "update ZOLT.T_UNIT set \"unitname\" = ? where \"unit_id\" = ?"
        << QVariantList{QStringLiteral("штуки"), 1LL};
    QTest::newRow("update of a derived column: key only")
        << "derived" << int(KvDeltaRow::Modify) << false
        << "update ZOLT.T_UNIT set \"unitname\" = ? where \"unit_id\" = ?"
        << QVariantList{QStringLiteral("штуки"), 1LL};
    // A delete names only the key, even though the old values are known.
    QTest::newRow("delete: key only")
        << "plain" << int(KvDeltaRow::Delete) << false
        << "delete from ZOLT.T_UNIT where \"unit_id\" = ?" << QVariantList{1LL};
    // An insert lists all six columns with the unit's values; factor comes as a decimal with the
    // column's three places.
    QTest::newRow("insert: the row's columns that have values")
        << "plain" << int(KvDeltaRow::Insert) << false
        << "insert into ZOLT.T_UNIT (\"unit_id\", \"shortname\", \"unitname\", \"factor\", "
           "\"phone1\", \"note\") values (?, ?, ?, ?, ?, ?)"
        << QVariantList{1LL,
                        QStringLiteral("шт"),
                        QStringLiteral("штуки"),
                        QVariant::fromValue(KvDecimal::fromString(u"1.000")),
                        QStringLiteral("101"),
                        QStringLiteral("основная")};
    QTest::newRow("update of a joined list: computed and joined columns stay out")
        << "joined" << int(KvDeltaRow::Modify) << false
        << "update ZOLT.t_unit set \"unitname\" = ? where \"unit_id\" = ? and \"unitname\" "
           "is not distinct from cast(? as character varying(30))"
        << QVariantList{QStringLiteral("штуки"), 1LL, QStringLiteral("штука")};
    QTest::newRow("insert of a joined list")
        << "joined" << int(KvDeltaRow::Insert) << false
        << "insert into ZOLT.t_unit (\"unit_id\", \"shortname\", \"unitname\") values (?, ?, ?)"
        << QVariantList{1LL, QStringLiteral("шт"), QStringLiteral("штуки")};
}

void TstApply::statements()
{
    QFETCH(QString, list);
    QFETCH(int, kind);
    QFETCH(bool, keyOnly);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    auto ds = units(list);
    QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), 1));
    // The row as the provider sees it: the unit with its name changed.
    KvDeltaRow row;
    row.kind = KvDeltaRow::Kind(kind);
    row.keyOnly = keyOnly;
    // The delta row is built by hand from the current field values, with only unitname given a new
    // value.
    for (KvField *field : ds->Fields()) {
        if (!field->isData())
            continue;
        KvDeltaValue value;
        value.field = field;
        value.oldValue = field->Value();
        value.newValue = field->Value();
        if (field->FieldName() == QLatin1String("unitname")) {
            value.newValue = QStringLiteral("штуки");
            value.changed = true;
        }
        // Marking the computed column changed shows it is left out because it is computed, not
        // because it is unchanged.
        if (field->FieldName() == QLatin1String("ro_double"))
            value.changed = true; // computed: never written, changed or not
        row.values.push_back(value);
    }
    KvApplyStatement statement;
    QString error;
    TKV_DataSetProvider *provider = listProvider(list);
    QVERIFY2(provider->BuildStatement(row, statement, &error), qPrintable(error));
    QCOMPARE(statement.sql, sql);
    QCOMPARE(statement.values, values);
    // Updates and deletes must touch a row on the server, which is how a row deleted by another
    // user is detected; an insert has no such requirement.
    QCOMPARE(statement.mustTouchRow, kind != KvDeltaRow::Insert);
}

void TstApply::updateWritesOnlyChangedColumns()
{
    ScriptedPrompts prompts;
    auto ds = units();
    QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), 1));
    QVERIFY(ds->Edit());
    QVERIFY(ds->FieldByName(QStringLiteral("UNITNAME"))->setValue(QStringLiteral("штуки")));
    QVERIFY(ds->Post());
    // Meanwhile another user changes another column of the same row.
    QVERIFY(f->asOther(QStringLiteral("update zolt.t_unit set note = 'чужая', factor = 5 "
                                      "where unit_id = 1")));
    ApplyAndCommit(*ds);
    QCOMPARE(ds->ChangeCount(), 0);
    QVERIFY(prompts.shown().isEmpty());
    QCOMPARE(serverText(QStringLiteral("select unitname from zolt.t_unit where unit_id = 1")),
             QStringLiteral("штуки"));
    // Both values from the other user survive, because only the changed column is written.
    QCOMPARE(serverText(QStringLiteral("select note from zolt.t_unit where unit_id = 1")),
             QStringLiteral("чужая"));
    QCOMPARE(f->otherValue(QStringLiteral("select factor from zolt.t_unit where unit_id = 1"))
                 .toDouble(),
             5.0);
}

void TstApply::editPostedUnchangedLeavesNothingToSave()
{
    ScriptedPrompts prompts;
    auto ds = units();
    QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), 1));
    const QString name = ds->FieldByName(QStringLiteral("UNITNAME"))->AsString();
    // Opened for editing and posted as it was (or with the same value typed again).
    QVERIFY(ds->Edit());
    QVERIFY(ds->FieldByName(QStringLiteral("UNITNAME"))->setValue(name));
    QVERIFY(ds->Post());
    // Posting an unchanged value leaves nothing in the change log, so nothing is sent and nothing
    // can be refused.
    QVERIFY(ApplyAndCommit(*ds));
    QCOMPARE(ds->ChangeCount(), 0);
    QVERIFY(ds->Refresh());
    QVERIFY(prompts.shown().isEmpty());
}

void TstApply::deleteAddressesTheKeyOnly()
{
    ScriptedPrompts prompts;
    auto ds = units();
    QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), 2));
    // The rename by another user would fail an old-value check, but the delete still succeeds
    // because it addresses the key alone.
    QVERIFY(f->asOther(QStringLiteral("update zolt.t_unit set unitname = 'переименован' "
                                      "where unit_id = 2")));
    QVERIFY(ds->Delete());
    ApplyAndCommit(*ds);
    QVERIFY(prompts.shown().isEmpty());
    QCOMPARE(
        f->otherValue(QStringLiteral("select count(*) from zolt.t_unit where unit_id = 2")).toInt(),
        0);
    QVERIFY(!ds->Locate(QStringLiteral("UNIT_ID"), 2));
}

void TstApply::duplicateKeyInsertIsReportedAndRemoved()
{
    ScriptedPrompts prompts;
    auto ds = units();
    QVERIFY(ds->Append());
    // Key 1 already belongs to unit 1, so the insert breaks the primary key.
    ds->FieldByName(QStringLiteral("UNIT_ID"))->setValue(1);
    ds->FieldByName(QStringLiteral("SHORTNAME"))->setValue(QStringLiteral("дубль"));
    QVERIFY(ds->Post());
    QVERIFY(ds->Locate(QStringLiteral("SHORTNAME"), QStringLiteral("дубль")));
    ApplyAndCommit(*ds);

    // the user reads it in Russian; the event log keeps the server's words and the statement
    QCOMPARE(prompts.texts(Prompts::Kind::Error),
             QStringList{QStringLiteral("Запись не сохранена: запись с номером 1 уже есть (её мог "
                                        "только что добавить другой пользователь). Добавьте "
                                        "запись снова.")});
    const QStringList log = f->session.eventLog().lines();
    // The first log line is a heading ending in a carriage return, followed by the server's own
    // message and its detail naming the key.
    const QString heading = QStringLiteral("ERROR: Ошибка обновления - cdsMaster Добавление\r");
    QVERIFY2(log.at(0).startsWith(heading), qPrintable(log.at(0)));
    QVERIFY2(log.at(0).mid(heading.size()).startsWith(QStringLiteral("duplicate key value")),
             qPrintable(log.at(0)));
    QVERIFY2(log.at(0).contains(QStringLiteral("(unit_id)=(1)")), qPrintable(log.at(0)));
    QVERIFY2(log.at(1).startsWith(QStringLiteral("ERROR: insert into ZOLT.T_UNIT")),
             qPrintable(log.at(1)));
    // the inserted row is gone from the list; the unit that holds the key is untouched
    QVERIFY(!ds->Locate(QStringLiteral("SHORTNAME"), QStringLiteral("дубль")));
    // Unit 1 keeps its short name, so the failed insert changed nothing on the server or in the
    // list.
    QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), 1));
    QCOMPARE(ds->FieldByName(QStringLiteral("SHORTNAME"))->AsString(), QStringLiteral("шт"));
    QCOMPARE(ds->ChangeCount(), 0);
    QCOMPARE(ds->State(), KvDataSetState::Browse);
}

void TstApply::refusedByAnotherUser_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("word");
    QTest::newRow("delete") << true << "Удаление";
    QTest::newRow("modify") << false << "Изменение";
}

void TstApply::refusedByAnotherUser()
{
    QFETCH(bool, deleting);
    QFETCH(QString, word);
    ScriptedPrompts prompts;
    auto ds = units();
    QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), 3));
    // another user deletes the unit and commits
    QVERIFY(f->asOther(QStringLiteral("delete from zolt.t_unit where unit_id = 3")));
    if (deleting) {
        QVERIFY(ds->Delete());
        QVERIFY(!ds->Locate(QStringLiteral("UNIT_ID"), 3));
    } else {
        QVERIFY(ds->Edit());
        ds->FieldByName(QStringLiteral("UNITNAME"))->setValue(QStringLiteral("новое"));
        QVERIFY(ds->Post());
    }
    ApplyAndCommit(*ds);
    QCOMPARE(prompts.texts(Prompts::Kind::Error),
             QStringList{QStringLiteral("Запись удалена другим пользователем. Обновите данные.")});
    QCOMPARE(f->session.eventLog().lines().first(),
             QStringLiteral("ERROR: Ошибка обновления - cdsMaster %1\r"
                            "Record deleted by another user ")
                 .arg(word));
    // the row is shown again, with its old values, until the list is refreshed
    QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), 3));
    QCOMPARE(ds->FieldByName(QStringLiteral("UNITNAME"))->AsString(), QStringLiteral("кг-сила"));
    QCOMPARE(ds->ChangeCount(), 0);
    QVERIFY(ds->Refresh());
    QVERIFY(!ds->Locate(QStringLiteral("UNIT_ID"), 3));
}

void TstApply::acceptedRowsStayWhenOthersAreRefused()
{
    ScriptedPrompts prompts;
    auto ds = units();
    // three changes in one change log: a good insert, a duplicate insert, a good edit
    QVERIFY(ds->Append());
    ds->FieldByName(QStringLiteral("UNIT_ID"))->setValue(50);
    ds->FieldByName(QStringLiteral("SHORTNAME"))->setValue(QStringLiteral("л"));
    // Appending again posts the pending row; the Locate below posts the second in the same way.
    QVERIFY(ds->Append()); // posts the first
    ds->FieldByName(QStringLiteral("UNIT_ID"))->setValue(2);
    ds->FieldByName(QStringLiteral("SHORTNAME"))->setValue(QStringLiteral("дубль"));
    QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), 4)); // posts the second
    QVERIFY(ds->Edit());
    ds->FieldByName(QStringLiteral("NOTE"))->setValue(QStringLiteral("изменена"));
    QVERIFY(ds->Post());
    QCOMPARE(ds->ChangeCount(), 3);

    // ApplyUpdates returns the count of refused rows; the failure message joins the error texts
    // with '|' to show them.
    const int refused = ds->ApplyUpdates(-1);
    QVERIFY2(refused == 1, qPrintable(prompts.texts(Prompts::Kind::Error).join(QLatin1Char('|'))));
    // The accepted rows still need a commit before the owner's connection can see them.
    QVERIFY(f->session.CommitWork());
    QCOMPARE(prompts.texts(Prompts::Kind::Error).size(), 1);
    QCOMPARE(ds->ChangeCount(), 0);
    QCOMPARE(serverText(QStringLiteral("select shortname from zolt.t_unit where unit_id = 50")),
             QStringLiteral("л"));
    QCOMPARE(serverText(QStringLiteral("select note from zolt.t_unit where unit_id = 4")),
             QStringLiteral("изменена"));
    // The duplicate on key 2 leaves unit 2's short name as it was, and the duplicate row leaves
    // the list.
    QCOMPARE(serverText(QStringLiteral("select shortname from zolt.t_unit where unit_id = 2")),
             QStringLiteral("кг"));
    QVERIFY(!ds->Locate(QStringLiteral("SHORTNAME"), QStringLiteral("дубль")));
}

void TstApply::lostConnectionKeepsUnsentChanges()
{
    ScriptedPrompts prompts;
    // A session of its own is opened, so ending its connection does not touch the fixture's
    // session used by other tests.
    KvSession session;
    QVERIFY(session.open(f->db.params()));
    auto *provider =
        new TKV_DataSetProvider(new TKV_ADODataSet(&session, &f->serverModule), &f->serverModule);
    provider->DataSet()->setCommandText(QStringLiteral("select * from zolt.t_unit"));
    provider->DataSet()->setUniqueFields(QStringLiteral("UNIT_ID"));
    provider->setTableName(QStringLiteral("zolt.t_unit"));
    auto ds = f->clientDataSet(QStringLiteral("cdsMaster"), provider);
    UseReconcileReport(*ds);
    QVERIFY(ds->Open());
    for (int id : {1, 2}) {
        QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), id));
        QVERIFY(ds->Edit());
        ds->FieldByName(QStringLiteral("NOTE"))->setValue(QStringLiteral("потеряно"));
        QVERIFY(ds->Post());
    }
    // the server ends the connection
    session.selectValue(QStringLiteral("select pg_terminate_backend(pg_backend_pid())"));

    // The lost connection counts as one failure, and both edits stay in the change log to be sent
    // later.
    QCOMPARE(ds->ApplyUpdates(-1), 1);
    // one report, of the lost connection; no change is refused or undone
    QCOMPARE(prompts.texts(Prompts::Kind::Error).size(), 1);
    QVERIFY(prompts.texts(Prompts::Kind::Error)
                .first()
                .startsWith(QStringLiteral("Соединение с сервером БД потеряно.")));
    QCOMPARE(ds->ChangeCount(), 2);
    QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), 1));
    QCOMPARE(ds->FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("потеряно"));
    // The provider is parented to serverModule, which lives as long as the fixture, so it is
    // deleted here rather than left bound to this test's local session.
    delete provider;
}

QTEST_MAIN(TstApply)
#include "tst_data_apply.moc"
