#pragma once

#include <QString>

// Stock movements of 2003-2004 over the nomenclature fixture (WareScratch), for the stock
// reports. Order 400 (31/12/2003, 100.00) has no items. Cards:
// - 301 (ware 101 at 2.50, number 7): 10 received on 10/02/2004 (order 401), not moved since;
// - 302 (ware 102 at 3.00, number 8): 4 received on 15/01/2004 (order 402), all issued on
//   20/02/2004 (invoice 801);
// - 303 (ware 103 at 100.00, number 9): 2 and 3 received by two items of order 403 on
//   05/03/2004, 1 issued on the month's last day 31/03/2004 (invoice 802);
// - 304 (ware 101 at 3.50, number 10): 10 received on 01/04/2004 (order 404).
// Orders' sums 100.00, 25.00, 12.00, 500.00, 35.00; invoices' 12.00 and 100.00. Nothing moves
// in May 2004.
inline const QString StockBookFixture = QStringLiteral(
    "insert into zolt.storageplace (storageplace_id, storename) values (1, 'Центральный склад');"
    "insert into zolt.company (company_id, company_name) values "
    "(5, 'ЗАО \"Кабельные системы\"');"
    "insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no, "
    "registrationprice, taxpercent, currentquantity, cur_id) values "
    "(301, 101, 1, 7, 2.50, 20, 10, 112), (302, 102, 1, 8, 3.00, 20, 0, 112), "
    "(303, 103, 1, 9, 100.00, 20, 4, 112), (304, 101, 1, 10, 3.50, 20, 10, 112);"
    "insert into zolt.storeorder (storeorder_id, storeorder_no, orderdate, supplier_id, "
    "storageplace_id, cur_id, relateddoc, ordersum) values "
    "(400, 10, date '2003-12-31', 5, 1, 112, 'ТТН 10', 100.00), "
    "(401, 11, date '2004-02-10', 5, 1, 112, 'ТТН 11', 25.00), "
    "(402, 12, date '2004-01-15', 5, 1, 112, 'ТТН 12', 12.00), "
    "(403, 13, date '2004-03-05', 5, 1, 112, 'ТТН 13', 500.00), "
    "(404, 14, date '2004-04-01', 5, 1, 112, 'ТТН 14', 35.00);"
    "insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, item_no, warecard_id, "
    "quantity, purchaseprice, taxpercent) values "
    "(4011, 401, 1, 301, 10, 2.50, 20), (4021, 402, 1, 302, 4, 3.00, 20), "
    "(4031, 403, 1, 303, 2, 100.00, 20), (4032, 403, 2, 303, 3, 100.00, 20), "
    "(4041, 404, 1, 304, 10, 3.50, 20);"
    "insert into zolt.constrobjinvoice (constrobjinvoice_id, constrobject_id, cur_id, docno, "
    "invoicedate, invoicesum) values "
    "(801, 501, 112, 20, date '2004-02-20', 12.00), (802, 501, 112, 21, date '2004-03-31', "
    "100.00);"
    "insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, constrobjinvoice_id, "
    "warecard_id, constrobject_id, quantity, itemcost) values "
    "(8011, 801, 302, 501, 4, 3.00), (8021, 802, 303, 501, 1, 100.00)");
