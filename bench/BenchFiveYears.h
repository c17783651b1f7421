/*
 * Builds a large template database once and lets each benchmark copy it rather than refill its
 * own. makeFiveYears runs the fill script in a freshly made template, and createFromFiveYears
 * first checks whether the template is usable, rebuilding it only when it is missing or
 * unfinished, then copies it under the benchmark's own name. The fill script writes a stamp table
 * as its very last step, and that table is how an unfinished template is recognised. Both
 * functions use only the host and port of the database they are given.
 */
#pragma once

// Five years of a firm's data, made once into its own template database that the benchmarks
// copy: 5,000 wares on 100,000 cards, 100,000 store orders of 5 items (500,000 receipts),
// a system of 5,000 installation places (200 sites of 25) with 12 required parts each
// (60,000), 20,000 invoices of 15 items (300,000 issues); stock, issued quantities and sums
// as the program keeps them. The references are checked once at the end (dropped while
// filling and made again), not row by row.

#include "BenchDatabase.h"

#include <QElapsedTimer>

#include <cstdio>

// Name of the template database, which sits on the same server as every benchmark database.
const char *const FiveYearsTemplate = "korvel_bench_fiveyears";

// The foreign keys of the filled tables are saved in bench_keys and dropped first, so child rows
// can go in before their parents. For example, receipts and issues are inserted before the cards,
// because each card's currentquantity is its receipts minus its issues. Receipt ids are (o - 1) *
// 5 + i, so order 3, item 2 is row 12. An issue's part and place agree with its site v % 200: part
// id s*300 + r + 1, with r = (v*15 + i) % 300, belongs to place 1001 + s*25 + r/12. The keys are
// then restored from their saved definitions.
const char *const FiveYearsFill = R"SQL(
create temp table bench_keys as
select conrelid::regclass as tbl, conname, pg_get_constraintdef(oid) as def
from pg_constraint
where contype = 'f' and conrelid in ('zolt.warecard'::regclass, 'zolt.storeorder'::regclass,
    'zolt.storeorderitem'::regclass, 'zolt.requiredpart'::regclass,
    'zolt.constrobject'::regclass, 'zolt.constrobjinvoice'::regclass,
    'zolt.constrobjinvoiceitem'::regclass);
do $$
declare k record;
begin
    for k in select * from bench_keys loop
        execute format('alter table %s drop constraint %I', k.tbl, k.conname);
    end loop;
end $$;
insert into zolt.measure (measure_id, recalcfactor, shortname, measurename)
select g, 1, 'е' || g, 'единица ' || g from generate_series(1, 20) g;
insert into zolt.warekind (warekind_id, warekind_name, fastcode)
select g, 'Вид ' || g, g from generate_series(7, 40) g;
insert into zolt.subwarekind (subwarekind_id, warekind_id, measure_id, descr)
select g, (array[1, 6, 7, 8, 9, 10])[g % 6 + 1], g % 20 + 1, 'Подвид ' || g
from generate_series(1, 60) g;
insert into zolt.waretype (waretype_id, warekind_id, waregroup_id, measure_id, waretypename,
                           waretypemark, fastcode, weight, weightmeasureid)
select g, (array[1, 6, 7, 8, 9, 10])[g % 6 + 1], g % 2 + 1, g % 20 + 1,
       (array['Кабель', 'Усилитель', 'Разветвитель', 'Ответвитель', 'Разъем'])[g % 5 + 1]
           || ' ' || g, 'М-' || (g % 300), g, round((g % 100) * 0.37, 2), 0
from generate_series(1, 5000) g;
insert into zolt.storageplace (storageplace_id, storename)
select g, 'Склад ' || g from generate_series(1, 3) g;
insert into zolt.company (company_id, company_name, unn, okpo)
select g, 'Поставщик ' || g, lpad(g::text, 9, '1'), lpad(g::text, 10, '2')
from generate_series(1, 50) g;
insert into zolt.kindofwork (kindofwork_id, descr) values (1, 'Монтаж');
insert into zolt.wayofwork (wayofwork_id, descr) values (1, 'Подрядный');
insert into zolt.commission (commission_id) values (1);
insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, item_no, warecard_id,
       quantity, purchaseprice, taxpercent)
select (o - 1) * 5 + i, o, i, c, 20 + (o + i) % 40, round(1 + (c % 997) * 0.37, 2),
       (array[0, 10, 20])[c % 3 + 1]
from generate_series(1, 100000) o, generate_series(1, 5) i,
     lateral (select ((o::bigint * 5 + i) * 7919) % 100000 + 1 as c) card;
insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, constrobjinvoice_id,
       warecard_id, requiredpart_id, constrobject_id, quantity, itemcost)
select (v - 1) * 15 + i, v, ((v::bigint * 15 + i) * 104729) % 100000 + 1,
       (v % 200) * 300 + (v * 15 + i) % 300 + 1,
       1001 + (v % 200) * 25 + ((v * 15 + i) % 300) / 12, 1 + (v + i) % 5, 0
from generate_series(1, 20000) v, generate_series(1, 15) i;
insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no, carddate,
       registrationprice, taxpercent, currentquantity, minquantity, cur_id, warestoretype_id,
       waregrade_id, warestructure_id, waredimension_id)
select g, (g - 1) % 5000 + 1, g % 3 + 1, g, current_date - 1825 + g % 1825,
       round(1 + (g % 997) * 0.37, 2), (array[0, 10, 20])[g % 3 + 1],
       coalesce(r.q, 0) - coalesce(x.q, 0), 0, 112, 0, 0, 0, 0
from generate_series(1, 100000) g
left join (select warecard_id, sum(quantity) q from zolt.storeorderitem group by 1) r
       on r.warecard_id = g
left join (select warecard_id, sum(quantity) q from zolt.constrobjinvoiceitem group by 1) x
       on x.warecard_id = g;
insert into zolt.storeorder (storeorder_id, storeorder_no, orderdate, supplier_id,
       storageplace_id, cur_id, relateddoc, notice, ordersum)
select g, g, current_date - 1825 + g % 1826, g % 50 + 1, g % 3 + 1, 112, 'ТТН ' || g,
       case when g % 7 = 0 then 'Пополнение запаса' end, coalesce(s.q, 0)
from generate_series(1, 100000) g
left join (select storeorder_id, sum(quantity * purchaseprice) q from zolt.storeorderitem
           group by 1) s on s.storeorder_id = g;
insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id,
       constrobjtype_id) values (1, 'Система', null, 1), (2, 'Подсистема', 1, 1);
insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id,
       constrobjtype_id)
select g, 'Участок ' || g, 2, 2 from generate_series(3, 202) g;
insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id,
       constrobjtype_id)
select 1000 + g, 'Дом ' || lpad(g::text, 4, '0'), 3 + (g - 1) / 25, 3
from generate_series(1, 5000) g;
insert into zolt.requiredpart (requiredpart_id, warekind_id, subwarekind_id, constrobject_id,
       requiredquantity, currentquantity)
select p.id, s.warekind_id, s.subwarekind_id, p.o, 1000, coalesce(x.q, 0)
from (select (o - 1001) * 12 + k as id, o, (o + k * 7) % 60 + 1 as sub
      from generate_series(1001, 6000) o, generate_series(1, 12) k) p
join zolt.subwarekind s on s.subwarekind_id = p.sub
left join (select requiredpart_id, sum(quantity) q from zolt.constrobjinvoiceitem
           group by 1) x on x.requiredpart_id = p.id;
insert into zolt.constrobjinvoice (constrobjinvoice_id, invoicetype_id, constrobject_id,
       cur_id, customercomp_id, contractorcomp_id, wayofwork_id, kindofwork_id, commission_id,
       docno, invoicedate, invoicesum)
select g, 0, 3 + g % 200, 112, 2, 1, 1, 1, 1, g, current_date - 1825 + g % 1826, 0
from generate_series(1, 20000) g;
do $$
declare k record;
begin
    for k in select * from bench_keys loop
        execute format('alter table %s add constraint %I %s', k.tbl, k.conname, k.def);
    end loop;
end $$;
select setval('zolt.warecard_id_seq', 100000);
select setval('zolt.storeorder_id_seq', 100000);
select setval('zolt.storeorderitem_id_seq', 500000);
select setval('zolt.constrobjinvoiceitem_seq', 300000);
vacuum analyze zolt.warecard;
vacuum analyze zolt.storeorder;
vacuum analyze zolt.storeorderitem;
vacuum analyze zolt.constrobject;
vacuum analyze zolt.requiredpart;
vacuum analyze zolt.constrobjinvoice;
vacuum analyze zolt.constrobjinvoiceitem;
analyze zolt.waretype;
create table zolt.bench_fiveyears_made (made timestamp);
insert into zolt.bench_fiveyears_made values (now());
)SQL";

// Makes the template afresh; false with the reason printed when the fill failed.
inline bool makeFiveYears(const BenchDatabase &server)
{
    // Same server as the benchmark's database, but named after the template.
    const BenchDatabase made(server.host, server.port, FiveYearsTemplate);
    QElapsedTimer t;
    t.start();
    // create drops any earlier template with force before running the fill. ownerExec stops at the
    // first failing statement, so a failed fill never reaches the stamp table at the end of the
    // script.
    if (!made.create(FiveYearsFill))
        return false;
    // nsecsElapsed divided by 1e9 gives seconds; building the template is slow enough to report in
    // seconds rather than milliseconds.
    std::printf("five-year data set made in %.1f s\n", t.nsecsElapsed() / 1e9);
    return true;
}

// The benchmark's database as a copy of the five-year template, which is made first when
// it is missing or was left half made.
inline bool createFromFiveYears(const BenchDatabase &database)
{
    // Handle on the template only; the benchmark's own database is not touched until createFrom.
    const BenchDatabase made(database.host, database.port, FiveYearsTemplate);
    QVariant stamp;
    // A template that was never made fails exists(). A half-made one fails the select, because its
    // stamp table was never created. stamp stays invalid when the select returns no row, so each
    // of these three cases leads to a rebuild.
    if (!made.exists() || !made.exec(QStringLiteral("select made from zolt.bench_fiveyears_made"),
                                     &stamp) ||
        !stamp.isValid()) {
        // makeFiveYears reads only host and port from database, so passing the benchmark's
        // database still builds the template under FiveYearsTemplate.
        if (!makeFiveYears(database))
            return false;
    }
    // Reached with a finished template; the benchmark's earlier database is dropped and recreated
    // as a copy of it.
    return database.createFrom(FiveYearsTemplate);
}
