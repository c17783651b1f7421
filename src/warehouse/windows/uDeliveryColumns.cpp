/*
 * Builds the column lists of an application's three grids from DocColumn, MoneyColumn and
 * TaxColumn, then passes them to EditableColumns with the field names that may be edited, or to
 * ReadOnlyColumns for the stock.
 */
#include "uDeliveryColumns.h"

#include "uDocumentView.h"

QList<TColumnEh> DeliveryLineColumns(bool withWeight)
{
    QList<TColumnEh> columns{DocColumn("ITEM_NO", fvtCount, "п.№", "№ по порядку"),
                             DocColumn("L_WareType", fvtNon, "Наименование", "Наименование товара"),
                             DocColumn("SHORTNOTICE", fvtNon, "Кр. примечание"),
                             DocColumn("RO_SUM_QUANTITY", fvtNon, "Кол.", "Количество"),
                             DocColumn("L_Measure", fvtNon, "Ед. изм.", "Единица измерения"),
                             DocColumn("WARECOST", fvtNon, "Цена", "Цена поставщика"),
                             MoneyColumn("C_SUM", "Сумма"),
                             MoneyColumn("C_TAX_SUM", "Сумма НДС"),
                             MoneyColumn("C_FULL_SUM", "Сумма с НДС"),
                             TaxColumn("TAX_PERC")};
    // The weight column goes last, after the tax percent, so the other columns keep their
    // positions whether or not weight is shown.
    if (withWeight)
        columns << DocColumn("RO_WEIGHT", fvtSum, "Вес");
    return EditableColumns(columns, {QStringLiteral("SHORTNOTICE"), QStringLiteral("WARECOST"),
                                     QStringLiteral("TAX_PERC")});
}

QList<TColumnEh> DeliveryDistributionColumns()
{
    // Of the two columns, only the quantity is listed as editable.
    return EditableColumns({DocColumn("WAREQUANTITY", fvtNon, "Кол-во", "Объект строительства"),
                            DocColumn("L_ConstObject", fvtNon, "Объект")},
                           {QStringLiteral("WAREQUANTITY")});
}

QList<TColumnEh> DeliveryStockColumns()
{
    return ReadOnlyColumns({DocColumn("CURRENTQUANTITY", fvtSum, "Количество"),
                            DocColumn("REGISTRATIONPRICE", fvtNon, "Цена"),
                            DocColumn("STORENAME", fvtNon, "Склад")});
}
