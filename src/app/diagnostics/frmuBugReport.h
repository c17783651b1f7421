#pragma once

#include "KV_MailMessage.h"

#include <QDialog>

class KvSession;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The two mail windows to the maker: the problem report ("Отчет о проблеме", with the error
// text, the recent event log and the program's log file) and the suggestion window. Sending
// hands the message to the user's mail program through the transport.
class TfrmBugReport : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Bug, Tip };

    // session: whose event log and log file a problem report carries; may be null.
    TfrmBugReport(Kind kind, const QString &errorText, KvSession *session,
                  KvMailTransport transport, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // Adds a further error to the report's error text (an error raised while it is open).
    void AddErrorText(const QString &text);
    // Builds the body into the comment field and sends; closes with Accepted when sent,
    // otherwise shows why and stays open.
    void SendExecute();
    QString lastMailError() const { return m_lastError; }
    QString errorText() const { return m_errorText; }

private:
    QLabel *header(const QString &text);

    Kind m_kind;
    KvSession *m_session;
    KvMailTransport m_transport;
    QString m_errorText; // as given: the text field shows line breaks its own way
    QPlainTextEdit *memoErrors = nullptr;
    QLineEdit *edtSenderName;
    QLineEdit *edtSenderAddr;
    QPlainTextEdit *memoMsgContent;
    QLineEdit *edtAttachment;
    QPushButton *btnAttachment;
    QCheckBox *chkPreview;
    QPushButton *btnSend;
    QPushButton *btnCancel;
    QString m_lastError;
};

// The problem-report window, modal, centred on the main window; at most one is open: a
// report raised while one is open is added to its error text. True when the report was sent.
bool ShowBugReportWindow(const QString &errorText);
// The suggestion window, modal; true when sent.
bool ShowSendTip();
