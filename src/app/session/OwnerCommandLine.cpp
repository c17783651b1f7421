/*
 * Reads the connection options of the administrator programs and gives those programs shared
 * output streams and a usage message. ParseOwnerCommandLine starts from the environment and lets
 * options override it. It passes every other argument through, in order, for the program's own
 * parsing. It reads the password last, so that a password file wins over PGPASSWORD.
 */
#include "OwnerCommandLine.h"

#include <QFile>

bool ParseOwnerCommandLine(const QStringList &arguments, OwnerCommandLine *out, QString *error)
{
    out->params.host = qEnvironmentVariable("PGHOST");
    // Gives 0 when PGPORT is unset or not a number.
    out->params.port = qEnvironmentVariableIntValue("PGPORT");
    out->params.database = qEnvironmentVariable("PGDATABASE", QStringLiteral("korvel"));
    QString passwordFile;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // Only these exact spellings are options; a form such as "--host=x" is not one and goes to
        // rest.
        const bool option = arg == QLatin1String("-h") || arg == QLatin1String("--host") ||
                            arg == QLatin1String("-p") || arg == QLatin1String("--port") ||
                            arg == QLatin1String("-d") || arg == QLatin1String("--dbname") ||
                            arg == QLatin1String("--password-file");
        if (!option) {
            out->rest << arg;
            continue;
        }
        // The option is the last argument; missingValue lets the caller print the usage instead of
        // only the error.
        if (i + 1 >= arguments.size()) {
            out->missingValue = true;
            *error = arg + QStringLiteral(" needs a value");
            return false;
        }
        // ++i consumes the value so that it is not examined as an option; "-d -h" sets the
        // database to "-h".
        const QString value = arguments.at(++i);
        if (arg == QLatin1String("-h") || arg == QLatin1String("--host"))
            out->params.host = value;
        else if (arg == QLatin1String("-p") || arg == QLatin1String("--port"))
            out->params.port = value.toInt();
        else if (arg == QLatin1String("-d") || arg == QLatin1String("--dbname"))
            out->params.database = value;
        else
            passwordFile = value;
    }
    out->password = qEnvironmentVariable("PGPASSWORD");
    if (!passwordFile.isEmpty()) {
        QFile file(passwordFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the password file ") + passwordFile;
            return false;
        }
        // Only the first line is used, trimmed, so a trailing newline or spaces are not part of
        // the password.
        out->password = QString::fromUtf8(file.readLine()).trimmed();
    }
    if (out->password.isEmpty()) {
        *error = QStringLiteral("the owner's password is missing (--password-file or PGPASSWORD)");
        return false;
    }
    return true;
}

QTextStream &OwnerOut()
{
    // A function-local static: one stream per output, created on first use and shared by every
    // caller, so output from different parts stays in one buffer and in order.
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &OwnerErr()
{
    static QTextStream stream(stderr);
    return stream;
}

int OwnerUsage(const char *program, const char *ownOptions)
{
    OwnerErr() << "usage: " << program << " [-h HOST] [-p PORT] [-d DATABASE] "
               << "[--password-file FILE]" << ownOptions << "\n"
               << "  the owner's password comes from FILE or PGPASSWORD\n";
    // Flushed at once, because the stream buffers and the program is about to exit with status 2.
    OwnerErr().flush();
    return 2;
}
