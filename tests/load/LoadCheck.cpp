/*
 * Checks a finished load run against the database and the clients' journals, printing one ok or
 * FAIL line per check through result and keeping the pass and fail tallies that finish prints and
 * returns. Each database check runs a statement through count whose single value is the number of
 * offending rows or numbers, so zero passes. journals first merges each lost unit with the
 * client's later follow-up line. It then sorts every claimed row into sets of committed, failed,
 * lost and deleted rows and asks present whether each row is stored. finish prints the tallies
 * gathered so far, so it belongs after all the checks.
 */
#include "LoadCheck.h"

#include "KV_Decimal.h"
#include "KV_db.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

// An empty failure string counts as a pass. Any other text counts as a failure and is printed
// after the check's name.
void KvLoadCheck::result(const QString &what, const QString &failure)
{
    if (failure.isEmpty()) {
        ++m_passed;
        m_out << "ok: " << what << Qt::endl;
    } else {
        ++m_failed;
        m_out << "FAIL: " << what << ": " << failure << Qt::endl;
    }
}

// When the statement fails, the variant holds no number and toLongLong gives 0. A caller that must
// tell a failure from a zero count has to read ok.
qint64 KvLoadCheck::count(const QString &sql, const QVariantList &values, bool *ok)
{
    bool fine = false;
    const QVariant v = m_session.selectValue(sql, values, &fine);
    if (ok)
        *ok = fine;
    return v.toLongLong();
}

// The returned count is zero only when no check has failed.
int KvLoadCheck::finish()
{
    m_out << m_passed << " passed, " << m_failed << " failed" << Qt::endl;
    return m_failed;
}

void KvLoadCheck::storedValues(const QString &storedValuesFile)
{
    QFile file(storedValuesFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        result(QStringLiteral("stored values"), QStringLiteral("cannot read ") + storedValuesFile);
        return;
    }
    // Each usable line is "name|statement". The text before the first bar names the check, and
    // everything after it, bars included, runs as one statement whose value counts differing rows.
    // Lines starting with '#' or holding no bar are skipped. For example, "card sums|select ..."
    // returning 3 prints "FAIL: card sums: 3 rows differ".
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const int bar = line.indexOf(QLatin1Char('|'));
        if (line.startsWith(QLatin1Char('#')) || bar < 0)
            continue;
        bool ok = false;
        const qint64 n = count(line.mid(bar + 1), {}, &ok);
        result(line.left(bar), !ok ? QStringLiteral("the statement failed")
                               : n ? QStringLiteral("%1 rows differ").arg(n)
                                   : QString());
    }
}

void KvLoadCheck::uniqueNumbers()
{
    const QList<std::pair<const char *, const char *>> numbers = {
        {"STOREORDER", "STOREORDER_NO"}, {"CONSTROBJINVOICE", "DOCNO"},
        {"DELIVERYAPPLICATION", "DOC_NO"}, {"MONTHWORKACT", "DOCNO"},
        {"COMMONWORKACT", "DOC_NO"},       {"WARECARD", "CARD_NO"}};
    // %1 is the table and %2 the column. The inner query lists each number used more than once, so
    // the outer count is the number of duplicated numbers, not of rows: three rows sharing one
    // number give 1.
    for (const auto &[table, column] : numbers) {
        bool ok = false;
        const qint64 n = count(QStringLiteral("select count(*) from (select %2 from ZOLT.%1 "
                                              "group by %2 having count(*) > 1) x")
                                   .arg(QLatin1String(table), QLatin1String(column)),
                               {}, &ok);
        result(QStringLiteral("no two rows of %1 share a number").arg(QLatin1String(table)),
               !ok ? QStringLiteral("the statement failed")
               : n ? QStringLiteral("%1 numbers are taken twice").arg(n)
                   : QString());
    }
}

void KvLoadCheck::gatheredOnce()
{
    // A month act found in two or more summary-act items, of one summary act or of several, adds
    // one to the count.
    const qint64 n = count(QStringLiteral(
        "select count(*) from (select MONTHWORKACT_ID from ZOLT.COMMONWORKACTITEM "
        "group by MONTHWORKACT_ID having count(*) > 1) x"));
    result(QStringLiteral("every month act is in one summary act at most"),
           n ? QStringLiteral("%1 month acts are gathered twice").arg(n) : QString());
}

void KvLoadCheck::applicationsBecameOneOrder()
{
    // Only applications newer than the baseline id are looked at. For each, the store orders whose
    // NOTICE names its DOC_NO are counted; that count must be 1 when STATE_SGN is 0 and 0
    // otherwise. So a closed application with two orders fails just as one with none does.
    const qint64 n = count(
        QStringLiteral("select count(*) from ZOLT.DELIVERYAPPLICATION d where "
                       "d.DELIVERYAPPLICATION_ID > ? and (select count(*) from ZOLT.STOREORDER s "
                       "where s.NOTICE like 'Заявка № ' || d.DOC_NO || ' от %') <> "
                       "case when d.STATE_SGN = 0 then 1 else 0 end"),
        {m_setup.baseline.value(QStringLiteral("deliveryapplication"))});
    result(QStringLiteral("each application closed in the run became one store order, an open "
                          "one none"),
           n ? QStringLiteral("%1 applications differ").arg(n) : QString());
}

bool KvLoadCheck::present(const QString &entity, QString *quantity)
{
    // entity is "table:id" as the client's key() builds it. The text after the first colon is read
    // as the id.
    const QString table = entity.section(QLatin1Char(':'), 0, 0);
    const QVariant id = entity.section(QLatin1Char(':'), 1).toLongLong();
    // The item tables select QUANTITY so that journals can compare it; the others select a
    // constant because only existence matters. "closedapplication" also requires STATE_SGN 0, and
    // "gathered" looks a summary-act item up by the month act's id.
    static const QHash<QString, QString> statements = {
        {QStringLiteral("storeorder"),
         QStringLiteral("select 0 from ZOLT.STOREORDER where STOREORDER_ID = ?")},
        {QStringLiteral("storeorderitem"),
         QStringLiteral("select QUANTITY from ZOLT.STOREORDERITEM where STOREORDERITEM_ID = ?")},
        {QStringLiteral("constrobjinvoiceitem"),
         QStringLiteral("select QUANTITY from ZOLT.CONSTROBJINVOICEITEM where "
                        "CONSTROBJINVOICEITEM_ID = ?")},
        {QStringLiteral("deliveryapplication"),
         QStringLiteral("select 0 from ZOLT.DELIVERYAPPLICATION where DELIVERYAPPLICATION_ID = ?")},
        {QStringLiteral("closedapplication"),
         QStringLiteral("select 0 from ZOLT.DELIVERYAPPLICATION where DELIVERYAPPLICATION_ID = ? "
                        "and STATE_SGN = 0")},
        {QStringLiteral("monthworkact"),
         QStringLiteral("select 0 from ZOLT.MONTHWORKACT where MONTHWORKACT_ID = ?")},
        {QStringLiteral("gathered"),
         QStringLiteral("select 0 from ZOLT.COMMONWORKACTITEM where MONTHWORKACT_ID = ?")},
    };
    QSqlQuery query(m_session.database());
    // A row counts as present only when the statement runs and yields a row.
    if (!m_session.run(query, statements.value(table), {id}, nullptr, false) || !query.next())
        return false;
    if (quantity)
        *quantity = query.value(0).toString();
    return true;
}

// What the journals promise of every row a unit named: a unit that committed (or was found
// after a lost answer) left its rows, unless a delete that committed took them or their
// parent; a refused unit or one not found left none; a lost one all of them or none.
void KvLoadCheck::journals(const QList<KvJournalLine> &journal)
{
    // The outcome of each unit: a lost answer is replaced by what the client found out.
    QList<KvJournalLine> units;
    // A Found or NotFound line replaces the unit before it only when that unit is Unknown and
    // comes from the same client. The follow-up must therefore come straight after its lost unit
    // in the list.
    for (const KvJournalLine &line : journal) {
        if ((line.outcome == KvUnitOutcome::Found || line.outcome == KvUnitOutcome::NotFound)
            && !units.isEmpty() && units.last().outcome == KvUnitOutcome::Unknown
            && units.last().client == line.client) {
            units.last() = line;
            continue;
        }
        units.append(line);
    }
    const auto done = [](const KvJournalLine &u) {
        return u.outcome == KvUnitOutcome::Committed || u.outcome == KvUnitOutcome::Found;
    };
    QHash<QString, QString> parent;  // row -> its parent
    QHash<QString, QString> quantity; // row -> the quantity its unit wrote
    QSet<QString> created, creationLost, creationFailed, removed, removalLost;
    for (const KvJournalLine &u : units) {
        QString up;
        // The parent is read first, so a '^' claim applies to the unit's '+' rows wherever it
        // stands among the claims.
        for (const QString &c : u.claims) {
            if (c.startsWith(QLatin1Char('^')))
                up = c.mid(1);
        }
        for (const QString &c : u.claims) {
            // For example, "+storeorderitem:42=17" with "^storeorder:7" gives the row
            // "storeorderitem:42", the parent "storeorder:7" and the quantity "17".
            const QString row = c.mid(1).section(QLatin1Char('='), 0, 0);
            if (c.startsWith(QLatin1Char('+'))) {
                if (!up.isEmpty())
                    parent.insert(row, up);
                // A Found unit counts as committed because the client saw its rows after losing
                // the answer.
                if (done(u)) {
                    created.insert(row);
                    if (c.contains(QLatin1Char('=')))
                        quantity.insert(row, c.section(QLatin1Char('='), 1));
                } else if (u.outcome == KvUnitOutcome::Unknown) {
                    creationLost.insert(row);
                } else {
                    creationFailed.insert(row);
                }
            } else if (c.startsWith(QLatin1Char('-'))) {
                // A refused deletion records nothing, so the row keeps the expectation set by its
                // creation.
                if (done(u))
                    removed.insert(row);
                else if (u.outcome == KvUnitOutcome::Unknown)
                    removalLost.insert(row);
            }
        }
    }
    const auto gone = [&](const QString &row, const QSet<QString> &set) {
        // A row without a parent looks up "-", which no "table:id" key equals, so only the row
        // itself is tested.
        return set.contains(row) || set.contains(parent.value(row, QStringLiteral("-")));
    };
    QStringList missing, leftOver, half;
    int checked = 0;
    // Rows that were only lost at creation are left to the whole-or-nothing check below.
    QSet<QString> rows = created;
    rows.unite(creationFailed);
    for (const QString &row : rows) {
        ++checked;
        QString stored;
        const bool there = present(row, &stored);
        // The order of the tests matters. A committed deletion of the row or its parent wins, and
        // an unknown deletion accepts either state. Then a committed creation must be stored with
        // its quantity. A row that only failed must be absent unless a lost unit also named it.
        if (gone(row, removed)) {
            if (there)
                leftOver << row + QStringLiteral(" (deleted)");
        } else if (gone(row, removalLost)) {
            continue;
        } else if (created.contains(row)) {
            if (!there)
                missing << row;
            else if (quantity.contains(row)
                     && KvDecimal::fromString(stored) != KvDecimal::fromString(quantity[row]))
                missing << row + QStringLiteral(" holds ") + stored + QStringLiteral(" not ")
                               + quantity[row];
        } else if (!creationLost.contains(row) && there) {
            leftOver << row;
        }
    }
    // A lost unit: all its rows or none (unless a delete came between).
    for (const KvJournalLine &u : units) {
        if (u.outcome != KvUnitOutcome::Unknown)
            continue;
        // Rows that were deleted, or may have been, leave both counts. A unit with nothing left
        // counts 0 of 0 and passes.
        int there = 0, named = 0;
        for (const QString &c : u.claims) {
            const QString row = c.mid(1).section(QLatin1Char('='), 0, 0);
            if (!c.startsWith(QLatin1Char('+')) || gone(row, removed) || gone(row, removalLost))
                continue;
            ++named;
            there += present(row, nullptr) ? 1 : 0;
        }
        if (there != 0 && there != named)
            half << u.operation + QLatin1Char(' ') + u.claims.join(QLatin1Char(' '));
    }
    const auto sample = [](const QStringList &list) {
        // Gives the count and at most the first five entries, as in "7: a, b, c, d, e".
        return QStringLiteral("%1: %2").arg(list.size()).arg(list.mid(0, 5).join(QStringLiteral(", ")));
    };
    result(QStringLiteral("every committed unit is there with its rows (%1 rows named)").arg(checked),
           missing.isEmpty() ? QString() : sample(missing));
    result(QStringLiteral("nothing of a refused or deleted unit is there"),
           leftOver.isEmpty() ? QString() : sample(leftOver));
    result(QStringLiteral("a unit whose commit got no answer is there whole or not at all"),
           half.isEmpty() ? QString() : sample(half));
}
