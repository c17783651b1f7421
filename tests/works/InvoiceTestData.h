#pragma once

#include <QString>

// Invoices over the store orders' fixture (StoreOrderFixture): kind and way of work 1,
// commission 1; the object tree 801 "Сеть КТВ г. Гомеля" (system) > 802 "Советский район"
// (subsystem, type 4) > 803 "ул. Советская" (the site, type 2) > the places 804 "Дом
// Советская 11" and 805 "Магистраль ул. Советская" (type 3); the parts 811 (place 804, cable
// sub-kind 11, 10 required) and 812 (place 805, sub-kind 12, 30 required); card 304 (ware
// 102 at 1.25, 20 %, store 1, number 10) holding 10 from order 403; invoice 901 (number 5,
// site 803, no items) and invoice 902 (number 6, no object yet).
inline const QString InvoiceFixture = QStringLiteral(
    "insert into zolt.kindofwork (kindofwork_id, descr) values (1, 'Монтаж сетей');"
    "insert into zolt.wayofwork (wayofwork_id, descr) values (1, 'Подрядный');"
    "insert into zolt.personnel (person_id, company_id, persname) values "
    "(31, 1, 'Ковалев А.П.'), (32, 1, 'Лапицкая Е.В.'), (33, 1, 'Мороз И.С.');"
    "insert into zolt.commission (commission_id, person1_id, person2_id, person3_id) values "
    "(1, 31, 32, 33);"
    "insert into zolt.constrobjtype (constrobjtype_id, descr) values (4, 'Подсистема');"
    "insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id, "
    "constrobjtype_id) values (801, 'Сеть КТВ г. Гомеля', null, 1), "
    "(802, 'Советский район', 801, 4), (803, 'ул. Советская', 802, 2), "
    "(804, 'Дом Советская 11', 803, 3), (805, 'Магистраль ул. Советская', 803, 3);"
    "insert into zolt.requiredpart (requiredpart_id, warekind_id, subwarekind_id, "
    "constrobject_id, requiredquantity, currentquantity) values "
    "(811, 1, 11, 804, 10, 0), (812, 1, 12, 805, 30, 0);"
    "insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no, carddate, "
    "registrationprice, taxpercent, currentquantity, minquantity, cur_id, warestoretype_id, "
    "waregrade_id, warestructure_id, waredimension_id) values "
    "(304, 102, 1, 10, date '2024-01-15', 1.25, 20, 10, 0, 112, 0, 0, 0, 0);"
    "insert into zolt.storeorder (storeorder_id, storeorder_no, orderdate, supplier_id, "
    "storageplace_id, cur_id, ordersum) values (403, 13, date '2024-01-15', 5, 1, 112, 12.50);"
    "insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, item_no, warecard_id, "
    "quantity, purchaseprice, taxpercent) values (4031, 403, 1, 304, 10, 1.25, 20);"
    "insert into zolt.constrobjinvoice (constrobjinvoice_id, invoicetype_id, constrobject_id, "
    "cur_id, customercomp_id, contractorcomp_id, wayofwork_id, kindofwork_id, commission_id, "
    "docno, invoicedate, notice, invoicesum) values "
    "(901, 0, 803, 112, 5, 1, 1, 1, 1, 5, date '2024-02-01', 'Монтаж: ул. Советская', 0), "
    "(902, 0, 0, 112, 5, 1, 1, 1, 1, 6, date '2024-02-02', null, 0);"
    "select setval('zolt.constrobject_id_seq', 900);"
    "select setval('zolt.requiredpart_id_seq', 900);"
    "select setval('zolt.constrobjinvoice_id_seq', 1000);"
    "select setval('zolt.constrobjinvoiceitem_seq', 2000)");
