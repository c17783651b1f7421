/*
 * Sets up the application object: the window icon, Qt's Russian texts, and a catch for exceptions
 * that escape event delivery. A caught exception is shown in the bug report box, and notify
 * returns false for that event.
 */
#include "KvApplication.h"

#include "BugReport.h"
#include "KV_ProgramIcon.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <exception>

namespace {

void report(const QString &text)
{
    // An exception thrown again while its report is on screen is not reported twice.
    static bool reporting = false;
    // A report raised while another is on screen goes to the debug output instead, so report boxes
    // never stack.
    if (reporting) {
        qWarning("%s", qPrintable(text));
        return;
    }
    reporting = true;
    ShowBugReport(text);
    reporting = false;
}

} // namespace

KvApplication::KvApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setWindowIcon(ProgramIcon());
    if (!InstallQtTranslations())
        qWarning("Qt's Russian translation (qtbase_ru) is not installed");
}

bool KvApplication::InstallQtTranslations()
{
    // Parented to qApp so it lives as long as the application; a failed load deletes it at once.
    auto *translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool KvApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report(QStringLiteral("Необработанное исключение"));
    }
    return false;
}
