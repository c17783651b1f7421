/*
 * Implements the body every guide window shows. The constructor either adopts a shared list or
 * creates its own provider and list. It then builds the grid, tool bars, actions and pop-up menu,
 * and hooks list changes to updateActions, which enables insert, edit and delete. The window
 * drives the data through OpenData, RefreshData, ConfirmClose and CloseData. The record commands
 * run the window's hook functions around each step. SaveSettings and RestoreSettings keep the tool
 * bar layout and the column widths.
 */
#include "uGuideBody.h"

#include "GuideRules.h"
#include "KV_Actions.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBNavigator.h"
#include "KV_FormPlacement.h"
#include "KV_GridExport.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "dmuImages.h"
#include "uClipboardCommands.h"
#include "uGuideDelegate.h"
#include "uSearchFrame.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TGuideBody::TGuideBody(const TGuideView &view, KvSession &session, QWidget *parent)
    : QMainWindow(parent)
    , m_view(view)
    , m_session(&session)
{
    // With Qt::Widget the QMainWindow embeds as an ordinary child rather than a top-level window.
    // NoContextMenu turns off the main window's own tool bar menu.
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("GuideBody"));
    setContextMenuPolicy(Qt::NoContextMenu);

    // With a shared list no provider is made: m_provider stays null and the owner's rules apply.
    if (view.sharedList) {
        m_list = view.sharedList;
    } else {
        m_provider = CreateGuideProvider(session, table(), this);
        m_list = new TKV_ClientDataSet(this);
        m_list->setObjectName(view.listName);
        SetUpGuideList(*m_list, m_provider, table(), view.refetchAfterDelete);
    }
    // By default the row name is the current row's value in the table's name field. A window may
    // replace this function.
    rowName = [this] { return m_list->FieldByName(table().nameField)->AsString(); };

    m_grid = new TKV_DBGridEh(this);
    m_grid->setObjectName(QStringLiteral("dbgGuide"));
    m_grid->setDataSet(m_list);
    m_grid->setColumns(view.columns);
    m_grid->setAutoSortMarking(true);
    m_grid->setMultiSortMarking(view.multiSort);
    m_grid->setReadOnly(view.gridReadOnly);
    // For each text rule of the table, the delegate gets a typing pattern for that field.
    auto *delegate = new TGuideDelegate(m_grid);
    for (const GuideTextRule &rule : table().textRules)
        delegate->setTypingPattern(rule.field, TypingPattern(rule.form));
    m_grid->setItemDelegate(delegate);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { Q_EMIT rowActivated(); });

    auto *central = new QWidget(this);
    m_central = new QVBoxLayout(central);
    m_central->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the grid all spare height, so panels added later keep their own size.
    m_central->addWidget(m_grid, 1);
    setCentralWidget(central);

    // This order matters. buildPopupMenu looks up the actions made by createActions. updateActions
    // dereferences action() without a null check, so the actions must exist before it or the
    // data-change hook runs.
    createToolBars();
    createActions();
    buildPopupMenu();
    OnDataChange(m_list, this, [this] { updateActions(); });
    updateActions();
}

TGuideBody::~TGuideBody()
{
    // The bound controls go first, so that closing the lists paints nothing.
    m_grid->setDataSet(nullptr);
    // The navigator is unbound too, so it stops tracking the list before the list is destroyed.
    m_nav->setDataSource(nullptr);
}

QLineEdit *TGuideBody::searchBox() const
{
    return m_search ? m_search->edtSearch() : nullptr;
}

void TGuideBody::createToolBars()
{
    m_toolBar = addToolBar(QStringLiteral("Панель инструментов"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_nav = new TKV_DBNavigator(m_toolBar);
    m_nav->setObjectName(QStringLiteral("dbNav"));
    // The navigator's own delete confirmation is off because DeleteRecord asks by itself.
    m_nav->setVisibleControls({nbPost, nbCancel, nbInsert, nbDelete, nbEdit, nbRefresh});
    m_nav->setHints(TKV_DBNavigator::StandardHints());
    m_nav->setConfirmDelete(false);
    m_nav->setDataSource(m_list);
    // The buttons call the body's methods, so they go through the same checks and hooks as the
    // actions and shortcuts.
    m_nav->OnInsertBtnClick = [this](TKV_DBNavigator *) { InsertRecord(); };
    m_nav->OnDeleteBtnClick = [this](TKV_DBNavigator *) { DeleteRecord(); };
    m_nav->OnEditBtnClick = [this](TKV_DBNavigator *) { EditRecord(); };
    m_nav->OnRefreshBtnClick = [this](TKV_DBNavigator *) { RefreshData(); };
    m_toolBar->addWidget(m_nav);

    // Without a search panel, m_search and m_searchBar stay null; every search method checks
    // m_search.
    if (!m_view.searchBox)
        return;
    m_searchBar = addToolBar(QStringLiteral("Поиск"));
    m_searchBar->setObjectName(QStringLiteral("tbSearch"));
    m_search = new TSearchFrame(m_searchBar);
    m_search->setMinimumWidth(220);
    m_search->btnSearch()->setAutoDefault(false);
    m_search->setNextFocus(m_grid);
    m_searchBar->addWidget(m_search);
    // Typing searches at once; the button also moves the focus to the box first.
    connect(m_search, &TSearchFrame::searchTextChanged, this, [this] { Search(); });
    connect(m_search, &TSearchFrame::searchClicked, this, [this] { RunSearch(); });
}

QWidget *TGuideBody::shortcutScope()
{
    // The shortcuts work wherever the window has the focus, not only inside the body (after a
    // save the focus may rest on the window itself).
    return parentWidget() ? parentWidget() : this;
}

void TGuideBody::createActions()
{
    // actSearch exists only with a search panel, so action("actSearch") can be null;
    // buildPopupMenu checks for that.
    QList<KvActionSpec> specs;
    if (m_view.searchBox)
        specs << DocActionSpec("actSearch", "Поиск", "Быстрый поиск", TdmImages::imgSearch, 0,
                               [this] { RunSearch(); }, {}, QKeySequence(Qt::CTRL | Qt::Key_F));
    specs << DocActionSpec("actInsertRecord", "Добавить запись", nullptr, TdmImages::imgInsert, 0,
                           [this] { InsertRecord(); }, {}, QKeySequence(Qt::Key_Insert))
          << DocActionSpec("actEditRecord", "Корректировка", "Корректировка записи",
                           TdmImages::imgEdit, 0, [this] { EditRecord(); }, {},
                           QKeySequence(Qt::Key_F2))
          << DocActionSpec("actDeleteRecord", "Удалить запись", nullptr, TdmImages::imgDelete, 0,
                           [this] { DeleteRecord(); }, {},
                           QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (const KvActionSpec &spec : specs) {
        QAction *action = MakeKvAction(this, spec);
        // Adding the action to the scope widget is what lets its shortcut work anywhere in the
        // window. m_actions is keyed by the spec's name.
        shortcutScope()->addAction(action);
        m_actions.insert(spec.name, action);
    }
}

void TGuideBody::buildPopupMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmGuide"));
    // The null check skips actSearch when there is no search panel.
    for (const char *name : {"actSearch", "actInsertRecord", "actEditRecord", "actDeleteRecord"}) {
        if (QAction *a = action(QString::fromLatin1(name)))
            m_popup->addAction(a);
    }
    m_popup->addSeparator();
    AddClipboardCommands(m_popup);
    m_popup->addSeparator();
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The export commands are added each time the menu is requested, with the grid passed in. The
    // pos is mapped from viewport coordinates, which is what the grid signal reports.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) {
                AddExportCommands(m_popup, m_grid);
                m_popup->popup(m_grid->viewport()->mapToGlobal(pos));
            });
}

void TGuideBody::addWindowAction(QAction *action, bool onToolBar)
{
    // The action is added to both the body and the window, so its shortcut works while the focus
    // is anywhere inside them.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    shortcutScope()->addAction(action);
    // Actions are keyed by objectName, so the name must be set before this call. The close action
    // sets actClose before it is added.
    m_actions.insert(action->objectName(), action);
    if (onToolBar)
        m_toolBar->addAction(action);
    // Window actions always go on the pop-up, after the clipboard commands.
    m_popup->addAction(action);
}

TKV_ClientDataSet *TGuideBody::addLookupList(const QString &name, const QString &statement,
                                             const QString &keyField)
{
    // The provider name is derived from the list name. "cdsPersonnelCompany" gives
    // "dspPersonnelCompany"; a name without "cds", such as "Places", gives "dspPlaces".
    QString base = name;
    if (base.startsWith(QLatin1String("cds")))
        base = base.mid(3);
    TKV_DataSetProvider *dsp =
        CreateListProvider(*m_session, QStringLiteral("dsp") + base, statement, keyField, this);
    auto *list = new TKV_ClientDataSet(this);
    list->setObjectName(name);
    SetUpLookupList(*list, dsp);
    // The lists stay in the order they were added. The storage places panel relies on its list
    // being first.
    m_lookups << list;
    return list;
}

void TGuideBody::updateActions()
{
    const bool open = m_list->Active();
    // A closed or read-only list disables all three actions. The child window makes the list
    // read-only when it opens without editing.
    const bool canModify = open && m_list->CanModify();
    // A placeholder row (key 0) is never offered for deleting, should a list show one.
    const bool placeholder = open && IsPlaceholderKey(m_list->FieldValue(table().keyField));
    action(QStringLiteral("actInsertRecord"))->setEnabled(canModify);
    // Editing needs a row to work on. Deleting also needs that row not to be a placeholder.
    action(QStringLiteral("actEditRecord"))->setEnabled(canModify && !m_list->IsEmpty());
    action(QStringLiteral("actDeleteRecord"))
        ->setEnabled(canModify && !m_list->IsEmpty() && !placeholder);
}

bool TGuideBody::OpenData()
{
    // The lookup lists open first so that the guide list's lookup columns find their data. Only
    // the guide list's result is returned.
    for (TKV_ClientDataSet *lookup : std::as_const(m_lookups))
        lookup->Open();
    const bool ok = m_list->Open();
    // Labels are assigned only after opening, because the fields exist only then.
    if (ok)
        labelFields();
    updateActions();
    return ok;
}

bool TGuideBody::RefreshData()
{
    // A closed list is not refreshed at all.
    if (!m_list->Active())
        return false;
    for (TKV_ClientDataSet *lookup : std::as_const(m_lookups)) {
        // Lookup lists that are closed or have a master source are skipped. The guide list is
        // refetched last, so its looked-up columns read the fresh lists.
        if (lookup->Active() && !lookup->MasterSource())
            lookup->Refresh();
    }
    return m_list->Refresh();
}

void TGuideBody::labelFields()
{
    // Messages about a field name it as its column does ("Наименование", not MEASURENAME); a
    // looked-up column names its key field too ("Организация", not COMPANY_ID).
    for (const TColumnEh &column : std::as_const(m_view.columns)) {
        KvField *field = m_list->FindField(column.FieldName);
        if (!field || column.Title.isEmpty())
            continue;
        // The label comes from the second part of the split title. A DisplayLabel already set is
        // never overwritten.
        const QString label = TKV_GridTitle::splitCaption(column.Title).second;
        if (field->DisplayLabel.isEmpty())
            field->DisplayLabel = label;
        if (field->FieldKind() != KvFieldKind::Lookup)
            continue;
        // For a lookup column the key field is labelled too. For example, L_Company's KeyFields is
        // COMPANY_ID, which then gets the "Организация" label.
        KvField *key = m_list->FindField(field->KeyFields);
        if (key && key->DisplayLabel.isEmpty())
            key->DisplayLabel = label;
    }
}

void TGuideBody::CloseData()
{
    // This is the reverse of OpenData: the guide list closes before the lists it looks up.
    m_list->Close();
    for (TKV_ClientDataSet *lookup : std::as_const(m_lookups))
        lookup->Close();
}

bool TGuideBody::ConfirmClose()
{
    // A cell still being typed in is part of the edit: the post writes it first.
    return ConfirmPendingEdit(*m_list);
}

void TGuideBody::SortByMarkers()
{
    m_grid->SortByMarkers();
}

bool TGuideBody::LocateKey(const QVariant &key)
{
    // A null key, or a closed or empty list, returns false without searching.
    if (key.isNull() || !m_list->Active() || m_list->IsEmpty())
        return false;
    const KvField *field = m_list->FindField(table().keyField);
    // The key is converted to the field's type before comparing. If the current row already has
    // it, Locate is skipped.
    if (field && field->Value() == field->convert(key))
        return true;
    return m_list->Locate(table().keyField, key);
}

void TGuideBody::FocusSearch()
{
    if (!m_search)
        return;
    // Typing replaces the text searched last.
    m_search->edtSearch()->setFocus(Qt::ShortcutFocusReason);
    m_search->edtSearch()->selectAll();
}

void TGuideBody::RunSearch()
{
    if (!m_search)
        return;
    FocusSearch();
    Search();
}

bool TGuideBody::Search()
{
    if (!m_search)
        return false;
    QStringList shown;
    // The search covers only the view's columns that the grid has and shows, in the view's order.
    for (const TColumnEh &column : std::as_const(m_view.columns)) {
        const int c = m_grid->columnOf(column.FieldName);
        if (c >= 0 && !m_grid->horizontalHeader()->isSectionHidden(c))
            shown << column.FieldName;
    }
    return LocateByEdit(m_list, m_search->edtSearch(), shown);
}

void TGuideBody::InsertRecord()
{
    // On a closed or read-only list the hooks are not run either.
    if (!m_list->Active() || !m_list->CanModify())
        return;
    if (beforeInsert)
        beforeInsert();
    // appendRow replaces Append. When it returns false, the insert stops before afterInsert.
    if (!(appendRow ? appendRow() : m_list->Append()))
        return;
    if (afterInsert)
        afterInsert();
    else
        m_grid->setFocus();
}

void TGuideBody::EditRecord()
{
    const KvDataSetState state = m_list->State();
    // While a row is already in edit or insert state, nothing happens and the hooks do not run
    // again.
    if (!m_list->Active() || m_list->IsEmpty() || state == KvDataSetState::Edit ||
        state == KvDataSetState::Insert)
        return;
    if (beforeEdit)
        beforeEdit();
    if (!m_list->Edit())
        return;
    if (afterEdit)
        afterEdit();
    else
        m_grid->setFocus();
}

void TGuideBody::DeleteRecord()
{
    if (!m_list->Active() || m_list->IsEmpty() || !m_list->CanModify())
        return;
    const QVariant key = m_list->FieldValue(table().keyField);
    // A placeholder row is refused here too, because the navigator can call this method without
    // the action's check.
    if (IsPlaceholderKey(key))
        return;
    const QString name = rowName ? rowName() : QString();
    // Checked before the question: a used row is refused at once.
    const QString warning = DeleteRefusal(*m_session, table(), key, name);
    if (!warning.isEmpty()) {
        Prompts::current().message(Prompts::Kind::Warning, warning);
        return;
    }
    // With confirmDelete off, the row is deleted without the question.
    if (m_view.confirmDelete && !ConfirmDelete(QStringLiteral("RU"), name))
        return;
    m_list->Delete();
}

void TGuideBody::SaveSettings(TFormPlacement &placement) const
{
    // saveState covers the tool bar layout; the named tool bar positions are saved separately.
    placement.WriteValue(QStringLiteral("ToolBars"), saveState());
    placement.SavePosition(m_toolBar, QStringLiteral("ToolBar1"));
    if (m_searchBar)
        placement.SavePosition(m_searchBar, QStringLiteral("pnlSearch"));
    // Only the widths: a guide opens with its own sort order every time.
    QStringList widths;
    // Each entry has the form "FIELD;width", for example "STORENAME;120".
    for (const TColumnEh &column : m_grid->Columns())
        widths << column.FieldName + QLatin1Char(';') +
                      QString::number(m_grid->columnWidth(column.FieldName));
    placement.WriteValue(QStringLiteral("ColumnWidths"), widths);
}

void TGuideBody::RestoreSettings(TFormPlacement &placement)
{
    const QByteArray state = placement.ReadValue(QStringLiteral("ToolBars")).toByteArray();
    // An empty state, as on the first opening, keeps the default tool bar layout.
    if (!state.isEmpty())
        restoreState(state);
    for (const QString &line :
         placement.ReadValue(QStringLiteral("ColumnWidths")).toStringList()) {
        // "STORENAME;120" sets STORENAME to 120. A line without a number gives 0 and is skipped.
        const int width = line.section(QLatin1Char(';'), 1).toInt();
        if (width > 0)
            m_grid->setColumnWidth(line.section(QLatin1Char(';'), 0, 0), width);
    }
}
