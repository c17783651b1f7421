/*
 * Runs the main window, which owns the MDI area of child windows and opens or focuses them by
 * class name. It keeps the menu, the title and the connect action in step with the database
 * session held by DM. Child windows reach it through custom events handled in event(). The first
 * show queues FormFirstShow, which initialises DM, binds the work date and runs the sign-in.
 * UpdateMenu, RefreshTitle and setConnectState are run again after session and window changes, and
 * CloseAllChildWindows must succeed before a sign-out or a close goes on. Settings are read in the
 * constructor and written back in the destructor.
 */
#include "frmuMain.h"

#include "AppVars.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KvChildWindow.h"
#include "KvWindowRegistry.h"
#include "SessionHooks.h"
#include "dmuDM.h"
#include "dmuMainCfg.h"
#include "dmuRDM.h"
#include "frmuCalculator.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>

// Set in the constructor; the destructor clears it only while it still points at that window.
TfrmMain *frmMain = nullptr;

namespace {

const QString NoConnection = QStringLiteral("[ Нет соединения с БД ]");

// Registered child windows match by windowClassName, and any other widget falls back to its
// meta-object class name, so one string finds both kinds.
QString classNameOf(const QMdiSubWindow *sub)
{
    if (const auto *child = qobject_cast<const KvChildWindow *>(sub->widget()))
        return child->windowClassName();
    return QString::fromLatin1(sub->widget()->metaObject()->className());
}

void sendChildActivate(QWidget *window, int parameter)
{
    // Sent synchronously, so the child has handled the parameter before the caller goes on.
    KvMessageEvent message(UM_CHILD_ACTIVATE, {}, parameter);
    QCoreApplication::sendEvent(window, &message);
}

} // namespace

TfrmMain::TfrmMain(const StartParams &params, const QString &settingsFileName, QWidget *parent)
    : QMainWindow(parent)
    , m_settingsFileName(settingsFileName)
    , m_mdiArea(new QMdiArea(this))
{
    // The global and the registry host are set first, so code run later in construction can
    // already reach this window.
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    setProperty("helpContext", 3000);
    KvWindowRegistry::setHost(this);

    InitAppVars(QCoreApplication::applicationDirPath());
    createActions();
    DebugMode = params.debug;
    DesignMode = params.design;
    // Runs after DebugMode is taken from the start parameters; debug-only actions stay hidden
    // unless debug mode was asked for.
    for (QAction *act : std::as_const(m_actions)) {
        if (act->property("debugOnly").toBool())
            act->setVisible(DebugMode);
    }
    // createActions leaves actSqlMonitor checked, so SqlMonitorOn starts true.
    SqlMonitorOn = action(QStringLiteral("actSqlMonitor"))->isChecked();
    AppClosing = false;

    SettingsFile settings(m_settingsFileName);
    // A failed load is logged only when it reports a problem text; the preferences are applied
    // either way.
    if (!settings.load() && !settings.problem().isEmpty())
        qWarning("%s", qPrintable(settings.problem()));
    ApplyPreferences(settings.preferences);
    m_placement = settings.mainWindow;

    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    createMenus();
    createToolBars();
    connectActions();
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    // Only the geometry is applied here; whether the window is maximised is decided by
    // ShowAtPlacement.
    if (m_placement.valid)
        setGeometry(m_placement.geometry);
    RefreshTitle();
}

TfrmMain::~TfrmMain()
{
    // Settings are written on every destruction, including after a failed start.
    saveSettings();
    if (KvWindowRegistry::host() == this)
        KvWindowRegistry::setHost(nullptr);
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::ShowAtPlacement()
{
    // With no saved placement, or one saved as maximised, the window opens maximised.
    if (m_placement.valid && !m_placement.maximized)
        show();
    else
        showMaximized();
}

void TfrmMain::saveSettings()
{
    SettingsFile settings(m_settingsFileName);
    settings.preferences = PreferencesFromAppVars();
    settings.mainWindow.valid = true;
    // normalGeometry keeps the restored size even while maximised, so the next start can still
    // un-maximise to it.
    settings.mainWindow.geometry = normalGeometry();
    settings.mainWindow.maximized = isMaximized();
    settings.save();
}

bool TfrmMain::event(QEvent *event)
{
    // Cast to int because the UM_ codes are custom event types outside the QEvent::Type
    // enumerators.
    switch (int(event->type())) {
    case UM_OPEN_CHILD:
    case UM_FOCUS_CHILD: {
        auto *message = static_cast<KvMessageEvent *>(event);
        // result carries the opened or focused widget back to the sender, or null when the class
        // is not registered.
        message->result = event->type() == QEvent::Type(UM_OPEN_CHILD)
                              ? OpenChildWindow(message->text, message->parameter)
                              : FocusChildWindow(message->text, message->parameter);
        return true;
    }
    case UM_REFRESH_MENU:
        // Pending events are processed before the rebuild, so queued window changes are counted.
        QCoreApplication::processEvents();
        UpdateMenu();
        NormalCursor();
        return true;
    case UM_CLOSE_ALL:
        CloseAllChildWindows();
        return true;
    case UM_BUSY_BEGIN:
    case UM_BUSY_END:
        // Busy notifications are consumed here with no further effect.
        return true;
    default:
        return QMainWindow::event(event);
    }
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_shown limits the queued first-show work to one run, even when the window is later hidden
    // and shown again.
    if (m_shown)
        return;
    m_shown = true;
    // After the window is on screen: the sign-in dialog comes up over it.
    QMetaObject::invokeMethod(this, &TfrmMain::FormFirstShow, Qt::QueuedConnection);
}

void TfrmMain::FormFirstShow()
{
    // With no DM, or when its initialisation fails, the window closes and the application exits
    // with code 1.
    if (!DM || !DM->InitDM()) {
        close();
        QCoreApplication::exit(1);
        return;
    }
    // UniqueConnection keeps a second FormFirstShow from adding a duplicate connection.
    connect(DM, &TDM::connectionStateChanged, this, &TfrmMain::sessionChanged,
            Qt::UniqueConnection);
    bindWorkDate();
    if (DebugMode)
        action(QStringLiteral("actDebugMode"))->trigger();
    // Runs the same toggle as the menu item: a sign-in while DM is not connected.
    FileDatabaseConnectExecute();
    UpdateMenu();
    RefreshTitle();
    NormalCursor();
    // A user's first sign-in leads into the configuration.
    if (DM->cdsMainCFG()->Active() && !DM->MainCfg().HasSavedRow())
        openFromMenu(QStringLiteral("TfrmCFG"));
}

void TfrmMain::bindWorkDate()
{
    // The editor is bound once for the window's lifetime; later sessions reuse the same binding.
    if (m_workDateBound)
        return;
    m_workDateBound = true;
    // Without a configuration row (signed out) the editor shows nothing.
    BindDateEdit(DBDateEditWorkDate, DM->cdsMainCFG(), QStringLiteral("WORK_DATE"));
}

void TfrmMain::sessionChanged()
{
    // Called on every change of DM's connection state, whichever code caused it.
    setConnectState(DM && DM->IsDatabaseConnected());
    RefreshTitle();
    UpdateMenu();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // One child refusing to close cancels the whole close; the session stays open.
    if (!CloseAllChildWindows()) {
        event->ignore();
        return;
    }
    // Lets the closed windows finish their pending work before the session is logged out.
    QCoreApplication::processEvents();
    if (DM)
        DM->LogOut();
    AppClosing = true;
    event->accept();
}

void TfrmMain::FileDatabaseConnectExecute()
{
    SwitchKeyboardLayout(QStringLiteral("EN"));
    bool signedIn = false;
    // Three outcomes: already connected means sign-out, which happens only if every child closed;
    // a missing DM or a failed Login shows an error; otherwise the sign-in succeeded.
    if (DM && DM->IsDatabaseConnected()) {
        // The child windows save their pending edits while the connection is still there.
        if (CloseAllChildWindows())
            DM->LogOut();
    } else if (!DM || !DM->Login()) {
        // The second line says why, when the server was asked at all.
        const QString why = DM ? DM->LastLoginFailure() : QString();
        ShowError(QStringLiteral("Ошибка соединения с сервером БД") +
                  (why.isEmpty() ? QString() : QLatin1Char('\n') + why));
    } else {
        signedIn = true;
    }
    // Read again after the attempt, so a sign-out, a refused sign-out or a failed login each leave
    // the actual state.
    const bool connected = DM && DM->IsDatabaseConnected();
    // Every sign-in starts with the user's configuration row held in edit state and today as
    // the working date (a new row, saved later, for a user who has none).
    if (connected && signedIn) {
        DM->MainCfg().OpenForSession();
        DM->OpenAppUser();
    }
    setConnectState(connected);
    // Whenever the session is gone, any child window still open is closed as well.
    if (!connected)
        CloseAllChildWindows();
    UpdateMenu();
    RefreshTitle();
    NormalCursor();
    QCoreApplication::processEvents();
}

void TfrmMain::setConnectState(bool connected)
{
    // One action serves as both the connect and the disconnect item; while connected its tooltip
    // names the login and the database, as login@database.
    QAction *connect = action(QStringLiteral("FileDatabaseConnect"));
    if (connected) {
        connect->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
        connect->setText(QStringLiteral("Разорвать соединение ..."));
        connect->setToolTip(QStringLiteral("Разорвать соединение ") + DM->GetLoginName() +
                            QLatin1Char('@') + LogonDataBase + QStringLiteral(" с сервером БД."));
    } else {
        connect->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
        connect->setText(QStringLiteral("Установить соединение ..."));
        connect->setToolTip(QStringLiteral("Установить соединение с сервером БД."));
    }
    connect->setStatusTip(connect->toolTip());
}

void TfrmMain::RefreshTitle()
{
    // For example, a database "WH" gives the title "WH" while connected and "WH [ Нет соединения с
    // БД ]" while disconnected; with no DM the title is the marker alone.
    if (!DM)
        setWindowTitle(NoConnection);
    else if (DM->IsDatabaseConnected())
        setWindowTitle(LogonDataBase);
    else
        setWindowTitle(LogonDataBase + QLatin1Char(' ') + NoConnection);
}

void TfrmMain::UpdateMenu()
{
    // Pending messages processed below may ask for another refresh; it runs after this one.
    if (m_updatingMenu) {
        m_menuDirty = true;
        return;
    }
    // Reentrancy guard: a processEvents inside updateMenuOnce can deliver UM_REFRESH_MENU, whose
    // nested UpdateMenu only sets m_menuDirty; the loop then runs updateMenuOnce once more.
    m_updatingMenu = true;
    do {
        m_menuDirty = false;
        updateMenuOnce();
    } while (m_menuDirty);
    m_updatingMenu = false;
}

void TfrmMain::updateMenuOnce()
{
    QCoreApplication::processEvents();
    // childWindows leaves out hidden sub-windows, so a hidden window alone disables the Window
    // menu.
    const bool children = !childWindows().isEmpty();
    mmiWindow->menuAction()->setEnabled(children);
    mmiFileExitBreak->setVisible(children);
    mmiWindowBreake->setVisible(children);
    action(QStringLiteral("WindowCloseAll"))->setEnabled(children);
    rebuildWindowList();
    RefreshTitle();

    QAction *statusBarAction = action(QStringLiteral("actViewStatusBar"));
    statusBarAction->setToolTip(statusBarAction->isChecked()
                                    ? QStringLiteral("Убрать панель статуса")
                                    : QStringLiteral("Показать панель статуса"));
    statusBarAction->setStatusTip(statusBarAction->toolTip());

    // The action rules are applied last, after the window list and the title.
    applyActionRules(DM && DM->IsDatabaseConnected());
    QCoreApplication::processEvents();
}

void TfrmMain::rebuildWindowList()
{
    const QList<QAction *> items = mmiWindow->actions();
    // Removes entries from the end back to the mmiWindowBreake separator, which leaves the fixed
    // items. For example, [Cascade, …, CloseAll, separator, win1, win2] loses win2 and then win1.
    // Without that separator the loop removes every action.
    for (int i = items.size() - 1; i >= 0 && items[i] != mmiWindowBreake; --i) {
        mmiWindow->removeAction(items[i]);
        delete items[i];
    }
    QCoreApplication::processEvents();
    for (QMdiSubWindow *sub : childWindows()) {
        // The item name is "mmi" plus the widget's objectName, and the lambda rebuilds the class
        // as "T" plus the part after "mmi". For example, objectName "frmCFG" gives "mmifrmCFG" and
        // then "TfrmCFG", so this works only when the objectName is the class name without its
        // leading T.
        const QString name = QStringLiteral("mmi") + sub->widget()->objectName();
        QAction *item = mmiWindow->addAction(sub->widget()->windowTitle());
        item->setObjectName(name);
        connect(item, &QAction::triggered, this,
                [this, name] { bringClassToFront(QStringLiteral("T") + name.mid(3)); });
    }
}

void TfrmMain::bringClassToFront(const QString &className)
{
    // Every match is raised, and the last one in creation order ends up active.
    for (QMdiSubWindow *sub : childWindows()) {
        if (classNameOf(sub) == className) {
            m_mdiArea->setActiveSubWindow(sub);
            sub->raise();
        }
    }
}

QList<QMdiSubWindow *> TfrmMain::childWindows() const
{
    QList<QMdiSubWindow *> result;
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        // Sub-windows with no widget or that are hidden are not counted as children anywhere in
        // this class.
        if (sub->widget() && !sub->isHidden())
            result << sub;
    }
    return result;
}

QMdiSubWindow *TfrmMain::findChildWindow(const QString &className) const
{
    for (QMdiSubWindow *sub : childWindows()) {
        if (classNameOf(sub) == className)
            return sub;
    }
    return nullptr;
}

QWidget *TfrmMain::OpenChildWindow(const QString &className, int parameter)
{
    // An open window of the class is reused: it is restored from minimised, activated and sent the
    // parameter, and no second one is made.
    if (QMdiSubWindow *sub = findChildWindow(className)) {
        if (sub->isMinimized())
            sub->showNormal();
        m_mdiArea->setActiveSubWindow(sub);
        sub->raise();
        QWidget *window = sub->widget();
        sendChildActivate(window, parameter);
        return window;
    }
    // A class that is not in the registry yields null; the event is logged only when DMR exists.
    KvChildWindow *window = KvWindowRegistry::createChildWindow(className);
    if (!window) {
        if (DMR)
            DMR->LogEvent(QStringLiteral("Окно %1 недоступно в этой версии").arg(className));
        return nullptr;
    }
    QMdiSubWindow *sub = m_mdiArea->addSubWindow(window);
    // A window that closes itself ("Закрыть") takes its frame with it.
    connect(window, &QObject::destroyed, sub, &QObject::deleteLater);
    GiveFrameKeysToWindow(sub);
    sub->show();
    // The parameter arrives after the frame is shown, the same message an already open window
    // gets.
    sendChildActivate(window, parameter);
    UpdateMenu();
    return window;
}

QWidget *TfrmMain::FocusChildWindow(const QString &className, int parameter)
{
    QWidget *window = nullptr;
    if (QMdiSubWindow *sub = findChildWindow(className)) {
        window = sub->widget();
        sendChildActivate(window, parameter);
    } else {
        window = OpenChildWindow(className, parameter);
    }
    // Focus moves only to a window that is enabled and visible; its frame is found by matching the
    // widget and made active.
    if (window && window->isEnabled() && window->isVisible()) {
        for (QMdiSubWindow *sub : childWindows()) {
            if (sub->widget() == window)
                m_mdiArea->setActiveSubWindow(sub);
        }
        window->setFocus();
    }
    return window;
}

void TfrmMain::openFromMenu(const QString &className)
{
    // Windows opened from the menu or toolbar always receive parameter 1.
    OpenChildWindow(className, 1);
}

void TfrmMain::runCommand(const QString &actionName)
{
    KvWindowRegistry::runCommand(actionName);
}

bool TfrmMain::CloseAllChildWindows()
{
    // QPointer because closing one window and processing events can delete other frames; deleted
    // ones read as null and are skipped.
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow *sub : childWindows())
        windows << sub;
    for (int i = windows.size() - 1; i >= 0; --i) {
        if (windows[i])
            windows[i]->close();
        QCoreApplication::processEvents();
    }
    RefreshTitle();
    UpdateMenu();
    // True only when no visible child is left, so a window that ignores its close event makes this
    // false.
    return childWindows().isEmpty();
}

void TfrmMain::tileWindows(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *sub : childWindows()) {
        if (!sub->isMinimized())
            windows << sub;
    }
    if (windows.isEmpty())
        return;
    // For example, a viewport 1000 wide with three windows tiled horizontally gives cells 333 wide
    // at x 0, 333 and 666; the remainder of the division stays uncovered.
    const QRect area = m_mdiArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QRect cell;
        if (orientation == Qt::Horizontal) {
            const int width = area.width() / n;
            cell = QRect(area.left() + i * width, area.top(), width, area.height());
        } else {
            const int height = area.height() / n;
            cell = QRect(area.left(), area.top() + i * height, area.width(), height);
        }
        // Maximised windows are restored first so that the new geometry takes effect.
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(cell);
    }
}

void TfrmMain::sendEditCommand(const char *method)
{
    QMdiSubWindow *sub = m_mdiArea->activeSubWindow();
    QWidget *focus = QApplication::focusWidget();
    // Acts only when the focus is inside the active child window; otherwise the command does
    // nothing.
    if (!sub || !focus || !sub->isAncestorOf(focus))
        return;
    // An editable combo box edits through its line edit.
    if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->lineEdit())
        focus = combo->lineEdit();
    // Requires a slot with no arguments by that name, such as "copy()" on a QLineEdit; widgets
    // without one are skipped silently.
    const QByteArray signature = QByteArray(method) + "()";
    if (focus->metaObject()->indexOfMethod(signature.constData()) < 0)
        return;
    QMetaObject::invokeMethod(focus, method);
}

void TfrmMain::runCalculator()
{
    // The built-in calculator is shown modally only when no desktop calculator could be started.
    if (StartDesktopCalculator())
        return;
    TfrmCalculator calculator(this);
    Prompts::current().execDialog(&calculator);
}
