#pragma once

#include "GuideTables.h"
#include "KV_Lists.h"

class KvSession;
class QObject;
class TKV_ClientDataSet;
class TKV_DataSetProvider;

// The business rules of the reference books, without widgets: the data path of each table,
// the new-row rule, the reference checks before a delete and the width check before a post.

// The SQL dataset and provider of a guide table (its list statement, target table and key),
// both owned by owner; the provider's object name is the table's provider name.
TKV_DataSetProvider *CreateGuideProvider(KvSession &session, GuideTable table, QObject *owner);
// The same for a table described elsewhere (the nomenclature's guides).
TKV_DataSetProvider *CreateGuideProvider(KvSession &session, const GuideTableDef &def,
                                         QObject *owner);

// Binds an editable guide list to its provider and gives it the rules every guide list
// follows: typing does not start an edit (AutoEdit off), new rows get their key and defaults,
// a row that fails GuideRowError is refused before a post with its message, each post is
// applied and committed at once, each delete is applied, committed and (unless
// refetchAfterDelete is false) refetched, refused rows are reported (named by the table's
// name field) and undone, and a close applies what is pending.
void SetUpGuideList(TKV_ClientDataSet &list, TKV_DataSetProvider *provider, GuideTable table,
                    bool refetchAfterDelete = true);
// The same for a table described elsewhere; def must outlive the list (descriptions are
// static).
void SetUpGuideList(TKV_ClientDataSet &list, TKV_DataSetProvider *provider,
                    const GuideTableDef &def, bool refetchAfterDelete = true);

// The new-row rule of a guide table (for OnNewRecord). The key comes from the table's
// sequence; when the sequence answers null the error box "Ошибка поиска идентификатора
// записи" shows and the row stays without key and defaults; a server error abandons the row.
// Organisations take MAX(COMPANY_ID)+1 and their code is the key as text; a failed
// assignment shows "Ошибка инициализации данных записи в cdsCompany". False on failure.
// A table with a code field gives the new row its code from NextNumber once the key is set.
bool InitNewGuideRow(TKV_ClientDataSet &list, GuideTable table);
bool InitNewGuideRow(TKV_ClientDataSet &list, const GuideTableDef &def);

// Runs the reference checks in order and answers the warning of the first that finds a
// reference to key: a double quote, the row's name and the check's text. Empty when no check
// finds one; a check that could not run refuses with the reason.
QString ReferenceWarning(KvSession &session, const QList<GuideReferenceCheck> &checks,
                         const QVariant &key, const QString &name);

// The question before a window closes or the user leaves an editing panel: with the list in
// edit or insert state asks "Данные изменены, записать?"; Yes posts, No cancels. False when
// the post failed (the row stays in edit state).
bool ConfirmPendingEdit(TKV_ClientDataSet &list);

// Why the row with key may not be deleted: the table's own reference checks first (their
// texts), then any other row the server knows to refer to it ("\"Банк\" удалить нельзя, т.к.
// есть ссылка из справочника банковских счетов"). Empty when it may go.
QString DeleteRefusal(KvSession &session, GuideTable table, const QVariant &key,
                      const QString &name);
QString DeleteRefusal(KvSession &session, const GuideTableDef &def, const QVariant &key,
                      const QString &name);

// Whether key is a placeholder row (key 0) that stands for "nothing chosen".
bool IsPlaceholderKey(const QVariant &key);

// Why the row being edited may not be saved, in the order checked: a required field left
// empty ("Не заполнено поле «Наименование».", a reference field that names no row counts as
// empty), a text longer than its field, a text not of its field's form (GuideTextForm), a
// number outside its column's range. Empty when the row may be posted.
QString GuideRowError(TKV_ClientDataSet &list, GuideTable table);
QString GuideRowError(TKV_ClientDataSet &list, const GuideTableDef &def);

// The refusal of a required field left empty; empty when all are filled.
QString RequiredFieldError(const TKV_ClientDataSet &list, const QStringList &required);

// The refusal of a text not of its form ("Поле «УНН» должно содержать 9 цифр."); empty when
// every rule holds. An empty text holds every form.
QString TextFormError(const TKV_ClientDataSet &list, const QList<GuideTextRule> &rules);

// What an editor of a field of that form lets the user type (a regular expression that each
// step of typing the right text matches).
QString TypingPattern(GuideTextForm form);

// Refuses the post of the row being edited (error shown, post aborted) when a text is longer
// than its column or, failing that, when other names a further error.
void RefuseBadRow(TKV_ClientDataSet &list, const QString &other = {});
