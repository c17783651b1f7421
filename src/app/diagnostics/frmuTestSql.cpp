/*
 * Implements the SQL console child window. Open reads the memo text as a query through a chain of
 * odsQuery, a read-only provider and a read-only client dataset shown in the grid. Open is a
 * toggle: pressing it while rows are shown closes them and restores the caption. Execute first
 * closes any shown result, then hands the text to RunConsoleStatements, which asks through
 * keepChangedRows whether changed rows are kept. Activation and closing also close the result;
 * activation wraps this in a wait cursor and in UM_BUSY_BEGIN/END messages sent to the host
 * window.
 */
#include "frmuTestSql.h"

#include "KV_ADODataSet.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_Prompts.h"
#include "KV_Provider.h"
#include "KV_SqlConsole.h"
#include "KV_db.h"
#include "KvWindowRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Delivered synchronously through sendEvent. Nothing is sent when no host window is registered.
void notifyMain(KvMessage message)
{
    if (QObject *host = KvWindowRegistry::host()) {
        KvMessageEvent event(message);
        QCoreApplication::sendEvent(host, &event);
    }
}

// Asks whether rows the console's statements changed are to be kept.
bool keepChangedRows(int rows)
{
    return Prompts::current().ask(QStringLiteral("Изменено строк: %1.\n"
                                                 "Сохранить изменения в базе данных?")
                                      .arg(rows),
                                  Prompts::Yes | Prompts::No, Prompts::No)
           == Prompts::Yes;
}

} // namespace

// Initialisers run in the header's declaration order, which builds odsQuery before m_provider
// wraps it. Reordering those fields would hand the provider an uninitialised pointer.
TfrmTestSql::TfrmTestSql(KvSession &session, QWidget *parent)
    : KvChildWindow(parent)
    , m_session(session)
    , QueryMemo(new QPlainTextEdit(this))
    , dbgResult(new TKV_DBGridEh(this))
    , m_status(new QStatusBar(this))
    , actOpenQry(new QAction(QStringLiteral("Open"), this))
    , actExecuteQry(new QAction(QStringLiteral("Execute"), this))
    , odsQuery(new TKV_ADODataSet(&session, this))
    , m_provider(new TKV_DataSetProvider(odsQuery, this))
    , m_result(new TKV_ClientDataSet(this))
{
    setWindowTitle(QStringLiteral("Запрос SQL"));
    QueryMemo->setObjectName(QStringLiteral("QueryMemo"));
    QueryMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The objects the user can reach, as the console has always started with.
    QueryMemo->setPlainText(QStringLiteral("select * from information_schema.tables"));
    dbgResult->setObjectName(QStringLiteral("dbgResult"));
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(false);

    odsQuery->setObjectName(QStringLiteral("odsQuery"));
    // The user's text goes to the server as written.
    odsQuery->setSqlSubstitutionsCheck(false);
    // Both layers are read-only, so the grid only displays rows; data changes only through
    // Execute.
    m_provider->setReadOnly(true);
    m_result->setDataProvider(m_provider);
    m_result->setReadOnly(true);
    m_result->setSqlSubstitutionsCheck(false);
    dbgResult->setDataSet(m_result);

    actOpenQry->setObjectName(QStringLiteral("actOpenQry"));
    actOpenQry->setShortcut(QKeySequence(Qt::Key_F8));
    // Fires only while focus is inside this console, so several consoles or other child windows do
    // not clash. addAction on the widget makes the shortcut work here. Execute has no shortcut.
    actOpenQry->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actExecuteQry->setObjectName(QStringLiteral("actExecuteQry"));
    addAction(actOpenQry);
    connect(actOpenQry, &QAction::triggered, this, &TfrmTestSql::actOpenQryExecute);
    connect(actExecuteQry, &QAction::triggered, this, &TfrmTestSql::actExecuteQryExecute);

    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("tlbQuery"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addAction(actOpenQry);
    tools->addAction(actExecuteQry);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(QueryMemo);
    splitter->addWidget(dbgResult);
    splitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);
}

// Closes the datasets before the child objects that hold them are deleted.
TfrmTestSql::~TfrmTestSql()
{
    closeResult();
}

// The client dataset is closed only when it is active, but the query is always closed.
void TfrmTestSql::closeResult()
{
    if (m_result->Active())
        m_result->Close();
    odsQuery->Close();
}

// Works as a toggle driven by the result's state. processEvents lets "Selecting..." paint before
// the open blocks. The timer covers the open, including its fetch. On failure the error is logged
// to the session and shown, and the caption stays "Open".
void TfrmTestSql::actOpenQryExecute()
{
    if (m_result->Active()) {
        closeResult();
        actOpenQry->setText(QStringLiteral("Open"));
        m_status->clearMessage();
        return;
    }
    m_status->showMessage(QStringLiteral("Selecting..."));
    QCoreApplication::processEvents();
    odsQuery->setCommandText(QueryMemo->toPlainText());
    QElapsedTimer timer;
    timer.start();
    if (!m_result->Open()) {
        const QString error = m_result->LastError();
        m_session.LogError(error);
        m_status->showMessage(error);
        return;
    }
    const qint64 elapsed = timer.elapsed();
    actOpenQry->setText(QStringLiteral("Close"));
    m_status->showMessage(QStringLiteral("Selected %1rec. Time: %2 sec")
                              .arg(m_result->RecordCount())
                              .arg(ConsoleSeconds(elapsed)));
}

// A shown result is closed first and Open's caption reset, which keeps the caption in step with
// the result's state.
void TfrmTestSql::actExecuteQryExecute()
{
    if (m_result->Active()) {
        closeResult();
        actOpenQry->setText(QStringLiteral("Open"));
    }
    m_status->showMessage(QStringLiteral("Executing..."));
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    RunConsoleStatements(m_session, QueryMemo->toPlainText(), &keepChangedRows);
    m_status->showMessage(
        QStringLiteral("Execute time: %1 sec").arg(ConsoleSeconds(timer.elapsed())));
}

// Every activation closes a shown result between busy messages. Maximising happens only once, and
// only when the parent is an MDI frame. Without such a frame the flag stays false, so the check is
// repeated on each activation.
void TfrmTestSql::childActivate(int parameter)
{
    Q_UNUSED(parameter);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    notifyMain(UM_BUSY_BEGIN);
    if (m_result->Active()) {
        closeResult();
        actOpenQry->setText(QStringLiteral("Open"));
    }
    notifyMain(UM_BUSY_END);
    QGuiApplication::restoreOverrideCursor();
    // The console fills the main window when it opens.
    if (!m_maximized) {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            frame->showMaximized();
            m_maximized = true;
        }
    }
}

// Closes the result and sends UM_BUSY_END before the base class handles the close.
void TfrmTestSql::closeEvent(QCloseEvent *event)
{
    closeResult();
    notifyMain(UM_BUSY_END);
    KvChildWindow::closeEvent(event);
}
