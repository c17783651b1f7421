/*
 * Builds and runs the two mail windows: a problem report that carries the error text, the
 * session's event log and its log file, and a suggestion window that carries only the user's
 * comment. The constructor lays out one form for both kinds and adds the read-only error box only
 * for a problem report. SendExecute turns the comment into a message body through KvSupport,
 * writes that body back into the comment field and hands the message to the transport.
 * ShowBugReportWindow keeps a guarded pointer to the open report, so an error raised during its
 * modal run is appended to it instead of opening a second window. Both show functions build the
 * dialog on the stack, centre it on the registered host window and run it through Prompts.
 */
#include "frmuBugReport.h"

#include "KV_FileDialog.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KV_SupportMail.h"
#include "KV_db.h"
#include "KvWindowRegistry.h"
#include "dmuRDM.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Points at a report only while ShowBugReportWindow is inside its modal run. Being a QPointer, it
// also reads null once that dialog is destroyed.
QPointer<TfrmBugReport> openReport;

// The buddy ties the label to its field, so a mnemonic in the label text would move focus to that
// field.
QLabel *fieldLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// Null when there is no DMR. A problem report then carries neither the event log nor the log file,
// because SendExecute checks m_session before using either.
KvSession *programSession()
{
    return DMR ? &DMR->session() : nullptr;
}

// Does nothing when the host is missing or is not a widget. Example: a host centred at (800,450)
// and a 560×600 report, whose rect centre is (279,299), move the report to (521,151).
void centreOnMain(QWidget *window)
{
    if (auto *main = qobject_cast<QWidget *>(KvWindowRegistry::host())) {
        window->adjustSize();
        window->move(main->geometry().center() - window->rect().center());
    }
}

} // namespace

// The sender fields start out holding KvSupport's placeholder values as real text, not as hint
// text. SendExecute therefore passes those values on unless the user edits them.
TfrmBugReport::TfrmBugReport(Kind kind, const QString &errorText, KvSession *session,
                             KvMailTransport transport, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_session(session)
    , m_transport(std::move(transport))
    , m_errorText(errorText)
    , edtSenderName(new QLineEdit(KvSupport::PlaceholderSenderName(), this))
    , edtSenderAddr(new QLineEdit(KvSupport::PlaceholderSenderAddress(), this))
    , memoMsgContent(new QPlainTextEdit(this))
    , edtAttachment(new QLineEdit(this))
    , btnAttachment(new QPushButton(QStringLiteral("..."), this))
    , chkPreview(new QCheckBox(QStringLiteral("Просмотр сообщения перед отправкой"), this))
    , btnSend(new QPushButton(QStringLiteral("Отправить"), this))
    , btnCancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    // This one flag chooses the object name, the title, the header text, whether the error box
    // exists, the wording of the explanation and the window height.
    const bool bug = kind == Kind::Bug;
    setObjectName(bug ? QStringLiteral("frmBugReport") : QStringLiteral("frmSendTip"));
    setWindowTitle(bug ? QStringLiteral("Отчет о проблеме")
                       : QStringLiteral("Рекомендации по улучшению программы и требуемой "
                                        "функциональности"));
    edtSenderName->setObjectName(QStringLiteral("edtSenderName"));
    edtSenderAddr->setObjectName(QStringLiteral("edtSenderAddr"));
    memoMsgContent->setObjectName(QStringLiteral("memoMsgContent"));
    edtAttachment->setObjectName(QStringLiteral("edtAttachment"));
    btnAttachment->setObjectName(QStringLiteral("btnAttachment"));
    btnAttachment->setToolTip(QStringLiteral("Выбрать файл приложения (например скриншот)"));
    // Stops the picker button from becoming the default button when it takes focus, so Enter does
    // not open the file dialog.
    btnAttachment->setAutoDefault(false);
    chkPreview->setObjectName(QStringLiteral("chkPreview"));
    chkPreview->setChecked(true);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnSend->setToolTip(QStringLiteral("Отправить сообщение об ошибке разработчикам"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *layout = new QVBoxLayout(this);
    if (bug) {
        layout->addWidget(header(QStringLiteral(
            "В системе произошла ошибка.\nВы можете выслать информацию об ошибке "
            "разработчикам, что позволит оперативно устранить возникшие проблемы")));
        // Created only for a problem report. AddErrorText relies on this field staying null in the
        // suggestion window.
        memoErrors = new QPlainTextEdit(this);
        memoErrors->setObjectName(QStringLiteral("memoErrors"));
        memoErrors->setReadOnly(true);
        memoErrors->setFixedHeight(90);
        memoErrors->clear();
        memoErrors->setPlainText(errorText);
        layout->addWidget(fieldLabel(QStringLiteral("Информация об ошибке:"), memoErrors, this));
        layout->addWidget(memoErrors);
    } else {
        layout->addWidget(header(QStringLiteral(
            "Вы можете выслать  рекомендации разработчикам по улучшению работы программы\n"
            "или любые замечания по требуемой функциональности, что позволит сделать "
            "программу еще лучше и удобнее.\nСпасибо.")));
    }

    auto *sender = new QGridLayout;
    sender->addWidget(fieldLabel(QStringLiteral("Имя:"), edtSenderName, this), 0, 0);
    sender->addWidget(edtSenderName, 0, 1);
    sender->addWidget(fieldLabel(QStringLiteral("E-mail:"), edtSenderAddr, this), 1, 0);
    sender->addWidget(edtSenderAddr, 1, 1);
    layout->addLayout(sender);
    // %1 is filled with an ending about a problem or about a request, to match the window's kind.
    auto *explanation = new QLabel(
        QStringLiteral("Вы можете ввести вашу контактную информацию (Имя, e-mail) и мы "
                       "проинформируем вас %1\nНикакой приватной информации не передается в "
                       "письме. Вы можете просмотреть передаваемый текст сообщения выбрав "
                       "галочку \"Просмотр сообщения перед отправкой\"")
            .arg(bug ? QStringLiteral("о статусе данной проблемы.")
                     : QStringLiteral("о статусе данного запроса.")),
        this);
    explanation->setObjectName(QStringLiteral("lblExplanation"));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    layout->addWidget(fieldLabel(QStringLiteral("Комментарий:"), memoMsgContent, this));
    // A stretch of 1 gives the comment area all the spare height of the fixed-size window.
    layout->addWidget(memoMsgContent, 1);

    auto *attachment = new QHBoxLayout;
    attachment->addWidget(fieldLabel(QStringLiteral("Приложение:"), edtAttachment, this));
    attachment->addWidget(edtAttachment, 1);
    attachment->addWidget(btnAttachment);
    layout->addLayout(attachment);
    layout->addWidget(chkPreview);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSend);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Accepts a single existing file. Cancelling, or a dialog with no selection, leaves the
    // current attachment text as it is.
    connect(btnAttachment, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, QStringLiteral("Choose Attachment File"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        UseRussianFileDialog(dialog);
        if (Prompts::current().execDialog(&dialog) == QDialog::Accepted &&
            !dialog.selectedFiles().isEmpty())
            edtAttachment->setText(dialog.selectedFiles().constFirst());
    });
    connect(btnSend, &QPushButton::clicked, this, &TfrmBugReport::SendExecute);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The problem report is 100 pixels taller, which makes room for the error box.
    setFixedSize(560, bug ? 600 : 500);
}

QLabel *TfrmBugReport::header(const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("lblHeader"));
    label->setWordWrap(true);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Does nothing in the suggestion window. Example: "A" followed by "B" makes m_errorText "A\nB",
// while the box shows B as a new paragraph.
void TfrmBugReport::AddErrorText(const QString &text)
{
    if (!memoErrors)
        return;
    m_errorText += QLatin1Char('\n') + text;
    memoErrors->appendPlainText(text);
}

// Leading and trailing spaces are trimmed from the attachment path; an all-blank path attaches
// nothing. For a problem report, the session's event-log lines go in as the trace (null without a
// session), and the log file is added only when it exists as a regular file.
void TfrmBugReport::SendExecute()
{
    const QString comment = memoMsgContent->toPlainText();
    QStringList attachments;
    if (!edtAttachment->text().trimmed().isEmpty())
        attachments << edtAttachment->text().trimmed();
    KvMailMessage message;
    if (m_kind == Kind::Bug) {
        const QStringList *trace = m_session ? &m_session->eventLog().lines() : nullptr;
        const QString body =
            KvSupport::BugReportBody(comment, m_errorText, trace);
        // The built body replaces what the user typed, so the preview and the field show exactly
        // the text that is sent.
        memoMsgContent->setPlainText(body);
        // The program's own log goes along: the history before the error.
        if (m_session && QFileInfo(m_session->errorLogFile()).isFile())
            attachments << m_session->errorLogFile();
        message = KvSupport::BugReportMessage(edtSenderName->text(), edtSenderAddr->text(), body,
                                              attachments, chkPreview->isChecked());
    } else {
        const QString body = KvSupport::TipBody(comment);
        memoMsgContent->setPlainText(body);
        message = KvSupport::TipMessage(edtSenderName->text(), edtSenderAddr->text(), body,
                                        attachments, chkPreview->isChecked());
    }
    // An empty result means the transport took the message. Otherwise the text is kept for
    // lastMailError and shown, and the dialog stays open so the user can try again.
    m_lastError = SendMailMessage(message, m_transport);
    if (!m_lastError.isEmpty()) {
        ShowError(m_lastError);
        return;
    }
    accept();
}

// Returns false both when the report was cancelled and when the error was added to a report that
// was already open.
bool ShowBugReportWindow(const QString &errorText)
{
    // A report raised while one is open joins it.
    if (openReport) {
        openReport->AddErrorText(errorText);
        return false;
    }
    TfrmBugReport report(TfrmBugReport::Kind::Bug, errorText, programSession(),
                         DesktopMailTransport(&QDesktopServices::openUrl),
                         qobject_cast<QWidget *>(KvWindowRegistry::host()));
    // Set before the modal run and cleared after it, so an error raised from inside the event loop
    // during exec reaches this report.
    openReport = &report;
    centreOnMain(&report);
    const bool sent = Prompts::current().execDialog(&report) == QDialog::Accepted;
    openReport = nullptr;
    return sent;
}

// Has no single-window guard and starts with empty error text. The transport opens the message
// through QDesktopServices::openUrl.
bool ShowSendTip()
{
    TfrmBugReport tip(TfrmBugReport::Kind::Tip, QString(), programSession(),
                      DesktopMailTransport(&QDesktopServices::openUrl),
                      qobject_cast<QWidget *>(KvWindowRegistry::host()));
    centreOnMain(&tip);
    return Prompts::current().execDialog(&tip) == QDialog::Accepted;
}
