#pragma once

#include <QByteArray>
#include <QVariantList>

#include <vector>

// Values bound to a statement as libpq sends them: the server's text (bytea in binary),
// null as a null pointer.
struct KvPgValues
{
    std::vector<QByteArray> storage;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    KvPgValues() = default;
    explicit KvPgValues(const QVariantList &list)
    {
        storage.reserve(size_t(list.size()));
        for (const QVariant &value : list)
            add(value);
    }
    void add(const QVariant &value);
    int count() const { return int(values.size()); }
};
