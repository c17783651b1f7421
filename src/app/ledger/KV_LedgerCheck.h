#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class KvSession;

// The ledger check an administrator runs after a crash or a restore. The stored figures the
// program keeps beside the item tables (a card's stock, the sums of store orders, invoices and
// delivery applications, the issued quantity of a required part, the deductions and the sums
// of month acts, the sums of summary acts) are recomputed by the very operations that keep
// them while users work, inside one unit of work; every figure that moved is a difference.
// Without fix the unit is rolled back and nothing changes; with fix it is committed. Numbers
// of documents and cards are checked for duplicates (they are only reported: which of two
// documents keeps its number is for a person to decide).

struct KvLedgerDifference
{
    QString document; // "Карточка № 12", "Накладная № 7 от 05/03/2004", ...
    QString figure;   // "остаток", "сумма", ...
    QString stored;
    QString computed;
};

struct KvLedgerResult
{
    bool ok = false; // the check ran to its end (and, with fix, the unit committed)
    QString error;   // why it did not
    QList<KvLedgerDifference> differences;
    QStringList duplicates; // "Накладная № 7 повторяется: CONSTROBJINVOICE_ID 1, 9"
    bool fixed = false;     // the differences were written
    bool clean() const { return differences.isEmpty() && duplicates.isEmpty(); }
};

// Runs the check on the session (the schema owner's or a user's with the right to write the
// figures). fix: commit the recomputed figures.
KvLedgerResult CheckLedger(KvSession &session, bool fix);

// "Карточка № 12: остаток хранится 5, по строкам 7".
QString LedgerDifferenceText(const KvLedgerDifference &difference);
