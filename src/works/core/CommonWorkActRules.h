#pragma once

#include "WorkActLists.h"

#include <QString>
#include <QVariant>

class KvSession;
class TKV_ClientDataSet;

// The business rules of summary work acts (month acts gathered into one document for the
// customer), without widgets. Each operation that writes does so inside one unit of work:
// all of it or nothing.
//
// The summary act's stored sum (DOC_SUM) is the sum of the gathered acts' lines carried into
// the summary act (TAXSGN 1) plus those lines' stored deductions (two decimals), rounded half
// away to two decimals. A month act belongs to one summary act at most; the server keeps it so
// (the unique index on COMMONWORKACTITEM.MONTHWORKACT_ID).

// The new-row rule of the summary acts: the key from CommonWorkAct_Id_Seq (when it answers
// null the error box "Ошибка поиска идентификатора записи" and nothing else is set), the
// working company's director, the working date, no object (0), no representatives (0), kind
// and way of work, customer, contractor and tax percent of the working configuration, the next
// number over all summary acts.
bool InitNewCommonWorkAct(TKV_ClientDataSet &acts, const WorkActDefaults &defaults);

// Recomputes and stores the summary act's sum (see above), by the stored-sum rule (the row
// locked, then summed, written only when it differs). An empty stored sum counts as 0, so a
// new act without gathered acts keeps it empty. False with *error; the sum stays as it was.
bool RecalcCommonActSum(KvSession &session, const QVariant &commonActId, QString *error = nullptr);

// Which summary act holds a month act: "сводный акт № N от DD/MM/YYYY", empty when none.
// False with *error when the statement failed.
bool SummaryActHolding(KvSession &session, const QVariant &monthActId, QString &holder,
                       QString *error = nullptr);

// Gathers a month act into a summary act and recomputes its sum, in one unit of work. A
// month act another summary act holds (also one gathered by another user meanwhile) is
// refused: "Акт уже включен в сводный акт № N от DD/MM/YYYY". False with *error.
bool GatherMonthAct(KvSession &session, const QVariant &commonActId, const QVariant &monthActId,
                    QString *error = nullptr);

// Takes a month act out of its summary act (the item's key) and recomputes the summary act's
// sum, in one unit of work; the month act is open again. False with *error.
bool RemoveGatheredAct(KvSession &session, const QVariant &itemId, QString *error = nullptr);

// Deletes a summary act with its additional expenses and items, in one unit of work; the
// month acts it gathered are open again. False with *error; nothing deleted then.
bool DeleteCommonWorkAct(KvSession &session, const QVariant &commonActId, QString *error = nullptr);

// The question's text when a summary act is deleted: "Документ №<No> от <date>".
QString CommonActText(const TKV_ClientDataSet &acts);
