// Keys and looks every document window shares, after a real sign-in: Tab walks a new
// document's header in reading order (a field's button or picker right after it), Esc closes a picker
// opened from the header and leaves what was typed, Esc closes a print preview and gives the
// document back its place, and every window, child or modal, shows the program's own icon.

#include "AppVars.h"
#include "GuideDriver.h"
#include "GuideRegistration.h"
#include "InvoiceTestData.h"
#include "KV_FormPlacement.h"
#include "KV_ProgramIcon.h"
#include "KvApplication.h"
#include "KvWindowRegistry.h"
#include "MonthActTestData.h"
#include "ScriptedPrompts.h"
#include "ShellFixture.h"
#include "StoreOrderTestData.h"
#include "WareTestData.h"
#include "WarehouseRegistration.h"
#include "WorksRegistration.h"
#include "frmuDocWindow.h"
#include "frmuMain.h"
#include "frmuReportPreview.h"
#include "uPeriodActions.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

namespace {

bool ownIcon(const QIcon &icon)
{
    return !icon.isNull() && icon.pixmap(32).toImage() == ProgramIcon().pixmap(32).toImage();
}

// The four document window classes, each opened in its own row of the icon test; the Tab test
// lists the same four with their own field orders.
const char *const DocumentWindows[] = {"TfrmDeliveryApplication", "TfrmConstrObjInvoice",
                                       "TfrmMonthWorkAct", "TfrmCommonWorkAct"};

} // namespace

// Cases reach the shell through the fixture it privately inherits: m_main for the main window,
// m_db for the case database, m_dm for the data module and m_prompts for scripted prompts and
// dialogs.
class TstWorksWindowsKeys : public QObject, private CaseShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void tabWalksTheHeaderInReadingOrder_data();
    void tabWalksTheHeaderInReadingOrder();
    void escClosesAPickerKeepingWhatWasTyped_data();
    void escClosesAPickerKeepingWhatWasTyped();
    void escClosesThePreviewBackToTheDocument_data();
    void escClosesThePreviewBackToTheDocument();
    void everyWindowShowsTheProgramsIcon_data();
    void everyWindowShowsTheProgramsIcon();

private:
    // The document window of the class, opened from the main menu's side and a new document
    // begun in it.
    TfrmDocWindow *newDocument(const QString &windowClass);
};

// Runs once for the whole run, before any row opens a window of these modules by class name.
void TstWorksWindowsKeys::initTestCase()
{
    registerGuides();
    registerWarehouse();
    registerWorks();
}

// Runs before each row: a fresh case database, then the shell shown on the fixtures, then waits
// until the main window has its configured title and the configuration dataset is open, so no row
// starts against a half-loaded shell.
void TstWorksWindowsKeys::init()
{
    newCase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Saved placements of the four document forms are dropped so each row opens them at their
    // default place and size rather than wherever an earlier row left them.
    QSettings settings(QStringLiteral("Tervalon"), QStringLiteral("korvel"));
    for (const char *window : {"frmDeliveryApplication", "frmConstrObjInvoice", "frmMonthWorkAct",
                               "frmCommonWorkAct"})
        settings.remove(TFormPlacement::SettingsKey(QString::fromLatin1(window)));
    QVERIFY(showShellOnCase(
        {WareScratch::NomenclatureFixture, StoreOrderFixture, InvoiceFixture, MonthActFixture,
         DemoConfiguration}));
    ReportFormsPath = QStringLiteral(KORVEL_FORMS_DIR "/"); // after the main window's defaults
    QTRY_COMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
    QTRY_VERIFY(m_dm->cdsMainCFG()->Active());
    // Key clicks in the cases go to the focused widget, so the main window must really be active
    // before a row begins.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
}

void TstWorksWindowsKeys::cleanup()
{
    // A new document left open is given up.
    m_prompts->clear();
    // Answers or handlers a row left unused are cleared first, then a single No is queued for
    // whatever prompt closing the case raises.
    m_prompts->answer(Prompts::No);
    closeCase();
}

// Opens the window by class name, takes the active MDI child and returns null unless it is a
// TfrmDocWindow that left its list page after daInsert; callers only need QVERIFY the result.
TfrmDocWindow *TstWorksWindowsKeys::newDocument(const QString &windowClass)
{
    KvOpenChildWindow(windowClass, 1);
    QMdiSubWindow *sub = m_main->mdiArea()->activeSubWindow();
    auto *w = sub ? qobject_cast<TfrmDocWindow *>(sub->widget()) : nullptr;
    if (!w)
        return nullptr;
    w->action(daInsert)->trigger();
    return w->onListPage() ? nullptr : w;
}

void TstWorksWindowsKeys::tabWalksTheHeaderInReadingOrder_data()
{
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QStringList>("order");
    // Both kinds of act share this tail and differ only in their first three fields.
    const QStringList actTail{"btnGetConstrObject", "cbxTaxPrc",       "cbxCustomerComp",
                              "cbxContractorComp",  "cbxCustomerPerson", "cbxKindOfWork",
                              "cbxWayOfWork",       "cbxContractorPerson"};
    // Each row gives the object names in the order Tab must reach them, starting from the first.
    QTest::newRow("delivery application")
        << "TfrmDeliveryApplication"
        << QStringList{"edtDocNo",    "deDocDate",   "chbStateSgn",   "cbxSupplier", "lpfSupplier",
                       "cbxCurrency", "edtAddDocNo", "edtAddDocInfo", "cbxMatPerson"};
    QTest::newRow("invoice") << "TfrmConstrObjInvoice"
                             << QStringList{"edtDocNo",          "deInvoiceDate",
                                            "btnGetConstrObject", "edtNotice",
                                            "cbxCurrency",        "cbxCustomerComp",
                                            "cbxContractorComp",  "cbxKindOfWork",
                                            "cbxWayOfWork",       "cbxCommission"};
    QTest::newRow("month act") << "TfrmMonthWorkAct"
                               << QStringList{"edtDocNo", "deActDate", "dePeriodDate"} + actTail;
    QTest::newRow("summary act") << "TfrmCommonWorkAct"
                                 << QStringList{"edtDocNo", "deDocDate", "cbxDirector"} + actTail;
}

void TstWorksWindowsKeys::tabWalksTheHeaderInReadingOrder()
{
    QFETCH(QString, windowClass);
    QFETCH(QStringList, order);
    TfrmDocWindow *w = newDocument(windowClass);
    QVERIFY(w);
    QWidget *first = w->findChild<QWidget *>(order.first());
    QVERIFY(first);
    first->setFocus();
    // The walk starts only once focus has really landed on the first field.
    QTRY_COMPARE(focusedName(), order.first());
    // A date edit takes a Tab for each of its day, month and year before it is left.
    QStringList visited{focusedName()};
    // The cap allows three Tabs per field, e.g. nine fields give at most 27 presses, so an order
    // that never reaches the last field still ends. A name is added only when focus moves, so the
    // extra Tabs inside a date edit add nothing.
    for (int presses = 0; visited.constLast() != order.constLast() && presses < 3 * order.size();
         ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (focusedName() != visited.constLast())
            visited << focusedName();
    }
    // On failure the message shows the order actually walked.
    QVERIFY2(visited == order, qPrintable(visited.join(QLatin1Char(' '))));
    // A prompt during the walk fails the row even when the order matched.
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
}

void TstWorksWindowsKeys::escClosesAPickerKeepingWhatWasTyped_data()
{
    QTest::addColumn<QString>("windowClass");
    // The line edit typed into before the picker opens, and the name of the QAction that opens the
    // picker.
    QTest::addColumn<QString>("typedInto");
    QTest::addColumn<QString>("picker");
    QTest::newRow("delivery application, supplier")
        << "TfrmDeliveryApplication" << "edtAddDocNo" << "actGetSupplier";
    QTest::newRow("delivery application, recipient")
        << "TfrmDeliveryApplication" << "edtAddDocInfo" << "actGetMatPerson";
    QTest::newRow("invoice, site") << "TfrmConstrObjInvoice" << "edtNotice"
                                   << "actGetConstrObject";
    QTest::newRow("month act, object") << "TfrmMonthWorkAct" << "edtDocNo"
                                       << "actGetConstrObject";
    QTest::newRow("summary act, object") << "TfrmCommonWorkAct" << "edtDocNo"
                                         << "actGetConstrObject";
}

void TstWorksWindowsKeys::escClosesAPickerKeepingWhatWasTyped()
{
    QFETCH(QString, windowClass);
    QFETCH(QString, typedInto);
    QFETCH(QString, picker);
    TfrmDocWindow *w = newDocument(windowClass);
    QVERIFY(w);
    auto *edit = w->findChild<QLineEdit *>(typedInto);
    QVERIFY(edit);
    edit->setFocus();
    // Selecting all first makes the typed text replace whatever the new document put in the field.
    edit->selectAll();
    const QString typed = QStringLiteral("77");
    typeText(edit, typed);

    QString shownClass;
    bool closed = false;
    // The handler stands in for running the picker: it shows it, sends Esc once it is active,
    // records whether that hid it, and returns the dialog's own result so the caller sees what Esc
    // left.
    m_prompts->onDialog([&](QDialog *dialog) {
        shownClass = QString::fromLatin1(dialog->metaObject()->className());
        dialog->show();
        // Activated as a window manager activates a modal window; the key goes where the
        // focus is in it.
        dialog->activateWindow();
        // Not isActiveWindow(): a picker with a parent shares its parent's activation.
        if (QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // If the picker never became active no key is sent, closed stays false and the row fails
        // naming the dialog class.
        closed = !dialog->isVisible();
        return dialog->result();
    });
    QAction *pick = w->findChild<QAction *>(picker);
    QVERIFY(pick);
    QVERIFY(pick->isEnabled());
    pick->trigger();
    // An empty class name means the action opened no dialog at all.
    QVERIFY2(!shownClass.isEmpty(), "no picker was shown");
    QVERIFY2(closed, qPrintable(shownClass));
    // Esc must neither leave the document nor undo the text typed before the picker.
    QVERIFY(!w->onListPage());
    QCOMPARE(edit->text(), typed);
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
}

void TstWorksWindowsKeys::escClosesThePreviewBackToTheDocument_data()
{
    QTest::addColumn<QString>("windowClass");
    // The number of the document that LocateDocument must find in the case's fixture data.
    QTest::addColumn<int>("document");
    QTest::newRow("store order") << "TfrmStoreOrder" << 401;
    QTest::newRow("invoice") << "TfrmConstrObjInvoice" << 901;
    QTest::newRow("month act") << "TfrmMonthWorkAct" << 952;
    QTest::newRow("summary act") << "TfrmCommonWorkAct" << 961;
}

void TstWorksWindowsKeys::escClosesThePreviewBackToTheDocument()
{
    QFETCH(QString, windowClass);
    QFETCH(int, document);
    KvOpenChildWindow(windowClass, 1);
    QMdiSubWindow *frame = m_main->mdiArea()->activeSubWindow();
    auto *w = frame ? qobject_cast<TfrmDocWindow *>(frame->widget()) : nullptr;
    QVERIFY(w);
    w->periodActions()->SetPeriodKind(0); // every document, whatever its month
    QVERIFY(w->LocateDocument(document));
    // The located document is opened from the list, then printed; the preview opens as its own MDI
    // child.
    w->action(daProperties)->trigger();
    w->action(daPrint)->trigger();
    QMdiSubWindow *previewFrame = m_main->mdiArea()->activeSubWindow();
    QVERIFY(previewFrame && previewFrame != frame);
    auto *preview = qobject_cast<TfrmReportPreview *>(previewFrame->widget());
    QVERIFY(preview);
    // Esc is sent only once focus is inside the preview, so it reaches the preview and not the
    // document behind it.
    QTRY_VERIFY(QApplication::focusWidget() && preview->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The document's frame must become the active child again and still show the document, not its
    // list.
    QTRY_COMPARE(m_main->mdiArea()->activeSubWindow(), frame);
    QVERIFY(!w->onListPage());
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
}

void TstWorksWindowsKeys::everyWindowShowsTheProgramsIcon_data()
{
    // A row fills exactly one column: a child window class to open, or a command that shows a
    // dialog; the test branches on which is set.
    QTest::addColumn<QString>("childWindow");
    QTest::addColumn<QString>("command");
    for (const char *name : DocumentWindows)
        QTest::newRow(name) << QString::fromLatin1(name) << QString();
    for (const char *name : {"TfrmStoreOrder", "TfrmWareGroup", "TfrmWareKind", "TfrmConstrObject",
                             "TfrmPatternGroup", "TfrmSWPattern", "TfrmStorage_Place"})
        QTest::newRow(name) << QString::fromLatin1(name) << QString();
    for (const char *command : {"actWareType", "actWareCard", "actBankGuide",
                                "actPersonnelGuide", "actPatternGroupGuide"})
        QTest::newRow(command) << QString() << QString::fromLatin1(command);
}

void TstWorksWindowsKeys::everyWindowShowsTheProgramsIcon()
{
    QFETCH(QString, childWindow);
    QFETCH(QString, command);
    // The main window's icon is checked in every row, before anything is opened.
    QVERIFY(ownIcon(m_main->windowIcon()));
    if (!childWindow.isEmpty()) {
        QVERIFY(KvOpenChildWindow(childWindow, 1));
        QMdiSubWindow *sub = m_main->mdiArea()->activeSubWindow();
        QVERIFY(sub);
        // Both the MDI frame and the form inside it must carry the program's icon.
        QVERIFY(ownIcon(sub->windowIcon()));
        QVERIFY(ownIcon(sub->widget()->windowIcon()));
        return;
    }
    QString shown;
    bool own = false;
    // The dialog is not run: the handler records its class and whether its icon matches, then
    // rejects it so the command goes no further.
    m_prompts->onDialog([&](QDialog *dialog) {
        shown = QString::fromLatin1(dialog->metaObject()->className());
        own = ownIcon(dialog->windowIcon());
        return int(QDialog::Rejected);
    });
    // runCommand must accept the name, and the handler must have been called, or the row fails
    // before the icon check.
    QVERIFY(KvWindowRegistry::runCommand(command));
    QVERIFY2(!shown.isEmpty(), "no window was shown");
    QVERIFY2(own, qPrintable(shown));
}

int main(int argc, char *argv[])
{
    // The program's application object: it gives every window the program's icon.
    KvApplication app(argc, argv);
    // Closing the shell's windows at the end of a row must not make the application quit while
    // rows remain.
    QApplication::setQuitOnLastWindowClosed(false);
    // Standard paths point at test locations for the whole run.
    QStandardPaths::setTestModeEnabled(true);
    TstWorksWindowsKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_works_windows_keys.moc"
