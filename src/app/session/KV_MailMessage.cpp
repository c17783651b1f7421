/*
 * Checks a mail message and hands it to the desktop's mail program. SendMailMessage first runs
 * PrepareMailMessage. It then prefers xdg-email through the transport's runner, building its
 * arguments and mapping a nonzero exit code to text. Otherwise it falls back to opening a mailto
 * address. DesktopMailTransport fills a transport with the found executable and a runner that
 * waits for the process.
 */
#include "KV_MailMessage.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrlQuery>

namespace {

QString failure(const QString &reason)
{
    return QStringLiteral("Unable to send email message.\n\nReason: %1.").arg(reason);
}

} // namespace

// Checks run in order and stop at the first failure, which returns the copy as filled so far.
// reason is dereferenced at once, so it must not be null.
KvMailMessage PrepareMailMessage(const KvMailMessage &message, QString *reason)
{
    KvMailMessage prepared = message;
    reason->clear();
    // An address of only spaces counts as missing. A usable address is still copied into the name
    // untrimmed.
    if (prepared.recipientAddress.trimmed().isEmpty()) {
        *reason = QStringLiteral("Target email address not specified");
        return prepared;
    }
    if (prepared.recipientName.isEmpty())
        prepared.recipientName = prepared.recipientAddress;
    if (prepared.senderAddress.trimmed().isEmpty()) {
        *reason = QStringLiteral("Sender email address not specified");
        return prepared;
    }
    if (prepared.senderName.isEmpty())
        prepared.senderName = prepared.senderAddress;
    // Empty paths are dropped before the emptiness test, so a list holding only empty strings
    // counts as no attachment.
    prepared.attachments.removeAll(QString());
    if (prepared.body.isEmpty() && prepared.attachments.isEmpty()) {
        *reason = QStringLiteral("Tried to send an empty message (no content or attachment)");
        return prepared;
    }
    if (prepared.subject.isEmpty())
        prepared.subject = QStringLiteral("<Unspecified Subject>");
    if (prepared.body.isEmpty())
        prepared.body = QStringLiteral("Please see the attached file.");
    return prepared;
}

// Options come first and the recipient last; each attachment adds its own "--attach" pair. Names
// and preview are not passed.
QStringList XdgEmailArguments(const KvMailMessage &message)
{
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                          QStringLiteral("--body"), message.body};
    for (const QString &file : message.attachments)
        arguments << QStringLiteral("--attach") << file;
    arguments << message.recipientAddress;
    return arguments;
}

// Only the recipient address, subject and body travel; names, attachments and preview are left
// out.
QUrl MailtoAddress(const KvMailMessage &message)
{
    QUrl address;
    address.setScheme(QStringLiteral("mailto"));
    address.setPath(message.recipientAddress);
    QUrlQuery query;
    const auto encoded = [](const QString &text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    query.addQueryItem(QStringLiteral("subject"), encoded(message.subject));
    query.addQueryItem(QStringLiteral("body"), encoded(message.body));
    address.setQuery(query);
    return address;
}

// Codes 1 to 5 have fixed texts; any other code, such as 7 or -2, gives "Unknown Error Code: "
// with the number.
QString XdgEmailErrorText(int exitCode)
{
    switch (exitCode) {
    case 1:
        return QStringLiteral("Error in command line syntax");
    case 2:
        return QStringLiteral("Attachment not found");
    case 3:
        return QStringLiteral("No mail program found");
    case 4:
        return QStringLiteral("The mail program failed");
    case 5:
        return QStringLiteral("Access denied");
    default:
        return QStringLiteral("Unknown Error Code: %1").arg(exitCode);
    }
}

QString SendMailMessage(const KvMailMessage &message, const KvMailTransport &transport)
{
    QString reason;
    const KvMailMessage prepared = PrepareMailMessage(message, &reason);
    if (!reason.isEmpty())
        return failure(reason);
    // xdg-email is used only when both a path and a runner exist. A nonzero exit code is reported
    // and does not fall back to mailto.
    if (!transport.xdgEmail.isEmpty() && transport.run) {
        const int exitCode = transport.run(transport.xdgEmail, XdgEmailArguments(prepared));
        if (exitCode != 0)
            return failure(QStringLiteral("xdg-email triggered an error (%1)")
                               .arg(XdgEmailErrorText(exitCode)));
        return {};
    }
    // A missing opener and an opener that returns false both end in "No mail program found".
    if (transport.openUrl && transport.openUrl(MailtoAddress(prepared)))
        return {};
    return failure(QStringLiteral("No mail program found"));
}

KvMailTransport DesktopMailTransport(std::function<bool(const QUrl &)> openUrl)
{
    KvMailTransport transport;
    // Empty when xdg-email is not on PATH, which sends SendMailMessage to the opener.
    transport.xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    transport.run = [](const QString &program, const QStringList &arguments) {
        // QProcess::execute blocks until the program exits and returns its exit code: -2 when it
        // cannot start and -1 when it crashes.
        return QProcess::execute(program, arguments);
    };
    transport.openUrl = std::move(openUrl);
    return transport;
}
