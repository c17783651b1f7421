/*
 * Builds the providers and lookup lists that the program's lists share, and checks a list's
 * current row. CreateProvider pairs a SQL dataset with a provider, both owned by owner.
 * CreateListProvider and SetUpLookupList make the read-only forms used for lookups.
 * TextWidthError, SameKey and SetFieldValue work on a list's fields and keys.
 */
#include "KV_Lists.h"

#include "KV_ADODataSet.h"
#include "KV_ClientDataSet.h"
#include "KV_Decimal.h"
#include "KV_Provider.h"
#include "KV_db.h"

TKV_DataSetProvider *CreateProvider(KvSession &session, const QString &name,
                                    const QString &statement, const QString &keyField,
                                    QObject *owner)
{
    auto *ods = new TKV_ADODataSet(&session, owner);
    QString base = name;
    // Strips a leading "dsp", so "dspGoods" names the dataset "odsGoods"; a name without that
    // prefix is used whole.
    if (base.startsWith(QLatin1String("dsp")))
        base = base.mid(3);
    ods->setObjectName(QStringLiteral("ods") + base);
    ods->setCommandText(statement);
    ods->setUniqueFields(keyField);
    auto *dsp = new TKV_DataSetProvider(ods, owner);
    dsp->setObjectName(name);
    return dsp;
}

TKV_DataSetProvider *CreateListProvider(KvSession &session, const QString &name,
                                        const QString &statement, const QString &keyField,
                                        QObject *owner)
{
    TKV_DataSetProvider *dsp = CreateProvider(session, name, statement, keyField, owner);
    dsp->setReadOnly(true);
    return dsp;
}

void SetUpLookupList(TKV_ClientDataSet &list, TKV_DataSetProvider *provider)
{
    list.setDataProvider(provider);
    list.setReadOnly(true);
}

QString TextWidthError(const TKV_ClientDataSet &list)
{
    for (const KvField *field : list.Fields()) {
        // Only data text fields with a positive Size are checked, since Size 0 means unbounded.
        if (!field->isData() || field->DataType() != KvFieldType::String || field->Size <= 0)
            continue;
        if (field->AsString().size() > field->Size)
            return QStringLiteral("Текст поля «%1» длиннее %2 знаков")
                .arg(field->Label())
                .arg(field->Size);
    }
    return {};
}

bool SameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // Both sides must convert to decimals; a key that does not convert never matches, not even
    // itself.
    bool okA = false;
    bool okB = false;
    const KvDecimal x = DecimalFromVariant(a, &okA);
    const KvDecimal y = DecimalFromVariant(b, &okB);
    return okA && okB && x == y;
}

bool SetFieldValue(TKV_ClientDataSet &list, const char *name, const QVariant &value)
{
    KvField *field = list.FindField(QString::fromLatin1(name));
    return field && field->setValue(value);
}
