#pragma once

#include <QWidget>

class KvRecordActions;
class QAction;
class QMenu;
class TKV_DBGridEh;
class TKV_DBNavigator;
class TdmSWPattern;

// The items of the current pattern, under the patterns: the grid dbgSWPatternItem
// ("Наименование" chosen from the sub-kinds in a drop-down, "Кол-во", "Ед. Изм." read-only),
// edited in place only, a vertical navigator (post, cancel, insert, delete, edit), the actions
// "Добавить запись", "Корректировка" and "Удалить запись" (Ins, F2 and Ctrl+Del while the
// items have the focus) and the pop-up menu pmSWPatternItem with the edit commands.
//
// A new item belongs to the current pattern (a pattern still being entered is saved first).
// Deleting asks "Удалять запись? " followed by the sub-kind's name; the focus returns to the
// grid.
class TSWPatternItemsPanel : public QWidget
{
    Q_OBJECT
public:
    TSWPatternItemsPanel(TdmSWPattern &data, QWidget *parent = nullptr);
    ~TSWPatternItemsPanel() override;

    TKV_DBGridEh *grid() const { return m_grid; }
    TKV_DBNavigator *navigator() const { return m_nav; }
    QMenu *popupMenu() const { return m_popup; }
    // Adds the window's close action at the end of the pop-up menu.
    void addCloseAction(QAction *close);

    // The question about a pending edit; false when its post failed.
    bool ConfirmClose();

    void InsertRecord();
    void EditRecord();
    void DeleteRecord();

private:
    TdmSWPattern *m_data;
    TKV_DBGridEh *m_grid = nullptr;
    TKV_DBNavigator *m_nav = nullptr;
    QMenu *m_popup = nullptr;
    KvRecordActions *m_actions = nullptr;
};
