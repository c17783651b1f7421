/*
 * Writes one client's journal line by line and reads journals back for the checks. Outcomes are
 * stored as names, and notes are kept apart from unit lines.
 */
#include "LoadJournal.h"

#include <QTextStream>

namespace {
// The order must match KvUnitOutcome, because names and values map to each other by index.
const QStringList OutcomeNames = {QStringLiteral("committed"), QStringLiteral("failed"),
                                  QStringLiteral("unknown"), QStringLiteral("found"),
                                  QStringLiteral("not-found")};
}

bool KvLoadJournal::open(const QString &fileName)
{
    m_file.setFileName(fileName);
    // Truncate makes each run start the journal from empty.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

void KvLoadJournal::write(KvUnitOutcome outcome, const QString &operation,
                          const QStringList &claims)
{
    const QString line = outcomeName(outcome) + QLatin1Char('\t') + operation + QLatin1Char('\t')
                         + claims.join(QLatin1Char(' ')) + QLatin1Char('\n');
    m_file.write(line.toUtf8());
    m_file.flush();
}

void KvLoadJournal::note(const QString &text)
{
    m_file.write((QStringLiteral("# ") + text + QLatin1Char('\n')).toUtf8());
    m_file.flush();
}

QString KvLoadJournal::outcomeName(KvUnitOutcome outcome)
{
    // An out-of-range outcome gives an empty name.
    return OutcomeNames.value(int(outcome));
}

QList<KvJournalLine> KvLoadJournal::read(const QString &fileName, int client, QStringList *notes)
{
    QList<KvJournalLine> lines;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString text = in.readLine();
        // Notes are returned without their "# " prefix and never become unit lines.
        if (text.startsWith(QLatin1String("# "))) {
            if (notes)
                notes->append(text.mid(2));
            continue;
        }
        const QStringList parts = text.split(QLatin1Char('\t'));
        // Lines with fewer than three tab-separated parts or an unknown outcome, such as a blank
        // line, are skipped.
        if (parts.size() < 3 || !OutcomeNames.contains(parts[0]))
            continue;
        KvJournalLine line;
        line.outcome = KvUnitOutcome(OutcomeNames.indexOf(parts[0]));
        line.operation = parts[1];
        // SkipEmptyParts makes a unit without claims give an empty list.
        line.claims = parts[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        line.client = client;
        lines.append(line);
    }
    return lines;
}
