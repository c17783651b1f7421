#pragma once

#include "uTreeGuideBody.h"

class KvSession;
class TKV_DBNavigator;
class TdmPatternGroup;

// What the pattern groups window shows (TfrmPatternGroup as a picker, or a child window):
// the tool bar ToolBar1 with the navigator dbNav (post, cancel) and the actions, the tree page
// (search box over the tree of groups, one column "Наименование") and the pop-up menu pmGuide.
//
// Actions: "Поиск" (Ctrl+F), "Добавить запись" (Ins), "Добавить подгруппу" (Shift+Ctrl+Ins,
// only on a top-level group), "Корректировка" (F2), "Удалить запись" (Ctrl+Del, only on a
// group without subgroups), "Развернуть дерево", "Свернуть дерево". Adding and correcting
// open the tree's editor on the group's name. A group dragged onto another takes it as
// parent as long as the groups keep two levels. The windows add choosing and closing.
class TPatternGroupBody : public TTreeGuideBody
{
    Q_OBJECT
public:
    explicit TPatternGroupBody(KvSession &session, QWidget *parent = nullptr);
    ~TPatternGroupBody() override;

    TdmPatternGroup *data() const { return m_data; }
    TKV_DBNavigator *navigator() const { return m_nav; }

    // Opens the groups (read-only unless editable); false when they did not open.
    bool OpenData(bool editable) override;
    void CloseData() override;
    // The question about a pending edit; false when its post failed.
    bool ConfirmClose() override;

    void InsertRecord();
    void InsertChildItem();
    void EditRecord();
    void DeleteRecord();

private:
    void updateActions();

    TdmPatternGroup *m_data;
    TKV_DBNavigator *m_nav = nullptr;
};
