#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMenu;
class QToolButton;
class QWidget;

// The period of a document list, as every document window offers it: "Период" (hint "Период
// отбора данных") runs the period dialog on the working period (PeriodFrom, PeriodTo) and
// carries a drop-down of the quick periods "Все", "Сегодня", "Вчера", "Месяц", "Год" (kinds 0
// to 4 of PeriodByKind). A confirmed dialog or a quick period changes the working period and
// tells the window (periodChanged), which reopens its list and renews its caption.
class TPeriodActions : public QObject
{
    Q_OBJECT
public:
    // window: the widget the actions' shortcuts and the dialog belong to.
    explicit TPeriodActions(QWidget *window);

    QAction *actPeriod() const { return m_period; }
    // actPeriodAll, actPeriodToday, actPeriodYesterday, actPeriodMonth, actPeriodYear.
    const QList<QAction *> &quickActions() const { return m_quick; }
    QMenu *menu() const { return m_menu; }
    // A tool button for "Период" with the quick periods in its drop-down.
    QToolButton *createButton(QWidget *parent) const;

    // The period dialog; true (and periodChanged) when confirmed.
    bool SelectPeriod();
    // A quick period of PeriodByKind; periodChanged.
    void SetPeriodKind(int kind);

Q_SIGNALS:
    void periodChanged();

private:
    QWidget *m_window;
    QAction *m_period = nullptr;
    QList<QAction *> m_quick;
    QMenu *m_menu = nullptr;
};
