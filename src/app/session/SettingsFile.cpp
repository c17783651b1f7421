/*
 * Reads and writes the per-user settings XML and moves the preferences between it and the
 * application variables. load streams the file with QXmlStreamReader into two maps of key texts
 * and fills Preferences and WindowPlacement key by key over their defaults. save parses the
 * existing file into a DOM tree so that other nodes survive, rewrites only the two nodes, and
 * writes through QSaveFile. Both check the nesting depth first and set a suspect file aside as the
 * .bak file. ApplyPreferences and PreferencesFromAppVars copy between Preferences and the AppVars
 * globals.
 */
#include "SettingsFile.h"

#include "AppVars.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

const QString RootNode = QStringLiteral("Configuration");
const QString PreferencesNode = QStringLiteral("preferences");
const QString MainWindowNode = QStringLiteral("frmMain");

const QString DemoUser = QStringLiteral("DEMO");
const QString DemoPassword = QStringLiteral("vyrt");

// Key texts of one node, key names folded to lower case.
using KeyValues = QHash<QString, QString>;

QChar readCharCode(const KeyValues &values, const char *key, QChar fallback)
{
    // The key is lower-cased because readNodes stores names folded to lower case.
    const auto it = values.constFind(QString::fromLatin1(key).toLower());
    if (it == values.constEnd())
        return fallback;
    bool ok = false;
    const int code = it->trimmed().toInt(&ok);
    // "47" gives '/'. A value of 0, above 0xFFFF or not a number gives the fallback.
    return ok && code > 0 && code <= 0xFFFF ? QChar(code) : fallback;
}

QString readText(const KeyValues &values, const char *key, const QString &fallback)
{
    const auto it = values.constFind(QString::fromLatin1(key).toLower());
    return it == values.constEnd() ? fallback : it->trimmed();
}

bool readBool(const KeyValues &values, const char *key, bool fallback)
{
    // Upper-cased, so "true", "Yes" and "y" all count; an unknown or missing text gives the
    // fallback.
    const QString text = readText(values, key, QString()).toUpper();
    if (text == QLatin1String("TRUE") || text == QLatin1String("YES") || text == QLatin1String("Y"))
        return true;
    if (text == QLatin1String("FALSE") || text == QLatin1String("NO") || text == QLatin1String("N"))
        return false;
    return fallback;
}

int readInt(const KeyValues &values, const char *key, bool *ok)
{
    // A missing key reads as empty text, so toInt sets *ok to false.
    return readText(values, key, QString()).toInt(ok);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Reads the keys of the two nodes up to the end of the file or the first damage.
bool readNodes(const QByteArray &bytes, KeyValues &preferences, KeyValues &placement)
{
    QXmlStreamReader xml(bytes);
    // The stack of open element names; a key is an element three deep under
    // Configuration/preferences or Configuration/frmMain.
    QStringList path;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            path << xml.name().toString();
            if (path.size() == 3 && path[0] == RootNode &&
                (path[1] == PreferencesNode || path[1] == MainWindowNode)) {
                const QString key = path[2].toLower();
                // readElementText consumes the key's end tag, so the loop never sees that end; the
                // removeLast below pops the key instead.
                const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
                if (xml.hasError())
                    break;
                (path[1] == PreferencesNode ? preferences : placement).insert(key, text);
                path.removeLast();
            }
        } else if (xml.isEndElement()) {
            path.removeLast();
        }
    }
    // On damage this returns false, but the keys read before the damage stay in the maps and load
    // still uses them.
    return !xml.hasError();
}

// True when elements of the file nest deeper than the limit. Such a file is not ours, and a
// document object of it would be too deep to write or even free.
bool nestedTooDeep(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        // Counts open elements; the start of the 65th nested element ends the scan.
        if (xml.isStartElement() && ++depth > SettingsFile::MaxDepth)
            return true;
        if (xml.isEndElement())
            --depth;
    }
    return false;
}

QString backupName(const QString &fileName)
{
    return fileName + QStringLiteral(".bak");
}

// The child element of parent with the name, created when missing.
QDomElement childElement(QDomDocument &doc, QDomElement &parent, const QString &name)
{
    QDomElement element = parent.firstChildElement(name);
    // Takes the first child with the name; further children with the same name are left untouched.
    if (element.isNull())
        element = parent.appendChild(doc.createElement(name)).toElement();
    return element;
}

void setKey(QDomDocument &doc, QDomElement &node, const QString &key, const QString &value)
{
    QDomElement element = childElement(doc, node, key);
    // Removing every child first replaces the old text, and any nested elements, with one text
    // node.
    while (element.hasChildNodes())
        element.removeChild(element.firstChild());
    element.appendChild(doc.createTextNode(value));
}

} // namespace

SettingsFile::SettingsFile(const QString &fileName)
    : m_fileName(fileName)
{}

QString SettingsFile::defaultFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tervalon/korvel/settings.xml");
}

bool SettingsFile::load()
{
    // Reset first, so that a failed or partial load leaves defaults rather than values from an
    // earlier load.
    preferences = Preferences();
    mainWindow = WindowPlacement();
    m_problem.clear();
    QFile file(m_fileName);
    // A missing file returns false with problem() empty, since problem is kept only for a file
    // that was there.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    if (nestedTooDeep(bytes)) {
        // Put aside at once, so that nothing reads it again; the defaults stay.
        QFile::remove(backupName(m_fileName));
        QFile::rename(m_fileName, backupName(m_fileName));
        m_problem = QStringLiteral("Файл настроек %1 не прочитан: элементы вложены глубже %2 "
                                   "уровней. Он сохранён как %3, приняты настройки по умолчанию.")
                        .arg(QDir::toNativeSeparators(m_fileName))
                        .arg(MaxDepth)
                        .arg(QDir::toNativeSeparators(backupName(m_fileName)));
        return false;
    }
    KeyValues values;
    KeyValues placement;
    const bool intact = readNodes(bytes, values, placement);

    // Each key falls back on its own default, so a file holding one key keeps every other
    // preference at its default.
    const Preferences defaults;
    preferences.shortDateFormat = readText(values, "shortDateFormat", defaults.shortDateFormat);
    preferences.longDateFormat = readText(values, "longDateFormat", defaults.longDateFormat);
    preferences.dateSeparator = readCharCode(values, "dateSeparator", defaults.dateSeparator);
    preferences.decimalSeparator =
        readCharCode(values, "decimalSeparator", defaults.decimalSeparator);
    preferences.thousandSeparator =
        readCharCode(values, "thousandSeparator", defaults.thousandSeparator);
    preferences.logonUserName = readText(values, "logonUserName", defaults.logonUserName);
    preferences.logonDataBase = readText(values, "logonDataBase", defaults.logonDataBase);
    preferences.enterToTab = readBool(values, "enterToTab", defaults.enterToTab);

    bool okLeft = false, okTop = false, okWidth = false, okHeight = false;
    const QRect geometry(readInt(placement, "Left", &okLeft), readInt(placement, "Top", &okTop),
                         readInt(placement, "Width", &okWidth),
                         readInt(placement, "Height", &okHeight));
    // Placement is taken only when all four numbers parse and the size is positive; "Width" 0
    // leaves valid false.
    if (okLeft && okTop && okWidth && okHeight && geometry.width() > 0 && geometry.height() > 0) {
        mainWindow.valid = true;
        mainWindow.geometry = geometry;
        // A missing "Maximized" counts as maximised, matching WindowPlacement's default.
        mainWindow.maximized = readBool(placement, "Maximized", true);
    }
    // A damaged file still returns false, yet the preferences hold whatever was read before the
    // damage.
    return intact;
}

bool SettingsFile::save() const
{
    QDomDocument doc;
    {
        QFile existing(m_fileName);
        if (existing.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = existing.readAll();
            existing.close();
            const bool empty = bytes.isEmpty();
            // The depth check runs first, so a deep file never becomes a QDomDocument.
            const bool parsed = !nestedTooDeep(bytes) && bool(doc.setContent(bytes));
            // An empty file starts a fresh document, with nothing to set aside.
            if (empty) {
                doc = QDomDocument();
            } else if (!parsed || doc.documentElement().tagName() != RootNode) {
                // Not ours or damaged: keep it aside rather than lose what it holds.
                const QString backup = backupName(m_fileName);
                QFile::remove(backup);
                // Copied, not renamed: the original stays in place until QSaveFile replaces it on
                // commit.
                QFile::copy(m_fileName, backup);
                doc = QDomDocument();
            }
        }
    }
    // Also reached when the file is missing or cannot be opened, because doc is still empty then.
    if (doc.documentElement().isNull()) {
        doc.appendChild(doc.createProcessingInstruction(
            QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        doc.appendChild(doc.createElement(RootNode));
    }
    QDomElement root = doc.documentElement();

    QDomElement node = childElement(doc, root, PreferencesNode);
    const Preferences &p = preferences;
    setKey(doc, node, QStringLiteral("shortDateFormat"), p.shortDateFormat);
    setKey(doc, node, QStringLiteral("longDateFormat"), p.longDateFormat);
    // Separators are stored as decimal codes, '/' as 47, which readCharCode reads back.
    setKey(doc, node, QStringLiteral("dateSeparator"), QString::number(p.dateSeparator.unicode()));
    setKey(doc, node, QStringLiteral("decimalSeparator"),
           QString::number(p.decimalSeparator.unicode()));
    setKey(doc, node, QStringLiteral("thousandSeparator"),
           QString::number(p.thousandSeparator.unicode()));
    setKey(doc, node, QStringLiteral("logonUserName"), p.logonUserName);
    setKey(doc, node, QStringLiteral("logonDataBase"), p.logonDataBase);
    setKey(doc, node, QStringLiteral("enterToTab"), boolText(p.enterToTab));

    // Without a valid placement, an existing frmMain node is kept as it was.
    if (mainWindow.valid) {
        QDomElement placement = childElement(doc, root, MainWindowNode);
        const QRect &g = mainWindow.geometry;
        setKey(doc, placement, QStringLiteral("Left"), QString::number(g.left()));
        setKey(doc, placement, QStringLiteral("Top"), QString::number(g.top()));
        setKey(doc, placement, QStringLiteral("Width"), QString::number(g.width()));
        setKey(doc, placement, QStringLiteral("Height"), QString::number(g.height()));
        setKey(doc, placement, QStringLiteral("Maximized"), boolText(mainWindow.maximized));
    }

    // Creates the folder chain on the first save; QSaveFile needs the folder to exist.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(doc.toByteArray(2));
    // commit replaces the file only when the whole write succeeded; otherwise the old file stays.
    return file.commit();
}

Preferences PreferencesFromAppVars()
{
    Preferences p;
    p.shortDateFormat = ShortDateFormat;
    p.longDateFormat = LongDateFormat;
    p.dateSeparator = DateSeparator;
    p.decimalSeparator = DecimalSeparator;
    p.thousandSeparator = ThousandSeparator;
    p.logonUserName = LogonUserName;
    p.logonDataBase = LogonDataBase;
    p.enterToTab = EnterToTab;
    return p;
}

void ApplyPreferences(const Preferences &p)
{
    ShortDateFormat = p.shortDateFormat;
    LongDateFormat = p.longDateFormat;
    DateSeparator = p.dateSeparator;
    DecimalSeparator = p.decimalSeparator;
    ThousandSeparator = p.thousandSeparator;
    EnterToTab = p.enterToTab;
    LogonUserName = p.logonUserName;
    // The comparison is case-sensitive, so "demo" gets an empty password.
    LogonPassword = p.logonUserName == DemoUser ? DemoPassword : QString();
    LogonDataBase = p.logonDataBase;
}
