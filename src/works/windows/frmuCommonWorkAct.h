#pragma once

#include "frmuDocWindow.h"

class KvSession;
class QTabWidget;
class TdmCommonWorkAct;

// The summary work acts ("Сводные акты выполненных работ"): the shared document window over
// the summary acts dated in the working period (TdmCommonWorkAct).
//
// The list shows each act's sum, its tax, the tax of the gathered lines and the full sum, in
// whole units. The document page shows the header ("Док №:", "От:", "Руководитель",
// "Система:" with "Участок", "% НДС", "Заказчик", "Подрядчик", "Вид работ:", "Способ работ:",
// "Предст. з.", "Предст. п.") and three pages: "Акты" (the gathered month acts beside those
// still open, "Добавить акт" and "Убрать акт"), "Затраты" (the expenses carried into the act
// by kind over the deductions by kind, "Налоги") and "Доп. затраты" (the additional
// expenses). Back to the list and printing recompute the act's sum first (the gathered month
// acts may have changed meanwhile).
//
// UM_CHILD_ACTIVATE reopens the list; the list can be changed only when the parameter is 1
// (the main menu's).
class TfrmCommonWorkAct : public TfrmDocWindow
{
    Q_OBJECT
public:
    // config: the working configuration's row (new acts read their defaults from it); the
    // client data module's when not given.
    explicit TfrmCommonWorkAct(KvSession &session, TKV_ClientDataSet *config = nullptr,
                               QWidget *parent = nullptr);
    ~TfrmCommonWorkAct() override;

    TdmCommonWorkAct &data() const { return *m_data; }
    QAction *actAction(const QString &name) const { return documentAction(name); }
    QTabWidget *detailPages() const;

    // "Участок": the object picker (any kind) on the act's object, only while editing.
    void GetConstrObject();
    // "Добавить акт" / "Убрать акт".
    void AddAct();
    void RemoveAct();

protected:
    void documentPageShown(bool inserting) override;

private:
    TDocumentView makeView();
    // The kinds of expense as the additional expenses' pick list (their list is open).
    void fillPickLists();
    // Entering the acts' page saves a pending edit of the act.
    void postPendingAct();

    KvSession &m_session;
    TKV_ClientDataSet *m_config;
    TdmCommonWorkAct *m_data;
};
