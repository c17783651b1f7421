#pragma once

#include "KV_Actions.h"
#include "frmuKvModal.h"
#include "uDetailGridPanel.h"

class QGroupBox;
class QPushButton;
class QSplitter;
class QTabWidget;

// The base of the documents' selection windows (an invoice's items, an application's
// distribution): modal, pages in tabs. A lists page shows titled read-only lists one under
// another in a splitter whose sizes are kept per user in the window's settings
// ("GroupHeights"); a detail page shows a detail grid panel. The choose action runs on its
// button beside a list, on Enter and on a double click in that list; its predicate is
// re-checked whenever the lists it watches change.
class TfrmSelectionWindow : public TfrmKvModal
{
    Q_OBJECT
public:
    TfrmSelectionWindow(const QString &name, const QString &caption, QWidget *parent = nullptr);

    QAction *chooseAction() const { return m_choose; }
    QPushButton *chooseButton() const { return m_chooseButton; }

    // Keeps the splitter's sizes.
    void done(int result) override;

protected:
    // A page of lists ("tsEquipment", "Оборудование"); the lists that follow go on it.
    void addListsPage(const QString &name, const QString &title);
    // A titled read-only list on the lists page.
    TKV_DBGridEh *addList(const QString &name, const QString &title, TKV_ClientDataSet *list,
                          const QList<TColumnEh> &columns);
    // A titled group of any content on the lists page (a tree, a list with its buttons).
    QGroupBox *addGroup(const QString &title, QWidget *content);
    // A page with a detail grid panel.
    TDetailGridPanel *addDetailPage(const QString &name, const QString &title,
                                    const TDetailGridSpec &spec);
    // The choose action on list (its button "btnSelect" beside it); its predicate follows the
    // watched lists. Call after the lists, before the data opens.
    void setChooseAction(TKV_DBGridEh *list, const KvActionSpec &spec,
                         const QList<TKV_ClientDataSet *> &watched);
    // Re-checks the choose action.
    void updateChoose();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTabWidget *m_pages = nullptr;
    QSplitter *m_splitter = nullptr;
    TKV_DBGridEh *m_chooseList = nullptr;
    QAction *m_choose = nullptr;
    QPushButton *m_chooseButton = nullptr;
    KvActionStates m_states;
};
