#pragma once

#include "frmuGuide.h"
#include "uGuideChildWindow.h"

class KvSession;
class TSWPatternItemsPanel;
class TSWPatternTools;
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
// picker); see TSWPatternTools. A pattern with items is not deleted. Closing asks about a
// pending pattern or item.
class TfrmSWPattern : public TfrmGuide
{
    Q_OBJECT
public:
    explicit TfrmSWPattern(KvSession &session, QWidget *parent = nullptr);

    TdmSWPattern &data() const { return *m_data; }
    TSWPatternTools *tools() const { return m_tools; }
    TSWPatternItemsPanel *items() const;

    void done(int result) override;

protected:
    void PrepareShow() override;

private:
    TfrmSWPattern(TdmSWPattern *data, KvSession &session, QWidget *parent);

    TdmSWPattern *m_data;
    TSWPatternTools *m_tools = nullptr;
};

// The same window as a child of the main window, opened by its class name "TfrmSWPattern":
// UM_CHILD_ACTIVATE reloads the lists, read-only unless the parameter is 1; no choosing.
class TfrmSWPatternChild : public TGuideChildWindow
{
    Q_OBJECT
public:
    explicit TfrmSWPatternChild(KvSession &session, QWidget *parent = nullptr);
    ~TfrmSWPatternChild() override;

    TdmSWPattern &data() const { return *m_data; }
    TSWPatternTools *tools() const { return m_tools; }

protected:
    bool ConfirmClose() override;
    void OpenData(bool editable) override;
    void CloseData() override;

private:
    TfrmSWPatternChild(TdmSWPattern *data, KvSession &session, QWidget *parent);

    TdmSWPattern *m_data;
    TSWPatternTools *m_tools = nullptr;
};

// Shows the patterns modally with "Выбор" enabled and answers the chosen SW_PATTERN_ID, or
// patternId as handed in when nothing (or a row without key) was chosen. Null: no pattern
// preselected (the main menu's "Шаблоны састава", "Заполнить из шаблона" of the objects).
QVariant PickPattern(const QVariant &patternId);
QVariant PickPattern(KvSession &session, const QVariant &patternId);
