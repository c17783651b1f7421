/*
 * Applies a client dataset's change log and commits it on the session, and supplies the handlers
 * that lists install for refused rows and overtaken edits. ApplyAndCommit first hooks the
 * session's reconnected signal once per dataset, so changes still held after a lost connection are
 * applied again on the next sign-in; then it applies and commits. ReportReconcileError logs and
 * shows a refused row, and AskUpdateConflict lets the user choose between their edit and the
 * stored row. UseReconcileReport wires both into the dataset's handler slots.
 */
#include "KV_ApplyAndReconcile.h"

#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KV_ServerMessages.h"
#include "KV_db.h"

namespace {

// Once per dataset and session: signing in again saves what the dataset kept.
void saveOnReconnect(TKV_ClientDataSet &dataSet, KvSession *session)
{
    // The session already hooked is stored as a dynamic property on the dataset; a second call
    // with the same session returns early, so one reconnect never triggers several saves.
    const char *property = "kvSavedOnReconnect";
    if (dataSet.property(property).value<QObject *>() == session)
        return;
    dataSet.setProperty(property, QVariant::fromValue<QObject *>(session));
    // The dataset is the connection's context object, so the connection ends when the dataset is
    // destroyed and the captured reference is not used afterwards. Only an open dataset with
    // pending changes is applied again.
    QObject::connect(session, &KvSession::reconnected, &dataSet, [&dataSet] {
        if (dataSet.Active() && dataSet.ChangeCount() > 0)
            ApplyAndCommit(dataSet);
    });
}

} // namespace

bool ApplyAndCommit(TKV_ClientDataSet &dataSet)
{
    // Nothing pending counts as durable: no apply, no commit and no reconnect hook.
    if (dataSet.ChangeCount() <= 0)
        return true;
    KvSession *session = dataSet.session();
    // Hooked before applying, so changes that cannot go out now because the connection dropped are
    // retried when the session reconnects.
    if (session)
        saveOnReconnect(dataSet, session);
    // The returned count is taken as the rows refused; zero means every change was accepted.
    const int refused = dataSet.ApplyUpdates(-1);
    // Without a session there is nothing to commit, so the result rests on the apply alone.
    if (!session)
        return refused == 0;
    if (session->connectionLost())
        return false; // reported once by the session; the changes wait for the next sign-in
    // a refused commit is reported by the session
    return session->CommitWork() && refused == 0;
}

KvReconcileAction ReportReconcileError(TKV_ClientDataSet &dataSet, KvUpdateKind kind,
                                       const KvUpdateError &error)
{
    if (error.ConnectionLost)
        return KvReconcileAction::Skip; // not refused: it waits for the connection
    // The heading names the dataset by its objectName, and the kind word follows it in the message
    // below.
    const QString heading = QStringLiteral("Ошибка обновления - %1").arg(dataSet.objectName());
    QString word;
    switch (kind) {
    case KvUpdateKind::Modify:
        word = QStringLiteral("Изменение");
        break;
    case KvUpdateKind::Insert:
        word = QStringLiteral("Добавление");
        break;
    case KvUpdateKind::Delete:
        word = QStringLiteral("Удаление");
        break;
    }
    // The log keeps the server's own words and the statement; the user reads a sentence
    // that names the field as the window does.
    // (LogError writes the "ERROR: " in front.)
    const QString message =
        QStringLiteral("%1 %2\r%3 %4").arg(heading, word, error.Message, error.Context);
    // Without a session nothing is logged, but the error box is still shown.
    if (KvSession *session = dataSet.session()) {
        if (!error.Statement.isEmpty())
            session->LogError(error.Statement);
        session->LogError(message);
    }
    ShowError(RefusalText(dataSet, kind, error));
    return KvReconcileAction::Cancel;
}

KvConflictAction AskUpdateConflict(TKV_ClientDataSet &dataSet, const KvUpdateConflict &conflict)
{
    // An empty formatted value gets a placeholder so the user can tell it from a value; others are
    // quoted in the field's own display format.
    const auto shown = [](const KvField *field, const QVariant &value) {
        const QString text = field->formatValue(value);
        return text.isEmpty() ? QStringLiteral("(пусто)") : QStringLiteral("«%1»").arg(text);
    };
    QStringList lines{QStringLiteral("Запись изменена другим пользователем.")};
    for (const KvUpdateConflict::Value &value : conflict.Values)
        lines << QStringLiteral("Поле «%1»: сохранено %2, у вас %3.")
                     .arg(value.Field->Label(), shown(value.Field, value.Stored),
                          shown(value.Field, value.Mine));
    lines << QStringLiteral("Записать ваши изменения поверх? «Да» — записать ваши, «Нет» — "
                            "взять сохранённую запись.");
    const QString text = lines.join(QLatin1Char('\n'));
    // No is passed as the default answer, so the stored row is kept unless the user picks Yes.
    const bool overwrite =
        Prompts::current().ask(text, Prompts::Yes | Prompts::No, Prompts::No) == Prompts::Yes;
    // The log line drops the final question line (mid up to size-1) and appends the chosen
    // outcome; with no session the choice is only returned.
    if (KvSession *session = dataSet.session())
        session->LogEvent(QStringLiteral("%1: %2 %3")
                              .arg(dataSet.objectName(),
                                   lines.mid(0, lines.size() - 1).join(QLatin1Char(' ')),
                                   overwrite ? QStringLiteral("Записано поверх.")
                                             : QStringLiteral("Взята сохранённая запись.")));
    return overwrite ? KvConflictAction::Overwrite : KvConflictAction::TakeStored;
}

void UseReconcileReport(TKV_ClientDataSet &dataSet)
{
    dataSet.OnUpdateConflict = AskUpdateConflict;
    // OnReconcileError passes the error before the kind, so the lambda reorders the arguments for
    // ReportReconcileError.
    dataSet.OnReconcileError = [](TKV_ClientDataSet &ds, const KvUpdateError &error,
                                  KvUpdateKind kind) {
        return ReportReconcileError(ds, kind, error);
    };
}
