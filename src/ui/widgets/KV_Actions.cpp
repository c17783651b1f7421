/*
 * Builds QActions from KvActionSpec data and attaches them to an owner widget. It connects the
 * dataset signals that mean "state may have changed" to one callback. KvActionStates keeps
 * predicate-driven actions so that one update() call re-enables all of them, typically from an
 * OnDataChange callback.
 */
#include "KV_Actions.h"

#include "KV_ClientDataSet.h"
#include "dmuImages.h"

#include <QAction>
#include <QWidget>

KvActionSpec DocActionSpec(const char *name, const char *caption, const char *hint, int image,
                           int places, std::function<void()> run, std::function<bool()> enabled,
                           const QKeySequence &shortcut)
{
    // The name is read as Latin-1; the caption and hint are read as UTF-8 so that Cyrillic
    // literals decode correctly.
    return KvActionSpec{.name = QString::fromLatin1(name),
                        .caption = QString::fromUtf8(caption),
                        .hint = QString::fromUtf8(hint),
                        .image = image,
                        .shortcut = shortcut,
                        .places = places,
                        .run = std::move(run),
                        .enabled = std::move(enabled)};
}

QAction *MakeKvAction(QWidget *owner, const KvActionSpec &spec)
{
    auto *a = new QAction(spec.caption, owner);
    if (spec.image >= 0)
        a->setIcon(TdmImages::build(TdmImages::Image(spec.image)));
    a->setObjectName(spec.name);
    const QString hint = spec.hint.isEmpty() ? spec.caption : spec.hint;
    // Section 0 is the text before the first '|' and section -1 the text after the last one; a
    // hint without '|' fills both tips.
    a->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    a->setStatusTip(hint.section(QLatin1Char('|'), -1));
    a->setShortcut(spec.shortcut);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setCheckable(spec.checkable);
    // Connecting with owner as context drops the connection when the owner is destroyed.
    if (spec.run)
        QObject::connect(a, &QAction::triggered, owner, spec.run);
    owner->addAction(a);
    return a;
}

void OnDataChange(TKV_ClientDataSet *dataSet, QObject *receiver, std::function<void()> changed)
{
    QObject::connect(dataSet, &TKV_ClientDataSet::stateChanged, receiver, changed);
    QObject::connect(dataSet, &TKV_ClientDataSet::reset, receiver, changed);
    QObject::connect(dataSet, &TKV_ClientDataSet::currentChanged, receiver, changed);
}

void KvActionStates::add(QAction *action, std::function<bool()> enabled)
{
    // A null predicate is not stored, so update() never touches that action's enabled state.
    if (enabled)
        m_actions.append({action, std::move(enabled)});
}

void KvActionStates::update() const
{
    for (const auto &[action, enabled] : m_actions)
        action->setEnabled(enabled());
}
