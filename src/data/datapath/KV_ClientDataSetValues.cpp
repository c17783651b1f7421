// TKV_ClientDataSet: reading and writing values, lookup and calculated fields, totals.

#include "KV_ClientDataSetPrivate.h"

#include "KV_LIB.h"

#include <charconv>

// Reads a stored column value; an inactive set or a column outside the store gives an invalid
// QVariant. While a record is being inserted (NewRec) or edited, the edit buffer answers instead
// of the store, so readers see unsaved input.
QVariant KvClientDataSetPrivate::dataValue(const KvField *field, uint32_t rec) const
{
    const int column = field->m_column;
    if (!active || column < 0 || size_t(column) >= store.columns.size())
        return {};
    if (rec == NewRec || (editing && rec == editRec))
        return size_t(column) < buffer.size() ? buffer[size_t(column)] : QVariant();
    // recSlot maps a record number to its storage slot in the column store. A record past the
    // map's end, or one with NoSlot, reads as invalid.
    if (rec >= recSlot.size() || recSlot[rec] == NoSlot)
        return {};
    return store.columns[size_t(column)].valueAt(recSlot[rec]);
}

// Builds a text key so equal values meet in a hash whatever integer width they came in: Int 42 and
// LongLong 42 both give "n42". Each part carries a type letter, so the text "5" ("s5") never
// collides with the number 5 ("n5"). Parts are joined by U+001F and a null part is U+0001, so (7,
// null) gives "n7", U+001F, U+0001.
QString KvClientDataSetPrivate::lookupKey(const QVariantList &values)
{
    // The commonest key, one whole number, made in one allocation.
    if (values.size() == 1) {
        const int type = values.front().typeId();
        if (!values.front().isNull() && (type == QMetaType::Int || type == QMetaType::LongLong)) {
            // Gives the same text the loop below makes for one integer: 'n' and its decimal
            // digits. 24 chars hold the 'n' plus the 20 characters of the most negative 64-bit
            // value.
            char text[24] = {'n'};
            const auto end =
                std::to_chars(text + 1, text + sizeof text, values.front().toLongLong()).ptr;
            return QString::fromLatin1(text, end - text);
        }
    }
    QString key;
    for (const QVariant &v : values) {
        if (!key.isEmpty())
            key += QChar(0x1f);
        if (v.isNull() || !v.isValid()) {
            key += QChar(0x01);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Long:
            // The text the exact value would give, without making one.
            key += QLatin1Char('n') + QString::number(v.toLongLong());
            break;
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            key += QLatin1Char('n') + QString::number(v.toULongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            // Doubles and floats are turned into the decimal type and normalized, the same path a
            // decimal value takes below, so both kinds give one key for one normalized value.
            key += QLatin1Char('n') + DecimalFromVariant(v).normalized().toString();
            break;
        case QMetaType::QDate:
            // Dates key on their Julian day number, e.g. 2000-01-01 gives "d2451545".
            key += QLatin1Char('d') + QString::number(v.toDate().toJulianDay());
            break;
        case QMetaType::Bool:
            key += v.toBool() ? QStringLiteral("b1") : QStringLiteral("b0");
            break;
        default:
            if (IsDecimalVariant(v))
                key += QLatin1Char('n') + v.value<KvDecimal>().normalized().toString();
            else
                key += QLatin1Char('s') + v.toString();
            break;
        }
    }
    return key;
}

uint32_t KvClientDataSetPrivate::lookupRec(const QString &keyFields, const QVariantList &keys) const
{
    return lookupRecUpper(keyFields.toUpper(), keys);
}

// Finds the first record, in default order, whose key fields hold the given values. Key field
// names are ';'-separated and already upper-cased, so one cache serves callers that spell the
// names in different case.
uint32_t KvClientDataSetPrivate::lookupRecUpper(const QString &upperKeyFields,
                                                const QVariantList &keys) const
{
    if (!active)
        return NoRec;
    KvLookupCache &cache = lookupCaches[upperKeyFields];
    // The key-to-record map is rebuilt whenever the set's version has moved since it was filled,
    // and reused otherwise, so repeated lookups on an unchanged set cost one hash probe.
    if (cache.version != version) {
        cache.recs.clear();
        QList<const KvField *> fieldsOfKey;
        for (const QString &name : upperKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const KvField *field = q->FindField(name.trimmed());
            // A missing field returns before the version is stored, so the next call tries the
            // rebuild again with an empty map.
            if (!field)
                return NoRec;
            fieldsOfKey << field;
        }
        cache.recs.reserve(qsizetype(defaultOrder.size()));
        QVariantList values;
        for (uint32_t rec : defaultOrder) {
            values.clear();
            for (const KvField *field : std::as_const(fieldsOfKey))
                values << value(field, rec);
            const QString key = lookupKey(values);
            // On duplicate keys the first record in default order wins; later ones are never found
            // by lookup.
            if (!cache.recs.contains(key))
                cache.recs.insert(key, rec);
        }
        cache.version = version;
    }
    return cache.recs.value(lookupKey(keys), NoRec);
}

// Caches, per lookup field, its key fields on this set and its result field on the other list.
// Returns null when a key field or the result field cannot be found.
const KvLookupPlan *KvClientDataSetPrivate::lookupPlan(const KvField *field) const
{
    const TKV_ClientDataSet *list = field->LookupDataSet;
    KvLookupPlan &plan = lookupPlans[field];
    // Fields are never dropped: a plan holds while its settings and the other list stay.
    if (plan.list != list || plan.result == nullptr || plan.keyFields != field->KeyFields ||
        plan.lookupKeyFields != field->LookupKeyFields ||
        plan.resultName != field->LookupResultField) {
        plan = KvLookupPlan();
        plan.keyFields = field->KeyFields;
        plan.lookupKeyFields = field->LookupKeyFields;
        plan.resultName = field->LookupResultField;
        plan.list = list;
        plan.lookupKeysUpper = field->LookupKeyFields.toUpper();
        for (const QString &name : field->KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const KvField *keyField = q->FindField(name.trimmed());
            // Returning here leaves the plan's result null, which the test above treats as stale,
            // so a later call rebuilds the plan.
            if (!keyField)
                return nullptr;
            plan.keys.push_back(keyField);
        }
        plan.result = list->FindField(field->LookupResultField);
        if (!plan.result)
            return nullptr;
    }
    return &plan;
}

// Reads a lookup field: this record's key field values are matched against the other list's lookup
// key fields, and the result field is read from the first matching record. Keys are read through
// value(), so a key may itself be calculated or a lookup.
QVariant KvClientDataSetPrivate::lookupValue(const KvField *field, uint32_t rec) const
{
    TKV_ClientDataSet *list = field->LookupDataSet;
    if (!list || !list->Active())
        return {};
    const KvLookupPlan *plan = lookupPlan(field);
    if (!plan)
        return {};
    QVariantList keys;
    keys.reserve(qsizetype(plan->keys.size()));
    for (const KvField *keyField : plan->keys)
        keys << value(keyField, rec);
    const uint32_t found = list->d->lookupRecUpper(plan->lookupKeysUpper, keys);
    if (found == NoRec)
        return {};
    return list->d->value(plan->result, found);
}

// Runs the OnCalcFields handler for one record. out is sized to calcCount, filled with nulls, and
// used as the target that setFieldValue writes calculated fields into. The three saved fields are
// restored afterwards, so a handler that reads another record's calculated field returns to the
// outer record's state after the nested computeCalc.
void KvClientDataSetPrivate::computeCalc(uint32_t rec, std::vector<QVariant> &out) const
{
    out.assign(size_t(calcCount), QVariant());
    if (!q->OnCalcFields)
        return;
    auto *self = const_cast<KvClientDataSetPrivate *>(this);
    const bool wasCalculating = self->calculating;
    const uint32_t savedRec = self->calcRec;
    std::vector<QVariant> *savedTarget = self->calcTarget;
    self->calculating = true;
    self->calcRec = rec;
    self->calcTarget = &out;
    q->OnCalcFields(*q);
    self->calculating = wasCalculating;
    self->calcRec = savedRec;
    self->calcTarget = savedTarget;
}

// Calculated fields use m_column as their index among the calculated values. The record being
// calculated reads its own partial results; an edited or inserted record reads calcBuffer. Any
// other record reads a per-slot cache filled on first use.
QVariant KvClientDataSetPrivate::calcValue(const KvField *field, uint32_t rec) const
{
    const size_t column = size_t(field->m_column);
    if (column >= size_t(calcCount))
        return {};
    if (calculating && rec == calcRec && calcTarget)
        return (*calcTarget)[column];
    if (rec == NewRec || ((editing || inserting) && rec == editRec))
        return column < calcBuffer.size() ? calcBuffer[column] : QVariant();
    if (rec >= recSlot.size() || recSlot[rec] == NoSlot)
        return {};
    auto &cache = const_cast<KvClientDataSetPrivate *>(this)->calcCache;
    auto it = cache.find(recSlot[rec]);
    // Computed once per storage slot and kept until calcCache is cleared, for instance when a
    // lookup list reports changed data.
    if (it == cache.end()) {
        std::vector<QVariant> values;
        computeCalc(rec, values);
        it = cache.emplace(recSlot[rec], std::move(values)).first;
    }
    return it->second[column];
}

// Recomputes calculated values for the record under edit or insert from the current edit buffer.
// It runs after each field write, so calculated fields follow the input.
void KvClientDataSetPrivate::recalcBuffer()
{
    if (calcCount == 0 || (!editing && !inserting))
        return;
    std::vector<QVariant> values;
    computeCalc(inserting ? NewRec : editRec, values);
    calcBuffer = std::move(values);
}

// Single entry for reading any field of any record, dispatching on the field kind; NoRec reads as
// invalid.
QVariant KvClientDataSetPrivate::value(const KvField *field, uint32_t rec) const
{
    if (rec == NoRec)
        return {};
    switch (field->FieldKind()) {
    case KvFieldKind::Lookup:
        return lookupValue(field, rec);
    case KvFieldKind::Calculated:
        return calcValue(field, rec);
    default:
        return dataValue(field, rec);
    }
}

// Drops every earlier connection and cached plan first, so calling this again never doubles the
// handlers. Each distinct lookup list is connected once, however many lookup fields point at it.
void KvClientDataSetPrivate::connectLookups()
{
    for (const QMetaObject::Connection &c : lookupConnections)
        QObject::disconnect(c);
    lookupConnections.clear();
    lookupPlans.clear();
    QSet<TKV_ClientDataSet *> lists;
    for (const KvField *field : std::as_const(fields)) {
        if (field->FieldKind() == KvFieldKind::Lookup && field->LookupDataSet)
            lists.insert(field->LookupDataSet);
    }
    for (TKV_ClientDataSet *list : std::as_const(lists)) {
        // A list that goes away leaves its lookup fields empty.
        lookupConnections.push_back(QObject::connect(list, &QObject::destroyed, q, [this, list] {
            for (KvField *field : std::as_const(fields)) {
                if (field->LookupDataSet == list)
                    field->LookupDataSet = nullptr;
            }
            // Plans and cached calculated values may hold the gone list's fields or values, so
            // both are discarded.
            lookupPlans.clear();
            calcCache.clear();
        }));
        lookupConnections.push_back(
            QObject::connect(list, &TKV_ClientDataSet::dataChanged, q, [this] {
                // Cached calculated values may depend on lookup results from that list, so they
                // are recomputed on the next read. rowChanged then carries -1 rather than one row
                // number.
                calcCache.clear();
                if (controlsOn())
                    Q_EMIT q->rowChanged(-1);
            }));
    }
}

// Returns the first String data field whose edit-buffer text contains a NUL character, or null
// when none does. Fields outside the buffer, or holding a non-string value, are skipped.
const KvField *KvClientDataSetPrivate::fieldWithNul() const
{
    for (const KvField *field : fields) {
        const int c = field->m_column;
        if (!field->isData() || field->DataType() != KvFieldType::String || c < 0 ||
            size_t(c) >= buffer.size())
            continue;
        const QVariant &value = buffer[size_t(c)];
        if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(u'\0')))
            return field;
    }
    return nullptr;
}

bool KvClientDataSetPrivate::setFieldValue(KvField *field, const QVariant &newValue)
{
    // The inert field accepts no writes at all.
    if (field == inertField.get())
        return false;
    if (field->FieldKind() == KvFieldKind::Calculated) {
        // Calculated fields take values only from inside the OnCalcFields handler, where the value
        // goes into the target being filled.
        if (calculating && calcTarget) {
            (*calcTarget)[size_t(field->m_column)] = field->convert(newValue);
            return true;
        }
        return fail(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()), true);
    }
    if (!active || (!editing && !inserting))
        return fail(QStringLiteral("Dataset not in edit or insert mode"), true);
    if (field->ReadOnly)
        return fail(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()), true);

    if (field->FieldKind() == KvFieldKind::Lookup) {
        // The list's row showing this value gives the key fields their values.
        const QStringList keys = field->KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QVariantList keyValues;
        if (!newValue.isNull() && field->LookupDataSet) {
            const QVariant found = field->LookupDataSet->Lookup(field->LookupResultField, newValue,
                                                                field->LookupKeyFields);
            // With one key field, Lookup's result is the key value itself; with several, it is
            // read as a list, one value per key field in order. A null newValue or a missing list
            // leaves keyValues empty, so every key field is set to null.
            keyValues = keys.size() == 1 ? QVariantList{found} : found.toList();
        }
        for (int i = 0; i < keys.size(); ++i) {
            KvField *keyField = q->FindField(keys[i].trimmed());
            // A key field that refuses its value stops the loop with false; key fields set before
            // it keep their new values.
            if (keyField &&
                !setFieldValue(keyField, i < keyValues.size() ? keyValues[i] : QVariant()))
                return false;
        }
        return true;
    }

    bool ok = true;
    const QVariant converted = field->convert(newValue, &ok);
    if (!ok) {
        // The user reads the field as the window names it; the log keeps the dataset's name.
        const QString what =
            field->DataType() == KvFieldType::Date || field->DataType() == KvFieldType::DateTime
                ? QStringLiteral("дату")
                : QStringLiteral("число");
        const QString text = QStringLiteral("В поле «%1» нужно ввести %2: «%3» не подходит.")
                                 .arg(field->Label(), what, newValue.toString());
        // The message is both recorded through fail and shown to the user; the buffer keeps its
        // old value.
        fail(text, false);
        ShowError(text);
        return false;
    }
    // A field without a place in the buffer is refused silently, without a message.
    if (field->m_column < 0 || size_t(field->m_column) >= buffer.size())
        return false;
    buffer[size_t(field->m_column)] = converted;
    modified = true;
    // Calculated values are refreshed before the signals and OnChange, so handlers already see
    // them in step with the new value.
    recalcBuffer();
    if (controlsOn()) {
        Q_EMIT q->fieldChanged(field);
        Q_EMIT q->rowChanged(cur);
    }
    if (field->OnChange)
        field->OnChange(*field);
    return true;
}

// row is a position in the current view; viewRec turns it into a record number. Rows outside the
// view read as invalid.
QVariant TKV_ClientDataSet::valueAt(const KvField *field, int row) const
{
    if (!field || !d->active || row < 0 || row >= d->viewCount())
        return {};
    return d->value(field, d->viewRec(row));
}

// Sums vector capacities, not sizes, so room that is reserved but unused is counted too.
size_t TKV_ClientDataSet::memoryBytes() const
{
    size_t total = d->store.memoryBytes();
    total += d->recSlot.capacity() * sizeof(uint32_t);
    total += d->defaultOrder.capacity() * sizeof(uint32_t);
    total += d->filteredView.capacity() * sizeof(uint32_t);
    for (const KvIndex &index : d->indexes)
        total += index.order.capacity() * sizeof(uint32_t);
    total += d->fieldNamesIndex.order.capacity() * sizeof(uint32_t);
    return total;
}

// ---- totals ----------------------------------------------------------------------------------

QList<KvAggregate> &TKV_ClientDataSet::Aggregates()
{
    return d->aggregates;
}

bool TKV_ClientDataSet::AggregatesActive() const
{
    return d->aggregatesActive;
}

void TKV_ClientDataSet::setAggregatesActive(bool on)
{
    d->aggregatesActive = on;
}

// Finds the first aggregate whose name matches without regard to case, and splits its expression
// at the first '(' and the last ')'. For example, "sum( Amount )" becomes Aggregate("sum",
// "Amount"). An expression with no function name before '(', or no ')' after it, gives invalid.
QVariant TKV_ClientDataSet::AggregateValue(const QString &name) const
{
    if (!d->aggregatesActive)
        return {};
    for (const KvAggregate &aggregate : d->aggregates) {
        if (aggregate.Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString expression = aggregate.Expression.trimmed();
        const qsizetype open = expression.indexOf(QLatin1Char('('));
        const qsizetype close = expression.lastIndexOf(QLatin1Char(')'));
        if (open <= 0 || close < open)
            return {};
        return Aggregate(expression.left(open).trimmed(),
                         expression.mid(open + 1, close - open - 1).trimmed());
    }
    return {};
}

// Computes a total over the rows of the current view. COUNT(*) and COUNT() count all view rows,
// while COUNT(field) counts only non-null values. SUM, AVG, MIN and MAX also skip nulls, and an
// unknown function name gives invalid.
QVariant TKV_ClientDataSet::Aggregate(const QString &function, const QString &fieldName) const
{
    if (!d->active)
        return {};
    const QString fn = function.toUpper();
    const int n = d->viewCount();
    if (fn == QLatin1String("COUNT") && (fieldName == QLatin1String("*") || fieldName.isEmpty()))
        return n;
    const KvField *field = FindField(fieldName);
    if (!field)
        return {};
    KvDecimal sum;
    qlonglong count = 0;
    const bool integral = field->DataType() == KvFieldType::Integer;
    QVariant best;
    for (int row = 0; row < n; ++row) {
        const QVariant v = d->value(field, d->viewRec(row));
        if (v.isNull())
            continue;
        ++count;
        if (fn == QLatin1String("SUM") || fn == QLatin1String("AVG")) {
            sum += DecimalFromVariant(v);
        } else if (fn == QLatin1String("MIN") || fn == QLatin1String("MAX")) {
            if (best.isNull()) {
                best = v;
            } else {
                // Values that QVariant::compare cannot order leave the current best in place.
                const QPartialOrdering order = QVariant::compare(v, best);
                if ((fn == QLatin1String("MIN") && order == QPartialOrdering::Less) ||
                    (fn == QLatin1String("MAX") && order == QPartialOrdering::Greater))
                    best = v;
            }
        }
    }
    if (fn == QLatin1String("COUNT"))
        return count;
    // Sums are exact; whole-number fields sum to whole numbers, the average keeps the
    // server's habit of 16 significant decimals at most.
    if (fn == QLatin1String("SUM")) {
        return integral ? QVariant(qlonglong(sum.toInt64())) : QVariant::fromValue(sum);
    }
    if (fn == QLatin1String("AVG")) {
        if (count == 0)
            return {};
        // Example on an Integer field holding 1 and 2: sum 3 and count 2 are divided at 16
        // decimals, which gives 1.5 after normalizing.
        return QVariant::fromValue(
            sum.divided(KvDecimal(count), std::max(sum.scale(), 16)).normalized());
    }
    return best;
}
