#include "ConstrObjectTables.h"

namespace {

GuideTableDef objects()
{
    // Row 0 stands for "no object chosen" in documents: it is not part of the tree.
    return DescribeGuideTable(
        "dspConstrObject", "ZOLT.ConstrObject",
        QStringLiteral("select CONSTROBJECT_ID, CONSTROBJECT_NAME, PARENTOBJECT_ID, "
                       "NOTICE, CONSTROBJTYPE_ID from ZOLT.CONSTROBJECT where "
                       "CONSTROBJECT_ID <> 0 order by CONSTROBJECT_NAME"),
        "CONSTROBJECT_ID", "ConstrObject_Id_SEQ", ConstrObjectFields::ConstrObjectName);
}

GuideTableDef requiredParts()
{
    // The parts of the current object, in the order of their sub-kinds' names.
    return DescribeGuideTable(
        "dspRequiredPart", "ZOLT.RequiredPart",
        QStringLiteral("select p.REQUIREDPART_ID, p.WAREKIND_ID, p.SUBWAREKIND_ID, "
                       "p.CONSTROBJECT_ID, p.REQUIREDQUANTITY, p.CURRENTQUANTITY, "
                       "p.NOTICE from ZOLT.RequiredPart p where p.CONSTROBJECT_ID = "
                       ":CONSTROBJECT_ID order by (select WK.Descr from "
                       "ZOLT.SubWareKind WK where WK.SubWareKind_Id = "
                       "p.SubWareKind_Id), p.REQUIREDPART_ID"),
        "REQUIREDPART_ID", "RequiredPart_Id_Seq", ConstrObjectFields::SubWareKindName);
}

} // namespace

const GuideTableDef &constrObjectTable(ConstrObjectTable table)
{
    static const GuideTableDef list = objects();
    static const GuideTableDef parts = requiredParts();
    return table == ConstrObjectTable::ConstrObject ? list : parts;
}

namespace ConstrObjectLists {

const QString ObjectTypes = QStringLiteral(
    "select CONSTROBJTYPE_ID, DESCR from ZOLT.CONSTROBJTYPE where CONSTROBJTYPE_ID <> 0 "
    "order by DESCR");
const QString SubWareKinds = QStringLiteral(
    "select sk.SubWareKind_Id, sk.WareKind_Id, sk.Descr, sk.Measure_Id, sk.MeasureShortName, "
    "sk.WareKind_Name from ZOLT.V_SubWareKind sk order by sk.DESCR");
const QString RequiredPartSummary = QStringLiteral(
    "with recursive sub (id, kind) as ("
    " select CONSTROBJECT_ID, CONSTROBJTYPE_ID from ZOLT.CONSTROBJECT"
    " where CONSTROBJECT_ID = :CONSTROBJECT_ID"
    " union select c.CONSTROBJECT_ID, c.CONSTROBJTYPE_ID from ZOLT.CONSTROBJECT c"
    " join sub on c.PARENTOBJECT_ID = sub.id), "
    // each place's parts through the object index ("offset 0" keeps the lookup per place,
    // so neither a section of a few places nor a whole system reads the table through),
    // summed before the names are joined
    "parts as (select RP.SubWareKind_Id, RP.WareKind_Id,"
    " sum(RP.REQUIREDQUANTITY) as req, sum(RP.CURRENTQUANTITY) as cur"
    " from sub cross join lateral (select p.SubWareKind_Id, p.WareKind_Id,"
    " p.REQUIREDQUANTITY, p.CURRENTQUANTITY from ZOLT.RequiredPart p"
    " where p.ConstrObject_Id = sub.id offset 0) RP"
    " where sub.kind = 3 group by RP.SubWareKind_Id, RP.WareKind_Id) "
    "select P.SubWareKind_Id, WK.Descr as L_SubWareKind, P.WareKind_Id,"
    " M.ShortName as L_MeasureShortName, P.req as SUM_REQUIREDQUANTITY,"
    " P.cur as SUM_CURRENTQUANTITY, P.req - P.cur as C_NEEDED_QUANTITY"
    " from parts P join ZOLT.SubWareKind WK on WK.SubWareKind_Id = P.SubWareKind_Id"
    " join ZOLT.MEASURE M on M.Measure_Id = WK.Measure_Id "
    "order by L_SubWareKind");

} // namespace ConstrObjectLists
