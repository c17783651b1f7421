#pragma once

#include "frmuDocWindow.h"

class KvSession;
class TdmDeliveryApplication;

// The delivery applications ("Заявки на поставку"): the shared document window over the
// applications of the working period and the lines of the current application
// (TdmDeliveryApplication).
//
// The document page shows the header ("Документ №:", "От:", "Актуален", "Поставщик",
// "Валюта", "Доп. докум." with its two fields, "Получатель"), the lines with their sums (the
// first two columns kept in view; note, price and tax edited in the grid, lines added only
// through "Подбор"), and under them the current line's distribution over the objects
// ("В разрезе объектов", quantities edited in the grid) and the stock of its ware ("Остатки на
// складе"). "Подбор" runs the selection window; deleting a line asks "Удалять запись? " with
// its position and ware, "Удалить запись состава" deletes without asking; each change
// recomputes the application's sums. "Приход на основе заявки" (an open application only)
// asks the receipt date, makes the store order in one step, closes the application and brings
// "Приходные ордера" to the front on the new order. The printed application is
// "DeliveryApplication.frf" with the working company.
//
// UM_CHILD_ACTIVATE reopens the list (read-only unless the parameter is 1).
class TfrmDeliveryApplication : public TfrmDocWindow
{
    Q_OBJECT
public:
    // config: the working configuration's row (defaults of new applications, the tax percent
    // proposed, the store of a receipt, the printed company); the client data module's when
    // not given.
    explicit TfrmDeliveryApplication(KvSession &session, TKV_ClientDataSet *config = nullptr,
                                     QWidget *parent = nullptr);
    ~TfrmDeliveryApplication() override;

    TdmDeliveryApplication &data() const { return *m_data; }

    void GetAppLst();
    void NewStoreOrder();
    void InsertWareItem();
    void EditWareItem();

private:
    TDocumentView makeView();
    QList<KvActionSpec> lineActions();
    TDetailGridSpec distributionSpec();
    void setHints();

    KvSession &m_session;
    TKV_ClientDataSet *m_config;
    TdmDeliveryApplication *m_data;
};
