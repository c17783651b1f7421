/*
 * Builds the invoice items' column list on each call and passes it through ReadOnlyColumns. The
 * item number uses fvtCount, only the sum is a MoneyColumn, and every other column is a plain
 * DocColumn.
 */
#include "uInvoiceItemColumns.h"

#include "uDocumentView.h"

QList<TColumnEh> InvoiceItemColumns()
{
    return ReadOnlyColumns(
        {DocColumn("ITEM_NO", fvtCount, "п.№", "№ по порядку"),
         DocColumn("L_FULLWARETYPENAME", fvtNon, "Наименование", "Наименование товара"),
         DocColumn("QUANTITY", fvtNon, "Кол.", "Количество"),
         DocColumn("L_MEASURESHORTNAME", fvtNon, "Ед. изм.", "Единица измерения"),
         DocColumn("ITEMCOST", fvtNon, "Цена пост.", "Цена поставщика"),
         DocColumn("L_CUR_SHORT_NAME", fvtNon, "Вал."), MoneyColumn("C_SUM_VALUE", "Сумма"),
         DocColumn("L_CONSTROBJECT_NAME", fvtNon, "Объект стр.", "Объект строительства"),
         DocColumn("NOTICE", fvtNon, "Примечание")});
}
