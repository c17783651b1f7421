/*
 * Describes the nomenclature's guide tables (groups, kinds, sub-kinds and wares) and the plain
 * lookup lists. Each description holds its dataset name, table, select statement, key field,
 * sequence and name field, plus the reference checks that are run against other tables. wareTable
 * builds each description once, in function-local statics on its first call, and hands out
 * references to them. Callers therefore share one description per table for the whole run.
 */
#include "WareTables.h"

namespace {

const QString FromNomenclature = QStringLiteral("номенклатурного справочника");

// Pairs a referring column and table with a ReferenceRefusal built from the name of the list where
// that reference lives.
GuideReferenceCheck check(const char *column, const char *table, const QString &from)
{
    return {QString::fromLatin1(column), QString::fromLatin1(table), ReferenceRefusal(from)};
}

GuideTableDef wareGroups()
{
    GuideTableDef def =
        DescribeGuideTable("dspWareGroup", "ZOLT.WAREGROUP",
                           QStringLiteral("select WAREGROUP_ID, WAREGROUPNAME, FASTCODE "
                                          "from ZOLT.WAREGROUP"),
                           "WAREGROUP_ID", "WAREGROUP_ID_SEQ", QStringLiteral("WAREGROUPNAME"));
    // Groups and kinds carry FastCode as their code field; sub-kinds and wares set none here.
    def.codeField = WareFields::FastCode;
    // A group is checked against the wares that refer to it by WareGroup_id.
    def.checks = {check("WareGroup_id", "WareType", FromNomenclature)};
    return def;
}

GuideTableDef wareKinds()
{
    GuideTableDef def =
        DescribeGuideTable("dspWareKind", "ZOLT.WAREKIND",
                           QStringLiteral("select WAREKIND_ID, WAREKIND_NAME, FASTCODE "
                                          "from ZOLT.WAREKIND"),
                           "WAREKIND_ID", "WareKind_ID_SEQ", QStringLiteral("WAREKIND_NAME"));
    def.codeField = WareFields::FastCode;
    // A kind is checked against two referring tables, the wares and the sub-kinds, each with its
    // own refusal text.
    def.checks = {check("WareKind_id", "WareType", FromNomenclature),
                  check("WareKind_id", "SubWareKind", QStringLiteral("Справочника подвидов"))};
    return def;
}

GuideTableDef subWareKinds()
{
    // A detail of the kinds: the parameter takes the current kind's key.
    GuideTableDef def = DescribeGuideTable(
        "dspSubWareKind", "ZOLT.SubWareKind",
        QStringLiteral("select SUBWAREKIND_ID, WAREKIND_ID, MEASURE_ID, DESCR from "
                       "ZOLT.SUBWAREKIND where WAREKIND_ID=:WAREKIND_ID order by DESCR"),
        "SUBWAREKIND_ID", "SubWareKind_Id_Seq", QStringLiteral("DESCR"));
    // A sub-kind is checked against the product compositions and the composition templates that
    // use it.
    def.checks = {check("SubWareKind_id", "RequiredPart", QStringLiteral("состава изделий")),
                  check("SubWareKind_id", "SW_PatternItem", QStringLiteral("шаблонов состава"))};
    return def;
}

GuideTableDef wareTypes()
{
    // Wares whose group, kind or measure row is missing are not listed. concat() leaves the
    // segment of a missing code empty ("1..3"), as the number always read.
    return DescribeGuideTable(
        "dspWareType", "ZOLT.WareType",
        QStringLiteral(
            "select W.WareType_Id, W.WareKind_Id, W.WareGroup_Id, W.Measure_Id, W.WareTypeName, "
            "W.Notice, W.FastCode, W.WareTypeMark, K.WareKind_Name, M.ShortName, "
            "G.WareGroupName, W.WEIGHT, W.WEIGHTMEASUREID, "
            "concat(G.FastCode, '.', K.FastCode, '.', W.FastCode)::varchar(122) "
            "as RO_WARETYPE_NO "
            "from ZOLT.WareType W, ZOLT.WareGroup G, ZOLT.WareKind K, ZOLT.Measure M "
            "where W.WareGroup_id = G.WareGroup_id and W.WareKind_id = K.WareKind_id "
            "and W.Measure_Id = M.Measure_Id"),
        "WARETYPE_ID", "WareType_Id_Seq", QStringLiteral("WARETYPENAME"));
}

} // namespace

const GuideTableDef &wareTable(WareTable table)
{
    // Function-local statics are built on the first call, thread-safely since C++11, and live
    // until exit, so the returned references stay valid.
    static const GuideTableDef groups = wareGroups();
    static const GuideTableDef kinds = wareKinds();
    static const GuideTableDef subKinds = subWareKinds();
    static const GuideTableDef wares = wareTypes();
    // WareType breaks out to the return after the switch; that return also serves any value
    // outside the listed enumerators, so the function always returns a reference.
    switch (table) {
    case WareTable::WareGroup:
        return groups;
    case WareTable::WareKind:
        return kinds;
    case WareTable::SubWareKind:
        return subKinds;
    case WareTable::WareType:
        break;
    }
    return wares;
}

namespace WareLists {

// The lookup lists give key and display columns ordered by the name they show; Measures also
// carries the full name and is ordered by it.
const QString GroupNames =
    QStringLiteral("select WAREGROUP_ID, WAREGROUPNAME from ZOLT.WAREGROUP order by WAREGROUPNAME");
const QString KindNames =
    QStringLiteral("select WAREKIND_ID, WAREKIND_NAME from ZOLT.WAREKIND order by WAREKIND_NAME");
const QString Measures = QStringLiteral(
    "select MEASURE_ID, SHORTNAME, MEASURENAME from ZOLT.MEASURE order by MEASURENAME");
const QString MeasureShortNames =
    QStringLiteral("select MEASURE_ID, SHORTNAME from ZOLT.MEASURE order by SHORTNAME");

} // namespace WareLists
