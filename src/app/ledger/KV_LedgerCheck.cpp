/*
 * Checks the stored ledger figures against a full recomputation. Inside one unit of work,
 * CheckLedger snapshots every figure keyed by row id, runs every recalculation, snapshots again
 * and reports each row whose value changed. It then lists document numbers that repeat within
 * their table. The work is rolled back unless fix is set and differences were found; in that case
 * the recomputed values are committed. All reading goes through read, which fetches each result
 * whole.
 */
#include "KV_LedgerCheck.h"

#include "CommonWorkActRules.h"
#include "ConstrObjectRules.h"
#include "DeliveryRules.h"
#include "InvoiceRules.h"
#include "KV_db.h"
#include "MonthWorkActRules.h"
#include "StoreOrderRules.h"
#include "WareCardStock.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariantList>

#include <algorithm>

#include <functional>

namespace {

// A stored figure: the statement that reads it as (key, value as text, the document's text)
// for every row, and what the figure is called.
struct Figure
{
    // Label used in the difference text. Several entries share "сумма", and the document text
    // tells them apart.
    QString figure;
    // Must return three columns: a key that converts to a 64-bit integer, the value cast to text,
    // and the document's description.
    QString sql;
};

// The documents' texts follow the windows' captions; dates in the program's DD/MM/YYYY.
const QList<Figure> &figures()
{
    // Values are compared as text. A NULL reads as an empty string, which the difference text
    // shows as "пусто".
    static const QList<Figure> list{
        {QStringLiteral("остаток"),
         QStringLiteral("select WareCard_Id, CurrentQuantity::text, 'Карточка № ' || "
                        "coalesce(Card_No::text, '') || ' (WARECARD_ID ' || WareCard_Id || ')' "
                        "from ZOLT.WareCard")},
        {QStringLiteral("установленное количество"),
         QStringLiteral("select p.RequiredPart_Id, p.CurrentQuantity::text, 'Объект ' || "
                        "coalesce(o.ConstrObject_Name, '') || ', ' || coalesce(k.WareKind_Name, "
                        "'') || ' (REQUIREDPART_ID ' || p.RequiredPart_Id || ')' "
                        "from ZOLT.RequiredPart p "
                        "left join ZOLT.ConstrObject o on o.ConstrObject_Id = p.ConstrObject_Id "
                        "left join ZOLT.WareKind k on k.WareKind_Id = p.WareKind_Id")},
        {QStringLiteral("сумма"),
         QStringLiteral("select StoreOrder_Id, OrderSum::text, 'Приходный ордер № ' || "
                        "coalesce(StoreOrder_No::text, '') || ' от ' || "
                        "coalesce(to_char(OrderDate, 'DD/MM/YYYY'), '') from ZOLT.StoreOrder")},
        {QStringLiteral("сумма"),
         QStringLiteral("select ConstrObjInvoice_Id, InvoiceSum::text, 'Накладная № ' || "
                        "coalesce(DocNo::text, '') || ' от ' || "
                        "coalesce(to_char(InvoiceDate, 'DD/MM/YYYY'), '') "
                        "from ZOLT.ConstrObjInvoice")},
        {QStringLiteral("сумма"),
         QStringLiteral("select DeliveryApplication_Id, Doc_Sum::text, 'Заявка № ' || "
                        "coalesce(Doc_No::text, '') || ' от ' || "
                        "coalesce(to_char(Doc_Date, 'DD/MM/YYYY'), '') "
                        "from ZOLT.DeliveryApplication")},
        {QStringLiteral("сумма НДС"),
         QStringLiteral("select DeliveryApplication_Id, Tax_Sum::text, 'Заявка № ' || "
                        "coalesce(Doc_No::text, '') || ' от ' || "
                        "coalesce(to_char(Doc_Date, 'DD/MM/YYYY'), '') "
                        "from ZOLT.DeliveryApplication")},
        {QStringLiteral("сумма удержания"),
         QStringLiteral("select l.PercDeductionLst_Id, l.PercDeduction_Sum::text, "
                        "'Месячный акт № ' || coalesce(a.DocNo::text, '') || ', строка ' || "
                        "coalesce(e.ExpenseLstNo::text, '') || ' (PERCDEDUCTIONLST_ID ' || "
                        "l.PercDeductionLst_Id || ')' from ZOLT.PercDeductionLst l "
                        "left join ZOLT.ExpenseLst e on e.ExpenseLst_Id = l.ExpenseLst_Id "
                        "left join ZOLT.MonthWorkAct a on a.MonthWorkAct_Id = e.MonthWorkAct_Id")},
        {QStringLiteral("сумма"),
         QStringLiteral("select MonthWorkAct_Id, Doc_Sum::text, 'Месячный акт № ' || "
                        "coalesce(DocNo::text, '') || ' от ' || "
                        "coalesce(to_char(Act_Date, 'DD/MM/YYYY'), '') from ZOLT.MonthWorkAct")},
        {QStringLiteral("сумма"),
         QStringLiteral("select CommonWorkAct_Id, Doc_Sum::text, 'Сводный акт № ' || "
                        "coalesce(Doc_No::text, '') || ' от ' || "
                        "coalesce(to_char(Doc_Date, 'DD/MM/YYYY'), '') from ZOLT.CommonWorkAct")},
    };
    return list;
}

// Numbers users see, unique over their table: (the document's name, table, number, key).
struct NumberedTable
{
    QString name;
    QString table;
    QString number;
    QString key;
};

const QList<NumberedTable> &numberedTables()
{
    // The column names are only pasted into SQL and into messages, so their letter case has no
    // effect on the query.
    static const QList<NumberedTable> list{
        {QStringLiteral("Карточка"), QStringLiteral("WareCard"), QStringLiteral("Card_No"),
         QStringLiteral("WARECARD_ID")},
        {QStringLiteral("Приходный ордер"), QStringLiteral("StoreOrder"),
         QStringLiteral("StoreOrder_No"), QStringLiteral("STOREORDER_ID")},
        {QStringLiteral("Протокол входного контроля"), QStringLiteral("InQualityCtrl"),
         QStringLiteral("Doc_No"), QStringLiteral("INQUALITYCTRL_ID")},
        {QStringLiteral("Заявка"), QStringLiteral("DeliveryApplication"),
         QStringLiteral("Doc_No"), QStringLiteral("DELIVERYAPPLICATION_ID")},
        {QStringLiteral("Накладная"), QStringLiteral("ConstrObjInvoice"), QStringLiteral("DocNo"),
         QStringLiteral("CONSTROBJINVOICE_ID")},
        {QStringLiteral("Месячный акт"), QStringLiteral("MonthWorkAct"), QStringLiteral("DocNo"),
         QStringLiteral("MONTHWORKACT_ID")},
        {QStringLiteral("Сводный акт"), QStringLiteral("CommonWorkAct"), QStringLiteral("Doc_No"),
         QStringLiteral("COMMONWORKACT_ID")},
    };
    return list;
}

// One row of a snapshot: the value as text and the document description.
struct Stored
{
    QString value;
    QString document;
};
using Snapshot = QHash<qint64, Stored>;

bool read(KvSession &session, const QString &sql, const std::function<void(QSqlQuery &)> &row,
          QString *error)
{
    // Fetched whole: inside the open transaction the session releases the statement's
    // savepoint right after it, which would drop rows still to be streamed.
    QSqlQuery query(session.database());
    // Returns run's failure as it is. Otherwise row is called for each fetched row, in order.
    if (!session.run(query, sql, {}, error, false))
        return false;
    while (query.next())
        row(query);
    return true;
}

bool snapshot(KvSession &session, const Figure &figure, Snapshot &out, QString *error)
{
    out.clear();
    return read(
        session, figure.sql,
        [&out](QSqlQuery &q) {
            // A repeated key overwrites the earlier row, because QHash::insert replaces.
            out.insert(q.value(0).toLongLong(), {q.value(1).toString(), q.value(2).toString()});
        },
        error);
}

bool keys(KvSession &session, const QString &sql, QVariantList &out, QString *error)
{
    out.clear();
    // Keys stay QVariants, so the recalculation receives the value as the driver produced it.
    return read(session, sql, [&out](QSqlQuery &q) { out << q.value(0); }, error);
}

using Recalc = std::function<bool(KvSession &, const QVariant &, QString *)>;

// Runs recalc for every key the statement lists; false with the document's key on failure.
bool recalcEach(KvSession &session, const QString &keySql, const QString &what,
                const Recalc &recalc, QString *error)
{
    // Stops at the first failure. Example: key 15 of "заявку" failing with "нет строк" gives "не
    // удалось пересчитать заявку 15: нет строк"; when there is no reason, the colon is left out
    // too.
    QVariantList list;
    if (!keys(session, keySql, list, error))
        return false;
    for (const QVariant &key : std::as_const(list)) {
        QString why;
        if (!recalc(session, key, &why)) {
            *error = QStringLiteral("не удалось пересчитать %1 %2%3")
                         .arg(what, key.toString(), why.isEmpty() ? QString() : ": " + why);
            return false;
        }
    }
    return true;
}

// Every recomputation the program runs while users work, in the order the figures depend on
// one another: the month acts' deductions before their sums, those before the summary acts'.
bool recalcAll(KvSession &session, QString *error)
{
    if (!RecalcAllWareCardQuantities(session)) {
        *error = QStringLiteral("не удалось пересчитать остатки карточек");
        return false;
    }
    // Adapts a two-argument recalculation to the Recalc form. No reason can come back from it, so
    // its failure message has none.
    const auto logged = [](bool (*recalc)(KvSession &, const QVariant &)) {
        return [recalc](KvSession &s, const QVariant &key, QString *) { return recalc(s, key); };
    };
    return recalcEach(session,
                      QStringLiteral("select RequiredPart_Id from ZOLT.RequiredPart order by 1"),
                      QStringLiteral("требуемую часть"), logged(RecalcRequiredPartQuantity),
                      error) &&
           recalcEach(session,
                      QStringLiteral("select StoreOrder_Id from ZOLT.StoreOrder order by 1"),
                      QStringLiteral("приходный ордер"), RecalcStoreOrderSum, error) &&
           recalcEach(session,
                      QStringLiteral(
                          "select ConstrObjInvoice_Id from ZOLT.ConstrObjInvoice order by 1"),
                      QStringLiteral("накладную"), RecalcInvoiceSum, error) &&
           recalcEach(session,
                      QStringLiteral("select DeliveryApplication_Id from "
                                     "ZOLT.DeliveryApplication order by 1"),
                      QStringLiteral("заявку"), RecalcDeliveryApplicationSums, error) &&
           recalcEach(session,
                      QStringLiteral("select MonthWorkAct_Id from ZOLT.MonthWorkAct order by 1"),
                      QStringLiteral("месячный акт"),
                      [](KvSession &s, const QVariant &act, QString *why) {
                          // For each act, deductions are recalculated before the sum, and the &&
                          // skips the sum when the deductions fail.
                          return RecalcActDeductionSums(s, act, why) &&
                                 RecalcMonthActSum(s, act, why);
                      },
                      error) &&
           recalcEach(session,
                      QStringLiteral("select CommonWorkAct_Id from ZOLT.CommonWorkAct order by 1"),
                      QStringLiteral("сводный акт"), RecalcCommonActSum, error);
}

// One query per table: each non-null number that occurs more than once, with its keys joined.
// Example: Card_No 12 on rows 4 and 9 gives "Карточка № 12 повторяется: WARECARD_ID 4, 9". Lines
// are appended; on a failing query, the lines already added stay.
bool findDuplicates(KvSession &session, QStringList &out, QString *error)
{
    for (const NumberedTable &t : numberedTables()) {
        // Names come from the list above, never from input.
        const QString sql = QStringLiteral("select %1::text, string_agg(%2::text, ', ' order by "
                                           "%2) from ZOLT.%3 where %1 is not null group by %1 "
                                           "having count(*) > 1 order by %1")
                                .arg(t.number, t.key, t.table);
        const bool ok = read(
            session, sql,
            [&](QSqlQuery &q) {
                out << QStringLiteral("%1 № %2 повторяется: %3 %4")
                           .arg(t.name, q.value(0).toString(), t.key, q.value(1).toString());
            },
            error);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// Each early return carries only the error filled in so far. ok is set only on the two successful
// exits below.
KvLedgerResult CheckLedger(KvSession &session, bool fix)
{
    KvLedgerResult result;
    KvUnitOfWork work(session);
    // Parallel to figures() by index, which the comparison loop relies on.
    QList<Snapshot> before;
    for (const Figure &figure : figures()) {
        Snapshot s;
        if (!snapshot(session, figure, s, &result.error))
            return result;
        before << s;
    }
    if (!recalcAll(session, &result.error))
        return result;
    for (int i = 0; i < figures().size(); ++i) {
        Snapshot after;
        if (!snapshot(session, figures().at(i), after, &result.error))
            return result;
        // Sorting lists each figure's differences in key order. Only keys present after
        // recomputation are walked, and a key missing before is compared against an empty value.
        QList<qint64> keys = after.keys();
        std::sort(keys.begin(), keys.end());
        for (qint64 key : std::as_const(keys)) {
            const Stored &now = after.value(key);
            const Stored was = before.at(i).value(key);
            if (now.value != was.value)
                result.differences << KvLedgerDifference{now.document, figures().at(i).figure,
                                                         was.value, now.value};
        }
    }
    if (!findDuplicates(session, result.duplicates, &result.error))
        return result;
    // Without fix, or with nothing to fix, the recalculations are undone, so the check leaves the
    // data as it was. Duplicates are only reported, never changed.
    if (!fix || result.differences.isEmpty()) {
        work.rollback();
        result.ok = true;
        return result;
    }
    // When the commit fails, the session's commit error is reported and ok stays unset.
    if (!work.commit()) {
        result.error = session.lastCommitError();
        return result;
    }
    result.ok = result.fixed = true;
    return result;
}

QString LedgerDifferenceText(const KvLedgerDifference &d)
{
    // Example: "Карточка № 3 (WARECARD_ID 8)", "остаток", stored "5", computed "4" gives "Карточка
    // № 3 (WARECARD_ID 8): остаток хранится 5, по строкам 4".
    const auto shown = [](const QString &value) {
        return value.isEmpty() ? QStringLiteral("пусто") : value;
    };
    return QStringLiteral("%1: %2 хранится %3, по строкам %4")
        .arg(d.document, d.figure, shown(d.stored), shown(d.computed));
}
