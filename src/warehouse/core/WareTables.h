#pragma once

#include "GuideTables.h"

#include <QString>

// The nomenclature's tables as the guide pattern reads them: ware groups, ware kinds, their
// sub-kinds and the ware types, each with its list statement, target table, key rule, name
// and the reference checks before a delete. Pure description; the rules are in WareRules.h.

enum class WareTable { WareGroup, WareKind, SubWareKind, WareType };

const GuideTableDef &wareTable(WareTable table);

// The read-only lists beside the nomenclature (key column first).
namespace WareLists {
// Groups by name: WAREGROUP_ID, WAREGROUPNAME.
extern const QString GroupNames;
// Kinds by name: WAREKIND_ID, WAREKIND_NAME.
extern const QString KindNames;
// Measures by name: MEASURE_ID, SHORTNAME, MEASURENAME.
extern const QString Measures;
// Measures by short name: MEASURE_ID, SHORTNAME (the sub-kinds' base measure).
extern const QString MeasureShortNames;
} // namespace WareLists

// Columns and names the nomenclature's code refers to.
namespace WareFields {
inline const QString WareTypeId = QStringLiteral("WARETYPE_ID");
inline const QString WareKindId = QStringLiteral("WAREKIND_ID");
inline const QString WareGroupId = QStringLiteral("WAREGROUP_ID");
inline const QString MeasureId = QStringLiteral("MEASURE_ID");
inline const QString SubWareKindId = QStringLiteral("SUBWAREKIND_ID");
inline const QString WareTypeName = QStringLiteral("WARETYPENAME");
inline const QString WareTypeMark = QStringLiteral("WARETYPEMARK");
inline const QString Notice = QStringLiteral("NOTICE");
inline const QString FastCode = QStringLiteral("FASTCODE");
inline const QString Weight = QStringLiteral("WEIGHT");
inline const QString WareTypeNo = QStringLiteral("RO_WARETYPE_NO");
inline const QString GroupName = QStringLiteral("L_GroupName");
inline const QString KindName = QStringLiteral("L_KindName");
inline const QString Descr = QStringLiteral("DESCR");
inline const QString WareKindName = QStringLiteral("WAREKIND_NAME");
inline const QString WareGroupName = QStringLiteral("WAREGROUPNAME");
inline const QString ShortName = QStringLiteral("SHORTNAME");
inline const QString MeasureName = QStringLiteral("MEASURENAME");
} // namespace WareFields
