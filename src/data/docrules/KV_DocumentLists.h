#pragma once

#include "KV_ColumnStore.h"

#include <QString>

class KvField;
class KvSession;
class QObject;
class TKV_ClientDataSet;

// How a document's data module builds its lists, without widgets: the documents and their
// items (an SQL dataset, its provider and the client list), the read-only lookup lists, and
// the persistent fields with their labels. Every document's data module builds them the same
// way, so the object names (ods..., dsp..., cds...) stay what the windows and reports look up.

// An editable list of a document table: "ods<name>" over the statement with keyField as its
// unique field, "dsp<name>" writing to table, and the client list "cds<name>" on it. The
// document's numbers are the provider's (DataProvider()->addNumberField).
TKV_ClientDataSet *CreateDocumentList(KvSession &session, const QString &name,
                                      const QString &statement, const QString &keyField,
                                      const QString &table, QObject *owner);

// A read-only lookup list "cds<name>" on the provider "dsp<name>" over the statement; keyField
// lets a refetch keep the row.
TKV_ClientDataSet *CreateLookupList(KvSession &session, const char *name, const QString &statement,
                                    const char *keyField, QObject *owner);

// Money as a bookkeeper writes it, kopecks always shown (114.40, not 114.4): the format of
// the sums and prices a document prints.
extern const QString MoneyWithKopecksFormat; // "### ### ### ### ##0.00"

// Adds the persistent fields of one list: data fields with their label and size (every
// decimal field shown with the list's decimalFormat) and lookup fields.
class KvListFields
{
public:
    KvListFields(TKV_ClientDataSet *list, const QString &decimalFormat);

    KvField *data(const char *name, KvFieldType type, const char *label = nullptr, int size = 0);
    // name looks up result in from, where fromKey equals this list's key field.
    KvField *lookup(const char *name, const char *label, KvFieldType type, const char *key,
                    TKV_ClientDataSet *from, const char *fromKey, const char *result, int size);

private:
    TKV_ClientDataSet *m_list;
    QString m_decimalFormat;
};

// Before a post: when a text is longer than its field (TextWidthError), the user is told and
// the post is stopped; true then.
bool RefuseLongTexts(TKV_ClientDataSet &list);

// The rules of a document list: the saving rules (UseDocumentSaving), the working period bound
// to fromParam and toParam (UseDocumentPeriod), and before each post the width check
// (RefuseLongTexts) and then KeepDocumentInPeriod on dateField. The before-post and period
// rules are added to the list's handlers: the document's own (BeforePost.add) run after them.
void UseDocumentListRules(TKV_ClientDataSet &documents, const QString &dateField,
                          const QString &fromParam = QStringLiteral("P_FROM"),
                          const QString &toParam = QStringLiteral("P_TO"));
