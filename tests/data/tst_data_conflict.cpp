// Two users editing one row: an edit another user overtook is asked about instead of being
// written over theirs, while what nobody else touched saves as before; and text the server
// would keep cut short.

#include "DataFixture.h"
#include "KV_ApplyAndReconcile.h"
#include "ScriptedPrompts.h"

#include <QtTest>

// Tests of saving over a row that another session changed. Two providers read the same table:
// m_units through the fixture's session and m_otherUnits through m_other. A commit through one is
// therefore a foreign change to a dataset opened on the other. A third provider marks FACTOR as
// derived.
class TstConflict : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void overtakenEdit_data();
    void overtakenEdit();
    void othersChangeThatIsNoConflict_data();
    void othersChangeThatIsNoConflict();
    void ownValueIsNoConflict_data();
    void ownValueIsNoConflict();
    void derivedColumnIsNoConflict();
    void untouchedRowSavesInOneStatement();
    void textWithNulIsRefused_data();
    void textWithNulIsRefused();

private:
    // Opens a client dataset on the provider with the reconcile report installed, and sets the
    // display labels that the expected prompt texts quote. A failed Open is only logged, so the
    // test then fails at its first Locate.
    std::unique_ptr<TKV_ClientDataSet> units(TKV_DataSetProvider *provider, const char *name);
    // Locates the row by UNIT_ID, enters edit state and sets one field. The && chain stops at the
    // first step that returns false, so the caller's QVERIFY fails without the later steps being
    // tried.
    static bool edit(TKV_ClientDataSet &units, int id, const QString &field, const QVariant &value);
    // Reads a column as text through the fixture's other connection, so it sees only committed
    // data. The ::text cast gives a numeric column in its stored scale: a FACTOR written as 4
    // reads back as 4.000.
    QString serverText(const QString &field, int id)
    {
        return f
            ->otherValue(QStringLiteral("select %1::text from zolt.t_unit where unit_id = %2")
                             .arg(field)
                             .arg(id))
            .toString();
    }

    std::unique_ptr<DataFixture> f;
    KvSession m_other; // the second user
    // These providers are made once per run and reused. Each test opens new client datasets on
    // them, and init() resets the rows between tests.
    TKV_DataSetProvider *m_units = nullptr;
    TKV_DataSetProvider *m_otherUnits = nullptr;
    TKV_DataSetProvider *m_derivedUnits = nullptr;
};

void TstConflict::initTestCase()
{
    f = std::make_unique<DataFixture>();
    QVERIFY2(f->isValid(), qPrintable(f->error()));
    QVERIFY(m_other.open(f->db.params()));
    const QString all = QStringLiteral("select * from zolt.t_unit");
    const QString table = QStringLiteral("ZOLT.T_UNIT");
    const QString key = QStringLiteral("UNIT_ID");
    m_units = f->provider(QStringLiteral("Unit"), all, table, key);
    // Same query, table and key as m_units, but on the second user's session. Its committed
    // changes are what the first user's save must reconcile with.
    m_otherUnits = f->provider(QStringLiteral("OtherUnit"), all, table, key, &m_other);
    // As a stored sum is: the engine recomputes the factor, the user never types it.
    m_derivedUnits = f->provider(QStringLiteral("DerivedUnit"), all, table, key);
    // Only derivedColumnIsNoConflict opens its dataset on this provider; the other tests use
    // m_units, where FACTOR is an ordinary column.
    m_derivedUnits->addDerivedField(QStringLiteral("FACTOR"));
}

void TstConflict::init()
{
    // Every test starts from the fixture's rows and an empty event log, so neither earlier edits
    // nor earlier statements carry over.
    QVERIFY(f->resetRows());
    f->session.eventLog().clear();
}

std::unique_ptr<TKV_ClientDataSet> TstConflict::units(TKV_DataSetProvider *provider,
                                                      const char *name)
{
    auto ds = f->clientDataSet(QString::fromLatin1(name), provider);
    UseReconcileReport(*ds);
    if (!ds->Open())
        qWarning("%s", qPrintable(ds->LastError()));
    ds->FieldByName(QStringLiteral("UNITNAME"))->DisplayLabel = QStringLiteral("Наименование");
    ds->FieldByName(QStringLiteral("FACTOR"))->DisplayLabel = QStringLiteral("Коэффициент");
    ds->FieldByName(QStringLiteral("NOTE"))->DisplayLabel = QStringLiteral("Примечание");
    return ds;
}

bool TstConflict::edit(TKV_ClientDataSet &units, int id, const QString &field,
                       const QVariant &value)
{
    return units.Locate(QStringLiteral("UNIT_ID"), id) && units.Edit() &&
           units.FieldByName(field)->setValue(value);
}

// In each row the second user overtakes the first on one field. mine is the first user's edit,
// theirs is the committed change, overwrite is the scripted answer, and question is the one prompt
// expected.
void TstConflict::overtakenEdit_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("stored"); // the column as the server holds it afterwards
    QTest::addColumn<QString>("shown");  // the field as the list shows it afterwards

    // Every question ends with this sentence. The part before it names the field by the display
    // label that units() set, then gives the stored value, then the value the first user typed.
    const QString tail = QStringLiteral("\nЗаписать ваши изменения поверх? «Да» — записать "
                                        "ваши, «Нет» — взять сохранённую запись.");
    const QString note = QStringLiteral("Запись изменена другим пользователем.\nПоле "
                                        "«Примечание»: сохранено «чужая», у вас «моя».") +
                         tail;
    QTest::newRow("overwrite") << "NOTE" << 1 << "моя"
                               << "чужая" << true << note << "моя"
                               << "моя";
    QTest::newRow("take the stored row") << "NOTE" << 1 << "моя"
                                         << "чужая" << false << note << "чужая"
                                         << "чужая";
    // Row 2 covers a field that was empty when the first user's edit began, as the row's name
    // says.
    QTest::newRow("empty when the edit started, overwrite") << "NOTE" << 2 << "моя"
                                                            << "чужая" << true << note << "моя"
                                                            << "моя";
    // A numeric column: the stored 7.125 fits the column's three decimals, so the question and the
    // server both show it unchanged.
    QTest::newRow("number, take the stored row")
        << "FACTOR" << 3 << "2.5"
        << "7.125" << false
        << QStringLiteral("Запись изменена другим пользователем.\nПоле «Коэффициент»: "
                          "сохранено «7.125», у вас «2.5».") +
               tail
        << "7.125"
        << "7.125";
}

void TstConflict::overtakenEdit()
{
    QFETCH(QString, field);
    QFETCH(int, id);
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(bool, overwrite);
    QFETCH(QString, question);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // Only one answer is scripted, and it decides the outcome: Yes keeps the first user's value,
    // No takes the stored row.
    ScriptedPrompts prompts;
    prompts.answer(overwrite ? Prompts::Yes : Prompts::No);
    auto myUnits = units(m_units, "cdsMine");
    auto theirUnits = units(m_otherUnits, "cdsTheirs");

    // The first user starts editing; the second changes the same field and saves.
    QVERIFY(edit(*myUnits, id, field, mine));
    QVERIFY(edit(*theirUnits, id, field, theirs));
    // The second user posts and commits before the first user posts. The first user's save then
    // finds that the column no longer holds the value its edit started from.
    QVERIFY(theirUnits->Post());
    QVERIFY(ApplyAndCommit(*theirUnits));
    QVERIFY(myUnits->Post());
    // The save succeeds with either answer; the conflict is settled through the question, not by
    // failing the apply.
    QVERIFY(ApplyAndCommit(*myUnits));

    // Exactly one prompt appears, and it is a question rather than an error.
    QCOMPARE(prompts.texts(), QStringList{question});
    QCOMPARE(prompts.shown().first().kind, Prompts::Kind::Question);
    // With Yes, both the server and the first user's row hold mine. With No, both hold theirs, so
    // the row has been refreshed to the stored value.
    QCOMPARE(serverText(field, id), stored);
    QVERIFY(myUnits->Locate(QStringLiteral("UNIT_ID"), id));
    QCOMPARE(myUnits->FieldByName(field)->AsString(), shown);
    // Either answer leaves no pending change and the dataset back in browse state.
    QCOMPARE(myUnits->ChangeCount(), 0);
    QCOMPARE(myUnits->State(), KvDataSetState::Browse);

    // What the row shows now is what the next edit starts from: it saves without a question.
    prompts.clear();
    // The new edit starts from the value the row shows after the reconcile. No question is
    // expected, even when that value is the other user's.
    QVERIFY(edit(*myUnits, id, field, QStringLiteral("4")));
    QVERIFY(myUnits->Post());
    QVERIFY(ApplyAndCommit(*myUnits));
    QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join(QLatin1Char('|'))));
    // NOTE keeps the string 4, while FACTOR reads back with its three decimals as 4.000.
    QCOMPARE(serverText(field, id), field == QLatin1String("FACTOR") ? "4.000" : "4");
}

// The first user edits UNITNAME of row 1 while the other user commits. kept and keptText name a
// column the other user changed and the text it must still hold after the first user's save.
void TstConflict::othersChangeThatIsNoConflict_data()
{
    QTest::addColumn<QStringList>("others"); // what the other user commits, in order
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("kept"); // a column the other user changed
    QTest::addColumn<QString>("keptText");
    QTest::newRow("another column of the row")
        << QStringList{QStringLiteral("update zolt.t_unit set note = 'чужая', factor = 5 "
                                      "where unit_id = 1")}
        << "UNITNAME"
        << "note"
        << "чужая";
    // Here the other user changes UNITNAME and then puts it back, as the row's name says, and
    // changes phone1 for good.
    QTest::newRow("the same column, changed and put back")
        << QStringList{QStringLiteral("update zolt.t_unit set unitname = 'штуки', phone1 = "
                                      "'9' where unit_id = 1"),
                       QStringLiteral("update zolt.t_unit set unitname = 'штука' "
                                      "where unit_id = 1")}
        << "UNITNAME"
        << "phone1"
        << "9";
}

void TstConflict::othersChangeThatIsNoConflict()
{
    QFETCH(QStringList, others);
    QFETCH(QString, field);
    QFETCH(QString, kept);
    QFETCH(QString, keptText);
    ScriptedPrompts prompts;
    auto myUnits = units(m_units, "cdsMine");
    QVERIFY(edit(*myUnits, 1, field, QStringLiteral("единица")));
    // The other user's statements commit in order, after the first user's edit began and before it
    // posts.
    for (const QString &sql : others)
        QVERIFY(f->asOther(sql));
    QVERIFY(myUnits->Post());
    QVERIFY(ApplyAndCommit(*myUnits));
    // No question appears: only the edited column is compared at save time, as the single update
    // checked in untouchedRowSavesInOneStatement shows. That column's server value is again what
    // the edit started from.
    QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join(QLatin1Char('|'))));
    QCOMPARE(serverText(field, 1), QStringLiteral("единица"));
    // The other user's change to a column the first user never edited survives, so the save wrote
    // only the edited column.
    QCOMPARE(serverText(kept, 1), keptText);
    QCOMPARE(myUnits->ChangeCount(), 0);
}

// Both edits are by the first user alone. The second starts from what the first saved, and a save
// must not mistake its own earlier value for someone else's.
void TstConflict::ownValueIsNoConflict_data()
{
    QTest::addColumn<QString>("before"); // run before the list opens
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("firstStored");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("secondStored");
    // The column keeps three decimals of what was typed; the row keeps what was typed until
    // it is fetched again.
    QTest::newRow("a number the column rounded") << QString() << "FACTOR"
                                                 << "1.23456"
                                                 << "1.235"
                                                 << "2"
                                                 << "2.000";
    // before stores an empty string, not null, in row 1's note, so the first edit starts from ''.
    QTest::newRow("an empty text") << "update zolt.t_unit set note = '' where unit_id = 1"
                                   << "NOTE"
                                   << "а"
                                   << "а"
                                   << "б"
                                   << "б";
}

void TstConflict::ownValueIsNoConflict()
{
    QFETCH(QString, before);
    QFETCH(QString, field);
    QFETCH(QString, first);
    QFETCH(QString, firstStored);
    QFETCH(QString, second);
    QFETCH(QString, secondStored);
    ScriptedPrompts prompts;
    // An empty before means the row is used as init() left it.
    if (!before.isEmpty())
        QVERIFY(f->asOther(before));
    auto myUnits = units(m_units, "cdsMine");
    QVERIFY(edit(*myUnits, 1, field, first));
    QVERIFY(myUnits->Post());
    QVERIFY(ApplyAndCommit(*myUnits));
    QCOMPARE(serverText(field, 1), firstStored);
    // After the first save the row still holds 1.23456 while the server holds 1.235. The second
    // edit must still save over it without a question.
    QVERIFY(edit(*myUnits, 1, field, second));
    QVERIFY(myUnits->Post());
    QVERIFY(ApplyAndCommit(*myUnits));
    QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join(QLatin1Char('|'))));
    QCOMPARE(serverText(field, 1), secondStored);
}

// The other user commits factor 5 while the first user's edit of FACTOR to 3 is open. On the
// derived-column provider this is no conflict, and 3 is written, reading back as 3.000.
void TstConflict::derivedColumnIsNoConflict()
{
    ScriptedPrompts prompts;
    auto myUnits = units(m_derivedUnits, "cdsMine");
    QVERIFY(edit(*myUnits, 1, QStringLiteral("FACTOR"), 3));
    QVERIFY(f->asOther(QStringLiteral("update zolt.t_unit set factor = 5 where unit_id = 1")));
    QVERIFY(myUnits->Post());
    QVERIFY(ApplyAndCommit(*myUnits));
    QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join(QLatin1Char('|'))));
    QCOMPARE(serverText(QStringLiteral("factor"), 1), QStringLiteral("3.000"));
}

// Checks the SQL of a plain save: with nobody else touching the row, a single update both writes
// the row and checks it.
void TstConflict::untouchedRowSavesInOneStatement()
{
    ScriptedPrompts prompts;
    auto myUnits = units(m_units, "cdsMine");
    // The table is looked up at the first save; the save that is watched is the next one.
    QVERIFY(edit(*myUnits, 1, QStringLiteral("NOTE"), QStringLiteral("первая")));
    QVERIFY(myUnits->Post());
    QVERIFY(ApplyAndCommit(*myUnits));
    // Debug mode is on only around the watched save, and the log is emptied just before it, so the
    // log holds that save's traffic alone.
    f->session.setDebugMode(true);
    f->session.eventLog().clear();
    QVERIFY(edit(*myUnits, 4, QStringLiteral("NOTE"), QStringLiteral("вторая")));
    QVERIFY(myUnits->Post());
    QVERIFY(ApplyAndCommit(*myUnits));
    f->session.setDebugMode(false);
    // The monitor's statements, without their values and the transaction's own lines (its
    // begin travels in the same round trip, its commit is the unit's).
    QStringList statements;
    for (const QString &line : f->session.eventLog().lines()) {
        if (!line.isEmpty() && !line.startsWith(QLatin1String("P[")) &&
            !line.endsWith(QLatin1String(" transaction ")))
            statements << line;
    }
    // The single update sets note and checks both the key and the note's value in its where
    // clause; is not distinct from lets a null value match too. No separate read of the row
    // appears in the log.
    QCOMPARE(statements, QStringList{QStringLiteral(
                             "update ZOLT.T_UNIT set \"note\" = ? where \"unit_id\" = ? and "
                             "\"note\" is not distinct from cast(? as character varying(60))")});
    QCOMPARE(serverText(QStringLiteral("note"), 4), QStringLiteral("вторая"));
}

// Covers both ways a row reaches the server, an edited existing row and a new one. The message
// names the field by the label that units() set.
void TstConflict::textWithNulIsRefused_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("edited row") << false << "NOTE"
                                << "В поле «Примечание» есть символ с кодом 0: такой текст "
                                   "сохранить нельзя. Уберите этот символ.";
    QTest::newRow("new row") << true << "UNITNAME"
                             << "В поле «Наименование» есть символ с кодом 0: такой текст "
                                "сохранить нельзя. Уберите этот символ.";
}

void TstConflict::textWithNulIsRefused()
{
    QFETCH(bool, inserting);
    QFETCH(QString, field);
    QFETCH(QString, message);
    ScriptedPrompts prompts;
    auto myUnits = units(m_units, "cdsMine");
    // Each successful post is applied and committed at once, so the post below that succeeds
    // already reaches the server.
    myUnits->AfterPost = [](TKV_ClientDataSet &ds) { ApplyAndCommit(ds); };
    // 60 is a new row's key; 1 is an existing row whose stored text is checked to be unchanged
    // after the refused post.
    const int id = inserting ? 60 : 1;
    if (inserting) {
        QVERIFY(myUnits->Append());
        QVERIFY(myUnits->FieldByName(QStringLiteral("UNIT_ID"))->setValue(id));
    } else {
        QVERIFY(myUnits->Locate(QStringLiteral("UNIT_ID"), id));
        QVERIFY(myUnits->Edit());
    }
    // The zero character sits inside the string, between n and ul, because the string is built by
    // concatenation.
    const QString typed = QStringLiteral("n") + QChar(u'\0') + QStringLiteral("ul");
    QVERIFY(myUnits->FieldByName(field)->setValue(typed));
    // The post is refused, and the refusal is shown as an error prompt.
    QVERIFY(!myUnits->Post());
    QCOMPARE(prompts.texts(Prompts::Kind::Error), QStringList{message});
    // Nothing is lost: the row is still being edited and holds what was typed.
    QCOMPARE(myUnits->State(), inserting ? KvDataSetState::Insert : KvDataSetState::Edit);
    QCOMPARE(myUnits->FieldByName(field)->AsString(), typed);
    // The refused post left nothing queued for the server.
    QCOMPARE(myUnits->ChangeCount(), 0);
    // The new row was never written, so the read finds no row and gives an empty string; the
    // edited row keeps its old text.
    QCOMPARE(serverText(field, id), inserting ? QString() : QStringLiteral("основная"));
    // Without the character the same text saves whole.
    QVERIFY(myUnits->FieldByName(field)->setValue(QStringLiteral("nul")));
    // Still in the same insert or edit, the corrected value posts, and the AfterPost handler
    // commits it.
    QVERIFY(myUnits->Post());
    QCOMPARE(serverText(field, id), QStringLiteral("nul"));
}

QTEST_MAIN(TstConflict)
#include "tst_data_conflict.moc"
