#pragma once

#include "KV_DBGridEh.h"

#include <QList>

// The columns an application's lists are shown with, in the application window and in its
// selection window.

// The lines: position (count), ware, note, quantity, measure, price, the three sums (footers),
// tax percent and, with weight, the weight (footer sum); the note, price and tax editable.
QList<TColumnEh> DeliveryLineColumns(bool withWeight);
// The distribution: "Кол-во" (editable) and "Объект".
QList<TColumnEh> DeliveryDistributionColumns();
// The stock of the line's ware: "Количество" (footer sum), "Цена", "Склад".
QList<TColumnEh> DeliveryStockColumns();
