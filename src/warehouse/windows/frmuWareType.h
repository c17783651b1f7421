#pragma once

#include "frmuGuide.h"

class KvGroupPanelSwitch;
class KvSession;
class TWareTypePanel;
class TdmWareType;

// The nomenclature window ("Справочник номенклатуры товаров"), modal, also the ware-type
// picker: the wares of the shared list cdsWareType ordered by name (groups "Группа", kind
// "Вид", name, mark, code, nomenclature number, weight) with a grouping panel, a search box
// that locates as the user types, and the edit panel (TWareTypePanel) under the grid.
//
// Adding copies the current ware (kind, group, measure, name, weight; mark and note left
// empty, the next code in its group and kind), or appends an empty ware when there is none;
// both put the focus on the name, as editing does. Deleting asks "Удалять запись? " with name
// and mark; the server refuses a ware still in use. "Выбрать" (also a double click or Enter in
// the grid) answers the current ware; Esc, Ctrl+W and "Закрыть" close without choosing.
// "Панель группировки" shows or hides the grouping panel and the user's choice is kept;
// "Спр. Ед. изм." chooses the measure with the measure picker while the ware is edited;
// "Шаблон вх. контроля" opens the incoming-control pattern of a cable or amplifier.
class TfrmWareType : public TfrmGuide
{
    Q_OBJECT
public:
    explicit TfrmWareType(KvSession &session, QWidget *parent = nullptr);

    TdmWareType &data() const { return *m_data; }
    TWareTypePanel *panel() const { return m_panel; }

protected:
    void PrepareShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void updateActions();
    void ChooseMeasure();

    TdmWareType *m_data;
    TWareTypePanel *m_panel = nullptr;
    QAction *m_groupPanel = nullptr;
    KvGroupPanelSwitch *m_groupSwitch = nullptr;
    QAction *m_measureGuide = nullptr;
    QAction *m_pattern = nullptr;
};

// Shows the nomenclature modally as a picker and answers the chosen WARETYPE_ID, or
// wareTypeId as handed in when the user closes the window without choosing. Null: no ware
// preselected (the main menu's "Номенклатура").
QVariant PickWareType(const QVariant &wareTypeId);
QVariant PickWareType(KvSession &session, const QVariant &wareTypeId);
