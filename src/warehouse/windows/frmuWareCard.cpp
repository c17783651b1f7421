#include "frmuWareCard.h"

#include "AppVars.h"
#include "GuideRules.h"
#include "KV_BusyCursor.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"
#include "KV_FormPlacement.h"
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
#include "frmuWareType.h"
#include "uDocumentView.h"
#include "uSearchFrame.h"
#include "uWareCardPage.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace WareCardFields;

const QString WindowName = QStringLiteral("frmWareCard");
const QString GroupPanelKey = QStringLiteral("GroupPanel");
const QString ShowZeroHint = QStringLiteral("Показать карточки с нулевыми остатками");
const QString HideZeroHint = QStringLiteral("Спрятать карточки с нулевыми остатками");

TColumnEh column(const QString &field, const char *title, int width, bool readOnly = true)
{
    TColumnEh c;
    c.FieldName = field;
    c.Title = QString::fromUtf8(title);
    c.Width = width;
    c.ReadOnly = readOnly;
    return c;
}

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
    TColumnEh tax = TaxColumn("TAXPERCENT");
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

TfrmWareCard::TfrmWareCard(KvSession &session, TKV_ClientDataSet *cfg, QWidget *parent)
    : TfrmKvModal(parent)
    , m_data(new TdmWareCard(session, cfg, this))
{
    setObjectName(WindowName);
    setWindowTitle(QStringLiteral("Картотека товаров на складе"));
    setProperty("helpContext", 7400);
    setSizeGripEnabled(true);

    createActions();
    m_cardPage = new TWareCardPage(*m_data, this);
    m_cardPage->setActions(action(QStringLiteral("actRecalcCurrentWareQua")),
                           action(QStringLiteral("actWareTypeGuide")),
                           action(QStringLiteral("actBrowseMode")));
    m_cardPage->navigator()->OnEditBtnClick = [this](TKV_DBNavigator *) { EditRecord(); };
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pcWareCard"));
    m_pages->addWidget(createListPage());
    m_pages->addWidget(m_cardPage);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    TKV_ClientDataSet *list = cards();
    OnDataChange(list, this, [this] { updateActions(); });

    TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
    if (!placement.RestorePlacement(this))
        resize(940, 620);
    placement.RestoreGridLayout(m_grid);
    updateActions();
}

TfrmWareCard::~TfrmWareCard()
{
    disconnect(cards(), nullptr, this, nullptr);
    m_grid->setDataSet(nullptr);
    m_nav->setDataSource(nullptr);
    if (!m_closed)
        closeData();
}

TKV_ClientDataSet *TfrmWareCard::cards() const
{
    return m_data->cdsWareCard();
}

QLineEdit *TfrmWareCard::searchBox() const
{
    return m_search->edtSearch();
}

bool TfrmWareCard::cardPageShown() const
{
    return m_pages->currentWidget() == m_cardPage;
}

QAction *TfrmWareCard::makeAction(const char *name, const char *text, const char *hint,
                                  const QKeySequence &shortcut, int image,
                                  void (TfrmWareCard::*run)())
{
    QAction *a = MakeKvAction(
        this, DocActionSpec(
                  name, text, hint, image, 0, [this, run] { (this->*run)(); }, {}, shortcut));
    m_actions.insert(a->objectName(), a);
    return a;
}

void TfrmWareCard::createActions()
{
    using I = TdmImages;
    const QKeySequence none;
    makeAction("actAppendRecord", "Добавить карточку", "Добавить новую карточку в картотеку",
               QKeySequence(Qt::Key_Insert), I::imgInsert, &TfrmWareCard::AppendRecord);
    makeAction("actEditRecord", "Корректировка", "", QKeySequence(Qt::Key_F2), I::imgEdit,
               &TfrmWareCard::EditRecord);
    makeAction("actDeleteRecord", "Удалить запись", "", none, I::imgDelete,
               &TfrmWareCard::DeleteRecord);
    makeAction("actProperties", "Карточка", "Карточка учета", none, I::imgProperty,
               &TfrmWareCard::Properties);
    QAction *zero = makeAction("actNullFilter", "Показывать нулевые остатки",
                               "Показывать карточки с нулевыми остатками", none, I::imgFilter,
                               &TfrmWareCard::NullFilter);
    zero->setCheckable(true);
    makeAction("actRecalcWareQuantityAll", "Пересчитать количество всем",
               "Пересчитать количество товаров для всех карточек картотеки", none, I::imgRefresh,
               &TfrmWareCard::RecalcAll);
    makeAction("actRecalcCurrentWareQua", "Пересчитать количество",
               "Пересчитать количество по выбранной карточке", none, I::imgRefresh,
               &TfrmWareCard::RecalcCurrent);
    QAction *panel =
        makeAction("actGroupPanel", "Панель группировки", "Показать панель группировки", none,
                   I::imgGroupPanel, &TfrmWareCard::GroupPanel);
    panel->setCheckable(true);
    makeAction("actSelectItem", "Выбор", "Выбор элемента справочника", none, I::imgSelect,
               &TfrmWareCard::SelectItem);
    makeAction("actWareTypeGuide", "", "", QKeySequence(Qt::CTRL | Qt::Key_F1), I::imgFolder,
               &TfrmWareCard::WareTypeGuide);
    makeAction("actBrowseMode", "Закрыть", "Закрыть карточку и перейти к списку", none, I::imgClose,
               &TfrmWareCard::BrowseMode);
    makeAction("actSearch", "Поиск", "", QKeySequence(Qt::CTRL | Qt::Key_F), I::imgSearch,
               &TfrmWareCard::Search);
    makeAction("actClose", "Закрыть", "Закрыть справочник", QKeySequence(Qt::CTRL | Qt::Key_W),
               I::imgClose, &TfrmWareCard::CloseWindow);
}

QWidget *TfrmWareCard::createListPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsList"));
    TKV_ClientDataSet *list = cards();

    m_toolBar = new QToolBar(page);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_nav = new TKV_DBNavigator(m_toolBar);
    m_nav->setObjectName(QStringLiteral("dbNav"));
    m_nav->setVisibleControls({nbInsert, nbDelete, nbEdit, nbRefresh});
    m_nav->setHints(TKV_DBNavigator::StandardHints());
    m_nav->setConfirmDelete(false);
    m_nav->setDataSource(list);
    m_nav->OnInsertBtnClick = [this](TKV_DBNavigator *) { AppendRecord(); };
    m_nav->OnDeleteBtnClick = [this](TKV_DBNavigator *) { DeleteRecord(); };
    m_nav->OnEditBtnClick = [this](TKV_DBNavigator *) { EditRecord(); };
    m_nav->OnRefreshBtnClick = [this](TKV_DBNavigator *) { RecalcCurrent(); };
    m_toolBar->addWidget(m_nav);
    m_toolBar->addSeparator();
    for (const char *name :
         {"actProperties", "actNullFilter", "actGroupPanel", "actRecalcCurrentWareQua",
          "actRecalcWareQuantityAll", "", "actSelectItem", "actClose"}) {
        if (*name)
            m_toolBar->addAction(action(QString::fromLatin1(name)));
        else
            m_toolBar->addSeparator();
    }
    // The two switches show their state by their buttons; their texts are in the hints.
    for (const char *name : {"actNullFilter", "actGroupPanel"}) {
        if (auto *button = qobject_cast<QToolButton *>(
                m_toolBar->widgetForAction(action(QString::fromLatin1(name)))))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }

    m_search = new TSearchFrame(page);
    m_search->setMinimumWidth(240);
    m_search->btnSearch()->setAutoDefault(false);
    connect(m_search, &TSearchFrame::searchTextChanged, this,
            [this] { LocateByEdit(cards(), m_search->edtSearch()); });
    connect(m_search, &TSearchFrame::searchClicked, this, [this] { Search(); });
    m_store = MakeStoreSelector(*m_data, page);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_search);
    searchRow->addStretch(1);
    searchRow->addWidget(new QLabel(QStringLiteral("Склад"), page));
    searchRow->addWidget(m_store);

    m_grid = new TKV_DBGridEh(page);
    m_grid->setObjectName(QStringLiteral("dbgWareCard"));
    m_grid->setDataSet(list);
    m_grid->setColumns(cardColumns());
    m_grid->setAutoSortMarking(true);
    m_grid->setFooterVisible(true);
    m_grid->setGroupFields({WareGroup, WareKind});
    m_search->setNextFocus(m_grid);
    m_grid->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { SelectItem(); });
    connect(m_grid, &QAbstractItemView::clicked, this, [this] { logCard(true); });
    connect(m_grid, &TKV_DBGridEh::groupPanelVisibleChanged, this, [this](bool on) {
        QAction *a = action(QStringLiteral("actGroupPanel"));
        a->setChecked(on);
        a->setToolTip(on ? QStringLiteral("Убрать панель группировки")
                         : QStringLiteral("Показать панель группировки"));
        a->setStatusTip(a->toolTip());
        TFormPlacement(TFormPlacement::SettingsKey(WindowName)).WriteValue(GroupPanelKey, on);
    });

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addLayout(searchRow);
    layout->addWidget(m_grid, 1);
    return page;
}

void TfrmWareCard::updateActions()
{
    TKV_ClientDataSet *list = cards();
    const bool open = list->Active();
    const bool canModify = open && list->CanModify();
    const bool any = open && !list->IsEmpty();
    action(QStringLiteral("actAppendRecord"))->setEnabled(canModify);
    action(QStringLiteral("actEditRecord"))->setEnabled(canModify);
    action(QStringLiteral("actDeleteRecord"))->setEnabled(canModify && any);
    action(QStringLiteral("actProperties"))->setEnabled(any);
    action(QStringLiteral("actRecalcCurrentWareQua"))->setEnabled(any);
    action(QStringLiteral("actRecalcWareQuantityAll"))->setEnabled(open);
    action(QStringLiteral("actSelectItem"))->setEnabled(m_picking);
    action(QStringLiteral("actWareTypeGuide"))->setEnabled(open && IsEditing(list));
}

QVariant TfrmWareCard::Pick(const QVariant &wareCardId, bool picking)
{
    m_initial = wareCardId;
    m_chosen = QVariant();
    m_picking = picking;
    if (!openData()) {
        closeData();
        return wareCardId;
    }
    SwitchKeyboardLayout(QStringLiteral("RU"));
    m_data->LocateCard(wareCardId);
    const bool panel = TFormPlacement(TFormPlacement::SettingsKey(WindowName))
                           .ReadValue(GroupPanelKey, true)
                           .toBool();
    m_grid->setGroupPanelVisible(panel);
    action(QStringLiteral("actGroupPanel"))->setChecked(panel);
    showListPage();
    m_search->edtSearch()->setFocus();
    const int result = Prompts::current().execDialog(this);
    if (!m_closed) {
        // Ended without passing through done(): nothing pending may survive the window.
        cards()->Cancel();
        closeData();
    }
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
        m_grid->SortByMarkers();
    list->EnableControls();
    QAction *zero = action(QStringLiteral("actNullFilter"));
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
    m_data->CloseMovements();
    m_pages->setCurrentIndex(0);
    m_grid->setFocus();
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
    showCardPage();
    // A card without ware type (the list is empty) gives nothing to copy.
    const bool copy = !list->IsEmpty() && !list->FieldValue(WareTypeId).isNull();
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
    if (list->IsEmpty()) {
        AppendRecord();
        return;
    }
    if (!cardPageShown())
        showCardPage();
    if (!IsEditing(list))
        list->Edit();
    m_cardPage->wareTypeBox()->setFocus();
}

void TfrmWareCard::DeleteRecord()
{
    TKV_ClientDataSet *list = cards();
    if (!list->Active() || list->IsEmpty() || !list->CanModify())
        return;
    if (ConfirmDelete(QStringLiteral("RU"), WareCardDescription(*list)))
        list->Delete();
}

void TfrmWareCard::Properties()
{
    TKV_ClientDataSet *list = cards();
    if (!list->Active() || list->IsEmpty())
        return;
    list->DisableControls();
    showCardPage();
    logCard(false);
    logCard(true);
    list->EnableControls();
}

void TfrmWareCard::NullFilter()
{
    QAction *zero = action(QStringLiteral("actNullFilter"));
    const bool show = zero->isChecked();
    zero->setToolTip(show ? HideZeroHint : ShowZeroHint);
    zero->setStatusTip(zero->toolTip());
    if (!ConfirmPendingEdit(*cards())) {
        zero->setChecked(!show);
        return;
    }
    m_data->setShowZeroBalances(show);
}

void TfrmWareCard::RecalcAll()
{
    KvBusyCursor busy;
    if (ConfirmPendingEdit(*cards()))
        m_data->RecalcAllCards();
}

void TfrmWareCard::RecalcCurrent()
{
    if (!ConfirmPendingEdit(*cards()))
        return;
    m_data->RecalcCurrentCard();
    if (cardPageShown())
        m_data->ReopenMovements();
}

void TfrmWareCard::GroupPanel()
{
    m_grid->setGroupPanelVisible(action(QStringLiteral("actGroupPanel"))->isChecked());
}

void TfrmWareCard::SelectItem()
{
    if (!m_picking) {
        Properties();
        return;
    }
    TKV_ClientDataSet *list = cards();
    if (!ConfirmPendingEdit(*list) || !list->Active() || list->IsEmpty())
        return;
    m_chosen = list->FieldValue(WareCardId);
    done(QDialog::Accepted);
}

void TfrmWareCard::WareTypeGuide()
{
    TKV_ClientDataSet *list = cards();
    if (!list->Active() || !IsEditing(list))
        return;
    const QVariant current = list->FieldValue(WareTypeId);
    const QVariant chosen = PickWareType(m_data->session(), current);
    if (chosen.isNull() || SameKey(chosen, current))
        return;
    // A ware added in the picker must be found by the lookups.
    m_data->ReopenWareTypes();
    list->FieldByName(WareTypeId)->setValue(chosen);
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
    m_search->edtSearch()->setFocus();
    LocateByEdit(cards(), m_search->edtSearch());
}

void TfrmWareCard::CloseWindow()
{
    reject();
}

void TfrmWareCard::done(int result)
{
    if (!m_closed) {
        if (!ConfirmPendingEdit(*cards()))
            return;
        TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
        placement.SavePlacement(this);
        placement.SaveGridLayout(m_grid);
        closeData();
    }
    TfrmKvModal::done(result);
}

bool TfrmWareCard::event(QEvent *event)
{
    // A new activation starts afresh: no card chosen, the lists fetched again.
    if (event->type() == QEvent::Type(UM_CHILD_ACTIVATE)) {
        m_chosen = QVariant();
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
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier && m_picking) {
            SelectItem();
            return true;
        }
    }
    return TfrmKvModal::eventFilter(watched, event);
}

void TfrmWareCard::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close the window (it cancels a cell or a box being edited); Ctrl+W, the
    // close actions and the window's close box do.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    TfrmKvModal::keyPressEvent(event);
}

QVariant PickWareCard(const QVariant &wareCardId, bool picking)
{
    KvSession *session = GuideSession();
    if (!session)
        return wareCardId;
    return PickWareCard(*session, DM ? DM->cdsMainCFG() : nullptr, wareCardId, picking);
}

QVariant PickWareCard(KvSession &session, TKV_ClientDataSet *cfg, const QVariant &wareCardId,
                      bool picking)
{
    TfrmWareCard window(session, cfg);
    return window.Pick(wareCardId, picking);
}
