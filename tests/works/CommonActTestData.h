#pragma once

#include <QString>

// Summary acts over the month acts' fixture (MonthActFixture): the act 951 (February, site
// 803) gets a line of 1000.00 carried into the summary act (transport, 20 %, a 1 % deduction
// stored as 10.00) and one of 500.00 left out of it (materials, 0 %); the materials line 9521
// of the act 952 gets an equipment part of 30.00 beside its 50.00 of materials. The summary act
// 962 (number 5 of 20/03/2024, 20 %, the director 33) has gathered nothing and no sum yet. The
// company 1 (the working company of new acts) has the director 33.
inline const QString CommonActFixture = QStringLiteral(
    "update zolt.company set director_id = 33 where company_id = 1;"
    "insert into zolt.expenselst (expenselst_id, monthworkact_id, expensedescr_id, "
    "expenselstno, expensesum, tax_prc, taxsgn) values (9511, 951, 4, 1, 1000.00, 20, 1), "
    "(9512, 951, 1, 2, 500.00, 0, 0);"
    "insert into zolt.percdeductionlst (percdeductionlst_id, expenselst_id, "
    "percentdeduction_id, percdeduction_sum) values (95111, 9511, 11, 10.00);"
    "update zolt.monthworkact set doc_sum = 1510 where monthworkact_id = 951;"
    "insert into zolt.wareexpenselst (wareexpenselst_id, expenselst_id, waregroup_id, sumvalue) "
    "values (2, 9521, 2, 30.00);"
    "insert into zolt.commonworkact (commonworkact_id, director_id, customerperson_id, "
    "contractorperson_id, constrobject_id, wayofwork_id, kindofwork_id, customercomp_id, "
    "contractorcomp_id, doc_date, doc_no, doc_sum, tax_prc) values "
    "(962, 33, 31, 32, 803, 1, 1, 5, 1, date '2024-03-20', 5, null, 20);"
    "select setval('zolt.commonworkact_id_seq', 1000)");
