/*
 * Runs "korvel print" with no one at the screen. The arguments are parsed into a PrintRequest and
 * checked. The connection name is matched against the .udl files, the output folder is checked and
 * a password is obtained. CommandLinePrompts is then installed so no question or dialog waits for
 * an answer. The login takes its credentials from a callback. The PDF is written to a ".part" file
 * and renamed onto the output. Store orders, invoices, applications and acts go through their
 * window's report preparation, protocols through the quality-control data, and the two reports
 * through the stock-report exports.
 */
#include "PrintCommand.h"

#include "AppVars.h"
#include "InQualityCtrlRules.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KV_Report.h"
#include "KV_db.h"
#include "StockReportWindows.h"
#include "UdlFile.h"
#include "dmuDM.h"
#include "dmuInQualityCtrl.h"
#include "dmuMainCfg.h"
#include "dmuRDM.h"
#include "frmuCommonWorkAct.h"
#include "frmuConstrObjInvoice.h"
#include "frmuDeliveryApplication.h"
#include "frmuInQualityCtrl.h"
#include "frmuMonthWorkAct.h"
#include "frmuStoreOrder.h"
#include "uPeriodActions.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <memory>
#include <termios.h>
#include <unistd.h>

namespace {

// The values --doc accepts; ParsePrintArguments checks membership and lists them joined by '|' in
// its error. Every kind but "protocol" has a window in documentWindow, and print() sends
// "protocol" to printProtocol before that lookup.
const QStringList DocKinds{QStringLiteral("storeorder"), QStringLiteral("invoice"),
                           QStringLiteral("application"), QStringLiteral("monthact"),
                           QStringLiteral("summaryact"), QStringLiteral("protocol")};
// The values --report accepts; print() tests the same two strings again to choose between the
// balance export and the stock-book export.
const QStringList ReportKinds{QStringLiteral("balance"), QStringLiteral("stockbook")};

void errorLine(const QString &text)
{
    // One line: the reasons the program gives may run over several.
    QString line = text.simplified();
    // simplified() turns line breaks and runs of spaces into single spaces, so "a\n  b" is written
    // as "a b". The "korvel print: " prefix marks the line as the command's own.
    QTextStream(stderr) << "korvel print: " << line << "\n";
}

// Nobody is there to answer: messages are kept (the first error explains a failure),
// questions answered "no", dialogs cancelled.
class CommandLinePrompts : public Prompts
{
public:
    // Only the first error or warning is kept, and information messages are dropped.
    // RunPrintCommand uses this text only when the printing step left no reason of its own.
    void message(Kind kind, const QString &text, const QString &) override
    {
        if ((kind == Kind::Error || kind == Kind::Warning) && m_first.isEmpty())
            m_first = text;
    }
    // Answers No whenever the question offers a No button, otherwise Cancel, so the answer is
    // never a yes.
    Answer ask(const QString &, int buttons, Answer, const QString &) override
    {
        return (buttons & No) ? No : Cancel;
    }
    // The dialog is not run; it reports Rejected as a user's cancel would. ShowAbout goes through
    // this as well.
    int execDialog(QDialog *) override { return QDialog::Rejected; }
    QString first() const { return m_first; }

private:
    QString m_first;
};

// KORVEL_PASSWORD, or a line typed on the terminal without echo; null when neither is there.
QString readPassword(const QString &user)
{
    if (qEnvironmentVariableIsSet("KORVEL_PASSWORD"))
        return qEnvironmentVariable("KORVEL_PASSWORD");
    // The controlling terminal is opened directly, so prompt and answer use it even when standard
    // input or output is redirected. With no terminal the result is null.
    FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return {};
    const int fd = fileno(tty);
    termios saved{};
    // tcgetattr fails when the file is not a terminal; echo is then left as it is and the line is
    // read anyway.
    const bool terminal = tcgetattr(fd, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards input typed before the prompt, so nothing typed earlier becomes
        // part of the password.
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::fprintf(tty, "Пароль %s: ", user.toLocal8Bit().constData());
    std::fflush(tty);
    // fgets reads at most 1023 bytes of the line into this zeroed buffer.
    char buffer[1024] = {};
    const bool read = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    if (terminal)
        tcsetattr(fd, TCSAFLUSH, &saved);
    // Echo was off, so the user's Enter printed nothing; this newline moves the terminal to the
    // next line.
    std::fputs("\n", tty);
    std::fclose(tty);
    // End of input gives null, which RunPrintCommand reports as no password. An empty line gives
    // an empty, non-null string, which goes on to the login.
    if (!read)
        return {};
    QString password = QString::fromLocal8Bit(buffer);
    // Only trailing CR and LF are removed, so "secret\r\n" becomes "secret"; spaces stay part of
    // the password.
    while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    return password;
}

// The document of the window: all periods listed, the document found and shown, its report
// prepared as "Печать" does and written.
bool printDocument(TfrmDocWindow &window, qint64 id, const QString &output, QString *error)
{
    window.periodActions()->SetPeriodKind(0);
    if (!window.LocateDocument(id)) {
        *error = QStringLiteral("документа с кодом %1 нет").arg(id);
        return false;
    }
    window.ShowDocument();
    TKV_Report report;
    // Either step may fail, and both report through the report's LastErrorMessage. That text may
    // be empty, in which case RunPrintCommand falls back to the first prompt message.
    if (!window.PrepareReport(report) || !report.ExportToPdf(output, false)) {
        *error = report.LastErrorMessage();
        return false;
    }
    return true;
}

// Each window is built on the session. Any other kind, "protocol" included, gives null.
std::unique_ptr<TfrmDocWindow> documentWindow(const QString &kind, KvSession &session)
{
    if (kind == QLatin1String("storeorder"))
        return std::make_unique<TfrmStoreOrder>(session);
    if (kind == QLatin1String("invoice"))
        return std::make_unique<TfrmConstrObjInvoice>(session);
    if (kind == QLatin1String("application"))
        return std::make_unique<TfrmDeliveryApplication>(session);
    if (kind == QLatin1String("monthact"))
        return std::make_unique<TfrmMonthWorkAct>(session);
    if (kind == QLatin1String("summaryact"))
        return std::make_unique<TfrmCommonWorkAct>(session);
    return nullptr;
}

// A quality-control protocol by its key, printed as its preview is (by its store-order item).
bool printProtocol(KvSession &session, qint64 id, const QString &output, QString *error)
{
    // The protocol key is turned into the key of its store-order item. No such row (null) and an
    // item that cannot be read give the same "no protocol" reason.
    const QVariant item = session.selectValue(
        QStringLiteral("select StoreOrderItem_Id from ZOLT.InQualityCtrl where InQualityCtrl_Id = ?"),
        {id});
    QualityItem quality;
    if (item.isNull() || !ReadQualityItem(session, item, quality)) {
        *error = QStringLiteral("протокола с кодом %1 нет").arg(id);
        return false;
    }
    TdmInQualityCtrl data(session);
    TKV_Report report;
    // && stops at the first failing step, so a failed OpenForItem skips preparation and export.
    // CloseAll runs in either case once the item was read.
    const bool done = data.OpenForItem(quality) && PrepareQualityReport(report, data) &&
                      report.ExportToPdf(output, false);
    if (!done)
        *error = report.LastErrorMessage();
    data.CloseAll();
    return done;
}

bool print(const PrintRequest &r, KvSession &session, QString *error)
{
    // A report is chosen first, then "protocol", then the window kinds. ParsePrintArguments has
    // ensured that exactly one of doc and report is set.
    if (r.report == QLatin1String("balance") || r.report == QLatin1String("stockbook")) {
        // The YYYY-MM text gets day 01. The balance takes the last day of that month, the stock
        // book its first day.
        const QDate month = QDate::fromString(r.month + QStringLiteral("-01"), Qt::ISODate);
        return r.report == QLatin1String("balance")
                   ? ExportBalanceMovement(session, LastDayOfMonth(month), r.output, error)
                   : ExportMonthMovement(session, month, r.output, error);
    }
    if (r.doc == QLatin1String("protocol"))
        return printProtocol(session, r.id, r.output, error);
    const std::unique_ptr<TfrmDocWindow> window = documentWindow(r.doc, session);
    const bool done = printDocument(*window, r.id, r.output, error);
    // The window is owned here; its data sets are closed after printing whether or not it
    // succeeded.
    window->CloseDataSets();
    return done;
}

} // namespace

bool ParsePrintArguments(const QStringList &arguments, PrintRequest *r, QString *error)
{
    // Options come as name/value pairs in any order. A repeated option keeps its last value, and
    // the pointers write straight into *r.
    const QHash<QString, QString *> options{
        {QStringLiteral("--connection"), &r->connection},
        {QStringLiteral("--user"), &r->user},
        {QStringLiteral("--connections"), &r->connections},
        {QStringLiteral("--doc"), &r->doc},
        {QStringLiteral("--report"), &r->report},
        {QStringLiteral("--month"), &r->month},
        {QStringLiteral("--output"), &r->output}};
    QString id;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // --id goes into a local string, because it is parsed and checked only when --doc is given
        // and rejected with --report.
        QString *value = arg == QLatin1String("--id") ? &id : options.value(arg);
        if (!value) {
            *error = arg.startsWith(QLatin1String("--password"))
                         ? QStringLiteral("пароль не передается в командной строке: "
                                          "задайте KORVEL_PASSWORD или введите его на терминале")
                         : QStringLiteral("неизвестный параметр %1").arg(arg);
            return false;
        }
        // The value is the next argument taken as it is, even when it starts with "--". For
        // example, "--user --doc" sets the user to "--doc".
        if (i + 1 >= arguments.size()) {
            *error = QStringLiteral("у параметра %1 нет значения").arg(arg);
            return false;
        }
        *value = arguments.at(++i);
    }
    const auto missing = [error](const char *option) {
        *error = QStringLiteral("не задан параметр %1").arg(QLatin1String(option));
        return false;
    };
    if (r->connection.isEmpty())
        return missing("--connection");
    if (r->user.isEmpty())
        return missing("--user");
    if (r->output.isEmpty())
        return missing("--output");
    // Both given and both missing fail alike, so exactly one of --doc and --report passes.
    if (r->doc.isEmpty() == r->report.isEmpty()) {
        *error = QStringLiteral("задайте --doc и --id или --report и --month");
        return false;
    }
    if (!r->doc.isEmpty()) {
        if (!DocKinds.contains(r->doc)) {
            *error = QStringLiteral("неизвестный документ %1 (%2)")
                         .arg(r->doc, DocKinds.join(QLatin1Char('|')));
            return false;
        }
        bool ok = false;
        // The parse runs before the emptiness check, but an empty id is reported as missing. "--id
        // 0" and "--id -5" fail the range, and "--id 12x" fails the parse, all with the same "not
        // a number" reason.
        r->id = id.toLongLong(&ok);
        if (id.isEmpty())
            return missing("--id");
        if (!ok || r->id <= 0) {
            *error = QStringLiteral("код документа %1 не число").arg(id);
            return false;
        }
        if (!r->month.isEmpty()) {
            *error = QStringLiteral("--month задается только с --report");
            return false;
        }
        return true;
    }
    if (!ReportKinds.contains(r->report)) {
        *error = QStringLiteral("неизвестный отчет %1 (%2)")
                     .arg(r->report, ReportKinds.join(QLatin1Char('|')));
        return false;
    }
    if (!id.isEmpty()) {
        *error = QStringLiteral("--id задается только с --doc");
        return false;
    }
    if (r->month.isEmpty())
        return missing("--month");
    // The length must be 7, so a one-digit month such as "YYYY-3" fails. A two-digit month above
    // 12 fails the date check on its first day.
    if (r->month.size() != 7 ||
        !QDate::fromString(r->month + QStringLiteral("-01"), Qt::ISODate).isValid()) {
        *error = QStringLiteral("месяц %1 не в виде ГГГГ-ММ").arg(r->month);
        return false;
    }
    return true;
}

void QuietQtNotes()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        // Debug, info and warning messages are dropped. A fatal message is written and still ends
        // the program, as Qt does after any handler returns.
        if (type == QtCriticalMsg || type == QtFatalMsg)
            QTextStream(stderr) << text << "\n";
    });
}

int RunPrintCommand(const QStringList &arguments)
{
    PrintRequest request;
    QString error;
    if (!ParsePrintArguments(arguments, &request, &error)) {
        errorLine(error);
        // Exit code 2 marks a bad command line or a missing password; every later failure gives 1.
        return 2;
    }
    InitAppVars(QCoreApplication::applicationDirPath());
    // The folder is overridden only after InitAppVars has run, so the one given on the command
    // line wins. It is made absolute and ends in '/', the form the lookup and the error message
    // use.
    if (!request.connections.isEmpty())
        ConnectionsPath = QDir(request.connections).absolutePath() + QLatin1Char('/');
    const QStringList offered = Udl::databaseNames(ConnectionsPath);
    // The name is compared without case, so "Main" matches a connection listed as "main".
    if (!offered.contains(request.connection, Qt::CaseInsensitive)) {
        errorLine(QStringLiteral("подключения %1 нет (файлы .udl в %2)")
                      .arg(request.connection, ConnectionsPath));
        return 1;
    }
    const QFileInfo output(request.output);
    // Only the folder must exist; the file itself may be new.
    if (!output.absoluteDir().exists()) {
        errorLine(QStringLiteral("папки %1 нет").arg(output.absolutePath()));
        return 1;
    }
    // The password is read after the cheaper checks, so no one is asked for it when the command
    // would fail anyway.
    const QString password = readPassword(request.user);
    if (password.isNull()) {
        errorLine(QStringLiteral("пароль не задан: задайте KORVEL_PASSWORD или запустите "
                                 "команду на терминале"));
        return 2;
    }

    CommandLinePrompts prompts;
    // The previous prompts come back after the block. By then dm and dmr have been destroyed, so
    // anything they report while closing still reaches the command-line prompts.
    Prompts *previous = Prompts::install(&prompts);
    int result = 1;
    {
        TDMR dmr;
        TDM dm(&dmr);
        // The credentials dialog is replaced by a callback that fills user, password and
        // connection from the request and accepts, so Login asks nobody.
        dm.setCredentialsDialog([&](TDM::Credentials &c, const QStringList &) {
            c = {request.user, password, request.connection};
            return true;
        });
        if (!dm.Login()) {
            const QString why = dm.LastLoginFailure();
            errorLine(QStringLiteral("не удалось войти в %1 как %2%3")
                          .arg(request.connection, request.user,
                               why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        } else {
            // The working configuration as it is saved (the firm's name and details).
            dm.cdsMainCFG()->Open();
            // Written beside the file first: a failure leaves a file of that name as it was.
            const QString part = output.absoluteFilePath() + QStringLiteral(".part");
            // A copy points at the ".part" file, while request.output keeps the real name for the
            // rename and the messages.
            PrintRequest into = request;
            into.output = part;
            const bool printed = print(into, dmr.session(), &error);
            // QFile::rename does not overwrite, so an existing output is removed first. If the
            // removal or the rename fails, result stays 1 and the part file is deleted.
            if (printed && (!QFile::exists(request.output) || QFile::remove(request.output)) &&
                QFile::rename(part, request.output)) {
                result = 0;
            } else {
                // A print that succeeded but could not be moved into place gets its own reason,
                // replacing whatever print left in error.
                if (printed)
                    error = QStringLiteral("файл не удалось записать");
                QFile::remove(part);
                // print may fail without a reason; the first error or warning shown through the
                // prompts is used then, and if there was none, the program's log is named.
                if (error.isEmpty())
                    error = prompts.first();
                errorLine(QStringLiteral("%1 не напечатан: %2")
                              .arg(request.output,
                                   error.isEmpty() ? QStringLiteral("причина в журнале программы")
                                                   : error));
            }
            // LogOut is called only on the branch where Login succeeded.
            dm.LogOut();
        }
    }
    Prompts::install(previous);
    return result;
}

QString ProgramUsage()
{
    return QStringLiteral(
        "Корвель: учет склада, товаров и работ на объектах строительства.\n"
        "\n"
        "  korvel [-debug] [-design]\n"
        "      программа с окнами\n"
        "  korvel print --connection ИМЯ --user ИМЯ --doc ДОКУМЕНТ --id КОД --output ФАЙЛ.pdf\n"
        "  korvel print --connection ИМЯ --user ИМЯ --report ОТЧЕТ --month ГГГГ-ММ "
        "--output ФАЙЛ.pdf\n"
        "      документ или отчет в PDF без окна, как его печатает просмотр:\n"
        "      ДОКУМЕНТ storeorder (приходный ордер), invoice (накладная), application\n"
        "      (заявка), monthact (месячный акт), summaryact (сводный акт), protocol\n"
        "      (протокол входного контроля); ОТЧЕТ balance (обороты), stockbook (книга\n"
        "      учета товаров). ИМЯ подключения - база данных окна входа (файл ИМЯ.udl);\n"
        "      --connections ПАПКА берет файлы подключения из этой папки. Пароль берется\n"
        "      из KORVEL_PASSWORD или спрашивается на терминале.\n"
        "  korvel --help\n"
        "      эта справка\n");
}
