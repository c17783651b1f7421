#pragma once

#include "frmuKvModal.h"

#include <QVariant>

class KvSession;
class TKV_ClientDataSet;
class TKV_DBGridEh;
class TOkBtnFrame;

// "Детальная информация по установке оборудования": the invoice items issued to the objects
// of the signed-in user's subtree list (TMP_CONSTROBJLST, filled just before by the objects'
// window), with ware name and mark, invoice number and date, quantity, price and note, ordered
// by ware name and mark; the OK button at the bottom. Modal, centred on its owner; size and
// position are kept in the user's settings.
class TfrmDetailWareKindInfo : public TfrmKvModal
{
    Q_OBJECT
public:
    explicit TfrmDetailWareKindInfo(KvSession &session, QWidget *parent = nullptr);
    ~TfrmDetailWareKindInfo() override;

    TKV_ClientDataSet *cdsDetailWareKindInfo() const { return m_list; }
    TKV_DBGridEh *grid() const { return m_grid; }
    TOkBtnFrame *okPanel() const { return m_ok; }
    QVariant wareKindId() const { return m_wareKindId; }

    // Opens the list of the user's items; false when it did not open.
    bool OpenList(int userId, const QVariant &wareKindId);

    void done(int result) override;

private:
    TKV_ClientDataSet *m_list;
    TKV_DBGridEh *m_grid;
    TOkBtnFrame *m_ok;
    QVariant m_wareKindId;
};

// The installation-detail window of the signed-in user's subtree list, modal: captioned with
// the object's name followed by " [Детальная информация по установке оборудования]"; the
// ware kind is kept (it selects nothing).
void ShowInstallationDetail(const QString &objectName, const QVariant &wareKindId,
                            QWidget *parent = nullptr);
void ShowInstallationDetail(KvSession &session, int userId, const QString &objectName,
                            const QVariant &wareKindId, QWidget *parent = nullptr);
