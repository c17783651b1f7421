/*
 * Sets up the ware-card guide. Storage places act as master, cards are their detail, and the
 * movements are a detail of the current card. Cards are a guide list numbered on CardNo, with a
 * server-derived quantity and six lookups on ware types. An optional configuration list moves the
 * current storage place whenever its storage place field changes or it resets. A zero-balance
 * filter is an SQL substitution toggled by setShowZeroBalances. The recalculation methods
 * recompute stock on the server and then refetch the cards.
 */
#include "dmuWareCard.h"

#include "AppVars.h"
#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_Provider.h"
#include "KV_db.h"
#include "WareCardRules.h"
#include "WareCardStock.h"
#include "WareCardTables.h"

namespace {

using namespace WareCardFields;

const QString AmountFormat = QStringLiteral("### ### ### ### ##0.##");

// The cards as the guide rules read them: provider, target table, key and its sequence.
const GuideTableDef &cardTable()
{
    // Built once on the first call and shared by the provider and the guide list setup.
    static const GuideTableDef def = [] {
        GuideTableDef d{};
        d.providerName = QStringLiteral("dspWareCard");
        d.tableName = QStringLiteral("ZOLT.WareCard");
        d.statement = WareCardLists::Cards;
        d.keyField = WareCardId;
        d.sequence = QStringLiteral("WareCard_Id_Seq");
        d.nameField = CardNo;
        return d;
    }();
    return def;
}

// The name gives both object names; for example, "StoragePlace" yields cdsStoragePlace and its
// provider dspStoragePlace.
TKV_ClientDataSet *makeList(KvSession &session, const char *name, const QString &statement,
                            const QString &key, QObject *owner)
{
    const QString base = QString::fromLatin1(name);
    auto *list = new TKV_ClientDataSet(owner);
    list->setObjectName(QStringLiteral("cds") + base);
    SetUpLookupList(
        *list, CreateListProvider(session, QStringLiteral("dsp") + base, statement, key, owner));
    return list;
}

void logCard(KvSession &session, const QVariant &id)
{
    // Only logged when DebugMode is set.
    if (DebugMode)
        session.LogEvent(QStringLiteral("WARECARD_ID=") + id.toString());
}

} // namespace

TdmWareCard::TdmWareCard(KvSession &session, TKV_ClientDataSet *cfg, QObject *parent)
    : QObject(parent)
    , m_session(&session)
    , m_cfg(cfg)
{
    setObjectName(QStringLiteral("dmWareCard"));
    m_storagePlaces =
        makeList(session, "StoragePlace", WareCardLists::StoragePlaces, StoragePlaceId, this);
    m_wareTypes = makeList(session, "WareTypeList", WareCardLists::WareTypes, WareTypeId, this);

    TKV_DataSetProvider *dsp = CreateGuideProvider(session, cardTable(), this);
    dsp->setAllowCommandText(true);
    dsp->addNumberField(CardNo);
    dsp->addDerivedField(CurrentQuantity); // the stock: the engine recomputes it
    m_cards = new TKV_ClientDataSet(this);
    m_cards->setObjectName(QStringLiteral("cdsWareCard"));
    SetUpGuideList(*m_cards, dsp, cardTable());
    m_cards->setCommandText(WareCardLists::Cards);
    // The substitution is registered here so applyFilter can find it by name later.
    m_cards->SqlSubstitutions().Add(WareCardLists::ZeroFilterName);
    m_cards->setExcludeCopyFields(WareCardExcludeCopyFields);
    // Cards follow the current storage place, so locating a place refetches its cards.
    m_cards->setMasterSource(m_storagePlaces);
    m_cards->setMasterFields(StoragePlaceId);
    const struct
    {
        const QString &name;
        const char *result;
        int size;
    } lookups[] = {{WareTypeName, "WareTypeFullName", 61}, {WareGroup, "WAREGROUPNAME", 30},
                   {Measure, "MEASURESHORTNAME", 10},      {WareKind, "WAREKIND_NAME", 30},
                   {WareTypeNo, "WARETYPE_NO", 122},       {Mark, "WARETYPEMARK", 20}};
    for (const auto &l : lookups)
        m_cards->AddLookupField(l.name, KvFieldType::String, WareTypeId, m_wareTypes, WareTypeId,
                                QString::fromLatin1(l.result), l.size);
    // m_cfg may be null here; InitNewWareCard receives it as it stands, along with the current
    // storage place.
    m_cards->OnNewRecord = [this](TKV_ClientDataSet &cards) {
        InitNewWareCard(cards, m_cfg, m_storagePlaces->FieldValue(StoragePlaceId));
    };
    // Re-applied at every open. CurrentSum is made read-only so no edit or copy writes it.
    m_cards->AfterOpen = [](TKV_ClientDataSet &cards) {
        for (const QString &name : {CurrentQuantity, RegistrationPrice, CurrentSum}) {
            if (KvField *field = cards.FindField(name))
                field->DisplayFormat = AmountFormat;
        }
        // Computed by the server: never written, never copied.
        if (KvField *sum = cards.FindField(CurrentSum))
            sum->ReadOnly = true;
    };

    // No key field is given; movements are only read as the detail of the current card.
    m_movements = makeList(session, "WareCardMovement", WareCardLists::Movements, {}, this);
    m_movements->setMasterSource(m_cards);
    m_movements->setMasterFields(WareCardId);
    m_movements->AfterOpen = [](TKV_ClientDataSet &movements) {
        for (const QString &name : {InQuantity, OutQuantity}) {
            if (KvField *field = movements.FindField(name))
                field->DisplayFormat = AmountFormat;
        }
    };

    if (m_cfg) {
        // Clearing the pointer on destruction makes followConfig and new cards stop using the
        // configuration instead of touching a deleted list.
        connect(m_cfg, &QObject::destroyed, this, [this] { m_cfg = nullptr; });
        // Only a change of the storage place field, matched case-insensitively, moves the cards'
        // storage place.
        connect(m_cfg, &TKV_ClientDataSet::fieldChanged, this, [this](KvField *field) {
            if (field->FieldName().compare(CfgStoragePlaceId, Qt::CaseInsensitive) == 0)
                followConfig();
        });
        connect(m_cfg, &TKV_ClientDataSet::reset, this, [this] { followConfig(); });
    }
}

TdmWareCard::~TdmWareCard()
{
    Close();
}

bool TdmWareCard::Open()
{
    // Storage places must be open before followConfig can locate in them. The filter is set before
    // the cards open, so the first fetch already uses it. The result is that of the cards' open
    // alone.
    m_wareTypes->Open();
    m_storagePlaces->Open();
    followConfig();
    applyFilter();
    return m_cards->Open();
}

void TdmWareCard::Close()
{
    // Movements are closed first as the detail of the cards. Controls are disabled around the
    // cards' close so bound controls update once.
    CloseMovements();
    if (m_cards->Active()) {
        // Bound controls are told once, when the list is gone.
        m_cards->DisableControls();
        m_cards->Close();
        m_cards->EnableControls();
    }
    m_storagePlaces->Close();
    m_wareTypes->Close();
}

void TdmWareCard::followConfig()
{
    // Nothing happens without an open configuration and open storage places. A null configured
    // place keeps the current one, and Locate runs only when the place differs.
    if (!m_cfg || !m_cfg->Active() || !m_storagePlaces->Active())
        return;
    const QVariant place = m_cfg->FieldValue(CfgStoragePlaceId);
    if (!place.isNull() && m_storagePlaces->FieldValue(StoragePlaceId) != place)
        m_storagePlaces->Locate(StoragePlaceId, place);
}

void TdmWareCard::applyFilter()
{
    // Without the substitution there is nothing to switch. Showing zeros clears it; hiding them
    // sets HideZeroBalances.
    TSqlSubstitution *filter = m_cards->SubstitutionByName(WareCardLists::ZeroFilterName);
    if (!filter)
        return;
    if (m_showZero)
        filter->clear();
    else
        filter->setValue(WareCardLists::HideZeroBalances);
}

bool TdmWareCard::setShowZeroBalances(bool show)
{
    // An unchanged setting returns false without refetching. Otherwise the result is true, and the
    // cards are refetched only when open.
    if (show == m_showZero)
        return false;
    m_showZero = show;
    applyFilter();
    if (m_cards->Active())
        m_cards->Refresh();
    return true;
}

bool TdmWareCard::ReopenMovements()
{
    m_movements->Close();
    return m_movements->Open();
}

void TdmWareCard::CloseMovements()
{
    m_movements->Close();
}

void TdmWareCard::ReopenWareTypes()
{
    m_wareTypes->Close();
    m_wareTypes->Open();
}

bool TdmWareCard::RecalcCurrentCard()
{
    // A closed or empty list has no current card, so there is nothing to recompute and the result
    // is true.
    if (!m_cards->Active() || m_cards->IsEmpty())
        return true;
    m_cards->DisableControls();
    const QVariant id = m_cards->FieldValue(WareCardId);
    logCard(*m_session, id);
    // The refresh loses the current row, so the card is located again by the id read before; both
    // log lines carry that id.
    const bool ok = RecalcWareCardQuantity(*m_session, id);
    m_cards->Refresh();
    LocateCard(id);
    logCard(*m_session, id);
    m_cards->EnableControls();
    return ok;
}

bool TdmWareCard::RecalcAllCards()
{
    // The whole stock is recomputed. An open list is refetched, but its position is not restored
    // here.
    const bool ok = RecalcAllWareCardQuantities(*m_session);
    if (m_cards->Active())
        m_cards->Refresh();
    return ok;
}

bool TdmWareCard::LocateCard(const QVariant &wareCardId)
{
    if (wareCardId.isNull() || !m_cards->Active() || m_cards->IsEmpty())
        return false;
    const KvField *key = m_cards->FindField(WareCardId);
    // If the current card already has the id, after conversion to the key field's type, the list
    // does not move.
    if (key && key->Value() == key->convert(wareCardId))
        return true;
    return m_cards->Locate(WareCardId, wareCardId);
}
