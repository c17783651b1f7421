#pragma once

#include "LoadJournal.h"
#include "LoadSetup.h"

#include <QString>
#include <QTextStream>

class KvSession;

// The check after the run, from the database alone and the clients' journals: one line per
// invariant ("ok: ..." or "FAIL: ...: why") and the closing "N passed, N failed" line.
// storedValuesFile: the stored-sum statements shared with the database tool's test.
class KvLoadCheck
{
public:
    KvLoadCheck(KvSession &session, const KvLoadSetup &setup, QTextStream &out)
        : m_session(session), m_setup(setup), m_out(out)
    {}

    void storedValues(const QString &storedValuesFile);
    void uniqueNumbers();
    void gatheredOnce();
    void applicationsBecameOneOrder();
    void journals(const QList<KvJournalLine> &lines);
    // Prints the closing line; the number of failures.
    int finish();

private:
    void result(const QString &what, const QString &failure);
    qint64 count(const QString &sql, const QVariantList &values = {}, bool *ok = nullptr);
    // Whether the row a claim names is there, and its quantity when it has one.
    bool present(const QString &entity, QString *quantity);

    KvSession &m_session;
    const KvLoadSetup &m_setup;
    QTextStream &m_out;
    int m_passed = 0;
    int m_failed = 0;
};
