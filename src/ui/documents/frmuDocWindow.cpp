/*
 * Builds and runs a document window with two stacked pages: a list of documents, and a document
 * page with header fields and detail grids. Everything is described by the TDocumentView given to
 * build, and the free helpers at the top fill such a view: standard action texts, list columns,
 * money and tax columns, header, lookup and choice fields. build creates the pages, actions and
 * tool bars, and ties every data change to UpdateCaption and UpdateActions. After that the window
 * is driven by childActivate, which reopens the list and locates a document, and by closeEvent,
 * which saves placement and grid layout. Pending edits of the document and its detail lists are
 * settled through ConfirmPendingEdits or PostPendingEdits before any step that reloads, deletes,
 * prints or leaves the page.
 */
#include "frmuDocWindow.h"

#include "AppVars.h"
#include "KV_ClientDataSet.h"
#include "KV_DocumentLists.h"
#include "KV_DocumentRules.h"
#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KV_Report.h"
#include "KV_SumInWords.h"
#include "dmuImages.h"
#include "frmuReportDesigner.h"
#include "frmuReportPreview.h"
#include "uDocListPage.h"
#include "uDocPage.h"
#include "uPeriodActions.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

void SetStandardDocActions(TDocumentView &view)
{
    // Each call fills the name, caption, hint and shortcut of one action of the view. Names are
    // Latin-1 and captions are UTF-8; when no shortcut is given, it stays empty.
    const auto set = [&](TDocAction which, const char *name, const char *caption, const char *hint,
                         const QKeySequence &shortcut = {}) {
        view.actions[which] = {QString::fromLatin1(name), QString::fromUtf8(caption),
                               QString::fromUtf8(hint), shortcut};
    };
    set(daInsert, "actInsertOrder", "Добавить запись", "", QKeySequence(Qt::Key_Insert));
    set(daEdit, "actEditOrder", "Корректировка", "", QKeySequence(Qt::Key_F2));
    set(daDelete, "actDeleteOrder", "Удалить запись", "", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    set(daProperties, "actProperties", "Открыть документ", "Открыть карточку документа");
    set(daRefresh, "actRefresh", "Обновить", "Обновить данные");
    set(daSearch, "actSearch", "Поиск", "Быстрый поиск", QKeySequence(Qt::CTRL | Qt::Key_F));
    set(daBrowse, "actBrowseMode", "Список", "Перейти в режим просмотра списка");
    set(daPrint, "actReportPreview", "Печать", "Просмотр / печать документа");
    set(daDesign, "actReportDesign", "Дизайнер", "Дизайнер печатной формы");
    set(daClose, "actClose", "Закрыть", "", QKeySequence(Qt::CTRL | Qt::Key_W));
}

TColumnEh DocColumn(const char *field, TFooterValueType footer, const char *title, const char *hint)
{
    // A null title or hint leaves the column's own default in place.
    TColumnEh c;
    c.FieldName = QString::fromLatin1(field);
    if (title)
        c.Title = QString::fromUtf8(title);
    if (hint)
        c.Hint = QString::fromUtf8(hint);
    c.Footer = footer;
    return c;
}

THeaderField HeaderField(const char *name, const char *field, const char *label, int row,
                         int column, TFieldKind kind, int span)
{
    THeaderField f;
    f.name = QString::fromLatin1(name);
    f.field = QString::fromLatin1(field);
    f.label = QString::fromUtf8(label);
    f.row = row;
    f.column = column;
    f.span = span;
    f.kind = kind;
    return f;
}

THeaderField LookupField(const char *name, const char *field, const char *label, int row,
                         int column, TKV_ClientDataSet *list, const char *listKey,
                         const char *shown, int width, int span)
{
    // The header shows the shown field of list, matched through listKey, with the given width.
    THeaderField f = HeaderField(name, field, label, row, column, TFieldKind::Lookup, span);
    f.list = list;
    f.listKey = QString::fromLatin1(listKey);
    f.shown = QString::fromLatin1(shown);
    f.width = width;
    return f;
}

THeaderField ChoiceField(const char *name, const char *field, const char *label, int row,
                         int column, const QList<QPair<QString, QVariant>> &choices)
{
    THeaderField f = HeaderField(name, field, label, row, column, TFieldKind::Choice);
    f.choices = choices;
    return f;
}

// Footer format for summed money columns: digits in groups of three, with at most two decimals.
const QString MoneyFormat = QStringLiteral("### ### ### ### ##0.##");

QList<QPair<QString, QVariant>> TaxChoices()
{
    // Keys are tax rates as numbers, with 0 meaning no tax.
    return {{QStringLiteral("без НДС"), 0},
            {QStringLiteral("10%"), 10},
            {QStringLiteral("18%"), 18},
            {QStringLiteral("20%"), 20}};
}

TColumnEh MoneyColumn(const char *field, const char *title, const char *hint)
{
    TColumnEh c = DocColumn(field, fvtSum, title, hint);
    c.FooterFormat = MoneyFormat;
    return c;
}

TColumnEh TaxColumn(const char *field, const char *title)
{
    TColumnEh c = DocColumn(field, fvtNon, title);
    // Pick and key lists are filled in step, so PickList[i] is the text shown for KeyList[i].
    for (const auto &[text, key] : TaxChoices()) {
        c.PickList << text;
        c.KeyList << key;
    }
    return c;
}

QList<TColumnEh> ReadOnlyColumns(QList<TColumnEh> columns)
{
    // An empty editable list makes every column read-only.
    return EditableColumns(std::move(columns), {});
}

QList<TColumnEh> EditableColumns(QList<TColumnEh> columns, const QStringList &editable)
{
    // Names are matched exactly and case-sensitively, so a column stays editable only when its
    // FieldName is spelt the same way in editable.
    for (TColumnEh &c : columns)
        c.ReadOnly = !editable.contains(c.FieldName);
    return columns;
}

TfrmDocWindow::TfrmDocWindow(QWidget *parent)
    : KvChildWindow(parent)
{}

TfrmDocWindow::~TfrmDocWindow() = default;

void TfrmDocWindow::build(const TDocumentView &view)
{
    // All later methods read this copy of the view.
    m_view = view;
    setProperty("helpContext", view.helpContext);
    m_listPage = new TDocListPage(view.documents, view.listColumns, this);
    m_docPage = new TDocPage(view.documents, view.details, view.detailsSplit, this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcDocument"));
    m_pages->addWidget(m_listPage);
    m_pages->addWidget(m_docPage);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    // Made before createActions, which puts the period button on the list tool bar and the period
    // action in the grid's menu.
    m_period = new TPeriodActions(m_listPage);
    connect(m_period, &TPeriodActions::periodChanged, this, &TfrmDocWindow::periodChanged);
    // The pages must exist before this call, because they own the actions. The actions must exist
    // before buildHeader, which finds them by name through documentAction.
    createActions();
    m_docPage->buildHeader(
        view.header, [this](const QString &name) { return documentAction(name); },
        [this](const KvActionSpec &spec) { return makeOwnAction(spec, nullptr); });
    for (const auto &[column, stretch] : view.headerStretch)
        m_docPage->headerLayout()->setColumnStretch(column, stretch);
    createToolBar();

    const auto renew = [this] {
        UpdateCaption();
        UpdateActions();
    };
    // Any change of the documents, or of any detail list, re-evaluates the actions; the caption
    // only follows the documents.
    OnDataChange(view.documents, this, renew);
    connect(view.documents, &TKV_ClientDataSet::rowChanged, this, renew);
    for (const TDetailGridSpec &detail : view.details)
        OnDataChange(detail.dataSet, this, [this] { UpdateActions(); });
    connect(m_listPage, &TDocListPage::rowActivated, this, [this] {
        // Activating a row opens the document only while Properties is enabled, that is, while the
        // list is open and not empty.
        if (m_actions[daProperties]->isEnabled())
            ShowDocument();
    });
    TFormPlacement placement(settingsGroup());
    TKV_DBGridEh *list = m_listPage->grid();
    // The kept layout may bring its own sort markers.
    placement.RestoreGridLayout(list);
    // The search box needs an order: a kept layout without one gets the list's first order.
    bool ordered = false;
    // ordered becomes true when any list column already has a marker after the restore. Only when
    // none has one do the view's markers apply: for example, a kept layout sorted by date stays
    // sorted by date, while a layout with no markers gets every marker the view declares.
    for (const TColumnEh &column : view.listColumns)
        ordered = ordered || list->sortMarker(column.FieldName) != smNoneEh;
    for (const TColumnEh &column : view.listColumns) {
        if (!ordered && column.Marker != smNoneEh)
            list->setSortMarker(column.FieldName, column.Marker);
    }
    // This is only a default size; the first childActivate restores the kept placement over it.
    resize(900, 560);
    UpdateActions();
}

void TfrmDocWindow::createActions()
{
    const struct
    {
        TDocAction which;
        int image;
        QWidget *owner; // whose shortcuts; the page's actions act only while it is shown
        // A null run leaves the action unconnected here; search and close are connected separately
        // below.
        void (TfrmDocWindow::*run)();
    } table[] = {
        {daInsert, TdmImages::imgInsert, m_listPage, &TfrmDocWindow::InsertDocument},
        {daEdit, TdmImages::imgEdit, m_listPage, &TfrmDocWindow::EditDocument},
        {daDelete, TdmImages::imgDelete, m_listPage, &TfrmDocWindow::DeleteDocument},
        {daProperties, TdmImages::imgProperty, m_listPage, &TfrmDocWindow::ShowDocument},
        {daRefresh, TdmImages::imgRefresh, m_listPage, &TfrmDocWindow::RefreshList},
        {daSearch, TdmImages::imgSearch, m_listPage, nullptr},
        {daBrowse, TdmImages::imgFirst, m_docPage, &TfrmDocWindow::ShowListPage},
        {daPrint, TdmImages::imgPreview, m_docPage, &TfrmDocWindow::PrintDocument},
        {daDesign, TdmImages::imgPrint, m_docPage, &TfrmDocWindow::DesignDocument},
        {daClose, TdmImages::imgClose, this, nullptr},
    };
    for (const auto &entry : table) {
        const TDocActionText &text = m_view.actions[entry.which];
        KvActionSpec spec{.name = text.name,
                          .caption = text.caption,
                          .hint = text.hint,
                          .image = entry.image,
                          .shortcut = text.shortcut};
        if (entry.run)
            spec.run = [this, run = entry.run] { (this->*run)(); };
        m_actions[entry.which] = MakeKvAction(entry.owner, spec);
    }
    connect(m_actions[daSearch], &QAction::triggered, m_listPage, &TDocListPage::FocusSearch);
    connect(m_actions[daClose], &QAction::triggered, this, [this] {
        // The frame closes the window inside it (asking the window first).
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            close();
    });

    // Tool bar of the list page, in this order: insert, delete, edit, refresh, the period button,
    // and close after a separator.
    QToolBar *list = m_listPage->toolBar();
    for (TDocAction which : {daInsert, daDelete, daEdit, daRefresh})
        list->addAction(m_actions[which]);
    list->addWidget(m_period->createButton(list));
    list->addSeparator();
    list->addAction(m_actions[daClose]);
    m_listPage->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction *a :
         {m_actions[daSearch], m_period->actPeriod(), m_actions[daProperties], m_actions[daInsert],
          m_actions[daEdit], m_actions[daDelete], m_actions[daClose]})
        m_listPage->grid()->addAction(a);
    m_listPage->grid()->setContextMenuPolicy(Qt::ActionsContextMenu);

    for (const KvActionSpec &spec : m_view.ownActions)
        makeOwnAction(spec, nullptr);
    // Detail panels are taken by index, so panel i belongs to m_view.details[i].
    for (int i = 0; i < m_view.details.size(); ++i) {
        TDetailGridPanel *panel = m_docPage->detailPanels().at(i);
        for (const KvActionSpec &spec : m_view.details.at(i).actions)
            makeOwnAction(spec, panel);
        // When the view has a completeness check and the detail has no entered handler of its own,
        // leaving a row runs CheckComplete.
        if (m_view.complete && !m_view.details.at(i).entered)
            panel->setEntered([this] { CheckComplete(); });
        if (m_view.details.at(i).deleteText)
            panel->navigator()->OnDeleteBtnClick = [this, i](auto) { DeleteDetailRow(i); };
        // The grid's menu ends with the way back and out.
        panel->grid()->addAction(m_actions[daBrowse]);
        panel->grid()->addAction(m_actions[daClose]);
        panel->grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    QWidget *header = m_docPage->headerPanel();
    for (TDocAction which : {daBrowse, daPrint, daDesign, daClose})
        header->addAction(m_actions[which]);
    header->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QAction *TfrmDocWindow::makeOwnAction(const KvActionSpec &spec, QWidget *panel)
{
    // Choosing the owner: the list-page flag wins; otherwise the document page owns the action
    // when it is flagged for it or when there is no panel; otherwise the panel owns it. For
    // example, a spec with both apListPage and apItemPanel is owned by the list page but still
    // becomes a button of the panel.
    QWidget *owner = (spec.places & apListPage)                 ? static_cast<QWidget *>(m_listPage)
                     : (spec.places & apDocumentPage || !panel) ? static_cast<QWidget *>(m_docPage)
                                                                : panel;
    QAction *a = MakeKvAction(owner, spec);
    m_pageActions << a;
    // m_states keeps the spec's enabled check; UpdateActions re-applies it through update.
    m_states.add(a, spec.enabled);
    if (spec.places & apListPage)
        m_listPage->grid()->addAction(a);
    if (panel && (spec.places & apItemPanel))
        static_cast<TDetailGridPanel *>(panel)->addButton(a);
    if (panel && (spec.places & apGridMenu))
        static_cast<TDetailGridPanel *>(panel)->grid()->addAction(a);
    if (spec.places & apHeaderMenu) {
        QWidget *header = m_docPage->headerPanel();
        // value(1) is null while the header holds fewer than two actions, and the action is then
        // appended. Later calls, made after the four standard header actions exist, place it right
        // after the first of them.
        header->insertAction(header->actions().value(1), a);
    }
    return a;
}

void TfrmDocWindow::createToolBar()
{
    QToolBar *bar = m_docPage->toolBar();
    // Entries of the tool bar: "-" adds a separator, "print" adds the split print button, and any
    // other name is an action found through documentAction.
    for (const QString &name : std::as_const(m_view.toolBar)) {
        if (name == QLatin1String("-")) {
            bar->addSeparator();
            continue;
        }
        if (name != QLatin1String("print")) {
            bar->addAction(documentAction(name));
            continue;
        }
        // A click prints, the menu has print and designer.
        auto *print = new QToolButton(bar);
        print->setObjectName(m_view.printButton);
        print->setText(m_view.printText);
        print->setIcon(TdmImages::build(TdmImages::imgPrint));
        print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        print->setPopupMode(QToolButton::MenuButtonPopup);
        auto *menu = new QMenu(print);
        menu->addAction(m_actions[daPrint]);
        menu->addAction(m_actions[daDesign]);
        print->setMenu(menu);
        // The button's own click prints; its arrow opens the menu.
        connect(print, &QToolButton::clicked, m_actions[daPrint], &QAction::trigger);
        bar->addWidget(print);
    }
}

bool TfrmDocWindow::onListPage() const
{
    return m_pages->currentWidget() == m_listPage;
}

QString TfrmDocWindow::settingsGroup() const
{
    // Without a group of its own, the window keeps its settings under the key made from its window
    // name.
    return m_view.settingsGroup.isEmpty() ? TFormPlacement::SettingsKey(m_view.windowName)
                                          : m_view.settingsGroup;
}

void TfrmDocWindow::CloseDataSets()
{
    // Closes the document lists, then the documents, then the lookup lists in reverse order.
    closeDocumentLists();
    m_view.documents->Close();
    for (auto it = m_view.listLookups.crbegin(); it != m_view.listLookups.crend(); ++it)
        (*it)->Close();
}

void TfrmDocWindow::openDocumentLists()
{
    for (TKV_ClientDataSet *list : m_view.documentLists) {
        // Only inactive lists are opened, so a list that is already open keeps its position.
        if (!list->Active())
            list->Open();
    }
}

void TfrmDocWindow::closeDocumentLists()
{
    for (auto it = m_view.documentLists.crbegin(); it != m_view.documentLists.crend(); ++it)
        (*it)->Close();
}

bool TfrmDocWindow::ReopenList()
{
    // Lookup lists open before the documents, in the reverse of their closing order. The busy
    // cursor is restored on every path, and the result says whether the documents opened.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    CloseDataSets();
    m_pages->setCurrentWidget(m_listPage);
    for (TKV_ClientDataSet *list : m_view.listLookups)
        list->Open();
    const bool opened = m_view.documents->Open();
    if (opened)
        m_listPage->grid()->SortByMarkers();
    UpdateCaption();
    UpdateActions();
    QGuiApplication::restoreOverrideCursor();
    return opened;
}

bool TfrmDocWindow::LocateDocument(const QVariant &key)
{
    // Gives false without searching when the list is closed or the key is null.
    return m_view.documents->Active() && !key.isNull() &&
           m_view.documents->Locate(m_view.keyField, key);
}

void TfrmDocWindow::showDocumentPage()
{
    m_pages->setCurrentWidget(m_docPage);
    openDocumentLists();
    UpdateCaption();
    UpdateActions();
}

void TfrmDocWindow::ShowDocument()
{
    if (!m_view.documents->Active() || m_view.documents->IsEmpty())
        return;
    showDocumentPage();
    documentPageShown(false);
}

void TfrmDocWindow::documentPageShown(bool inserting)
{
    QWidget *first = m_docPage->firstField();
    // When inserting or editing, focus goes to the first header field; otherwise it goes to the
    // items grid, if there is any detail panel.
    if (first && (inserting || IsEditing(m_view.documents)))
        first->setFocus();
    else if (!m_docPage->detailPanels().isEmpty())
        m_docPage->itemsGrid()->setFocus();
}

void TfrmDocWindow::InsertDocument()
{
    TKV_ClientDataSet *documents = m_view.documents;
    if (!documents->Active() || !ConfirmPendingEdits())
        return;
    showDocumentPage();
    // A document that is already being edited or inserted is kept instead of starting another one.
    if (!IsEditing(documents) && !documents->Append()) {
        ShowListPage(); // the new document could not be begun (the user has been told)
        return;
    }
    UpdateCaption();
    UpdateActions();
    documentPageShown(true);
}

void TfrmDocWindow::EditDocument()
{
    TKV_ClientDataSet *documents = m_view.documents;
    if (!documents->Active() || documents->IsEmpty())
        return;
    showDocumentPage();
    if (!IsEditing(documents))
        documents->Edit();
    documentPageShown(false);
}

void TfrmDocWindow::DeleteDocument()
{
    TKV_ClientDataSet *documents = m_view.documents;
    if (!documents->Active() || documents->IsEmpty() || !ConfirmPendingEdits())
        return;
    if (ConfirmDelete(QStringLiteral("RU"), DeleteQuestion()))
        m_view.deleteDocument();
    // Whether or not the delete went ahead, the list page ends up shown; when it was already
    // shown, the list is refreshed instead.
    if (!onListPage())
        ShowListPage();
    else
        documents->Refresh();
    UpdateActions();
}

QString TfrmDocWindow::DeleteQuestion() const
{
    TKV_ClientDataSet *documents = m_view.documents;
    // deleteName, then the number, " от " and the short date: number 15 gives deleteName followed
    // by "15 от " and the date.
    return m_view.deleteName + documents->FieldValue(m_view.numberField).toString() +
           QStringLiteral(" от ") +
           FormatShortDate(documents->FieldValue(m_view.dateField).toDate());
}

void TfrmDocWindow::RefreshList()
{
    // Nothing is refreshed while the document is being edited or inserted, nor while the list is
    // closed.
    if (IsEditing(m_view.documents) || !m_view.documents->Active())
        return;
    if (m_view.refresh)
        m_view.refresh();
    else
        m_view.documents->Refresh();
    UpdateCaption();
}

void TfrmDocWindow::ShowListPage()
{
    // The view's browse hook can keep the document page open by answering false.
    if (m_view.browse && !m_view.browse())
        return;
    TKV_ClientDataSet *documents = m_view.documents;
    // For an incomplete document being edited, the question defaults to No, which keeps the page.
    // Yes cancels the changes and goes on.
    if (m_view.complete && IsEditing(documents) && !m_view.complete()) {
        if (Prompts::current().ask(m_view.incompleteText + QStringLiteral(", отменить изменения ?"),
                                   Prompts::Yes | Prompts::No, Prompts::No) != Prompts::Yes)
            return;
        documents->Cancel();
    }
    // Detail rows are posted before the document.
    PostPendingEdits();
    closeDocumentLists();
    m_pages->setCurrentWidget(m_listPage);
    // A document still in edit, such as after a refused post, is not refreshed.
    if (m_view.documents->Active() && !IsEditing(m_view.documents))
        m_view.documents->Refresh();
    UpdateCaption();
    UpdateActions();
    m_listPage->grid()->setFocus();
}

bool TfrmDocWindow::PrepareReport(TKV_Report &report)
{
    TKV_ClientDataSet *documents = m_view.documents;
    // Pending edits are posted first, so the report shows saved values. Nothing is added when the
    // list is closed, empty, or the post fails.
    if (!documents->Active() || documents->IsEmpty() || !PostPendingEdits())
        return false;
    // The load result is returned only at the end, so the data sets are still attached when the
    // template is missing; DesignDocument relies on that.
    const bool loaded = report.LoadFromFile(ReportFormsPath + m_view.templateName);
    report.addDataSet(m_view.documentReportName, documents, KvReportRange::CurrentRow);
    if (!m_view.details.isEmpty())
        report.addDataSet(m_view.itemsReportName, m_view.details.first().dataSet);
    // The own organisation of the working configuration (name, OKPO, address).
    if (m_view.config && m_view.config->Active())
        report.addDataSet(QStringLiteral("frDBDataSetMainCFG"), m_view.config,
                          KvReportRange::CurrentRow);
    for (const auto &[name, list] : std::as_const(m_view.reportLists)) {
        // The report lists are reopened on each print, so they carry current data.
        list->Close();
        list->Open();
        report.addDataSet(name, list);
    }
    // The document's own preparation first: it may bring the document up to date.
    if (m_view.prepareReport)
        m_view.prepareReport(report);
    if (!m_view.sumInWordsField.isEmpty()) {
        const QString words =
            RoublesInWords(DecimalFromVariant(documents->FieldValue(m_view.sumInWordsField)));
        report.setVariable(QStringLiteral("SumInWords"), words);
        // A memo named frMemoSum, in any letter case, prints the sum in words.
        report.OnBeforePrint = [words](const QString &memo, QString &text) {
            if (memo.compare(QLatin1String("frMemoSum"), Qt::CaseInsensitive) == 0)
                text = words;
        };
    }
    return loaded;
}

void TfrmDocWindow::PrintDocument()
{
    TKV_Report report;
    if (PrepareReport(report))
        TfrmReportPreview::ShowReport(report, KvPreviewMode::MdiChild, this);
}

void TfrmDocWindow::DesignDocument()
{
    TKV_Report report;
    PrepareReport(report); // a missing template starts empty in the designer
    if (m_view.documents->Active() && !m_view.documents->IsEmpty())
        TfrmReportDesigner::Design(report, this);
}

bool TfrmDocWindow::PostPendingEdits()
{
    // Details are posted in view order, then the document. The first failure stops the rest,
    // including the document.
    bool ok = true;
    for (const TDetailGridSpec &detail : std::as_const(m_view.details)) {
        if (ok && IsEditing(detail.dataSet))
            ok = detail.dataSet->Post();
    }
    if (ok && IsEditing(m_view.documents))
        ok = m_view.documents->Post();
    return ok;
}

bool TfrmDocWindow::ConfirmPendingEdits()
{
    // Nothing pending gives true at once. After Yes, the result is whether posting succeeded.
    // Otherwise the details are cancelled before the document, and the result is true.
    bool pending = IsEditing(m_view.documents);
    for (const TDetailGridSpec &detail : std::as_const(m_view.details))
        pending = pending || IsEditing(detail.dataSet);
    if (!pending)
        return true;
    if (ConfirmSaveChanges())
        return PostPendingEdits();
    for (const TDetailGridSpec &detail : std::as_const(m_view.details)) {
        if (IsEditing(detail.dataSet))
            detail.dataSet->Cancel();
    }
    if (IsEditing(m_view.documents))
        m_view.documents->Cancel();
    return true;
}

void TfrmDocWindow::UpdateCaption()
{
    m_listPage->setPeriodCaption(WorkingPeriodCaption());
    TKV_ClientDataSet *documents = m_view.documents;
    const bool inserting = documents->State() == KvDataSetState::Insert;
    const QString number =
        documents->Active() ? documents->FieldValue(m_view.numberField).toString() : QString();
    setWindowTitle(DocumentWindowCaption(onListPage(), m_view.listCaption, m_view.insertCaption,
                                         m_view.documentCaption, inserting, number));
}

void TfrmDocWindow::UpdateActions()
{
    TKV_ClientDataSet *documents = m_view.documents;
    const bool open = documents->Active();
    // any needs rows and modify needs CanModify. For a read-only list with rows, only properties,
    // refresh, print and design are enabled.
    const bool any = open && documents->RecordCount() > 0;
    const bool modify = open && documents->CanModify();
    m_actions[daInsert]->setEnabled(modify);
    m_actions[daEdit]->setEnabled(any && modify);
    m_actions[daDelete]->setEnabled(any && modify);
    m_actions[daProperties]->setEnabled(any);
    m_actions[daRefresh]->setEnabled(open);
    m_actions[daPrint]->setEnabled(any);
    m_actions[daDesign]->setEnabled(any);
    m_states.update();
}

bool TfrmDocWindow::hasDocument() const
{
    TKV_ClientDataSet *documents = m_view.documents;
    // A document being inserted counts even when the list has no rows.
    return documents->Active() && (documents->RecordCount() > 0 || IsEditing(documents));
}

bool TfrmDocWindow::editingDocument() const
{
    return IsEditing(m_view.documents);
}

bool TfrmDocWindow::showingDocument() const
{
    return !onListPage() && hasDocument();
}

void TfrmDocWindow::periodChanged()
{
    // The period change is dropped when pending edits cannot be settled.
    if (!ConfirmPendingEdits())
        return;
    ReopenList();
}

void TfrmDocWindow::childActivate(int parameter)
{
    // Only the first activation restores the kept placement, so later activations keep the current
    // size and position.
    if (!m_placed) {
        TFormPlacement(settingsGroup()).RestorePlacement(this);
        m_placed = true;
    }
    if (!ConfirmPendingEdits())
        return;
    ReopenList();
    // The view's activated hook replaces the default step of locating the document whose key is
    // parameter.
    if (m_view.activated)
        m_view.activated(parameter);
    else
        LocateDocument(parameter);
    UpdateActions();
}

void TfrmDocWindow::closeEvent(QCloseEvent *event)
{
    // A refused question or a failed post keeps the window open.
    if (!ConfirmPendingEdits()) {
        event->ignore();
        return;
    }
    CloseDataSets();
    TFormPlacement placement(settingsGroup());
    placement.SavePlacement(this);
    placement.SaveGridLayout(m_listPage->grid());
    KvChildWindow::closeEvent(event);
}

QAction *TfrmDocWindow::documentAction(const QString &name) const
{
    // Actions made by makeOwnAction are searched first, then any child action by object name; null
    // when neither is found.
    for (QAction *a : m_pageActions) {
        if (a->objectName() == name)
            return a;
    }
    return findChild<QAction *>(name);
}

bool TfrmDocWindow::AppendDetail(int detail)
{
    TKV_ClientDataSet *documents = m_view.documents;
    TKV_ClientDataSet *rows = m_view.details.at(detail).dataSet;
    if (!documents->Active() || !rows->Active())
        return false;
    // An incomplete document says what it lacks; a complete one is posted first.
    if (!CheckComplete())
        return false;
    // Rows need an existing document to belong to.
    if (documents->IsEmpty())
        return false;
    // An edited row is posted first. A row still being inserted is kept as the new row instead of
    // appending another.
    if (rows->State() == KvDataSetState::Edit && !rows->Post())
        return false;
    return rows->State() == KvDataSetState::Insert || rows->Append();
}

bool TfrmDocWindow::EditDetail(const QString &field, int detail)
{
    TKV_ClientDataSet *rows = m_view.details.at(detail).dataSet;
    if (!rows->Active() || rows->IsEmpty())
        return false;
    if (IsEditing(rows) || rows->Edit())
        FocusDetail(field, detail);
    return true;
}

void TfrmDocWindow::FocusDetail(const QString &field, int detail)
{
    TKV_DBGridEh *grid = m_docPage->detailPanels().at(detail)->grid();
    grid->setFocus();
    const int column = grid->columnOf(field);
    // The current cell moves to field's column only when the grid has a current cell and shows
    // that field.
    if (column >= 0 && grid->currentIndex().isValid())
        grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), column));
}

bool TfrmDocWindow::ConfirmDetailDelete(const QString &text, int detail)
{
    TKV_ClientDataSet *rows = m_view.details.at(detail).dataSet;
    if (!rows->Active() || rows->IsEmpty())
        return false;
    // A row being inserted is only cancelled: no question is asked and the result is false, so
    // nothing is deleted.
    const bool inserted = rows->State() == KvDataSetState::Insert;
    if (IsEditing(rows))
        rows->Cancel();
    return !inserted && ConfirmDelete(QStringLiteral("RU"), text);
}

void TfrmDocWindow::DeleteDetailRow(int detail)
{
    const TDetailGridSpec &spec = m_view.details.at(detail);
    if (!ConfirmDetailDelete(spec.deleteText(), detail))
        return;
    if (spec.deleteRow)
        spec.deleteRow();
    else
        spec.dataSet->Delete();
}

bool TfrmDocWindow::CheckComplete()
{
    TKV_ClientDataSet *documents = m_view.documents;
    // Without a check, or when the check passes, an edited document is posted. Otherwise the
    // incompleteFocus widget takes the focus and incompleteText is shown.
    if (!m_view.complete || m_view.complete())
        return !IsEditing(documents) || documents->Post();
    if (auto *field = findChild<QWidget *>(m_view.incompleteFocus))
        field->setFocus();
    Prompts::current().message(Prompts::Kind::Info, m_view.incompleteText);
    return false;
}
