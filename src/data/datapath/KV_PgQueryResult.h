#pragma once

#include <QSqlRecord>
#include <QSqlResult>

struct pg_result;

// A statement's answer from libpq read through QSqlQuery: the values as the Qt driver gives
// them (numbers as int, qlonglong or double, dates as QDate ...), so a statement the session
// runs in one round trip reads as one the driver ran. Owns the result.
class KvPgQueryResult : public QSqlResult
{
public:
    KvPgQueryResult(const QSqlDriver *driver, pg_result *result);
    ~KvPgQueryResult() override;

protected:
    QVariant data(int field) override;
    bool isNull(int field) override;
    bool reset(const QString &) override { return false; }
    bool fetch(int row) override;
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(m_rows - 1); }
    int size() override { return isSelect() ? m_rows : -1; }
    int numRowsAffected() override { return m_affected; }
    QSqlRecord record() const override { return m_record; }

private:
    pg_result *m_result;
    int m_rows = 0;
    int m_affected = 0;
    QSqlRecord m_record;
};
