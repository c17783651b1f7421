#pragma once

#include "KV_ADODataSet.h"
#include "KV_ColumnStore.h"
#include "KV_SqlParams.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <vector>

class KvSession;
class KvField;

// One value of a changed row as the provider writes it.
struct KvDeltaValue
{
    const KvField *field = nullptr;
    QVariant oldValue; // before the change (modify, delete)
    QVariant newValue; // after the change (insert, modify)
    bool changed = false;
};

// One changed row handed to the provider.
struct KvDeltaRow
{
    enum Kind { Insert, Modify, Delete };
    Kind kind = Modify;
    std::vector<KvDeltaValue> values; // every data field of the row
    // An update written over what other users changed: the row found by its key alone.
    bool keyOnly = false;
};

// What became of one changed row sent to the server.
struct KvApplyOutcome
{
    QString message;  // why the server refused the row
    QString context;  // the server's detail
    QString sqlState; // the refusal's SQLSTATE
    bool connectionLost = false;
    // Values the provider gave the row while saving it (a number another user had taken).
    std::vector<std::pair<const KvField *, QVariant>> assigned;
    QStringList notes; // one information line each, for the user
    // The change wrote nothing (an edit that left every column as it was): it is done at once.
    bool nothingWritten = false;
    // The update was not written: another user changed a column it changes since the row was
    // read. conflicting: those columns' values stored now; stored: the row as stored now
    // (every column of the table).
    bool conflict = false;
    std::vector<std::pair<const KvField *, QVariant>> conflicting;
    std::vector<std::pair<const KvField *, QVariant>> stored;
};

// A statement the provider runs for a changed row.
struct KvApplyStatement
{
    QString sql;               // with "?" placeholders
    QVariantList values;       // bound in order
    bool mustTouchRow = false; // UPDATE and DELETE: touching no row is a refusal
    bool checksOthers = false; // UPDATE: the changed columns must still hold their old values
    bool empty() const { return sql.isEmpty(); }
};

// The provider ("dsp..."): exposes a TKV_ADODataSet to client datasets. It fetches rows
// (the dataset's own statement, or the client's statement text when AllowCommandText) and
// applies change logs with one statement per changed row on TableName: INSERT of the row's
// columns, UPDATE of the changed columns only, DELETE; UPDATE and DELETE address the row by
// the key fields only (the SQL dataset's UniqueFields), values as bind parameters. Only the
// columns that come from TableName are written (computed and joined columns are not).
// An UPDATE also requires each column it changes to hold the value the user started from
// (derived columns excepted), so an edit another user overtook is not written over theirs:
// the outcome then carries the stored values (read only in that case).
class TKV_DataSetProvider : public QObject
{
    Q_OBJECT
public:
    explicit TKV_DataSetProvider(TKV_ADODataSet *dataSet = nullptr, QObject *parent = nullptr);
    ~TKV_DataSetProvider() override;

    TKV_ADODataSet *DataSet() const { return m_dataSet; }
    void setDataSet(TKV_ADODataSet *dataSet) { m_dataSet = dataSet; }
    KvSession *session() const;

    // The schema-qualified table changes are written to ("ZOLT.WareCard").
    QString TableName() const { return m_tableName; }
    void setTableName(const QString &table);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool AllowCommandText() const { return m_allowCommandText; }
    void setAllowCommandText(bool on) { m_allowCommandText = on; }
    bool AutoRefresh() const { return m_autoRefresh; }
    void setAutoRefresh(bool on) { m_autoRefresh = on; }

    // Fetches rows for a client: commandText when not empty (refused unless
    // AllowCommandText), else the SQL dataset's statement in force; params by name.
    bool Fetch(const QString &commandText, const KvParams &params, KvColumnStore &rows,
               QString *error, size_t *serverBytes = nullptr);

    // Runs a command statement (commandText as in Fetch) in the session's unit of work.
    bool Execute(const QString &commandText, const KvParams &params, QString *error);

    // The statement for one changed row (empty when an update changes nothing). False with
    // *error when none can be built (read-only, no key fields, unknown table).
    bool BuildStatement(const KvDeltaRow &row, KvApplyStatement &statement, QString *error);
    // Runs the statement of one changed row in the session's unit of work (a prepared
    // statement per table and kind, one round trip). False with the reason in the outcome
    // when the server refused it or it touched no row.
    bool ApplyRow(const KvDeltaRow &row, KvApplyOutcome &outcome);
    bool ApplyRow(const KvDeltaRow &row, QString *error, QString *context = nullptr);

    // A number users see (or a key taken as MAX+1) that must stay unique among the rows
    // of TableName, or among those with the same groupFields (";"-separated). When a new
    // row is saved, under a lock per table held to the end of the unit of work, a number
    // that another user's row holds already is replaced by the next free one; with
    // announce, the user is told the new number.
    void addNumberField(const QString &field, const QString &groupFields = {},
                        bool announce = true);

    // A column the engine recomputes (a stored sum, the stock of a card): written when the
    // row changes it, never taken for another user's edit.
    void addDerivedField(const QString &field);

    // Whether the session's connection to the server is gone.
    bool connectionLost() const;

    // The provider of that name (objectName), searched first among the children of
    // near's ancestors, then among all providers alive.
    static TKV_DataSetProvider *find(const QString &name, const QObject *near = nullptr);

private:
    // The statement a client call runs (its own text or the dataset's) and the values of its
    // parameters; false with the error when the dataset is missing or the text is refused.
    bool statementFor(const QString &commandText, const KvParams &params, QString &statement,
                      KvParams &values, QString *error) const;
    bool resolveTable(QString *error);
    bool takeFreeNumbers(KvDeltaRow &row, KvApplyOutcome &outcome);
    QString columnOf(const KvField *field) const;

    // Terms of a WHERE joined by "and", their bound values in order, and the field each
    // term checks.
    struct Condition
    {
        QStringList terms;
        QVariantList values;
        std::vector<const KvField *> fields;
    };
    // The row by its key fields' old values; false with *error when a key field is missing.
    bool keyCondition(const KvDeltaRow &row, Condition &condition, QString *error) const;
    // Each changed column the user edited still holds its old value (compared as the
    // column's type holds it, so a value the column rounded is no change).
    Condition unchangedCondition(const KvDeltaRow &row) const;
    // After an UPDATE that touched no row: the row as stored now and the columns another
    // user changed, or that the row is gone. Always false (the row was not written).
    bool readConflict(const KvDeltaRow &row, KvApplyOutcome &outcome);

    struct NumberRule
    {
        QString field;
        QStringList groupFields;
        bool announce = true;
    };
    std::vector<NumberRule> m_numbers;
    QStringList m_derived;

    QPointer<TKV_ADODataSet> m_dataSet;
    QString m_tableName;
    bool m_readOnly = false;
    bool m_allowCommandText = false;
    bool m_autoRefresh = false;
    // The target table as the server knows it: its id and column names by number.
    unsigned int m_tableOid = 0;
    quint64 m_tableSerial = 0; // the session's connection the id was read on
    std::vector<QString> m_tableColumns;
    std::vector<QString> m_tableTypes; // the columns' types as the server writes them
};
