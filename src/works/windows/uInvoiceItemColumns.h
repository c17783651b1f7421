#pragma once

#include "KV_DBGridEh.h"

#include <QList>

// The columns an invoice's items are shown with, read-only, in the invoice window and in its
// selection window: number, ware, quantity, measure, price, currency, sum (footer), object,
// note.
QList<TColumnEh> InvoiceItemColumns();
