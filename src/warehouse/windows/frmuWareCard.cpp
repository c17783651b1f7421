/*
 * Implements the ware card window. A stacked widget switches between a list page over the data
 * module's card dataset and a card page showing the current card's movements. Actions are built
 * from specs whose enable predicates are rechecked through m_states whenever the card data
 * changes. Pick opens the data, locates the given card and runs the window modally. It answers the
 * selected card on acceptance, or else the id it was handed. m_closed records whether the data
 * module is open, so that done, Pick and the destructor close it only once. Pending edits must be
 * confirmed before leaving a card, changing the filter, recalculating or closing.
 */
#include "frmuWareCard.h"

#include "AppVars.h"
#include "GuideRules.h"
#include "KV_BusyCursor.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"
#include "KV_FormPlacement.h"
#include "KV_GroupPanelSwitch.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KV_db.h"
#include "KvChildWindow.h"
#include "WareCardRules.h"
#include "WareCardTables.h"
#include "dmuDM.h"
#include "dmuImages.h"
#include "dmuWareCard.h"
#include "frmuGuide.h"
#include "uDocListPage.h"
#include "uDocumentView.h"
#include "uWareCardPage.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace WareCardFields;

const QString WindowName = QStringLiteral("frmWareCard");
const QString ShowZeroHint = QStringLiteral("Показать карточки с нулевыми остатками");
const QString HideZeroHint = QStringLiteral("Спрятать карточки с нулевыми остатками");

// Columns are read-only unless told otherwise; only the price and the card number are made
// editable in cardColumns.
TColumnEh column(const QString &field, const char *title, int width, bool readOnly = true)
{
    TColumnEh c = DocColumn("", fvtNon, title);
    c.FieldName = field;
    c.Width = width;
    c.ReadOnly = readOnly;
    return c;
}

// Group and kind are hidden because the grid groups by them. The name carries the ascending marker
// that SortByMarkers uses in openData, and the sum column shows a money total in its footer.
QList<TColumnEh> cardColumns()
{
    TColumnEh group = column(WareGroup, "Группа", 120);
    group.Visible = false;
    TColumnEh kind = column(WareKind, "Вид", 120);
    kind.Visible = false;
    TColumnEh name = column(WareTypeName, "Наименование", 300);
    name.Marker = smUpEh;
    TColumnEh sum = column(CurrentSum, "Сумма", 110);
    sum.Footer = fvtSum;
    sum.FooterFormat = MoneyFormat;
    TColumnEh tax = TaxColumn("");
    tax.FieldName = TaxPercent;
    tax.Width = 60;
    return {group,
            kind,
            name,
            column(CurrentQuantity, "Кол-во", 90),
            column(Measure, "Ед. изм.", 60),
            column(RegistrationPrice, "Цена", 100, false),
            sum,
            tax,
            column(CardNo, "№ карт.", 70, false)};
}

} // namespace

// The data module is parented to the window and lives as long as it does; the data itself is
// opened only by Pick.
TfrmWareCard::TfrmWareCard(KvSession &session, TKV_ClientDataSet *cfg, QWidget *parent)
    : TfrmKvModal(parent)
    , m_data(new TdmWareCard(session, cfg, this))
{
    setObjectName(WindowName);
    setWindowTitle(QStringLiteral("Картотека товаров на складе"));
    setProperty("helpContext", 7400);
    setSizeGripEnabled(true);
    // Esc cancels the card being edited, then leaves the card page; on the list it closes.
    cancelEditOnEscape([this] {
        // Returns true when Esc was handled here: a pending card edit is cancelled first, and on a
        // later Esc the card page goes back to the list.
        if (IsEditing(cards())) {
            cards()->Cancel();
            return true;
        }
        if (!cardPageShown())
            return false;
        BrowseMode();
        return true;
    });

    // Each spec becomes an action that action() finds by name; its enable predicate is kept in
    // m_states.
    for (const KvActionSpec &spec : actionSpecs())
        m_states.add(MakeKvAction(this, spec), spec.enabled);
    m_cardPage = new TWareCardPage(
        *m_data, [this](const KvActionSpec &spec) { return MakeKvAction(this, spec); }, this);
    // The card page reuses the window's recalc and close-card actions, so they must exist before
    // this call.
    m_cardPage->setActions(action(QStringLiteral("actRecalcCurrentWareQua")),
                           action(QStringLiteral("actBrowseMode")));
    // The card page's edit button goes through EditRecord, the same path as F2.
    m_cardPage->navigator()->OnEditBtnClick = [this](TKV_DBNavigator *) { EditRecord(); };
    // Needs the actions already built, since it places them on the tool bar.
    createListPage();
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pcWareCard"));
    m_pages->addWidget(m_listPage);
    m_pages->addWidget(m_cardPage);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    OnDataChange(cards(), this, [this] { updateActions(); });
    // Restores the saved size and the grid layout; without a saved placement, the window falls
    // back to 940x620.
    TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
    if (!placement.RestorePlacement(this))
        resize(940, 620);
    placement.RestoreGridLayout(grid());
    updateActions();
}

TfrmWareCard::~TfrmWareCard()
{
    // Grid and navigator are detached from the dataset first; then the data is closed unless Pick
    // or done closed it already.
    disconnect(cards(), nullptr, this, nullptr);
    grid()->setDataSet(nullptr);
    m_nav->setDataSource(nullptr);
    if (!m_closed)
        closeData();
}

TKV_ClientDataSet *TfrmWareCard::cards() const
{
    return m_data->cdsWareCard();
}

QAction *TfrmWareCard::action(const QString &name) const
{
    // Only direct children are searched, which is where MakeKvAction(this, …) puts the actions.
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

TKV_DBGridEh *TfrmWareCard::grid() const
{
    return m_listPage->grid();
}

QLineEdit *TfrmWareCard::searchBox() const
{
    return m_listPage->searchBox();
}

bool TfrmWareCard::cardPageShown() const
{
    return m_pages->currentWidget() == m_cardPage;
}

QList<KvActionSpec> TfrmWareCard::actionSpecs()
{
    using I = TdmImages;
    // Enable predicates: open needs an active list, any also needs it non-empty, and modify needs
    // it active and modifiable; modifyAny needs both. run wraps a member function into a callback
    // without arguments.
    TKV_ClientDataSet *list = cards();
    const auto open = [list] { return list->Active(); };
    const auto any = [list] { return list->Active() && !list->IsEmpty(); };
    const auto modify = [list] { return list->Active() && list->CanModify(); };
    const auto modifyAny = [any, modify] { return any() && modify(); };
    const auto run = [this](void (TfrmWareCard::*step)()) {
        return [this, step] { (this->*step)(); };
    };
    KvActionSpec zero = DocActionSpec("actNullFilter", "Показывать нулевые остатки",
                                      "Показывать карточки с нулевыми остатками", I::imgFilter, 0,
                                      run(&TfrmWareCard::NullFilter));
    // The checked state is the show-zero flag; openData sets it from the data module and
    // NullFilter reads it.
    zero.checkable = true;
    return {
        DocActionSpec("actAppendRecord", "Добавить карточку", "Добавить новую карточку в картотеку",
                      I::imgInsert, 0, run(&TfrmWareCard::AppendRecord), modify,
                      QKeySequence(Qt::Key_Insert)),
        DocActionSpec("actEditRecord", "Корректировка", "", I::imgEdit, 0,
                      run(&TfrmWareCard::EditRecord), modify, QKeySequence(Qt::Key_F2)),
        DocActionSpec("actDeleteRecord", "Удалить запись", "", I::imgDelete, 0,
                      run(&TfrmWareCard::DeleteRecord), modifyAny),
        DocActionSpec("actProperties", "Карточка", "Карточка учета", I::imgProperty, 0,
                      run(&TfrmWareCard::Properties), any),
        zero,
        DocActionSpec("actRecalcWareQuantityAll", "Пересчитать количество всем",
                      "Пересчитать количество товаров для всех карточек картотеки", I::imgRefresh,
                      0, run(&TfrmWareCard::RecalcAll), open),
        DocActionSpec("actRecalcCurrentWareQua", "Пересчитать количество",
                      "Пересчитать количество по выбранной карточке", I::imgRefresh, 0,
                      run(&TfrmWareCard::RecalcCurrent), any),
        DocActionSpec("actGroupPanel", "Панель группировки", "Показать панель группировки",
                      I::imgGroupPanel, 0, {}),
        DocActionSpec("actSelectItem", "Выбор", "Выбор элемента справочника", I::imgSelect, 0,
                      run(&TfrmWareCard::SelectItem), [this] { return m_picking; }),
        DocActionSpec("actBrowseMode", "Закрыть", "Закрыть карточку и перейти к списку",
                      I::imgClose, 0, run(&TfrmWareCard::BrowseMode)),
        DocActionSpec("actSearch", "Поиск", "", I::imgSearch, 0, run(&TfrmWareCard::Search), {},
                      QKeySequence(Qt::CTRL | Qt::Key_F)),
        DocActionSpec(
            "actClose", "Закрыть", "Закрыть справочник", I::imgClose, 0, [this] { reject(); }, {},
            QKeySequence(Qt::CTRL | Qt::Key_W)),
    };
}

void TfrmWareCard::createListPage()
{
    m_listPage = new TDocListPage(cards(), cardColumns(), this);
    m_listPage->periodLabel()->hide();
    // The price and the card number are corrected in the list.
    TKV_DBGridEh *list = grid();
    list->setObjectName(QStringLiteral("dbgWareCard"));
    // The grid is editable so price and card number can be typed in the list; the other columns
    // are read-only.
    list->setReadOnly(false);
    list->setGroupFields({WareGroup, WareKind});
    // The filter catches plain Enter while picking; see eventFilter.
    list->installEventFilter(this);
    // A row activation picks the card when picking and opens its card page otherwise.
    connect(m_listPage, &TDocListPage::rowActivated, this, [this] { SelectItem(); });
    connect(list, &QAbstractItemView::clicked, this, [this] { logCard(true); });
    m_groupSwitch = new KvGroupPanelSwitch(action(QStringLiteral("actGroupPanel")), list,
                                           TFormPlacement::SettingsKey(WindowName));

    QToolBar *bar = m_listPage->toolBar();
    // The navigator buttons call the window's methods, so refresh recalculates the current card's
    // quantity.
    m_nav = MakeDataNavigator(bar, QStringLiteral("dbNav"), cards(),
                              {nbInsert, nbDelete, nbEdit, nbRefresh},
                              {{nbInsert, [this] { AppendRecord(); }},
                               {nbDelete, [this] { DeleteRecord(); }},
                               {nbEdit, [this] { EditRecord(); }},
                               {nbRefresh, [this] { RecalcCurrent(); }}});
    bar->addWidget(m_nav);
    for (const char *name :
         {"-", "actProperties", "actNullFilter", "actGroupPanel", "actRecalcCurrentWareQua",
          "actRecalcWareQuantityAll", "-", "actSelectItem", "actClose"}) {
        // "-" entries become separators.
        if (*name == '-')
            bar->addSeparator();
        else
            bar->addAction(action(QString::fromLatin1(name)));
    }
    // The two switches show their state by their buttons; their texts are in the hints.
    for (const char *name : {"actNullFilter", "actGroupPanel"}) {
        if (auto *button = qobject_cast<QToolButton *>(
                bar->widgetForAction(action(QString::fromLatin1(name)))))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    m_store = MakeStoreSelector(*m_data, m_listPage);
    m_listPage->topRow()->addWidget(new QLabel(QStringLiteral("Склад"), m_listPage));
    m_listPage->topRow()->addWidget(m_store);
}

void TfrmWareCard::updateActions()
{
    m_states.update();
}

QVariant TfrmWareCard::Pick(const QVariant &wareCardId, bool picking)
{
    // Reset on each call so a card chosen in an earlier run is never answered.
    m_chosen = QVariant();
    m_picking = picking;
    // If opening fails, the data is closed and the id is handed back unchanged.
    if (!openData()) {
        closeData();
        return wareCardId;
    }
    SwitchKeyboardLayout(QStringLiteral("RU"));
    m_data->LocateCard(wareCardId);
    m_groupSwitch->restore(true);
    showListPage();
    searchBox()->setFocus();
    const int result = Prompts::current().execDialog(this);
    // Handles a modal run that ended without done having closed the data.
    if (!m_closed) {
        // Ended without passing through done(): nothing pending may survive the window.
        cards()->Cancel();
        closeData();
    }
    // For example, opened on card 7 while picking: selecting card 9 answers 9, while Cancel
    // answers 7. Browsing never sets m_chosen, so it always answers the id handed in.
    return result == QDialog::Accepted && !m_chosen.isNull() ? m_chosen : wareCardId;
}

bool TfrmWareCard::openData()
{
    m_closed = false;
    // The grid reads the cards once, in their final order: by the grouping columns and the
    // markers.
    TKV_ClientDataSet *list = cards();
    list->DisableControls();
    const bool ok = m_data->Open();
    if (ok)
        grid()->SortByMarkers();
    list->EnableControls();
    QAction *zero = action(QStringLiteral("actNullFilter"));
    // Keeps the filter switch in step with the data module's flag.
    zero->setChecked(m_data->showZeroBalances());
    updateActions();
    return ok;
}

void TfrmWareCard::closeData()
{
    m_data->Close();
    m_closed = true;
}

void TfrmWareCard::showListPage()
{
    // Movements are closed while the list shows and reopened with the card page, so they are
    // fetched only when visible.
    m_data->CloseMovements();
    m_pages->setCurrentWidget(m_listPage);
    grid()->setFocus();
    updateActions();
}

void TfrmWareCard::showCardPage()
{
    m_pages->setCurrentWidget(m_cardPage);
    m_data->ReopenMovements();
    updateActions();
}

void TfrmWareCard::logCard(bool withNumber) const
{
    TKV_ClientDataSet *list = cards();
    // Logs only in debug mode and only when there is a current card.
    if (!DebugMode || !list->Active() || list->IsEmpty())
        return;
    QString line = QStringLiteral("WARECARD_ID=") + list->FieldValue(WareCardId).toString();
    if (withNumber)
        line += QStringLiteral(" Карточка №") + list->FieldValue(CardNo).toString();
    m_data->session().LogEvent(line);
}

void TfrmWareCard::AppendRecord()
{
    TKV_ClientDataSet *list = cards();
    if (!list->Active() || !list->CanModify())
        return;
    // The card page is shown before the append so the new row is edited there; on failure the list
    // comes back.
    showCardPage();
    // A card without ware type (the list is empty) gives nothing to copy.
    const bool copy = !list->IsEmpty() && !list->FieldValue(WareTypeId).isNull();
    // Copies the current card when it has a ware type; otherwise it appends a blank card.
    if (!(copy ? list->AppendCopy() : list->Append())) {
        showListPage();
        return;
    }
    // The name's box takes input once the card is being edited.
    m_cardPage->wareTypeBox()->setFocus();
}

void TfrmWareCard::EditRecord()
{
    TKV_ClientDataSet *list = cards();
    if (!list->Active() || !list->CanModify())
        return;
    // On an empty list, editing turns into adding a card.
    if (list->IsEmpty()) {
        AppendRecord();
        return;
    }
    if (!cardPageShown())
        showCardPage();
    // The Edit call is skipped when the card is already being edited.
    if (!IsEditing(list))
        list->Edit();
    m_cardPage->wareTypeBox()->setFocus();
}

void TfrmWareCard::DeleteRecord()
{
    TKV_ClientDataSet *list = cards();
    if (!list->Active() || list->IsEmpty() || !list->CanModify())
        return;
    // The card is deleted only after the user confirms, with the card's description shown.
    if (ConfirmDelete(QStringLiteral("RU"), WareCardDescription(*list)))
        list->Delete();
}

void TfrmWareCard::Properties()
{
    TKV_ClientDataSet *list = cards();
    if (!list->Active() || list->IsEmpty())
        return;
    // Controls are disabled while the page switches and movements reopen, and are enabled again
    // afterwards.
    list->DisableControls();
    showCardPage();
    // Logs the card twice, first without and then with its number.
    logCard(false);
    logCard(true);
    list->EnableControls();
}

void TfrmWareCard::NullFilter()
{
    QAction *zero = action(QStringLiteral("actNullFilter"));
    // The check state has already flipped by the time this runs; the hints describe what the next
    // toggle will do.
    const bool show = zero->isChecked();
    zero->setToolTip(show ? HideZeroHint : ShowZeroHint);
    zero->setStatusTip(zero->toolTip());
    // If a pending edit is not settled, the check is put back and the filter stays as it was.
    if (!ConfirmPendingEdit(*cards())) {
        zero->setChecked(!show);
        return;
    }
    m_data->setShowZeroBalances(show);
}

void TfrmWareCard::RecalcAll()
{
    // The busy cursor lasts for the whole recalculation.
    KvBusyCursor busy;
    if (ConfirmPendingEdit(*cards()))
        m_data->RecalcAllCards();
}

void TfrmWareCard::RecalcCurrent()
{
    if (!ConfirmPendingEdit(*cards()))
        return;
    m_data->RecalcCurrentCard();
    // Movements are fetched again only when the card page is showing them.
    if (cardPageShown())
        m_data->ReopenMovements();
}

void TfrmWareCard::SelectItem()
{
    // Outside picking, Select just opens the card.
    if (!m_picking) {
        Properties();
        return;
    }
    TKV_ClientDataSet *list = cards();
    if (!ConfirmPendingEdit(*list) || !list->Active() || list->IsEmpty())
        return;
    m_chosen = list->FieldValue(WareCardId);
    // done checks pending edits again, saves the placement and closes the data.
    done(QDialog::Accepted);
}

void TfrmWareCard::BrowseMode()
{
    if (ConfirmPendingEdit(*cards()))
        showListPage();
}

void TfrmWareCard::Search()
{
    if (cardPageShown())
        BrowseMode();
    // Leaves the card page first if needed; if a pending edit is refused, the card page stays
    // shown.
    m_listPage->FocusSearch();
}

void TfrmWareCard::done(int result)
{
    // Placement is saved and the data is closed only while still open; a refused pending edit
    // keeps the window open.
    if (!m_closed) {
        if (!ConfirmPendingEdit(*cards()))
            return;
        TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
        placement.SavePlacement(this);
        placement.SaveGridLayout(grid());
        closeData();
    }
    TfrmKvModal::done(result);
}

bool TfrmWareCard::event(QEvent *event)
{
    // A new activation starts afresh: no card chosen, the lists fetched again.
    if (event->type() == QEvent::Type(UM_CHILD_ACTIVATE)) {
        m_chosen = QVariant();
        // Reloads only when the data is open; the event is consumed either way.
        if (!m_closed) {
            m_data->Close();
            openData();
            showListPage();
        }
        return true;
    }
    return TfrmKvModal::event(event);
}

bool TfrmWareCard::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the list answers the current card when picking.
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only plain Enter, and only while picking; other keys go to the grid.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier && m_picking) {
            SelectItem();
            return true;
        }
    }
    return TfrmKvModal::eventFilter(watched, event);
}

QVariant PickWareCard(const QVariant &wareCardId, bool picking)
{
    // Without a session the id comes back unchanged; cfg is null when there is no DM.
    KvSession *session = GuideSession();
    if (!session)
        return wareCardId;
    return PickWareCard(*session, DM ? DM->cdsMainCFG() : nullptr, wareCardId, picking);
}

QVariant PickWareCard(KvSession &session, TKV_ClientDataSet *cfg, const QVariant &wareCardId,
                      bool picking)
{
    // The window is a local object, so it is destroyed as soon as the answer is returned.
    TfrmWareCard window(session, cfg);
    return window.Pick(wareCardId, picking);
}
