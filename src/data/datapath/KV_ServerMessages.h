#pragma once

#include "KV_ClientDataSet.h"

#include <QString>

// What the user reads when the server refuses something: a Russian sentence chosen by the
// refusal's SQLSTATE class, naming a field by its label and a table as users know it. The
// server's own text stays for the log.

// The field whose value names a row of the list in messages ("\"Метр\" удалить нельзя ...").
void SetRowNameField(TKV_ClientDataSet &dataSet, const QString &fieldName);
QString RowNameField(const TKV_ClientDataSet &dataSet);

// The sentence for a row of dataSet that the server refused:
// - unique violation: the field and the value another row holds already;
// - foreign key: for a delete, the refusal of deleting a used row (the referring table found
//   in the server's catalogue, as before a delete); otherwise the field whose chosen row is
//   gone;
// - not null: the field left empty;
// - numeric overflow: the field and the range its column holds;
// - a text that is no number or date: the field and the text;
// - permission denied, a lost connection, a row another user changed, one another user
//   deleted.
// Anything else: the sentences of ServerErrorText, else a general one with the error's code.
QString RefusalText(TKV_ClientDataSet &dataSet, KvUpdateKind kind, const KvUpdateError &error);

// The sentence for any statement the server refused, without a list to name fields by: chosen
// by the SQLSTATE (a lost connection, a row another user deleted or still refers to, a missing
// permission, ...), else a general one with the error's code. A failure without a SQLSTATE shows
// its text only when it is the program's own (Russian) sentence, and so does a server rule's
// own exception (P0001); the library's and the server's English never reach the user.
QString ServerErrorText(const QString &sqlState, const QString &message,
                        const QString &detail = {});

// Why a connection could not be opened, from the connection library's message: a wrong name
// or password, a server that cannot be reached, a database the server does not have.
QString ConnectionFailureText(const QString &message);
