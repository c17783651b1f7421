#pragma once

#include "KV_db.h"
#include "TestDatabase.h"

#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <QVariant>

// A fresh database of its own (a clone of the schema template) with a session signed in as
// DEMO: one per test case that changes the nomenclature, so cases never see each other's rows.
class WareScratch
{
public:
    WareScratch() { QStandardPaths::setTestModeEnabled(true); }
    ~WareScratch()
    {
        // The session's server process ends a moment after the connection closes; the
        // database can only be dropped (by its owner) once it has.
        session.close();
        for (int i = 0; i < 200 && db.isValid() && count(StillConnected) > 0; ++i)
            QThread::msleep(10);
    }

    bool open(QString *error)
    {
        if (!db.isValid()) {
            *error = db.error();
            return false;
        }
        return session.open(db.params(), error) && exec(NomenclatureFixture);
    }

    // Fixture rows, written as the schema owner and committed.
    bool exec(const QString &sql)
    {
        QString error;
        if (sql.isEmpty() || db.execAsOwner(sql, &error))
            return true;
        qWarning("%s\n%s", qPrintable(error), qPrintable(sql));
        return false;
    }
    QVariant value(const QString &sql) const { return db.valueAsOwner(sql); }
    int count(const QString &sql) const { return value(sql).toInt(); }

    // Measures 1 (м) and 2 (шт); groups 1 "Материалы", 2 "Оборудование" (fixed) and 3
    // "Инструмент"; kinds 1 "Кабель", 6 "Усилитель" (fixed), 2 "Ответвитель" (only a
    // sub-kind) and 3 "Разветвитель" (nothing); sub-kinds of the cable: 11 required by an
    // object and a pattern, 12 in a pattern only, 13 unused; wares: two cables of group 1,
    // an amplifier of group 2 and a connector without kind code.
    static inline const QString NomenclatureFixture = QStringLiteral(
        "insert into zolt.measure (measure_id, recalcfactor, shortname, measurename) values "
        "(1, 1, 'м', 'метр'), (2, 1, 'шт', 'штука');"
        "insert into zolt.waregroup (waregroup_id, waregroupname, fastcode) values "
        "(3, 'Инструмент', 3);"
        "insert into zolt.warekind (warekind_id, warekind_name, fastcode) values "
        "(2, 'Ответвитель', 2), (3, 'Разветвитель', 3), (4, 'Соединитель', null);"
        "insert into zolt.subwarekind (subwarekind_id, warekind_id, measure_id, descr) values "
        "(11, 1, 1, 'Кабель магистральный'), (12, 1, 1, 'Кабель абонентский'), "
        "(13, 1, 1, 'Кабель лишний'), (21, 2, 2, 'Ответвитель абонентский');"
        "insert into zolt.constrobject (constrobject_id, constrobject_name) values (501, 'Дом 1');"
        "insert into zolt.requiredpart (requiredpart_id, warekind_id, subwarekind_id, "
        "constrobject_id) values (511, 1, 11, 501);"
        "insert into zolt.sw_pattern (sw_pattern_id) values (601);"
        "insert into zolt.sw_patternitem (sw_patternitem_id, sw_pattern_id, subwarekind_id, "
        "warekind_id) values (611, 601, 11, 1), (612, 601, 12, 1);"
        "insert into zolt.waretype (waretype_id, warekind_id, waregroup_id, measure_id, "
        "waretypename, waretypemark, notice, fastcode, weight, weightmeasureid) values "
        "(101, 1, 1, 1, 'Кабель коаксиальный', 'RG-11', 'Магистральный', 1, 0.12, 0), "
        "(102, 1, 1, 1, 'Кабель коаксиальный', 'RG-6', 'Абонентский', 4, 0.06, 0), "
        "(103, 6, 2, 2, 'Усилитель домовой', 'УД-30', null, 1, 0.85, 0), "
        "(104, 4, 1, 2, 'Разъем F', 'F-6', null, 7, 0.01, 0);"
        "select setval('zolt.waretype_id_seq', 200);"
        "select setval('zolt.measure_id_seq', 10);"
        "select setval('zolt.waregroup_id_seq', 10);"
        "select setval('zolt.warekind_id_seq', 10);"
        "select setval('zolt.subwarekind_id_seq', 12)");

    TestDatabase db;
    KvSession session;

private:
    static inline const QString StillConnected =
        QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                       "and pid <> pg_backend_pid()");
};
