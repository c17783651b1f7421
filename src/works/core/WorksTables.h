#pragma once

#include "GuideTables.h"

#include <QString>

// The composition patterns' tables as the guide rules read them: pattern groups, patterns
// and their items, each with its list statement, target table, key, name and the reference
// checks before a delete. Pure description; the rules are in PatternRules.h.

enum class WorksTable { PatternGroup, SWPattern, SWPatternItem };

const GuideTableDef &worksTable(WorksTable table);

// The read-only lists beside the patterns (key column first).
namespace WorksLists {
// Group keys and names: PATTERNGROUP_ID, DESCR (the patterns' group lookup).
extern const QString PatternGroupNames;
// Sub-kinds with their measure, by name: SUBWAREKIND_ID, WAREKIND_ID, DESCR, MEASURE_ID,
// MEASURESHORTNAME (the items' lookups).
extern const QString PatternSubWareKinds;
} // namespace WorksLists

// Columns and names the patterns' code refers to.
namespace WorksFields {
inline const QString PatternGroupId = QStringLiteral("PATTERNGROUP_ID");
inline const QString ParentGroupId = QStringLiteral("PARENTGROUP_ID");
inline const QString Descr = QStringLiteral("DESCR");
inline const QString Notice = QStringLiteral("NOTICE");
inline const QString SWPatternId = QStringLiteral("SW_PATTERN_ID");
inline const QString SWPatternItemId = QStringLiteral("SW_PATTERNITEM_ID");
inline const QString SubWareKindId = QStringLiteral("SUBWAREKIND_ID");
inline const QString WareKindId = QStringLiteral("WAREKIND_ID");
inline const QString RequiredQuant = QStringLiteral("REQUIREDQUANT");
inline const QString MeasureShortName = QStringLiteral("MEASURESHORTNAME");
inline const QString GroupName = QStringLiteral("L_Group");
inline const QString SubWareKindName = QStringLiteral("L_SubWareKind");
inline const QString MeasureName = QStringLiteral("L_Measure");
} // namespace WorksFields
