/*
 * Builds the patterns guide from one window description and one view over TdmSWPattern, either as
 * a modal picker (TfrmSWPattern) or as a main window child (TfrmSWPatternChild). Each public
 * constructor creates the data module and hands it to a private one. That constructor reparents
 * the module to the window and attaches TSWPatternTools, which handles the grid settings and the
 * close check. Grid settings are restored before the data is shown and saved when the window or
 * its data closes.
 */
#include "frmuSWPattern.h"

#include "KV_ClientDataSet.h"
#include "WorksTables.h"
#include "dmuSWPattern.h"
#include "frmuSimpleGuides.h"
#include "uSWPatternItems.h"
#include "uSWPatternTools.h"

#include <QMenu>

namespace {

const QString WindowName = QStringLiteral("frmSWPattern");
const QString Caption = QStringLiteral("Шаблоны заполнения состава изделий");

TGuideWindow patternWindow()
{
    TGuideWindow w;
    w.name = WindowName;
    w.caption = Caption;
    w.helpContext = 7300;
    w.size = QSize(820, 600);
    w.selectHint = QStringLiteral("Выбор шаблона");
    return w;
}

TGuideView patternView(TdmSWPattern &data)
{
    TGuideView v;
    v.tableDef = &worksTable(WorksTable::SWPattern);
    v.sharedList = data.cdsSW_Pattern();
    TColumnEh group = GuideColumn(WorksFields::GroupName, QStringLiteral("Группа"));
    group.Visible = false;
    TColumnEh name = GuideColumn(WorksFields::Descr, QStringLiteral("Наименование"), smUpEh);
    name.Width = 180;
    TColumnEh notice = GuideColumn(WorksFields::Notice, QStringLiteral("Примечание"));
    notice.Width = 320;
    v.columns = {group, name, notice};
    return v;
}

} // namespace

TfrmSWPattern::TfrmSWPattern(KvSession &session, QWidget *parent)
    : TfrmSWPattern(new TdmSWPattern(session), session, parent)
{}

TfrmSWPattern::TfrmSWPattern(TdmSWPattern *data, KvSession &session, QWidget *parent)
    : TfrmGuide(patternWindow(), patternView(*data), session, parent)
    , m_data(data)
{
    // The data module is created without a parent, and reparenting ties its lifetime to the
    // window.
    data->setParent(this);
    m_tools = new TSWPatternTools(*data, body(), this, selectAction(), closeAction());
    // The pop-up menu offers no choosing.
    body()->popupMenu()->removeAction(selectAction());
}

TSWPatternItemsPanel *TfrmSWPattern::items() const
{
    return m_tools->items();
}

void TfrmSWPattern::PrepareShow()
{
    m_tools->RestoreGridSettings();
    TfrmGuide::PrepareShow();
}

void TfrmSWPattern::done(int result)
{
    // A refused close check keeps the dialog open and skips saving the grid settings.
    if (!m_tools->ConfirmClose())
        return;
    m_tools->SaveGridSettings();
    TfrmGuide::done(result);
}

TfrmSWPatternChild::TfrmSWPatternChild(KvSession &session, QWidget *parent)
    : TfrmSWPatternChild(new TdmSWPattern(session), session, parent)
{}

TfrmSWPatternChild::TfrmSWPatternChild(TdmSWPattern *data, KvSession &session, QWidget *parent)
    : TGuideChildWindow(WindowName, Caption, patternView(*data), session, parent)
    , m_data(data)
{
    data->setParent(this);
    // The child window offers no choosing, so no select action is handed over. Its close action is
    // the body's actClose.
    m_tools = new TSWPatternTools(*data, body(), this, nullptr,
                                  body()->action(QStringLiteral("actClose")));
    resize(820, 600);
}

TfrmSWPatternChild::~TfrmSWPatternChild()
{
    // The patterns are closed here only if they are still open.
    if (m_data->cdsSW_Pattern()->Active())
        m_data->Close();
}

bool TfrmSWPatternChild::ConfirmClose()
{
    // The tools' check runs first, and when it refuses, the base check is not asked.
    return m_tools->ConfirmClose() && TGuideChildWindow::ConfirmClose();
}

void TfrmSWPatternChild::OpenData(bool editable)
{
    // Editability is set before the grid settings are restored and before the base class opens the
    // data.
    m_data->setEditable(editable);
    m_tools->RestoreGridSettings();
    TGuideChildWindow::OpenData(editable);
}

void TfrmSWPatternChild::CloseData()
{
    m_tools->SaveGridSettings();
    TGuideChildWindow::CloseData();
}

QVariant PickPattern(const QVariant &patternId)
{
    return RunGuidePicker<TfrmSWPattern>(patternId, 1);
}

QVariant PickPattern(KvSession &session, const QVariant &patternId)
{
    return RunGuidePicker<TfrmSWPattern>(session, patternId, 1);
}
