/*
 * Reads connection files with the .udl extension and finds them by database name across a list of
 * folders. readFile chains decode, properties and toConnectionParams, then resolves certificate
 * files through withFilesBeside. The first "key=value;..." line becomes a ConnectionParams only
 * when the provider is PostgreSQL. databaseNames and fileForDatabase scan the folders, taking a
 * database's name from the part of the file name before its first dot.
 */
#include "UdlFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace Udl {

namespace {

QFileInfoList udlFiles(const QString &folder)
{
    // Hidden and system files are listed too, sorted by name so that the first match in a folder
    // is stable.
    return QDir(folder).entryInfoList({QStringLiteral("*.udl")},
                                      QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The file of a database in one folder; empty when the folder has none.
QString fileInFolder(const QString &folder, const QString &database)
{
    const QFileInfoList files = udlFiles(folder);
    const QString exact = database + QStringLiteral(".udl");
    // The exact name is tried on disk first, so on a case-sensitive file system "main.udl" wins
    // over "MAIN.udl".
    if (QFileInfo(QDir(folder).filePath(exact)).isFile())
        return QDir(folder).filePath(exact);
    for (const QFileInfo &info : files) {
        if (info.fileName().compare(exact, Qt::CaseInsensitive) == 0)
            return info.absoluteFilePath();
    }
    // The last resort matches the part before the first dot, so "main.test.udl" serves the
    // database "main".
    for (const QFileInfo &info : files) {
        if (databaseNameOf(info.fileName()).compare(database, Qt::CaseInsensitive) == 0)
            return info.absoluteFilePath();
    }
    return {};
}

// Certificate files named without a folder lie beside the connection file, so that the file
// and the server's root certificate are handed to a desktop together.
QString withFilesBeside(const QString &options, const QString &folder)
{
    static const QStringList fileKeywords = {
        QStringLiteral("sslrootcert"), QStringLiteral("sslcert"), QStringLiteral("sslkey"),
        QStringLiteral("sslcrl")};
    QStringList result;
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString keyword = option.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        const QString file = option.section(QLatin1Char('='), 1).trimmed();
        // With the folder "/etc/korvel", "sslrootcert=root.crt" becomes
        // "sslrootcert=/etc/korvel/root.crt"; absolute paths and the word "system" stay as given.
        if (fileKeywords.contains(keyword) && !file.isEmpty() && QDir::isRelativePath(file) &&
            file != QLatin1String("system"))
            result << keyword + QLatin1Char('=') + QDir(folder).filePath(file);
        else
            result << option;
    }
    return result.join(QLatin1Char(';'));
}

// The folders of a list separated by QDir::listSeparator(); empty parts left out.
QStringList folderList(const QString &folders)
{
    return folders.split(QDir::listSeparator(), Qt::SkipEmptyParts);
}

// The value of a key in any letter case; empty when missing.
QString value(const QMap<QString, QString> &properties, const QString &key)
{
    // A linear scan, because QMap compares keys case-sensitively.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

// Splits "key=value;key=value" (values may be quoted with " or ', a doubled quote inside
// standing for itself) into pairs.
QMap<QString, QString> parsePairs(const QString &line)
{
    QMap<QString, QString> result;
    int i = 0;
    const int n = line.size();
    while (i < n) {
        const int eq = line.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        // The text before '=' is the key; a remainder with no '=' ends the loop above, so trailing
        // text without '=' is ignored.
        const QString key = line.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && line[i].isSpace())
            ++i;
        QString val;
        if (i < n && (line[i] == QLatin1Char('"') || line[i] == QLatin1Char('\''))) {
            const QChar quote = line[i++];
            while (i < n) {
                if (line[i] == quote) {
                    // A doubled quote stands for one, so 'it''s' gives it's.
                    if (i + 1 < n && line[i + 1] == quote) {
                        val += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                val += line[i++];
            }
            // Anything after the closing quote, up to the next ';', is discarded.
            const int semi = line.indexOf(QLatin1Char(';'), i);
            i = semi < 0 ? n : semi + 1;
        } else {
            const int semi = line.indexOf(QLatin1Char(';'), i);
            // Unquoted values are trimmed; quoted ones keep their inner spaces.
            val = line.mid(i, (semi < 0 ? n : semi) - i).trimmed();
            i = semi < 0 ? n : semi + 1;
        }
        bool known = false;
        for (auto it = result.constBegin(); it != result.constEnd() && !known; ++it)
            known = it.key().compare(key, Qt::CaseInsensitive) == 0;
        // Among keys that differ only in case, the first one wins; empty keys are dropped.
        if (!key.isEmpty() && !known)
            result.insert(key, val);
    }
    return result;
}

// libpq keywords from "Extended Properties", separated by ";" or blanks, as "k=v;k=v".
// User and password are left out: they come from the sign-in.
QString libpqOptions(const QString &extended)
{
    QStringList options;
    const QStringList words =
        extended.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const QString keyword = word.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        if (!word.contains(QLatin1Char('=')) || keyword == QLatin1String("user") ||
            keyword == QLatin1String("password"))
            continue;
        options << word.trimmed();
    }
    return options.join(QLatin1Char(';'));
}

} // namespace

QString decode(const QByteArray &bytes)
{
    // A byte order mark chooses the encoding and is stripped: FF FE for UTF-16 LE, FE FF for
    // UTF-16 BE, EF BB BF for UTF-8.
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Without a mark, a zero second byte is taken as UTF-16 LE text whose first character is
    // ASCII.
    if (bytes.size() >= 2 && bytes[1] == '\0')
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes);
    return QString::fromUtf8(bytes);
}

QMap<QString, QString> properties(const QString &text)
{
    // Splits on any run of CR and LF, so CR LF, a lone LF and blank lines all work.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // Lines starting with ';' (comments) and '[' (section headers) are skipped.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('[')))
            continue;
        // Only the first line containing '=' is parsed; any later line is ignored.
        if (line.contains(QLatin1Char('=')))
            return parsePairs(line);
    }
    return {};
}

bool toConnectionParams(const QMap<QString, QString> &props, ConnectionParams *params,
                        QString *error)
{
    const QString provider = value(props, QStringLiteral("Provider"));
    // "PostgreSQL" or a versioned name such as "PostgreSQL.1".
    if (provider.section(QLatin1Char('.'), 0, 0)
            .compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) != 0) {
        if (error) {
            *error = provider.isEmpty()
                         ? QStringLiteral("не указан поставщик данных (Provider)")
                         : QStringLiteral("поставщик данных \"%1\" не поддерживается, "
                                          "ожидается PostgreSQL")
                               .arg(provider);
        }
        return false;
    }
    ConnectionParams result;
    QString source = value(props, QStringLiteral("Data Source")).trimmed();
    QString port;
    if (source.startsWith(QLatin1Char('['))) {
        // [IPv6 address] with an optional :port
        const int close = source.indexOf(QLatin1Char(']'));
        if (close > 0) {
            port = source.mid(close + 1).section(QLatin1Char(':'), 1);
            source = source.mid(1, close - 1);
        }
    } else {
        // The last colon splits the text, so "dbhost:5432" gives the host "dbhost" and the port
        // "5432".
        const int colon = source.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            port = source.mid(colon + 1);
            source = source.left(colon);
        }
    }
    result.host = source;
    // Without a port, result.port keeps the value ConnectionParams starts with.
    if (!port.isEmpty()) {
        bool ok = false;
        result.port = port.toInt(&ok);
        if (!ok || result.port <= 0 || result.port > 65535) {
            if (error)
                *error = QStringLiteral("неверный порт \"%1\" в Data Source").arg(port);
            return false;
        }
    }
    result.database = value(props, QStringLiteral("Initial Catalog"));
    result.userName = value(props, QStringLiteral("User ID"));
    result.password = value(props, QStringLiteral("Password"));
    // User and password are taken from "User ID" and "Password"; any given in Extended Properties
    // are dropped.
    result.options = libpqOptions(value(props, QStringLiteral("Extended Properties")));
    *params = result;
    return true;
}

bool readFile(const QString &fileName, ConnectionParams *params, QString *error)
{
    QFile file(fileName);
    // Checked apart from opening, so that a missing file and an unreadable one give different
    // messages.
    if (!file.exists()) {
        if (error)
            *error = QStringLiteral("файл описания соединения %1 не найден").arg(fileName);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("файл описания соединения %1 не читается: %2")
                         .arg(fileName, file.errorString());
        return false;
    }
    const QMap<QString, QString> props = properties(decode(file.readAll()));
    // Empty when no line holds '=' or the file is empty.
    if (props.isEmpty()) {
        if (error)
            *error = QStringLiteral("в файле %1 нет строки соединения").arg(fileName);
        return false;
    }
    QString reason;
    if (!toConnectionParams(props, params, &reason)) {
        if (error)
            *error = QStringLiteral("файл %1: %2").arg(fileName, reason);
        return false;
    }
    // Relative certificate paths are resolved against this file's own folder, not the current
    // directory.
    params->options = withFilesBeside(params->options, QFileInfo(fileName).absolutePath());
    return true;
}

QString databaseNameOf(const QString &fileName)
{
    // The part before the first dot: "main.udl" gives "main", ".udl" gives an empty name.
    return QFileInfo(fileName).fileName().section(QLatin1Char('.'), 0, 0);
}

QStringList databaseNames(const QString &folders)
{
    QStringList names;
    for (const QString &folder : folderList(folders)) {
        for (const QFileInfo &info : udlFiles(folder)) {
            const QString name = databaseNameOf(info.fileName());
            // A name found in several folders is listed once, with its first spelling; the check
            // is case-sensitive, so "Main" and "main" are both listed.
            if (!name.isEmpty() && !names.contains(name))
                names << name;
        }
    }
    // Sorted ignoring case, so "alpha" comes before "Beta".
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString fileForDatabase(const QString &folders, const QString &database)
{
    const QStringList list = folderList(folders);
    // Folders are searched in list order, and the first folder with a match wins.
    for (const QString &folder : list) {
        const QString file = fileInFolder(folder, database);
        if (!file.isEmpty())
            return file;
    }
    // With no match, this is where the file would be in the first folder; with no folders at all,
    // it is a name relative to the current directory.
    return QDir(list.value(0)).filePath(database + QStringLiteral(".udl"));
}

} // namespace Udl
