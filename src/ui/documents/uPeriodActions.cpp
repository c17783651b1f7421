/*
 * Builds the working-period actions of a document window: "Период" runs the period dialog, and
 * five quick-period actions sit in a menu hung under it. Both routes write the globals PeriodFrom
 * and PeriodTo and then emit periodChanged, the dialog route only when the dialog is confirmed.
 * createButton gives a tool button whose click runs the dialog and whose arrow opens the quick
 * menu.
 */
#include "uPeriodActions.h"

#include "AppVars.h"
#include "KV_LIB.h"
#include "dmuImages.h"
#include "frmuSelectPeriod.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

TPeriodActions::TPeriodActions(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    m_period = new QAction(TdmImages::build(TdmImages::imgPeriod), QStringLiteral("Период"), this);
    m_period->setObjectName(QStringLiteral("actPeriod"));
    m_period->setToolTip(QStringLiteral("Период отбора данных"));
    connect(m_period, &QAction::triggered, this, [this] { SelectPeriod(); });
    // Adding the action to the window lets its shortcut act within that window.
    window->addAction(m_period);

    const struct
    {
        const char *name;
        const char *caption;
        const char *hint;
    } quick[] = {
        {"actPeriodAll", "Все", "Показать все документы"},
        {"actPeriodToday", "Сегодня", "Показать документы за сегодня"},
        {"actPeriodYesterday", "Вчера", "Показать вчерашние документы"},
        {"actPeriodMonth", "Месяц", "Показать документы за текущий месяц"},
        {"actPeriodYear", "Год", "Показать документы за текущий год"},
    };
    m_menu = new QMenu(window);
    m_menu->setObjectName(QStringLiteral("pmPeriod"));
    // The loop index is the kind later passed to PeriodByKind, so the table's order fixes the
    // kinds: "Все" is 0, "Год" is 4.
    for (int kind = 0; kind < int(std::size(quick)); ++kind) {
        auto *action = new QAction(QString::fromUtf8(quick[kind].caption), this);
        action->setObjectName(QString::fromLatin1(quick[kind].name));
        action->setToolTip(QString::fromUtf8(quick[kind].hint));
        connect(action, &QAction::triggered, this, [this, kind] { SetPeriodKind(kind); });
        m_quick << action;
        m_menu->addAction(action);
    }
    m_period->setMenu(m_menu);
}

QToolButton *TPeriodActions::createButton(QWidget *parent) const
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("btnPeriod"));
    button->setDefaultAction(m_period);
    // With MenuButtonPopup a click on the button triggers m_period (the dialog) and only the arrow
    // opens the quick menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

bool TPeriodActions::SelectPeriod()
{
    // The dialog edits copies, so a cancelled dialog leaves the working period untouched.
    QDate from = PeriodFrom;
    QDate to = PeriodTo;
    if (!::SelectPeriod(from, to, m_window))
        return false;
    PeriodFrom = from;
    PeriodTo = to;
    Q_EMIT periodChanged();
    return true;
}

void TPeriodActions::SetPeriodKind(int kind)
{
    // PeriodByKind writes both bounds through its reference parameters; the signal goes out even
    // when the period did not change.
    PeriodByKind(kind, PeriodFrom, PeriodTo);
    Q_EMIT periodChanged();
}
