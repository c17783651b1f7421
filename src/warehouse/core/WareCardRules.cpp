/*
 * Fills a newly inserted ware card row with its starting values and builds the text that names the
 * current card. InitNewWareCard first takes the key from the card sequence and stops if that
 * fails. It then sets each field from one table of field names and values, reading the working
 * date, currency and tax percent through configValue.
 */
#include "WareCardRules.h"

#include "KV_ClientDataSet.h"
#include "KV_ServerQueries.h"
#include "WareCardTables.h"

namespace {

const QString CardTable = QStringLiteral("ZOLT.WareCard");
const QString CardSequence = QStringLiteral("WareCard_Id_Seq");

QVariant configValue(const TKV_ClientDataSet *cfg, const QString &field)
{
    // An absent or inactive configuration yields a null QVariant, so those fields are set empty
    // instead of being read from a closed dataset.
    return cfg && cfg->Active() ? cfg->FieldValue(field) : QVariant();
}

} // namespace

const QString WareCardExcludeCopyFields =
    QStringLiteral("Card_No;CardDate;CurrentQuantity;WareCard_Id");

bool InitNewWareCard(TKV_ClientDataSet &cards, const TKV_ClientDataSet *cfg,
                     const QVariant &storagePlaceId)
{
    using namespace WareCardFields;
    KvSession *session = cards.session();
    if (!session || !AssignNextId(cards, WareCardId, CardSequence))
        return false;
    const QVariant zero = QVariant::fromValue(qint64(0));
    const std::pair<const QString &, QVariant> values[] = {
        {CardNo, QVariant::fromValue(NextNumber(*session, CardNo, CardTable))},
        {CardDate, configValue(cfg, CfgWorkDate)},
        {MinQuantity, zero},
        {CurrentQuantity, zero},
        {CurId, configValue(cfg, CfgCurId)},
        {WareStoreTypeId, zero},
        {WareGradeId, zero},
        {WareStructureId, zero},
        {WareDimensionId, zero},
        {TaxPercent, configValue(cfg, CfgTaxPercent)},
        {StoragePlaceId, storagePlaceId},
    };
    bool ok = true;
    for (const auto &[field, value] : values)
        ok = cards.FieldByName(field)->setValue(value) && ok;
    return ok;
}

QString WareCardDescription(const TKV_ClientDataSet &cards)
{
    using namespace WareCardFields;
    return QStringLiteral("Карточка №") + cards.FieldValue(CardNo).toString() + QLatin1Char(' ') +
           cards.FieldValue(WareTypeName).toString();
}
