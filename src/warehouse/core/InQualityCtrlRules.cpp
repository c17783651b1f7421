/*
 * Builds and stores incoming quality-control protocols and their measurement rows for store-order
 * items of cable and amplifier kinds. Item reads append a where clause to ItemSql, and itemFrom
 * turns each result row into a QualityItem. A protocol's norms start from defaultNorms and are
 * then overwritten by the ware type's first pattern. addRows reads a protocol back from the
 * database, sizes and builds its rows with CableRows or AmplifierRows, and inserts them in one
 * batch. GenerateQualityTests and FormQualityControlForOrder wrap that work in a KvUnitOfWork and
 * return before commit on any failure, so it is all or nothing; the caller's QualityRandom feeds
 * every drawn cable coefficient.
 */
#include "InQualityCtrlRules.h"

#include "KV_ClientDataSet.h"
#include "KV_DocumentRules.h"
#include "KV_LIB.h"
#include "KV_Reason.h"
#include "KV_ServerQueries.h"
#include "KV_db.h"

#include <QSqlQuery>

namespace {

// Shown by InitNewQualityPattern when no ware type is given.
const QString NoId = QStringLiteral("Ошибка поиска идентификатора записи");
// Device is the default instrument of every protocol and pattern; Decision is the verdict written
// into every new protocol.
const QString Device = QStringLiteral("ELMI-9");
const QString Decision = QStringLiteral("Соответствует норме");
// Every writer of protocol numbers takes this lock first (the protocol list's provider too).
const QString NumberLock = QStringLiteral("zolt.inqualityctrl");

// The item with its order, ware and kind (a card or ware that is gone leaves them empty); the
// date as ISO text, whatever the session's date style.
const QString ItemSql = QStringLiteral(
    "select I.STOREORDERITEM_ID, I.STOREORDER_ID, T.WARETYPE_ID, T.WAREKIND_ID, "
    "I.QUANTITY::text, to_char(S.ORDERDATE, 'YYYY-MM-DD'), "
    "concat(T.WARETYPENAME, ' ', T.WARETYPEMARK) "
    "from ZOLT.StoreOrderItem I join ZOLT.StoreOrder S on S.STOREORDER_ID = I.STOREORDER_ID "
    "left join ZOLT.WareCard C on C.WARECARD_ID = I.WARECARD_ID "
    "left join ZOLT.WareType T on T.WARETYPE_ID = C.WARETYPE_ID ");
// Both where clauses are appended directly to ItemSql, which ends in a blank so the concatenation
// stays valid SQL.
const QString OneItemWhere = QStringLiteral("where I.STOREORDERITEM_ID = ?");
// Only cable and amplifier items without a protocol; an item whose card or ware is gone has a null
// kind, fails the in test and is left out.
const QString OpenItemsWhere = QStringLiteral(
    "where I.STOREORDER_ID = ? and T.WAREKIND_ID in (1, 6) and not exists "
    "(select 1 from ZOLT.InQualityCtrl Q where Q.STOREORDERITEM_ID = I.STOREORDERITEM_ID) "
    "order by I.ITEM_NO, I.STOREORDERITEM_ID");
// Columns 0 .. 7 are read by position in normsFromPattern, so their order must stay in step with
// it; the lowest key is the ware type's first pattern.
const QString PatternSql = QStringLiteral(
    "select MEASURINGDEVICE, QUOTAVALUE::text, PARAM1::text, PARAM2::text, PARAM3::text, "
    "PARAM4::text, STRPARAM1, STRPARAM2 from ZOLT.INQUALITYCTRL_PATTERN where WARETYPE_ID = ? "
    "order by INQUALITYCTRL_PATTERN_ID limit 1");
// The protocol with the kind of its item's ware (its own kind when the ware is gone).
const QString ProtocolNormSql = QStringLiteral(
    "select coalesce(T.WAREKIND_ID, Q.WAREKIND_ID), Q.QUANTITY::text, Q.QUOTAVALUE::text, "
    "Q.PARAM1::text, Q.PARAM2::text, Q.PARAM3::text, Q.PARAM4::text "
    "from ZOLT.InQualityCtrl Q "
    "left join ZOLT.StoreOrderItem I on I.STOREORDERITEM_ID = Q.STOREORDERITEM_ID "
    "left join ZOLT.WareCard C on C.WARECARD_ID = I.WARECARD_ID "
    "left join ZOLT.WareType T on T.WARETYPE_ID = C.WARETYPE_ID "
    "where Q.INQUALITYCTRL_ID = ?");
// The protocol key, then PARAM1 .. PARAM5 in the order of QualityRow::param.
const QString InsertRowSql = QStringLiteral(
    "insert into ZOLT.InQ_Ctrl_Item (IN_Q_CTRL_ID, INQUALITYCTRL_ID, PARAM1, PARAM2, PARAM3, "
    "PARAM4, PARAM5) values (nextval('zolt.in_q_ctrl_id'), ?, ?, ?, ?, ?, ?)");
// A protocol another user has formed for the item meanwhile wins: nothing is inserted.
const QString InsertProtocolSql = QStringLiteral(
    "insert into ZOLT.InQualityCtrl (INQUALITYCTRL_ID, WAREKIND_ID, PERSON_ID, STOREORDER_ID, "
    "STOREORDERITEM_ID, DOC_NO, DOC_DATE, QUOTAVALUE, AIRTEMPERATURE, QUANTITY, "
    "MEASURINGDEVICE, COMMISIONDECISION, PARAM1, PARAM2, PARAM3, PARAM4, STRPARAM1, STRPARAM2) "
    "values (nextval('zolt.inqualityctrl_id'), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "on conflict (STOREORDERITEM_ID) do nothing returning INQUALITYCTRL_ID");
// Measurement rows go first because their subquery finds them through the protocols, which must
// still exist; each statement takes the item key.
const QStringList DeleteProtocolSql = {
    QStringLiteral("delete from ZOLT.InQ_Ctrl_Item where InQualityCtrl_Id in "
                   "(select InQualityCtrl_Id from ZOLT.InQualityCtrl where StoreOrderItem_Id = ?)"),
    QStringLiteral("delete from ZOLT.InQualityCtrl where StoreOrderItem_Id = ?"),
};

// Wraps a decimal so it can be bound as a statement parameter or written into a field.
QVariant dec(const KvDecimal &value)
{
    return QVariant::fromValue(value);
}

// A numeric column read as text: null stays null.
QVariant decimalOrNull(const QVariant &text)
{
    if (text.isNull())
        return {};
    return dec(KvDecimal::fromString(text.toString()));
}

// Like decimalOrNull, but a null column becomes 0 so the generators can compute with it.
KvDecimal decimalOrZero(const QVariant &text)
{
    return text.isNull() ? KvDecimal(0) : KvDecimal::fromString(text.toString());
}

// Lets one routine fill both protocol lists and pattern lists, which have different columns.
void setIfThere(TKV_ClientDataSet &ds, const char *name, const QVariant &value)
{
    if (KvField *field = ds.FindField(QString::fromLatin1(name)))
        field->setValue(value);
}

// Reads the columns in ItemSql's select order. A null kind becomes 0 and a null quantity 0; a null
// date text gives an invalid QDate.
QualityItem itemFrom(const QSqlQuery &q)
{
    QualityItem item;
    item.itemId = q.value(0);
    item.orderId = q.value(1);
    item.wareTypeId = q.value(2);
    item.kind = q.value(3).isNull() ? 0 : q.value(3).toInt();
    item.quantity = decimalOrZero(q.value(4));
    item.orderDate = QDate::fromString(q.value(5).toString(), Qt::ISODate);
    item.wareFullName = q.value(6).toString();
    return item;
}

// The values of a protocol's defaults, in the column order of InsertProtocolSql from PARAM1.
struct ProtocolNorms
{
    QVariant device = Device;
    QVariant quota, param1, param2, param3, param4, strParam1, strParam2;
};

// Kinds other than Cable and Amplifier get only the instrument, with all norms null. Cable sets
// the norm, the plus and minus deviations (0 and -120) and the section length 345; amplifiers also
// set the unevenness and the second text.
ProtocolNorms defaultNorms(int kind)
{
    ProtocolNorms n;
    if (kind == QualityKind::Cable) {
        n.quota = dec(KvDecimal(1300));
        n.param1 = dec(KvDecimal(0));
        n.param2 = dec(KvDecimal(-120));
        n.param3 = dec(KvDecimal(345));
        n.strParam1 = QStringLiteral("0.870 ГГц");
    } else if (kind == QualityKind::Amplifier) {
        n.quota = dec(KvDecimal(33));
        n.param1 = dec(KvDecimal(1));
        n.param2 = dec(KvDecimal(-1));
        n.param3 = dec(KvDecimal(76));
        n.param4 = dec(KvDecimal(1));
        n.strParam1 = QStringLiteral("88-860 МГц");
        n.strParam2 = QStringLiteral("отсутствует");
    }
    return n;
}

// The protocol's norms: the kind's defaults overwritten by the ware type's first pattern.
bool normsFromPattern(KvSession &session, const QualityItem &item, ProtocolNorms &n, QString *error)
{
    // Starts from the kind's defaults so a ware type without a pattern still gets them; a failed
    // query returns false with the reason.
    n = defaultNorms(item.kind);
    QSqlQuery q(session.database());
    if (!session.run(q, PatternSql, {item.wareTypeId}, error, false))
        return false;
    // No pattern is not a failure: the defaults stand.
    if (!q.next())
        return true;
    // A found pattern replaces the instrument, norm and first text even where its columns are
    // null.
    n.device = q.value(0);
    n.quota = decimalOrNull(q.value(1));
    n.strParam1 = q.value(6);
    // Cable takes the deviations and the section length. Any other kind takes PARAM4 and the
    // second text and keeps the default PARAM1 .. PARAM3.
    if (item.kind == QualityKind::Cable) {
        n.param1 = decimalOrNull(q.value(2));
        n.param2 = decimalOrNull(q.value(3));
        n.param3 = decimalOrNull(q.value(4));
    } else {
        n.param4 = decimalOrNull(q.value(5));
        n.strParam2 = q.value(7);
    }
    return true;
}

// Reads the kind and norms from the stored protocol rather than from the caller, so it serves a
// protocol inserted earlier in the same transaction as well as an older one. *added, when given,
// receives the number of rows inserted.
bool addRows(KvSession &session, const QVariant &protocolId, QualityRandom &random, int *added,
             QString *error)
{
    QSqlQuery q(session.database());
    if (!session.run(q, ProtocolNormSql, {protocolId}, error, false))
        return false;
    // A key with no protocol is an error, not zero rows.
    if (!q.next()) {
        SetReason(error, QStringLiteral("Документ входного контроля не найден"));
        return false;
    }
    // The coalesce in ProtocolNormSql falls back to the protocol's own kind when the ware is gone;
    // a kind of 0 or any other kind yields no rows.
    const int kind = q.value(0).isNull() ? 0 : q.value(0).toInt();
    QualityNorm norm;
    norm.quantity = decimalOrZero(q.value(1));
    norm.quota = decimalOrZero(q.value(2));
    norm.param1 = decimalOrZero(q.value(3));
    norm.param2 = decimalOrZero(q.value(4));
    norm.param3 = decimalOrZero(q.value(5));
    norm.param4 = decimalOrZero(q.value(6));
    // Frees the result set; the query object itself lives on until the function returns.
    q.finish();

    // How many rows before drawing any: a slip in the quantity must not fill the protocol.
    qint64 count = 0;
    // Estimates the count from the norms alone: for cable, quantity divided by section length to 0
    // decimals, plus one (690 by 345 gives 2 + 1 = 3, against the 2 sections CableSections makes);
    // for amplifiers, five rows per sample.
    if (kind == QualityKind::Cable && norm.param3.sign() > 0 && norm.quantity.sign() > 0)
        count = norm.quantity.divided(norm.param3, 0).toInt64() + 1;
    else if (kind == QualityKind::Amplifier)
        count = norm.quantity.toInt64() * 5;
    // The + 1 allows for the estimate being one above the real count. Refusing here keeps the
    // generators from building a huge list at all.
    if (count > MaxQualityRows + 1) {
        SetReason(error, QStringLiteral("Слишком много строк измерений: не более %1 за раз")
                             .arg(MaxQualityRows));
        return false;
    }
    QList<QualityRow> rows;
    if (kind == QualityKind::Cable)
        rows = CableRows(norm, random);
    else if (kind == QualityKind::Amplifier)
        rows = AmplifierRows(norm);
    // The real rows are checked against the exact limit before anything is inserted.
    if (rows.size() > MaxQualityRows) {
        SetReason(error, QStringLiteral("Слишком много строк измерений: не более %1 за раз")
                             .arg(MaxQualityRows));
        return false;
    }
    QList<KvStatement> inserts;
    inserts.reserve(rows.size());
    for (const QualityRow &row : std::as_const(rows)) {
        inserts.append({InsertRowSql,
                        {protocolId, dec(row.param[0]), dec(row.param[1]), dec(row.param[2]),
                         dec(row.param[3]), dec(row.param[4])}});
    }
    // With no rows the batch is skipped, so a protocol of another kind succeeds with 0 rows added.
    if (!inserts.isEmpty()) {
        const KvExecResult done = session.executeBatch(inserts);
        if (!done.ok) {
            SetReason(error, done.message);
            return false;
        }
    }
    if (added)
        *added = int(rows.size());
    return true;
}

} // namespace

// Four draws from the system entropy source seed the 64-bit Mersenne twister through seed_seq.
QualityRandom::QualityRandom()
{
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    m_engine.seed(seed);
}

QualityRandom::QualityRandom(quint64 seed)
    : m_engine(seed)
{}

// The range is 0 .. n-1 inclusive; a fresh distribution per call keeps no state between draws.
qint64 QualityRandom::below(qint64 n)
{
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<qint64>(0, n - 1)(m_engine);
}

// Built on first use and then kept for the program's lifetime, so every caller of shared draws
// from one sequence.
QualityRandom &QualityRandom::shared()
{
    static QualityRandom random;
    return random;
}

// Works from the whole part truncated toward zero and the absolute fraction. Anything but exactly
// 0.5 goes to KvDecimal's own rounding. An exact half keeps an even whole part and otherwise steps
// one away from zero: -2.5 gives -2, and -3.5 gives -3 + (-1) = -4.
KvDecimal RoundHalfEven(const KvDecimal &value)
{
    const KvDecimal whole = value.truncated(0);
    const KvDecimal rest = (value - whole).abs();
    const KvDecimal half = KvDecimal::fromUnits(5, 1);
    if (rest != half)
        return value.rounded(0);
    // An exact half: the even one of the two neighbours.
    if (whole.toInt64() % 2 == 0)
        return whole;
    return whole + KvDecimal(value.sign());
}

// Each pass takes a full section, or the remainder when it is no longer than a section, until
// remaining reaches zero or below. Example: 1000 by 345 runs remaining 1000, 655, 310, -35.
QList<KvDecimal> CableSections(const KvDecimal &total, const KvDecimal &section)
{
    QList<KvDecimal> lengths;
    KvDecimal remaining = total;
    while (remaining.sign() > 0 && section.sign() > 0) {
        lengths.append(section >= remaining ? remaining : section);
        remaining -= section;
    }
    return lengths;
}

// The spread times 1000, truncated, is the number of thousandth steps. Deviations 0 and -120 give
// 120000 steps, so the result is 1300 - 120 + k/1000 for k in 0 .. 119999. A zero spread makes
// below answer 0, leaving norm plus minus deviation.
KvDecimal DrawCableCoefficient(const QualityNorm &norm, QualityRandom &random)
{
    const KvDecimal spread = norm.param1.abs() + norm.param2.abs();
    const qint64 n = (spread * KvDecimal(1000)).truncated(0).toInt64();
    return norm.param2 + norm.quota + KvDecimal::fromUnits(random.below(n), 3);
}

// One coefficient is drawn per section. PARAM3 is computed back from the rounded attenuation, so
// it matches PARAM2 ÷ length rather than the drawn value; sections are always positive, so the
// division has a nonzero divisor.
QList<QualityRow> CableRows(const QualityNorm &norm, QualityRandom &random)
{
    QList<QualityRow> rows;
    for (const KvDecimal &length : CableSections(norm.quantity, norm.param3)) {
        QualityRow row;
        row.param[0] = length;
        row.param[1] = RoundHalfEven(DrawCableCoefficient(norm, random) * length);
        row.param[2] = row.param[1].divided(length, 3);
        row.param[3] = KvDecimal(0);
        row.param[4] = KvDecimal(0);
        rows.append(row);
    }
    return rows;
}

// Rows come in groups of five, one per channel, which is why SampleLabel marks every fifth row; a
// quantity of 0 or less gives no rows. With norm 33, channel 1 gets output 77 + 33 = 110.
QList<QualityRow> AmplifierRows(const QualityNorm &norm)
{
    QList<QualityRow> rows;
    const qint64 samples = norm.quantity.toInt64();
    for (qint64 s = 0; s < samples; ++s) {
        for (int i = 0; i < 5; ++i) {
            QualityRow row;
            row.param[0] = KvDecimal(AmplifierChannels[i]);
            row.param[1] = KvDecimal(AmplifierInputLevels[i]);
            row.param[2] = row.param[1] + norm.quota;
            row.param[3] = norm.quota;
            row.param[4] = norm.param4;
            rows.append(row);
        }
    }
    return rows;
}

// Position 1 gives "1", 6 gives "2" and 11 gives "3"; 0, negative positions and positions 2 .. 5
// give an empty string.
QString SampleLabel(int itemNo)
{
    if (itemNo < 1 || (itemNo - 1) % 5 != 0)
        return {};
    return QString::number(1 + (itemNo - 1) / 5);
}

// A missing item gets its own message rather than an empty item; the item read may still have kind
// 0 when its card or ware is gone.
bool ReadQualityItem(KvSession &session, const QVariant &itemId, QualityItem &item, QString *error)
{
    QSqlQuery q(session.database());
    if (!session.run(q, ItemSql + OneItemWhere, {itemId}, error, false))
        return false;
    if (!q.next()) {
        SetReason(error, QStringLiteral("Позиция приходного ордера не найдена"));
        return false;
    }
    item = itemFrom(q);
    return true;
}

void SetQualityDefaults(TKV_ClientDataSet &row, int kind, bool protocol)
{
    ProtocolNorms n = defaultNorms(kind);
    // Amplifier patterns keep PARAM1 .. PARAM3 empty because normsFromPattern never reads them for
    // amplifiers; only protocols get these defaults.
    if (!protocol && kind == QualityKind::Amplifier)
        n.param1 = n.param2 = n.param3 = QVariant();
    setIfThere(row, "MEASURINGDEVICE", n.device);
    setIfThere(row, "QUOTAVALUE", n.quota);
    setIfThere(row, "PARAM1", n.param1);
    setIfThere(row, "PARAM2", n.param2);
    setIfThere(row, "PARAM3", n.param3);
    setIfThere(row, "PARAM4", n.param4);
    setIfThere(row, "STRPARAM1", n.strParam1);
    setIfThere(row, "STRPARAM2", n.strParam2);
}

bool InitNewQualityProtocol(TKV_ClientDataSet &protocols, const QualityItem &item)
{
    // Without a session or a key, nothing else is set and the caller gets false.
    KvSession *session = protocols.session();
    if (!session || !AssignNextId(protocols, QStringLiteral("INQUALITYCTRL_ID"),
                                  QStringLiteral("InQualityCtrl_Id")))
        return false;
    setIfThere(
        protocols, "DOC_NO",
        NextNumber(*session, QStringLiteral("Doc_No"), QStringLiteral("ZOLT.InQualityCtrl")));
    // PERSON_ID 0 means nobody, as FormQualityControlForOrder also stores it.
    setIfThere(protocols, "PERSON_ID", 0);
    setIfThere(protocols, "WAREKIND_ID", item.kind);
    setIfThere(protocols, "STOREORDER_ID", item.orderId);
    setIfThere(protocols, "STOREORDERITEM_ID", item.itemId);
    setIfThere(protocols, "AIRTEMPERATURE", dec(KvDecimal(20)));
    setIfThere(protocols, "QUANTITY", dec(item.quantity));
    setIfThere(protocols, "DOC_DATE", item.orderDate);
    setIfThere(protocols, "COMMISIONDECISION", Decision);
    SetQualityDefaults(protocols, item.kind, true);
    return true;
}

bool InitNewQualityRow(TKV_ClientDataSet &rows, const QVariant &protocolId)
{
    // All five parameters start at 0 rather than null.
    if (!AssignNextId(rows, QStringLiteral("IN_Q_CTRL_ID"), QStringLiteral("In_Q_Ctrl_Id")))
        return false;
    setIfThere(rows, "INQUALITYCTRL_ID", protocolId);
    for (const char *name : {"PARAM1", "PARAM2", "PARAM3", "PARAM4", "PARAM5"})
        setIfThere(rows, name, dec(KvDecimal(0)));
    return true;
}

bool InitNewQualityPattern(TKV_ClientDataSet &patterns, const QVariant &wareTypeId, int kind)
{
    // A null ware type shows the error box and assigns no key.
    if (wareTypeId.isNull()) {
        ShowError(NoId);
        return false;
    }
    if (!AssignNextId(patterns, QStringLiteral("INQUALITYCTRL_PATTERN_ID"),
                      QStringLiteral("InQualityCtrl_Pattern_Id_Seq")))
        return false;
    setIfThere(patterns, "WARETYPE_ID", wareTypeId);
    SetQualityDefaults(patterns, kind, false);
    return true;
}

// A null answer gives kind 0.
int WareTypeKind(KvSession &session, const QVariant &wareTypeId)
{
    const QVariant kind = session.selectValue(
        QStringLiteral("select WAREKIND_ID from ZOLT.WareType where WARETYPE_ID = ?"),
        {wareTypeId});
    return kind.isNull() ? 0 : kind.toInt();
}

// True only for a positive count of patterns.
bool HasQualityPattern(KvSession &session, const QVariant &wareTypeId)
{
    return session
               .selectValue(QStringLiteral("select count(*) from ZOLT.INQUALITYCTRL_PATTERN where "
                                           "WARETYPE_ID = ?"),
                            {wareTypeId})
               .toInt() > 0;
}

bool GenerateQualityTests(KvSession &session, const QVariant &protocolId, QualityRandom &random,
                          int *added, QString *error, bool replace)
{
    // The delete and the inserts share this unit of work, and every failure returns before commit,
    // so with replace a failed generation leaves the old rows. A failed commit is reported from
    // the session.
    KvUnitOfWork work(session);
    if (replace) {
        const KvExecResult removed = session.execute(
            QStringLiteral("delete from ZOLT.InQ_Ctrl_Item where INQUALITYCTRL_ID = ?"),
            {protocolId});
        if (!removed.ok) {
            SetReason(error, removed.message);
            return false;
        }
    }
    if (!addRows(session, protocolId, random, added, error))
        return false;
    if (!work.commit()) {
        SetReason(error, session.lastCommitError());
        return false;
    }
    return true;
}

// A failed query gives an empty list with *error set, so callers must check the error to tell a
// failure from an order with no open items.
QList<QualityItem> ItemsWithoutProtocol(KvSession &session, const QVariant &orderId, QString *error)
{
    QList<QualityItem> items;
    QSqlQuery q(session.database());
    if (!session.run(q, ItemSql + OpenItemsWhere, {orderId}, error, false))
        return items;
    while (q.next())
        items.append(itemFrom(q));
    return items;
}

bool FormQualityControlForOrder(KvSession &session, const QVariant &orderId,
                                const QualityCommon &common, QualityRandom &random, int *formed,
                                QString *error)
{
    // *formed stays 0 unless the commit succeeds.
    if (formed)
        *formed = 0;
    KvUnitOfWork work(session);
    QString why;
    // A local reason tells an empty list caused by a failure apart from an order with nothing left
    // to form.
    const QList<QualityItem> items = ItemsWithoutProtocol(session, orderId, &why);
    if (!why.isEmpty()) {
        SetReason(error, why);
        return false;
    }
    // Nothing to form: returns before the lock is taken, having written nothing.
    if (items.isEmpty())
        return true;
    // Protocol numbers are taken under the lock every writer of them takes.
    const KvExecResult lock =
        session.execute(QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"), {NumberLock});
    // The advisory lock is held until the transaction ends, so the numbers NextNumber hands out
    // below stay unique until this unit commits or rolls back.
    if (!lock.ok) {
        SetReason(error, lock.message);
        return false;
    }
    int count = 0;
    for (const QualityItem &item : items) {
        ProtocolNorms n;
        if (!normsFromPattern(session, item, n, error))
            return false;
        const qint64 number =
            NextNumber(session, QStringLiteral("Doc_No"), QStringLiteral("ZOLT.InQualityCtrl"));
        // A null person is stored as 0, nobody.
        const QVariant person = common.personId.isNull() ? QVariant(0) : common.personId;
        const KvExecResult inserted = session.execute(
            InsertProtocolSql,
            {item.kind, person, item.orderId, item.itemId, number, common.docDate, n.quota,
             dec(common.airTemperature), dec(item.quantity), n.device, Decision, n.param1, n.param2,
             n.param3, n.param4, n.strParam1, n.strParam2});
        // A non-positive number counts as a failure even when the insert itself ran.
        if (!inserted.ok || number <= 0) {
            SetReason(error, inserted.ok ? QStringLiteral("Не найден номер нового документа")
                                         : inserted.message);
            return false;
        }
        // on conflict do nothing returns no row, so an empty value means the item already has a
        // protocol; the number taken goes unused and the count is not raised.
        if (inserted.firstValue.isEmpty())
            continue; // formed by another user meanwhile
        // addRows reads back the protocol just inserted in this transaction, so its kind and norms
        // are those written above.
        if (!addRows(session, inserted.firstValue.toLongLong(), random, nullptr, error))
            return false;
        ++count;
    }
    if (!work.commit()) {
        SetReason(error, session.lastCommitError());
        return false;
    }
    if (formed)
        *formed = count;
    return true;
}

// Runs both statements of DeleteProtocolSql with the item key; an item without a protocol deletes
// nothing.
bool DeleteInQualityCtrl(KvSession &session, const QVariant &itemId, QString *error)
{
    return RunDeleteCascade(session, DeleteProtocolSql, itemId, error);
}
