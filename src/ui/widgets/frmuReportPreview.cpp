/*
 * Shows a prepared report document and acts on it. KvReportPreviewView owns the document, lends a
 * raw pointer to the page view for painting and keeps a printer whose page layout follows the
 * document's; the tool bar drives zoom, page moves, printing, page setup, PDF export and find.
 * Find keeps the document's match list and a current index, and a new document or search resets
 * both. TfrmReportPreview and TfrmReportPreviewDialog wrap the view as an MDI child or a modal
 * dialog, and ShowReport prepares the report and picks between them.
 */
#include "frmuReportPreview.h"

#include "KV_FileDialog.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KV_Report.h"
#include "KvReportPageView.h"
#include "KvWindowRegistry.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSetupDialog>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Ratio handed to the page view for each zoom in or out.
constexpr qreal kZoomStep = 1.25;

} // namespace

KvReportPreviewView::KvReportPreviewView(std::unique_ptr<KvReportDocument> document,
                                         QWidget *parent)
    : QWidget(parent)
    , m_document(std::move(document))
{
    // The document must not be null: its layout seeds the page-setup printer before anything else.
    m_printer.setPageLayout(m_document->pageLayout());
    m_printer.setColorMode(QPrinter::GrayScale);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    layout->addWidget(bar);
    m_pages = new KvReportPageView(this);
    layout->addWidget(m_pages, 1);
    // Built before the connection and setDocument below, since updatePageLabel writes to the page
    // label created there.
    buildToolBar(bar);

    connect(m_pages, &KvReportPageView::previewChanged, this,
            &KvReportPreviewView::updatePageLabel);
    // The page view gets only a raw pointer while m_document keeps ownership, so a replaced
    // document must be handed to the page view too, as setDocument does.
    m_pages->setDocument(m_document.get());
    m_pages->fitToWidth();
}

KvReportPreviewView::~KvReportPreviewView() = default;

void KvReportPreviewView::buildToolBar(QWidget *widget)
{
    // The parameter is a QWidget but must be the QToolBar the constructor made.
    auto *bar = static_cast<QToolBar *>(widget);
    // Adds an action that runs a member slot or a lambda on this view; an empty key sequence sets
    // no shortcut and an empty hint keeps the default tooltip.
    auto add = [this, bar](const QString &text, const QKeySequence &key, auto slot,
                           const QString &hint = {}) {
        QAction *action = bar->addAction(text, this, slot);
        action->setShortcut(key);
        if (!hint.isEmpty())
            action->setToolTip(hint);
        return action;
    };
    add(QStringLiteral("+"), QKeySequence::ZoomIn, &KvReportPreviewView::zoomIn,
        QStringLiteral("Увеличить"));
    add(QStringLiteral("−"), QKeySequence::ZoomOut, &KvReportPreviewView::zoomOut,
        QStringLiteral("Уменьшить"));
    add(QStringLiteral("По ширине"), QKeySequence(), &KvReportPreviewView::fitWidth);
    add(QStringLiteral("Целиком"), QKeySequence(), &KvReportPreviewView::fitPage,
        QStringLiteral("Страница целиком"));
    bar->addSeparator();
    // Pages are 1-based here: the first is 1, the last is pageCount.
    add(QStringLiteral("<<"), QKeySequence(Qt::CTRL | Qt::Key_Home),
        [this] { m_pages->setCurrentPage(1); });
    add(QStringLiteral("<"), QKeySequence(Qt::Key_PageUp),
        [this] { m_pages->setCurrentPage(currentPage() - 1); });
    m_pageLabel = new QLabel(bar);
    bar->addWidget(m_pageLabel);
    add(QStringLiteral(">"), QKeySequence(Qt::Key_PageDown),
        [this] { m_pages->setCurrentPage(currentPage() + 1); });
    add(QStringLiteral(">>"), QKeySequence(Qt::CTRL | Qt::Key_End),
        [this] { m_pages->setCurrentPage(m_pages->pageCount()); });
    bar->addSeparator();
    add(QStringLiteral("Печать..."), QKeySequence::Print, [this] { printReport(); });
    add(
        QStringLiteral("Страница..."), QKeySequence(), [this] { pageSetup(); },
        QStringLiteral("Параметры страницы"));
    add(
        QStringLiteral("PDF..."), QKeySequence(), [this] { exportPdf(); },
        QStringLiteral("Экспорт в PDF"));
    bar->addSeparator();
    m_findText = new QLineEdit(bar);
    m_findText->setPlaceholderText(QStringLiteral("Найти"));
    m_findText->setClearButtonEnabled(true);
    m_findText->setMaximumWidth(200);
    bar->addWidget(m_findText);
    // Enter searches when no matches are held and otherwise steps to the next one, so pressing it
    // again walks through the matches.
    connect(m_findText, &QLineEdit::returnPressed, this, [this] {
        if (m_matches.isEmpty())
            find(m_findText->text());
        else
            findNext();
    });
    // Editing the text searches with empty text, which drops the old highlight and clears the
    // label before a new search.
    connect(m_findText, &QLineEdit::textChanged, this, [this] {
        if (!m_matches.isEmpty())
            find(QString());
    });
    add(QStringLiteral("Найти"), QKeySequence(), [this] { find(m_findText->text()); });
    // The platform Find key only focuses and selects the search field; this action has no tool-bar
    // button.
    auto *focusFind = new QAction(this);
    focusFind->setShortcut(QKeySequence::Find);
    addAction(focusFind);
    connect(focusFind, &QAction::triggered, this, [this] {
        m_findText->setFocus();
        m_findText->selectAll();
    });
    add(QStringLiteral("▼"), QKeySequence::FindNext, &KvReportPreviewView::findNext,
        QStringLiteral("Следующее"));
    add(QStringLiteral("▲"), QKeySequence::FindPrevious, &KvReportPreviewView::findPrevious,
        QStringLiteral("Предыдущее"));
    m_findLabel = new QLabel(bar);
    bar->addWidget(m_findLabel);
    bar->addSeparator();
    // Esc closes the preview, as it closes a picker: only while the preview has the focus.
    QAction *close = add(QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape),
                         [this] { emit closeRequested(); });
    close->setObjectName(QStringLiteral("actClosePreview"));
    // With this context Esc fires only while the focus is inside this view, so Esc elsewhere in
    // the window is not taken.
    close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Added to the view as well as the tool bar, so the shortcut works while the pages or the
    // search field have the focus.
    addAction(close);
}

void KvReportPreviewView::setDocument(std::unique_ptr<KvReportDocument> document)
{
    // The page is read before the swap and then clamped to the new count: page 5 of a template
    // that now yields 3 pages shows page 3.
    const int page = currentPage();
    m_document = std::move(document);
    // Matches belong to the old document, so they and the current index are dropped.
    m_matches.clear();
    m_current = -1;
    m_findLabel->clear();
    m_printer.setPageLayout(m_document->pageLayout());
    m_pages->setDocument(m_document.get());
    refresh();
    m_pages->setCurrentPage(std::min(page, m_document->pageCount()));
}

int KvReportPreviewView::currentPage() const
{
    return m_pages->currentPage();
}

void KvReportPreviewView::refresh()
{
    m_pages->updatePreview();
    updatePageLabel();
}

void KvReportPreviewView::updatePageLabel()
{
    m_pageLabel->setText(
        QStringLiteral(" Страница %1 из %2 ").arg(currentPage()).arg(m_pages->pageCount()));
}

void KvReportPreviewView::zoomIn()
{
    m_pages->zoomIn(kZoomStep);
}

void KvReportPreviewView::zoomOut()
{
    m_pages->zoomOut(kZoomStep);
}

void KvReportPreviewView::fitWidth()
{
    m_pages->fitToWidth();
}

void KvReportPreviewView::fitPage()
{
    m_pages->fitInView();
}

bool KvReportPreviewView::printReport()
{
    // A fresh high-resolution printer for each print; m_printer only carries the page setup.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_document->pageLayout());
    printer.setFromTo(1, m_document->pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, m_document->pageCount());
    if (Prompts::current().execDialog(&dialog) != QDialog::Accepted)
        return false;
    // When the user changed the page in the print dialog, the report is laid out again for it and
    // the page-setup printer follows, so preview and print agree.
    if (!printer.pageLayout().isEquivalentTo(m_document->pageLayout())) {
        m_document->setPageLayout(printer.pageLayout());
        m_printer.setPageLayout(printer.pageLayout());
        refresh();
    }
    // Dialog pages are 1-based and print takes 0-based indexes, so pages 2 to 4 print indexes 1 to
    // 3; the all-pages choice passes first 0 and last -1.
    int first = 0;
    int last = -1;
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage() - 1;
        last = printer.toPage() - 1;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = currentPage() - 1;
    }
    if (!m_document->print(&printer, first, last)) {
        ShowError(QStringLiteral("Не удалось напечатать отчет"));
        return false;
    }
    return true;
}

bool KvReportPreviewView::pageSetup()
{
    QPageSetupDialog dialog(&m_printer, this);
    if (Prompts::current().execDialog(&dialog) != QDialog::Accepted)
        return false;
    m_document->setPageLayout(m_printer.pageLayout());
    refresh();
    return true;
}

bool KvReportPreviewView::exportPdf(const QString &fileName)
{
    QString target = fileName;
    if (target.isEmpty()) {
        QFileDialog dialog(this, QStringLiteral("Экспорт в PDF"), QString(),
                           QStringLiteral("Документ PDF (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        UseRussianFileDialog(dialog);
        // The suggested name comes from the caption's part after the last " - ", which captionFor
        // makes the report's file name, so a caption ending in sales.rep suggests sales.pdf.
        const QString report = window()->windowTitle().section(QLatin1String(" - "), -1);
        dialog.selectFile(QFileInfo(report).completeBaseName() + QStringLiteral(".pdf"));
        // A cancelled dialog or an empty selection returns false without writing.
        if (Prompts::current().execDialog(&dialog) != QDialog::Accepted ||
            dialog.selectedFiles().isEmpty())
            return false;
        target = dialog.selectedFiles().constFirst();
    }
    QPdfWriter writer(target);
    writer.setCreator(QStringLiteral("Корвель"));
    if (!m_document->print(&writer)) {
        ShowError(QStringLiteral("Не удалось записать файл: ") + target);
        return false;
    }
    return true;
}

// The pages are painted again only when the highlighted matches change; moving between
// matches only turns pages.
int KvReportPreviewView::find(const QString &text)
{
    // hadMatches lets a search that loses its matches repaint to remove the old highlight, while a
    // miss after a miss does not repaint.
    const bool hadMatches = !m_matches.isEmpty();
    m_matches.clear();
    m_current = -1;
    m_matches = m_document->find(text);
    // Only text that matched is highlighted; a miss highlights nothing.
    m_document->setHighlight(m_matches.isEmpty() ? QString() : text);
    if (hadMatches || !m_matches.isEmpty())
        refresh();
    m_findLabel->setText(text.isEmpty() || !m_matches.isEmpty() ? QString()
                                                                : QStringLiteral(" Не найдено "));
    if (!m_matches.isEmpty()) {
        m_current = 0;
        showMatch();
    }
    return int(m_matches.size());
}

void KvReportPreviewView::findNext()
{
    if (m_matches.isEmpty())
        return;
    // Wraps around: with 3 matches, next from index 2 goes to 0.
    m_current = (m_current + 1) % int(m_matches.size());
    showMatch();
}

void KvReportPreviewView::findPrevious()
{
    if (m_matches.isEmpty())
        return;
    // Adding the size keeps the remainder non-negative: from index 0 with 3 matches the index
    // becomes 2.
    m_current = (m_current - 1 + int(m_matches.size())) % int(m_matches.size());
    showMatch();
}

void KvReportPreviewView::showMatch()
{
    if (m_current < 0)
        return;
    m_findLabel->setText(QStringLiteral(" %1 из %2 ").arg(m_current + 1).arg(m_matches.size()));
    // Match pages are 0-based, the page view's are 1-based.
    m_pages->setCurrentPage(m_matches.at(m_current).page + 1);
    updatePageLabel();
}

// ---- the windows ---------------------------------------------------------------------------

TfrmReportPreview::TfrmReportPreview(std::unique_ptr<KvReportDocument> document,
                                     const QString &title, QWidget *parent)
    : KvChildWindow(parent)
    , m_view(new KvReportPreviewView(std::move(document), this))
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Inside an MDI frame the frame is closed, so it goes with the window; otherwise the window
    // closes itself.
    connect(m_view, &KvReportPreviewView::closeRequested, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    resize(800, 900);
}

QString TfrmReportPreview::captionFor(const TKV_Report &report)
{
    return QStringLiteral("Предварительный просмотр - ") + QFileInfo(report.FileName()).fileName();
}

bool TfrmReportPreview::ShowReport(TKV_Report &report, KvPreviewMode mode, QWidget *parent)
{
    // A null document returns false; the header's contract is that the user has already seen why.
    std::unique_ptr<KvReportDocument> document = report.Prepare();
    if (!document)
        return false;
    if (mode == KvPreviewMode::Modal) {
        // The modal dialog lives on the stack until it closes, and the function still answers
        // true.
        TfrmReportPreviewDialog dialog(std::move(document), captionFor(report), parent);
        Prompts::current().execDialog(&dialog);
        return true;
    }
    // Made without a parent: it goes into the main window's MDI area when one is found and is
    // otherwise shown as a window of its own.
    auto *window = new TfrmReportPreview(std::move(document), captionFor(report));
    window->setWindowClassName(QStringLiteral("TfrmReportPreview"));
    // The host is looked up on each call; without a host or an area the preview is a separate
    // window.
    auto *host = qobject_cast<QWidget *>(KvWindowRegistry::host());
    QMdiArea *area = host ? host->findChild<QMdiArea *>() : nullptr;
    if (area) {
        // Closed, the preview gives the focus back to the window that printed, not to
        // whichever window the area would pick.
        const QPointer<QMdiSubWindow> opener = area->activeSubWindow();
        QMdiSubWindow *sub = area->addSubWindow(window);
        // The frame is freed when closed, and also when the preview window itself is destroyed, so
        // neither outlives the other.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window, &QObject::destroyed, sub, &QObject::deleteLater);
        QObject::connect(sub, &QObject::destroyed, area, [area, opener] {
            if (opener) {
                area->setActiveSubWindow(opener);
                if (QWidget *w = opener->widget())
                    w->setFocus();
            }
        });
        GiveFrameKeysToWindow(sub);
        sub->showMaximized();
        KvRefreshMenu();
    } else {
        window->show();
    }
    return true;
}

TfrmReportPreviewDialog::TfrmReportPreviewDialog(std::unique_ptr<KvReportDocument> document,
                                                 const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_view(new KvReportPreviewView(std::move(document), this))
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // In the modal form the view's close accepts the dialog.
    connect(m_view, &KvReportPreviewView::closeRequested, this, &QDialog::accept);
    resize(800, 900);
}
