/*
 * Defines the construction objects guide as a modal picker and as a child of the main window; both
 * wrap a TConstrObjectBody and share one look (window name, caption, help topic 7110, size 560 by
 * 600). Pick stores the kind in the data module, opens the lists, moves to the key handed in, then
 * runs the window; ChooseKey supplies the current object when the kind allows it. The free
 * PickConstrObject overloads build a picker and run it.
 */
#include "frmuConstrObject.h"

#include "dmuConstrObject.h"
#include "frmuGuide.h"
#include "uConstrObjectBody.h"

#include <QAction>

namespace {

const TreeGuideLook Look{QStringLiteral("frmConstrObject"), QStringLiteral("Объекты строительства"),
                         7110, QSize(560, 600)};

} // namespace

TfrmConstrObject::TfrmConstrObject(KvSession &session, QWidget *parent)
    : TfrmTreeGuide(parent)
    , m_body(new TConstrObjectBody(session, this))
{
    setUpWindow(m_body, Look);
    connect(m_body, &TConstrObjectBody::actionsUpdated, this,
            [this] { selectAction()->setEnabled(m_body->data()->CanSelect()); });
    selectAction()->setEnabled(false);
}

TKV_ClientDataSet *TfrmConstrObject::list() const
{
    return m_body->list();
}

QVariant TfrmConstrObject::Pick(const QVariant &initialId, int kind)
{
    m_body->data()->setPickKind(kind);
    // When the lists cannot be opened, the key handed in comes back unchanged.
    if (!OpenForPick())
        return initialId;
    const bool located = m_body->LocateKey(initialId);
    m_body->ShowStart(initialId.isNull());
    // The search box takes the focus when the key was found, and also whenever a key was handed
    // in, even one that was not found.
    if (located || !initialId.isNull())
        m_body->FocusSearch();
    selectAction()->setEnabled(m_body->data()->CanSelect());
    return RunPick(initialId);
}

bool TfrmConstrObject::ChooseKey(QVariant &key) const
{
    // Refuses the choice when the kind does not allow the current object, leaving key untouched.
    if (!m_body->data()->CanSelect())
        return false;
    key = m_body->data()->CurrentId();
    return true;
}

TfrmConstrObjectChild::TfrmConstrObjectChild(KvSession &session, QWidget *parent)
    : TfrmTreeGuideChild(parent)
    , m_body(new TConstrObjectBody(session, this))
{
    setUpWindow(m_body, Look);
}

void TfrmConstrObjectChild::Reload(bool editable)
{
    // The current object is remembered before the reload and located again after it.
    const QVariant current = m_body->data()->CurrentId();
    TfrmTreeGuideChild::Reload(editable);
    m_body->LocateKey(current);
    m_body->ShowStart(current.isNull());
}

QVariant PickConstrObject(const QVariant &initialId, int kind, QWidget *parent)
{
    KvSession *session = GuideSession();
    // Without a guide session, no window is shown and initialId comes back unchanged.
    return session ? PickConstrObject(*session, initialId, kind, parent) : initialId;
}

QVariant PickConstrObject(KvSession &session, const QVariant &initialId, int kind, QWidget *parent)
{
    TfrmConstrObject window(session, parent);
    return window.Pick(initialId, kind);
}
