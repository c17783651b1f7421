#include "uGuidePanel.h"

#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

void LabelField(TKV_ClientDataSet *list, const QString &field, const QString &label)
{
    const auto name = [list, field, label] {
        KvField *f = list->FindField(field);
        if (f && f->DisplayLabel.isEmpty())
            f->DisplayLabel = label;
    };
    QObject::connect(list, &TKV_ClientDataSet::reset, list, name);
    name();
}

QLineEdit *AddPanelEdit(QFormLayout *form, const QString &label, TKV_ClientDataSet *list,
                        const QString &field, const QString &objectName, const QString &hint,
                        const QList<GuideTextRule> &rules)
{
    auto *edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(objectName);
    edit->setToolTip(hint);
    BindLineEdit(edit, list, field)->setStartsEdit(true);
    LimitToField(edit, list, field);
    LabelField(list, field, label);
    for (const GuideTextRule &rule : rules) {
        if (rule.field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        const QRegularExpression typing(QStringLiteral("^(?:%1)$").arg(TypingPattern(rule.form)));
        edit->setValidator(new QRegularExpressionValidator(typing, edit));
    }
    form->addRow(label, edit);
    return edit;
}

TSaveOnLeave::TSaveOnLeave(QLineEdit *edit, TKV_ClientDataSet *list, QObject *parent)
    : QObject(parent)
    , m_edit(edit)
    , m_list(list)
{
    edit->installEventFilter(this);
}

// Asked once the box has written its text, and only when the focus went to another control
// of the same window: a menu opened over it (the main window's "Выход") or another window is
// no reason to ask.
bool TSaveOnLeave::eventFilter(QObject *watched, QEvent *event)
{
    // The filter watches the box alone. A box being destroyed loses its focus, too, but is no
    // longer a QLineEdit: qobject_cast tells it, where a comparison with m_edit would cast it.
    if (event->type() == QEvent::FocusOut && qobject_cast<QLineEdit *>(watched)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::MenuBarFocusReason)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QWidget *focus = QApplication::focusWidget();
                    if (m_edit && focus != m_edit &&
                        (!focus || m_edit->window()->isAncestorOf(focus)))
                        left();
                },
                Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TSaveOnLeave::left()
{
    const KvDataSetState state = m_list->State();
    if (m_asking || (enabled && !enabled()) ||
        (state != KvDataSetState::Edit && state != KvDataSetState::Insert))
        return;
    m_asking = true;
    ConfirmPendingEdit(*m_list);
    if (afterAsk)
        afterAsk();
    m_asking = false;
}
