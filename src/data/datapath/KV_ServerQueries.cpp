/*
 * Builds new keys and numbers, and checks references, with single-value queries through
 * KvSession::selectValue. Names placed in SQL text are first checked by plainName; values are
 * bound as parameters. AssignNextId applies NextSequenceValue to a list's key field. NextCheckedId
 * takes a sequence value, counts the rows that already hold it, and falls back to NextNumber's
 * MAX+1 when the sequence failed or the value is taken.
 */
#include "KV_ServerQueries.h"

#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_db.h"

#include <QRegularExpression>

namespace {

// Names the program writes into these statements: plain, optionally schema-qualified.
bool plainName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    return pattern.match(name).hasMatch();
}

} // namespace

bool NextSequenceValue(KvSession &session, const QString &sequenceName, qint64 &value,
                       QString *error)
{
    if (!plainName(sequenceName)) {
        if (error)
            *error = QStringLiteral("Invalid sequence name: %1").arg(sequenceName);
        return false;
    }
    bool ok = false;
    QString message;
    // The sequence is always looked up in schema zolt: "seq_unit" becomes "zolt.seq_unit", which
    // the server casts to regclass.
    const QVariant v =
        session.selectValue(QStringLiteral("select nextval(cast(? as regclass)) as NextSEQ"),
                            {QStringLiteral("zolt.") + sequenceName}, &ok, &message);
    if (!ok) {
        if (error)
            *error = message;
        return false;
    }
    // A null value answers false with *error left as it was; AssignNextId reports that case with
    // its own message.
    if (v.isNull())
        return false;
    value = v.toLongLong();
    return true;
}

// The condition goes into the SQL text as it is. A condition holding a quote or a semicolon, or a
// column or table that is not a plain name, is refused: logged and answered with 0.
qint64 NextNumber(KvSession &session, const QString &column, const QString &table,
                  const QString &condition, const QVariantList &conditionValues)
{
    // The condition is the program's own text with "?" for every value.
    if (!plainName(column) || !plainName(table) || condition.contains(QLatin1Char('\'')) ||
        condition.contains(QLatin1Char(';'))) {
        session.LogError(QStringLiteral("NextNumber: invalid condition %1").arg(condition));
        return 0;
    }
    const QString sql =
        QStringLiteral("select (MAX(%1)+1) as NEXT_NO from %2 %3").arg(column, table, condition);
    bool ok = false;
    QString message;
    const QVariant v = session.selectValue(sql, conditionValues, &ok, &message);
    if (!ok) {
        session.LogError(message);
        return 0;
    }
    // MAX over no rows is null, so an empty set gives 1; a largest value of 41 gives 42.
    return v.isNull() ? 1 : v.toLongLong();
}

bool NextCheckedId(KvSession &session, const QString &sequenceName, const QString &column,
                   const QString &condition, const QString &table, qint64 &value,
                   const QVariantList &conditionValues)
{
    QString message;
    const bool sequenceOk = NextSequenceValue(session, sequenceName, value, &message);
    bool taken = false;
    if (sequenceOk) {
        if (!plainName(column) || !plainName(table))
            return false;
        bool ok = false;
        const QVariant count = session.selectValue(
            QStringLiteral("select count(*) as Q_REC from %1 where %2 = ?").arg(table, column),
            {value}, &ok, &message);
        if (!ok) {
            session.LogError(message);
            return false;
        }
        taken = count.toLongLong() > 0;
    }
    // Example: the sequence gives 10 but a row already holds 10, so value becomes MAX+1 and the
    // answer is still true. If the sequence failed, value still comes from NextNumber, but the
    // answer is false.
    if (!sequenceOk || taken)
        value = NextNumber(session, column, table, condition, conditionValues);
    return sequenceOk;
}

bool IsReferenced(KvSession &session, const QString &column, const QString &table,
                  const QVariant &value, QString *error)
{
    if (value.isNull())
        return false;
    QString message;
    bool ok = false;
    QVariant count;
    // Table and column are the program's own names, checked to be plain; the value is bound.
    if (!plainName(column) || !plainName(table)) {
        // Leaving ok false sends bad names down the failed-check path below: logged, *error
        // filled, and true returned.
        message = QStringLiteral("Invalid table or column name: %1.%2").arg(table, column);
    } else {
        count = session.selectValue(
            QStringLiteral("select count(*) as Q_Rec from ZOLT.%1 where %2 = ?").arg(table, column),
            {value}, &ok, &message);
    }
    if (!ok) {
        session.LogError(message);
        if (error)
            *error = QStringLiteral("Не удалось проверить ссылки на запись: %1").arg(message);
        return true;
    }
    return !count.isNull() && count.toLongLong() > 0;
}

bool AssignNextId(TKV_ClientDataSet &dataSet, const QString &keyField, const QString &sequenceName)
{
    KvSession *session = dataSet.session();
    if (!session) {
        ShowError(QStringLiteral("Нет соединения с БД"));
        dataSet.Abort();
        return false;
    }
    qint64 value = 0;
    QString error;
    // The key is assigned only here, and the field's setValue result is the answer.
    if (NextSequenceValue(*session, sequenceName, value, &error))
        return dataSet.FieldByName(keyField)->setValue(QVariant::fromValue(value));
    // A filled error means the server failed, and the new row is abandoned. An empty one means the
    // sequence gave null, and the row stays.
    if (!error.isEmpty()) {
        session->LogError(error);
        ShowError(error);
        dataSet.Abort();
        return false;
    }
    ShowError(QStringLiteral("Ошибка поиска идентификатора записи"));
    return false;
}
