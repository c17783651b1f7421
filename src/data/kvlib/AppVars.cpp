/*
 * Holds the program's global settings with their starting values, and finds the folders for report
 * forms, connections and help from the program's folder. InitAppVars resets the settings and takes
 * its folders from InstallFoldersFor. InstallFoldersFor first tries an installed layout and
 * otherwise replaces the bin components of the path. QtDateFormat turns the settings' date
 * patterns into Qt date formats.
 */
#include "AppVars.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

bool DebugMode = false;
bool SqlMonitorOn = true;
bool DesignMode = false;
bool EnterToTab = true;
bool UseMemoryManager = false;
bool AppClosing = false;

QString ReportFormsPath;
QString ConnectionsPath;
QString HelpFileName;
QString TempFilesPath;
QString LocalDataPath;

QDate InfiniteDate(4712, 12, 31);

QString LogonUserName = QStringLiteral("DEMO");
QString LogonPassword;
QString LogonDataBase = QStringLiteral("DEMO");

int SumDecimals = 2;
// Both ends start at the day the program starts, and KeepDocumentInPeriod may later move PeriodTo.
QDate PeriodFrom = QDate::currentDate();
QDate PeriodTo = QDate::currentDate();

QString ShortDateFormat = QStringLiteral("DD/MM/YYYY");
QString LongDateFormat = QStringLiteral("DD/MM/YYYY");
QChar DateSeparator = QLatin1Char('/');
QChar DecimalSeparator = QLatin1Char('.');
QChar ThousandSeparator = QLatin1Char(' ');

namespace {

// The folder with "/" separators and one trailing "/".
QString withTrailingSlash(const QString &folder)
{
    // Native separators become "/" first, so "prog\bin" becomes "prog/bin/".
    QString result = QDir::fromNativeSeparators(folder);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

// Replaces every component "bin" (any case) of a folder path ending in "/".
QString replaceBin(const QString &folder, const QString &replacement)
{
    // "app/bin/" with "DOC" gives "app/DOC/". "Bin" matches too, and every such component is
    // replaced, not only the last one.
    QStringList parts = folder.split(QLatin1Char('/'));
    // The last part is the empty text after the trailing "/".
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i].compare(QLatin1String("bin"), Qt::CaseInsensitive) == 0)
            parts[i] = replacement;
    }
    return parts.join(QLatin1Char('/'));
}

// The installed program: <prefix>/bin beside <prefix>/share/korvel (a package puts it in
// /usr). FR_FORMS and DOC come from <prefix>/share/korvel; ConnectionsPath names two folders
// separated by QDir::listSeparator(), the user's own (~/.config/korvel/CONNECTIONS) first,
// then the administrator's (/etc/korvel/CONNECTIONS for /usr, <prefix>/etc/... otherwise).
bool installedLayout(const QString &folder, InstallFolders *result)
{
    const QDir bin(folder);
    // Only a folder whose own name is exactly "bin" can be an installed layout; this test is
    // case-sensitive, unlike replaceBin.
    if (bin.dirName() != QLatin1String("bin"))
        return false;
    const QString prefix = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("..")));
    const QString share = prefix + QStringLiteral("/share/korvel/");
    // Without the shared data folder the layout does not count as installed, and the caller falls
    // back to replaceBin.
    if (!QFileInfo(share).isDir())
        return false;
    // chopped(3) removes "usr", so the prefix "/usr" gives "/etc"; any other prefix gets an etc
    // folder of its own.
    const QString etc = prefix.endsWith(QLatin1String("/usr"))
                            ? prefix.chopped(3) + QStringLiteral("etc")
                            : prefix + QStringLiteral("/etc");
    // GenericConfigLocation is the user's writable configuration folder.
    const QString own =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    result->reportForms = share + QStringLiteral("FR_FORMS/");
    result->helpFile = share + QStringLiteral("DOC/korvel.qhc");
    // The user's own files first, then the administrator's.
    result->connections = withTrailingSlash(own + QStringLiteral("/korvel/CONNECTIONS")) +
                          QDir::listSeparator() + etc + QStringLiteral("/korvel/CONNECTIONS/");
    return true;
}

} // namespace

InstallFolders InstallFoldersFor(const QString &programFolder)
{
    const QString folder = withTrailingSlash(programFolder);
    InstallFolders result;
    // installedLayout writes into result only after all of its checks pass, so a fallback starts
    // from empty fields.
    if (installedLayout(folder, &result))
        return result;
    result.reportForms = replaceBin(folder, QStringLiteral("FR_FORMS"));
    result.connections = replaceBin(folder, QStringLiteral("CONNECTIONS"));
    // The help file lies in the DOC folder that takes the place of bin.
    result.helpFile = replaceBin(folder, QStringLiteral("DOC")) + QStringLiteral("korvel.qhc");
    return result;
}

// Assigns the same values the globals start with, so run-time changes can be undone.
void SetDefaultFormatSettings()
{
    ShortDateFormat = QStringLiteral("DD/MM/YYYY");
    LongDateFormat = QStringLiteral("DD/MM/YYYY");
    DateSeparator = QLatin1Char('/');
    DecimalSeparator = QLatin1Char('.');
    ThousandSeparator = QLatin1Char(' ');
}

void InitAppVars(const QString &programFolder)
{
    // Reassigns the starting values, so a second call returns these globals to their start state.
    // The logon, temporary and local data values are not touched.
    InfiniteDate = QDate(4712, 12, 31);
    PeriodFrom = PeriodTo = QDate::currentDate();
    SetDefaultFormatSettings();
    UseMemoryManager = false;
    SumDecimals = 2;
    const InstallFolders folders = InstallFoldersFor(programFolder);
    ReportFormsPath = folders.reportForms;
    ConnectionsPath = folders.connections;
    HelpFileName = folders.helpFile;
    DebugMode = false;
    DesignMode = false;
    SqlMonitorOn = true;
    AppClosing = false;
}

QString QtDateFormat(const QString &format)
{
    QString result;
    for (const QChar c : format) {
        // Letters match case-insensitively: D becomes d, M stays M and Y becomes y, so
        // "DD/MM/YYYY" becomes "dd/MM/yyyy" with the current DateSeparator in place of "/". M
        // stays uppercase because a lowercase m means minutes in Qt formats.
        switch (c.toUpper().unicode()) {
        case 'D':
            result += QLatin1Char('d');
            break;
        case 'M':
            result += QLatin1Char('M');
            break;
        case 'Y':
            result += QLatin1Char('y');
            break;
        case '/':
            result += DateSeparator;
            break;
        default:
            result += c;
        }
    }
    return result;
}
