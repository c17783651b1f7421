/*
 * Shows Qt help collections. The installed collection is copied to a writable cache folder and
 * opened in TfrmHelp, either in one shared window or in a new one owned by a modal widget. Help
 * contexts are integer "helpContext" properties, looked up from a widget through its parents. An
 * application-wide event filter turns a plain F1 inside the active modal window into a help call
 * for that window's context.
 */
#include "KvHelp.h"

#include "AppVars.h"
#include "KV_LIB.h"
#include "KvWindowRegistry.h"
#include "frmuHelp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStandardPaths>

namespace {

// The shared help window, null until first shown and again after it is deleted.
QPointer<TfrmHelp> mainHelp;

// The help engine writes its registrations and word index beside the collection, and an
// installation folder may be read-only: the collection is read from a copy in the user's
// cache, renewed whenever the installed one changes.
QString workingCollection(const QString &installed)
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    QDir().mkpath(folder);
    const QFileInfo source(installed);
    bool copied = false;
    // Every .qhc and .qch file beside the installed collection is copied, not just the one named,
    // since the collection uses the documentation files next to it.
    for (const QFileInfo &file : QDir(source.absolutePath())
                                     .entryInfoList({QStringLiteral("*.qhc"),
                                                     QStringLiteral("*.qch")},
                                                    QDir::Files)) {
        const QString target = folder + QLatin1Char('/') + file.fileName();
        const QFileInfo copy(target);
        // A copy of equal size and at least as new is kept. A newer installed file or a change in
        // size replaces it.
        if (copy.exists() && copy.size() == file.size() &&
            copy.lastModified() >= file.lastModified())
            continue;
        QFile::remove(target);
        // copied turns true when any file is copied, and one failed copy does not clear it.
        copied = QFile::copy(file.absoluteFilePath(), target) || copied;
    }
    // A renewed collection gets a new word index.
    if (copied)
        QDir(folder + QStringLiteral("/.") + source.completeBaseName()).removeRecursively();
    // The cache path is returned even when copying failed.
    return folder + QLatin1Char('/') + source.fileName();
}

class ModalHelpKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only F1 without modifiers is taken; Shift+F1 and the like pass on.
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1 ||
            static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier)
            return false;
        QWidget *modal = QApplication::activeModalWidget();
        auto *target = qobject_cast<QWidget *>(watched);
        // The filter sees the events of every object. It acts only for the modal widget and its
        // descendants, so F1 elsewhere reaches its usual handlers.
        if (!modal || !target || (target != modal && !modal->isAncestorOf(target)))
            return false;
        const int context = KvHelp::HelpContextOf(target);
        KvHelp::ShowHelpContext(context, modal);
        // Returning true consumes the key, so the focused widget does not also handle it.
        return true;
    }
};

} // namespace

namespace KvHelp {

int HelpContextOf(const QWidget *widget)
{
    // The first positive value walking up the parents wins. A dialog with no property whose parent
    // has 6300 gives 6300, and zero or negative values are passed over.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const int context = w->property("helpContext").toInt();
        if (context > 0)
            return context;
    }
    return 0;
}

int CurrentHelpContext()
{
    auto *main = qobject_cast<QWidget *>(KvWindowRegistry::host());
    if (!main)
        return 0;
    if (auto *area = main->findChild<QMdiArea *>()) {
        // The child window last active: the main window's F1 is pressed over it.
        if (QMdiSubWindow *active = area->currentSubWindow()) {
            // A sub-window whose widgets carry no context falls through to the main window's own.
            if (const int context = HelpContextOf(active->widget()))
                return context;
        }
    }
    return HelpContextOf(main);
}

bool ShowHelpContext(int context, QWidget *owner)
{
    if (!QFileInfo::exists(HelpFileName)) {
        ShowError(QStringLiteral("Файл: ") + HelpFileName + QStringLiteral(" не найден"));
        return false;
    }
    TfrmHelp *window = nullptr;
    if (owner) {
        // With an owner, each call makes a new window as the owner's child, so it is deleted with
        // the modal window. Without one, the shared window is reused.
        window = new TfrmHelp(workingCollection(HelpFileName), owner);
    } else {
        if (!mainHelp)
            mainHelp = new TfrmHelp(workingCollection(HelpFileName));
        window = mainHelp;
    }
    window->ShowContext(context);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

void InstallModalHelpKey()
{
    static ModalHelpKey *filter = nullptr;
    // The static pointer keeps it to one filter; with no application object nothing is installed
    // and a later call may try again.
    if (filter || !qApp)
        return;
    filter = new ModalHelpKey(qApp);
    qApp->installEventFilter(filter);
}

void CloseHelpWindows()
{
    if (mainHelp)
        mainHelp->close();
}

} // namespace KvHelp
