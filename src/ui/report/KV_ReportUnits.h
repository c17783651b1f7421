#pragma once

#include "KV_ReportSpool.h"

#include <QByteArray>

#include <vector>

// The expanded body of a report cut where a page may begin: runs of text outside tables,
// the start of each table outside other tables (its tag and header rows) and each of its
// body rows. The text is kept compressed; a unit knows where it lies in it.
class KvReportUnits
{
public:
    enum Kind { Text, TableStart, Row };
    struct Unit
    {
        qint64 position = 0;
        qsizetype length = 0;
        Kind kind = Text;
        int table = -1;     // a row: the unit that starts its table
        int headerRows = 0; // a table start: its rows repeated on each page
    };

    // Reads the body (UTF-8) piece by piece; pieces may cut a tag anywhere.
    void feed(const QByteArray &piece);
    // After the last piece.
    void finish();

    // What comes before the body's content (<html>, <head>, <body ...>).
    QByteArray prolog() const { return m_prolog; }
    int count() const { return int(m_units.size()); }
    const Unit &at(int unit) const { return m_units[size_t(unit)]; }
    QByteArray text(int unit) const;

private:
    void scan(bool last);
    void cut(qsizetype at, Kind next);

    KvReportSpool m_text;
    std::vector<Unit> m_units;
    QByteArray m_prolog;
    bool m_inProlog = true;

    // The scanner: text not yet cut into units, and where the open unit begins in it.
    QByteArray m_pending;
    qsizetype m_scanned = 0;
    Kind m_kind = Text;
    int m_depth = 0; // tables open
    bool m_inHead = false;
    int m_headerRows = 0; // of the open table start
    int m_table = -1;
};
