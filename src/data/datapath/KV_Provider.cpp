/*
 * Exposes a dataset to clients and writes their changed rows back to one table. Fetch and Execute
 * pick the statement through statementFor. ApplyRow checks the connection, then resolveTable loads
 * the table's oid and its column names and types by attribute number, cached per connection
 * serial. For inserts takeFreeNumbers runs next, then BuildStatement, then one execute, and
 * readConflict runs when a checked UPDATE touched no row. columnOf maps a field only once
 * resolveTable has filled the cache. Every live provider is registered in one static list that
 * find falls back on.
 */
#include "KV_Provider.h"

#include "KV_ADODataSet.h"
#include "KV_Field.h"
#include "KV_PgFetch.h"
#include "KV_db.h"

#include <QSqlQuery>

namespace {

// A function-local static, so the list exists on first use. The constructor and destructor keep it
// in step with the live providers.
QList<TKV_DataSetProvider *> &allProviders()
{
    static QList<TKV_DataSetProvider *> providers;
    return providers;
}

// Doubles embedded quotes, so a"b becomes "a""b", always wrapped in quotes.
QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

TKV_DataSetProvider::TKV_DataSetProvider(TKV_ADODataSet *dataSet, QObject *parent)
    : QObject(parent)
    , m_dataSet(dataSet)
{
    allProviders().append(this);
}

TKV_DataSetProvider::~TKV_DataSetProvider()
{
    allProviders().removeOne(this);
}

KvSession *TKV_DataSetProvider::session() const
{
    return m_dataSet ? m_dataSet->session() : nullptr;
}

void TKV_DataSetProvider::setTableName(const QString &table)
{
    // Only a different name (compared case-insensitively) drops the cached oid. With the oid at 0,
    // the next resolveTable reloads both column vectors.
    if (table.compare(m_tableName, Qt::CaseInsensitive) != 0) {
        m_tableOid = 0;
        m_tableColumns.clear();
    }
    m_tableName = table;
}

TKV_DataSetProvider *TKV_DataSetProvider::find(const QString &name, const QObject *near)
{
    if (name.isEmpty())
        return nullptr;
    // findChildren searches recursively, so each ancestor's whole subtree is searched before
    // moving one level up. The first match found wins.
    for (const QObject *owner = near; owner; owner = owner->parent()) {
        const auto found = owner->findChildren<TKV_DataSetProvider *>(name);
        if (!found.isEmpty())
            return found.first();
    }
    // The fallback returns the earliest registered provider with that name.
    for (TKV_DataSetProvider *provider : allProviders()) {
        if (provider->objectName() == name)
            return provider;
    }
    return nullptr;
}

bool TKV_DataSetProvider::Fetch(const QString &commandText, const KvParams &params,
                                KvColumnStore &rows, QString *error, size_t *serverBytes)
{
    QString statement;
    KvParams values;
    if (!statementFor(commandText, params, statement, values, error))
        return false;
    // m_dataSet is known to be set here because statementFor refuses a missing dataset.
    return m_dataSet->Fetch(statement, values, rows, error, serverBytes);
}

bool TKV_DataSetProvider::statementFor(const QString &commandText, const KvParams &params,
                                       QString &statement, KvParams &values, QString *error) const
{
    if (!m_dataSet) {
        if (error)
            *error = objectName() + QStringLiteral(": Missing DataSet property");
        return false;
    }
    statement = m_dataSet->StatementInForce();
    // Text of only whitespace counts as no text, so the dataset's own statement is used.
    if (!commandText.trimmed().isEmpty()) {
        if (!m_allowCommandText) {
            if (error)
                *error = objectName() + QStringLiteral(": CommandText changes are not allowed");
            return false;
        }
        statement = commandText;
    }
    values = m_dataSet->Parameters();
    // Client values are set over the dataset's parameters by name, so a client can override any of
    // them.
    for (int i = 0; i < params.Count(); ++i)
        values.setValue(params[i].Name, params[i].Value);
    return true;
}

bool TKV_DataSetProvider::Execute(const QString &commandText, const KvParams &params,
                                  QString *error)
{
    QString statement;
    KvParams values;
    if (!statementFor(commandText, params, statement, values, error))
        return false;
    if (!session()) {
        if (error)
            *error = objectName() + QStringLiteral(": Missing DataSet property");
        return false;
    }
    // The named parameters become positional ones. A value is bound for each name in the order the
    // parse lists them.
    const KvParsedStatement parsed = ParseNamedParametersPositional(statement);
    QVariantList bound;
    for (const QString &name : parsed.names)
        bound << values.value(name);
    QSqlQuery query(session()->database());
    return session()->run(query, parsed.sql, bound, error, true);
}

bool TKV_DataSetProvider::resolveTable(QString *error)
{
    // The table's id belongs to the database of one connection: sign-in anew, look anew.
    const quint64 serial = session() ? session()->connectionSerial() : 0;
    // The cache holds only for a nonzero oid read on the current connection. After a reconnect the
    // serial differs and the table is looked up again.
    if (m_tableOid != 0 && m_tableSerial == serial)
        return true;
    // The serial is recorded before the lookup. A failed lookup still leaves the oid at 0, so the
    // next call retries.
    m_tableSerial = serial;
    if (m_tableName.isEmpty()) {
        if (error)
            *error = objectName() + QStringLiteral(": Unable to resolve table name");
        return false;
    }
    KvColumnStore rows;
    KvParams params;
    params.setValue(QStringLiteral("t"), m_tableName);
    QString message;
    const QString sql = QStringLiteral(
        "select a.attrelid::int8 as rel, a.attnum::int8 as num, a.attname::text as name, "
        "format_type(a.atttypid, a.atttypmod) as type "
        "from pg_attribute a where a.attrelid = to_regclass(:t) and a.attnum > 0 "
        "and not a.attisdropped");
    // to_regclass yields null for an unknown name, so the query returns no rows instead of
    // failing, and the empty check below reports it.
    if (!KvPgFetch(session(), sql, params, rows, &message)) {
        if (error)
            *error = message;
        return false;
    }
    if (rows.slotCount() == 0) {
        if (error)
            *error = objectName() + QStringLiteral(": Table %1 not found").arg(m_tableName);
        return false;
    }
    m_tableColumns.clear();
    m_tableTypes.clear();
    // Columns are stored at their attribute number, with gaps left empty. Numbers 1, 2 and 4 give
    // vectors of size 5 with slots 0 and 3 empty, and columnOf then finds no column there.
    for (uint32_t r = 0; r < rows.slotCount(); ++r) {
        const size_t number = size_t(rows.columns[1].intAt(r));
        if (m_tableColumns.size() <= number) {
            m_tableColumns.resize(number + 1);
            m_tableTypes.resize(number + 1);
        }
        m_tableColumns[number] = rows.columns[2].stringAt(r);
        m_tableTypes[number] = rows.columns[3].stringAt(r);
    }
    // Every row carries the same relation id, so the first row's id is used.
    m_tableOid = unsigned(rows.columns[0].intAt(0));
    return true;
}

QString TKV_DataSetProvider::columnOf(const KvField *field) const
{
    // A non-data field, a field from another relation (a join or a computation) or a number past
    // the vector maps to no column, so it is never written.
    if (!field->isData() || field->originTable() != m_tableOid)
        return {};
    const size_t number = size_t(field->originColumn());
    return number < m_tableColumns.size() ? m_tableColumns[number] : QString();
}

void TKV_DataSetProvider::addDerivedField(const QString &field)
{
    m_derived << field.trimmed();
}

void TKV_DataSetProvider::addNumberField(const QString &field, const QString &groupFields,
                                         bool announce)
{
    NumberRule rule;
    rule.field = field;
    // Empty parts are dropped, so "a;;b" names two group fields.
    rule.groupFields = groupFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    rule.announce = announce;
    m_numbers.push_back(rule);
}

bool TKV_DataSetProvider::BuildStatement(const KvDeltaRow &row, KvApplyStatement &statement,
                                         QString *error)
{
    // The statement is reset first, so a refusal below leaves it empty.
    statement = KvApplyStatement();
    if (m_readOnly) {
        if (error)
            *error = objectName() + QStringLiteral(": Cannot modify a read-only dataset");
        return false;
    }
    // columnOf needs the table cache, so this must succeed before any column is mapped.
    if (!resolveTable(error))
        return false;

    if (row.kind == KvDeltaRow::Insert) {
        QStringList columns;
        QStringList marks;
        for (const KvDeltaValue &value : row.values) {
            const QString column = columnOf(value.field);
            // A null new value is left out, so the server's default applies. A row where every
            // value is null or unmapped is refused below.
            if (column.isEmpty() || !value.field->InUpdate || value.newValue.isNull())
                continue;
            columns << quoteIdentifier(column);
            marks << QStringLiteral("?");
            statement.values << value.newValue;
        }
        if (columns.isEmpty()) {
            if (error)
                *error = objectName() + QStringLiteral(": No values to insert");
            return false;
        }
        statement.sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(m_tableName, columns.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")));
        return true;
    }

    // UPDATE and DELETE address the row by its key fields only, with their old values.
    Condition where;
    // Key values are bound first. For an UPDATE the SET values are prepended later, matching the
    // order of the "?" marks in the final text.
    if (!keyCondition(row, where, error))
        return false;
    if (where.terms.isEmpty()) {
        if (error)
            *error = objectName() + QStringLiteral(": Unable to find record. No key specified");
        return false;
    }

    if (row.kind == KvDeltaRow::Delete) {
        statement.sql = QStringLiteral("delete from %1 where %2")
                            .arg(m_tableName, where.terms.join(QStringLiteral(" and ")));
        statement.values = where.values;
        statement.mustTouchRow = true;
        return true;
    }

    QStringList sets;
    for (const KvDeltaValue &value : row.values) {
        const QString column = columnOf(value.field);
        if (column.isEmpty() || !value.field->InUpdate || !value.changed)
            continue;
        sets << quoteIdentifier(column) + QStringLiteral(" = ?");
        statement.values << value.newValue;
    }
    // No changed table column yields an empty statement, which ApplyRow reports as nothing
    // written.
    if (sets.isEmpty()) {
        statement.values.clear();
        return true; // nothing of the table changed
    }
    // keyOnly writes over other users' changes, so the old-value check is skipped. checksOthers is
    // set only when there was something to check.
    if (!row.keyOnly) {
        const Condition unchanged = unchangedCondition(row);
        where.terms += unchanged.terms;
        where.values += unchanged.values;
        statement.checksOthers = !unchanged.terms.isEmpty();
    }
    statement.sql = QStringLiteral("update %1 set %2 where %3")
                        .arg(m_tableName, sets.join(QStringLiteral(", ")),
                             where.terms.join(QStringLiteral(" and ")));
    // The SET values come first, then the WHERE values, as their "?" marks appear.
    statement.values += where.values;
    statement.mustTouchRow = true;
    return true;
}

bool TKV_DataSetProvider::keyCondition(const KvDeltaRow &row, Condition &condition,
                                       QString *error) const
{
    // Key names come from the dataset's ";"-separated key fields. With no dataset the list is
    // empty, and BuildStatement then refuses the row.
    const QStringList keys =
        m_dataSet ? m_dataSet->PSGetKeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts)
                  : QStringList();
    for (const QString &keyName : keys) {
        const KvDeltaValue *key = nullptr;
        // The loop does not stop at a match, so with duplicate field names the last one is used.
        for (const KvDeltaValue &value : row.values) {
            if (value.field->FieldName().compare(keyName.trimmed(), Qt::CaseInsensitive) == 0)
                key = &value;
        }
        if (!key) {
            if (error)
                *error = objectName() + QStringLiteral(": Field '%1' not found").arg(keyName);
            return false;
        }
        QString column = columnOf(key->field);
        // A key field that does not map to the table falls back to its lowercased field name.
        if (column.isEmpty())
            column = key->field->FieldName().toLower();
        condition.fields.push_back(key->field);
        // A null old key is matched with "is null" and binds no value, keeping the values aligned
        // with the "?" marks.
        if (key->oldValue.isNull()) {
            condition.terms << quoteIdentifier(column) + QStringLiteral(" is null");
        } else {
            condition.terms << quoteIdentifier(column) + QStringLiteral(" = ?");
            condition.values << key->oldValue;
        }
    }
    return true;
}

TKV_DataSetProvider::Condition TKV_DataSetProvider::unchangedCondition(const KvDeltaRow &row) const
{
    Condition condition;
    for (const KvDeltaValue &value : row.values) {
        const QString column = columnOf(value.field);
        // Derived columns are skipped, so a value the engine recomputed meanwhile is not taken as
        // another user's edit.
        if (column.isEmpty() || !value.field->InUpdate || !value.changed ||
            m_derived.contains(value.field->FieldName(), Qt::CaseInsensitive))
            continue;
        const size_t number = size_t(value.field->originColumn());
        const QString type = number < m_tableTypes.size() ? m_tableTypes[number] : QString();
        condition.fields.push_back(value.field);
        // "is not distinct from" treats null as equal to null. The cast to the column's type (as
        // format_type wrote it) compares the old value as the column stores it.
        condition.terms << quoteIdentifier(column) +
                               (type.isEmpty() ? QStringLiteral(" is not distinct from ?")
                                               : QStringLiteral(" is not distinct from cast(? as "
                                                                "%1)")
                                                     .arg(type));
        condition.values << value.oldValue;
    }
    return condition;
}

bool TKV_DataSetProvider::connectionLost() const
{
    KvSession *kv = session();
    return !kv || !kv->isConnected();
}

namespace {

KvDeltaValue *deltaValue(KvDeltaRow &row, const QString &name)
{
    for (KvDeltaValue &value : row.values) {
        // Names are trimmed and compared case-insensitively, and the first match is returned.
        if (value.field->FieldName().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

void takeFailure(const KvExecResult &result, KvApplyOutcome &outcome)
{
    outcome.message = result.serverMessage; // the report chooses the user's sentence by it
    outcome.context = result.detail;
    outcome.sqlState = result.sqlState;
    outcome.connectionLost = result.connectionLost;
}

} // namespace

bool TKV_DataSetProvider::takeFreeNumbers(KvDeltaRow &row, KvApplyOutcome &outcome)
{
    KvSession *kv = session();
    // Each rule is skipped when its field is missing, null or not a column of the table. A group
    // field that does not map is left out of the group.
    for (const NumberRule &rule : m_numbers) {
        KvDeltaValue *number = deltaValue(row, rule.field);
        if (!number || number->newValue.isNull())
            continue;
        const QString column = columnOf(number->field);
        if (column.isEmpty())
            continue;
        QStringList group;
        QVariantList groupValues;
        for (const QString &name : rule.groupFields) {
            const KvDeltaValue *value = deltaValue(row, name);
            const QString groupColumn = value ? columnOf(value->field) : QString();
            if (groupColumn.isEmpty())
                continue;
            if (value->newValue.isNull()) {
                group << quoteIdentifier(groupColumn) + QStringLiteral(" is null");
            } else {
                group << quoteIdentifier(groupColumn) + QStringLiteral(" = ?");
                groupValues << value->newValue;
            }
        }
        // The lock is taken in a statement of its own: the check after it must see what
        // the user who held the lock has committed.
        const KvExecResult lock = kv->execute(
            QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"), {m_tableName.toLower()});
        if (!lock.ok) {
            takeFailure(lock, outcome);
            return false;
        }
        const QString where = group.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" and ") + group.join(QStringLiteral(" and "));
        const QString whereMax =
            group.isEmpty() ? QString()
                            : QStringLiteral(" where ") + group.join(QStringLiteral(" and "));
        // The result is null when the number is free. Otherwise it is the group's max plus one,
        // with coalesce giving 1 for an empty group.
        const QString sql =
            QStringLiteral("select case when exists (select 1 from %1 where %2 = ?%3) then "
                           "(select coalesce(max(%2), 0) + 1 from %1%4) end")
                .arg(m_tableName, quoteIdentifier(column), where, whereMax);
        const KvExecResult check =
            kv->execute(sql, QVariantList{number->newValue} + groupValues + groupValues);
        if (!check.ok) {
            takeFailure(check, outcome);
            return false;
        }
        // An empty first value means the number was free, so it is kept.
        if (check.firstValue.isEmpty())
            continue;
        const QVariant taken = number->newValue;
        const QVariant next = QVariant(check.firstValue.toLongLong());
        number->newValue = next;
        outcome.assigned.emplace_back(number->field, next);
        if (rule.announce)
            outcome.notes << QStringLiteral("Номер %1 уже занят другим пользователем; записи "
                                            "присвоен номер %2.")
                                 .arg(taken.toString(), next.toString());
    }
    return true;
}

bool TKV_DataSetProvider::ApplyRow(const KvDeltaRow &row, QString *error, QString *context)
{
    KvApplyOutcome outcome;
    const bool ok = ApplyRow(row, outcome);
    // The message and context are copied out only on failure.
    if (!ok) {
        if (error)
            *error = outcome.message;
        if (context)
            *context = outcome.context;
    }
    return ok;
}

bool TKV_DataSetProvider::ApplyRow(const KvDeltaRow &row, KvApplyOutcome &outcome)
{
    KvSession *kv = session();
    if (!kv || !kv->isConnected()) {
        outcome.message = QStringLiteral("Нет соединения с БД");
        outcome.connectionLost = kv && kv->connectionLost();
        return false;
    }
    // The copy takes any renumbering, so the caller's row stays as it was.
    KvDeltaRow adjusted = row;
    QString message;
    // Resolving first lets takeFreeNumbers map its fields to columns.
    if (!resolveTable(&message)) {
        outcome.message = message;
        outcome.connectionLost = kv->connectionLost();
        return false;
    }
    if (row.kind == KvDeltaRow::Insert && !m_numbers.empty() && !m_readOnly &&
        !takeFreeNumbers(adjusted, outcome))
        return false;
    KvApplyStatement statement;
    if (!BuildStatement(adjusted, statement, &message)) {
        outcome.message = message;
        return false;
    }
    if (statement.empty()) {
        outcome.nothingWritten = true;
        return true;
    }
    const KvExecResult result = kv->execute(statement.sql, statement.values);
    if (!result.ok) {
        takeFailure(result, outcome);
        return false;
    }
    // A checked UPDATE that touched no row may have hit a changed row or a deleted one, and
    // readConflict tells which. A plain UPDATE or DELETE that touched nothing means the row is
    // gone.
    if (statement.mustTouchRow && result.rowsAffected == 0) {
        if (statement.checksOthers)
            return readConflict(adjusted, outcome);
        outcome.message = QStringLiteral("Record deleted by another user");
        return false;
    }
    return true;
}

bool TKV_DataSetProvider::readConflict(const KvDeltaRow &row, KvApplyOutcome &outcome)
{
    Condition key;
    QString message;
    if (!keyCondition(row, key, &message)) {
        outcome.message = message;
        return false;
    }
    const Condition unchanged = unchangedCondition(row);
    QStringList columns;
    std::vector<const KvField *> read;
    // One selected column per mapped field, in the same order as read, so column c of the result
    // is read[c].
    for (const KvDeltaValue &value : row.values) {
        const QString column = columnOf(value.field);
        if (column.isEmpty())
            continue;
        columns << quoteIdentifier(column);
        read.push_back(value.field);
    }
    // One more column per check: whether the stored value is still the user's old one.
    columns += unchanged.terms;
    QString sql = QStringLiteral("select %1 from %2 where %3")
                      .arg(columns.join(QStringLiteral(", ")), m_tableName,
                           key.terms.join(QStringLiteral(" and ")));
    // Values are ordered as their marks appear: the check terms in the select list come before the
    // key terms in the WHERE.
    const QVariantList values = unchanged.values + key.values;
    KvParams params;
    // KvPgFetch binds by name, so each "?" becomes ":p0", ":p1" and so on in turn. Searching on
    // from the replaced position finds the next mark.
    for (qsizetype at = sql.indexOf(QLatin1Char('?')), i = 0; at >= 0;
         at = sql.indexOf(QLatin1Char('?'), at), ++i) {
        const QString name = QStringLiteral("p%1").arg(i);
        sql.replace(at, 1, QLatin1Char(':') + name);
        params.setValue(name, values.value(int(i)));
    }
    KvColumnStore rows;
    if (!KvPgFetch(session(), sql, params, rows, &message)) {
        outcome.message = message;
        outcome.connectionLost = session() && session()->connectionLost();
        return false;
    }
    // No row by the key means the row was deleted rather than changed.
    if (rows.slotCount() == 0) {
        outcome.message = QStringLiteral("Record deleted by another user");
        return false;
    }
    outcome.message = QStringLiteral("Record changed by another user");
    outcome.conflict = true;
    for (size_t c = 0; c < read.size(); ++c)
        outcome.stored.emplace_back(read[c], rows.columns[c].valueAt(0));
    const auto storedValue = [&outcome](const KvField *field) {
        for (const auto &[f, value] : outcome.stored) {
            if (f == field)
                return value;
        }
        return QVariant();
    };
    for (size_t i = 0; i < unchanged.fields.size(); ++i) {
        // The check columns follow the read columns, and a false check marks a column another user
        // changed.
        if (!rows.columns[read.size() + i].boolAt(0))
            outcome.conflicting.emplace_back(unchanged.fields[i], storedValue(unchanged.fields[i]));
    }
    // Put back meanwhile: the stored values of every column the edit changes are shown.
    if (outcome.conflicting.empty()) {
        for (const KvField *field : unchanged.fields)
            outcome.conflicting.emplace_back(field, storedValue(field));
    }
    return false;
}
