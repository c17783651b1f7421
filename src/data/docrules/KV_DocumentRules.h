#pragma once

#include "KV_Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class KvSession;
class TKV_ClientDataSet;

// The rules every document of the system shares (store orders, delivery applications,
// invoices, month and summary work acts), without widgets: how its lists save, how its date
// keeps it inside the working period, how its list is bound to the period, how stored sums
// are written and how a document is deleted with what depends on it.

// The saving rules of a document list (the documents or their items): typing does not start
// an edit, each post is applied and committed at once, each delete is applied, committed and
// (unless refetchAfterDelete is false) refetched, a close applies what is pending, refused
// rows are reported and undone.
void UseDocumentSaving(TKV_ClientDataSet &list, bool refetchAfterDelete = true);

// Before a document is posted: an empty date (or one before the zero date 30/12/1899) becomes
// today; a date after the end of the working period moves the end (PeriodTo) to it, so that
// the document stays in the list. Nothing while the list is not editing or inserting.
void KeepDocumentInPeriod(TKV_ClientDataSet &documents, const QString &dateField,
                          const QDate &today = QDate::currentDate());

// The period bounds a document list selects with, from PeriodFrom and PeriodTo: a period
// without a start (the quick period "Все") starts at the zero date, so the statement's
// "between" still finds every document.
QDate PeriodStartBound();
QDate PeriodEndBound();
// Binds the bounds to the list's parameters (":P_FROM" and ":P_TO", ":P_DATE_FROM" ...).
void BindPeriodParams(TKV_ClientDataSet &documents, const QString &fromParam,
                      const QString &toParam);
// The list binds the working period before every open and refetch, so a refetch after the
// period's end moved still finds the document that moved it (added to the list's BeforeOpen
// and BeforeRefresh handlers).
void UseDocumentPeriod(TKV_ClientDataSet &documents, const QString &fromParam,
                       const QString &toParam);
// The working period's caption (PeriodCaption; the zero date counts as no start).
QString WorkingPeriodCaption();

// One stored sum of a document and the value recomputed from its items.
struct KvStoredSum
{
    QString column;      // "OrderSum"
    KvDecimal value;     // the recomputed value, exact
    int columnScale = 2; // decimals the server keeps in the column
};

// Recomputes the sums of one row once the row is locked: fills sums from statements run now.
// An empty list leaves the row alone. False with *error when a statement failed.
using KvComputeSums = std::function<bool(QList<KvStoredSum> &sums, QString *error)>;

// The rule every stored derived value follows (document sums, issued quantities of required
// parts; the card's stock keeps the same rule in WareCardStock). Several users change items of
// one row at once; so, inside one unit of work:
//   1. the row is locked (FOR NO KEY UPDATE: others may still add items to it meanwhile, their
//      reference check takes a weaker lock);
//   2. compute runs: its statements start after the lock is held and each sees what was
//      committed before it started, so whoever recomputes a row last counts every item
//      committed by those who recomputed it before;
//   3. the sums are written only when one differs from what its column holds (an empty stored
//      value differs), in one statement.
// A row that no longer exists is left alone and compute does not run. table, keyColumn and
// the columns are the program's own names. False with *error when a statement failed (the
// stored values then stay as they were).
//
// Rows are locked in one order by every operation, so two users never wait on each other in
// a circle: ware cards first (several in ascending keys), then required parts (ascending),
// then the document the items belong to (invoice, store order, act).
bool WriteStoredSums(KvSession &session, const QString &table, const QString &keyColumn,
                     const QVariant &key, const KvComputeSums &compute,
                     QString *error = nullptr);

// Locks rows of a table (FOR NO KEY UPDATE) in ascending keys, each once; null keys skipped.
// For an operation that must hold several rows before it changes items (see the order above).
bool LockRowsInOrder(KvSession &session, const QString &table, const QString &keyColumn,
                     const QVariantList &keys, QString *error = nullptr);

// The keys of a ","-separated text (as string_agg gives them) in ascending order, each once:
// the order rows are locked and recomputed in. An empty text gives none.
QVariantList AscendingKeys(const QString &text);

// Recomputes one stored sum of a document row by WriteStoredSums: totalSql (the key bound
// once) answers the new value. A total that is no number is refused with
// "<what> не прочитана: <text>".
bool RecalcStoredSum(KvSession &session, const QString &totalSql, const QString &table,
                     const QString &keyColumn, const QVariant &key, const QString &sumColumn,
                     const QString &what, QString *error = nullptr);

// Deletes a document and what depends on it: runs the statements in order, each with the key
// bound to every "?" it holds, all in one unit of work (all or nothing); more may be done in
// the same unit by the caller before it commits. False with *error naming the failing
// statement's refusal; nothing is then deleted.
bool RunDeleteCascade(KvSession &session, const QStringList &statements, const QVariant &key,
                      QString *error = nullptr);

// The caption of a document window: on the list page the list caption, a blank and the period
// caption; on the document page the insert caption while a new document is being inserted,
// otherwise the document caption followed by its number.
QString DocumentWindowCaption(bool listPage, const QString &listCaption,
                              const QString &insertCaption, const QString &documentCaption,
                              bool inserting, const QString &number);

// A new document's default: key when a row of table (a name of the program's own, never a
// user's text) has it in keyColumn, else null. A database made without the demonstration
// data has none of the rows the defaults used to name; null leaves the choice to the user.
QVariant ExistingKey(KvSession &session, const QString &table, const QString &keyColumn,
                     const QVariant &key);
