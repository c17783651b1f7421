/*
 * Keeps named statement parameters and rewrites ":NAME" placeholders for the server. KvParams is a
 * plain list searched one by one with case-insensitive names, so ParamByName, setValue, value and
 * AssignValues all go through FindParam. parse is one left-to-right scan shared by both public
 * entry points. It copies literals and comments untouched, and the two entry points differ only in
 * how a placeholder is numbered.
 */
#include "KV_SqlParams.h"

KvParam &KvParams::ParamByName(const QString &name)
{
    if (KvParam *param = FindParam(name))
        return *param;
    // A missing name is appended with a null value, so binding it gives SQL NULL. The returned
    // reference stays valid only until the list grows again.
    m_items.append(KvParam{name, QVariant()});
    return m_items.last();
}

KvParam *KvParams::FindParam(const QString &name)
{
    for (KvParam &param : m_items) {
        // The first match wins, and the compare ignores case, so "p_id" finds "P_ID".
        if (param.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &param;
    }
    return nullptr;
}

const KvParam *KvParams::FindParam(const QString &name) const
{
    // The non-const search changes nothing, so the const overload reuses it.
    return const_cast<KvParams *>(this)->FindParam(name);
}

QVariant KvParams::value(const QString &name) const
{
    const KvParam *param = FindParam(name);
    return param ? param->Value : QVariant();
}

void KvParams::AssignValues(const KvParams &other)
{
    for (KvParam &param : m_items) {
        // Only names present on both sides are touched. Parameters of other that are missing here
        // are skipped, and nothing is added.
        if (const KvParam *source = other.FindParam(param.Name))
            param.Value = source->Value;
    }
}

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

namespace {

KvParsedStatement parse(const QString &statement, bool positional)
{
    KvParsedStatement result;
    QString &out = result.sql;
    out.reserve(statement.size() + 8);
    const qsizetype n = statement.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = statement[i];
        // Quoted literals and identifiers are copied whole.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && statement[j] != c)
                ++j;
            // qMin keeps an unterminated quote in range: the rest of the text is copied, and i
            // passes n, which ends the scan. A doubled quote such as 'it''s' reads as two adjacent
            // literals and is still copied whole.
            out += QStringView(statement).mid(i, qMin(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && statement[i + 1] == QLatin1Char('-')) {
            qsizetype j = statement.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            // The line break is not part of the comment here; the next round copies it as ordinary
            // text.
            out += QStringView(statement).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && statement[i + 1] == QLatin1Char('*')) {
            qsizetype j = statement.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(statement).mid(i, j - i);
            i = j;
            continue;
        }
        // A ":" not followed by a name start, as in ":=" or ":1", falls through below and is
        // copied as ordinary text.
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && statement[i + 1] == QLatin1Char(':')) {
                out += QStringLiteral("::");
                i += 2;
                continue;
            }
            if (i + 1 < n && isNameStart(statement[i + 1])) {
                qsizetype j = i + 1;
                while (j < n && isNameChar(statement[j]))
                    ++j;
                const QString name = statement.mid(i + 1, j - i - 1);
                // Positional form: each occurrence gets its own "?" and its own entry, so ":A + :B
                // + :a" gives "? + ? + ?" with names A, B, a.
                if (positional) {
                    result.names << name;
                    out += QLatin1Char('?');
                    i = j;
                    continue;
                }
                // Numbered form: a repeated name, compared case-insensitively, reuses its first
                // number, so ":A + :B + :a" becomes "$1 + $2 + $1" with names A, B.
                int number = -1;
                for (int k = 0; k < result.names.size(); ++k) {
                    if (result.names[k].compare(name, Qt::CaseInsensitive) == 0) {
                        number = k;
                        break;
                    }
                }
                if (number < 0) {
                    result.names << name;
                    number = int(result.names.size()) - 1;
                }
                out += QLatin1Char('$') + QString::number(number + 1);
                i = j;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return result;
}

} // namespace

KvParsedStatement ParseNamedParameters(const QString &statement)
{
    return parse(statement, false);
}

KvParsedStatement ParseNamedParametersPositional(const QString &statement)
{
    return parse(statement, true);
}
