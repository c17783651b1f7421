/*
 * Builds the lists of a document's data module and attaches their rules. CreateDocumentList chains
 * an SQL dataset, a provider and a client list. CreateLookupList gets its provider from
 * CreateListProvider and finishes the list with SetUpLookupList. KvListFields adds persistent
 * fields to one list, and UseDocumentListRules installs the saving, period and before-post rules
 * on it.
 */
#include "KV_DocumentLists.h"

#include "KV_Lists.h"
#include "KV_ADODataSet.h"
#include "KV_ClientDataSet.h"
#include "KV_DocumentRules.h"
#include "KV_LIB.h"
#include "KV_Provider.h"

const QString MoneyWithKopecksFormat = QStringLiteral("### ### ### ### ##0.00");

TKV_ClientDataSet *CreateDocumentList(KvSession &session, const QString &name,
                                      const QString &statement, const QString &keyField,
                                      const QString &table, QObject *owner)
{
    // The objects are made in order of need: the provider takes the dataset and the client list
    // takes the provider. The prefixes keep their names apart, so name "Orders" gives odsOrders,
    // dspOrders and cdsOrders.
    auto *ods = new TKV_ADODataSet(&session, owner);
    ods->setObjectName(QStringLiteral("ods") + name);
    ods->setCommandText(statement);
    ods->setUniqueFields(keyField);
    auto *dsp = new TKV_DataSetProvider(ods, owner);
    dsp->setObjectName(QStringLiteral("dsp") + name);
    dsp->setTableName(table);
    auto *cds = new TKV_ClientDataSet(owner);
    cds->setObjectName(QStringLiteral("cds") + name);
    cds->setDataProvider(dsp);
    return cds;
}

TKV_ClientDataSet *CreateLookupList(KvSession &session, const char *name, const QString &statement,
                                    const char *keyField, QObject *owner)
{
    // Names and key fields are read as Latin-1, while labels in data and lookup are read as UTF-8,
    // so only labels may carry Cyrillic.
    const QString base = QString::fromLatin1(name);
    TKV_DataSetProvider *dsp = CreateListProvider(session, QStringLiteral("dsp") + base, statement,
                                                  QString::fromLatin1(keyField), owner);
    auto *cds = new TKV_ClientDataSet(owner);
    cds->setObjectName(QStringLiteral("cds") + base);
    SetUpLookupList(*cds, dsp);
    return cds;
}

KvListFields::KvListFields(TKV_ClientDataSet *list, const QString &decimalFormat)
    : m_list(list)
    , m_decimalFormat(decimalFormat)
{}

KvField *KvListFields::data(const char *name, KvFieldType type, const char *label, int size)
{
    KvField *field = m_list->AddField(QString::fromLatin1(name), type, size);
    // A null label keeps whatever display label AddField gave the field.
    if (label)
        field->DisplayLabel = QString::fromUtf8(label);
    // Only decimal fields take the list's format; fields of other types keep their own.
    if (type == KvFieldType::Decimal)
        field->DisplayFormat = m_decimalFormat;
    return field;
}

KvField *KvListFields::lookup(const char *name, const char *label, KvFieldType type,
                              const char *key, TKV_ClientDataSet *from, const char *fromKey,
                              const char *result, int size)
{
    KvField *field =
        m_list->AddLookupField(QString::fromLatin1(name), type, QString::fromLatin1(key), from,
                               QString::fromLatin1(fromKey), QString::fromLatin1(result), size);
    if (label)
        field->DisplayLabel = QString::fromUtf8(label);
    return field;
}

bool RefuseLongTexts(TKV_ClientDataSet &list)
{
    // An empty error text means every text fits; the list is left alone and false is returned.
    const QString error = TextWidthError(list);
    if (error.isEmpty())
        return false;
    ShowError(error);
    // Abort stops the post that called this check, after the user has seen the error.
    list.Abort();
    return true;
}

void UseDocumentListRules(TKV_ClientDataSet &documents, const QString &dateField,
                          const QString &fromParam, const QString &toParam)
{
    UseDocumentSaving(documents);
    UseDocumentPeriod(documents, fromParam, toParam);
    // dateField is captured by value because the handler runs long after this call. When the width
    // check refuses the post, the date is neither filled nor used to move the period.
    documents.BeforePost.add([dateField](TKV_ClientDataSet &ds) {
        if (!RefuseLongTexts(ds))
            KeepDocumentInPeriod(ds, dateField);
    });
}
