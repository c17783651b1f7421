#include "KV_DocumentRules.h"

#include "AppVars.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_db.h"

#include <QSqlQuery>

namespace {

// The zero date of the first platform's date type: dates before it count as empty.
const QDate ZeroDate(1899, 12, 30);

void fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

void UseDocumentSaving(TKV_ClientDataSet &list, bool refetchAfterDelete)
{
    list.setAutoEdit(false);
    UseReconcileReport(list);
    list.AfterPost = [](TKV_ClientDataSet &ds) { ApplyAndCommit(ds); };
    list.AfterDelete = [refetchAfterDelete](TKV_ClientDataSet &ds) {
        ApplyAndCommit(ds);
        if (refetchAfterDelete && ds.ChangeCount() == 0) // inside a unit: after its commit
            ds.Refresh();
    };
    list.BeforeClose = [](TKV_ClientDataSet &ds) { ApplyAndCommit(ds); };
}

void KeepDocumentInPeriod(TKV_ClientDataSet &documents, const QString &dateField,
                          const QDate &today)
{
    KvField *field = documents.FindField(dateField);
    if (!field || !IsEditing(&documents))
        return;
    QDate date = field->AsDate();
    if (!date.isValid() || date < ZeroDate) {
        date = today;
        field->setValue(date);
    }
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
    documents.Params().setValue(fromParam, PeriodStartBound());
    documents.Params().setValue(toParam, PeriodEndBound());
}

void UseDocumentPeriod(TKV_ClientDataSet &documents, const QString &fromParam,
                       const QString &toParam)
{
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
    const KvExecResult total = session.execute(totalSql, {key});
    if (!total.ok) {
        if (error)
            *error = total.message;
        return false;
    }
    bool ok = false;
    const KvDecimal sum = KvDecimal::fromString(total.firstValue, &ok);
    if (!ok) {
        if (error)
            *error = what + QStringLiteral(" не прочитана: ") + total.firstValue;
        return false;
    }
    return WriteStoredSums(session, table, keyColumn, key, {{sumColumn, sum}}, error);
}

bool WriteStoredSums(KvSession &session, const QString &table, const QString &keyColumn,
                     const QVariant &key, const QList<KvStoredSum> &sums, QString *error)
{
    if (sums.isEmpty())
        return true;
    QStringList columns;
    QStringList assignments;
    for (const KvStoredSum &sum : sums) {
        columns << sum.column;
        assignments << sum.column + QStringLiteral(" = ?");
    }
    KvUnitOfWork work(session);
    QSqlQuery read(session.database());
    read.setForwardOnly(true);
    read.setNumericalPrecisionPolicy(QSql::HighPrecision); // numbers as their exact text
    QString message;
    const QString select = QStringLiteral("select %1 from %2 where %3 = ?")
                               .arg(columns.join(QStringLiteral(", ")), table, keyColumn);
    if (!session.run(read, select, {key}, &message, false)) {
        fail(error, message);
        return false;
    }
    if (!read.next())
        return work.commit(); // the document is gone: nothing to keep
    bool differs = false;
    QVariantList values;
    for (int i = 0; i < sums.size(); ++i) {
        const KvStoredSum &sum = sums[i];
        // An empty stored value counts as 0.
        const QVariant held = read.value(i);
        const KvDecimal stored = held.isNull() ? KvDecimal(0) : DecimalFromVariant(held);
        if (!sum.value.isValid()) {
            fail(error, QStringLiteral("Сумма %1 не помещается в число").arg(sum.column));
            return false;
        }
        differs = differs || stored != sum.value.rounded(sum.columnScale);
        values << QVariant::fromValue(sum.value);
    }
    read.finish();
    if (!differs)
        return work.commit();
    values << key;
    const KvExecResult written =
        session.execute(QStringLiteral("update %1 set %2 where %3 = ?")
                            .arg(table, assignments.join(QStringLiteral(", ")), keyColumn),
                        values);
    if (!written.ok) {
        fail(error, written.message);
        return false;
    }
    return work.commit();
}

bool RunDeleteCascade(KvSession &session, const QStringList &statements, const QVariant &key,
                      QString *error)
{
    KvUnitOfWork work(session);
    for (const QString &sql : statements) {
        const QVariantList values(sql.count(QLatin1Char('?')), key);
        const KvExecResult result = session.execute(sql, values);
        if (!result.ok) {
            fail(error, result.message);
            return false;
        }
    }
    if (!work.commit()) {
        fail(error, session.lastCommitError());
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
    return inserting ? insertCaption : documentCaption + number;
}
