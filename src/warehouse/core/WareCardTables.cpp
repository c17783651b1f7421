#include "WareCardTables.h"

namespace WareCardLists {

const QString Cards = QStringLiteral(
    "select m.* from (select w.WARECARD_ID, w.WARETYPE_ID, w.WARESTORETYPE_ID, "
    "w.STORAGEPLACE_ID, w.WAREGRADE_ID, w.WARESTRUCTURE_ID, w.WAREDIMENSION_ID, w.CUR_ID, "
    "w.CARD_NO, w.CARDDATE, w.RACKCODE, w.CELLCODE, w.BARCODE, w.TAXPERCENT, w.NOTICE, "
    "w.MINQUANTITY, w.CURRENTQUANTITY, w.REGISTRATIONPRICE, "
    "Round(w.CURRENTQUANTITY * w.REGISTRATIONPRICE) as Current_Sum "
    "from ZOLT.WARECARD w where w.STORAGEPLACE_ID= :STORAGEPLACE_ID) m &where_str");

const QString ZeroFilterName = QStringLiteral("where_str");

// Only an empty card is hidden: a ware in stock is listed even when its sum rounds to 0.
const KvSqlFragment HideZeroBalances(" where m.CURRENTQUANTITY <> 0");

const QString StoragePlaces =
    QStringLiteral("select StoragePlace_Id, StoreName from ZOLT.StoragePlace order by StoreName");

const QString WareTypes = QStringLiteral(
    "select WARETYPE_ID, WAREKIND_ID, WAREGROUP_ID, MEASURE_ID, WARETYPENAME, FASTCODE, "
    "WARETYPEMARK, WAREKIND_NAME, MEASURESHORTNAME, WAREGROUPNAME, WARETYPE_NO, "
    "concat(WARETYPENAME, ' ', WARETYPEMARK)::varchar(61) as WareTypeFullName "
    "from ZOLT.V_WARETYPE order by WARETYPENAME");

// Texts are joined with concat(), so a missing basis, supplier or parent object leaves only
// its own part out. Every item that counts in the stock is listed: an order without supplier
// and an invoice without object too (outer joins), so the list adds up to the stock.
const QString Movements = QStringLiteral(
    "select m.* from ("
    "select I.Warecard_Id, 1 as OperationId, S.OrderDate as DocDate, "
    "'Приход'::varchar(6) as OperationDescr, "
    "concat('Док N', S.StoreOrder_No, ' от ', to_char(S.OrderDate, 'DD.MM.YYYY'), ' ', "
    "S.RelatedDoc, ' ', P.Company_Name)::varchar(201) as DocDescr, "
    "sum(I.Quantity) as In_Q, 0::numeric as Out_Q "
    "from ZOLT.StoreOrder S join ZOLT.StoreOrderItem I on S.StoreOrder_Id = I.StoreOrder_Id "
    "left join ZOLT.Company P on S.Supplier_Id = P.Company_Id "
    "where I.Warecard_Id = :Warecard_Id "
    "group by I.Warecard_Id, S.OrderDate, S.StoreOrder_No, S.RelatedDoc, P.Company_Name "
    "union all "
    "select II.Warecard_Id, 2 as OperationId, I.InvoiceDate as DocDate, "
    "'Расход'::varchar(6) as OperationDescr, "
    "concat('Док N', I.DocNo, ' от ', to_char(I.InvoiceDate, 'DD.MM.YYYY'), ' ', "
    "Co.ConstrObject_Name)::varchar(201) as DocDescr, "
    "0::numeric as In_Q, sum(II.Quantity) as Out_Q "
    "from ZOLT.ConstrObjInvoice I "
    "join ZOLT.ConstrObjInvoiceItem II on I.ConstrObjInvoice_Id = II.ConstrObjInvoice_Id "
    "left join (select CC.ConstrObject_Id, "
    "concat(CC.CONSTROBJECT_NAME, '  ', CP1.CONSTROBJECT_NAME) as ConstrObject_Name "
    "from ZOLT.CONSTROBJECT CC left join ZOLT.CONSTROBJECT CP1 "
    "on CC.PARENTOBJECT_ID = CP1.CONSTROBJECT_ID) Co on I.Constrobject_Id = Co.Constrobject_Id "
    "where II.Warecard_Id = :Warecard_Id "
    "group by II.Warecard_Id, I.InvoiceDate, I.DocNo, Co.ConstrObject_Name"
    ") m where m.Warecard_Id = :Warecard_Id order by m.DocDate, m.OperationId, m.DocDescr");

} // namespace WareCardLists
