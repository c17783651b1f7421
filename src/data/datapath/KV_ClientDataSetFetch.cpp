// TKV_ClientDataSet: open, close, refresh, memory datasets and the master-detail link.

#include "KV_ClientDataSetPrivate.h"

#include "KV_ADODataSet.h"
#include "KV_BusyCursor.h"
#include "KV_Provider.h"

#include <algorithm>
#include <numeric>

// Returns the provider set directly in dataProvider when there is one. Otherwise it returns
// whatever TKV_DataSetProvider::find gives for providerName under the dataset's parent. Callers
// check the result for null.
TKV_DataSetProvider *KvClientDataSetPrivate::provider() const
{
    if (dataProvider)
        return dataProvider;
    return TKV_DataSetProvider::find(providerName, q->parent());
}

// Reads the master's current-row values for each ';'-separated name in masterFields, in order. It
// returns false when there is no master, the master is closed or has no records, a name is not a
// field of the master, or masterFields names nothing. After a missing field, values keeps the
// values read before it.
bool KvClientDataSetPrivate::masterKey(QVariantList &values) const
{
    values.clear();
    if (!master || !master->Active() || master->RecordCount() == 0)
        return false;
    // Names are trimmed before lookup, so "ID; KIND" finds the field KIND.
    for (const QString &name : masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const KvField *field = master->FindField(name.trimmed());
        if (!field)
            return false;
        values << field->Value();
    }
    return !values.isEmpty();
}

// Pairs each master field with the detail field it is compared to, by position, taking names from
// indexFieldNames. When indexFieldNames names fewer fields than masterFields, the master names are
// used instead. For example, masterFields "ID;KIND" with indexFieldNames "ORDER_ID" gives ID,
// KIND, while "ORDER_ID;KIND;DATE" gives ORDER_ID, KIND. The result always has one entry per
// master field.
QStringList KvClientDataSetPrivate::detailLinkFields() const
{
    const QStringList masters = masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList links = indexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (links.size() < masters.size())
        links = masters;
    QStringList result;
    for (int i = 0; i < masters.size(); ++i)
        result << links[i].trimmed();
    return result;
}

// Decides whether detail rows are fetched per master key or filtered locally. It is true when some
// master field name appears, ignoring case, among the named parameters of the command text after
// substitution. When that text is blank, the provider dataset's statement in force is checked
// instead.
bool KvClientDataSetPrivate::detailByParams() const
{
    if (!master)
        return false;
    TKV_DataSetProvider *p = provider();
    QString statement = ExpandSubstitutions(commandText, substituteChar, substitutions);
    if (statement.trimmed().isEmpty() && p && p->DataSet())
        statement = p->DataSet()->StatementInForce();
    const QStringList names = ParseNamedParameters(statement).names;
    for (const QString &name : masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (names.contains(name.trimmed(), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// error is written without a null check, so callers must pass a string.
bool KvClientDataSetPrivate::fetchInto(KvColumnStore &rows, QString *error)
{
    TKV_DataSetProvider *p = provider();
    if (!p) {
        *error = QStringLiteral("Missing data provider or data packet");
        return false;
    }
    // Each master field name becomes a parameter carrying the master's current value. A position
    // the key could not supply, for instance when the master is empty, is sent as a null QVariant.
    if (master) {
        QVariantList values;
        masterKey(values);
        const QStringList names = masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (int i = 0; i < names.size(); ++i)
            params.setValue(names[i].trimmed(), i < values.size() ? values[i] : QVariant());
    }
    size_t bytes = 0;
    const bool ok = p->Fetch(q->RealCommandText(), params, rows, error, &bytes);
    // The byte count is added rather than assigned, so extra detail fetches from masterChanged
    // accumulate; Open and Refresh zero it before their own fetch.
    serverBytes += bytes;
    return ok;
}

bool KvClientDataSetPrivate::bindFields(QString *error)
{
    // Any persistent data field means the program defined its own field set. Fields created below
    // for extra server columns are then hidden.
    bool persistentData = false;
    for (const KvField *field : std::as_const(fields))
        persistentData = persistentData || (field->isData() && field->m_persistent);
    // Every data field starts unbound, so one whose name matches no column in this store stays at
    // -1 and is caught by the persistent check further down.
    for (KvField *field : std::as_const(fields)) {
        if (field->isData())
            field->m_column = -1;
    }
    QList<KvField *> made;
    for (size_t c = 0; c < store.columns.size(); ++c) {
        const KvColumnInfo &info = store.infos[c];
        KvField *field = q->FindField(info.name);
        // A calculated or lookup field that shares a column's name cannot hold stored values, so
        // binding stops with an error.
        if (field && !field->isData()) {
            *error = QStringLiteral("Field '%1' is not a data field").arg(field->FieldName());
            return false;
        }
        if (!field) {
            auto owned = std::make_unique<KvField>(q, info.name, info.type, KvFieldKind::Data);
            owned->Visible = !persistentData;
            owned->Size = info.size;
            field = owned.get();
            ownedFields.push_back(std::move(owned));
            made << field;
        }
        // A field declared without a type takes the server's type, so it never needs the
        // conversion below.
        if (field->m_type == KvFieldType::Unknown)
            field->m_type = info.type;
        if (field->m_type != info.type) {
            // The program asked for another type: keep the values in that one.
            KvColumn converted(field->m_type);
            const KvColumn &old = store.columns[c];
            converted.reserve(old.size());
            // Each value goes through appendValue into a column of the field's type. The info type
            // is then updated so later readers of the store see the converted type.
            for (uint32_t slot = 0; slot < old.size(); ++slot)
                converted.appendValue(old.valueAt(slot));
            store.columns[c] = std::move(converted);
            store.infos[c].type = field->m_type;
        }
        // A size the program set on the field is kept; only a zero size takes the column's size.
        if (field->Size == 0)
            field->Size = info.size;
        field->m_column = int(c);
        field->m_originTable = info.tableOid;
        field->m_originColumn = info.tableColumn;
    }
    // A persistent data field with no column in the fetched data is an error, because it would
    // otherwise read nothing.
    for (const KvField *field : std::as_const(fields)) {
        if (field->isData() && field->m_persistent && field->m_column < 0) {
            *error = QStringLiteral("Field '%1' not found").arg(field->FieldName());
            return false;
        }
    }
    if (!made.isEmpty()) {
        // Fields made from the server's columns come first when the program defined no data
        // field; hidden extras go last otherwise.
        if (!persistentData) {
            // For example, with no data fields defined, fields [C (calculated)] and made [A, B]
            // become [A, B, C].
            QList<KvField *> ordered;
            for (KvField *field : std::as_const(fields)) {
                if (field->isData())
                    ordered << field;
            }
            ordered << made;
            for (KvField *field : std::as_const(fields)) {
                if (!field->isData())
                    ordered << field;
            }
            fields = ordered;
        } else {
            fields << made;
        }
        // m_index is renumbered to match the new list positions; this happens only when fields
        // were created.
        for (int i = 0; i < fields.size(); ++i)
            fields[i]->m_index = i;
    }
    return true;
}

// Maps records one-to-one onto store slots, so a count of 3 gives recSlot and defaultOrder both
// {0, 1, 2}. It drops pending changes, edit state and calculated values, bumps version, and
// rebuilds indexes and the view. Callers place the cursor afterwards.
void KvClientDataSetPrivate::resetRows(uint32_t count)
{
    recSlot.resize(count);
    std::iota(recSlot.begin(), recSlot.end(), 0u);
    defaultOrder = recSlot;
    changes.clear();
    applied.clear();
    calcCache.clear();
    editing = inserting = false;
    editRec = NoRec;
    buffer.clear();
    ++version;
    rebuildAllIndexes();
    rebuildView();
}

bool TKV_ClientDataSet::Open()
{
    if (d->active)
        return true;
    // Datasets marked as memory, and datasets with fields but no provider or provider name at all,
    // are opened empty in memory instead of fetching.
    if (d->memory ||
        (!d->provider() && d->providerName.isEmpty() && !d->fields.isEmpty() && !d->dataProvider))
        return CreateDataSet();
    // A BeforeOpen handler can veto the open.
    if (!d->runBefore(BeforeOpen))
        return false;
    KvBusyCursor busy(d->waitCursor);
    KvColumnStore rows;
    QString error;
    d->serverBytes = 0;
    // The fetch runs before aboutToReset, so a failed fetch leaves the attached views and the
    // dataset untouched.
    if (!d->fetchInto(rows, &error))
        return d->failFetch(error);
    if (d->controlsOn())
        Q_EMIT aboutToReset();
    d->store = std::move(rows);
    // On a binding failure the store is emptied and views reset, but the dataset stays closed.
    if (!d->bindFields(&error)) {
        d->store.clear();
        if (d->controlsOn())
            Q_EMIT reset();
        return d->fail(error, true);
    }
    TKV_DataSetProvider *p = d->provider();
    d->providerReadOnly = p && p->ReadOnly();
    d->connectLookups();
    d->active = true;
    d->resetRows(d->store.slotCount());
    QVariantList key;
    d->fetchedMasterKeys.clear();
    d->lastMasterKey.clear();
    // The current master key is remembered so masterChanged ignores it. When the detail is
    // parameterised, the rows for this key are already loaded and marked as fetched.
    if (d->masterKey(key)) {
        d->lastMasterKey = KvClientDataSetPrivate::lookupKey(key);
        if (d->detailByParams())
            d->fetchedMasterKeys.insert(d->lastMasterKey);
    }
    d->rebuildView();
    // The cursor goes to the first shown row, or -1 when none; bof is always set after an open.
    d->cur = d->viewCount() > 0 ? 0 : -1;
    d->bof = true;
    d->eof = d->cur < 0;
    if (d->controlsOn())
        Q_EMIT reset();
    d->emitState();
    d->emitCurrent();
    d->runEvent(AfterOpen);
    d->runEvent(AfterScroll);
    d->notifyDetails();
    return true;
}

void TKV_ClientDataSet::Close()
{
    if (!d->active)
        return;
    // A BeforeClose handler can veto the close.
    if (!d->runBefore(BeforeClose))
        return;
    // Sort indexes are removed before active is cleared, because DeleteSortIndexes does nothing on
    // a closed dataset.
    DeleteSortIndexes();
    if (d->controlsOn())
        Q_EMIT aboutToReset();
    d->editing = d->inserting = false;
    d->editRec = NoRec;
    d->buffer.clear();
    d->store.clear();
    d->recSlot.clear();
    d->defaultOrder.clear();
    for (KvIndex &index : d->indexes)
        index.order.clear();
    d->fieldNamesIndex.order.clear();
    d->filteredView.clear();
    d->changes.clear();
    d->applied.clear();
    d->calcCache.clear();
    d->fetchedMasterKeys.clear();
    d->lastMasterKey.clear();
    d->active = false;
    // Clearing memory lets the next Open go back to the provider when one is set.
    d->memory = false;
    d->cur = -1;
    d->bof = d->eof = true;
    ++d->version;
    if (d->controlsOn())
        Q_EMIT reset();
    d->emitState();
    d->emitCurrent();
    d->runEvent(AfterClose);
    d->notifyDetails();
}

bool TKV_ClientDataSet::Refresh()
{
    if (!d->active)
        return d->fail(QStringLiteral("Cannot perform this operation on a closed dataset"), true);
    if (!CheckBrowseMode())
        return false;
    // Pending changes block a refresh, since the refetched rows would replace the records they
    // belong to.
    if (!d->changes.empty())
        return d->fail(QStringLiteral("Must apply updates before refreshing data"), true);
    // An in-memory dataset has nothing to refetch; it returns success without running any events.
    if (d->memory)
        return true;
    if (!d->runBefore(BeforeRefresh))
        return false;
    KvBusyCursor busy(d->waitCursor);

    // Come back to the same row when its key is still there.
    QString keyFields;
    // The current row's key values are read before the fetch. A key field missing from this
    // dataset contributes a null, which later disables the key search.
    if (TKV_DataSetProvider *p = d->provider(); p && p->DataSet())
        keyFields = p->DataSet()->PSGetKeyFields();
    QVariantList keyValues;
    for (const QString &name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const KvField *field = FindField(name.trimmed());
        keyValues << (field ? field->Value() : QVariant());
    }
    const int oldPos = d->cur;

    KvColumnStore rows;
    QString error;
    d->serverBytes = 0;
    if (!d->fetchInto(rows, &error))
        return d->failFetch(error);
    if (d->controlsOn())
        Q_EMIT aboutToReset();
    d->store = std::move(rows);
    if (!d->bindFields(&error)) {
        d->store.clear();
        // Unlike Open, a binding failure here leaves the dataset active but with no rows.
        d->resetRows(0);
        if (d->controlsOn())
            Q_EMIT reset();
        return d->fail(error, true);
    }
    d->resetRows(d->store.slotCount());
    d->fetchedMasterKeys.clear();
    QVariantList key;
    // Only parameterised details record the current key as fetched, matching what Open does.
    if (d->masterKey(key) && d->detailByParams())
        d->fetchedMasterKeys.insert(KvClientDataSetPrivate::lookupKey(key));
    const int n = d->viewCount();
    // The fallback position clamps the old cursor into the new range: old 7 with 5 rows gives 4,
    // and old -1 gives 0.
    d->cur = n == 0 ? -1 : std::min(std::max(oldPos, 0), n - 1);
    const bool keyKnown =
        !keyValues.isEmpty() && std::none_of(keyValues.begin(), keyValues.end(),
                                             [](const QVariant &v) { return v.isNull(); });
    if (keyKnown && n > 0) {
        std::vector<KvMatcher> matchers;
        // A single key value is passed bare and several as a list, the two shapes prepareMatchers
        // accepts.
        const QVariant values = keyValues.size() == 1 ? keyValues.first() : QVariant(keyValues);
        if (d->prepareMatchers(keyFields, values, 0, matchers, nullptr)) {
            const int pos = d->findFirst(matchers, 0);
            if (pos >= 0)
                d->cur = pos;
        }
    }
    // bof holds only on the first row or when there are none; eof only when the dataset is empty.
    d->bof = d->cur <= 0;
    d->eof = n == 0;
    if (d->controlsOn())
        Q_EMIT reset();
    d->emitState();
    d->emitCurrent();
    d->runEvent(AfterRefresh);
    d->runEvent(AfterScroll);
    d->notifyDetails();
    return true;
}

// Builds an empty store with one column per data field, in field order. A field with no type is
// given String. Each field is bound to its column.
bool TKV_ClientDataSet::CreateDataSet()
{
    if (d->active)
        Close();
    if (d->controlsOn())
        Q_EMIT aboutToReset();
    d->store.clear();
    for (KvField *field : std::as_const(d->fields)) {
        if (!field->isData())
            continue;
        KvColumnInfo info;
        info.name = field->FieldName();
        info.type =
            field->DataType() == KvFieldType::Unknown ? KvFieldType::String : field->DataType();
        info.size = field->Size;
        field->m_type = info.type;
        field->m_column = int(d->store.columns.size());
        d->store.addColumn(info);
    }
    // memory makes Refresh a no-op and routes a later Open back here.
    d->memory = true;
    d->providerReadOnly = false;
    d->connectLookups();
    d->active = true;
    d->resetRows(0);
    d->cur = -1;
    d->bof = d->eof = true;
    if (d->controlsOn())
        Q_EMIT reset();
    d->emitState();
    d->emitCurrent();
    d->runEvent(AfterOpen);
    return true;
}

// Empties every column but keeps the columns and the field bindings. Pending changes are dropped
// through resetRows. The dataset stays active.
void TKV_ClientDataSet::EmptyDataSet()
{
    if (!d->active)
        return;
    if (d->controlsOn())
        Q_EMIT aboutToReset();
    for (KvColumn &column : d->store.columns)
        column.truncate(0);
    d->store.setEmptySlotCount(0);
    d->resetRows(0);
    d->cur = -1;
    d->bof = d->eof = true;
    if (d->controlsOn())
        Q_EMIT reset();
    d->emitState();
    d->emitCurrent();
    d->notifyDetails();
}

bool TKV_ClientDataSet::Execute()
{
    // Substitutions are applied first so realCommandText matches the current substitution values;
    // no rows are read.
    ApplySubstitutions();
    TKV_DataSetProvider *p = d->provider();
    if (!p)
        return d->fail(QStringLiteral("Missing data provider or data packet"), true);
    QString error;
    if (!p->Execute(d->realCommandText, d->params, &error))
        return d->failFetch(error);
    return true;
}

// ---- master and detail ---------------------------------------------------------------------

TKV_ClientDataSet *TKV_ClientDataSet::MasterSource() const
{
    return d->master;
}

void TKV_ClientDataSet::setMasterSource(TKV_ClientDataSet *master)
{
    // Connections to the previous master are dropped first so it no longer drives this dataset.
    if (d->masterConnection)
        disconnect(d->masterConnection);
    if (d->masterScrollConnection)
        disconnect(d->masterScrollConnection);
    d->master = master;
    // Both data changes and cursor moves of the master lead to masterChanged.
    if (master) {
        d->masterConnection =
            connect(master, &TKV_ClientDataSet::dataChanged, this, [this] { d->masterChanged(); });
        d->masterScrollConnection = connect(master, &TKV_ClientDataSet::currentChanged, this,
                                            [this] { d->masterChanged(); });
    }
    if (d->active)
        d->masterChanged();
}

QString TKV_ClientDataSet::MasterFields() const
{
    return d->masterFields;
}

void TKV_ClientDataSet::setMasterFields(const QString &fields)
{
    d->masterFields = fields;
    if (d->active)
        d->masterChanged();
}

// Re-syncs a detail to the master's current key and always puts the cursor on the first shown row.
// It returns early when the key text and its presence are unchanged. For example, having no key
// before (lastMasterKey empty) and none now also returns early.
void KvClientDataSetPrivate::masterChanged()
{
    if (!active)
        return;
    QVariantList key;
    const bool has = masterKey(key);
    const QString keyText = has ? lookupKey(key) : QString();
    if (keyText == lastMasterKey && has == !lastMasterKey.isEmpty())
        return;
    // A dataset that cannot get into browse mode keeps its old rows and key.
    if (!q->CheckBrowseMode())
        return;
    lastMasterKey = keyText;
    if (controlsOn())
        Q_EMIT q->aboutToReset();
    // Only parameterised details fetch, and each key once. New rows are appended after the
    // existing ones, so rows of earlier keys stay, and rebuildView's range test shows only the
    // current key's rows.
    if (has && detailByParams() && !fetchedMasterKeys.contains(keyText)) {
        KvColumnStore more;
        QString error;
        if (fetchInto(more, &error) && more.columns.size() == store.columns.size()) {
            const uint32_t first = store.slotCount();
            for (size_t c = 0; c < store.columns.size(); ++c) {
                KvColumn &column = store.columns[c];
                const KvColumn &source = more.columns[c];
                for (uint32_t slot = 0; slot < source.size(); ++slot) {
                    // Columns of the same type copy raw values; otherwise each value is converted
                    // through appendValue.
                    if (source.type() == column.type())
                        column.appendFrom(source, slot);
                    else
                        column.appendValue(source.valueAt(slot));
                }
            }
            // New records get numbers after the existing ones and enter each index by sorted
            // insertion, so no full resort is needed.
            for (uint32_t slot = first; slot < store.slotCount(); ++slot) {
                const uint32_t rec = uint32_t(recSlot.size());
                recSlot.push_back(slot);
                defaultOrder.push_back(rec);
                addToIndexes(rec);
            }
            fetchedMasterKeys.insert(keyText);
            ++version;
        } else {
            failFetch(error);
        }
    }
    rebuildView();
    const int n = viewCount();
    cur = n > 0 ? 0 : -1;
    bof = true;
    eof = n == 0;
    if (controlsOn())
        Q_EMIT q->reset();
    emitCurrent();
    runEvent(q->AfterScroll);
    notifyDetails();
}
