#pragma once

#include "StoreOrderTestData.h"
#include "WorksTestData.h"

// Construction objects over the patterns and store orders (WorksScratch, StoreOrderFixture):
//
//   1000 "Север" (system, type 1)
//     1100 "Магистраль А" (type 4 "Подсистема")
//       1110 "Участок 1" (type 2): places 1111 "Дом 5", 1112 "Дом 7", 1113 "Киоск" (type 3)
//       1120 "Участок 2" (type 2, no places; invoice 802 is written to it)
//   1200 "Резерв" (system, no children)
//   1300 (system without name) > 1310 "Ветка" (type 4) > 1311 "Участок 3" (type 2)
//
// Sub-kind 61 "Усилитель домовой" of the amplifier. Required parts: 1201 (1111, cable 11,
// 10 to install, issued unknown), 1202 (1111, amplifier 61, 2, issued 0), 1203 (1112, cable 12,
// 5, issued 2). Invoice 801 to 1110 (sum 113.50): 8011 card 301 × 3 at 2.50 for 1201, 8012
// card 303 × 1 at 100.00 for 1202, 8013 card 302 × 2 at 3.00 for 1203; card stock stored
// after it (301: 12, 302: 2, 303: 1). Month acts 901 (1111: line 9011 with deduction 90111
// and ware split 90112) and 902 (1112: line 9021, deduction 90211, split 90212); summary acts
// 951 (1111: gathers 901, additional expense 9512) and 952 (1112: gathers 902, expense
// 9522). Delivery application 970, line 971 distributed to 1111 and 1112. Subtree lists:
// user 1 holds 1111 and 1112, user 2 holds 1111.
inline const QString ConstrObjectFixture = QStringLiteral(
    "insert into zolt.constrobjtype (constrobjtype_id, descr) values (4, 'Подсистема');"
    "insert into zolt.subwarekind (subwarekind_id, warekind_id, measure_id, descr) values "
    "(61, 6, 2, 'Усилитель домовой');"
    "insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id, "
    "notice, constrobjtype_id) values "
    "(1000, 'Север', null, null, 1), (1100, 'Магистраль А', 1000, null, 4), "
    "(1110, 'Участок 1', 1100, 'Первая очередь', 2), (1111, 'Дом 5', 1110, null, 3), "
    "(1112, 'Дом 7', 1110, null, 3), (1113, 'Киоск', 1110, null, 3), "
    "(1120, 'Участок 2', 1100, null, 2), (1200, 'Резерв', null, null, 1), "
    "(1300, null, null, null, 1), (1310, 'Ветка', 1300, null, 4), "
    "(1311, 'Участок 3', 1310, null, 2);"
    "insert into zolt.requiredpart (requiredpart_id, warekind_id, subwarekind_id, "
    "constrobject_id, requiredquantity, currentquantity) values "
    "(1201, 1, 11, 1111, 10, null), (1202, 6, 61, 1111, 2, 0), (1203, 1, 12, 1112, 5, 2);"
    "insert into zolt.constrobjinvoice (constrobjinvoice_id, invoicetype_id, constrobject_id, "
    "cur_id, docno, invoicedate, invoicesum) values "
    "(801, 0, 1110, 112, 1, date '2024-02-01', 113.50), "
    "(802, 0, 1120, 112, 2, date '2024-02-02', 0);"
    "insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, constrobjinvoice_id, "
    "warecard_id, requiredpart_id, constrobject_id, quantity, itemcost, notice) values "
    "(8011, 801, 301, 1201, 1111, 3, 2.50, null), (8012, 801, 303, 1202, 1111, 1, 100, null), "
    "(8013, 801, 302, 1203, 1112, 2, 3.00, null);"
    "update zolt.warecard set currentquantity = case warecard_id when 301 then 12 "
    "when 302 then 2 else 1 end;"
    "insert into zolt.monthworkact (monthworkact_id, constrobject_id, act_date, period_date, "
    "docno, doc_sum, tax_prc) values "
    "(901, 1111, date '2024-02-29', date '2024-02-01', 1, 1010, 20), "
    "(902, 1112, date '2024-02-29', date '2024-02-01', 2, 505, 20);"
    "insert into zolt.expenselst (expenselst_id, monthworkact_id, expensedescr_id, "
    "expenselstno, expensesum, tax_prc, taxsgn) values "
    "(9011, 901, null, 1, 1000, 20, 1), (9021, 902, null, 1, 500, 20, 1);"
    "insert into zolt.percdeductionlst (percdeductionlst_id, expenselst_id, "
    "percentdeduction_id, percdeduction_sum) values (90111, 9011, null, 10), "
    "(90211, 9021, null, 5);"
    "insert into zolt.wareexpenselst (wareexpenselst_id, expenselst_id, waregroup_id, "
    "sumvalue) values (90112, 9011, 1, 107.50), (90212, 9021, 1, 6);"
    "insert into zolt.commonworkact (commonworkact_id, constrobject_id, doc_date, doc_no, "
    "doc_sum, tax_prc) values (951, 1111, date '2024-03-05', 1, 1010, 20), "
    "(952, 1112, date '2024-03-05', 2, 505, 20);"
    "insert into zolt.commonworkactitem (commonworkactitem_id, commonworkact_id, "
    "monthworkact_id) values (9511, 951, 901), (9521, 952, 902);"
    "insert into zolt.addexpence (addexpence_id, commonworkact_id, expensedescr_id, "
    "addexpencesum, equipsgn) values (9512, 951, null, 50, 0), (9522, 952, null, 70, 1);"
    "insert into zolt.deliveryapplication (deliveryapplication_id) values (970);"
    "insert into zolt.deliveryapplst (deliveryapplst_id, deliveryapplication_id, waretype_id) "
    "values (971, 970, 101);"
    "insert into zolt.deliveryappbyconstrobj (deliveryapplst_id, constrobject_id, "
    "warequantity) values (971, 1111, 20), (971, 1112, 5);"
    "insert into zolt.tmp_constrobjlst (constrobject_id, user_id) values "
    "(1111, 1), (1112, 1), (1111, 2);"
    "select setval('zolt.constrobject_id_seq', 2000);"
    "select setval('zolt.requiredpart_id_seq', 2000)");

class ObjectScratch : public WorksScratch
{
public:
    bool open(QString *error)
    {
        return WorksScratch::open(error) && exec(StoreOrderFixture) && exec(ConstrObjectFixture);
    }

    // The keys of a statement's rows, "k1,k2" in order.
    QString keys(const QString &sql) const
    {
        return value(QStringLiteral("select coalesce(string_agg(k::text, ',' order by k), '') "
                                    "from (%1) x(k)")
                         .arg(sql))
            .toString();
    }

    // A user's subtree list.
    QString subtreeList(int user) const
    {
        return keys(QStringLiteral("select constrobject_id from zolt.tmp_constrobjlst "
                                   "where user_id = %1")
                        .arg(user));
    }
};
