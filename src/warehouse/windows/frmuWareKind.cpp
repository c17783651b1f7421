/*
 * Defines the ware kinds guide: a guide child window over the ware kind table, whose body is moved
 * into a vertical splitter above a sub-kind panel built on the kinds list. Opening, closing and
 * close confirmation are forwarded to both parts. The sub-kinds open after the kinds, close before
 * them, and are asked first on close.
 */
#include "frmuWareKind.h"

#include "KV_ClientDataSet.h"
#include "WareTables.h"
#include "frmuSimpleGuides.h"
#include "uSubWareKindPanel.h"

#include <QLayout>
#include <QSplitter>

namespace {

TGuideView wareKindView()
{
    TGuideView v;
    v.tableDef = &wareTable(WareTable::WareKind);
    TColumnEh code = GuideColumn(WareFields::FastCode, QStringLiteral("Код"));
    code.Hint = QStringLiteral("Код, используемый при формировании номенклатурного №");
    v.columns = {
        code, GuideColumn(WareFields::WareKindName, QStringLiteral("Наименование вида"), smUpEh)};
    return v;
}

} // namespace

TfrmWareKind::TfrmWareKind(KvSession &session, QWidget *parent)
    : TGuideChildWindow(QStringLiteral("frmWareKind"), QStringLiteral("Справочник видов товаров"),
                        wareKindView(), session, parent)
    , m_subKinds(new TSubWareKindPanel(session, body()->list(), this))
{
    setProperty("helpContext", 7020);
    // The kinds (with their tool bars) over the sub-kinds; each keeps its own shortcuts.
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    // The body is taken out of the base layout, and the splitter takes its place; stretch factors
    // 3 and 2 give the kinds more height.
    layout()->removeWidget(body());
    splitter->addWidget(body());
    splitter->addWidget(m_subKinds);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout()->addWidget(splitter);
    resize(560, 520);
}

TfrmWareKind::~TfrmWareKind()
{
    // Closes the sub-kinds only while they are still open, since CloseData may already have closed
    // them.
    if (m_subKinds->list()->Active())
        m_subKinds->CloseData();
}

bool TfrmWareKind::ConfirmClose()
{
    // && stops early: if the sub-kinds refuse to close, the kinds are not asked.
    return m_subKinds->ConfirmClose() && TGuideChildWindow::ConfirmClose();
}

void TfrmWareKind::OpenData(bool editable)
{
    TGuideChildWindow::OpenData(editable);
    m_subKinds->OpenData(editable);
}

void TfrmWareKind::CloseData()
{
    m_subKinds->CloseData();
    TGuideChildWindow::CloseData();
}
