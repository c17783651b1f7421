#pragma once

#include "KV_SqlSubstitutions.h"

#include <QString>

// The lists of the card window: their statements, the substitution of the zero-balance
// filter and the names of the fields the code refers to. Pure description; the datasets are
// in dmuWareCard.h.

namespace WareCardLists {
// The cards of one storage place (parameter :STORAGEPLACE_ID) with their rounded sum
// CURRENT_SUM; the substitution &where_str filters the rows.
extern const QString Cards;
// The substitution's name and its value while zero balances are hidden. A negative stock is
// never hidden, whatever its rounded sum.
extern const QString ZeroFilterName;
extern const KvSqlFragment HideZeroBalances;
// Storage places by name: StoragePlace_Id, StoreName.
extern const QString StoragePlaces;
// The nomenclature view by name with the full name WareTypeFullName (the lookups).
extern const QString WareTypes;
// Receipts and issues of one card (parameter :Warecard_Id) by date, receipts first on a day.
extern const QString Movements;
} // namespace WareCardLists

namespace WareCardFields {
inline const QString WareCardId = QStringLiteral("WARECARD_ID");
inline const QString WareTypeId = QStringLiteral("WARETYPE_ID");
inline const QString StoragePlaceId = QStringLiteral("STORAGEPLACE_ID");
inline const QString CardNo = QStringLiteral("CARD_NO");
inline const QString CardDate = QStringLiteral("CARDDATE");
inline const QString RegistrationPrice = QStringLiteral("REGISTRATIONPRICE");
inline const QString TaxPercent = QStringLiteral("TAXPERCENT");
inline const QString CurrentQuantity = QStringLiteral("CURRENTQUANTITY");
inline const QString MinQuantity = QStringLiteral("MINQUANTITY");
inline const QString CurId = QStringLiteral("CUR_ID");
inline const QString RackCode = QStringLiteral("RACKCODE");
inline const QString CellCode = QStringLiteral("CELLCODE");
inline const QString CurrentSum = QStringLiteral("CURRENT_SUM");
inline const QString WareStoreTypeId = QStringLiteral("WARESTORETYPE_ID");
inline const QString WareGradeId = QStringLiteral("WAREGRADE_ID");
inline const QString WareStructureId = QStringLiteral("WARESTRUCTURE_ID");
inline const QString WareDimensionId = QStringLiteral("WAREDIMENSION_ID");
// Looked up in the nomenclature view.
inline const QString WareTypeName = QStringLiteral("L_WareTypeName");
inline const QString WareGroup = QStringLiteral("L_WareGroup");
inline const QString Measure = QStringLiteral("L_Measure");
inline const QString WareKind = QStringLiteral("L_WareKind");
inline const QString WareTypeNo = QStringLiteral("L_WareTypeNo");
inline const QString Mark = QStringLiteral("L_Mark");
// The storage places.
inline const QString StoreName = QStringLiteral("STORENAME");
// The working configuration's fields a card reads.
inline const QString CfgStoragePlaceId = QStringLiteral("STORAGE_PLACE_ID");
inline const QString CfgWorkDate = QStringLiteral("WORK_DATE");
inline const QString CfgCurId = QStringLiteral("CUR_ID");
inline const QString CfgTaxPercent = QStringLiteral("TAX_PERCENT");
// The movements.
inline const QString DocDate = QStringLiteral("DOCDATE");
inline const QString OperationDescr = QStringLiteral("OPERATIONDESCR");
inline const QString DocDescr = QStringLiteral("DOCDESCR");
inline const QString InQuantity = QStringLiteral("IN_Q");
inline const QString OutQuantity = QStringLiteral("OUT_Q");
} // namespace WareCardFields
