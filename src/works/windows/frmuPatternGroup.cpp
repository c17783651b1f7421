/*
 * Shows the pattern groups tree as a modal picker or as a main window child. Both are built over
 * TPatternGroupBody and the tree guide bases with one shared look, and PickPatternGroup wraps the
 * modal form.
 */
#include "frmuPatternGroup.h"

#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "WorksTables.h"
#include "frmuGuide.h"
#include "uPatternGroupBody.h"

namespace {

const TreeGuideLook Look{QStringLiteral("frmPatternGroup"),
                         QStringLiteral("Справочник Групп шаблонов"), 7310, QSize(420, 480)};

} // namespace

TfrmPatternGroup::TfrmPatternGroup(KvSession &session, QWidget *parent)
    : TfrmTreeGuide(parent)
    , m_body(new TPatternGroupBody(session, this))
{
    setUpWindow(m_body, Look);
}

TKV_ClientDataSet *TfrmPatternGroup::list() const
{
    return m_body->list();
}

QVariant TfrmPatternGroup::Pick(const QVariant &groupId)
{
    // When the groups cannot be opened, the group handed in comes back unchanged.
    if (!OpenForPick())
        return groupId;
    SwitchKeyboardLayout(QStringLiteral("RU"));
    m_body->LocateKey(groupId);
    m_body->FocusSearch();
    return RunPick(groupId);
}

bool TfrmPatternGroup::ChooseKey(QVariant &key) const
{
    TKV_ClientDataSet *groups = list();
    // A closed or empty list gives no key, and SelectItem then leaves the window open.
    if (!groups->Active() || groups->IsEmpty())
        return false;
    key = groups->FieldValue(WorksFields::PatternGroupId);
    return true;
}

TfrmPatternGroupChild::TfrmPatternGroupChild(KvSession &session, QWidget *parent)
    : TfrmTreeGuideChild(parent)
    , m_body(new TPatternGroupBody(session, this))
{
    setUpWindow(m_body, Look);
}

QVariant PickPatternGroup(const QVariant &groupId)
{
    KvSession *session = GuideSession();
    // Without a guide session no window is shown and groupId is answered as it is.
    return session ? PickPatternGroup(*session, groupId) : groupId;
}

QVariant PickPatternGroup(KvSession &session, const QVariant &groupId)
{
    TfrmPatternGroup window(session);
    return window.Pick(groupId);
}
