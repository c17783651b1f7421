#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// What one client did, unit of work by unit of work, in a text file of its own: one line per
// unit, "<outcome>\t<operation>\t<claim> <claim> ...". A claim names a row the unit writes or
// removes: "+table:key" (there after a commit, with "=quantity" when the unit set one),
// "-table:key" (gone after a commit), "^table:key" (a parent: the row goes when it goes).
//
// The outcome is exact about a commit that got no answer: "committed" only when the commit
// returned true, "failed" when the engine refused with the connection alive (nothing of the
// unit stays), "unknown" when the connection was lost on the way (all of it or nothing).
// "found" lines are written after signing in again, when the client looked the unit up.
enum class KvUnitOutcome { Committed, Failed, Unknown, Found, NotFound };

struct KvJournalLine
{
    KvUnitOutcome outcome = KvUnitOutcome::Failed;
    QString operation;
    QStringList claims;
    int client = 0;
};

class KvLoadJournal
{
public:
    bool open(const QString &fileName);
    // Written and flushed at once, so a client that dies leaves what it knew.
    void write(KvUnitOutcome outcome, const QString &operation, const QStringList &claims = {});
    // A summary line ("# ..."), read by the controller for the report.
    void note(const QString &text);

    static QList<KvJournalLine> read(const QString &fileName, int client, QStringList *notes);
    static QString outcomeName(KvUnitOutcome outcome);

private:
    QFile m_file;
};
