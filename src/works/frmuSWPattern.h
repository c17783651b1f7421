#pragma once

#include "frmuGuide.h"

class KvSession;
class TSWPatternItemsPanel;
class TdmSWPattern;

// The patterns guide "Шаблоны заполнения состава изделий" (help topic 7300), a modal picker:
// the patterns grid grouped by group ("Группа", hidden), "Наименование" and "Примечание",
// edited in place, with the search box; under it, behind a splitter, the items of the
// current pattern (TSWPatternItemsPanel).
//
// Besides the guide's actions: "Клонировать шаблон" (a copy of the pattern with its items,
// left in edit for its new name), "Панель группировки" (shows or hides the grouping panel;
// the choice is kept), "Выбор" (hint "Выбор шаблона"; a double click chooses too) and
// "Справочник групп" (while the pattern is edited: its group is chosen in the groups
// picker). A pattern with items is not deleted. The grid's layout is kept per user.
class TfrmSWPattern : public TfrmGuide
{
    Q_OBJECT
public:
    explicit TfrmSWPattern(KvSession &session, QWidget *parent = nullptr);

    TdmSWPattern &data() const { return *m_data; }
    TSWPatternItemsPanel *items() const { return m_items; }

    void done(int result) override;

    // "Клонировать шаблон" and "Справочник групп".
    void ClonePattern();
    void ChoosePatternGroup();

protected:
    void PrepareShow() override;

private:
    TfrmSWPattern(TdmSWPattern *data, KvSession &session, QWidget *parent);
    void createActions();
    void updateActions();
    void showGroupPanel(bool on);

    TdmSWPattern *m_data;
    TSWPatternItemsPanel *m_items = nullptr;
    QAction *m_clone = nullptr;
    QAction *m_groupPanel = nullptr;
    QAction *m_groupGuide = nullptr;
};

// Shows the patterns modally with "Выбор" enabled and answers the chosen SW_PATTERN_ID, or
// patternId as handed in when nothing (or a row without key) was chosen. Null: no pattern
// preselected (the main menu's "Шаблоны састава", "Заполнить из шаблона" of the objects).
QVariant PickPattern(const QVariant &patternId);
QVariant PickPattern(KvSession &session, const QVariant &patternId);
