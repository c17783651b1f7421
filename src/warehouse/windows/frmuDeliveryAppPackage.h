#pragma once

#include "uSelectionWindow.h"

#include <QVariant>

class KvSession;
class QPushButton;
class TKV_DBGridEh;
class TKV_DBTreeList;
class TdmDeliveryAppPackage;
class TdmDeliveryApplication;

// "Подбор состава заявки": the selection of an application's lines. The page "Оборудование"
// shows, each under the previous one, the construction objects (the whole tree, expanded),
// what the installation places below the current object still need per ware sub-kind
// ("Требуемое оборудование", rows needing nothing on the button-face colour) and the wares of
// the current sub-kind's kind ("Номенклатура"). "Выбор" proposes the ware's last price and tax
// and the quantity still needed (0 or negative too) in "Параметры товара" and books what the
// user confirms for the current object (BookDeliveryQuantity). "Справочник номенклатуры" runs
// the nomenclature and lists the wares again. The page "Состав заявки" shows the lines with
// their distribution and stock; its delete ("Удалить из заявки") deletes a line without asking,
// its edit ("Корректировка") shows the line's quantity in "Параметры товара" and stores
// nothing. The groups' heights are kept in the user's settings.
class TfrmDeliveryAppPackage : public TfrmSelectionWindow
{
    Q_OBJECT
public:
    // data: the application window's lists (its current application is the one filled);
    // defaultTax: the working configuration's tax percent, proposed for a ware without cards.
    TfrmDeliveryAppPackage(KvSession &session, TdmDeliveryApplication &data,
                           const QVariant &defaultTax, QWidget *parent = nullptr);
    ~TfrmDeliveryAppPackage() override;

    TdmDeliveryAppPackage &lists() const { return *m_lists; }
    TKV_DBTreeList *objectTree() const { return m_tree; }
    TKV_DBGridEh *requiredGrid() const { return m_requiredGrid; }
    TKV_DBGridEh *wareTypeGrid() const { return m_wareGrid; }
    TKV_DBGridEh *linesGrid() const { return m_linesGrid; }
    QPushButton *nomenclatureButton() const { return m_nomenclature; }

    // "Выбор", "Справочник номенклатуры", and the lines' delete and edit.
    void SelectWare();
    void ChooseFromNomenclature();
    void DeleteLine();
    void EditLine();

    // Closes the selection's lists.
    void done(int result) override;

private:
    void addLinesPage();

    KvSession &m_session;
    TdmDeliveryApplication &m_data;
    QVariant m_defaultTax;
    TdmDeliveryAppPackage *m_lists;
    TKV_DBTreeList *m_tree = nullptr;
    TKV_DBGridEh *m_requiredGrid = nullptr;
    TKV_DBGridEh *m_wareGrid = nullptr;
    TKV_DBGridEh *m_linesGrid = nullptr;
    QPushButton *m_nomenclature = nullptr;
};

// Runs "Подбор состава заявки" modally on the current application of data.
void SelectDeliveryLines(KvSession &session, TdmDeliveryApplication &data,
                         const QVariant &defaultTax, QWidget *parent = nullptr);
