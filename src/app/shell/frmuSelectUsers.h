#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// The dual-list dialog "Выбор пользователей": the accounts offered on the left
// ("&Доступные пользователи"), the chosen ones on the right ("&Выбранные пользователи"),
// both sorted; the buttons move the selected or all names across.
class TfrmSelectUsers : public QDialog
{
    Q_OBJECT
public:
    TfrmSelectUsers(const QStringList &available, const QStringList &chosen,
                    QWidget *parent = nullptr);

    // The right-hand list, in its order.
    QStringList chosen() const;

    QListWidget *lstAvailable;
    QListWidget *lstChosen;
    QPushButton *btnInclude;
    QPushButton *btnIncludeAll;
    QPushButton *btnExclude;
    QPushButton *btnExcludeAll;
    QPushButton *btnOk;
    QPushButton *btnCancel;

private:
    void move(QListWidget *from, QListWidget *to, bool all);
};

// Runs the dialog with the accounts on the left and nothing on the right; true with the
// chosen accounts (in the order of the right-hand list) when confirmed.
bool SelectUsers(const QStringList &available, QStringList &chosen);
