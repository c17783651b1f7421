/*
 * Describes the three pattern tables once each. Functions fill a GuideTableDef with the list
 * statement, target table, key column, key sequence and name field, and add delete checks for
 * groups and patterns. worksTable hands out constant references to these descriptions, which are
 * built together on its first call and kept for the program's life. Two read-only list statements
 * sit beside them.
 */
#include "WorksTables.h"

namespace {

GuideTableDef patternGroups()
{
    GuideTableDef def = DescribeGuideTable(
        "dspPatternGroup", "ZOLT.PatternGroup",
        QStringLiteral("select PATTERNGROUP_ID, DESCR, PARENTGROUP_ID from ZOLT.PATTERNGROUP"),
        "PATTERNGROUP_ID", "PatternGroup_Id_Seq", WorksFields::Descr);
    // A group with subgroups is not offered for deleting; the second check keeps the rule
    // when another user has just added one.
    def.checks = {{QStringLiteral("PatternGroup_id"), QStringLiteral("SW_Pattern"),
                   ReferenceRefusal(QStringLiteral("справочника шаблонов"))},
                  {QStringLiteral("ParentGroup_id"), QStringLiteral("PatternGroup"),
                   QStringLiteral("\" удалить нельзя, т.к. в группе есть подгруппы")}};
    return def;
}

GuideTableDef patterns()
{
    GuideTableDef def =
        DescribeGuideTable("dspSW_Pattern", "ZOLT.SW_Pattern",
                           QStringLiteral("select SW_PATTERN_ID, DESCR, NOTICE, "
                                          "PATTERNGROUP_ID from ZOLT.SW_PATTERN order by DESCR"),
                           "SW_PATTERN_ID", "SW_Pattern_Id_Seq", WorksFields::Descr);
    // As with the groups, a pattern still referenced from SW_PatternItem is refused a delete, with
    // the quoted refusal text.
    def.checks = {{QStringLiteral("SW_Pattern_id"), QStringLiteral("SW_PatternItem"),
                   QStringLiteral("\" удалить нельзя, т.к. есть подчиненные записи состава")}};
    return def;
}

// Items take their display name from the lookup field L_SubWareKind, not a stored column, and
// carry WAREKIND_ID beside SUBWAREKIND_ID.
GuideTableDef patternItems()
{
    // A detail of the patterns: the parameter takes the current pattern's key.
    return DescribeGuideTable(
        "dspSW_PatternItem", "ZOLT.SW_PatternItem",
        QStringLiteral("select s.SW_PATTERNITEM_ID, s.SW_PATTERN_ID, "
                       "s.SUBWAREKIND_ID, s.WAREKIND_ID, s.REQUIREDQUANT from "
                       "ZOLT.SW_PATTERNITEM s where s.SW_PATTERN_ID = :SW_PATTERN_ID"),
        "SW_PATTERNITEM_ID", "SW_PatternItem_Id_Seq", WorksFields::SubWareKindName);
}

} // namespace

const GuideTableDef &worksTable(WorksTable table)
{
    // The function-local statics are built once, on the first call, all three at once whichever
    // table is asked for.
    static const GuideTableDef groups = patternGroups();
    static const GuideTableDef list = patterns();
    static const GuideTableDef items = patternItems();
    switch (table) {
    case WorksTable::PatternGroup:
        return groups;
    case WorksTable::SWPattern:
        return list;
    case WorksTable::SWPatternItem:
        // Both the items case and any value outside the enum end at the items description.
        break;
    }
    return items;
}

namespace WorksLists {

const QString PatternGroupNames =
    QStringLiteral("select PATTERNGROUP_ID, DESCR from ZOLT.PATTERNGROUP");
// This is an inner join with MEASURE, so a sub-kind whose MEASURE_ID has no measure row is left
// out of the list.
const QString PatternSubWareKinds =
    QStringLiteral("select sk.SUBWAREKIND_ID, sk.WAREKIND_ID, sk.DESCR, sk.MEASURE_ID, "
                   "m.SHORTNAME as MeasureShortName from ZOLT.SUBWAREKIND sk, ZOLT.MEASURE m "
                   "where sk.MEASURE_ID = m.MEASURE_ID order by sk.DESCR");

} // namespace WorksLists
