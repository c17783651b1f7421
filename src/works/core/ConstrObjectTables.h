#pragma once

#include "GuideTables.h"

#include <QString>

// The construction objects' tables as the window reads them: the object tree, the required
// parts of an installation place, the object types, the sub-kinds and the summary of the
// parts required under an object. Pure description; the rules are in ConstrObjectRules.h and
// the window's lists in dmuConstrObject.h.

enum class ConstrObjectTable { ConstrObject, RequiredPart };

const GuideTableDef &constrObjectTable(ConstrObjectTable table);

// The read-only lists beside the objects (key column first).
namespace ConstrObjectLists {
// Object types by name (CONSTROBJTYPE_ID, DESCR), without the placeholder type 0.
extern const QString ObjectTypes;
// Sub-kinds with measure and ware kind, by name (SUBWAREKIND_ID, WAREKIND_ID, DESCR,
// MEASURE_ID, MEASURESHORTNAME, WAREKIND_NAME).
extern const QString SubWareKinds;
// One row per sub-kind of the parts required by the installation places under the object
// :CONSTROBJECT_ID (the object included), one statement over the parent index.
extern const QString RequiredPartSummary;
} // namespace ConstrObjectLists

// Columns and names the objects' code refers to.
namespace ConstrObjectFields {
inline const QString ConstrObjectId = QStringLiteral("CONSTROBJECT_ID");
inline const QString ConstrObjectName = QStringLiteral("CONSTROBJECT_NAME");
inline const QString ParentObjectId = QStringLiteral("PARENTOBJECT_ID");
inline const QString Notice = QStringLiteral("NOTICE");
inline const QString ConstrObjTypeId = QStringLiteral("CONSTROBJTYPE_ID");
inline const QString TypeName = QStringLiteral("L_ConstrObj_Type");
inline const QString Descr = QStringLiteral("DESCR");
inline const QString RequiredPartId = QStringLiteral("REQUIREDPART_ID");
inline const QString WareKindId = QStringLiteral("WAREKIND_ID");
inline const QString SubWareKindId = QStringLiteral("SUBWAREKIND_ID");
inline const QString RequiredQuantity = QStringLiteral("REQUIREDQUANTITY");
inline const QString CurrentQuantity = QStringLiteral("CURRENTQUANTITY");
inline const QString NeededQuantity = QStringLiteral("C_NEEDED_QUANTITY");
inline const QString SubWareKindName = QStringLiteral("L_SubWareKind");
inline const QString MeasureName = QStringLiteral("L_Measure");
inline const QString MeasureShortName = QStringLiteral("MEASURESHORTNAME");
inline const QString SumRequired = QStringLiteral("SUM_REQUIREDQUANTITY");
inline const QString SumCurrent = QStringLiteral("SUM_CURRENTQUANTITY");
inline const QString SumSubWareKind = QStringLiteral("L_SUBWAREKIND");
inline const QString SumMeasure = QStringLiteral("L_MEASURESHORTNAME");
} // namespace ConstrObjectFields
