#pragma once

#include "KV_ClientDataSet.h"

// The apply-and-commit pattern of every editable list and the shared report of refused rows.

// When the dataset has changes: ApplyUpdates(-1), then the session's CommitWork. Used after
// each post and delete (then the list is refreshed) and before the list closes. True when
// everything is durable. A refused commit is reported and the rows stay in the change log
// with the user's values; a lost connection is reported once by the session, and when the
// same account signs in again the dataset saves what it still holds.
bool ApplyAndCommit(TKV_ClientDataSet &dataSet);

// Shows and logs a refused row and answers Cancel (the row's change is undone). A row that
// could not be sent because the connection is gone is not refused: it answers Skip and the
// change stays. The session's error log gets the statement and the line
// "ERROR: Ошибка обновления - <dataset> <kind>\r<message> <context>", kind "Изменение",
// "Добавление" or "Удаление", with the server's own words; the error box shows the Russian
// sentence of RefusalText (KV_ServerMessages.h), which names fields by their labels.
KvReconcileAction ReportReconcileError(TKV_ClientDataSet &dataSet, KvUpdateKind kind,
                                       const KvUpdateError &error);

// Asks about an edit another user overtook: "Запись изменена другим пользователем." with
// each field both changed, the value stored now and the user's; "Да" writes the user's edit
// over it, "Нет" (the default) drops the edit and shows the row as stored. Logged.
KvConflictAction AskUpdateConflict(TKV_ClientDataSet &dataSet, const KvUpdateConflict &conflict);

// Installs ReportReconcileError as the dataset's OnReconcileError and AskUpdateConflict as
// its OnUpdateConflict (what every list does).
void UseReconcileReport(TKV_ClientDataSet &dataSet);
