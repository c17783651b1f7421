#pragma once

#include <QVariant>

class KvSession;
class QObject;
class QString;
class TKV_ClientDataSet;
class TKV_DataSetProvider;

// The small pieces every list of the program is built from, without widgets.

// The SQL dataset (ods<base>) and provider (name, "dsp<base>") over a statement, both owned by
// owner; keyField lets a refetch keep the row and names the key of applied rows.
TKV_DataSetProvider *CreateProvider(KvSession &session, const QString &name,
                                    const QString &statement, const QString &keyField,
                                    QObject *owner);

// A read-only provider over a lookup list statement.
TKV_DataSetProvider *CreateListProvider(KvSession &session, const QString &name,
                                        const QString &statement, const QString &keyField,
                                        QObject *owner);

// A read-only lookup list on a provider.
void SetUpLookupList(TKV_ClientDataSet &list, TKV_DataSetProvider *provider);

// The refusal of a text longer than its field in the row being edited ("Текст поля
// «Наименование» длиннее 30 знаков"); empty when every text fits.
QString TextWidthError(const TKV_ClientDataSet &list);

// Whether two keys name the same row: both null, or the same whole number however they
// travel (integer, decimal, text).
bool SameKey(const QVariant &a, const QVariant &b);

// Sets a field of the list's current row by name; false when the list has no such field or
// refuses the value.
bool SetFieldValue(TKV_ClientDataSet &list, const char *name, const QVariant &value);
