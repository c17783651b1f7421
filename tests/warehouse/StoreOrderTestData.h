#pragma once

#include <QString>

// Store orders over the nomenclature fixture (WareScratch): storage places 1 "Центральный
// склад" and 2 "Склад №2"; the own firm 1 and the supplier 5 with their codes; cards 301 (ware
// 101 at 2.50, 20 %, in store 2, number 7), 302 (ware 101 at 3.00, 0 %, store 1, number 8) and
// 303 (ware 103 at 100.00, 20 %, store 1, number 9); order 401 (number 11, card 301 × 10, card
// 303 × 2, with a protocol of two measurements on its first item) and order 402 (number 12,
// card 301 × 5, card 302 × 4). Stock and sums are stored as the program computes them.
inline const QString StoreOrderFixture = QStringLiteral(
    "insert into zolt.storageplace (storageplace_id, storename) values "
    "(1, 'Центральный склад'), (2, 'Склад №2');"
    "insert into zolt.company (company_id, company_name, unn, okpo) values "
    "(1, 'ООО \"Телесеть-Монтаж\"', '490123457', '2874512300'), "
    "(5, 'ЗАО \"Кабельные системы\"', '100245781', '3012457800');"
    "insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no, carddate, "
    "registrationprice, taxpercent, currentquantity, minquantity, cur_id, warestoretype_id, "
    "waregrade_id, warestructure_id, waredimension_id) values "
    "(301, 101, 2, 7, date '2024-01-10', 2.50, 20, 15, 0, 112, 0, 0, 0, 0), "
    "(302, 101, 1, 8, date '2024-01-12', 3.00, 0, 4, 0, 112, 0, 0, 0, 0), "
    "(303, 103, 1, 9, date '2024-01-10', 100.00, 20, 2, 0, 112, 0, 0, 0, 0);"
    "insert into zolt.storeorder (storeorder_id, storeorder_no, orderdate, supplier_id, "
    "storageplace_id, cur_id, relateddoc, notice, ordersum) values "
    "(401, 11, date '2024-01-10', 5, 1, 112, 'ТТН ГА 4120587', null, 225.00), "
    "(402, 12, date '2024-01-12', 5, 1, 112, 'ТТН ГБ 0071244', 'Пополнение запаса', 24.50);"
    "insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, item_no, warecard_id, "
    "quantity, purchaseprice, taxpercent) values "
    "(4011, 401, 1, 301, 10, 2.50, 20), (4012, 401, 2, 303, 2, 100.00, 20), "
    "(4021, 402, 1, 301, 5, 2.50, 20), (4022, 402, 2, 302, 4, 3.00, 0);"
    "insert into zolt.inqualityctrl (inqualityctrl_id, storeorder_id, storeorderitem_id, "
    "warekind_id, doc_no, doc_date) values (501, 401, 4011, 1, 1, date '2024-01-11');"
    "insert into zolt.inq_ctrl_item (in_q_ctrl_id, inqualityctrl_id, param1) values "
    "(601, 501, 500), (602, 501, 500);"
    "select setval('zolt.warecard_id_seq', 400);"
    "select setval('zolt.storeorder_id_seq', 500);"
    "select setval('zolt.storeorderitem_id_seq', 5000)");

// DEMO's working configuration: own firm 1, store 1, supplier 5, 20 %, the current month.
inline const QString DemoConfiguration = QStringLiteral(
    "insert into zolt.app_user (user_id, status_id, login_name, valid_to) "
    "values (7, 1, 'DEMO', date '4712-12-31');"
    "insert into zolt.main_cfg (cfg_id, user_id, work_date, company_id, storage_place_id, "
    "tax_percent, cur_id, periodfromtype, periodtotype, mainsupplier_id) "
    "values (1, 7, current_date, 1, 1, 20, 112, 1, 1, 5)");
