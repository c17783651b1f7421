/*
 * Edits a report's template in a highlighted editor beside a live preview of the expanded report.
 * Each change restarts a single-shot timer, and when it fires refreshPreview writes the text into
 * the report and prepares it. A good result goes to the preview view, which the first success
 * creates; a failure shows the report's error in red and marks its line. The editor document's
 * modified flag drives the caption's star and the save prompt in done.
 */
#include "frmuReportDesigner.h"

#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KV_Report.h"
#include "KV_ReportHighlighter.h"
#include "frmuReportPreview.h"

#include <QAction>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Pause after the last change before the template is expanded again, so typing does not prepare
// the report on every character.
constexpr int kRefreshDelayMs = 600;
}

TfrmReportDesigner::TfrmReportDesigner(TKV_Report &report, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QToolBar(this);
    layout->addWidget(bar);
    QAction *saveAction = bar->addAction(QStringLiteral("Сохранить"), this, [this] { save(); });
    saveAction->setShortcut(QKeySequence::Save);
    QAction *refreshAction =
        bar->addAction(QStringLiteral("Обновить просмотр"), this, [this] { refreshPreview(); });
    refreshAction->setShortcut(QKeySequence(Qt::Key_F5));
    bar->addAction(QStringLiteral("К строке ошибки"), this, [this] { goToErrorLine(); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Закрыть"), this, [this] { reject(); });

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter, 1);
    m_editor = new QPlainTextEdit(splitter);
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    new KvReportHighlighter(m_editor->document());
    // The preview view is not made here; the first successful refresh creates it inside this
    // holder's layout.
    m_previewHolder = new QWidget(splitter);
    auto *holderLayout = new QVBoxLayout(m_previewHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({700, 700});

    m_status = new QLabel(this);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);

    // Loading the template happens before the connections below, so it starts no refresh timer and
    // no caption update, and clearing the flag makes the opened template count as unchanged.
    m_editor->setPlainText(report.TemplateText());
    m_editor->document()->setModified(false);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(kRefreshDelayMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &TfrmReportDesigner::refreshPreview);
    connect(m_editor, &QPlainTextEdit::textChanged, m_refreshTimer, qOverload<>(&QTimer::start));
    connect(m_editor->document(), &QTextDocument::modificationChanged, this,
            &TfrmReportDesigner::updateCaption);

    updateCaption();
    resize(1400, 900);
    refreshPreview();
}

TfrmReportDesigner::~TfrmReportDesigner() = default;

void TfrmReportDesigner::Design(TKV_Report &report, QWidget *parent)
{
    // Stack-allocated, the designer lives only while the modal run lasts, and the report it refers
    // to must outlive it.
    TfrmReportDesigner designer(report, parent);
    Prompts::current().execDialog(&designer);
}

void TfrmReportDesigner::updateCaption()
{
    setWindowTitle(QStringLiteral("Дизайнер отчета - ") +
                   QFileInfo(m_report.FileName()).fileName() +
                   (isModified() ? QStringLiteral(" *") : QString()));
}

bool TfrmReportDesigner::isModified() const
{
    return m_editor->document()->isModified();
}

QString TfrmReportDesigner::errorText() const
{
    // The status label also shows the page count, so only text set with the fault property counts
    // as an error.
    return m_status->property("fault").toBool() ? m_status->text() : QString();
}

void TfrmReportDesigner::refreshPreview()
{
    // Stopping the timer drops a pending refresh when F5 or the constructor calls this directly.
    m_refreshTimer->stop();
    m_report.setTemplateText(m_editor->toPlainText());
    // A null document means the template failed; returning here leaves the old preview as it was.
    std::unique_ptr<KvReportDocument> document = m_report.Prepare(false);
    if (!document) {
        const KvReportError error = m_report.LastError();
        showFault(error.line, error.describe());
        return;
    }
    // Clearing the fault first removes the red style and the line mark before the page count
    // replaces the text.
    showFault(0, QString());
    m_status->setText(QStringLiteral("Страниц: %1").arg(document->pageCount()));
    if (m_preview) {
        m_preview->setDocument(std::move(document));
    } else {
        m_preview = new KvReportPreviewView(std::move(document), m_previewHolder);
        m_previewHolder->layout()->addWidget(m_preview);
        // The preview's close also closes the designer, through done and its save prompt.
        connect(m_preview, &KvReportPreviewView::closeRequested, this, &QDialog::reject);
    }
}

void TfrmReportDesigner::showFault(int line, const QString &text)
{
    m_errorLine = text.isEmpty() ? 0 : line;
    m_status->setProperty("fault", !text.isEmpty());
    m_status->setStyleSheet(text.isEmpty() ? QString() : QStringLiteral("color: #c00000"));
    m_status->setText(text);

    QList<QTextEdit::ExtraSelection> marks;
    if (m_errorLine > 0) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(m_editor->document()->findBlockByNumber(m_errorLine - 1));
        mark.format.setBackground(QColor(255, 220, 220));
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks.append(mark);
    }
    m_editor->setExtraSelections(marks);
}

void TfrmReportDesigner::goToErrorLine()
{
    // Nothing to go to after a successful refresh.
    if (m_errorLine <= 0)
        return;
    const QTextBlock block = m_editor->document()->findBlockByNumber(m_errorLine - 1);
    QTextCursor cursor(block);
    m_editor->setTextCursor(cursor);
    m_editor->centerCursor();
    m_editor->setFocus();
}

bool TfrmReportDesigner::save()
{
    m_report.setTemplateText(m_editor->toPlainText());
    // On failure the modified flag stays, so the star and the closing prompt remain.
    if (!m_report.SaveToFile())
        return false;
    m_editor->document()->setModified(false);
    return true;
}

void TfrmReportDesigner::done(int result)
{
    // When ConfirmSaveChanges answers true the template is saved, and only a failed save keeps the
    // window open; when it answers false the window closes without saving.
    if (isModified() && ConfirmSaveChanges() && !save())
        return; // the user stays to save elsewhere or give up the changes
    QDialog::done(result);
}
