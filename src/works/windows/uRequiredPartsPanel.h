#pragma once

#include <QWidget>

class KvRecordActions;
class QAction;
class QMenu;
class QStackedWidget;
class TKV_DBGridEh;
class TKV_DBNavigator;
class TdmConstrObject;

// "Состав" of the construction objects' window: for an installation place its own required
// parts (grid dbgRequiredPart: "Наименование" chosen from the sub-kinds, footer the row count;
// "Треб. кол.", footer the sum; "Уст. кол."; "К устан."; "Ед.изм."; "Примечание"; edited in
// place, with a vertical navigator and "Заполнить из шаблона"), for any other object the
// read-only summary of the parts required under it (grid dbgRequiredPartSum). Rows with
// something left to install are drawn on the window colour, the others on the button-face
// colour. The actions "Добавить запись", "Корректировка" and "Удалить запись" act on the own
// parts; deleting asks "Удалять запись? " followed by the sub-kind's name.
class TRequiredPartsPanel : public QWidget
{
    Q_OBJECT
public:
    TRequiredPartsPanel(TdmConstrObject &data, QWidget *parent = nullptr);
    ~TRequiredPartsPanel() override;

    TKV_DBGridEh *partsGrid() const { return m_parts; }
    TKV_DBGridEh *summaryGrid() const { return m_summary; }
    TKV_DBNavigator *navigator() const { return m_nav; }
    QMenu *popupMenu() const { return m_popup; }
    // Shows the page of the list the current object has.
    void ShowPage();
    // Puts the window's actions on the panel: the pattern button beside the navigator and
    // detailed information and closing in the pop-up menu.
    void addWindowActions(QAction *pattern, QAction *detail, QAction *close);

    bool ConfirmClose();
    void InsertRecord();
    void EditRecord();
    void DeleteRecord();

private:
    TdmConstrObject *m_data;
    QStackedWidget *m_pages = nullptr;
    TKV_DBGridEh *m_parts = nullptr;
    TKV_DBGridEh *m_summary = nullptr;
    TKV_DBNavigator *m_nav = nullptr;
    QWidget *m_navColumn = nullptr;
    QMenu *m_popup = nullptr;
    KvRecordActions *m_actions = nullptr;
};
