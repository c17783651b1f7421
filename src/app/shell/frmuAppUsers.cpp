/*
 * Shows the program's users: the APP_USER rows still valid, in a list page and a properties page
 * where only the note can be changed. Rows pass from a query dataset through a provider into
 * m_users, which the grid, the edit boxes and the commands all share. Its BeforeClose saves any
 * pending change. childActivate opens the list and sets what the window may do; updateRights keeps
 * the add and delete commands enabled, or disabled with the reason in their hints. Additions and
 * deletions call the AppUsers functions on the session directly, and the list is then reopened to
 * show them.
 */
#include "frmuAppUsers.h"

#include "AppUsers.h"
#include "KV_ADODataSet.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_BusyCursor.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBGridEh.h"
#include "KV_FormPlacement.h"
#include "KV_GridExport.h"
#include "KV_LIB.h"
#include "KV_Provider.h"
#include "KV_db.h"
#include "KvWindowRegistry.h"
#include "frmuChangePassword.h"
#include "frmuSelectUsers.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Only rows whose VALID_TO lies after the server's current local time, so users whose validity has
// ended are not listed.
const QString UsersSql =
    QStringLiteral("select * from ZOLT.APP_USER where VALID_TO > localtimestamp");

bool isEditing(const TKV_ClientDataSet &ds)
{
    // Edit and Insert both mean the row holds a change not yet posted.
    return ds.State() == KvDataSetState::Edit || ds.State() == KvDataSetState::Insert;
}

QString withReason(const QString &text, const QString &reason)
{
    // For example, ("Ошибка", "") gives "Ошибка", while ("Ошибка", "нет прав") gives the two on
    // separate lines.
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

const QString NewAccountHint = QStringLiteral(
    "Добавить нового пользователя БД\n(только для пользователей, имеющих права ADMIN)");

} // namespace

TfrmAppUsers::TfrmAppUsers(KvSession &session, QWidget *parent)
    : KvChildWindow(parent)
    , m_session(session)
{
    setWindowClassName(QStringLiteral("TfrmAppUsers"));
    setWindowTitle(QStringLiteral("Список пользователей"));
    setProperty("helpContext", 6200);

    // The query dataset reads the rows, the provider writes changes back to ZOLT.APP_USER keyed by
    // USER_ID, and m_users holds the rows the window works on.
    auto *ods = new TKV_ADODataSet(&m_session, this);
    ods->setObjectName(QStringLiteral("odsAppUsers"));
    ods->setCommandText(UsersSql);
    ods->setUniqueFields(QStringLiteral("USER_ID"));
    auto *dsp = new TKV_DataSetProvider(ods, this);
    dsp->setObjectName(QStringLiteral("dspAppUsers"));
    dsp->setTableName(QStringLiteral("ZOLT.APP_USER"));
    m_users = new TKV_ClientDataSet(this);
    m_users->setObjectName(QStringLiteral("cdsAppUsers"));
    m_users->setDataProvider(dsp);
    // With AutoEdit off, typing alone does not start an edit; UserProperties and PropertiesCancel
    // call Edit.
    m_users->setAutoEdit(false);
    UseReconcileReport(*m_users);
    // Runs on every close, including those in ReopenList and closeEvent, so a pending note change
    // is posted and applied first.
    m_users->BeforeClose = [](TKV_ClientDataSet &ds) {
        if (isEditing(ds))
            ds.Post();
        if (ds.ChangeCount() > 0)
            ApplyAndCommit(ds);
    };

    createActions();
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *act : {actNewSystemUser, actNewUser, actDelUser, actUserProperties, actCloseForm})
        ToolBar1->addAction(act);
    // The tool bar names the two additions more fully than the menu does.
    actNewSystemUser->setIconText(QStringLiteral("Добавить нового пользователя системной БД"));
    actNewUser->setIconText(QStringLiteral("Добавить пользователя системы"));

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    pages->addTab(createListPage(), QStringLiteral("Пользователи"));
    pages->addTab(createPropertiesPage(), QStringLiteral("Свойства"));
    // Reaching the properties page by any means, whether tab, action or double click, starts
    // editing the current row.
    connect(pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            UserProperties();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(pages);

    // Only the tool bar's placement is restored and saved; the window size is set below.
    TFormPlacement placement(TFormPlacement::SettingsKey(QStringLiteral("frmAppUsers")));
    placement.RestorePosition(ToolBar1);
    resize(800, 420);
}

TfrmAppUsers::~TfrmAppUsers() = default;

void TfrmAppUsers::createActions()
{
    // Shortcuts act only while focus is inside this window, so several open windows do not compete
    // for them. A null slot leaves the action to be connected by the caller.
    const auto make = [this](const char *name, const QString &caption, const QString &hint,
                             const QKeySequence &shortcut, void (TfrmAppUsers::*slot)()) {
        auto *act = new QAction(caption, this);
        act->setObjectName(QString::fromLatin1(name));
        act->setToolTip(hint);
        act->setStatusTip(hint);
        if (!shortcut.isEmpty()) {
            act->setShortcut(shortcut);
            act->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(act);
        if (slot)
            connect(act, &QAction::triggered, this, slot);
        return act;
    };
    actNewSystemUser = make("actNewSystemUser", QStringLiteral("Добавить нового пользователя БД"),
                            NewAccountHint,
                            {}, &TfrmAppUsers::NewSystemUser);
    actNewUser = make("actNewUser", QStringLiteral("Добавить пользователя "),
                      QStringLiteral("Добавить пользователя информационной системы"),
                      QKeySequence(Qt::Key_Insert), &TfrmAppUsers::NewUser);
    actDelUser = make("actDelUser", QStringLiteral("Удалить пользователя"),
                      QStringLiteral("Удалить пользователя"),
                      QKeySequence(Qt::CTRL | Qt::Key_Delete), &TfrmAppUsers::DelUser);
    actUserProperties = make("actUserProperties", QStringLiteral("Свойства"),
                             QStringLiteral("Свойства пользователя"), QKeySequence(Qt::Key_F2),
                             &TfrmAppUsers::UserProperties);
    actCloseForm = make("actCloseForm", QStringLiteral("Закрыть"),
                        QStringLiteral("Закрыть окно со списком пользователей"),
                        QKeySequence(Qt::CTRL | Qt::Key_W), nullptr);
    // Inside an MDI frame, the frame is closed so that it goes with the window; otherwise the
    // window closes itself.
    connect(actCloseForm, &QAction::triggered, this, [this] {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            close();
    });
}

QWidget *TfrmAppUsers::createListPage()
{
    auto *page = new QWidget(this);
    dbgAppUsers = new TKV_DBGridEh(page);
    dbgAppUsers->setObjectName(QStringLiteral("dbgAppUsers"));
    dbgAppUsers->setToolTip(QStringLiteral("Список пользователей системы"));
    TColumnEh login;
    login.FieldName = QStringLiteral("LOGIN_NAME");
    login.Title = QStringLiteral("Имя пользователя");
    login.Width = 160;
    TColumnEh notice;
    notice.FieldName = QStringLiteral("NOTICE");
    notice.Title = QStringLiteral("Примечание");
    notice.Width = 300;
    dbgAppUsers->setColumns({login, notice});
    // The grid is read-only; the note is edited only on the properties page.
    dbgAppUsers->setReadOnly(true);
    dbgAppUsers->setAutoSortMarking(true);
    dbgAppUsers->setMultiSortMarking(true);
    dbgAppUsers->setDataSet(m_users);
    connect(dbgAppUsers, &QAbstractItemView::doubleClicked, this, [this] { UserProperties(); });

    dbgAppUsers->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgAppUsers, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(actNewSystemUser);
        menu.addAction(actNewUser);
        menu.addAction(actDelUser);
        menu.addSeparator();
        menu.addAction(actUserProperties);
        menu.addSeparator();
        menu.addAction(actCloseForm);
        // Export commands for the grid are added after the window's own commands.
        AddExportCommands(&menu, dbgAppUsers);
        menu.exec(dbgAppUsers->viewport()->mapToGlobal(at));
    });

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(dbgAppUsers);
    return page;
}

QWidget *TfrmAppUsers::createPropertiesPage()
{
    auto *page = new QWidget(this);
    auto *group = new QGroupBox(QStringLiteral("Свойства"), page);
    edLoginName = new QLineEdit(group);
    edLoginName->setObjectName(QStringLiteral("edLoginName"));
    edLoginName->setReadOnly(true);
    edNotice = new QLineEdit(group);
    edNotice->setObjectName(QStringLiteral("edNotice"));
    edNotice->setMaxLength(80);
    // The name is shown, never edited: it follows the current row.
    const auto showLogin = [this] {
        edLoginName->setText(m_users->FieldValue(QStringLiteral("LOGIN_NAME")).toString());
    };
    // currentChanged covers moving between rows, and reset covers a reopened list; both refresh
    // the shown name and the rights.
    connect(m_users, &TKV_ClientDataSet::currentChanged, this, showLogin);
    connect(m_users, &TKV_ClientDataSet::currentChanged, this, [this] { updateRights(); });
    connect(m_users, &TKV_ClientDataSet::reset, this, [this] { updateRights(); });
    connect(m_users, &TKV_ClientDataSet::reset, this, showLogin);
    // The note box is bound to the NOTICE field of the current row.
    BindLineEdit(edNotice, m_users, QStringLiteral("NOTICE"));
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Имя:"), edLoginName);
    form->addRow(QStringLiteral("Примечание:"), edNotice);

    btnPropCancel = new QPushButton(QStringLiteral("Отмена"), page);
    btnPropCancel->setObjectName(QStringLiteral("btnPropCancel"));
    btnPropCancel->setToolTip(QStringLiteral("Отмена изменений"));
    btnPropOk = new QPushButton(QStringLiteral("Готово"), page);
    btnPropOk->setObjectName(QStringLiteral("btnPropOk"));
    connect(btnPropCancel, &QPushButton::clicked, this, &TfrmAppUsers::PropertiesCancel);
    connect(btnPropOk, &QPushButton::clicked, this, &TfrmAppUsers::PropertiesOk);
    connect(m_users, &TKV_ClientDataSet::fieldChanged, this,
            &TfrmAppUsers::updatePropertiesButtons);
    connect(m_users, &TKV_ClientDataSet::stateChanged, this,
            &TfrmAppUsers::updatePropertiesButtons);
    // Typing counts as a change at once, not only when the box is left.
    connect(edNotice, &QLineEdit::textEdited, this, [this] { btnPropCancel->setEnabled(true); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPropCancel);
    buttons->addWidget(btnPropOk);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->addStretch();
    // Sets the cancel button's first state before the list is open.
    updatePropertiesButtons();
    return page;
}

void TfrmAppUsers::updatePropertiesButtons()
{
    // Cancel is enabled only while the row is being edited and holds a change.
    btnPropCancel->setEnabled(isEditing(*m_users) && m_users->Modified());
}

void TfrmAppUsers::childActivate(int parameter)
{
    // A zero parameter opens the window for viewing: the list is read-only and adding is off;
    // deleting also follows m_editable through updateRights.
    m_editable = parameter != 0;
    KvBusyCursor busy;
    const QString hint = QStringLiteral("Загрузка данных");
    setStatusTip(hint);
    m_users->setReadOnly(!m_editable);
    actNewUser->setEnabled(m_editable);
    // Asked of the server at each activation, so a change of rights shows the next time the window
    // is activated.
    m_mayCreateAccounts = MayCreateDbUsers(m_session);
    // Opened only on the first activation; later ones keep the rows and the position.
    if (!m_users->Active())
        m_users->Open();
    updateRights();
    setStatusTip(QString());
}

// What the account cannot do is offered disabled, its hint saying why.
void TfrmAppUsers::updateRights()
{
    actNewSystemUser->setEnabled(m_mayCreateAccounts);
    actNewSystemUser->setToolTip(
        m_mayCreateAccounts ? NewAccountHint
                            : QStringLiteral("Недоступно: учетной записи, под которой выполнен "
                                             "вход, не разрешено создавать пользователей БД"));
    // self is true when the current row is the signed-in user, compared by id; an empty list is
    // never self.
    const bool self = !m_users->IsEmpty() &&
                      m_users->FieldValue(QStringLiteral("USER_ID")).toLongLong() ==
                          m_session.signedInUserId();
    actDelUser->setEnabled(m_editable && !m_users->IsEmpty() && !self);
    actDelUser->setToolTip(self ? QStringLiteral("Недоступно: нельзя удалить пользователя, под "
                                                 "именем которого выполнен вход")
                                : QStringLiteral("Удалить пользователя"));
    // The status bar text follows the tool tips just set, reasons included.
    for (QAction *act : {actNewSystemUser, actDelUser})
        act->setStatusTip(act->toolTip());
}

void TfrmAppUsers::closeEvent(QCloseEvent *event)
{
    TFormPlacement placement(TFormPlacement::SettingsKey(QStringLiteral("frmAppUsers")));
    placement.SavePosition(ToolBar1);
    // Closing the list runs BeforeClose, so an unsaved note is saved when the window closes.
    m_users->Close();
    if (QObject *host = KvWindowRegistry::host())
        QCoreApplication::postEvent(host, new KvMessageEvent(UM_BUSY_END));
    event->accept();
}

void TfrmAppUsers::ReopenList(const QVariant &userId)
{
    // Close and Open reread the rows from the server, and Close saves pending changes through
    // BeforeClose. Without a valid id the position stays where Open leaves it.
    m_users->Close();
    m_users->Open();
    if (userId.isValid())
        m_users->Locate(QStringLiteral("USER_ID"), userId);
}

void TfrmAppUsers::NewSystemUser()
{
    // Does nothing while the signed-in account may not create database users.
    if (!actNewSystemUser->isEnabled())
        return;
    QString login;
    QString password;
    if (!NewDbUserDialog(login, password))
        return;
    QString error;
    bool created;
    {
        KvBusyCursor busy;
        created = CreateDbUser(m_session, login, password, &error);
    }
    if (created) {
        ShowInfo(QStringLiteral("Пользователь %1 зарегистрирован").arg(login));
    } else {
        m_session.LogError(error);
        ShowError(
            withReason(QStringLiteral("Ошибка регистрации пользователя %1").arg(login), error));
    }
}

void TfrmAppUsers::NewUser()
{
    QStringList accounts;
    bool listed;
    QString error;
    {
        KvBusyCursor busy;
        // The database accounts to choose from; without them, no choice is offered.
        listed = GetSysUsersList(m_session, accounts, &error);
    }
    if (!listed) {
        ShowError(withReason(QStringLiteral("Список пользователей БД не получен"), error));
        return;
    }
    QStringList chosen;
    if (SelectUsers(accounts, chosen)) {
        // Each chosen login is added on its own, so a failure shows its error and the rest are
        // still tried.
        for (const QString &login : std::as_const(chosen)) {
            if (!AddAppUser(m_session, login, &error)) {
                ShowError(withReason(QStringLiteral("Ошибка добавления пользователя %1").arg(login),
                                     error));
            }
        }
    }
    // Reopened whether or not anything was added, returning to the row that was current before.
    ReopenList(m_users->FieldValue(QStringLiteral("USER_ID")));
}

void TfrmAppUsers::DelUser()
{
    // Rights are refreshed first so the check below judges the row that is current now.
    updateRights();
    if (!actDelUser->isEnabled())
        return;
    const QString login = m_users->FieldValue(QStringLiteral("LOGIN_NAME")).toString();
    // A non-empty text from ProtectedLoginRefusal refuses the deletion and is shown as the reason.
    if (const QString refusal = ProtectedLoginRefusal(login); !refusal.isEmpty()) {
        ShowError(refusal);
        return;
    }
    if (!ConfirmDelete(QStringLiteral("RU"), login))
        return;
    // A pending edit is dropped first, so the close in ReopenList does not post it for the deleted
    // user.
    if (isEditing(*m_users))
        m_users->Cancel();
    QString error;
    if (!DeleteAppUser(m_session, m_users->FieldValue(QStringLiteral("USER_ID")).toLongLong(),
                       &error))
        ShowError(withReason(QStringLiteral("Ошибка удаления пользователя %1").arg(login), error));
    // Reopened even after a failure; with no id given, the position is wherever Open leaves it.
    ReopenList();
}

void TfrmAppUsers::UserProperties()
{
    // From the list page this only switches pages; the page change signal then calls it again with
    // page 1 current.
    if (pages->currentIndex() != 1) {
        pages->setCurrentIndex(1); // comes back here through the page change
        return;
    }
    // Starts an edit only for a non-empty, writable list that is not already editing.
    if (!m_users->IsEmpty() && !m_users->ReadOnly() && !isEditing(*m_users))
        m_users->Edit();
    updatePropertiesButtons();
    edNotice->setFocus();
}

void TfrmAppUsers::PropertiesOk()
{
    // The id is read before the post and apply, so the same user can be found after the list is
    // reopened.
    pages->setCurrentIndex(0);
    const QVariant id = m_users->FieldValue(QStringLiteral("USER_ID"));
    emit m_users->updateRecord();
    // A refused post returns with the row still in edit and the list not reopened.
    if (isEditing(*m_users) && !m_users->Post())
        return;
    if (m_users->ChangeCount() > 0)
        ApplyAndCommit(*m_users);
    ReopenList(id);
}

void TfrmAppUsers::PropertiesCancel()
{
    // After the change is dropped, the row goes straight back into edit, so the page stays
    // editable.
    m_users->Cancel();
    if (!m_users->IsEmpty() && !m_users->ReadOnly())
        m_users->Edit();
    updatePropertiesButtons();
    btnPropOk->setFocus();
}
