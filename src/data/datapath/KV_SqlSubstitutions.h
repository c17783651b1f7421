#pragma once

#include <QList>
#include <QDate>
#include <QString>

#include "KV_Decimal.h"

// Named substitutions in statement templates: "&USER_ID" or "&'MY NAME'" in a statement is
// replaced by the configured piece of statement before the statement runs. Shared by the SQL
// dataset and the cached client dataset.
//
// What may stand in place of a name is a KvSqlFragment: statement text the program itself
// writes (only string literals of the code convert to it) or a literal value that the
// fragment quotes by its type. Text a user typed can only become a quoted literal.

class KvSqlFragment
{
public:
    KvSqlFragment() = default;
    // Statement text written in the program: only string literals convert.
    template <std::size_t N>
    KvSqlFragment(const char (&text)[N])
        : m_sql(QString::fromUtf8(text, qsizetype(N) - 1))
    {}

    // Literals: text in quotes with inner quotes doubled; whole and exact numbers as they
    // are; dates through OracleDateLiteral ("Null" for no date); null as "Null".
    static KvSqlFragment text(const QString &value);
    static KvSqlFragment integer(qint64 value);
    static KvSqlFragment decimal(const KvDecimal &value);
    static KvSqlFragment date(const QDate &value);
    static KvSqlFragment null();
    // A list of whole numbers for "in (...)"; "Null" for an empty list.
    static KvSqlFragment integers(const QList<qint64> &values);

    KvSqlFragment operator+(const KvSqlFragment &other) const;
    KvSqlFragment &operator+=(const KvSqlFragment &other);

    const QString &sql() const { return m_sql; }
    bool isEmpty() const { return m_sql.isEmpty(); }

private:
    static KvSqlFragment raw(QString sql);
    QString m_sql;
};

class TSqlSubstitution
{
public:
    QString Name; // as written after the substitution character; compared case-insensitively

    // The text put in place of the name; may be empty.
    QString Value() const { return m_value.sql(); }
    void setValue(const KvSqlFragment &value) { m_value = value; }
    void setText(const QString &value) { m_value = KvSqlFragment::text(value); }
    void setInteger(qint64 value) { m_value = KvSqlFragment::integer(value); }
    void setDate(const QDate &value) { m_value = KvSqlFragment::date(value); }
    void clear() { m_value = KvSqlFragment(); }

private:
    KvSqlFragment m_value;
};

// The configured substitutions of one dataset, in insertion order.
class TSqlSubstitutions
{
public:
    // ownerName names the owning dataset in error texts.
    explicit TSqlSubstitutions(QString ownerName = {})
        : m_ownerName(std::move(ownerName))
    {}

    void setOwnerName(const QString &name) { m_ownerName = name; }
    QString ownerName() const { return m_ownerName; }

    // Appends an empty item and returns it.
    TSqlSubstitution &Add();
    // Appends an item with a name and a value and returns it.
    TSqlSubstitution &Add(const QString &name, const KvSqlFragment &value = {});
    int Count() const { return int(m_items.size()); }
    TSqlSubstitution &GetItem(int index) { return m_items[index]; }
    const TSqlSubstitution &GetItem(int index) const { return m_items[index]; }
    void SetItem(int index, const TSqlSubstitution &item) { m_items[index] = item; }
    void Clear() { m_items.clear(); }

    // The first item whose name equals name, case-insensitively; null when there is none.
    TSqlSubstitution *FindSubstitution(const QString &name);
    const TSqlSubstitution *FindSubstitution(const QString &name) const;
    // As FindSubstitution; a missing name answers null and fills *error with
    // "<owner>: <name> SqlSubstitution Not Found".
    TSqlSubstitution *SubstitutionByName(const QString &name, QString *error = nullptr);

private:
    QString m_ownerName;
    QList<TSqlSubstitution> m_items;
};

// Expands the substitution names in text (see the scan rules in KV_SqlSubstitutions.cpp):
// quoted literals are left alone, "CC" stands for one C, a name ends at a blank, CR, LF,
// ")", "," or ";" outside quotes and its terminator stays; names that are not configured
// expand to nothing. The input is not changed.
QString ExpandSubstitutions(const QString &text, QChar substituteChar,
                            const TSqlSubstitutions &substitutions);
