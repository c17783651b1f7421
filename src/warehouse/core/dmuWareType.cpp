/*
 * Builds one session's nomenclature data module: the list of wares plus three read-only lookup
 * lists for groups, kinds and measures. Opening the wares opens those lists first, and closing the
 * wares closes them. While the user browses, the group and kind lists are moved onto the current
 * ware's values, and a new ware takes its defaults from where those two lists stand. `of` keeps a
 * single instance per session as a named child of the session and discards it when the connection
 * drops.
 */
#include "dmuWareType.h"

#include "GuideRules.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_Provider.h"
#include "KV_db.h"
#include "WareRules.h"
#include "WareTables.h"

namespace {

// `of` finds the session's instance by this object name, so clearing the name on disconnect hides
// an instance that is about to be deleted.
const QString ObjectName = QStringLiteral("dmWareType");
const QString NameIndex = QStringLiteral("idxWareTypeName_ASC");
const QString MeasureDescr = QStringLiteral("C_MeasureDescr");

// What a copy of a ware leaves out: key, code, number, mark, note and the names looked up.
const QString ExcludeCopyFields =
    QStringLiteral("FASTCODE;L_GroupName;L_KindName;Notice;RO_WARETYPE_NO;WareType_Id;"
                   "WARETYPEMARK");

} // namespace

TdmWareType::TdmWareType(KvSession &session, QObject *parent)
    : QObject(parent)
{
    setObjectName(ObjectName);
    // Builds one lookup list from a base name, with the provider and the client data set both
    // owned by this object; for example "WareTypeMeasure" gives dspWareTypeMeasure and
    // cdsWareTypeMeasure.
    const auto list = [this, &session](const char *name, const QString &statement,
                                       const QString &key) {
        const QString base = QString::fromLatin1(name);
        TKV_DataSetProvider *dsp =
            CreateListProvider(session, QStringLiteral("dsp") + base, statement, key, this);
        auto *cds = new TKV_ClientDataSet(this);
        cds->setObjectName(QStringLiteral("cds") + base);
        SetUpLookupList(*cds, dsp);
        return cds;
    };
    m_groups = list("WareTypeWareGroup", WareLists::GroupNames, WareFields::WareGroupId);
    m_kinds = list("WareTypeWareKind", WareLists::KindNames, WareFields::WareKindId);
    m_measures = list("WareTypeMeasure", WareLists::Measures, WareFields::MeasureId);
    m_measures->AddCalcField(MeasureDescr, KvFieldType::String, 64);
    // Each side is trimmed before joining, so a short name "kg " and a name " kilogram" give "kg -
    // kilogram".
    m_measures->OnCalcFields = [](TKV_ClientDataSet &ds) {
        ds.FieldByName(MeasureDescr)
            ->setValue(ds.FieldByName(WareFields::ShortName)->AsString().trimmed() +
                       QStringLiteral(" - ") +
                       ds.FieldByName(WareFields::MeasureName)->AsString().trimmed());
    };

    const GuideTableDef &def = wareTable(WareTable::WareType);
    m_wares = new TKV_ClientDataSet(this);
    m_wares->setObjectName(QStringLiteral("cdsWareType"));
    SetUpGuideList(*m_wares, CreateGuideProvider(session, def, this), def);
    m_wares->setExcludeCopyFields(ExcludeCopyFields);
    m_wares->AddLookupField(WareFields::GroupName, KvFieldType::String, WareFields::WareGroupId,
                            m_groups, WareFields::WareGroupId, WareFields::WareGroupName, 30);
    m_wares->AddLookupField(WareFields::KindName, KvFieldType::String, WareFields::WareKindId,
                            m_kinds, WareFields::WareKindId, WareFields::WareKindName, 30);
    // The group and kind come from the current rows of m_groups and m_kinds, not from the row
    // being inserted.
    m_wares->OnNewRecord = [this](TKV_ClientDataSet &ds) {
        InitNewWareType(ds, m_groups->FieldValue(WareFields::WareGroupId),
                        m_kinds->FieldValue(WareFields::WareKindId));
    };
    // The width check runs first, and the ware rules run only when it passes, so the user sees one
    // error at a time; Abort then cancels the post and the record stays in edit.
    m_wares->BeforePost = [](TKV_ClientDataSet &ds) {
        QString error = TextWidthError(ds);
        if (error.isEmpty())
            error = WareTypeError(ds);
        if (!error.isEmpty()) {
            ShowError(error);
            ds.Abort();
        }
    };
    // The lookup fields and the calculated description need their lists open before the wares are
    // fetched; a list that is already open is left as it is, not refetched.
    m_wares->BeforeOpen = [this](TKV_ClientDataSet &) {
        for (TKV_ClientDataSet *l : {m_measures, m_groups, m_kinds}) {
            if (!l->Active())
                l->Open();
        }
    };
    // The client index is added again after every open, and the weight format is set only when the
    // field exists.
    m_wares->AfterOpen = [](TKV_ClientDataSet &ds) {
        if (KvField *weight = ds.FindField(WareFields::Weight))
            weight->DisplayFormat = QStringLiteral("0.00");
        ds.AddIndex(NameIndex, WareFields::WareTypeName, ixCaseInsensitive);
        ds.setIndexName(NameIndex);
    };
    m_wares->AfterClose = [this](TKV_ClientDataSet &) {
        for (TKV_ClientDataSet *l : {m_measures, m_groups, m_kinds})
            l->Close();
    };
    // Listening to reset as well as to currentChanged lets the lists follow the current row after
    // a refetch too.
    connect(m_wares, &TKV_ClientDataSet::currentChanged, this, [this] { followCurrentWare(); });
    connect(m_wares, &TKV_ClientDataSet::reset, this, [this] { followCurrentWare(); });
}

TdmWareType &TdmWareType::of(KvSession &session)
{
    // Only direct children with this object name count, so an instance whose name was cleared is
    // not returned again.
    auto *dm = session.findChild<TdmWareType *>(ObjectName, Qt::FindDirectChildrenOnly);
    if (dm)
        return *dm;
    dm = new TdmWareType(session, &session);
    // A set belongs to one connection: the next sign-in (perhaps to another database) makes
    // a fresh one, whose providers learn that database's tables.
    connect(&session, &KvSession::connectionChanged, dm, [dm](bool connected) {
        // Reconnecting does nothing here; only the loss of the connection drops the instance.
        if (connected)
            return;
        // The name is cleared before the deferred delete, so an `of` call in between already
        // builds a fresh set.
        dm->setObjectName(QString());
        dm->deleteLater();
    });
    return *dm;
}

bool TdmWareType::Open()
{
    // An open list is not refetched; true means it is active now.
    return m_wares->Active() || m_wares->Open();
}

void TdmWareType::Close()
{
    m_wares->Close();
}

void TdmWareType::ReopenMeasures()
{
    m_measures->Close();
    m_measures->Open();
}

void TdmWareType::followCurrentWare()
{
    // The lists follow only a browsed row. During an edit or insert they keep their position, and
    // that position is what a new ware reads its defaults from.
    if (m_wares->State() != KvDataSetState::Browse || m_wares->IsEmpty())
        return;
    const struct
    {
        TKV_ClientDataSet *list;
        const QString &key;
    } lists[] = {{m_groups, WareFields::WareGroupId}, {m_kinds, WareFields::WareKindId}};
    for (const auto &l : lists) {
        const QVariant value = m_wares->FieldValue(l.key);
        // The list moves only when it is open, the ware's key is not null and the list is not
        // already on that key.
        if (!value.isNull() && l.list->Active() && l.list->FieldValue(l.key) != value)
            l.list->Locate(l.key, value);
    }
}
