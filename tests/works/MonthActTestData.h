#pragma once

#include <QString>

// Month acts over the invoices' fixture (InvoiceFixture): deductions 11 "Плановые
// накопления" (1 %) and 12 "Прочие отчисления" (12.5 %) besides the fixed 1 (34 %) and 2
// (0.6 %); in February 2024 invoice 901 issued to the site 803's places 4 of card 301 (group
// 1, 2.50) and 3 of card 304 (group 1, 1.25) to 804 and 1 of card 303 (group 2, 100.00) to
// 805, and in March invoice 903 another 2 of card 301 to 804. Acts on the site 803: 951
// (number 3, February, no lines, the company 5 as customer and 1 as contractor with their
// representatives 31 and 32), 952 (number 4, January, a materials line 9521 of 50.00 with a
// split row and a 1 % deduction) and 953 (number 5, January, a line of 70.00) which the
// summary act 961 (number 4 of 10/03/2024) has gathered.
inline const QString MonthActFixture = QStringLiteral(
    "insert into zolt.percentdeduction (percentdeduction_id, descr, mainpercent) values "
    "(11, 'Плановые накопления', 1), (12, 'Прочие отчисления', 12.5);"
    "insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, constrobjinvoice_id, "
    "warecard_id, constrobject_id, quantity, itemcost) values "
    "(9011, 901, 301, 804, 4, 2.50), (9012, 901, 304, 804, 3, 1.25), "
    "(9013, 901, 303, 805, 1, 100.00);"
    "insert into zolt.constrobjinvoice (constrobjinvoice_id, invoicetype_id, constrobject_id, "
    "cur_id, docno, invoicedate, invoicesum) values (903, 0, 803, 112, 7, date '2024-03-05', 5);"
    "insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, constrobjinvoice_id, "
    "warecard_id, constrobject_id, quantity, itemcost) values (9031, 903, 301, 804, 2, 2.50);"
    "update zolt.constrobjinvoice set invoicesum = 113.75 where constrobjinvoice_id = 901;"
    "insert into zolt.monthworkact (monthworkact_id, kindofwork_id, wayofwork_id, "
    "constrobject_id, customercomp_id, contractorcomp_id, customerperson_id, "
    "contractorperson_id, act_date, period_date, docno, doc_sum, tax_prc) values "
    "(951, 1, 1, 803, 5, 1, 31, 32, date '2024-02-28', date '2024-02-01', 3, null, 20), "
    "(952, 1, 1, 803, 5, 1, 31, 32, date '2024-01-31', date '2024-01-01', 4, 50.00, 20), "
    "(953, 1, 1, 803, 5, 1, 31, 32, date '2024-01-31', date '2024-01-01', 5, 70.00, 20);"
    "insert into zolt.expenselst (expenselst_id, monthworkact_id, expensedescr_id, "
    "expenselstno, expensesum, tax_prc, taxsgn) values (9521, 952, 1, 1, 50.00, 20, 1), "
    "(9531, 953, 2, 1, 70.00, 20, 1);"
    "insert into zolt.wareexpenselst (wareexpenselst_id, expenselst_id, waregroup_id, sumvalue) "
    "values (1, 9521, 1, 50.00);"
    "insert into zolt.percdeductionlst (percdeductionlst_id, expenselst_id, "
    "percentdeduction_id, percdeduction_sum) values (95211, 9521, 11, 0.50);"
    "insert into zolt.commonworkact (commonworkact_id, constrobject_id, doc_date, doc_no, "
    "doc_sum, tax_prc) values (961, 803, date '2024-03-10', 4, 70.00, 20);"
    "insert into zolt.commonworkactitem (commonworkactitem_id, commonworkact_id, "
    "monthworkact_id) values (9611, 961, 953);"
    "select setval('zolt.monthworkact_id_seq', 1000);"
    "select setval('zolt.expenselst_id_seq', 10000);"
    "select setval('zolt.percdeductionlst_id_seq', 100000)");
