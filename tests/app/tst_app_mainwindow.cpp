// The main window driven headless: sign-in through the dialog, the caption, the actions'
// rules, the window list as child windows open and close, sign-out, failures, shutdown.

#include "AppVars.h"
#include "GuideRegistration.h"
#include "KV_ClientDataSet.h"
#include "KvApplication.h"
#include "KvChildWindow.h"
#include "KvWindowRegistry.h"
#include "ProgramVersion.h"
#include "ScriptedPrompts.h"
#include "SessionHooks.h"
#include "ShellFixture.h"
#include "TestDatabase.h"
#include "dmuDM.h"
#include "dmuRDM.h"
#include "frmuMain.h"
#include "frmuPasswordDlg.h"
#include "frmuStorage_Place.h"
#include "uGuideBody.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

#include <stdexcept>

namespace {

// Caption suffix while disconnected; it follows the connection name after a space, or stands alone
// when there is no data module.
const QString NoConnection = QStringLiteral("[ Нет соединения с БД ]");

// A child window that records what the main window hands it.
class TestChild : public KvChildWindow
{
    Q_OBJECT
public:
    // Records each activation parameter and whether the database was connected when the window
    // closed.
    explicit TestChild(const QString &title)
    {
        setWindowTitle(title);
        // The line edit gives the window a control to focus, which the edit-action checks need.
        new QLineEdit(this);
    }
    QList<int> activations;
    QList<bool> connectedAtClose;

protected:
    // Each open or focus call from the main window appends its parameter, for example 1, then 42,
    // then 1.
    void childActivate(int parameter) override { activations << parameter; }
    void closeEvent(QCloseEvent *event) override
    {
        // DM is checked for null first, because the window may close after the data module is
        // gone.
        connectedAtClose << (DM && DM->IsDatabaseConnected());
        KvChildWindow::closeEvent(event);
    }
};

// Throws from its event handler, as a faulty window might.
class Faulty : public QObject
{
public:
    // Only QEvent::User throws; every other event gets the normal handling.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("ware card 17 has no type");
        return QObject::event(event);
    }
};

// Fills the sign-in dialog: a password and database, or keeps what it shows.
ScriptedPrompts::DialogHandler fillDialog(const QString &user = {}, const QString &password = {},
                                          const QString &dataBase = {})
{
    // A null argument, the default, leaves that field as the dialog shows it, while an empty but
    // non-null string clears it; the dialog is always accepted.
    return [=](QDialog *dialog) {
        if (!user.isNull())
            dialog->findChild<QLineEdit *>(QStringLiteral("edUserName"))->setText(user);
        if (!password.isNull())
            dialog->findChild<QLineEdit *>(QStringLiteral("edUserPassword"))->setText(password);
        if (!dataBase.isNull())
            dialog->findChild<QComboBox *>(QStringLiteral("cbxDatabase"))->setEditText(dataBase);
        return int(QDialog::Accepted);
    };
}

// Types text (Cyrillic too) into a widget, one key press per character.
void typeText(QWidget *widget, const QString &text)
{
    // Each character goes out as a press/release pair with Key_unknown and the character as text,
    // so Cyrillic letters arrive as typed text with no key code.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &release);
    }
}

} // namespace

// Each test function builds its own shell with createShell, and cleanup closes it; window
// registrations made in initTestCase hold for all of them.
class TstAppMainWindow : public QObject, private ShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void menusToolBarAndActions();
    void startParamsShowServiceActions();
    void passwordDialog();
    void signInWindowListAndSignOut();
    void signInFailures_data();
    void signInFailures();
    void shutdownSignsOutAndSavesSettings();
    void exceptionInEventLoopIsReported();
    void lostServerIsReportedAndSignInReconnects();
    void qtTextsInRussian();
    void webLinkShowsTheAddressWithoutBrowser();
    void exitWithPendingEditAsksOnceAndEnds();

private:
    // Hides the fixed connections and settings paths, so tests pass only start parameters.
    void createShell(const StartParams &params = {});
    // Names of the window-list items that follow the separator, as "objectName=text".
    QStringList windowList() const;
    QAction *act(const char *name) const { return m_main->action(QString::fromLatin1(name)); }

    TestDatabase m_db;
    QTemporaryDir m_dir;
    // Directory of connection descriptions shared by every test.
    QString m_connections;
    // Removed before each test, so every start reads no saved settings unless the test itself
    // wrote them.
    QString m_settings;
};

void TstAppMainWindow::initTestCase()
{
    QVERIFY2(m_db.isValid(), qPrintable(m_db.error()));
    m_connections = m_dir.filePath(QStringLiteral("CONNECTIONS"));
    // Writes the DEMO connection description into the connections directory; an empty result
    // counts as failure.
    QVERIFY(!m_db.writeUdl(m_connections, QStringLiteral("DEMO")).isEmpty());
    // Both test classes return a new TestChild with a fixed title, so the window list and
    // activations can be checked.
    KvWindowRegistry::registerChildWindow(QStringLiteral("TfrmTestChild"),
                                          [] { return new TestChild(QStringLiteral("Проба")); });
    KvWindowRegistry::registerChildWindow(QStringLiteral("TfrmOtherChild"), [] {
        return new TestChild(QStringLiteral("Другое окно"));
    });
    // Two windows of the menu that are "built": their actions are offered, the others not.
    KvWindowRegistry::registerChildWindow(QStringLiteral("TfrmStoreOrder"), [] {
        return new TestChild(QStringLiteral("Приходные ордера"));
    });
    // An empty command is enough to count actWareCard as available.
    KvWindowRegistry::registerCommand(QStringLiteral("actWareCard"), [] {});
}

void TstAppMainWindow::init()
{
    m_settings = m_dir.filePath(QStringLiteral("settings.xml"));
    QFile::remove(m_settings);
    // Fresh prompts, so handlers and messages from a previous test do not carry over.
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void TstAppMainWindow::cleanup()
{
    closeShell();
}

void TstAppMainWindow::createShell(const StartParams &params)
{
    ShellFixture::createShell(m_connections, m_settings, params);
}

QStringList TstAppMainWindow::windowList() const
{
    // For a list of separator, A, B this returns A and B; the separator itself is skipped because
    // after is set only once it has been passed.
    QStringList names;
    const QList<QAction *> items =
        m_main->findChild<QMenu *>(QStringLiteral("mmiWindow"))->actions();
    bool after = false;
    for (QAction *item : items) {
        if (after)
            names << item->objectName() + QLatin1Char('=') + item->text();
        after = after || item->objectName() == QLatin1String("mmiWindowBreake");
    }
    return names;
}

void TstAppMainWindow::menusToolBarAndActions()
{
    createShell();
    QStringList menus;
    for (QAction *menu : m_main->menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus, (QStringList{"&Файл", "Операции", "&Справочники", "Отчеты", "&Вид", "&Окно",
                                 "Сервис", "&Помощь"}));

    QStringList tools;
    for (QAction *tool : m_main->findChild<QToolBar *>(QStringLiteral("tlbOperations"))->actions())
        tools << (tool->isSeparator() ? QStringLiteral("-") : tool->objectName());
    QCOMPARE(tools,
             (QStringList{"actConstrObject", "-", "actWareCard", "-", "actDeliveryApplication", "-",
                          "actStoreOrderList", "actConstrObjInvoiceList", "-", "actCalculator"}));

    QCOMPARE(act("actFileExit")->text(), QStringLiteral("В&ыход"));
    QCOMPARE(act("actFileExit")->toolTip(), QStringLiteral("Выход"));
    QCOMPARE(act("actFileExit")->statusTip(), QStringLiteral("Выход из программы"));
    QCOMPARE(act("actCorrectData")->toolTip(),
             QStringLiteral("Обновить структуру данных. Применяется при обновлении версии\n"
                            "программы, для синхронизации изменений в структуре данных."));
    QCOMPARE(act("WindowCloseAll")->toolTip(), QStringLiteral("Закрыть ве окна"));
    QCOMPARE(act("actWareCard")->toolTip(), QStringLiteral("Картотека товаров на складах"));
    QCOMPARE(act("actCalculator")->shortcut(), QKeySequence(QStringLiteral("Ctrl+F2")));
    QCOMPARE(act("EditUndo1")->shortcut(), QKeySequence(QStringLiteral("Alt+Backspace")));
    QCOMPARE(act("actHelp")->shortcut(), QKeySequence(Qt::Key_F1));

    auto *workDate = m_main->findChild<QDateEdit *>(QStringLiteral("DBDateEditWorkDate"));
    QCOMPARE(workDate->date(), QDate::currentDate());
    QCOMPARE(workDate->toolTip(), QStringLiteral("Рабочая дата"));
    QCOMPARE(workDate->buttonSymbols(), QAbstractSpinBox::NoButtons);
    QCOMPARE(m_main->findChild<QLabel *>(QStringLiteral("lblWebLink"))->toolTip(),
             QStringLiteral("Открыть Web страницу программы"));

    // Before the first showing: disconnected, caption and rules accordingly.
    m_main->UpdateMenu();
    // Before sign-in the caption is the connection name followed by the disconnected suffix.
    QCOMPARE(m_main->windowTitle(), QStringLiteral("DEMO [ Нет соединения с БД ]"));
    QVERIFY(!act("actStoreOrderList")->isEnabled());
    QVERIFY(!act("actChangePassword")->isEnabled());
    QVERIFY(act("actCalculator")->isEnabled());
    QVERIFY(!act("WindowCloseAll")->isEnabled());
    QVERIFY(!m_main->findChild<QMenu *>(QStringLiteral("mmiWindow"))->menuAction()->isEnabled());
    // Without debug or design start parameters the service actions stay hidden.
    for (const char *hidden : {"actDebugMode", "actSqlMonitor", "actTestSql",
                               "actDesignBalanceMovement", "actDesignMonthMovement"})
        QVERIFY2(!act(hidden)->isVisible(), hidden);

    // The status bar item toggles the bar and its own hint.
    QCOMPARE(act("actViewStatusBar")->toolTip(), QStringLiteral("Убрать панель статуса"));
    act("actViewStatusBar")->trigger();
    QCOMPARE(act("actViewStatusBar")->toolTip(), QStringLiteral("Показать панель статуса"));

    // Actions of windows not built yet are disabled and say so, the tool bar's too.
    for (const char *name : {"actShowSystemInfo", "HelpAbout", "actConstrObject"}) {
        QVERIFY2(!act(name)->isEnabled(), name);
        QCOMPARE(act(name)->toolTip(), QStringLiteral("Будет доступно в следующей версии"));
    }

    // Without a main window nothing answers; without a registered class nothing opens.
    QCOMPARE(m_main->OpenChildWindow(QStringLiteral("TfrmDeliveryApplication"), 1), nullptr);
    // With the data module gone, the caption is the bare disconnected text without a connection
    // name.
    m_dm.reset();
    m_main->RefreshTitle();
    QCOMPARE(m_main->windowTitle(), NoConnection);
}

void TstAppMainWindow::startParamsShowServiceActions()
{
    // Both the "-" and "/" forms of the start parameters are accepted, whatever their letter case.
    createShell(ParseStartParams({"korvel", "-DEBUG", "/design"}));
    QVERIFY(DebugMode && DesignMode);
    m_main->UpdateMenu();
    for (const char *shown : {"actDebugMode", "actSqlMonitor", "actTestSql",
                              "actDesignBalanceMovement", "actDesignMonthMovement"})
        QVERIFY2(act(shown)->isVisible(), shown);
    // The SQL monitor starts on in debug mode; the action turns off both the global flag and the
    // session's monitor.
    QVERIFY(SqlMonitorOn);
    act("actSqlMonitor")->trigger();
    QVERIFY(!SqlMonitorOn);
    QVERIFY(!m_dmr->session().monitorOn());
}

void TstAppMainWindow::passwordDialog()
{
    // With no user name given, focus starts on the user name field, and the database box shows the
    // default among those offered and is editable.
    TfrmPasswordDlg empty(QString(), QString(), QStringLiteral("SALES"),
                          {QStringLiteral("DEMO"), QStringLiteral("SALES")});
    QCOMPARE(empty.windowTitle(), QStringLiteral("Соединение с БД .."));
    QCOMPARE(empty.focusWidget(), empty.findChild<QWidget *>(QStringLiteral("edUserName")));
    auto *database = empty.findChild<QComboBox *>(QStringLiteral("cbxDatabase"));
    QCOMPARE(database->currentText(), QStringLiteral("SALES"));
    QVERIFY(database->isEditable());

    // When a user name is given, focus goes straight to the password field.
    TfrmPasswordDlg named(QStringLiteral("DEMO"), QStringLiteral("vyrt"), QStringLiteral("DEMO"),
                          {});
    auto *user = named.findChild<QLineEdit *>(QStringLiteral("edUserName"));
    auto *password = named.findChild<QLineEdit *>(QStringLiteral("edUserPassword"));
    QCOMPARE(named.focusWidget(), password);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(user->toolTip(), QStringLiteral("Введите имя пользователя для доступа к базе данных.\n"
                                             "Для доступа к демоверсии введите имя: DEMO"));
    QCOMPARE(password->toolTip(), QStringLiteral("Введите пароль для доступа к базе данных.\n"
                                                 "Для доступа к демоверсии введите пароль: vyrt"));
    QCOMPARE(named.findChild<QComboBox *>(QStringLiteral("cbxDatabase"))->toolTip(),
             QStringLiteral("Выберите конфигурацию соединения с базой данных.\n"
                            "Для доступа к демоверсии выберите: DEMO"));
    auto *form = named.findChild<QFormLayout *>();
    QCOMPARE(qobject_cast<QLabel *>(form->labelForField(user))->text(),
             QStringLiteral("Пользователь:"));
    QCOMPARE(qobject_cast<QLabel *>(form->labelForField(password))->text(),
             QStringLiteral("Пароль:"));
    auto *ok = named.findChild<QPushButton *>(QStringLiteral("btnOk"));
    QCOMPARE(ok->text(), QStringLiteral("Готово"));
    QVERIFY(ok->isDefault());
    QCOMPARE(named.findChild<QPushButton *>(QStringLiteral("btnCancel"))->text(),
             QStringLiteral("Отмена"));

    // Typed values come back exactly as typed.
    user->setText(QStringLiteral(" ivanov"));
    password->setText(QStringLiteral("Pa ss"));
    QCOMPARE(named.userName(), QStringLiteral(" ivanov"));
    QCOMPARE(named.password(), QStringLiteral("Pa ss"));
    named.show();
    // Escape rejects the dialog.
    QTest::keyClick(&named, Qt::Key_Escape);
    QCOMPARE(named.result(), int(QDialog::Rejected));
}

void TstAppMainWindow::signInWindowListAndSignOut()
{
    createShell();
    // The remembered DEMO account comes pre-filled; the user only confirms.
    QString shownUser, shownPassword, shownBase;
    QStringList offered;
    // The handler only records what the dialog offers and accepts it unchanged, so sign-in uses
    // the remembered DEMO values.
    m_prompts->onDialog([&](QDialog *dialog) {
        shownUser = dialog->findChild<QLineEdit *>(QStringLiteral("edUserName"))->text();
        shownPassword = dialog->findChild<QLineEdit *>(QStringLiteral("edUserPassword"))->text();
        auto *base = dialog->findChild<QComboBox *>(QStringLiteral("cbxDatabase"));
        shownBase = base->currentText();
        for (int i = 0; i < base->count(); ++i)
            offered << base->itemText(i);
        return int(QDialog::Accepted);
    });
    // Showing the main window starts the sign-in, and the title changes once it has connected.
    m_main->show();
    QTRY_COMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
    QCOMPARE(shownUser, QStringLiteral("DEMO"));
    QCOMPARE(shownPassword, QStringLiteral("vyrt"));
    QCOMPARE(shownBase, QStringLiteral("DEMO"));
    QCOMPARE(offered, QStringList{"DEMO"});
    // A successful sign-in shows no message.
    QVERIFY(m_prompts->shown().isEmpty());

    QCOMPARE(act("FileDatabaseConnect")->text(), QStringLiteral("Разорвать соединение ..."));
    QCOMPARE(act("FileDatabaseConnect")->toolTip(),
             QStringLiteral("Разорвать соединение DEMO@DEMO с сервером БД."));
    // Connected: the actions of the windows that are there work; the others say they will
    // come, and enable themselves once their window is registered.
    for (const char *name : {"actStoreOrderList", "actWareCard", "actCalculator"})
        QVERIFY2(act(name)->isEnabled(), name);
    QCOMPARE(act("actWareCard")->toolTip(), QStringLiteral("Картотека товаров на складах"));
    for (const char *name : {"actDeliveryApplication", "actChangePassword", "actMonthMovement"}) {
        QVERIFY2(!act(name)->isEnabled(), name);
        QCOMPARE(act(name)->toolTip(), QStringLiteral("Будет доступно в следующей версии"));
        QCOMPARE(act(name)->statusTip(), QStringLiteral("Будет доступно в следующей версии"));
    }
    // Registering the command while signed in is enough; the next UpdateMenu enables the action
    // and restores its own tooltip.
    KvWindowRegistry::registerCommand(QStringLiteral("actMonthMovement"), [] {});
    m_main->UpdateMenu();
    QVERIFY(act("actMonthMovement")->isEnabled());
    QCOMPARE(act("actMonthMovement")->toolTip(),
             QStringLiteral("Отчет по движению товара за месяц"));
    QVERIFY(!act("actDesignBalanceMovement")->isVisible());
    QVERIFY(windowList().isEmpty());
    QVERIFY(!act("WindowCloseAll")->isEnabled());

    // One child window: listed after the separator.
    auto *first = qobject_cast<TestChild *>(KvOpenChildWindow(QStringLiteral("TfrmTestChild"), 1));
    QVERIFY(first);
    QCOMPARE(first->objectName(), QStringLiteral("frmTestChild"));
    QCOMPARE(windowList(), QStringList{"mmifrmTestChild=Проба"});
    QVERIFY(act("WindowCloseAll")->isEnabled());
    QVERIFY(m_main->findChild<QAction *>(QStringLiteral("mmiWindowBreake"))->isVisible());
    QVERIFY(m_main->findChild<QAction *>(QStringLiteral("mmiFileExitBreak"))->isVisible());

    // The same class again: the same window, activated again with the new parameter.
    auto *second =
        qobject_cast<TestChild *>(KvOpenChildWindow(QStringLiteral("TfrmOtherChild"), 1));
    // Focusing and reopening a class that is already open return the existing window and call it
    // again, so the activations become 1, 42, 1.
    QCOMPARE(KvFocusChildWindow(QStringLiteral("TfrmTestChild"), 42), first);
    QCOMPARE(m_main->OpenChildWindow(QStringLiteral("TfrmTestChild"), 1), first);
    QCOMPARE(first->activations, (QList<int>{1, 42, 1}));
    QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), first);
    QCOMPARE(windowList(), (QStringList{"mmifrmTestChild=Проба", "mmifrmOtherChild=Другое окно"}));

    // "Слева направо" puts the windows side by side, "Сверху вниз" one above the other.
    act("WindowTileVertical")->trigger();
    const QRect left = first->parentWidget()->geometry();
    const QRect right = second->parentWidget()->geometry();
    QCOMPARE(left.top(), right.top());
    QVERIFY(left.right() < right.left());
    act("WindowTileHorizontal")->trigger();
    QVERIFY(first->parentWidget()->geometry().bottom() < second->parentWidget()->geometry().top());

    // The edit actions work on the focused control of the active child window.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    auto *edit = first->findChild<QLineEdit *>();
    // Brings the first window back to the front, because the second was opened after it.
    m_main->OpenChildWindow(QStringLiteral("TfrmTestChild"), 1);
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    edit->setText(QStringLiteral("партия 12"));
    edit->selectAll();
    act("EditCut")->trigger();
    QCOMPARE(edit->text(), QString());
    // Pasting twice doubles the text, and one undo removes only the last paste.
    act("EditPaste1")->trigger();
    act("EditPaste1")->trigger();
    QCOMPARE(edit->text(), QStringLiteral("партия 12партия 12"));
    act("EditUndo1")->trigger();
    QCOMPARE(edit->text(), QStringLiteral("партия 12"));

    // Choosing a list item brings that window to the front.
    m_main->findChild<QAction *>(QStringLiteral("mmifrmOtherChild"))->trigger();
    QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), second);

    // A closed window frees itself and leaves the list.
    QPointer<TestChild> closed = first;
    // Closing the frame of the first window deletes it, which the guarded pointer shows, and drops
    // it from the list.
    m_main->mdiArea()->subWindowList().first()->close();
    QTRY_VERIFY(closed.isNull());
    QTRY_COMPARE(windowList(), QStringList{"mmifrmOtherChild=Другое окно"});

    // Sign-out: children closed while still connected, then the caption changes.
    QPointer<TestChild> remaining = second;
    // Triggered while connected, the action signs out, closing the remaining child windows before
    // the caption changes.
    act("FileDatabaseConnect")->trigger();
    QTRY_VERIFY(remaining.isNull());
    QVERIFY(!m_dm->IsDatabaseConnected());
    QCOMPARE(m_main->windowTitle(), QStringLiteral("DEMO [ Нет соединения с БД ]"));
    QCOMPARE(act("FileDatabaseConnect")->text(), QStringLiteral("Установить соединение ..."));
    QCOMPARE(act("FileDatabaseConnect")->toolTip(),
             QStringLiteral("Установить соединение с сервером БД."));
    QVERIFY(!act("actStoreOrderList")->isEnabled());
    QVERIFY(!act("WindowCloseAll")->isEnabled());
    QTRY_VERIFY(windowList().isEmpty());
    QVERIFY(m_prompts->shown().isEmpty());
}

void TstAppMainWindow::signInFailures_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("dataBase");
    QTest::addColumn<bool>("cancel");
    // The error's first line is fixed; this column holds the start of the second line, and it is
    // empty when the dialog was cancelled.
    QTest::addColumn<QString>("why"); // the second line of the message, its beginning
    QTest::newRow("wrong password") << "wrong"
                                    << "DEMO" << false << "Неверное имя пользователя или пароль.";
    QTest::newRow("missing udl") << "vyrt"
                                 << "SALES" << false
                                 << "Нет описания соединения с базой данных «SALES» (файл ";
    QTest::newRow("server not reachable")
        << "vyrt"
        << "NOSERVER" << false
        << "Сервер БД недоступен: он не запущен или нет связи с ним по сети.";
    QTest::newRow("database missing")
        << "vyrt"
        << "NODB" << false << "На сервере нет базы данных «korvel_no_such_db».";
    QTest::newRow("cancelled") << "vyrt"
                               << "DEMO" << true << "";
}

void TstAppMainWindow::signInFailures()
{
    QFETCH(QString, password);
    QFETCH(QString, dataBase);
    QFETCH(bool, cancel);
    QFETCH(QString, why);
    // Even after a failure the caption shows the database that was chosen.
    const QString title = dataBase;
    // Descriptions of a server that is not there and of a database the server lacks.
    const auto udl = [this](const char *name, const QString &source, const QString &catalog) {
        QFile file(QDir(m_connections).filePath(QString::fromLatin1(name) + ".udl"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB "
                                  "initstring\r\nProvider=PostgreSQL;Data Source=%1;"
                                  "Initial Catalog=%2\r\n")
                       .arg(source, catalog)
                       .toUtf8());
    };
    udl("NOSERVER", m_dir.filePath(QStringLiteral("no-server-here")), QStringLiteral("korvel"));
    udl("NODB", TestDatabase::host(), QStringLiteral("korvel_no_such_db"));
    createShell();
    // A cancelled dialog still counts as a failed sign-in, with only the first line of the error.
    if (cancel)
        m_prompts->onDialog([](QDialog *) { return int(QDialog::Rejected); });
    else
        m_prompts->onDialog(fillDialog({}, password, dataBase));
    m_main->show();
    // Exactly one error message is shown per failed attempt.
    QTRY_COMPARE(m_prompts->texts(Prompts::Kind::Error).size(), 1);
    // The first line as always; the second says why, when the server was asked.
    const QString shown = m_prompts->texts(Prompts::Kind::Error).first();
    if (why.isEmpty())
        QCOMPARE(shown, QStringLiteral("Ошибка соединения с сервером БД"));
    else
        QVERIFY2(shown.startsWith(QStringLiteral("Ошибка соединения с сервером БД\n") + why),
                 qPrintable(shown));
    QTRY_COMPARE(m_main->windowTitle(), title + QStringLiteral(" ") + NoConnection);
    QVERIFY(!m_dm->IsDatabaseConnected());
    QVERIFY(!act("actStoreOrderList")->isEnabled());
    QCOMPARE(act("FileDatabaseConnect")->text(), QStringLiteral("Установить соединение ..."));

    // The program stays usable: the next attempt with the right values connects.
    m_prompts->clear();
    m_prompts->onDialog(
        fillDialog(QStringLiteral("DEMO"), QStringLiteral("vyrt"), QStringLiteral("DEMO")));
    act("FileDatabaseConnect")->trigger();
    QCOMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
    QVERIFY(act("actStoreOrderList")->isEnabled());
    QVERIFY(m_prompts->shown().isEmpty());
}

void TstAppMainWindow::shutdownSignsOutAndSavesSettings()
{
    createShell();
    // A lowercase "demo" user with the DEMO password; the database shown in the dialog is kept.
    m_prompts->onDialog(fillDialog(QStringLiteral("demo"), QStringLiteral("vyrt")));
    m_main->show();
    QTRY_COMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
    QPointer<QWidget> child = KvOpenChildWindow(QStringLiteral("TfrmTestChild"), 1);
    QVERIFY(child);

    // Closing the main window closes the child windows, sets AppClosing and signs out.
    QVERIFY(m_main->close());
    QTRY_VERIFY(child.isNull());
    QVERIFY(AppClosing);
    QVERIFY(!m_dm->IsDatabaseConnected());
    // The main window is destroyed before the settings file is read.
    m_main.reset();

    QFile file(m_settings);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    QVERIFY2(xml.contains("<logonUserName>demo</logonUserName>"), xml.constData());
    QVERIFY(xml.contains("<logonDataBase>DEMO</logonDataBase>"));
    QVERIFY(xml.contains("<frmMain>"));
    // The password is never written to the settings file.
    QVERIFY(!xml.contains("vyrt"));

    // Next start: "demo" is not the demonstration account, so no password is offered.
    m_main = std::make_unique<TfrmMain>(StartParams{}, m_settings);
    QCOMPARE(LogonUserName, QStringLiteral("demo"));
    QCOMPARE(LogonPassword, QString());
}

void TstAppMainWindow::exceptionInEventLoopIsReported()
{
    Faulty faulty;
    QEvent event(QEvent::User);
    // Both the direct send and the posted event end in an error message with the exception text,
    // so two identical messages are recorded.
    QCOMPARE(QCoreApplication::sendEvent(&faulty, &event), false);
    QCoreApplication::postEvent(&faulty, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(m_prompts->texts(Prompts::Kind::Error),
             (QStringList{"ware card 17 has no type", "ware card 17 has no type"}));
}

void TstAppMainWindow::lostServerIsReportedAndSignInReconnects()
{
    createShell();
    m_prompts->onDialog(fillDialog());
    m_main->show();
    QTRY_COMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
    auto *child = qobject_cast<TestChild *>(KvOpenChildWindow(QStringLiteral("TfrmTestChild"), 1));
    QVERIFY(child);

    // The server ends the program's connection; the next call notices.
    KvSession &session = m_dmr->session();
    // The backend process id of the program's own connection, which a second session then ends.
    const QVariant pid = session.selectValue(QStringLiteral("select pg_backend_pid()"));
    {
        KvSession other;
        QVERIFY(other.open(m_db.params()));
        QVERIFY(
            other.selectValue(QStringLiteral("select pg_terminate_backend(?)"), {pid}).toBool());
    }
    // The first failing call is what reveals the lost connection: the caption, the actions and the
    // connect text switch to the disconnected state.
    QVERIFY(!session.ExecSql(QStringLiteral("select 1")));
    QCOMPARE(m_main->windowTitle(), QStringLiteral("DEMO [ Нет соединения с БД ]"));
    QVERIFY(!act("actStoreOrderList")->isEnabled());
    QCOMPARE(act("FileDatabaseConnect")->text(), QStringLiteral("Установить соединение ..."));
    QCOMPARE(m_prompts->texts(Prompts::Kind::Error).size(), 1);
    QVERIFY(m_prompts->texts(Prompts::Kind::Error)
                .first()
                .startsWith(QStringLiteral("Соединение с сервером БД потеряно.")));
    // A second failure after the loss adds no new message.
    QVERIFY(!session.ExecSql(QStringLiteral("select 1")));
    QCOMPARE(m_prompts->texts(Prompts::Kind::Error).size(), 1); // reported once
    // the windows stay, with whatever they hold
    QCOMPARE(windowList(), QStringList{"mmifrmTestChild=Проба"});

    // Signing in again: the same action as always.
    m_prompts->onDialog(fillDialog());
    act("FileDatabaseConnect")->trigger();
    QTRY_COMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
    QVERIFY(act("actStoreOrderList")->isEnabled());
    // The same session object works again once the new sign-in has connected.
    QVERIFY(session.ExecSql(QStringLiteral("select 1")));
    QCOMPARE(windowList(), QStringList{"mmifrmTestChild=Проба"});
}

void TstAppMainWindow::qtTextsInRussian()
{
    // Qt's own dialog buttons speak the program's language.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Да"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Нет"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
}

// Answers the links the program opens, as a browser would.
class Browser : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Must be a slot named "open", because that name is passed to setUrlHandler below.
    void open(const QUrl &url) { opened << url; }
};

void TstAppMainWindow::webLinkShowsTheAddressWithoutBrowser()
{
    createShell();
    auto *link = m_main->findChild<QLabel *>(QStringLiteral("lblWebLink"));
    // The version is the program's file version, four numbers.
    const QString page = QStringLiteral("https://korvel.tervalon.example/default.html?q=&v=") +
                         GetProgramVersion();
    // No browser can be started here: the address is shown instead.
    Q_EMIT link->linkActivated(link->text());
    QCOMPARE(m_prompts->texts(),
             QStringList{QStringLiteral("Не удалось открыть обозреватель Интернета.\n"
                                        "Адрес страницы программы: ") +
                         page});
    // With a browser the page opens and nothing is said.
    Browser browser;
    // Registered only for this one click and removed right after, so later tests again have no
    // handler.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    m_prompts->clear();
    Q_EMIT link->linkActivated(link->text());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(page)});
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstAppMainWindow::exitWithPendingEditAsksOnceAndEnds()
{
    // Registers the guide windows, TfrmStorage_Place among them.
    registerGuides();
    createShell();
    m_prompts->onDialog(fillDialog(QStringLiteral("DEMO"), QStringLiteral("vyrt")));
    m_main->show();
    QTRY_COMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
    auto *places = qobject_cast<TfrmStorage_Place *>(
        KvOpenChildWindow(QStringLiteral("TfrmStorage_Place"), 1));
    QVERIFY(places);
    QPointer<TfrmStorage_Place> window = places;
    // A new row is started before typing, so the name and note below make a change that has not
    // been saved.
    places->body()->action(QStringLiteral("actInsertRecord"))->trigger();
    typeText(places->findChild<QLineEdit *>(QStringLiteral("edtStoreName")),
             QStringLiteral("Склад у моста"));
    // The note box is left for the "Файл" menu: that is no reason to ask.
    auto *notice = places->findChild<QLineEdit *>(QStringLiteral("edtNotice"));
    typeText(notice, QStringLiteral("за рекой"));
    // A focus-out with the popup reason, as when a menu opens, must not ask about saving.
    QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(notice, &toMenu);
    QCoreApplication::processEvents();
    QVERIFY(m_prompts->texts().isEmpty());

    // "Выход" asks once; Yes saves the row and the program ends.
    m_prompts->answer(Prompts::Yes);
    act("actFileExit")->trigger();
    // The main window is hidden at once, while the child window goes away later.
    QVERIFY(!m_main->isVisible());
    QTRY_VERIFY(window.isNull());
    QVERIFY(AppClosing);
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Данные изменены, записать?")});
    // The saved row holds the note typed into the field that was still being edited.
    QCOMPARE(m_db.valueAsOwner(QStringLiteral("select notice from zolt.storageplace where "
                                              "storename = 'Склад у моста'"))
                 .toString(),
             QStringLiteral("за рекой"));
}

int main(int argc, char *argv[])
{
    // KvApplication is used instead of a plain QApplication, and the tests run inside it.
    KvApplication app(argc, argv);
    // Without this, closing the main window in one test would quit the application for all the
    // rest.
    QApplication::setQuitOnLastWindowClosed(false);
    QStandardPaths::setTestModeEnabled(true);
    TstAppMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_mainwindow.moc"
