// The load and fault test: several users at once against one server of its own.
#include "LoadClient.h"
#include "LoadController.h"

#include "KV_Prompts.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

namespace {
// Nobody sits at a client: what the program would show goes to the client's log, and every
// question is answered "no" (never issue more than a card holds, never discard silently).
class LoggedPrompts final : public Prompts
{
public:
    // Kind and title are dropped; only the text goes to the warning output.
    void message(Kind, const QString &text, const QString &) override
    {
        qWarning("message: %s", qPrintable(text));
    }
    // The offered default answer is ignored: every question gets No.
    Answer ask(const QString &text, int, Answer, const QString &) override
    {
        qWarning("question answered no: %s", qPrintable(text));
        return No;
    }
    // 0 equals QDialog::Rejected, so any dialog a client would open counts as cancelled without
    // being shown.
    int execDialog(QDialog *) override { return 0; }
};

// args still starts with "client", so a valid call has exactly five entries: that word, the shared
// folder, the client's index, the number of clients and the run's seconds. Exit code 2 means wrong
// arguments or an unreadable setup.txt or password file in the folder.
int runClient(const QStringList &args)
{
    // client FOLDER INDEX CLIENTS SECONDS
    if (args.size() != 5)
        return 2;
    const QString folder = args[1];
    KvLoadSetup setup;
    QFile password(folder + QStringLiteral("/password"));
    if (!setup.read(folder + QStringLiteral("/setup.txt")) || !password.open(QIODevice::ReadOnly))
        return 2;
    LoggedPrompts prompts;
    // install hands back the prompts in force, so they can be put back once the client is done.
    Prompts *previous = Prompts::install(&prompts);
    const int index = args[2].toInt();
    int code = 0;
    {
        // The inner block destroys the client before the previous prompts return, so anything it
        // does while closing still meets the logged prompts. The password is the file's whole
        // content as UTF-8, and the account name comes from the index.
        KvLoadClient client(setup, index, args[3].toInt(), LoadUser(index),
                            QString::fromUtf8(password.readAll()));
        // Each client writes its own journal-<index>.txt in the shared folder, and the run's
        // result becomes this process's exit code.
        code = client.run(folder + QStringLiteral("/journal-%1.txt").arg(index),
                          args[4].toInt());
    }
    Prompts::install(previous);
    return code;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The program name is dropped; a first argument "client" makes this process one of the
    // clients, and anything else runs the controller.
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("client"))
        return runClient(args);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Several users at once against one PostgreSQL server of its own (made with korvel-db "
        "in a temporary folder): each client process signs in as its own account and, for the "
        "time given, receives wares, issues them to installation places, fills delivery "
        "applications and turns some into receipts, makes month acts with their materials and "
        "gathers them into summary acts, deletes documents and recomputes card stock, through "
        "the engine operations the windows call. Midway the server is stopped in immediate "
        "mode and started again, and one client's connection is ended; the clients sign in "
        "again and go on. At the end every invariant is checked from the database and the "
        "clients' journals: one line each and \"N passed, N failed\"; the exit code is 0 "
        "only when all hold.\n\n"
        "The small run (CTest load_fault): 4 clients, 60 s. The big run by hand:\n"
        "  korvel_load --clients 8 --seconds 300"));
    parser.addHelpOption();
    QCommandLineOption clients(QStringLiteral("clients"), QStringLiteral("Client processes."),
                               QStringLiteral("N"), QStringLiteral("4"));
    QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("How long they work."),
                               QStringLiteral("S"), QStringLiteral("60"));
    QCommandLineOption restartAt(QStringLiteral("restart-at"),
                                 QStringLiteral("Part of the run after which the server is "
                                                "restarted in immediate mode (negative: never)."),
                                 QStringLiteral("F"), QStringLiteral("0.35"));
    QCommandLineOption killAt(QStringLiteral("kill-at"),
                              QStringLiteral("Part of the run after which one client's "
                                             "connection is ended (negative: never)."),
                              QStringLiteral("F"), QStringLiteral("0.65"));
    QCommandLineOption keep(QStringLiteral("keep"),
                            QStringLiteral("Work in this folder and keep the cluster, the "
                                           "journals and the clients' logs."),
                            QStringLiteral("DIR"));
    // The defaults KORVEL_DB_TOOL and KORVEL_STORED_VALUES are macros fixed when the program is
    // built.
    QCommandLineOption korvelDb(QStringLiteral("korvel-db"),
                                QStringLiteral("The database tool."), QStringLiteral("FILE"),
                                QStringLiteral(KORVEL_DB_TOOL));
    QCommandLineOption storedValues(QStringLiteral("stored-values"),
                                    QStringLiteral("The stored-value checks."),
                                    QStringLiteral("FILE"), QStringLiteral(KORVEL_STORED_VALUES));
    parser.addOptions({clients, seconds, restartAt, killAt, keep, korvelDb, storedValues});
    parser.process(app);

    KvLoadOptions options;
    // Fewer than two clients, or a non-numeric value (toInt gives 0), becomes 2, and the seconds
    // never go below 5. The restart and kill fractions are passed on as given, so a negative value
    // reaches the controller unchanged.
    options.clients = qMax(2, parser.value(clients).toInt());
    options.seconds = qMax(5, parser.value(seconds).toInt());
    options.restartAt = parser.value(restartAt).toDouble();
    options.killAt = parser.value(killAt).toDouble();
    options.keep = parser.value(keep);
    options.korvelDb = parser.value(korvelDb);
    options.storedValues = parser.value(storedValues);
    QTextStream out(stdout);
    KvLoadController controller(options, out);
    // The controller gets this executable's own path; the "client" branch at the top is how this
    // same program runs as a client.
    return controller.run(QCoreApplication::applicationFilePath());
}
