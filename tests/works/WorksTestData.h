#pragma once

#include "WareTestData.h"

// A fresh database with the nomenclature's fixture (WareScratch) and composition patterns:
// groups 1 "Жилые дома" with subgroups 2 "Пятиэтажные" and 3 "Девятиэтажные", 4
// "Магистрали" and 5 "Оптика" at the top; pattern 601 "Старый" (group 4, two items of the
// cable: 611 and 612), 701 "Дом 5 эт." (group 2, note "Стояки по подъездам", items 711 to
// 713: 150.5 of sub-kind 11, 40 of 12 and 4 of 21) and 702 "Пустой" (group 3, no items).
// The sequences stand past the stored keys.
class WorksScratch : public WareScratch
{
public:
    bool open(QString *error) { return WareScratch::open(error) && exec(PatternFixture); }

    static inline const QString PatternFixture = QStringLiteral(
        "insert into zolt.patterngroup (patterngroup_id, descr, parentgroup_id) values "
        "(1, 'Жилые дома', null), (2, 'Пятиэтажные', 1), (3, 'Девятиэтажные', 1), "
        "(4, 'Магистрали', null), (5, 'Оптика', null);"
        "update zolt.sw_pattern set descr = 'Старый', patterngroup_id = 4 "
        "where sw_pattern_id = 601;"
        "update zolt.sw_patternitem set requiredquant = 10 where sw_pattern_id = 601;"
        "insert into zolt.sw_pattern (sw_pattern_id, descr, notice, patterngroup_id) values "
        "(701, 'Дом 5 эт.', 'Стояки по подъездам', 2), (702, 'Пустой', null, 3);"
        "insert into zolt.sw_patternitem (sw_patternitem_id, sw_pattern_id, subwarekind_id, "
        "warekind_id, requiredquant) values (711, 701, 11, 1, 150.5), (712, 701, 12, 1, 40), "
        "(713, 701, 21, 2, 4);"
        "select setval('zolt.patterngroup_id_seq', 10);"
        "select setval('zolt.sw_pattern_id_seq', 800);"
        "select setval('zolt.sw_patternitem_id_seq', 800)");

    // The items of a pattern as "sub-kind:kind:quantity", by key.
    QString items(int pattern) const
    {
        return value(QStringLiteral("select string_agg(concat(subwarekind_id, ':', warekind_id, "
                                    "':', requiredquant), ' ' order by sw_patternitem_id) from "
                                    "zolt.sw_patternitem where sw_pattern_id = %1")
                         .arg(pattern))
            .toString();
    }
};
