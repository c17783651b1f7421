#pragma once

#include "KV_Actions.h"
#include "frmuKvModal.h"

#include <QVariant>

class KvGroupPanelSwitch;
class KvSession;
class QAction;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class TDocListPage;
class TKV_ClientDataSet;
class TKV_DBGridEh;
class TKV_DBNavigator;
class TWareCardPage;
class TdmWareCard;

// The card window "Картотека товаров на складе" (modal), also the card picker. Two pages:
//
// - the list: the store "Склад" (the working configuration's storage place), the cards of
//   that store grouped by ware group and kind (name, quantity, measure, price, sum with its
//   total, tax percent, card number), cards whose rounded sum is 0 hidden unless "Показывать
//   нулевые остатки" is checked, a search box, a navigator (add, delete, edit, refresh, which
//   recomputes the current card) and the window's actions;
// - the card page (TWareCardPage) with the card's movements.
//
// "Выбор" (also a double click, and Enter in picking mode) answers the current card when the
// window was opened for picking and shows the card page otherwise. The grouping panel's state
// and the grid's layout are kept per user. Every post and delete is applied and committed at
// once; closing with a card being edited asks "Данные изменены, записать?". Esc does not close
// the window.
class TfrmWareCard : public TfrmKvModal
{
    Q_OBJECT
public:
    TfrmWareCard(KvSession &session, TKV_ClientDataSet *cfg, QWidget *parent = nullptr);
    ~TfrmWareCard() override;

    // Opens the lists, shows the window modally (through the prompts) and answers the chosen
    // card, or wareCardId as handed in when nothing was chosen.
    QVariant Pick(const QVariant &wareCardId, bool picking);

    TdmWareCard &data() const { return *m_data; }
    TKV_ClientDataSet *cards() const;
    QAction *action(const QString &name) const;
    TKV_DBGridEh *grid() const;
    TKV_DBNavigator *navigator() const { return m_nav; }
    QLineEdit *searchBox() const;
    QComboBox *storeBox() const { return m_store; }
    TWareCardPage *cardPage() const { return m_cardPage; }
    bool cardPageShown() const;
    QVariant chosenCard() const { return m_chosen; }

    void done(int result) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<KvActionSpec> actionSpecs();
    void createListPage();
    void updateActions();
    void showListPage();
    void showCardPage();
    void logCard(bool withNumber) const;
    bool openData();
    void closeData();

    void AppendRecord();
    void EditRecord();
    void DeleteRecord();
    void Properties();
    void NullFilter();
    void RecalcAll();
    void RecalcCurrent();
    void SelectItem();
    void BrowseMode();
    void Search();

    TdmWareCard *m_data;
    KvActionStates m_states;
    KvGroupPanelSwitch *m_groupSwitch = nullptr;
    QStackedWidget *m_pages = nullptr;
    TDocListPage *m_listPage = nullptr;
    TKV_DBNavigator *m_nav = nullptr;
    QComboBox *m_store = nullptr;
    TWareCardPage *m_cardPage = nullptr;
    QVariant m_chosen;
    bool m_picking = false;
    bool m_closed = true;
};

// Shows the card window modally on the program's session and working configuration and
// answers a card: with picking set, the card chosen with "Выбор", a double click or Enter, or
// wareCardId as handed in when the window is closed otherwise; browsing (picking clear, the
// main window's "Склад") answers wareCardId.
QVariant PickWareCard(const QVariant &wareCardId, bool picking);
QVariant PickWareCard(KvSession &session, TKV_ClientDataSet *cfg, const QVariant &wareCardId,
                      bool picking);
