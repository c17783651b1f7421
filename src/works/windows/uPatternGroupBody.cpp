/*
 * Builds the pattern groups' body: the tree page as the central widget, a post/cancel navigator in
 * the tool bar, the record and expand actions, and clipboard commands in the pop-up menu. The
 * enabled states are worked out again whenever the group list's data or one of its fields changes.
 * Adding and correcting open the tree's in-place editor on the current group rather than a
 * separate page, and closing settles that editor before asking about a pending edit.
 */
#include "uPatternGroupBody.h"

#include "GuideRules.h"
#include "KV_Actions.h"
#include "KV_ClientDataSet.h"
#include "KV_DBNavigator.h"
#include "KV_DBTreeList.h"
#include "KV_FormPlacement.h"
#include "WorksTables.h"
#include "dmuImages.h"
#include "dmuPatternGroup.h"
#include "uClipboardCommands.h"
#include "uTreePage.h"
#include "uViewCommands.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

TPatternGroupBody::TPatternGroupBody(KvSession &session, QWidget *parent)
    : TTreeGuideBody(QStringLiteral("PatternGroupBody"), parent)
    , m_data(new TdmPatternGroup(session, this))
{
    // Groups are keyed on PatternGroupId with ParentGroupId as parent. A drop is only accepted
    // when ParentAllowed agrees.
    setUpTree(m_data->cdsMaster(), WorksFields::PatternGroupId, WorksFields::ParentGroupId,
              {{WorksFields::Descr, QStringLiteral("Наименование"), {}, 0}},
              [this](const QVariant &key, const QVariant &newParent) {
                  return m_data->ParentAllowed(key, newParent);
              });
    setCentralWidget(page());

    createBars(QStringLiteral("pmGuide"));
    // The navigator lives in the tool bar but points at the group list; the destructor detaches it
    // again.
    m_nav = new TKV_DBNavigator(toolBar());
    m_nav->setObjectName(QStringLiteral("dbNav"));
    m_nav->setVisibleControls({nbPost, nbCancel});
    m_nav->setHints(TKV_DBNavigator::StandardHints());
    m_nav->setDataSource(list());
    toolBar()->addWidget(m_nav);

    makeSearchAction();
    makeRecordActions(
        "Добавить подгруппу", [this] { InsertRecord(); }, [this] { InsertChildItem(); },
        [this] { EditRecord(); }, [this] { DeleteRecord(); });
    makeExpandActions();
    fillBars({"actInsertRecord", "actInsertChildItem", "actEditRecord", "actDeleteRecord",
              "actExpand", "actCollapse"},
             {"actSearch", "actInsertRecord", "actEditRecord", "actDeleteRecord"});
    popupMenu()->addSeparator();
    AddClipboardCommands(popupMenu());
    popupMenu()->addSeparator();

    TKV_ClientDataSet *groups = list();
    // Both a data change and a single field change refresh the enabled states.
    OnDataChange(groups, this, [this] { updateActions(); });
    connect(groups, &TKV_ClientDataSet::fieldChanged, this, [this] { updateActions(); });
    updateActions();
}

TPatternGroupBody::~TPatternGroupBody()
{
    m_nav->setDataSource(nullptr);
}

void TPatternGroupBody::updateActions()
{
    TKV_ClientDataSet *groups = list();
    // Editing needs a modifiable, non-empty list, so a read-only list disables adding and editing.
    // Adding a subgroup and deleting follow the data module's own rules.
    const bool canModify = groups->Active() && groups->CanModify();
    const bool any = canModify && !groups->IsEmpty();
    action(QStringLiteral("actInsertRecord"))->setEnabled(canModify);
    action(QStringLiteral("actInsertChildItem"))->setEnabled(m_data->CanInsertChild());
    action(QStringLiteral("actEditRecord"))->setEnabled(any);
    action(QStringLiteral("actDeleteRecord"))->setEnabled(m_data->CanDelete());
}

bool TPatternGroupBody::OpenData(bool editable)
{
    // The enabled states are refreshed even when the groups did not open.
    const bool ok = m_data->Open(editable);
    updateActions();
    return ok;
}

void TPatternGroupBody::CloseData()
{
    m_data->Close();
    updateActions();
}

bool TPatternGroupBody::ConfirmClose()
{
    // A name still being typed in writes its text when the editor loses the focus.
    SettleOpenEditor(tree());
    return ConfirmPendingEdit(*list());
}

void TPatternGroupBody::InsertRecord()
{
    // The short circuit skips the insert when the action is disabled, and the editor only opens on
    // a row the data module actually inserted.
    if (action(QStringLiteral("actInsertRecord"))->isEnabled() && m_data->InsertGroup())
        tree()->editCurrent();
}

void TPatternGroupBody::InsertChildItem()
{
    if (action(QStringLiteral("actInsertChildItem"))->isEnabled() && m_data->InsertChildGroup())
        tree()->editCurrent();
}

void TPatternGroupBody::EditRecord()
{
    TKV_ClientDataSet *groups = list();
    if (!action(QStringLiteral("actEditRecord"))->isEnabled())
        return;
    // Only a browsing row is put into Edit; a row already inserting or editing goes straight to
    // the editor.
    if (groups->State() == KvDataSetState::Browse && !groups->Edit())
        return;
    tree()->setFocus();
    tree()->editCurrent();
}

void TPatternGroupBody::DeleteRecord()
{
    if (action(QStringLiteral("actDeleteRecord"))->isEnabled())
        m_data->DeleteGroup();
    // The focus goes back to the tree whether or not anything was deleted.
    tree()->setFocus();
}
