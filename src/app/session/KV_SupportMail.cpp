/*
 * Builds messages to support. The body formats wrap a comment, error text and an optional trace in
 * bracketed sections joined by CRLF. BugReportMessage and TipMessage differ only in recipient name
 * and subject prefix, and both pass through supportMessage. supportMessage fixes the support
 * address and appends the program version to the subject.
 */
#include "KV_SupportMail.h"

#include "ProgramVersion.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

KvMailMessage supportMessage(const QString &recipientName, const QString &subject,
                             const QString &senderName, const QString &senderAddress,
                             const QString &body, const QStringList &attachments, bool preview)
{
    KvMailMessage message;
    message.recipientName = recipientName;
    message.recipientAddress = KvSupport::SupportAddress();
    message.senderName = senderName;
    message.senderAddress = senderAddress;
    // The prefixes end with a space, so the version follows after a gap, as in "[BUG] korvel "
    // plus the version.
    message.subject = subject + GetProgramVersion();
    message.body = body;
    message.attachments = attachments;
    message.preview = preview;
    return message;
}

} // namespace

namespace KvSupport {

QString MakerSite()
{
    return QStringLiteral("https://korvel.tervalon.example");
}

QString SupportAddress()
{
    return QStringLiteral("support@korvel.tervalon.example");
}

QString PlaceholderSenderName()
{
    return QStringLiteral("Пользователь");
}

QString PlaceholderSenderAddress()
{
    return QStringLiteral("user@example.com");
}

// Example: comment "x", error "y" and no trace give "[comment]", "x", "[/comment]", "[bug]", "y",
// "[/bug]", joined by CRLF with none at the end. A null trace leaves the trace section out.
QString BugReportBody(const QString &comment, const QString &errorText, const QStringList *trace)
{
    QString body = QStringLiteral("[comment]") + CrLf + comment + CrLf + QStringLiteral("[/comment]")
                   + CrLf + QStringLiteral("[bug]") + CrLf + errorText + CrLf
                   + QStringLiteral("[/bug]");
    // Each trace line ends with CRLF, and one more CRLF comes before the closing tag. An empty but
    // non-null list still gives an empty section.
    if (trace) {
        body += CrLf + QStringLiteral("[trace]") + CrLf;
        for (const QString &line : *trace)
            body += line + CrLf;
        body += CrLf + QStringLiteral("[/trace]") + CrLf;
    }
    return body;
}

QString TipBody(const QString &comment)
{
    return QStringLiteral("[tip]") + CrLf + comment + CrLf + QStringLiteral("[/tip]");
}

KvMailMessage BugReportMessage(const QString &senderName, const QString &senderAddress,
                               const QString &body, const QStringList &attachments, bool preview)
{
    return supportMessage(QStringLiteral("korvel-bug"), QStringLiteral("[BUG] korvel "),
                          senderName, senderAddress, body, attachments, preview);
}

KvMailMessage TipMessage(const QString &senderName, const QString &senderAddress,
                         const QString &body, const QStringList &attachments, bool preview)
{
    return supportMessage(QStringLiteral("korvel-tip"), QStringLiteral("[TIP] korvel "),
                          senderName, senderAddress, body, attachments, preview);
}

} // namespace KvSupport
