/*
 * Builds the data path of the reference-book tables and the rules their lists follow.
 * CreateGuideProvider or CreateListProvider makes an SQL dataset and its provider, and
 * SetUpGuideList binds a client list to that provider and installs hooks. InitNewGuideRow fills a
 * new row's key, defaults and code; TextWidthError refuses over-long texts before a post; posts,
 * deletes and closes are applied and committed at once. ReferenceWarning, ConfirmPendingEdit and
 * SameGuideKey serve the editing windows around these lists.
 */
#include "GuideRules.h"

#include "AppVars.h"
#include "KV_ADODataSet.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_Provider.h"
#include "KV_ServerQueries.h"
#include "KV_db.h"

#include <QDate>

namespace {

// Both objects are parented to owner; the dataset is named after the provider with a leading "dsp"
// replaced by "ods", so "dspBank" gives "odsBank", and any other name just gets "ods" in front.
TKV_DataSetProvider *makeProvider(KvSession &session, const QString &name, const QString &statement,
                                  const QString &keyField, QObject *owner)
{
    auto *ods = new TKV_ADODataSet(&session, owner);
    QString base = name;
    if (base.startsWith(QLatin1String("dsp")))
        base = base.mid(3);
    ods->setObjectName(QStringLiteral("ods") + base);
    ods->setCommandText(statement);
    ods->setUniqueFields(keyField);
    auto *dsp = new TKV_DataSetProvider(ods, owner);
    dsp->setObjectName(name);
    return dsp;
}

// Only a date-typed null is replaced; a null of another type, or any real value, is handed over
// unchanged.
QVariant defaultValue(const GuideDefault &d)
{
    // An empty date is the open end of validity, read now: the shell may have set it.
    if (d.value.typeId() == QMetaType::QDate && !d.value.toDate().isValid())
        return InfiniteDate;
    return d.value;
}

bool setDefaults(TKV_ClientDataSet &list, const GuideTableDef &def)
{
    bool ok = true;
    for (const GuideDefault &d : def.defaults) {
        KvField *field = list.FindField(d.field);
        // ok is evaluated last, so a failure does not stop the loop and every remaining default is
        // still set; a field missing from the list counts as a failure.
        ok = field && field->setValue(defaultValue(d)) && ok;
    }
    return ok;
}

// Organisations have no sequence: the key is NextNumber on the key column and the code field holds
// the same number as text. Any failure, including a list without a session, shows the error box
// naming the list.
bool initCompany(TKV_ClientDataSet &list, const GuideTableDef &def)
{
    KvSession *session = list.session();
    bool ok = session != nullptr;
    if (ok) {
        const qint64 key = NextNumber(*session, def.keyField, def.tableName);
        KvField *keyField = list.FindField(def.keyField);
        KvField *code = list.FindField(QStringLiteral("COMPANY_CODE"));
        // The key is set before the defaults and the code after them; the chain stops at the first
        // failed step, leaving later fields unset.
        ok = keyField && code && keyField->setValue(QVariant::fromValue(key)) &&
             setDefaults(list, def) && code->setValue(QString::number(key));
    }
    if (!ok)
        ShowError(QStringLiteral("Ошибка инициализации данных записи в %1").arg(list.objectName()));
    return ok;
}

} // namespace

TKV_DataSetProvider *CreateGuideProvider(KvSession &session, GuideTable table, QObject *owner)
{
    return CreateGuideProvider(session, guideTable(table), owner);
}

TKV_DataSetProvider *CreateGuideProvider(KvSession &session, const GuideTableDef &def,
                                         QObject *owner)
{
    // The provider gets the target table and the read-only flag of the description on top of the
    // dataset built by makeProvider.
    TKV_DataSetProvider *dsp =
        makeProvider(session, def.providerName, def.statement, def.keyField, owner);
    dsp->setTableName(def.tableName);
    dsp->setReadOnly(def.readOnly);
    // A key taken as MAX+1 (organisations) may be taken first by another user's new row.
    if (def.sequence.isEmpty() && !def.readOnly)
        dsp->addNumberField(def.keyField, {}, false);
    return dsp;
}

TKV_DataSetProvider *CreateListProvider(KvSession &session, const QString &name,
                                        const QString &statement, const QString &keyField,
                                        QObject *owner)
{
    // Unlike a guide provider it gets no table name and is forced read-only whatever the statement
    // selects.
    TKV_DataSetProvider *dsp = makeProvider(session, name, statement, keyField, owner);
    dsp->setReadOnly(true);
    return dsp;
}

void SetUpGuideList(TKV_ClientDataSet &list, TKV_DataSetProvider *provider, GuideTable table,
                    bool refetchAfterDelete)
{
    SetUpGuideList(list, provider, guideTable(table), refetchAfterDelete);
}

void SetUpGuideList(TKV_ClientDataSet &list, TKV_DataSetProvider *provider,
                    const GuideTableDef &def, bool refetchAfterDelete)
{
    list.setDataProvider(provider);
    list.setAutoEdit(false);
    UseReconcileReport(list);
    // The hook keeps a pointer to def, not a copy, which is why def must outlive the list; the
    // boolean result of InitNewGuideRow is dropped here.
    list.OnNewRecord = [table = &def](TKV_ClientDataSet &ds) { InitNewGuideRow(ds, *table); };
    // A text longer than its field shows the message and aborts the post, so the row is neither
    // posted nor applied.
    list.BeforePost = [](TKV_ClientDataSet &ds) {
        const QString error = TextWidthError(ds);
        if (!error.isEmpty()) {
            ShowError(error);
            ds.Abort();
        }
    };
    list.AfterPost = [](TKV_ClientDataSet &ds) { ApplyAndCommit(ds); };
    // refetchAfterDelete is captured by value at setup; the refetch runs only after the delete has
    // been applied and committed.
    list.AfterDelete = [refetchAfterDelete](TKV_ClientDataSet &ds) {
        ApplyAndCommit(ds);
        if (refetchAfterDelete)
            ds.Refresh();
    };
    // Applies and commits whatever is still pending before the list closes.
    list.BeforeClose = [](TKV_ClientDataSet &ds) { ApplyAndCommit(ds); };
}

// Lookup lists only read: they get no new-row, post or delete hooks.
void SetUpLookupList(TKV_ClientDataSet &list, TKV_DataSetProvider *provider)
{
    list.setDataProvider(provider);
    list.setReadOnly(true);
}

bool InitNewGuideRow(TKV_ClientDataSet &list, GuideTable table)
{
    return InitNewGuideRow(list, guideTable(table));
}

// With a sequence, the key comes first, then the defaults, then an optional code from NextNumber;
// each failed step returns false and skips the rest.
bool InitNewGuideRow(TKV_ClientDataSet &list, const GuideTableDef &def)
{
    if (def.sequence.isEmpty())
        return initCompany(list, def);
    if (!AssignNextId(list, def.keyField, def.sequence))
        return false;
    if (!setDefaults(list, def))
        return false;
    if (def.codeField.isEmpty())
        return true;
    KvSession *session = list.session();
    KvField *code = list.FindField(def.codeField);
    return session && code &&
           code->setValue(QVariant::fromValue(NextNumber(*session, def.codeField, def.tableName)));
}

QString ReferenceWarning(KvSession &session, const QList<GuideReferenceCheck> &checks,
                         const QVariant &key, const QString &name)
{
    for (const GuideReferenceCheck &check : checks) {
        QString error;
        if (IsReferenced(session, check.column, check.table, key, &error))
            return error.isEmpty() ? QLatin1Char('"') + name + check.text : error;
    }
    return {};
}

// Outside edit or insert there is nothing to ask; answering No cancels the edit and still returns
// true, so the caller may go on.
bool ConfirmPendingEdit(TKV_ClientDataSet &list)
{
    const KvDataSetState state = list.State();
    if (state != KvDataSetState::Edit && state != KvDataSetState::Insert)
        return true;
    if (!ConfirmSaveChanges()) {
        list.Cancel();
        return true;
    }
    return list.Post();
}

QString TextWidthError(const TKV_ClientDataSet &list)
{
    for (const KvField *field : list.Fields()) {
        // Only data fields of string type with a positive Size are measured; other fields and
        // strings without a size are skipped.
        if (!field->isData() || field->DataType() != KvFieldType::String || field->Size <= 0)
            continue;
        // With Size 10 an 11-character text refuses; the first such field in field order is the
        // one reported.
        if (field->AsString().size() > field->Size)
            return QStringLiteral("Текст поля «%1» длиннее %2 знаков")
                .arg(field->Label())
                .arg(field->Size);
    }
    return {};
}

// Two nulls are equal and a null never equals a value; otherwise both are compared as exact
// numbers, and a value that does not convert makes them differ.
bool SameGuideKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    bool okA = false;
    bool okB = false;
    const KvDecimal x = DecimalFromVariant(a, &okA);
    const KvDecimal y = DecimalFromVariant(b, &okB);
    return okA && okB && x == y;
}
