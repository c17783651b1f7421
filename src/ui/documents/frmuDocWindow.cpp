#include "frmuDocWindow.h"

#include "AppVars.h"
#include "KV_ClientDataSet.h"
#include "KV_DocumentLists.h"
#include "KV_DocumentRules.h"
#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "KV_Report.h"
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
    TColumnEh c;
    c.FieldName = QString::fromLatin1(field);
    if (title)
        c.Title = QString::fromUtf8(title);
    if (hint)
        c.Hint = QString::fromUtf8(hint);
    c.Footer = footer;
    return c;
}

QList<TColumnEh> ReadOnlyColumns(QList<TColumnEh> columns)
{
    for (TColumnEh &c : columns)
        c.ReadOnly = true;
    return columns;
}

TfrmDocWindow::TfrmDocWindow(QWidget *parent)
    : KvChildWindow(parent)
{}

TfrmDocWindow::~TfrmDocWindow() = default;

void TfrmDocWindow::build(const TDocumentView &view)
{
    m_view = view;
    setProperty("helpContext", view.helpContext);
    m_listPage = new TDocListPage(view.documents, view.listColumns, this);
    m_docPage =
        new TDocPage(view.documents, view.items, view.itemColumns, view.frozenItemColumns, this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcDocument"));
    m_pages->addWidget(m_listPage);
    m_pages->addWidget(m_docPage);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    m_period = new TPeriodActions(m_listPage);
    connect(m_period, &TPeriodActions::periodChanged, this, &TfrmDocWindow::periodChanged);
    createActions();

    TKV_ClientDataSet *documents = view.documents;
    const auto renew = [this] {
        UpdateCaption();
        UpdateActions();
    };
    connect(documents, &TKV_ClientDataSet::stateChanged, this, renew);
    connect(documents, &TKV_ClientDataSet::currentChanged, this, renew);
    connect(documents, &TKV_ClientDataSet::reset, this, renew);
    connect(documents, &TKV_ClientDataSet::rowChanged, this, renew);
    connect(m_listPage, &TDocListPage::rowActivated, this, [this] {
        if (m_actions[daProperties]->isEnabled())
            ShowDocument();
    });
    TFormPlacement placement(settingsGroup());
    TKV_DBGridEh *list = m_listPage->grid();
    placement.RestoreGridLayout(list);
    // The search box needs an order: a kept layout without one gets the list's first order.
    bool ordered = false;
    for (const TColumnEh &column : view.listColumns)
        ordered = ordered || list->sortMarker(column.FieldName) != smNoneEh;
    for (const TColumnEh &column : view.listColumns) {
        if (!ordered && column.Marker != smNoneEh)
            list->setSortMarker(column.FieldName, column.Marker);
    }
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
        auto *action =
            new QAction(TdmImages::build(TdmImages::Image(entry.image)), text.caption, this);
        action->setObjectName(text.name);
        // "short|long": the short hint shows over the button, the long one in the status line.
        const QString hint = text.hint.isEmpty() ? text.caption : text.hint;
        action->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        action->setStatusTip(hint.section(QLatin1Char('|'), -1));
        action->setShortcut(text.shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        entry.owner->addAction(action);
        if (entry.run)
            connect(action, &QAction::triggered, this, entry.run);
        m_actions[entry.which] = action;
    }
    connect(m_actions[daSearch], &QAction::triggered, m_listPage, &TDocListPage::FocusSearch);
    connect(m_actions[daClose], &QAction::triggered, this, [this] {
        // The frame closes the window inside it (asking the window first).
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            close();
    });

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
}

bool TfrmDocWindow::onListPage() const
{
    return m_pages->currentWidget() == m_listPage;
}

QString TfrmDocWindow::settingsGroup() const
{
    return m_view.settingsGroup.isEmpty() ? TFormPlacement::SettingsKey(m_view.windowName)
                                          : m_view.settingsGroup;
}

void TfrmDocWindow::CloseDataSets()
{
    closeDocumentLists();
    m_view.documents->Close();
    for (auto it = m_view.listLookups.crbegin(); it != m_view.listLookups.crend(); ++it)
        (*it)->Close();
}

void TfrmDocWindow::openDocumentLists()
{
    for (TKV_ClientDataSet *list : m_view.documentLists) {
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

void TfrmDocWindow::InsertDocument()
{
    TKV_ClientDataSet *documents = m_view.documents;
    if (!documents->Active() || !ConfirmPendingEdits())
        return;
    showDocumentPage();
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
    if (ConfirmDelete(QStringLiteral("RU"), m_view.deleteText()))
        m_view.deleteDocument();
    if (!onListPage())
        ShowListPage();
    else
        documents->Refresh();
    UpdateActions();
}

void TfrmDocWindow::RefreshList()
{
    if (IsEditing(m_view.documents) || !m_view.documents->Active())
        return;
    m_view.documents->Refresh();
    UpdateCaption();
}

void TfrmDocWindow::ShowListPage()
{
    PostPendingEdits();
    closeDocumentLists();
    m_pages->setCurrentWidget(m_listPage);
    if (m_view.documents->Active() && !IsEditing(m_view.documents))
        m_view.documents->Refresh();
    UpdateCaption();
    UpdateActions();
    m_listPage->grid()->setFocus();
}

bool TfrmDocWindow::PrepareReport(TKV_Report &report)
{
    TKV_ClientDataSet *documents = m_view.documents;
    if (!documents->Active() || documents->IsEmpty() || !PostPendingEdits())
        return false;
    const bool loaded = report.LoadFromFile(ReportFormsPath + m_view.templateName);
    report.addDataSet(m_view.documentReportName, documents, KvReportRange::CurrentRow);
    report.addDataSet(m_view.itemsReportName, m_view.items);
    if (m_view.prepareReport)
        m_view.prepareReport(report);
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
    bool ok = true;
    if (IsEditing(m_view.items))
        ok = m_view.items->Post();
    if (ok && IsEditing(m_view.documents))
        ok = m_view.documents->Post();
    return ok;
}

bool TfrmDocWindow::ConfirmPendingEdits()
{
    if (!IsEditing(m_view.items) && !IsEditing(m_view.documents))
        return true;
    if (!ConfirmSaveChanges()) {
        if (IsEditing(m_view.items))
            m_view.items->Cancel();
        if (IsEditing(m_view.documents))
            m_view.documents->Cancel();
        return true;
    }
    return PostPendingEdits();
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
    const bool any = open && documents->RecordCount() > 0;
    const bool modify = open && documents->CanModify();
    m_actions[daInsert]->setEnabled(modify);
    m_actions[daEdit]->setEnabled(any && modify);
    m_actions[daDelete]->setEnabled(any && modify);
    m_actions[daProperties]->setEnabled(any);
    m_actions[daRefresh]->setEnabled(open);
    m_actions[daPrint]->setEnabled(any);
    m_actions[daDesign]->setEnabled(any);
}

void TfrmDocWindow::periodChanged()
{
    if (!ConfirmPendingEdits())
        return;
    ReopenList();
}

void TfrmDocWindow::childActivate(int parameter)
{
    if (!m_placed) {
        TFormPlacement(settingsGroup()).RestorePlacement(this);
        m_placed = true;
    }
    if (!ConfirmPendingEdits())
        return;
    ReopenList();
    LocateDocument(parameter);
}

void TfrmDocWindow::closeEvent(QCloseEvent *event)
{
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
    for (QAction *a : m_pageActions) {
        if (a->objectName() == name)
            return a;
    }
    return findChild<QAction *>(name);
}

void TfrmDocWindow::focusDocumentPage(QWidget *headerField, bool inserting)
{
    if (inserting || IsEditing(m_view.documents))
        headerField->setFocus();
    else
        m_docPage->itemsGrid()->setFocus();
}

QAction *TfrmDocWindow::newDocumentAction(const QString &name, const QString &caption,
                                          const QIcon &icon)
{
    auto *a = new QAction(icon, caption, this);
    a->setObjectName(name);
    m_pageActions << a;
    return a;
}

QAction *TfrmDocWindow::addPageAction(const QString &name, const QString &caption,
                                      const QIcon &icon)
{
    QAction *a = newDocumentAction(name, caption, icon);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_docPage->addAction(a);
    return a;
}

QToolButton *TfrmDocWindow::addPrintButton(const QString &name, const QString &text)
{
    QToolBar *bar = m_docPage->toolBar();
    auto *print = new QToolButton(bar);
    print->setObjectName(name);
    print->setText(text);
    print->setIcon(TdmImages::build(TdmImages::imgPrint));
    print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    print->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(print);
    menu->addAction(action(daPrint));
    menu->addAction(action(daDesign));
    print->setMenu(menu);
    connect(print, &QToolButton::clicked, action(daPrint), &QAction::trigger);
    bar->addWidget(print);
    return print;
}
