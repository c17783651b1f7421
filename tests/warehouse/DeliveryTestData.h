#pragma once

#include <QString>

// Delivery applications over the store orders' fixture (StoreOrderFixture): the objects 701
// "Сеть" (system) > 702 "Участок" (site) > the places 703 "Дом 1" and 704 "Дом 2"; the
// required parts 711 (703, cable sub-kind 11: 10 to install, 4 issued) and 712 (704, sub-kind
// 12: 4 to install, 10 issued); the recipient 8; application 801 (number 5, open, no lines)
// and application 802 (number 6 of 20/01/2024, supplier 5, open) with the lines 821 (ware 101
// at 2.50, 20 %, no note: 6 for 703 and 4 for 704), 822 (ware 103 at 100.00, 20 %, "Срочно":
// 2 for 703) and 823 (ware 102 at 1.25, 10 %, "Д'Артаньян": 8 for 704); its sums stored
// (DOC_SUM 235.00, TAX_SUM 46.00).
inline const QString DeliveryFixture = QStringLiteral(
    "insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id, "
    "constrobjtype_id) values (701, 'Сеть', null, 1), (702, 'Участок', 701, 2), "
    "(703, 'Дом 1', 702, 3), (704, 'Дом 2', 702, 3);"
    "insert into zolt.requiredpart (requiredpart_id, warekind_id, subwarekind_id, "
    "constrobject_id, requiredquantity, currentquantity) values "
    "(711, 1, 11, 703, 10, 4), (712, 1, 12, 704, 4, 10);"
    "insert into zolt.personnel (person_id, persname, dutypost) values "
    "(8, 'Петров П.П.', 'Кладовщик');"
    "insert into zolt.deliveryapplication (deliveryapplication_id, doc_no, doc_date, "
    "supplier_id, cur_id, person_id, state_sgn, add_doc_no, add_doc_info, doc_sum, tax_sum) "
    "values (801, 5, date '2024-01-18', 5, 112, 8, 1, null, null, 0, 0), "
    "(802, 6, date '2024-01-20', 5, 112, 8, 1, 'ГА 4120587', 'п/п № 41', 235.00, 46.00);"
    "insert into zolt.deliveryapplst (deliveryapplst_id, deliveryapplication_id, waretype_id, "
    "warecost, tax_perc, shortnotice) values (821, 802, 101, 2.50, 20, null), "
    "(822, 802, 103, 100.00, 20, 'Срочно'), (823, 802, 102, 1.25, 10, 'Д''Артаньян');"
    "insert into zolt.deliveryappbyconstrobj (deliveryapplst_id, constrobject_id, "
    "warequantity) values (821, 703, 6), (821, 704, 4), (822, 703, 2), (823, 704, 8);"
    "select setval('zolt.deliveryapplication_id_seq', 900);"
    "select setval('zolt.deliveryapplst_id_seq', 900)");
