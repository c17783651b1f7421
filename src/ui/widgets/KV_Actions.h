#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;
class TKV_ClientDataSet;

// An action described as data: what every window of the system makes its actions from. Every
// member has its default, so a spec names only what it sets (designated initialisers).
struct KvActionSpec
{
    QString name{};    // "actInsertOrder", also the object name tests find it by
    QString caption{}; // "Добавить запись"
    // "short|long": the short hint shows over the button, the long one in the status line;
    // empty: the caption.
    QString hint{};
    int image = -1; // a TdmImages::Image; -1: none
    QKeySequence shortcut{};
    int places = 0; // where it shows: the window's own flags
    bool checkable = false;
    std::function<void()> run{};
    // When the action may be used, re-checked whenever the data it watches changes state;
    // null: always.
    std::function<bool()> enabled{};
};

// A spec from the literals of a window: names, image, places, what it runs and when it is
// enabled.
KvActionSpec DocActionSpec(const char *name, const char *caption, const char *hint, int image,
                           int places, std::function<void()> run,
                           std::function<bool()> enabled = {}, const QKeySequence &shortcut = {});

// The action described by spec, owned by owner and acting (its shortcut too) while the focus is
// within owner.
QAction *MakeKvAction(QWidget *owner, const KvActionSpec &spec);

// Runs changed whenever the dataset changes state, is reopened or moves to another row, for as
// long as receiver lives.
void OnDataChange(TKV_ClientDataSet *dataSet, QObject *receiver, std::function<void()> changed);

// The actions whose enabling follows predicates: update() re-checks every one.
class KvActionStates
{
public:
    void add(QAction *action, std::function<bool()> enabled);
    void update() const;

private:
    QList<QPair<QAction *, std::function<bool()>>> m_actions;
};
