/*
 * Holds the rules of the reference books without widgets. Providers come from CreateProvider plus
 * the table's name and read-only flag; SetUpGuideList wires a client list so new rows are filled
 * by InitNewGuideRow, posts are checked by GuideRowError, and each post, delete and close is
 * applied and committed. GuideRowError chains RequiredFieldError, TextWidthError, TextFormError
 * and the column range check, reporting only the first refusal, while DeleteRefusal chains the
 * table's reference checks and the server's usage check. TypingPattern gives editors the typing
 * stages of the forms that TextFormError accepts.
 */
#include "GuideRules.h"

#include "AppVars.h"
#include "KV_ADODataSet.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_ClientDataSet.h"
#include "KV_ColumnLimits.h"
#include "KV_LIB.h"
#include "KV_Lists.h"
#include "KV_Provider.h"
#include "KV_References.h"
#include "KV_ServerMessages.h"
#include "KV_ServerQueries.h"
#include "KV_db.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// A date default is replaced only when it is null; a null of another type, or any real value, is
// handed over unchanged.
QVariant defaultValue(const GuideDefault &d)
{
    // An empty date is the open end of validity, read now: the shell may have set it.
    if (d.value.typeId() == QMetaType::QDate && !d.value.toDate().isValid())
        return InfiniteDate;
    return d.value;
}

bool setDefaults(TKV_ClientDataSet &list, const GuideTableDef &def)
{
    bool ok = true;
    for (const GuideDefault &d : def.defaults) {
        KvField *field = list.FindField(d.field);
        // ok is evaluated last, so one failed field does not keep the remaining defaults from
        // being set; a field missing from the list counts as a failure.
        ok = field && field->setValue(defaultValue(d)) && ok;
    }
    return ok;
}

bool initCompany(TKV_ClientDataSet &list, const GuideTableDef &def)
{
    KvSession *session = list.session();
    bool ok = session != nullptr;
    if (ok) {
        const qint64 key = NextNumber(*session, def.keyField, def.tableName);
        KvField *keyField = list.FindField(def.keyField);
        KvField *code = list.FindField(QStringLiteral("COMPANY_CODE"));
        // Order matters: the key is set first, then the defaults, then the code as the key's text;
        // the chain stops at the first failure and the error box names the list.
        ok = keyField && code && keyField->setValue(QVariant::fromValue(key)) &&
             setDefaults(list, def) && code->setValue(QString::number(key));
    }
    if (!ok)
        ShowError(QStringLiteral("Ошибка инициализации данных записи в %1").arg(list.objectName()));
    return ok;
}

} // namespace

TKV_DataSetProvider *CreateGuideProvider(KvSession &session, GuideTable table, QObject *owner)
{
    return CreateGuideProvider(session, guideTable(table), owner);
}

TKV_DataSetProvider *CreateGuideProvider(KvSession &session, const GuideTableDef &def,
                                         QObject *owner)
{
    // CreateProvider builds the dataset and provider; this adds only the target table and the
    // read-only flag.
    TKV_DataSetProvider *dsp =
        CreateProvider(session, def.providerName, def.statement, def.keyField, owner);
    dsp->setTableName(def.tableName);
    dsp->setReadOnly(def.readOnly);
    // A key taken as MAX+1 (organisations) may be taken first by another user's new row.
    if (def.sequence.isEmpty() && !def.readOnly)
        dsp->addNumberField(def.keyField, {}, false);
    return dsp;
}

void SetUpGuideList(TKV_ClientDataSet &list, TKV_DataSetProvider *provider, GuideTable table,
                    bool refetchAfterDelete)
{
    SetUpGuideList(list, provider, guideTable(table), refetchAfterDelete);
}

void SetUpGuideList(TKV_ClientDataSet &list, TKV_DataSetProvider *provider,
                    const GuideTableDef &def, bool refetchAfterDelete)
{
    list.setDataProvider(provider);
    list.setAutoEdit(false);
    UseReconcileReport(list);
    // Like the BeforePost hook below, this keeps a pointer to def, so def must outlive the list;
    // the result of InitNewGuideRow is dropped.
    list.OnNewRecord = [table = &def](TKV_ClientDataSet &ds) { InitNewGuideRow(ds, *table); };
    SetRowNameField(list, def.nameField);
    // The first refusal from GuideRowError is shown and the post is aborted, so the row never
    // reaches the apply in AfterPost.
    list.BeforePost = [table = &def](TKV_ClientDataSet &ds) {
        const QString error = GuideRowError(ds, *table);
        if (!error.isEmpty()) {
            ShowError(error);
            ds.Abort();
        }
    };
    list.AfterPost = [](TKV_ClientDataSet &ds) { ApplyAndCommit(ds); };
    list.AfterDelete = [refetchAfterDelete](TKV_ClientDataSet &ds) {
        ApplyAndCommit(ds);
        if (refetchAfterDelete)
            ds.Refresh();
    };
    list.BeforeClose = [](TKV_ClientDataSet &ds) { ApplyAndCommit(ds); };
}

bool InitNewGuideRow(TKV_ClientDataSet &list, GuideTable table)
{
    return InitNewGuideRow(list, guideTable(table));
}

bool InitNewGuideRow(TKV_ClientDataSet &list, const GuideTableDef &def)
{
    // Without a sequence the row takes the organisation path; with one, the key, the defaults and
    // an optional code follow in that order, each failure returning false before the next step.
    if (def.sequence.isEmpty())
        return initCompany(list, def);
    if (!AssignNextId(list, def.keyField, def.sequence))
        return false;
    if (!setDefaults(list, def))
        return false;
    if (def.codeField.isEmpty())
        return true;
    KvSession *session = list.session();
    KvField *code = list.FindField(def.codeField);
    return session && code &&
           code->setValue(QVariant::fromValue(NextNumber(*session, def.codeField, def.tableName)));
}

QString ReferenceWarning(KvSession &session, const QList<GuideReferenceCheck> &checks,
                         const QVariant &key, const QString &name)
{
    for (const GuideReferenceCheck &check : checks) {
        QString error;
        if (IsReferenced(session, check.column, check.table, key, &error))
            return error.isEmpty() ? QLatin1Char('"') + name + check.text : error;
    }
    return {};
}

bool ConfirmPendingEdit(TKV_ClientDataSet &list)
{
    const KvDataSetState state = list.State();
    if (state != KvDataSetState::Edit && state != KvDataSetState::Insert)
        return true;
    // Answering No cancels the edit and still returns true; only a failed post makes the caller
    // stay.
    if (!ConfirmSaveChanges()) {
        list.Cancel();
        return true;
    }
    return list.Post();
}

QString DeleteRefusal(KvSession &session, GuideTable table, const QVariant &key,
                      const QString &name)
{
    return DeleteRefusal(session, guideTable(table), key, name);
}

// The table's own checks come first so their specific texts win; UsedRowWarning is asked only when
// none of them finds a reference.
QString DeleteRefusal(KvSession &session, const GuideTableDef &def, const QVariant &key,
                      const QString &name)
{
    const QString warning = ReferenceWarning(session, def.checks, key, name);
    if (!warning.isEmpty())
        return warning;
    return UsedRowWarning(session, def.tableName, def.keyField, key, name);
}

bool IsPlaceholderKey(const QVariant &key)
{
    bool ok = false;
    const qint64 value = key.toLongLong(&ok);
    // Only a non-null key that converts to the integer 0 is a placeholder: a null, a text that is
    // no number and any nonzero value are not, while the text "0" is.
    return !key.isNull() && ok && value == 0;
}

QString RequiredFieldError(const TKV_ClientDataSet &list, const QStringList &required)
{
    // Names not found among the list's fields are skipped rather than refused; the first missing
    // field in the given order is reported.
    for (const QString &name : required) {
        const KvField *field = list.FindField(name);
        if (!field)
            continue;
        const QVariant value = field->Value();
        bool missing = value.isNull();
        if (!missing && field->DataType() == KvFieldType::String)
            missing = value.toString().trimmed().isEmpty();
        else if (!missing && field->isNumeric() &&
                 name.endsWith(QLatin1String("_ID"), Qt::CaseInsensitive))
            missing = field->AsLargeInt() == 0; // the placeholder: nothing chosen
        if (missing)
            return QStringLiteral("Не заполнено поле «%1».").arg(field->Label());
    }
    return {};
}

namespace {

bool matches(const QString &pattern, const QString &text)
{
    // The pattern is anchored and grouped, so an alternation such as "a|b" must match the whole
    // text; the expression is compiled anew on each call.
    return QRegularExpression(QStringLiteral("^(?:%1)$").arg(pattern)).match(text).hasMatch();
}

} // namespace

QString TextFormError(const TKV_ClientDataSet &list, const QList<GuideTextRule> &rules)
{
    const QString digits = QStringLiteral("[0-9]+");
    for (const GuideTextRule &rule : rules) {
        const KvField *field = list.FindField(rule.field);
        const QString text = field ? field->AsString() : QString();
        // A missing field or an empty text passes every form, which is also why field is never
        // null below; requiring a value is RequiredFieldError's part.
        if (text.isEmpty())
            continue;
        switch (rule.form) {
        case GuideTextForm::Unn: {
            // A resident organisation has the 9-digit number of the republic's tax register.
            const KvField *resident = list.FindField(QStringLiteral("BELARUS_SGN"));
            // Without the residence field, with it null or with it 1, the number must be exactly
            // nine digits; any other value falls through to the digits-only rule, so "12345"
            // passes for a non-resident.
            if (!resident || resident->IsNull() || resident->AsInteger() == 1) {
                if (!matches(QStringLiteral("[0-9]{9}"), text))
                    return QStringLiteral("Поле «%1» должно содержать 9 цифр.").arg(field->Label());
                break;
            }
            [[fallthrough]];
        }
        case GuideTextForm::Digits:
            if (!matches(digits, text))
                return QStringLiteral("Поле «%1» может содержать только цифры.")
                    .arg(field->Label());
            break;
        case GuideTextForm::AccountNumber:
            // Either digits only, or two Latin letters, two digits and at least one more letter or
            // digit: "AB12C" passes, "AB1" does not.
            if (!matches(QStringLiteral("[0-9]+|[A-Za-z]{2}[0-9]{2}[A-Za-z0-9]+"), text))
                return QStringLiteral("Поле «%1» может содержать только цифры или номер IBAN (две "
                                      "латинские буквы, две цифры, затем латинские буквы и "
                                      "цифры).")
                    .arg(field->Label());
            break;
        }
    }
    return {};
}

QString TypingPattern(GuideTextForm form)
{
    switch (form) {
    case GuideTextForm::Digits:
    case GuideTextForm::Unn:
        break;
    case GuideTextForm::AccountNumber:
        // Each alternative is a stage of typing the account form, so "", "A", "AB", "AB1", "AB12"
        // and "AB12C" are all accepted while typing.
        return QStringLiteral("[0-9]*|[A-Za-z]{1,2}|[A-Za-z]{2}[0-9]{1,2}|"
                              "[A-Za-z]{2}[0-9]{2}[A-Za-z0-9]*");
    }
    // Digits and Unn both allow any run of digits while typing, the empty text included; the
    // nine-digit length is left to TextFormError.
    return QStringLiteral("[0-9]*");
}

QString GuideRowError(TKV_ClientDataSet &list, GuideTable table)
{
    return GuideRowError(list, guideTable(table));
}

QString GuideRowError(TKV_ClientDataSet &list, const GuideTableDef &def)
{
    // The checks run in a fixed order, and the first non-empty message keeps every later check
    // from running.
    QString error = RequiredFieldError(list, def.required);
    if (error.isEmpty())
        error = TextWidthError(list);
    if (error.isEmpty())
        error = TextFormError(list, def.textRules);
    KvSession *session = list.session();
    for (const KvField *field : list.Fields()) {
        // The range check needs a session, so without one the row passes it; NumberRangeError is
        // asked for each data field in order until one refuses.
        if (!error.isEmpty() || !session)
            break;
        if (field->isData())
            error = NumberRangeError(*session, *field, field->Value());
    }
    return error;
}

void RefuseBadRow(TKV_ClientDataSet &list, const QString &other)
{
    // Width comes first; other is shown only when every text fits, and an empty result lets the
    // post go on.
    QString error = TextWidthError(list);
    if (error.isEmpty())
        error = other;
    if (!error.isEmpty()) {
        ShowError(error);
        list.Abort();
    }
}

