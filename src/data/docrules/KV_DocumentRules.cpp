/*
 * Shared document rules over client lists and a database session. UseDocumentSaving sets the
 * list's after-post, after-delete and before-close handlers. UseDocumentPeriod adds period binding
 * before each open and refresh. KeepDocumentInPeriod may widen the global PeriodTo. The
 * server-side helpers lock rows with a FOR NO KEY UPDATE statement, built only from names that
 * match a plain-identifier pattern, and then run their statements inside a KvUnitOfWork whose
 * commit is their last step on success.
 */
#include "KV_DocumentRules.h"

#include "AppVars.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_Reason.h"
#include "KV_db.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace {

// The zero date of the first platform's date type: dates before it count as empty.
const QDate ZeroDate(1899, 12, 30);

// Table and key names are the program's own; a statement takes them only when both are plain
// (schema-qualified) names, anything else is refused, never spliced.
bool ArePlainNames(const QString &table, const QString &keyColumn)
{
    // The pattern is static, so it is compiled once. The anchors make the whole text match, with
    // at most one schema part: "store.orders" passes, while "a.b.c" or a text with a blank fails.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*"
                                                        "(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return name.match(table).hasMatch() && name.match(keyColumn).hasMatch();
}

// The statement that locks one row of a table by its key.
QString rowLockStatement(const QString &table, const QString &keyColumn, QString *error)
{
    // The returned empty text tells callers that no statement may run; they test isEmpty, and
    // *error holds the reason.
    if (!ArePlainNames(table, keyColumn)) {
        SetReason(error, QStringLiteral("Недопустимое имя таблицы или ключа: %1.%2")
                             .arg(table, keyColumn));
        return {};
    }
    // The statement yields a row only for an existing key, so callers read its row count to tell
    // whether the row is still there.
    return QStringLiteral("select 1 from %1 where %2 = ? for no key update").arg(table, keyColumn);
}

} // namespace

void UseDocumentSaving(TKV_ClientDataSet &list, bool refetchAfterDelete)
{
    list.setAutoEdit(false);
    UseReconcileReport(list);
    list.AfterPost = [](TKV_ClientDataSet &ds) { ApplyAndCommit(ds); };
    // refetchAfterDelete is captured by value. The refresh runs only when no change is left
    // pending after the apply.
    list.AfterDelete = [refetchAfterDelete](TKV_ClientDataSet &ds) {
        ApplyAndCommit(ds);
        if (refetchAfterDelete && ds.ChangeCount() == 0) // inside a unit: after its commit
            ds.Refresh();
    };
    // A close first applies and commits whatever is still pending, as a post does.
    list.BeforeClose = [](TKV_ClientDataSet &ds) { ApplyAndCommit(ds); };
}

void KeepDocumentInPeriod(TKV_ClientDataSet &documents, const QString &dateField,
                          const QDate &today)
{
    // A missing date field, or a list that is not editing, leaves both the row and the period
    // unchanged.
    KvField *field = documents.FindField(dateField);
    if (!field || !IsEditing(&documents))
        return;
    QDate date = field->AsDate();
    // An invalid date, or one before ZeroDate, is replaced by today and written back into the
    // field, so a new document with no date gets today's.
    if (!date.isValid() || date < ZeroDate) {
        date = today;
        field->setValue(date);
    }
    // Only a bounded end is moved; a null PeriodTo already means no end, since PeriodEndBound then
    // gives InfiniteDate. With PeriodTo 31/03, a document dated 05/04 moves PeriodTo to 05/04.
    if (PeriodTo.isValid() && date > PeriodTo)
        PeriodTo = date;
}

QDate PeriodStartBound()
{
    return PeriodFrom.isValid() ? PeriodFrom : ZeroDate;
}

QDate PeriodEndBound()
{
    return PeriodTo.isValid() ? PeriodTo : InfiniteDate;
}

void BindPeriodParams(TKV_ClientDataSet &documents, const QString &fromParam,
                      const QString &toParam)
{
    // Both values are read from the globals at call time, so a PeriodTo moved by
    // KeepDocumentInPeriod is used by the next open or refresh.
    documents.Params().setValue(fromParam, PeriodStartBound());
    documents.Params().setValue(toParam, PeriodEndBound());
}

void UseDocumentPeriod(TKV_ClientDataSet &documents, const QString &fromParam,
                       const QString &toParam)
{
    // The parameter names are copied into the handler because it runs after this call has
    // returned.
    const auto bind = [fromParam, toParam](TKV_ClientDataSet &ds) {
        BindPeriodParams(ds, fromParam, toParam);
    };
    documents.BeforeOpen.add(bind);
    documents.BeforeRefresh.add(bind);
}

QString WorkingPeriodCaption()
{
    // The zero date is no start, as an empty one (the dialog's "За весь период").
    return PeriodCaption(PeriodFrom > ZeroDate ? PeriodFrom : QDate(), PeriodTo);
}

bool RecalcStoredSum(KvSession &session, const QString &totalSql, const QString &table,
                     const QString &keyColumn, const QVariant &key, const QString &sumColumn,
                     const QString &what, QString *error)
{
    // compute is called only by WriteStoredSums, after the row is locked. It binds key once to
    // totalSql and reads the first value as an exact decimal.
    const auto compute = [&](QList<KvStoredSum> &sums, QString *why) {
        const KvExecResult total = session.execute(totalSql, {key});
        if (!total.ok) {
            SetReason(why, total.message);
            return false;
        }
        bool ok = false;
        // A first value that does not parse as a decimal is refused with what and the text, rather
        // than stored.
        const KvDecimal sum = KvDecimal::fromString(total.firstValue, &ok);
        if (!ok) {
            SetReason(why, what + QStringLiteral(" не прочитана: ") + total.firstValue);
            return false;
        }
        sums << KvStoredSum{sumColumn, sum};
        return true;
    };
    return WriteStoredSums(session, table, keyColumn, key, compute, error);
}

bool WriteStoredSums(KvSession &session, const QString &table, const QString &keyColumn,
                     const QVariant &key, const KvComputeSums &compute, QString *error)
{
    // An unusable name stops here, with the reason set by rowLockStatement, before any unit of
    // work is opened.
    const QString lock = rowLockStatement(table, keyColumn, error);
    if (lock.isEmpty())
        return false;
    // Every failure below returns before commit is called; the caller then gets false.
    KvUnitOfWork work(session);
    const KvExecResult locked = session.execute(lock, {key});
    if (!locked.ok) {
        SetReason(error, locked.message);
        return false;
    }
    if (locked.rowsAffected == 0)
        return work.commit(); // the row is gone: nothing to keep
    // Computed in statements of their own, started once the lock is held.
    QList<KvStoredSum> sums;
    if (!compute(sums, error))
        return false;
    // An empty list of sums still commits, which ends the unit without writing anything.
    if (sums.isEmpty())
        return work.commit();
    QStringList assignments;
    QStringList differences;
    QVariantList values;
    QVariantList compared;
    for (const KvStoredSum &sum : std::as_const(sums)) {
        // One invalid value stops the whole write before any column is set, so no sum is written
        // partly.
        if (!sum.value.isValid()) {
            SetReason(error, QStringLiteral("Сумма %1 не помещается в число").arg(sum.column));
            return false;
        }
        // What the column would hold: the server rounds half away as rounded() does.
        const QVariant held = QVariant::fromValue(sum.value.rounded(sum.columnScale));
        // Each sum adds one placeholder to the set list and one to the difference test. Sums
        // OrderSum and VatSum build "OrderSum = ?, VatSum = ?" and "OrderSum is distinct from ? or
        // VatSum is distinct from ?".
        assignments << sum.column + QStringLiteral(" = ?");
        differences << sum.column + QStringLiteral(" is distinct from ?");
        values << held;
        compared << held;
    }
    // The values follow the placeholders' order: the rounded sums for the set list, then the key,
    // then the same sums for the test. For two sums that is s1, s2, key, s1, s2.
    values << key;
    values += compared;
    // Because of "is distinct from", the update touches the row only when some stored value
    // differs, a null stored value included.
    const KvExecResult written =
        session.execute(QStringLiteral("update %1 set %2 where %3 = ? and (%4)")
                            .arg(table, assignments.join(QStringLiteral(", ")), keyColumn,
                                 differences.join(QStringLiteral(" or "))),
                        values);
    if (!written.ok) {
        SetReason(error, written.message);
        return false;
    }
    return work.commit();
}

namespace {

QVariantList ascending(QList<qint64> keys)
{
    // std::unique drops only adjacent repeats, so the sort must come first: 7, 3, 7 becomes 3, 7.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    QVariantList result;
    for (const qint64 key : std::as_const(keys))
        result << key;
    return result;
}

} // namespace

QVariantList AscendingKeys(const QString &text)
{
    QList<qint64> keys;
    // SkipEmptyParts drops the empty pieces of a text such as "3,,5"; a piece that is not a number
    // converts to 0.
    for (const QString &key : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        keys << key.toLongLong();
    return ascending(keys);
}

bool LockRowsInOrder(KvSession &session, const QString &table, const QString &keyColumn,
                     const QVariantList &keys, QString *error)
{
    QList<qint64> numbers;
    // Null keys are left out before sorting; every other key is converted with toLongLong.
    for (const QVariant &key : keys) {
        if (!key.isNull())
            numbers << key.toLongLong();
    }
    const QString sql = rowLockStatement(table, keyColumn, error);
    if (sql.isEmpty())
        return false;
    // Runs one lock per distinct key, in ascending order, so every operation takes locks in the
    // same order. It opens no unit of work of its own and stops at the first refusal.
    for (const QVariant &key : ascending(numbers)) {
        const KvExecResult locked = session.execute(sql, {key});
        if (!locked.ok) {
            SetReason(error, locked.message);
            return false;
        }
    }
    return true;
}

bool RunDeleteCascade(KvSession &session, const QStringList &statements, const QVariant &key,
                      QString *error)
{
    KvUnitOfWork work(session);
    for (const QString &sql : statements) {
        // Every "?" in a statement gets the same key, so a statement with two "?" runs with the
        // key twice. The count takes every question mark in the text.
        const QVariantList values(sql.count(QLatin1Char('?')), key);
        const KvExecResult result = session.execute(sql, values);
        if (!result.ok) {
            SetReason(error, result.message);
            return false;
        }
    }
    // A refused commit is reported with the session's last commit error.
    if (!work.commit()) {
        SetReason(error, session.lastCommitError());
        return false;
    }
    return true;
}

QString DocumentWindowCaption(bool listPage, const QString &listCaption,
                              const QString &insertCaption, const QString &documentCaption,
                              bool inserting, const QString &number)
{
    if (listPage)
        return listCaption + QLatin1Char(' ') + WorkingPeriodCaption();
    // "+" binds tighter than "?:", so number follows only documentCaption, and an insert shows
    // insertCaption alone.
    return inserting ? insertCaption : documentCaption + number;
}

QVariant ExistingKey(KvSession &session, const QString &table, const QString &keyColumn,
                     const QVariant &key)
{
    // A null or invalid key, or a table or key name that is not plain, answers null without
    // running a query.
    if (key.isNull() || !key.isValid() || !ArePlainNames(table, keyColumn))
        return {};
    bool ok = false;
    const QVariant found = session.selectValue(
        QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, keyColumn), {key}, &ok);
    // A failed query counts as not found, so the default is dropped rather than kept.
    return ok && found.toLongLong() > 0 ? key : QVariant();
}
