#pragma once

#include "uTreeGuideBody.h"

class KvSession;
class QAction;
class QSplitter;
class QStackedWidget;
class TConstrObjectProps;
class TFormPlacement;
class TRequiredPartsPanel;
class TdmConstrObject;

// What the construction objects' window shows (TfrmConstrObject as a picker, or a child
// window): the tool bar ToolBar1, the tree page (search box over the tree of objects with the
// columns "Наименование" and "Тип", notes under the nodes, a node dragged onto another takes
// it as parent) or the properties page, and under them the required-parts panel "Состав".
//
// Actions: "Поиск" (Ctrl+F), "Добавить запись" (Ins), "Добавить дочернюю запись"
// (Shift+Ctrl+Ins), "Удалить запись" (Ctrl+Del, only on a node without children),
// "Корректировка" (F2), "Свойства" (Ctrl+Enter), "Дерево", "Развернуть дерево", "Свернуть
// дерево", "Примечания", "Состав", "Заполнить из шаблона", "Детальная информация",
// "Обновить инф.". The windows add choosing and closing. The tool bar, "Состав" (state,
// caption, hint) and the panel's height are kept in the user's settings.
class TConstrObjectBody : public TTreeGuideBody
{
    Q_OBJECT
public:
    explicit TConstrObjectBody(KvSession &session, QWidget *parent = nullptr);
    ~TConstrObjectBody() override;

    TdmConstrObject *data() const { return m_data; }
    TConstrObjectProps *properties() const { return m_props; }
    TRequiredPartsPanel *partsPanel() const { return m_parts; }
    bool PropertiesShowing() const;

    // The window's close action also closes the panel's menu.
    void setCloseAction(QAction *close) override;

    bool OpenData(bool editable) override;
    void CloseData() override;
    // Settles pending edits ("Данные изменены, записать?"); false when a post failed.
    bool ConfirmClose() override;
    // Shows the tree page, the panel as "Состав" says, the tree collapsed.
    void ShowStart(bool collapse);

    void InsertRecord();
    void InsertChildItem();
    void DeleteRecord();
    void EditRecord();
    void ItemProperties();
    void TreeList();
    void ToggleNotice();
    void ToggleRequiredItems();
    void FillFromPattern();
    void DetailedInform();
    void RefreshInfo();

    void SaveSettings(TFormPlacement &placement) const override;
    void RestoreSettings(TFormPlacement &placement) override;

Q_SIGNALS:
    // The enabled rules were worked out again (the window updates its own actions).
    void actionsUpdated();

private:
    void RunSearch() override;
    void updateActions();
    void currentObjectChanged();
    void showProperties();

    TdmConstrObject *m_data;
    QStackedWidget *m_pages = nullptr;
    TConstrObjectProps *m_props = nullptr;
    TRequiredPartsPanel *m_parts = nullptr;
    QSplitter *m_splitter = nullptr;
};
