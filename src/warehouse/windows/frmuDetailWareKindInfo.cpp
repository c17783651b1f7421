/*
 * Builds and runs the modal window listing the invoice items issued to the objects whose ids the
 * temporary object list holds for a user. The constructor feeds a client dataset from a provider
 * over DetailSql into a read-only grid with an OK panel and restores the saved size and position.
 * OpenList reopens the dataset for a given USER_ID, and done saves the placement before the dialog
 * closes. The ShowInstallationDetail overloads build the window on the stack, caption it with the
 * object's name, open the list, run it modally and close the dataset afterwards.
 */
#include "frmuDetailWareKindInfo.h"

#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_Field.h"
#include "KV_FormPlacement.h"
#include "KV_Prompts.h"
#include "dmuDM.h"
#include "dmuRDM.h"
#include "frmuGuide.h"
#include "frmuSimpleGuides.h"
#include "uOkBtnPanelFrame.h"

#include <QVBoxLayout>

namespace {

const QString WindowName = QStringLiteral("frmDetailWareKindInfo");
// Display format that AfterOpen gives to the QUANTITY and ITEMCOST fields.
const QString NumberFormat = QStringLiteral("### ### ### ### ##0.##");

// USER_ID limits the items to objects listed in TMP_CONSTROBJLST for that user. Each item is
// joined to its ware card, the card's ware type and its invoice, and the sort ends on the item id
// so that rows with equal names keep a fixed order.
const QString DetailSql = QStringLiteral(
    "select WT.WARETYPENAME||' '||WT.WARETYPEMARK as WARE_DESCR, CI.DOCNO, CI.INVOICEDATE,"
    " I.QUANTITY, I.ITEMCOST, I.NOTICE, I.CONSTROBJINVOICEITEM_ID"
    " from ZOLT.CONSTROBJINVOICEITEM I, ZOLT.WARECARD C, ZOLT.WARETYPE WT,"
    " ZOLT.CONSTROBJINVOICE CI"
    " where I.CONSTROBJECT_ID in (select CONSTROBJECT_ID from ZOLT.TMP_CONSTROBJLST"
    " where USER_ID = :USER_ID) and C.WARECARD_ID = I.WARECARD_ID"
    " and C.WARETYPE_ID = WT.WARETYPE_ID and I.CONSTROBJINVOICE_ID = CI.CONSTROBJINVOICE_ID"
    " order by WT.WARETYPENAME, WT.WARETYPEMARK, CI.DOCNO, I.CONSTROBJINVOICEITEM_ID");

} // namespace

TfrmDetailWareKindInfo::TfrmDetailWareKindInfo(KvSession &session, QWidget *parent)
    : TfrmKvModal(parent)
{
    setObjectName(WindowName);
    setWindowTitle(QStringLiteral("Детальная информация по установке оборудования"));
    setSizeGripEnabled(true);
    m_list = new TKV_ClientDataSet(this);
    m_list->setObjectName(QStringLiteral("cdsDetailWareKindInfo"));
    // CONSTROBJINVOICEITEM_ID is given to the provider as the key field, so rows are told apart by
    // item id.
    SetUpLookupList(*m_list,
                    CreateListProvider(session, QStringLiteral("dspDetailWareKindInfo"), DetailSql,
                                       QStringLiteral("CONSTROBJINVOICEITEM_ID"), this));
    // Runs on every open, so the format is applied again after each reopen by OpenList. FindField
    // skips a column the result does not contain.
    m_list->AfterOpen = [](TKV_ClientDataSet &ds) {
        for (const char *name : {"QUANTITY", "ITEMCOST"}) {
            if (KvField *f = ds.FindField(QString::fromLatin1(name)))
                f->DisplayFormat = NumberFormat;
        }
    };
    m_grid = new TKV_DBGridEh(this);
    m_grid->setObjectName(QStringLiteral("dbgDetailWareKindInfo"));
    m_grid->setColumns(
        {GuideColumn(QStringLiteral("WARE_DESCR"), QStringLiteral("Тип оборудования")),
         GuideColumn(QStringLiteral("QUANTITY"), QStringLiteral("Кол-во")),
         GuideColumn(QStringLiteral("ITEMCOST"), QStringLiteral("Цена")),
         GuideColumn(QStringLiteral("DOCNO"), QStringLiteral("№ накл.")),
         GuideColumn(QStringLiteral("INVOICEDATE"), QStringLiteral("Дата накл.")),
         GuideColumn(QStringLiteral("NOTICE"), QStringLiteral("Примечание"))});
    m_grid->setReadOnly(true);
    m_grid->setDataSet(m_list);
    m_ok = new TOkBtnFrame(this);
    m_ok->setObjectName(QStringLiteral("OkBtnFrame"));
    connect(m_ok, &TOkBtnFrame::okClicked, this, [this] { done(QDialog::Accepted); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_ok);
    // 640×360 is used only when no saved placement could be restored.
    if (!TFormPlacement(TFormPlacement::SettingsKey(WindowName)).RestorePlacement(this))
        resize(640, 360);
}

TfrmDetailWareKindInfo::~TfrmDetailWareKindInfo()
{
    // The grid is detached before the dataset is closed, so it no longer refers to the dataset
    // while it shuts.
    m_grid->setDataSet(nullptr);
    m_list->Close();
}

bool TfrmDetailWareKindInfo::OpenList(int userId, const QVariant &wareKindId)
{
    m_wareKindId = wareKindId;
    // Closing first is needed so that the new USER_ID is used when the dataset opens again.
    m_list->Close();
    m_list->Params().setValue(QStringLiteral("USER_ID"), userId);
    return m_list->Open();
}

void TfrmDetailWareKindInfo::done(int result)
{
    // Every close that goes through done stores the placement under the same key that the
    // constructor restores from.
    TFormPlacement(TFormPlacement::SettingsKey(WindowName)).SavePlacement(this);
    TfrmKvModal::done(result);
}

void ShowInstallationDetail(const QString &objectName, const QVariant &wareKindId, QWidget *parent)
{
    KvSession *session = GuideSession();
    // The user id comes from DM, or from DMR when DM is absent, and is -1 when neither exists.
    // Without a session nothing is shown.
    const int user = DM ? DM->CurrentUserId() : (DMR ? DMR->CurrentUserId() : -1);
    if (session)
        ShowInstallationDetail(*session, user, objectName, wareKindId, parent);
}

void ShowInstallationDetail(KvSession &session, int userId, const QString &objectName,
                            const QVariant &wareKindId, QWidget *parent)
{
    // The window lives on the stack and is destroyed when this function returns.
    TfrmDetailWareKindInfo window(session, parent);
    window.setWindowTitle(objectName +
                          QStringLiteral(" [Детальная информация по установке оборудования]"));
    window.OpenList(userId, wareKindId);
    Prompts::current().execDialog(&window);
    // The dataset is closed as soon as the modal run ends, before the destructor detaches the
    // grid.
    window.cdsDetailWareKindInfo()->Close();
}
