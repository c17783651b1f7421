#pragma once

#include "KV_MailMessage.h"

#include <QString>
#include <QStringList>

// The maker's addresses and the messages of the problem-report and suggestion windows.
namespace KvSupport {

// Installation values: the maker's site, the support mailbox and the sender fields' initial
// text.
QString MakerSite();
QString SupportAddress();
QString PlaceholderSenderName();
QString PlaceholderSenderAddress();

// "[comment]...[/comment]" and "[bug]...[/bug]", lines ended by CR LF; with a trace (the
// event log's lines, newest first) a "[trace]" block follows.
QString BugReportBody(const QString &comment, const QString &errorText,
                      const QStringList *trace);
// "[tip]...[/tip]".
QString TipBody(const QString &comment);

// The messages as sent: to "korvel-bug" / "korvel-tip" at the support address, subject
// "[BUG] korvel <version>" / "[TIP] korvel <version>".
KvMailMessage BugReportMessage(const QString &senderName, const QString &senderAddress,
                               const QString &body, const QStringList &attachments,
                               bool preview);
KvMailMessage TipMessage(const QString &senderName, const QString &senderAddress,
                         const QString &body, const QStringList &attachments, bool preview);

} // namespace KvSupport
