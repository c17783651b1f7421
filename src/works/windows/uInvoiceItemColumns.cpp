#include "uInvoiceItemColumns.h"

#include "uDocumentView.h"

QList<TColumnEh> InvoiceItemColumns()
{
    TColumnEh sum = DocColumn("C_SUM_VALUE", fvtSum, "Сумма");
    sum.FooterFormat = QStringLiteral("### ### ### ### ##0.##");
    return ReadOnlyColumns(
        {DocColumn("ITEM_NO", fvtCount, "п.№", "№ по порядку"),
         DocColumn("L_FULLWARETYPENAME", fvtNon, "Наименование", "Наименование товара"),
         DocColumn("QUANTITY", fvtNon, "Кол.", "Количество"),
         DocColumn("L_MEASURESHORTNAME", fvtNon, "Ед. изм.", "Единица измерения"),
         DocColumn("ITEMCOST", fvtNon, "Цена пост.", "Цена поставщика"),
         DocColumn("L_CUR_SHORT_NAME", fvtNon, "Вал."), sum,
         DocColumn("L_CONSTROBJECT_NAME", fvtNon, "Объект стр.", "Объект строительства"),
         DocColumn("NOTICE", fvtNon, "Примечание")});
}
