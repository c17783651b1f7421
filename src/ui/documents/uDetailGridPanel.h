#pragma once

#include "KV_Actions.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// Post, cancel, insert, delete, edit and refresh: a detail grid's navigator unless it says other.
QList<TKVNavigateControl> DefaultDetailButtons();

// A detail grid of a document (its items, a distribution, deductions) as data.
struct TDetailGridSpec
{
    // "Items": the panel "pnlItems", its grid "dbgItems" and navigator "dbnItems".
    QString name;
    QString title; // its tab (or group) when the page shows more than one; on a shared page,
                   // the label over it
    // Grids naming the same page share one tab of that title, split one beside or under
    // another as the page's first grid says (the other grids keep their own tabs).
    QString page;
    Qt::Orientation pageSplit = Qt::Vertical;
    TKV_ClientDataSet *dataSet = nullptr;
    QList<TColumnEh> columns;
    int frozenColumns = 0;
    bool readOnly = false;
    // The navigator's buttons and those whose click runs something else than their default.
    QList<TKVNavigateControl> buttons = DefaultDetailButtons();
    QList<QPair<TKVNavigateControl, std::function<void()>>> buttonRuns;
    // Deleting a row (the navigator's delete, TfrmDocWindow::DeleteDetailRow): what
    // "Удалять запись? " names, and the deleting (null: the list's own delete).
    std::function<QString()> deleteText;
    std::function<void()> deleteRow;
    // The item actions; their places (apItemPanel, apGridMenu, ...) say where they show.
    QList<KvActionSpec> actions;
    // The edit button of a column (the column's field), a double click on a row, and the user
    // entering the grid (Tab, a click, a shortcut; not the focus coming back from a message).
    std::function<void(const QString &field)> editButton;
    std::function<void()> doubleClicked;
    std::function<void()> entered;
};

// The panel of one detail grid: the grid with its footers and frozen columns, a vertical
// navigator beside it and under that a column of buttons for the item actions. The document
// page and the selection windows show their detail lists on it.
class TDetailGridPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TDetailGridPanel(const TDetailGridSpec &spec, QWidget *parent = nullptr);

    TKV_DBGridEh *grid() const { return m_grid; }
    TKV_DBNavigator *navigator() const { return m_nav; }
    QVBoxLayout *buttons() const { return m_buttons; }
    // A text button in the column under the navigator, running the action.
    void addButton(QAction *action);
    // Runs entered when the user enters the grid (see TDetailGridSpec::entered).
    void setEntered(std::function<void()> entered);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TKV_DBGridEh *m_grid = nullptr;
    TKV_DBNavigator *m_nav = nullptr;
    QVBoxLayout *m_buttons = nullptr;
    std::function<void()> m_entered;
};

// A navigator over data named name: the buttons shown (standard hints, no question before a
// delete) and those whose click runs something else than their default.
TKV_DBNavigator *
MakeDataNavigator(QWidget *parent, const QString &name, TKV_ClientDataSet *data,
                  const QList<TKVNavigateControl> &buttons,
                  const QList<QPair<TKVNavigateControl, std::function<void()>>> &runs = {});

// A grid's footer shows when a column has one.
bool HasFooter(const QList<TColumnEh> &columns);
