// Incoming quality control without a window: the sections of a cable, the two roundings, the
// drawn coefficients (inside the deviations and spread evenly), the amplifier channels and
// sample labels, generating twice, forming the protocols of an order (defaults, pattern,
// nothing to form), one protocol per item on the server, and deleting a protocol all or
// nothing.

#include "InQualityCtrlRules.h"
#include "KV_ClientDataSet.h"
#include "KV_db.h"
#include "ScriptedPrompts.h"
#include "SessionThread.h"
#include "StoreOrderTestData.h"
#include "WareTestData.h"
#include "dmuInQualityCtrl.h"

#include <QtTest>

#include <memory>

namespace {

// Parses decimals from text, so test values keep their exact digits.
KvDecimal d(const char *text)
{
    return KvDecimal::fromString(QString::fromLatin1(text));
}

// Normalized text drops trailing zeros, so a value like 345.000 compares as "345"; an empty list
// gives an empty string.
QString joined(const QList<KvDecimal> &values)
{
    QStringList texts;
    for (const KvDecimal &v : values)
        texts << v.normalized().toString();
    return texts.join(QLatin1Char(' '));
}

// Maps test names onto the norm's fields: plus and minus go to param1 and param2, the total length
// to quantity and the section length to param3.
QualityNorm cableNorm(const char *quota, const char *plus, const char *minus,
                      const char *total = "0", const char *section = "0")
{
    QualityNorm n;
    n.quota = d(quota);
    n.param1 = d(plus);
    n.param2 = d(minus);
    n.quantity = d(total);
    n.param3 = d(section);
    return n;
}

QVariant key(qint64 id)
{
    return QVariant::fromValue(id);
}

} // namespace

class TstWarehouseQc : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void cableSections_data();
    void cableSections();
    void roundings_data();
    void roundings();
    void coefficientsInsideDeviationsAndEven_data();
    void coefficientsInsideDeviationsAndEven();
    void seededFromEntropy();
    void cableRows_data();
    void cableRows();
    void amplifierRowsAndSamples();
    void formForOrder();
    void formFromPattern();
    void generateTwiceDoubles();
    void tooManyRowsRefused();
    void oneProtocolPerItem();
    void twoUsersFormAtOnce();
    void deleteIsAllOrNothing_data();
    void deleteIsAllOrNothing();
    void protocolWindowLists();

private:
    QString owner(const QString &sql) const { return m_s->value(sql).toString(); }
    int count(const QString &sql) const { return m_s->count(sql); }
    bool form(qint64 order, int *formed, QString *error);

    std::unique_ptr<WareScratch> m_s;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TstWarehouseQc::init()
{
    // Both members are dropped before new ones are made, so no scratch database or prompt script
    // from the previous test survives into this one.
    m_s.reset();
    m_prompts.reset();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_s = std::make_unique<WareScratch>();
    QString error;
    QVERIFY2(m_s->open(&error), qPrintable(error));
    QVERIFY(m_s->exec(StoreOrderFixture));
    // Adds person 4, whom form() uses, and moves both sequences so the next ids drawn are 601 and
    // 701.
    QVERIFY(m_s->exec(QStringLiteral(
        "insert into zolt.personnel (person_id, company_id, persname, valid_to) values "
        "(4, 0, 'Мельник Олег Николаевич', date '4712-12-31');"
        "select setval('zolt.inqualityctrl_id', 600); select setval('zolt.in_q_ctrl_id', 700)")));
}

void TstWarehouseQc::cleanup()
{
    m_s.reset();
}

// Forms with fixed common values and seed 7, so every caller gets the same draws; the air
// temperature 18.5 shows up as 18.50 in formForOrder.
bool TstWarehouseQc::form(qint64 order, int *formed, QString *error)
{
    QualityCommon common;
    common.docDate = QDate(2024, 1, 20);
    common.personId = 4;
    common.airTemperature = d("18.5");
    QualityRandom random(7);
    return FormQualityControlForOrder(m_s->session, key(order), common, random, formed, error);
}

void TstWarehouseQc::cableSections_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("lengths");
    // 1000 = 345 + 345 + 310: whole sections first, then the remainder as a shorter last one.
    QTest::newRow("1000 by 345") << "1000"
                                 << "345"
                                 << "345 345 310";
    QTest::newRow("a whole number of sections") << "690"
                                                << "345"
                                                << "345 345";
    QTest::newRow("shorter than a section") << "120.5"
                                            << "345"
                                            << "120.5";
    // A zero or negative section, or a zero total, gives no sections at all.
    QTest::newRow("section 0") << "1000"
                               << "0"
                               << "";
    QTest::newRow("total 0") << "0"
                             << "345"
                             << "";
    QTest::newRow("negative section") << "1000"
                                      << "-345"
                                      << "";
}

void TstWarehouseQc::cableSections()
{
    QFETCH(QString, total);
    QFETCH(QString, section);
    QFETCH(QString, lengths);
    QCOMPARE(joined(CableSections(KvDecimal::fromString(total), KvDecimal::fromString(section))),
             lengths);
}

void TstWarehouseQc::roundings_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("halfEven");
    QTest::newRow("2.5 to the even 2") << "2.5"
                                       << "2";
    QTest::newRow("3.5 to the even 4") << "3.5"
                                       << "4";
    QTest::newRow("-2.5") << "-2.5"
                          << "-2";
    QTest::newRow("-3.5") << "-3.5"
                          << "-4";
    // Only an exact half goes to the even neighbour; any other value rounds to the nearest one.
    QTest::newRow("below the half") << "2.4999"
                                    << "2";
    QTest::newRow("above the half") << "2.5001"
                                    << "3";
    QTest::newRow("whole") << "442980"
                           << "442980";
}

void TstWarehouseQc::roundings()
{
    QFETCH(QString, value);
    QFETCH(QString, halfEven);
    QCOMPARE(RoundHalfEven(KvDecimal::fromString(value)).normalized().toString(), halfEven);
}

void TstWarehouseQc::coefficientsInsideDeviationsAndEven_data()
{
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QString>("plus");
    QTest::addColumn<QString>("minus");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::newRow("the default pattern") << "1300"
                                         << "0"
                                         << "-120"
                                         << "1180"
                                         << "1300";
    QTest::newRow("both deviations") << "1000"
                                     << "5"
                                     << "-5"
                                     << "995"
                                     << "1005";
}

// 10,000 draws with a fixed seed all lie in [low, high) in steps of 0.001, and each of 12
// equal parts of the interval holds 10000/12 ≈ 833 of them within ±160. For a uniform draw a
// part holds Binomial(10000, 1/12) values (standard deviation 27.6): 160 is 5.8 standard
// deviations, which a part exceeds with probability below 7e-9, so all 12 together fail by
// chance less than once in ten million runs.
void TstWarehouseQc::coefficientsInsideDeviationsAndEven()
{
    QFETCH(QString, quota);
    QFETCH(QString, plus);
    QFETCH(QString, minus);
    QFETCH(QString, low);
    QFETCH(QString, high);
    // The deviations are added to the quota, so the default pattern gives 1300 + 0 = 1300 and 1300
    // − 120 = 1180 as the bounds.
    const QualityNorm norm = cableNorm(qPrintable(quota), qPrintable(plus), qPrintable(minus));
    const KvDecimal from = KvDecimal::fromString(low);
    const KvDecimal to = KvDecimal::fromString(high);
    const KvDecimal width = to - from;
    constexpr int Draws = 10000;
    constexpr int Parts = 12;
    int parts[Parts] = {};
    QualityRandom random(20240115);
    for (int i = 0; i < Draws; ++i) {
        const KvDecimal c = DrawCableCoefficient(norm, random);
        QVERIFY2(c >= from && c < to, qPrintable(c.toString()));
        // Draws are whole thousandths: rounding to 3 places leaves them unchanged.
        QCOMPARE(c.rounded(3), c);
        // The part is (c − from) · 12 / width, truncated: with width 120, c = 1185.5 gives 5.5 ·
        // 12 / 120 = 0.55, so part 0; the range check above returns first for any c outside [from,
        // to), so the index stays within 0..11.
        const int part =
            int(((c - from) * KvDecimal(Parts)).divided(width, 6).truncated(0).toInt64());
        ++parts[part];
    }
    for (int part = 0; part < Parts; ++part)
        QVERIFY2(qAbs(parts[part] * Parts - Draws) <= 160 * Parts,
                 qPrintable(QStringLiteral("part %1: %2").arg(part).arg(parts[part])));
}

void TstWarehouseQc::seededFromEntropy()
{
    const QualityNorm norm = cableNorm("1300", "0", "-120");
    const auto draws = [&norm](QualityRandom &random) {
        QList<KvDecimal> values;
        for (int i = 0; i < 8; ++i)
            values << DrawCableCoefficient(norm, random);
        return joined(values);
    };
    // Default-constructed generators should start from different seeds, so their eight draws
    // differ; two generators given seed 42 repeat each other exactly.
    QualityRandom first;
    QualityRandom second;
    QVERIFY(draws(first) != draws(second));
    QualityRandom fixed1(42);
    QualityRandom fixed2(42);
    QCOMPARE(draws(fixed1), draws(fixed2));
}

void TstWarehouseQc::cableRows_data()
{
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("attenuation");
    QTest::addColumn<QString>("coefficient");
    // Without spread the coefficient is the norm itself.
    QTest::newRow("half to the even below") << "1"
                                            << "2.5"
                                            << "2"
                                            << "0.8";
    QTest::newRow("half to the even above") << "1"
                                            << "3.5"
                                            << "4"
                                            << "1.143";
    QTest::newRow("coefficient half away") << "0.0625"
                                           << "16"
                                           << "1"
                                           << "0.063";
    QTest::newRow("the norm") << "1300"
                              << "345"
                              << "448500"
                              << "1300";
}

void TstWarehouseQc::cableRows()
{
    QFETCH(QString, quota);
    QFETCH(QString, length);
    QFETCH(QString, attenuation);
    QFETCH(QString, coefficient);
    // Section equal to the total length gives exactly one row, and zero deviations make the
    // coefficient the quota itself.
    const QualityNorm norm =
        cableNorm(qPrintable(quota), "0", "0", qPrintable(length), qPrintable(length));
    QualityRandom random(1);
    const QList<QualityRow> rows = CableRows(norm, random);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].param[0].normalized().toString(), length);
    QCOMPARE(rows[0].param[1].normalized().toString(), attenuation);
    // Attenuation is quota · length rounded half to even (2.5 → 2, 3.5 → 4), and the coefficient
    // is attenuation / length at 3 places rounded half away: 2 / 2.5 = 0.8, 4 / 3.5 = 1.143, 1 /
    // 16 = 0.0625 → 0.063, and 448500 / 345 = 1300.
    QCOMPARE(rows[0].param[2].normalized().toString(), coefficient);
    QVERIFY(rows[0].param[3].isZero() && rows[0].param[4].isZero());
}

void TstWarehouseQc::amplifierRowsAndSamples()
{
    QualityNorm norm;
    norm.quantity = KvDecimal(2);
    norm.quota = KvDecimal(33);
    norm.param4 = KvDecimal(1);
    const QList<QualityRow> rows = AmplifierRows(norm);
    // Two units give ten rows, five channels per unit repeated in the same order.
    QCOMPARE(rows.size(), 10);
    const int channels[] = {1, 12, 21, 41, 69};
    const int inputs[] = {77, 77, 76, 76, 76};
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].param[0], KvDecimal(channels[i % 5]));
        QCOMPARE(rows[i].param[1], KvDecimal(inputs[i % 5]));
        // The third value is the input plus the quota, e.g. 77 + 33 = 110, while the quota and
        // param4 are copied into the last two values.
        QCOMPARE(rows[i].param[2], KvDecimal(inputs[i % 5] + 33));
        QCOMPARE(rows[i].param[3], KvDecimal(33));
        QCOMPARE(rows[i].param[4], KvDecimal(1));
        // Only the first row of each unit's block of five gets a label (rows 1 and 6, labelled "1"
        // and "2"); all other rows get an empty one.
        QCOMPARE(SampleLabel(i + 1),
                 i == 0 ? QStringLiteral("1") : (i == 5 ? QStringLiteral("2") : QString()));
    }
    norm.quantity = KvDecimal(0);
    // Zero units give no rows.
    QVERIFY(AmplifierRows(norm).isEmpty());
}

void TstWarehouseQc::formForOrder()
{
    // Order 401: its cable has a protocol, its amplifier (no pattern) gets one with the
    // defaults and the common parameters, and ten rows.
    int formed = -1;
    QString error;
    // Counts only protocols it created, so the cable item that already has one is not included in
    // formed = 1.
    QVERIFY2(form(401, &formed, &error), qPrintable(error));
    QCOMPARE(formed, 1);
    QCOMPARE(owner(QStringLiteral(
                 "select concat_ws('|', warekind_id, storeorder_id, doc_no, doc_date, person_id, "
                 "airtemperature, quantity, measuringdevice, quotavalue::numeric(9,2), "
                 "commisiondecision, param1::numeric(9,2), param2::numeric(9,2), "
                 "param3::numeric(9,2), param4::numeric(9,2), strparam1, strparam2) "
                 "from zolt.inqualityctrl where storeorderitem_id = 4012")),
             QStringLiteral("6|401|2|2024-01-20|4|18.50|2.00|ELMI-9|33.00|Соответствует норме|"
                            "1.00|-1.00|76.00|1.00|88-860 МГц|отсутствует"));
    // These ten rows match amplifierRowsAndSamples for quantity 2, quota 33 and param4 1.
    QCOMPARE(
        owner(QStringLiteral(
            "select string_agg(concat_ws(':', i.param1::int, i.param2::int, i.param3::int, "
            "i.param4::int, i.param5::int), ' ' order by in_q_ctrl_id) from zolt.inq_ctrl_item "
            "i join zolt.inqualityctrl q using (inqualityctrl_id) where "
            "q.storeorderitem_id = 4012")),
        QStringLiteral("1:77:110:33:1 12:77:110:33:1 21:76:109:33:1 41:76:109:33:1 "
                       "69:76:109:33:1 1:77:110:33:1 12:77:110:33:1 21:76:109:33:1 "
                       "41:76:109:33:1 69:76:109:33:1"));
    // All items have protocols now: forming again changes nothing.
    const QString before = owner(
        QStringLiteral("select concat(count(*), '/', (select count(*) from zolt.inq_ctrl_item)) "
                       "from zolt.inqualityctrl"));
    QVERIFY2(form(401, &formed, &error), qPrintable(error));
    QCOMPARE(formed, 0);
    QCOMPARE(owner(QStringLiteral("select concat(count(*), '/', (select count(*) from "
                                  "zolt.inq_ctrl_item)) from zolt.inqualityctrl")),
             before);
}

void TstWarehouseQc::formFromPattern()
{
    // The cable's pattern gives norm, instrument, frequency, deviations and section length
    // (what is not the cable's stays empty; concat_ws leaves out empty values).
    QVERIFY(m_s->exec(QStringLiteral(
        "insert into zolt.inqualityctrl_pattern (inqualityctrl_pattern_id, waretype_id, "
        "measuringdevice, quotavalue, param1, param2, param3, param4, strparam1, strparam2) "
        "values (1, 101, 'П-321', 1250, 10, -50, 3, 99, '1 ГГц', 'не для кабеля')")));
    int formed = 0;
    QString error;
    QVERIFY2(form(402, &formed, &error), qPrintable(error));
    // Both cable items of order 402 get a protocol, and both take their norm, deviations and
    // section length from pattern 1.
    QCOMPARE(formed, 2);
    QCOMPARE(owner(QStringLiteral(
                 "select string_agg(concat_ws('|', storeorderitem_id, measuringdevice, "
                 "quotavalue::int, param1::int, param2::int, param3::int, param4, strparam1, "
                 "strparam2), ' ' order by storeorderitem_id) from zolt.inqualityctrl "
                 "where storeorder_id = 402")),
             QStringLiteral("4021|П-321|1250|10|-50|3|1 ГГц 4022|П-321|1250|10|-50|3|1 ГГц"));
    // 5 m by 3 m and 4 m by 3 m; each coefficient between 1200 and 1260 before rounding.
    QCOMPARE(owner(QStringLiteral(
                 "select string_agg(i.param1::numeric(9,1)::text, ' ' order by in_q_ctrl_id) "
                 "from zolt.inq_ctrl_item i join zolt.inqualityctrl q using (inqualityctrl_id) "
                 "where q.storeorder_id = 402")),
             QStringLiteral("3.0 2.0 3.0 1.0"));
    // Zero rows outside the band proves every attenuation lies within
    // round(1200·length)..round(1260·length) and every stored coefficient equals attenuation /
    // length at 3 places.
    QCOMPARE(count(QStringLiteral(
                 "select count(*) from zolt.inq_ctrl_item i join zolt.inqualityctrl q using "
                 "(inqualityctrl_id) where q.storeorder_id = 402 and (i.param2 < "
                 "round(1200 * i.param1) or i.param2 > round(1260 * i.param1) or i.param3 <> "
                 "round(i.param2 / i.param1, 3))")),
             0);
}

void TstWarehouseQc::generateTwiceDoubles()
{
    int formed = 0;
    QString error;
    QVERIFY2(form(401, &formed, &error), qPrintable(error));
    const QVariant protocol =
        m_s->value(QStringLiteral("select inqualityctrl_id from zolt.inqualityctrl where "
                                  "storeorderitem_id = 4012"));
    QualityRandom random(3);
    int added = 0;
    // Generating again on an already filled protocol appends another ten rows instead of replacing
    // them, so the protocol ends with 20.
    QVERIFY2(GenerateQualityTests(m_s->session, protocol, random, &added, &error),
             qPrintable(error));
    QCOMPARE(added, 10);
    QCOMPARE(count(QStringLiteral("select count(*) from zolt.inq_ctrl_item where "
                                  "inqualityctrl_id = %1")
                       .arg(protocol.toInt())),
             20);
    // A cable protocol without length gives no rows.
    QVERIFY2(GenerateQualityTests(m_s->session, key(501), random, &added, &error),
             qPrintable(error));
    QCOMPARE(added, 0);
}

void TstWarehouseQc::tooManyRowsRefused()
{
    QVERIFY(m_s->exec(QStringLiteral(
        "update zolt.inqualityctrl set quantity = 1000000, param3 = 1 where inqualityctrl_id = "
        "501")));
    QualityRandom random(3);
    QString error;
    // A null added pointer is accepted here; the refusal must leave the two rows from the fixture
    // untouched.
    QVERIFY(!GenerateQualityTests(m_s->session, key(501), random, nullptr, &error));
    QVERIFY2(error.contains(QStringLiteral("не более 10000")), qPrintable(error));
    QCOMPARE(count(QStringLiteral("select count(*) from zolt.inq_ctrl_item")), 2);
}

void TstWarehouseQc::oneProtocolPerItem()
{
    QString error;
    // Runs as the database owner so the unique constraint itself, not a permission, refuses the
    // second protocol for item 4011.
    QVERIFY(!m_s->db.execAsOwner(
        QStringLiteral("insert into zolt.inqualityctrl (inqualityctrl_id, storeorder_id, "
                       "storeorderitem_id, warekind_id, doc_no) values (502, 401, 4011, 1, 2)"),
        &error));
    QVERIFY2(error.contains(QStringLiteral("uq_inqualityctrl_item")), qPrintable(error));
}

// Two users form the protocols of one order at once: the second waits for the first and
// leaves the item it formed alone.
void TstWarehouseQc::twoUsersFormAtOnce()
{
    SessionThread other(m_s->db.params());
    QVERIFY(other.call([](KvSession &s) { return s.isConnected(); }));
    // The unit of work keeps this session's transaction open, so the protocol formed next holds
    // its locks until commit.
    auto unit = std::make_unique<KvUnitOfWork>(m_s->session);
    int formed = 0;
    QString error;
    QVERIFY2(form(401, &formed, &error), qPrintable(error));
    QCOMPARE(formed, 1); // not committed yet: the unit around it is open
    int otherFormed = -1;
    QString otherError;
    // Runs on the other session's thread with a different date and seed, so any protocol it formed
    // would be told apart in the final check.
    std::future<bool> second = other.post([&](KvSession &s) {
        QualityCommon common;
        common.docDate = QDate(2024, 1, 21);
        QualityRandom random(8);
        return FormQualityControlForOrder(s, key(401), common, random, &otherFormed, &otherError);
    });
    // Counts lock requests in this database that are not yet granted; exactly one means the other
    // session is blocked on this one.
    const QString waiting = QStringLiteral(
        "select count(*) from pg_locks l join pg_database d on d.oid = l.database where "
        "d.datname = current_database() and not l.granted");
    // The other waits for the first user's lock.
    QTRY_COMPARE_WITH_TIMEOUT(count(waiting), 1, 10000);
    // Committing releases the lock; the other session then sees the protocol for item 4012 and
    // forms nothing.
    QVERIFY(unit->commit());
    unit.reset();
    QVERIFY2(second.get(), qPrintable(otherError));
    QCOMPARE(otherFormed, 0);
    // One protocol, with the first user's date and its ten rows, shows the waiting session left
    // the item alone.
    QCOMPARE(owner(QStringLiteral("select concat(count(*), '/', min(doc_date), '/', (select "
                                  "count(*) from zolt.inq_ctrl_item i join zolt.inqualityctrl q "
                                  "using (inqualityctrl_id) where q.storeorderitem_id = 4012)) "
                                  "from zolt.inqualityctrl where storeorderitem_id = 4012")),
             QStringLiteral("1/2024-01-20/10"));
}

void TstWarehouseQc::deleteIsAllOrNothing_data()
{
    QTest::addColumn<QString>("refused");
    QTest::newRow("deleted") << "";
    QTest::newRow("rows refused") << "zolt.inq_ctrl_item";
    QTest::newRow("protocol refused") << "zolt.inqualityctrl";
}

void TstWarehouseQc::deleteIsAllOrNothing()
{
    QFETCH(QString, refused);
    if (!refused.isEmpty()) {
        // A before-delete trigger on the named table raises an error, making that table's part of
        // the delete fail.
        QVERIFY(m_s->exec(
            QStringLiteral(
                "create function zolt.test_refuse() returns trigger language plpgsql as $$ begin "
                "raise exception 'Запрещено проверкой'; end $$;"
                "create trigger test_refuse before delete on %1 for each row execute function "
                "zolt.test_refuse()")
                .arg(refused)));
    }
    QString error;
    QCOMPARE(DeleteInQualityCtrl(m_s->session, key(4011), &error), refused.isEmpty());
    const QString left =
        owner(QStringLiteral("select concat((select count(*) from zolt.inqualityctrl), '/', "
                             "(select count(*) from zolt.inq_ctrl_item))"));
    // Whichever table refuses, the fixture's single protocol and its two rows stay, so no
    // half-deleted protocol is left.
    QCOMPARE(left, refused.isEmpty() ? QStringLiteral("0/0") : QStringLiteral("1/2"));
    if (!refused.isEmpty())
        QVERIFY2(error.contains(QStringLiteral("Запрещено проверкой")), qPrintable(error));
}

void TstWarehouseQc::protocolWindowLists()
{
    // The item's protocol is appended with the defaults and saved; the rows number themselves.
    TdmInQualityCtrl dm(m_s->session);
    QualityItem item;
    QString error;
    QVERIFY2(ReadQualityItem(m_s->session, key(4021), item, &error), qPrintable(error));
    QCOMPARE(item.kind, 1);
    QCOMPARE(item.wareFullName, QStringLiteral("Кабель коаксиальный RG-11"));
    // The datamodule opens its lists for the item read above; the item's kind and full name come
    // from that read.
    QVERIFY(dm.OpenForItem(item));
    TKV_ClientDataSet *p = dm.cdsInQualityCtrl();
    QCOMPARE(p->RecordCount(), 1);
    QCOMPARE(owner(QStringLiteral(
                 "select concat_ws('|', doc_no, doc_date, person_id, airtemperature, quantity, "
                 "measuringdevice, quotavalue::int, commisiondecision, param1::int, param2::int, "
                 "param3::int, param4, strparam1, strparam2) from zolt.inqualityctrl where "
                 "storeorderitem_id = 4021")),
             QStringLiteral("2|2024-01-12|0|20.00|5.00|ELMI-9|1300|Соответствует норме|0|-120|"
                            "345|0.870 ГГц"));
    QCOMPARE(p->FieldValue(QStringLiteral("RO_WAREFULLNAME")).toString(),
             QStringLiteral("Кабель коаксиальный RG-11"));
    // 12 m by 5 m, through the lists.
    p->Edit();
    p->FieldByName(QStringLiteral("QUANTITY"))->setValue(KvDecimal(12));
    // Edits go through the open dataset, so GenerateTests works from the unsaved quantity 12 and
    // section 5.
    p->FieldByName(QStringLiteral("PARAM3"))->setValue(KvDecimal(5));
    QualityRandom random(11);
    QVERIFY(dm.GenerateTests(random));
    TKV_ClientDataSet *rows = dm.cdsInQ_Ctrl_Item();
    QCOMPARE(rows->RecordCount(), 3);
    QStringList numbers;
    for (int r = 0; r < rows->RecordCount(); ++r) {
        // Record numbers are 1-based, hence r + 1.
        rows->setRecNo(r + 1);
        numbers
            << rows->FieldValue(QStringLiteral("C_Item_No")).toString() + QLatin1Char(':') +
                   rows->FieldByName(QStringLiteral("PARAM1"))->AsDecimal().normalized().toString();
    }
    // Twelve metres cut into 5 m sections give 5, 5 and a last one of 2, numbered 1 to 3.
    QCOMPARE(numbers.join(QLatin1Char(' ')), QStringLiteral("1:5 2:5 3:2"));
    dm.CloseAll();
    QVERIFY(m_prompts->texts().isEmpty());
}

QTEST_GUILESS_MAIN(TstWarehouseQc)
#include "tst_warehouse_qc.moc"
