/*
 * Drives the report preview and designer windows the way a user would, over a KvReportTable of
 * numbered rows printed by a template with a page footer. prepare writes the template to List.frf,
 * loads it and registers the rows. ShowReport then opens a preview either as an MDI child of the
 * window given to KvWindowRegistry::setHost or as a modal dialog run through ScriptedPrompts. The
 * tests check searching, page moves, painting, PDF export and release on close, and the designer's
 * handling of a broken and then repaired template.
 */
#include "KV_Report.h"
#include "KV_ReportTable.h"
#include "KvWindowRegistry.h"
#include "ScriptedPrompts.h"
#include "frmuReportDesigner.h"
#include "frmuReportPreview.h"

#include "KvReportPageView.h"
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

// The preview and the designer stay usable with what the user does to them: find, page
// moves, export, a broken template while editing; and they go away when closed.
class TestReportWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void previewIsAnMdiChildThatFindsAndIsFreedOnClose();
    void longReportShowsItsLastPageAndFindsOnIt();
    void modalPreviewRunsThroughThePrompts();
    void designerShowsTheFaultLineAndKeepsWorking();

private:
    void prepare(TKV_Report &report, const QString &text);

    // Recreated by init before each test, so List.frf and exported PDFs start in an empty
    // directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The report keeps a pointer to these rows, so they live in the test object, which outlives
    // every report.
    KvReportTable m_rows;
};

namespace {

// One table row per list row, numbered by Line; the footer gives the page count the tests
// navigate.
const char *const kList = R"(<html><body>
{{#PageFooter}}<p>Страница {{Page}} из {{TotalPages}}</p>{{/PageFooter}}
<table border="1" cellspacing="0" width="100%">
<thead><tr><th>№</th><th>Наименование</th></tr></thead>
{{#frdsList}}<tr><td>{{Line}}</td><td>{{NAME}}</td></tr>
{{/frdsList}}</table>
</body></html>
)";

} // namespace

void TestReportWindows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Assigning a new table drops the fields and rows left by the previous test, including the
    // 30000 rows of the long-report test.
    m_rows = KvReportTable();
    m_rows.addField(QStringLiteral("NAME"));
    // Names are zero-padded to three digits, from "Строка 001" to "Строка 150", so searches for a
    // prefix hit a known set of rows.
    for (int i = 1; i <= 150; ++i)
        m_rows.appendRow({QStringLiteral("Строка %1").arg(i, 3, 10, QLatin1Char('0'))});
}

void TestReportWindows::prepare(TKV_Report &report, const QString &text)
{
    // The file name ends up in the preview's window title.
    const QString path = m_dir->filePath(QStringLiteral("List.frf"));
    QFile file(path);
    // A failing check returns only from this helper; the calling test is already marked failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    QVERIFY(report.LoadFromFile(path));
    report.addDataSet(QStringLiteral("frdsList"), &m_rows);
}

void TestReportWindows::previewIsAnMdiChildThatFindsAndIsFreedOnClose()
{
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    // Previews opened as MDI children go into the area of the registered host; the host is cleared
    // at the end so no later test sees this window.
    KvWindowRegistry::setHost(&main);
    main.show();

    ScriptedPrompts prompts;
    TKV_Report report;
    prepare(report, QString::fromUtf8(kList));
    QVERIFY(TfrmReportPreview::ShowReport(report, KvPreviewMode::MdiChild));
    QCOMPARE(area->subWindowList().size(), 1);
    QPointer<TfrmReportPreview> preview =
        qobject_cast<TfrmReportPreview *>(area->subWindowList().constFirst()->widget());
    QVERIFY(preview);
    QCOMPARE(preview->windowTitle(), QStringLiteral("Предварительный просмотр - List.frf"));
    KvReportPreviewView *view = preview->view();
    const int pages = view->document()->pageCount();
    // 150 rows need at least three pages, and the page widget must hold the same number of pages
    // as the document.
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    QCOMPARE(view->pages()->pageCount(), pages);

    // A match on the last page is highlighted and shown; "Строка 01" matches ten rows, and
    // moving past the last goes back to the first.
    QCOMPARE(view->find(QStringLiteral("строка 150")), 1);
    QCOMPARE(view->currentPage(), pages);
    // Rows 010 to 019 contain "Строка 01", and all of them are on the first page.
    QCOMPARE(view->find(QStringLiteral("Строка 01")), 10);
    QCOMPARE(view->currentPage(), 1);
    // Ten steps forward from match 0 wrap back to 0, and one step back from 0 wraps to the last
    // match, 9.
    for (int i = 0; i < 10; ++i)
        view->findNext();
    QCOMPARE(view->currentMatch(), 0);
    view->findPrevious();
    QCOMPARE(view->currentMatch(), 9);
    QCOMPARE(view->find(QStringLiteral("нет такого")), 0);

    const QString pdf = m_dir->filePath(QStringLiteral("list.pdf"));
    QVERIFY(view->exportPdf(pdf));
    QVERIFY(QFile(pdf).size() > 0);
    QCOMPARE(prompts.texts(), QStringList());

    // The window is freed through a deferred delete, so posted deletions are delivered before the
    // QPointer is checked.
    area->subWindowList().constFirst()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(preview.isNull());
    QCOMPARE(area->subWindowList().size(), 0);
    KvWindowRegistry::setHost(nullptr);
}

// Thirty thousand rows: the preview opens, turns to the last page and shows it, and a
// search finds a row on that page and on the first.
void TestReportWindows::longReportShowsItsLastPageAndFindsOnIt()
{
    m_rows = KvReportTable();
    m_rows.addField(QStringLiteral("NAME"));
    // The template pads these names to five digits, so "строка 00001" and "строка 30000" each
    // match exactly one row.
    m_rows.reserve(30000);
    for (int i = 1; i <= 30000; ++i)
        m_rows.appendRow({QStringLiteral("Строка %1").arg(i, 5, 10, QLatin1Char('0'))});

    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    // A fixed window size gives the viewport grabbed below a known, non-empty area.
    main.resize(900, 700);
    KvWindowRegistry::setHost(&main);
    main.show();
    ScriptedPrompts prompts;
    TKV_Report report;
    prepare(report, QString::fromUtf8(kList));
    QVERIFY(TfrmReportPreview::ShowReport(report, KvPreviewMode::MdiChild));
    auto *preview = qobject_cast<TfrmReportPreview *>(area->subWindowList().constFirst()->widget());
    QVERIFY(preview);
    KvReportPreviewView *view = preview->view();
    const int pages = view->document()->pageCount();
    QVERIFY2(pages > 500, qPrintable(QString::number(pages)));
    QCOMPARE(view->pages()->pageCount(), pages);

    // Pages are numbered from 1 in the view but from 0 in the document's pageText.
    view->pages()->setCurrentPage(pages);
    QCOMPARE(view->currentPage(), pages);
    QVERIFY(view->document()->pageText(pages - 1).contains(QStringLiteral("Строка 30000")));
    // The page in sight is painted: black text on white paper.
    const QImage shot = view->pages()->viewport()->grab().toImage();
    // A point a quarter of the way down must not be black, which shows paper was painted there.
    QVERIFY(shot.pixelColor(shot.width() / 2, shot.height() / 4) != QColor(Qt::black));
    bool text = false;
    // Samples every second pixel; any pixel with a gray value under 60 counts as painted text.
    for (int y = 0; y < shot.height() && !text; y += 2) {
        for (int x = 0; x < shot.width() && !text; x += 2)
            text = qGray(shot.pixel(x, y)) < 60;
    }
    QVERIFY(text);

    // The search moves the view from the last page to the first and back again.
    QCOMPARE(view->find(QStringLiteral("строка 00001")), 1);
    QCOMPARE(view->currentPage(), 1);
    QCOMPARE(view->find(QStringLiteral("строка 30000")), 1);
    QCOMPARE(view->currentPage(), pages);
    QCOMPARE(prompts.texts(), QStringList());
    area->subWindowList().constFirst()->close();
    KvWindowRegistry::setHost(nullptr);
}

void TestReportWindows::modalPreviewRunsThroughThePrompts()
{
    ScriptedPrompts prompts;
    int pages = 0;
    // The handler runs in place of the dialog's event loop. It records the preview's page count,
    // or -1 when the dialog is not a preview dialog, and accepts.
    prompts.onDialog([&pages](QDialog *dialog) {
        auto *preview = qobject_cast<TfrmReportPreviewDialog *>(dialog);
        pages = preview ? preview->view()->document()->pageCount() : -1;
        return int(QDialog::Accepted);
    });
    TKV_Report report;
    prepare(report, QString::fromUtf8(kList));
    QVERIFY(TfrmReportPreview::ShowReport(report, KvPreviewMode::Modal));
    // Exactly one modal dialog was run for the preview.
    QCOMPARE(prompts.dialogsRun, 1);
    QVERIFY(pages >= 3);
}

// An unclosed section while editing: the fault and its line in the status, the line marked,
// the last good preview kept, no message box; fixed, the preview follows and the template
// saves to its file.
void TestReportWindows::designerShowsTheFaultLineAndKeepsWorking()
{
    ScriptedPrompts prompts;
    TKV_Report report;
    prepare(report, QString::fromUtf8(kList));
    // The designer shows an initial preview of the loaded template; its page count is kept to
    // confirm it survives a broken edit.
    TfrmReportDesigner designer(report);
    QVERIFY(designer.preview());
    const int pages = designer.preview()->document()->pageCount();
    QVERIFY(designer.errorText().isEmpty());

    QString broken = QString::fromUtf8(kList);
    broken.replace(QStringLiteral("{{/frdsList}}"), QString());
    designer.editor()->selectAll();
    designer.editor()->insertPlainText(broken);
    designer.refreshPreview();
    QCOMPARE(designer.errorLine(), 5);
    QCOMPARE(designer.errorText(), QStringLiteral("строка 5: секция \"frdsList\" не закрыта"));
    QCOMPARE(designer.editor()->extraSelections().size(), 1);
    QCOMPARE(designer.editor()->extraSelections().constFirst().cursor.blockNumber(), 4);
    // The last good preview stays in place while the template is broken.
    QCOMPARE(designer.preview()->document()->pageCount(), pages);
    QCOMPARE(prompts.texts(), QStringList());

    // count.frdsList prints the number of rows, 150, on a single page.
    const QString fixed = QStringLiteral("<p>Всего строк: {{count.frdsList}}</p>");
    designer.editor()->selectAll();
    designer.editor()->insertPlainText(fixed);
    designer.refreshPreview();
    QVERIFY(designer.errorText().isEmpty());
    QCOMPARE(designer.preview()->document()->pageCount(), 1);
    QVERIFY(
        designer.preview()->document()->pageText(0).contains(QStringLiteral("Всего строк: 150")));

    QVERIFY(designer.isModified());
    // save writes the editor text to the report's file, List.frf, which is read back below.
    QVERIFY(designer.save());
    QFile file(report.FileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), fixed);
    // Closes the designer after the save; no prompt may appear at any step.
    designer.reject();
    QCOMPARE(prompts.texts(), QStringList());
}

QTEST_MAIN(TestReportWindows)
#include "tst_report_windows.moc"
