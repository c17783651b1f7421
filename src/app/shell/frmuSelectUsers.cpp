/*
 * Provides a two-list picker for account names and the SelectUsers helper that runs it. Both lists
 * come from sortedList, so they keep themselves sorted and allow extended selection. The four
 * arrow buttons, and a double-click on either list, all go through move, which carries items from
 * one list to the other. chosen reads the right-hand list back. SelectUsers opens the dialog with
 * an empty right side and copies that list to the caller only when the dialog is accepted.
 */
#include "frmuSelectUsers.h"

#include "DialogButtons.h"
#include "KV_Prompts.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QListWidget *sortedList(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting is switched on before the items go in, so the list is ordered whatever order the
    // caller used, and every later addItem lands in its sorted place.
    list->setSortingEnabled(true);
    list->addItems(items);
    return list;
}

} // namespace

TfrmSelectUsers::TfrmSelectUsers(const QStringList &available, const QStringList &chosen,
                                 QWidget *parent)
    : QDialog(parent)
    , lstAvailable(sortedList(QStringLiteral("lstAvailable"), available, this))
    , lstChosen(sortedList(QStringLiteral("lstChosen"), chosen, this))
    , btnInclude(new QPushButton(QStringLiteral(">"), this))
    , btnIncludeAll(new QPushButton(QStringLiteral(">>"), this))
    , btnExclude(new QPushButton(QStringLiteral("<"), this))
    , btnExcludeAll(new QPushButton(QStringLiteral("<<"), this))
    , btnOk(new QPushButton(QStringLiteral("Готово"), this))
    , btnCancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("frmSelectUsers"));
    setWindowTitle(QStringLiteral("Выбор пользователей"));
    setModal(true);

    auto *availableLabel = new QLabel(QStringLiteral("&Доступные пользователи"), this);
    availableLabel->setBuddy(lstAvailable);
    auto *chosenLabel = new QLabel(QStringLiteral("&Выбранные пользователи"), this);
    chosenLabel->setBuddy(lstChosen);

    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton *button : {btnInclude, btnIncludeAll, btnExclude, btnExcludeAll}) {
        // With autoDefault off, a move button does not become the default button when it gets
        // focus, which would otherwise make Enter move names.
        button->setAutoDefault(false);
        moves->addWidget(button);
    }
    moves->addStretch();
    btnInclude->setObjectName(QStringLiteral("btnInclude"));
    btnIncludeAll->setObjectName(QStringLiteral("btnIncludeAll"));
    btnExclude->setObjectName(QStringLiteral("btnExclude"));
    btnExcludeAll->setObjectName(QStringLiteral("btnExcludeAll"));
    connect(btnInclude, &QPushButton::clicked, this,
            [this] { move(lstAvailable, lstChosen, false); });
    connect(btnIncludeAll, &QPushButton::clicked, this,
            [this] { move(lstAvailable, lstChosen, true); });
    connect(btnExclude, &QPushButton::clicked, this,
            [this] { move(lstChosen, lstAvailable, false); });
    connect(btnExcludeAll, &QPushButton::clicked, this,
            [this] { move(lstChosen, lstAvailable, true); });
    // A double-click calls move with all false, so it moves the list's whole selection, which
    // includes the clicked item.
    connect(lstAvailable, &QListWidget::itemDoubleClicked, this,
            [this] { move(lstAvailable, lstChosen, false); });
    connect(lstChosen, &QListWidget::itemDoubleClicked, this,
            [this] { move(lstChosen, lstAvailable, false); });

    auto *grid = new QGridLayout;
    grid->addWidget(availableLabel, 0, 0);
    grid->addWidget(chosenLabel, 0, 2);
    grid->addWidget(lstAvailable, 1, 0);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(lstChosen, 1, 2);

    LayOutOkCancelDialog(this, grid, btnOk, btnCancel);
}

void TfrmSelectUsers::move(QListWidget *from, QListWidget *to, bool all)
{
    // Items are gathered first and taken afterwards, because taking an item shifts the rows below
    // it. For example, with rows 1 and 3 selected, taking row 1 moves the old row 3 to row 2, and
    // row(item) finds that new row afresh.
    QList<QListWidgetItem *> items;
    for (int i = 0; i < from->count(); ++i) {
        if (all || from->item(i)->isSelected())
            items << from->item(i);
    }
    for (QListWidgetItem *item : items)
        to->addItem(from->takeItem(from->row(item)));
}

QStringList TfrmSelectUsers::chosen() const
{
    QStringList result;
    for (int i = 0; i < lstChosen->count(); ++i)
        result << lstChosen->item(i)->text();
    return result;
}

bool SelectUsers(const QStringList &available, QStringList &chosen)
{
    TfrmSelectUsers dialog(available, {}, QApplication::activeWindow());
    if (Prompts::current().execDialog(&dialog) != QDialog::Accepted)
        return false;
    chosen = dialog.chosen();
    return true;
}
