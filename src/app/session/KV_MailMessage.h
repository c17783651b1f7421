#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// One message to the maker, handed to the user's own mail program.
struct KvMailMessage
{
    QString recipientName;
    QString recipientAddress;
    QString senderName;
    QString senderAddress;
    QString subject;
    QString body;
    QStringList attachments; // whole files
    // Whether the mail program shows the message before sending. The desktop's composer
    // always shows it: the user sends it from there.
    bool preview = true;
};

// How a message leaves the program: the desktop's "xdg-email" command when it is installed
// (attachments included), else a "mailto:" address opened by the desktop (subject and body
// only). Tests give their own runner and opener, so nothing is sent.
struct KvMailTransport
{
    QString xdgEmail; // full path of xdg-email; empty: not installed
    std::function<int(const QString &program, const QStringList &arguments)> run;
    std::function<bool(const QUrl &address)> openUrl;
};

// The message after the checks of sending: display names default to the addresses, an
// empty subject becomes "<Unspecified Subject>", an empty body with an attachment becomes
// "Please see the attached file.". Empty reason when it may be sent, else why not:
// "Target email address not specified", "Sender email address not specified", "Tried to send
// an empty message (no content or attachment)".
KvMailMessage PrepareMailMessage(const KvMailMessage &message, QString *reason);

// The arguments of xdg-email for a prepared message.
QStringList XdgEmailArguments(const KvMailMessage &message);
// The mailto: address of a prepared message (attachments cannot travel in it).
QUrl MailtoAddress(const KvMailMessage &message);
// What an exit code of xdg-email means.
QString XdgEmailErrorText(int exitCode);

// Sends the message through the transport. Empty on success, else the error the user sees:
// "Unable to send email message.\n\nReason: <reason>.".
QString SendMailMessage(const KvMailMessage &message, const KvMailTransport &transport);

// The transport of this desktop: xdg-email found on PATH, run and waited for; the opener
// is given by the caller that has a desktop (a program without one passes none).
KvMailTransport DesktopMailTransport(std::function<bool(const QUrl &)> openUrl);
