#pragma once

#include <QWidget>

class KvRecordActions;
class KvSession;
class QAction;
class QMenu;
class TKV_ClientDataSet;
class TKV_DBGridEh;
class TKV_DBNavigator;

// The sub-kinds of the current ware kind, under the kinds of the ware kinds guide: the grid
// dbgSubWareKind (name "Наименование подвида" and base measure "Баз. Ед.Изм." with an
// ellipsis that opens the measure picker while the row is edited), a vertical navigator
// (post, cancel, insert, delete, edit), its own actions and pop-up menu.
//
// The list cdsSubWareKind is a detail of the kinds and follows the guide rules (each post and
// delete applied and committed at once, refused rows reported and undone). A new sub-kind
// belongs to the current kind, has base measure 1 and starts with the kind's name. Deleting
// runs the reference checks of the sub-kinds (composition of objects, composition patterns)
// and refuses with the first warning; otherwise it asks and deletes, and the focus returns to
// the grid.
class TSubWareKindPanel : public QWidget
{
    Q_OBJECT
public:
    TSubWareKindPanel(KvSession &session, TKV_ClientDataSet *kinds, QWidget *parent = nullptr);
    ~TSubWareKindPanel() override;

    TKV_ClientDataSet *list() const { return m_list; }
    TKV_DBGridEh *grid() const { return m_grid; }
    TKV_DBNavigator *navigator() const { return m_nav; }
    QMenu *popupMenu() const { return m_popup; }

    // Opens the measures and the sub-kinds (read-only unless editable).
    void OpenData(bool editable);
    // Closes the sub-kinds (pending changes applied) and the measures.
    void CloseData();
    // The question about a pending edit; false when its post failed.
    bool ConfirmClose();

    void InsertRecord();
    void EditRecord();
    void DeleteRecord();
    // Chooses the base measure of the row being edited with the measure picker.
    void ChooseMeasure();

private:
    KvSession *m_session;
    TKV_ClientDataSet *m_kinds;
    TKV_ClientDataSet *m_list = nullptr;
    TKV_ClientDataSet *m_measures = nullptr;
    TKV_DBGridEh *m_grid = nullptr;
    TKV_DBNavigator *m_nav = nullptr;
    QMenu *m_popup = nullptr;
    KvRecordActions *m_actions = nullptr;
};
