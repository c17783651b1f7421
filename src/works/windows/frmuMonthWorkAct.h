#pragma once

#include "frmuDocWindow.h"

class KvSession;
class QComboBox;
class QTabWidget;
class TdmMonthWorkAct;

// The month work acts ("Месячные акты выполненных работ"): the shared document window over
// the acts whose month lies in the working period (TdmMonthWorkAct).
//
// The list page filters the acts ("Все", "Закрытые" — gathered into a summary act —, "Не
// закрытые"). The document page shows the act's header ("Док №:", "От:", "Система:" with
// "Участок", "Заказчик", "Подрядчик", "Вид работ:", "Способ работ:", "Период", "% НДС",
// "Предст. з.", "Предст. п.") and two pages: "Затраты" with the expense lines over their
// deductions ("Отчисления"), and "Раздел материалов" with the ware groups of the act's month
// beside the wares of the current group, which recomputes the materials line when selected.
// An act without its object gets no lines: "Не выбран объект строительства (производства)".
//
// UM_CHILD_ACTIVATE reopens the list; the list can be changed only when the parameter is 1
// (the main menu's).
class TfrmMonthWorkAct : public TfrmDocWindow
{
    Q_OBJECT
public:
    // config: the working configuration's row (new acts read their defaults from it); the
    // client data module's when not given.
    explicit TfrmMonthWorkAct(KvSession &session, TKV_ClientDataSet *config = nullptr,
                              QWidget *parent = nullptr);
    ~TfrmMonthWorkAct() override;

    TdmMonthWorkAct &data() const { return *m_data; }
    QAction *actAction(const QString &name) const { return documentAction(name); }
    QTabWidget *detailPages() const;

    // "Участок": the object picker (any kind) on the act's object, only while editing.
    void GetConstrObject();
    // The act has its object, its pending edit saved; otherwise the user is told and the
    // object's button focused.
    bool RequireActObject();
    // "Добавить запись" of the lines: a new line once the act has its object.
    void AddExpenseLine();
    // "Материалы (расчет затрат)": the materials line recomputed.
    void RefreshMaterialsLine();
    // "Раздел материалов" selected: the materials recomputed and the month's lists reopened.
    void ShowMaterialsPage();
    // The list filter: 0 all, 1 closed, 2 not closed.
    void SetFilter(int kind);

protected:
    void documentPageShown(bool inserting) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TDocumentView makeView();
    void createFilter();
    // The kinds of expense and deduction as the grids' pick lists (their lists are open).
    void fillPickLists();

    KvSession &m_session;
    TKV_ClientDataSet *m_config;
    TdmMonthWorkAct *m_data;
    QComboBox *m_filter = nullptr;
};
