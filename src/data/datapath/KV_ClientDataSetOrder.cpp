// TKV_ClientDataSet: the rows shown (order, detail range, filter), indexes and searching.

#include "KV_ClientDataSetPrivate.h"

#include "KV_LIB.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>

// ---- the rows shown ------------------------------------------------------------------------

const std::vector<uint32_t> &KvClientDataSetPrivate::baseOrder() const
{
    // currentIndex -2 selects the IndexFieldNames order, 0 or more a named index, and -1 the load
    // order.
    if (currentIndex == -2)
        return fieldNamesIndex.order;
    if (currentIndex >= 0)
        return indexes[size_t(currentIndex)].order;
    return defaultOrder;
}

int KvClientDataSetPrivate::baseCount() const
{
    // A detail or filtered dataset uses the prebuilt filteredView; otherwise the whole base order
    // is shown.
    return int(viewFiltered ? filteredView.size() : baseOrder().size());
}

uint32_t KvClientDataSetPrivate::baseAt(int pos) const
{
    return viewFiltered ? filteredView[size_t(pos)] : baseOrder()[size_t(pos)];
}

int KvClientDataSetPrivate::viewCount() const
{
    // The row being inserted, or the one at droppedRowPos, takes one extra position that no stored
    // record holds.
    return baseCount() + (inserting || droppedRowPos >= 0 ? 1 : 0);
}

// Converts a visible position into a record number around the extra row. With the extra row at 2,
// position 2 gives NewRec, 3 gives base position 2, and 1 gives base position 1. Positions outside
// the range give NoRec.
uint32_t KvClientDataSetPrivate::viewRec(int pos) const
{
    const int newPos = inserting ? insertPos : droppedRowPos;
    if (newPos >= 0) {
        if (pos == newPos)
            return NewRec;
        if (pos > newPos)
            --pos;
    }
    if (pos < 0 || pos >= baseCount())
        return NoRec;
    return baseAt(pos);
}

uint32_t KvClientDataSetPrivate::currentRec() const
{
    // While calcRec is set, calculated fields and filter handlers read that record as the current
    // one.
    if (calcRec != NoRec)
        return calcRec;
    if (!active || cur < 0)
        return NoRec;
    return viewRec(cur);
}

// Finds a record by linear search in the shown order, then shifts it past the extra row. It
// returns -1 when the record is filtered out or not in the detail range.
int KvClientDataSetPrivate::viewPosOf(uint32_t rec) const
{
    if (rec == NewRec)
        return inserting ? insertPos : droppedRowPos;
    const std::vector<uint32_t> &base = viewFiltered ? filteredView : baseOrder();
    const auto it = std::find(base.begin(), base.end(), rec);
    if (it == base.end())
        return -1;
    int pos = int(it - base.begin());
    const int newPos = inserting ? insertPos : droppedRowPos;
    if (newPos >= 0 && pos >= newPos)
        ++pos;
    return pos;
}

bool KvClientDataSetPrivate::passesRange(uint32_t rec) const
{
    return passesRange(rec, detailLinks());
}

std::vector<const KvField *> KvClientDataSetPrivate::detailLinks() const
{
    std::vector<const KvField *> links;
    for (const QString &name : detailLinkFields())
        links.push_back(q->FindField(name));
    return links;
}

bool KvClientDataSetPrivate::passesRange(uint32_t rec,
                                         const std::vector<const KvField *> &links) const
{
    // Without a master every record passes; with a master but no readable key, none pass.
    if (!master)
        return true;
    if (rangeKeys.empty())
        return false;
    // Each detail link value must produce the same lookup key as the master value at the same
    // position. A link name that is not a field rejects every record.
    for (size_t i = 0; i < rangeKeys.size() && i < links.size(); ++i) {
        const KvField *field = links[i];
        if (!field || lookupKey({value(field, rec)}) != rangeKeys[i])
            return false;
    }
    return true;
}

void KvClientDataSetPrivate::rebuildView()
{
    // Filtering counts only when it is switched on and there are compiled terms or an
    // OnFilterRecord handler.
    const bool filtering = filtered && (!filterTerms.empty() || q->OnFilterRecord);
    // A detail dataset always goes through filteredView, even without a filter, because the master
    // range is applied there.
    viewFiltered = master || filtering;
    filteredView.clear();
    if (!viewFiltered)
        return;
    // The range keys are recomputed from the master's current row on every rebuild.
    rangeKeys.clear();
    QVariantList key;
    if (master && masterKey(key)) {
        for (const QVariant &v : std::as_const(key))
            rangeKeys.push_back(lookupKey({v}));
    }
    const std::vector<const KvField *> links = detailLinks();
    for (uint32_t rec : baseOrder()) {
        if (passesRange(rec, links) && (!filtering || passesFilter(rec)))
            filteredView.push_back(rec);
    }
}

// ---- indexes ---------------------------------------------------------------------------------

namespace {

int compareVariants(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    // Null sorts below every value and two nulls are equal.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Decimal comparison is used when either side is a decimal and both convert. Otherwise text
    // comparison is used when either side is a string, and otherwise QVariant::compare, where an
    // unordered result counts as equal.
    if (IsDecimalVariant(a) || IsDecimalVariant(b)) {
        bool okA = false;
        bool okB = false;
        const KvDecimal x = DecimalFromVariant(a, &okA);
        const KvDecimal y = DecimalFromVariant(b, &okB);
        if (okA && okB)
            return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(),
                                    caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    return 0;
}

template <typename T>
int sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareSlots(const KvColumn &column, uint32_t a, uint32_t b, bool caseInsensitive)
{
    // Compares two stored slots straight from the column, with nulls first, without building
    // QVariants. The default branch compares raw bytes, or their folded form for case-insensitive
    // parts.
    const bool na = column.isNull(a);
    const bool nb = column.isNull(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (column.type()) {
    case KvFieldType::Integer:
    case KvFieldType::DateTime:
        return sign(column.intAt(a), column.intAt(b));
    case KvFieldType::Decimal:
        return sign(column.decimalAt(a), column.decimalAt(b));
    case KvFieldType::Date:
        return sign(column.dayAt(a), column.dayAt(b));
    case KvFieldType::Boolean:
        return sign(column.boolAt(a), column.boolAt(b));
    default: {
        uint32_t la = 0;
        uint32_t lb = 0;
        const char *pa = caseInsensitive ? column.foldedAt(a, &la) : column.bytesAt(a, &la);
        const char *pb = caseInsensitive ? column.foldedAt(b, &lb) : column.bytesAt(b, &lb);
        return KvCompareBytes(pa, la, pb, lb);
    }
    }
}

bool listHas(const QString &list, const QString &name)
{
    for (const QString &item : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (item.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// These names are refused by AddIndex and DeleteIndex, and setIndexName treats them as the default
// order.
bool isBuiltIn(const QString &name)
{
    return name.compare(QLatin1String("DEFAULT_ORDER"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("CHANGEINDEX"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("PRIMARY_KEY"), Qt::CaseInsensitive) == 0;
}

} // namespace

int KvClientDataSetPrivate::compareRecs(const KvIndex &index, uint32_t a, uint32_t b) const
{
    // The first part that differs decides, with its sign flipped for a descending part. Stored
    // columns are compared by slot; other fields by their computed values.
    for (const KvKeyPart &part : index.parts) {
        int c;
        if (part.field->isData() && part.field->m_column >= 0) {
            c = compareSlots(store.columns[size_t(part.field->m_column)], recSlot[a], recSlot[b],
                             part.caseInsensitive);
        } else {
            c = compareVariants(value(part.field, a), value(part.field, b), part.caseInsensitive);
        }
        if (c != 0)
            return part.descending ? -c : c;
    }
    return 0;
}

namespace {

// Sorts records by one stored column: the keys are taken out of the column once (a number,
// or the first eight bytes of the text with a pointer to the rest), nulls go first, ties
// keep the default order.
template <typename Key, typename Less>
void sortByKeys(std::vector<Key> &keys, std::vector<uint32_t> &order, bool descending, Less less)
{
    // keys holds only the non-null records, and order was sized for all of them. For example,
    // order size 5 with 3 keys leaves 2 null places at the front and writes the keys to positions
    // 2 to 4. The sort is stable, so descending order reverses the comparison but equal keys keep
    // their incoming order.
    if (descending)
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const Key &a, const Key &b) { return less(b, a); });
    else
        std::stable_sort(keys.begin(), keys.end(), less);
    const size_t nulls = order.size() - keys.size(); // the null records come first
    for (size_t i = 0; i < keys.size(); ++i)
        order[nulls + i] = keys[i].rec;
}

struct NumberKey
{
    KvDecimal value;
    uint32_t rec;
};

struct IntKey
{
    int64_t value;
    uint32_t rec;
};

struct TextKey
{
    uint64_t prefix;
    const char *rest;
    uint32_t length;
    uint32_t rec;
};

// prefix packs the first eight bytes with the first byte most significant, so comparing prefixes
// as integers orders like a byte comparison of those bytes. When the prefixes tie and either text
// has at most eight bytes, the shorter sorts first; for example, "ab" goes before "ab" followed by
// a zero byte. Otherwise the rest is compared with memcmp, and the length breaks a tie.
bool textLess(const TextKey &a, const TextKey &b)
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    if (a.length <= 8 || b.length <= 8)
        return a.length < b.length;
    const uint32_t common = std::min(a.length, b.length) - 8;
    const int c = std::memcmp(a.rest, b.rest, common);
    return c != 0 ? c < 0 : a.length < b.length;
}

// Sorts the records of order by one stored column. Records with a null value are split off,
// keeping their incoming order. Typed keys are extracted once per record, so the sort never reads
// the column again.
void sortOneColumn(const KvColumn &column, const std::vector<uint32_t> &recSlot,
                   const KvKeyPart &part, std::vector<uint32_t> &order)
{
    std::vector<uint32_t> nulls;
    std::vector<uint32_t> values;
    values.reserve(order.size());
    for (uint32_t rec : order)
        (column.isNull(recSlot[rec]) ? nulls : values).push_back(rec);
    // Nulls sort below every value: first in ascending order, last in descending.
    auto finish = [&](auto &keys, auto less) {
        // tmp starts with the nulls in front; sortByKeys fills the places after them.
        std::vector<uint32_t> tmp(order.size());
        std::copy(nulls.begin(), nulls.end(), tmp.begin());
        sortByKeys(keys, tmp, part.descending, less);
        if (part.descending) {
            // values first, then the nulls
            std::vector<uint32_t> result;
            result.reserve(order.size());
            result.insert(result.end(), tmp.begin() + qsizetype(nulls.size()), tmp.end());
            result.insert(result.end(), nulls.begin(), nulls.end());
            order = std::move(result);
        } else {
            order = std::move(tmp);
        }
    };
    switch (column.type()) {
    case KvFieldType::Integer:
    case KvFieldType::DateTime:
    case KvFieldType::Date:
    case KvFieldType::Boolean: {
        std::vector<IntKey> keys;
        keys.reserve(values.size());
        for (uint32_t rec : values) {
            const uint32_t slot = recSlot[rec];
            // Date and Boolean values are widened to int64 so every integer-like type shares
            // IntKey and one comparison.
            const int64_t v = column.type() == KvFieldType::Date      ? column.dayAt(slot)
                              : column.type() == KvFieldType::Boolean ? column.boolAt(slot)
                                                                      : column.intAt(slot);
            keys.push_back(IntKey{v, rec});
        }
        finish(keys, [](const IntKey &a, const IntKey &b) { return a.value < b.value; });
        break;
    }
    case KvFieldType::Decimal: {
        std::vector<NumberKey> keys;
        keys.reserve(values.size());
        for (uint32_t rec : values)
            keys.push_back(NumberKey{column.decimalAt(recSlot[rec]), rec});
        finish(keys, [](const NumberKey &a, const NumberKey &b) { return a.value < b.value; });
        break;
    }
    default: {
        std::vector<TextKey> keys;
        keys.reserve(values.size());
        for (uint32_t rec : values) {
            uint32_t length = 0;
            const char *p = part.caseInsensitive ? column.foldedAt(recSlot[rec], &length)
                                                 : column.bytesAt(recSlot[rec], &length);
            uint64_t prefix = 0;
            for (uint32_t i = 0; i < 8; ++i)
                prefix = (prefix << 8) | (i < length ? uint8_t(p[i]) : 0u);
            // rest points past the eight bytes already in prefix, or at the end of a shorter text.
            keys.push_back(TextKey{prefix, p + std::min<uint32_t>(length, 8), length, rec});
        }
        finish(keys, textLess);
        break;
    }
    }
}

} // namespace

void KvClientDataSetPrivate::sortIndex(KvIndex &index) const
{
    // Sorting starts from the load order, so equal keys keep that order; an index without parts is
    // just the load order.
    index.order = defaultOrder;
    if (index.parts.empty())
        return;
    // A single stored column takes the extracted-key sort in sortOneColumn.
    if (index.parts.size() == 1 && index.parts[0].field->isData() &&
        index.parts[0].field->m_column >= 0) {
        sortOneColumn(store.columns[size_t(index.parts[0].field->m_column)], recSlot,
                      index.parts[0], index.order);
        return;
    }
    // A lookup or calculated part would be worked out at every comparison: its values are
    // worked out once per record and compared by their ranks.
    std::vector<std::vector<int>> ranks(index.parts.size());
    for (size_t p = 0; p < index.parts.size(); ++p) {
        const KvKeyPart &part = index.parts[p];
        // Stored parts keep an empty rank vector and are compared by slot in the comparator below.
        if (!part.field->isData() || part.field->m_column < 0)
            ranks[p] = valueRanks(part.field, part.caseInsensitive);
    }
    const auto compare = [&](uint32_t a, uint32_t b) {
        for (size_t p = 0; p < index.parts.size(); ++p) {
            const KvKeyPart &part = index.parts[p];
            const int c = ranks[p].empty()
                              ? compareSlots(store.columns[size_t(part.field->m_column)],
                                             recSlot[a], recSlot[b], part.caseInsensitive)
                              : sign(ranks[p][a], ranks[p][b]);
            if (c != 0)
                return part.descending ? -c : c;
        }
        return 0;
    };
    std::stable_sort(index.order.begin(), index.order.end(),
                     [&](uint32_t a, uint32_t b) { return compare(a, b) < 0; });
}

std::vector<int> KvClientDataSetPrivate::valueRanks(const KvField *field,
                                                    bool caseInsensitive) const
{
    // The distinct values (by their typed key), then their order, then each record's rank.
    std::vector<int> ofRec(recSlot.size(), -1);
    std::vector<QVariant> distinct;
    QHash<QString, int> known;
    for (uint32_t rec : defaultOrder) {
        const QVariant v = value(field, rec);
        if (v.isNull() || !v.isValid())
            continue;
        const QString key = lookupKey({v});
        auto it = known.constFind(key);
        if (it == known.cend()) {
            it = known.insert(key, int(distinct.size()));
            distinct.push_back(v);
        }
        ofRec[rec] = it.value();
    }
    // The distinct values are sorted by index so each one's position in the sorted order can
    // become its rank.
    std::vector<int> sorted(distinct.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        return compareVariants(distinct[size_t(a)], distinct[size_t(b)], caseInsensitive) < 0;
    });
    // Values that compare equal (another case, another scale) share a rank.
    std::vector<int> rankOf(distinct.size(), 0);
    int rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && compareVariants(distinct[size_t(sorted[i - 1])], distinct[size_t(sorted[i])],
                                     caseInsensitive) != 0)
            ++rank;
        rankOf[size_t(sorted[i])] = rank;
    }
    for (int &r : ofRec) {
        if (r >= 0)
            r = rankOf[size_t(r)];
    }
    return ofRec;
}

// Resolves each ';'-separated name of the index to a field. A part is descending when the whole
// index is, or when its name is listed in DescFields, ignoring case; case-insensitivity follows
// the same rule with CaseInsFields. An unknown name leaves the index with no parts.
bool KvClientDataSetPrivate::buildParts(KvIndex &index, QString *error)
{
    index.parts.clear();
    for (const QString &raw : index.def.Fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed();
        KvField *field = q->FindField(name);
        if (!field) {
            if (error)
                *error = QStringLiteral("Field '%1' not found").arg(name);
            index.parts.clear();
            return false;
        }
        KvKeyPart part;
        part.field = field;
        part.descending = (index.def.Options & ixDescending) || listHas(index.def.DescFields, name);
        part.caseInsensitive =
            (index.def.Options & ixCaseInsensitive) || listHas(index.def.CaseInsFields, name);
        index.parts.push_back(part);
    }
    return true;
}

void KvClientDataSetPrivate::rebuildAllIndexes()
{
    // An index whose fields no longer resolve falls back to the load order instead of failing.
    for (KvIndex &index : indexes) {
        if (buildParts(index, nullptr))
            sortIndex(index);
        else
            index.order = defaultOrder;
    }
    // IndexFieldNames takes precedence over IndexName. A name matching no index leaves the load
    // order, and with duplicate names the last match wins.
    currentIndex = -1;
    if (!indexFieldNames.isEmpty()) {
        fieldNamesIndex.def.Fields = indexFieldNames;
        if (buildParts(fieldNamesIndex, nullptr)) {
            sortIndex(fieldNamesIndex);
            currentIndex = -2;
        }
    } else if (!indexName.isEmpty()) {
        for (size_t i = 0; i < indexes.size(); ++i) {
            if (indexes[i].def.Name.compare(indexName, Qt::CaseInsensitive) == 0)
                currentIndex = int(i);
        }
    }
}

KvIndex *KvClientDataSetPrivate::currentIndexPtr()
{
    if (currentIndex == -2)
        return &fieldNamesIndex;
    if (currentIndex >= 0)
        return &indexes[size_t(currentIndex)];
    return nullptr;
}

const KvIndex *KvClientDataSetPrivate::currentIndexPtr() const
{
    return const_cast<KvClientDataSetPrivate *>(this)->currentIndexPtr();
}

// Inserts a new record into every maintained index. upper_bound places it after records with an
// equal key, so it follows them just as a stable resort would. An index without parts simply
// appends it. fieldNamesIndex is kept up only while it is the current order.
void KvClientDataSetPrivate::addToIndexes(uint32_t rec)
{
    auto add = [&](KvIndex &index) {
        if (index.parts.empty()) {
            index.order.push_back(rec);
            return;
        }
        const auto it =
            std::upper_bound(index.order.begin(), index.order.end(), rec,
                             [&](uint32_t a, uint32_t b) { return compareRecs(index, a, b) < 0; });
        index.order.insert(it, rec);
    };
    for (KvIndex &index : indexes)
        add(index);
    if (currentIndex == -2)
        add(fieldNamesIndex);
}

void KvClientDataSetPrivate::removeFromIndexes(uint32_t rec)
{
    // Each removal is a linear search of the order.
    auto remove = [&](KvIndex &index) {
        const auto it = std::find(index.order.begin(), index.order.end(), rec);
        if (it != index.order.end())
            index.order.erase(it);
    };
    for (KvIndex &index : indexes)
        remove(index);
    if (currentIndex == -2)
        remove(fieldNamesIndex);
}

namespace {

// Switches the order and keeps the current row.
template <typename Change>
void changeOrder(TKV_ClientDataSet *q, KvClientDataSetPrivate *d, Change change)
{
    // Applies change and then rebuilds the view, keeping the cursor on the same record. When that
    // record is no longer shown, the cursor goes to the first row, or to -1 when there are none.
    // bof and eof are not updated here.
    if (!d->active) {
        change();
        return;
    }
    const uint32_t rec = d->currentRec();
    if (d->controlsOn())
        Q_EMIT q->aboutToReset();
    change();
    d->rebuildView();
    const int pos = rec == NoRec ? -1 : d->viewPosOf(rec);
    const int n = d->viewCount();
    d->cur = pos >= 0 ? pos : (n > 0 ? 0 : -1);
    if (d->controlsOn())
        Q_EMIT q->reset();
    d->emitCurrent();
}

} // namespace

QString TKV_ClientDataSet::IndexFieldNames() const
{
    return d->indexFieldNames;
}

void TKV_ClientDataSet::setIndexFieldNames(const QString &fields)
{
    // A dataset that cannot return to browse mode keeps its current order.
    if (d->active && !CheckBrowseMode())
        return;
    changeOrder(this, d.get(), [&] {
        d->indexFieldNames = fields.trimmed();
        d->indexName.clear();
        d->currentIndex = -1;
        // On a closed dataset only the names are stored; rebuildAllIndexes builds the order on the
        // next open.
        if (d->indexFieldNames.isEmpty() || !d->active)
            return;
        d->fieldNamesIndex = KvIndex();
        d->fieldNamesIndex.def.Fields = d->indexFieldNames;
        QString error;
        // After an unknown field is reported, currentIndex stays -1, so the load order is shown.
        if (!d->buildParts(d->fieldNamesIndex, &error)) {
            d->fail(error, true);
            return;
        }
        d->sortIndex(d->fieldNamesIndex);
        d->currentIndex = -2;
    });
}

QString TKV_ClientDataSet::IndexName() const
{
    return d->indexName;
}

bool TKV_ClientDataSet::setIndexName(const QString &name)
{
    if (d->active && !CheckBrowseMode())
        return false;
    int found = -1;
    // An empty or built-in name selects the load order.
    if (!name.isEmpty() && !isBuiltIn(name)) {
        for (size_t i = 0; i < d->indexes.size(); ++i) {
            if (d->indexes[i].def.Name.compare(name, Qt::CaseInsensitive) == 0)
                found = int(i);
        }
        // A closed dataset accepts an unknown name and stores it; it is resolved when the dataset
        // opens.
        if (found < 0 && d->active)
            return d->fail(QStringLiteral("Index '%1' not found").arg(name), true);
    }
    changeOrder(this, d.get(), [&] {
        d->indexName = isBuiltIn(name) ? QString() : name;
        d->indexFieldNames.clear();
        d->currentIndex = found;
    });
    return true;
}

// Lists the two built-in entries first, then the added indexes in creation order; PRIMARY_KEY is
// not listed.
QList<KvIndexDef> TKV_ClientDataSet::IndexDefs() const
{
    QList<KvIndexDef> defs;
    KvIndexDef order;
    order.Name = QStringLiteral("DEFAULT_ORDER");
    order.BuiltIn = true;
    KvIndexDef changes;
    changes.Name = QStringLiteral("CHANGEINDEX");
    changes.BuiltIn = true;
    defs << order << changes;
    for (const KvIndex &index : d->indexes)
        defs << index.def;
    return defs;
}

bool TKV_ClientDataSet::AddIndex(const QString &name, const QString &fields, int options,
                                 const QString &descFields, const QString &caseInsFields)
{
    // Names must be non-empty, must not be built-in, and must be unique ignoring case.
    if (name.trimmed().isEmpty())
        return d->fail(QStringLiteral("Index name missing"), false);
    if (isBuiltIn(name))
        return d->fail(QStringLiteral("Duplicate index name '%1'").arg(name), false);
    for (const KvIndex &index : d->indexes) {
        if (index.def.Name.compare(name, Qt::CaseInsensitive) == 0)
            return d->fail(QStringLiteral("Duplicate index name '%1'").arg(name), false);
    }
    KvIndex index;
    index.def.Name = name;
    index.def.Fields = fields;
    index.def.DescFields = descFields;
    index.def.CaseInsFields = caseInsFields;
    index.def.Options = options;
    QString error;
    if (!d->buildParts(index, &error) || index.parts.empty())
        return d->fail(error.isEmpty() ? QStringLiteral("Index fields missing") : error, false);
    // Calculated fields are refused because their values are not stored with the record.
    for (const KvKeyPart &part : index.parts) {
        if (part.field->FieldKind() == KvFieldKind::Calculated)
            return d->fail(QStringLiteral("Field '%1' cannot be used in an index")
                               .arg(part.field->FieldName()),
                           false);
    }
    // A closed dataset keeps the index unsorted; rebuildAllIndexes sorts it on open.
    if (d->active)
        d->sortIndex(index);
    d->indexes.push_back(std::move(index));
    return true;
}

bool TKV_ClientDataSet::DeleteIndex(const QString &name)
{
    if (isBuiltIn(name))
        return d->fail(QStringLiteral("Cannot delete index '%1'").arg(name), false);
    for (size_t i = 0; i < d->indexes.size(); ++i) {
        if (d->indexes[i].def.Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const int position = int(i);
        // Deleting the current index goes through changeOrder so the cursor keeps its record in
        // the load order.
        if (d->currentIndex == position) {
            changeOrder(this, d.get(), [&] {
                d->indexName.clear();
                d->currentIndex = -1;
                d->indexes.erase(d->indexes.begin() + position);
            });
        } else {
            d->indexes.erase(d->indexes.begin() + position);
            // An index stored after the deleted one shifts down, so currentIndex is moved with it;
            // for example, current 3 with 1 deleted becomes 2.
            if (d->currentIndex > position)
                --d->currentIndex;
        }
        return true;
    }
    return d->fail(QStringLiteral("Index '%1' not found").arg(name), false);
}

void TKV_ClientDataSet::DeleteSortIndexes()
{
    if (!d->active)
        return;
    // A copy of the definitions is walked because DeleteIndex changes d->indexes during the loop.
    const QList<KvIndexDef> defs = IndexDefs();
    for (const KvIndexDef &def : defs) {
        if (isBuiltIn(def.Name))
            continue;
        if (d->indexName.compare(def.Name, Qt::CaseInsensitive) == 0)
            setIndexName(QString());
        DeleteIndex(def.Name);
    }
}

QStringList TKV_ClientDataSet::currentIndexFields() const
{
    // Uses IndexFieldNames when set, otherwise the Fields of the named index; with neither, the
    // result is empty.
    QString fields = d->indexFieldNames;
    if (fields.isEmpty() && !d->indexName.isEmpty()) {
        for (const KvIndex &index : d->indexes) {
            if (index.def.Name.compare(d->indexName, Qt::CaseInsensitive) == 0)
                fields = index.def.Fields;
        }
    }
    QStringList names;
    for (const QString &name : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << name.trimmed();
    return names;
}

// ---- searching -----------------------------------------------------------------------------

bool KvClientDataSetPrivate::prepareMatchers(const QString &keyFields, const QVariant &values,
                                             int options, std::vector<KvMatcher> &matchers,
                                             QString *error) const
{
    matchers.clear();
    QStringList names;
    for (const QString &name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << name.trimmed();
    QVariantList list;
    // With one key field, a list holding a single value is unwrapped and anything else is used as
    // it is. With several key fields, values must convert to a list of the same length. A single
    // non-list value gives an empty list and fails.
    if (names.size() == 1)
        list << (values.typeId() == QMetaType::QVariantList && values.toList().size() == 1
                     ? values.toList().first()
                     : values);
    else
        list = values.toList();
    if (names.isEmpty() || list.size() != names.size()) {
        if (error)
            *error = QStringLiteral("Key fields and values do not match");
        return false;
    }
    for (int i = 0; i < names.size(); ++i) {
        KvMatcher m;
        m.field = q->FindField(names[i]);
        if (!m.field) {
            if (error)
                *error = QStringLiteral("Field '%1' not found").arg(names[i]);
            return false;
        }
        // Partial and case-insensitive matching apply to String fields only.
        const bool text = m.field->DataType() == KvFieldType::String;
        m.partial = text && (options & loPartialKey);
        m.caseInsensitive = text && (options & loCaseInsensitive);
        const QVariant &v = list[i];
        // A null or invalid value matches only null field values.
        if (v.isNull() || !v.isValid()) {
            m.null = true;
            matchers.push_back(std::move(m));
            continue;
        }
        bool ok = true;
        // String fields take the value's text form; other types go through the field's own
        // conversion, and a failed or null conversion is an error.
        const QVariant converted = text ? QVariant(v.toString()) : m.field->convert(v, &ok);
        if (!ok || converted.isNull()) {
            if (error)
                *error = QStringLiteral("'%1' is not a valid value for field '%2'")
                             .arg(v.toString(), m.field->FieldName());
            return false;
        }
        m.value = converted;
        // Typed copies are prepared once so compareMatcher compares stored slots without
        // converting each record.
        switch (m.field->DataType()) {
        case KvFieldType::Integer:
            m.i = converted.toLongLong();
            break;
        case KvFieldType::DateTime:
            m.i = KvColumn::microsFromDateTime(converted.toDateTime());
            break;
        case KvFieldType::Decimal:
            m.f = DecimalFromVariant(converted);
            break;
        case KvFieldType::Date:
            m.day = int32_t(converted.toDate().toJulianDay());
            break;
        case KvFieldType::Boolean:
            m.b = converted.toBool();
            break;
        case KvFieldType::Blob: {
            const QByteArray bytes = converted.toByteArray();
            m.bytes.assign(bytes.begin(), bytes.end());
            break;
        }
        default: {
            const QByteArray bytes = converted.toString().toUtf8();
            if (m.caseInsensitive)
                KvFoldUtf8(bytes.constData(), uint32_t(bytes.size()), m.bytes);
            else
                m.bytes.assign(bytes.begin(), bytes.end());
            break;
        }
        }
        matchers.push_back(std::move(m));
    }
    return true;
}

// Returns the sign of the record's value relative to the key, with null lower than any value. A
// partial key that starts the text counts as equal. Fields without a stored column, and records
// with no slot, are compared through their computed values.
int KvClientDataSetPrivate::compareMatcher(const KvMatcher &m, uint32_t rec) const
{
    const KvField *field = m.field;
    if (!field->isData() || field->m_column < 0 || rec >= recSlot.size()) {
        const QVariant v = value(field, rec);
        if (m.null || v.isNull())
            return m.null == v.isNull() ? 0 : (v.isNull() ? -1 : 1);
        if (m.partial) {
            const QString s = v.toString();
            const QString key = m.value.toString();
            const Qt::CaseSensitivity cs =
                m.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (s.startsWith(key, cs))
                return 0;
            return s.compare(key, cs);
        }
        return compareVariants(v, m.value, m.caseInsensitive);
    }
    const KvColumn &column = store.columns[size_t(field->m_column)];
    const uint32_t slot = recSlot[rec];
    const bool null = column.isNull(slot);
    if (m.null || null)
        return m.null == null ? 0 : (null ? -1 : 1);
    switch (column.type()) {
    case KvFieldType::Integer:
    case KvFieldType::DateTime:
        return sign(column.intAt(slot), m.i);
    case KvFieldType::Decimal:
        return sign(column.decimalAt(slot), m.f);
    case KvFieldType::Date:
        return sign(column.dayAt(slot), m.day);
    case KvFieldType::Boolean:
        return sign(column.boolAt(slot), m.b);
    default: {
        uint32_t length = 0;
        const char *bytes =
            m.caseInsensitive ? column.foldedAt(slot, &length) : column.bytesAt(slot, &length);
        const uint32_t keyLength = uint32_t(m.bytes.size());
        // An empty key starts every text, also one without bytes (a null pointer).
        if (m.partial && length >= keyLength &&
            (keyLength == 0 || std::memcmp(bytes, m.bytes.data(), keyLength) == 0))
            return 0;
        return KvCompareBytes(bytes, length, m.bytes.data(), keyLength);
    }
    }
}

bool KvClientDataSetPrivate::matches(const KvMatcher &m, uint32_t rec) const
{
    return compareMatcher(m, rec) == 0;
}

// options is not used.
int KvClientDataSetPrivate::findFirst(std::vector<KvMatcher> &matchers, int options) const
{
    Q_UNUSED(options)
    const int n = baseCount();
    auto all = [&](uint32_t rec) {
        for (const KvMatcher &m : matchers) {
            if (!matches(m, rec))
                return false;
        }
        return true;
    };
    // The leading fields of the current index that the search names: a binary search.
    if (const KvIndex *index = currentIndexPtr()) {
        std::vector<std::pair<const KvMatcher *, bool>> used; // matcher, descending
        for (const KvKeyPart &part : index->parts) {
            const KvMatcher *found = nullptr;
            for (const KvMatcher &m : matchers) {
                if (m.field == part.field)
                    found = &m;
            }
            if (!found || !part.field->isData())
                break;
            if (part.field->DataType() == KvFieldType::String &&
                found->caseInsensitive != part.caseInsensitive)
                break;
            used.emplace_back(found, part.descending);
            if (found->partial)
                break;
        }
        if (!used.empty()) {
            auto key = [&](uint32_t rec) {
                for (const auto &[m, descending] : used) {
                    const int c = compareMatcher(*m, rec);
                    if (c != 0)
                        return descending ? -c : c;
                }
                return 0;
            };
            int lo = 0;
            int hi = n;
            // Lower-bound search: lo ends at the first position whose leading key is not below the
            // search key.
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (key(baseAt(mid)) < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            // The scan runs only across rows with the same leading key, checking the remaining
            // matchers on each.
            for (int pos = lo; pos < n; ++pos) {
                const uint32_t rec = baseAt(pos);
                if (key(rec) != 0)
                    break;
                if (all(rec))
                    return pos;
            }
            return -1;
        }
    }
    // Without a usable index, every shown row is checked in order.
    for (int pos = 0; pos < n; ++pos) {
        if (all(baseAt(pos)))
            return pos;
    }
    return -1;
}

bool TKV_ClientDataSet::Locate(const QString &keyFields, const QVariant &values, int options)
{
    if (!d->active || !CheckBrowseMode())
        return false;
    std::vector<KvMatcher> matchers;
    QString error;
    if (!d->prepareMatchers(keyFields, values, options, matchers, &error))
        return d->fail(error, false);
    const int pos = d->findFirst(matchers, options);
    if (pos < 0)
        return false;
    // The result is true only when the cursor actually ends on the found row.
    d->moveTo(pos, false);
    return d->cur == pos;
}

QVariant TKV_ClientDataSet::Lookup(const QString &keyFields, const QVariant &values,
                                   const QString &resultFields)
{
    // Finds a matching stored row without moving the cursor. It returns one value bare, several as
    // a list, and an invalid QVariant when nothing matches or the keys are invalid.
    if (!d->active)
        return {};
    std::vector<KvMatcher> matchers;
    if (!d->prepareMatchers(keyFields, values, 0, matchers, nullptr))
        return {};
    const bool wasInserting = d->inserting;
    d->inserting = false; // search the stored rows only
    const int pos = d->findFirst(matchers, 0);
    d->inserting = wasInserting;
    if (pos < 0)
        return {};
    const uint32_t rec = d->baseAt(pos);
    QVariantList results;
    for (const QString &name : resultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const KvField *field = FindField(name.trimmed());
        results << (field ? d->value(field, rec) : QVariant());
    }
    return results.size() == 1 ? results.first() : QVariant(results);
}

// Searches by text typed against the current order, always partial and case-insensitive. For
// example, "Smith;12" on an index of NAME;AGE gives NAME "Smith" and AGE 12.
bool TKV_ClientDataSet::LocateByText(const QString &text)
{
    if (!d->active)
        return false;
    const QStringList fields = currentIndexFields();
    if (fields.isEmpty())
        return false;
    // Only the fields the text gives values for take part: "кг" on a list sorted by name
    // and then by a number looks for the name alone (an absent number would otherwise
    // have to equal 0). A value given empty ("abc;") still counts as empty.
    const QStringList parts = text.split(QLatin1Char(';'));
    const int used = int(std::min(fields.size(), parts.size()));
    QVariantList values;
    for (int i = 0; i < used; ++i) {
        const QString &part = parts[i];
        const KvField *field = FindField(fields[i]);
        if (!field)
            return false;
        QVariant value = part;
        bool ok = false;
        switch (field->DataType()) {
        case KvFieldType::Integer: {
            // Empty text counts as 0. Text that does not parse stays a string, so prepareMatchers'
            // conversion decides, and Locate returns false when it fails.
            const qlonglong v = part.trimmed().isEmpty() ? 0 : part.trimmed().toLongLong(&ok);
            if (ok || part.trimmed().isEmpty())
                value = v;
            break;
        }
        case KvFieldType::Decimal: {
            const QString t = part.trimmed();
            const KvDecimal v = t.isEmpty() ? KvDecimal() : KvDecimal::fromString(t, &ok);
            if (ok || t.isEmpty())
                value = QVariant::fromValue(v);
            break;
        }
        case KvFieldType::Date:
        case KvFieldType::DateTime: {
            // A date that does not parse stays as text, like an integer that does not.
            const QDate date = ParseShortDate(part);
            if (date.isValid())
                value = date;
            break;
        }
        default:
            break;
        }
        values << value;
    }
    return Locate(fields.mid(0, used).join(QLatin1Char(';')),
                  values.size() == 1 ? values.first() : values, loCaseInsensitive | loPartialKey);
}

// ---- filter ------------------------------------------------------------------------------------

bool KvClientDataSetPrivate::compileFilter(QString *error)
{
    // Splits the text on the words "and" and "or" surrounded by whitespace; parentheses are not
    // supported. Each piece must have the form name, operator, literal. A quoted literal has
    // doubled quotes undone, the word null leaves the value null, and anything else must parse as
    // a decimal. Any bad piece clears all terms. For example, "A = 1 or B = 'x'" gives two terms,
    // the first marked orWithNext.
    filterTerms.clear();
    const QString text = filterText.trimmed();
    if (text.isEmpty())
        return true;
    static const QRegularExpression joiner(QStringLiteral("\\s+(and|or)\\s+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression term(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*(<>|<=|>=|=|<|>)\\s*(.*?)\\s*$"));
    qsizetype start = 0;
    auto it = joiner.globalMatch(text);
    QStringList pieces;
    QList<bool> ors;
    while (it.hasNext()) {
        const auto m = it.next();
        pieces << text.mid(start, m.capturedStart() - start);
        ors << (m.captured(1).compare(QLatin1String("or"), Qt::CaseInsensitive) == 0);
        start = m.capturedEnd();
    }
    pieces << text.mid(start);
    for (int i = 0; i < pieces.size(); ++i) {
        const auto m = term.match(pieces[i]);
        if (!m.hasMatch()) {
            if (error)
                *error = QStringLiteral("Invalid filter: %1").arg(filterText);
            filterTerms.clear();
            return false;
        }
        KvFilterTerm t;
        t.field = m.captured(1);
        t.op = m.captured(2);
        const QString literal = m.captured(3);
        if (literal.size() >= 2 && literal.startsWith(QLatin1Char('\'')) &&
            literal.endsWith(QLatin1Char('\''))) {
            t.value = literal.mid(1, literal.size() - 2)
                          .replace(QStringLiteral("''"), QStringLiteral("'"));
        } else if (literal.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0) {
            bool ok = false;
            const KvDecimal number = KvDecimal::fromString(literal, &ok);
            if (!ok) {
                if (error)
                    *error = QStringLiteral("Invalid filter: %1").arg(filterText);
                filterTerms.clear();
                return false;
            }
            t.value = QVariant::fromValue(number);
        }
        t.orWithNext = i < ors.size() && ors[i];
        filterTerms.push_back(t);
    }
    return true;
}

// Terms joined by "and" form groups, and the groups are joined by "or". So "A = 1 and B = 2 or C =
// 3" means (A and B) or C. A name that is not a field fails its term.
bool KvClientDataSetPrivate::passesFilter(uint32_t rec) const
{
    auto test = [&](const KvFilterTerm &t) {
        const KvField *field = q->FindField(t.field);
        if (!field)
            return false;
        const QVariant v = value(field, rec);
        // Against a null literal, "=" tests for null and every other operator tests for non-null.
        if (t.value.isNull())
            return t.op == QLatin1String("=") ? v.isNull() : !v.isNull();
        if (v.isNull())
            return false;
        const int c = compareVariants(v, t.value, false);
        if (t.op == QLatin1String("="))
            return c == 0;
        if (t.op == QLatin1String("<>"))
            return c != 0;
        if (t.op == QLatin1String("<"))
            return c < 0;
        if (t.op == QLatin1String(">"))
            return c > 0;
        if (t.op == QLatin1String("<="))
            return c <= 0;
        return c >= 0;
    };
    bool result = false;
    bool group = true;
    for (const KvFilterTerm &t : filterTerms) {
        group = group && test(t);
        if (t.orWithNext) {
            result = result || group;
            group = true;
        }
    }
    if (!filterTerms.empty())
        result = result || group;
    else
        result = true;
    // OnFilterRecord runs only after the terms pass. calcRec is set during the call so field reads
    // in the handler see this record.
    if (result && q->OnFilterRecord) {
        auto *self = const_cast<KvClientDataSetPrivate *>(this);
        const uint32_t saved = self->calcRec;
        self->calcRec = rec;
        result = q->OnFilterRecord(*q);
        self->calcRec = saved;
    }
    return result;
}

QString TKV_ClientDataSet::Filter() const
{
    return d->filterText;
}

void TKV_ClientDataSet::setFilter(const QString &filter)
{
    // The text is kept even when it does not compile, and then no terms apply.
    d->filterText = filter;
    QString error;
    if (!d->compileFilter(&error))
        d->fail(error, true);
    // The view is refreshed only when the filter is actually in use.
    if (d->active && d->filtered)
        changeOrder(this, d.get(), [] {});
}

bool TKV_ClientDataSet::Filtered() const
{
    return d->filtered;
}

void TKV_ClientDataSet::setFiltered(bool on)
{
    if (d->filtered == on)
        return;
    // A dataset that cannot return to browse mode keeps its current filter state.
    if (d->active && !CheckBrowseMode())
        return;
    changeOrder(this, d.get(), [&] { d->filtered = on; });
}
