#pragma once

#include "InQualityCtrlRules.h"
#include "frmuKvModal.h"

class KvSession;
class QAction;
class QStackedWidget;
class TKV_DBGridEh;
class TKV_DBNavigator;
class TKV_Report;
class TdmInQualityCtrl;

// "Входной контроль": the measurement protocol of one store-order item, one page per kind
// (cable: "Протокол измерения коэффициента затухания кабеля №", amplifiers: "Протокол
// измерения параметров усилителей №") with the protocol's header and a navigator (post,
// cancel, edit), "Тесты" (the generated measurements added after the rows there are), the
// measurement rows with their navigator (post, cancel, insert, delete, refresh), "Печать"
// with "Дизайнер отчета" and "Закрыть". An item without protocol gets one with the defaults.
class TfrmInQualityCtrl : public TfrmKvModal
{
    Q_OBJECT
public:
    TfrmInQualityCtrl(KvSession &session, QWidget *parent = nullptr);
    ~TfrmInQualityCtrl() override;

    // Opens the item's protocol and shows the window modally; an item of another kind than
    // 1 or 6 shows nothing. False when nothing was shown.
    bool Execute(const QualityItem &item);

    TdmInQualityCtrl &data() const { return *m_data; }
    // The page of the item's kind and its fields (objectName "edt" + column, "cbxPerson").
    QWidget *currentPage() const;
    TKV_DBGridEh *rowsGrid() const { return m_grid; }
    TKV_DBNavigator *protocolNavigator() const { return m_protocolNav; }
    TKV_DBNavigator *rowsNavigator() const { return m_rowsNav; }
    QAction *windowAction(const QString &name) const;

    void GenerateTests();
    void PreviewQualityControl();
    void DesignQualityControl();

protected:
    void done(int result) override;

private:
    QWidget *makePage(int kind);
    void setRowColumns(int kind);

    KvSession &m_session;
    TdmInQualityCtrl *m_data;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_cablePage = nullptr;
    QWidget *m_amplifierPage = nullptr;
    TKV_DBNavigator *m_protocolNav = nullptr;
    TKV_DBGridEh *m_grid = nullptr;
    TKV_DBNavigator *m_rowsNav = nullptr;
};

// The printed protocol of the current protocol of data ("InQualityCtrlCable.frf" for cable,
// "InQualityCtrlBooster.frf" for amplifiers, in ReportFormsPath) with its datasets
// frDsInQualityCtrl (the protocol alone) and frDsInQ_Ctrl_Item (its rows). False when the
// template cannot be loaded (the user has been told).
bool PrepareQualityReport(TKV_Report &report, TdmInQualityCtrl &data);

// The protocol window of a store-order item (OpenQualityControl); false when the item is not
// under incoming control.
bool OpenQualityControl(KvSession &session, const QVariant &itemId, QWidget *parent = nullptr);

// The modal preview of the protocol of a store-order item; false when it has none.
bool PreviewItemQualityControl(KvSession &session, const QVariant &itemId,
                               QWidget *parent = nullptr);
