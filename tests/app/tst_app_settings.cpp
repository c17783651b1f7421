// settings.xml: defaults, the demonstration password, the round trip, damaged and foreign
// files, and the nodes of others.

#include "AppVars.h"
#include "SettingsFile.h"

#include <QtTest>

namespace {

// Tests SettingsFile, which loads and saves the settings XML, and ApplyPreferences and
// PreferencesFromAppVars, which move its preferences to and from the application variables. init
// empties a temporary folder for every test and points m_file two folders below it, folders not
// yet created; it also sets LogonPassword to a leftover value so the tests can see whether the
// demonstration password is applied. Tests write raw XML with writeFile and inspect the result
// with readFile, covering defaults, the round trip, lenient value parsing, damaged, foreign and
// too deeply nested files moved to .bak, and unknown nodes kept on save. A failed open in
// writeFile records a failure and returns from writeFile only.
void writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstAppSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void defaultsAndDemoPassword_data();
    void defaultsAndDemoPassword();
    void roundTrip();
    void readsWhatOthersWrite_data();
    void readsWhatOthersWrite();
    void damagedFileKeepsReadableKeys();
    void foreignFileIsKeptAside();
    void saveKeepsOtherNodes();
    void nestingLimit_data();
    void nestingLimit();
    void defaultFileName();

private:
    QTemporaryDir m_dir;
    QString m_file;
};

void TstAppSettings::init()
{
    // Two folders below the temporary folder, so tests that write a file create the folders first.
    m_file = m_dir.filePath(QStringLiteral("Tervalon/korvel/settings.xml"));
    // Removing and recreating the folder leaves no file from a previous test.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    // Lets the tests see whether ApplyPreferences sets or clears the password.
    LogonPassword = QStringLiteral("left over");
}

void TstAppSettings::defaultsAndDemoPassword_data()
{
    // An empty value means no file is written, and load is then expected to return false.
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("dataBase");
    QTest::addColumn<QString>("password");

    // Without a file: the DEMO user on the DEMO database with the demonstration password.
    QTest::newRow("no file") << QByteArray() << "DEMO"
                             << "DEMO"
                             << "vyrt";
    // A file without a preferences node loads, and the defaults stay.
    QTest::newRow("no preferences node")
        << QByteArray("<Configuration><frmMain><Left>1</Left></frmMain></Configuration>") << "DEMO"
        << "DEMO"
        << "vyrt";
    // The database comes from the file; the user is still DEMO, so the password is still filled
    // in.
    QTest::newRow("DEMO with another database")
        << QByteArray("<Configuration><preferences><logonUserName>DEMO</logonUserName>"
                      "<logonDataBase>SALES</logonDataBase></preferences></Configuration>")
        << "DEMO"
        << "SALES"
        << "vyrt";
    // Any other user gets an empty password.
    QTest::newRow("another user: empty password")
        << QByteArray("<Configuration><preferences><logonUserName>IVANOV</logonUserName>"
                      "</preferences></Configuration>")
        << "IVANOV"
        << "DEMO"
        << "";
    // The comparison is case sensitive: lower-case demo gets no password.
    QTest::newRow("demo in lower case is another user")
        << QByteArray("<Configuration><preferences><logonUserName>demo</logonUserName>"
                      "</preferences></Configuration>")
        << "demo"
        << "DEMO"
        << "";
}

void TstAppSettings::defaultsAndDemoPassword()
{
    QFETCH(QByteArray, content);
    if (!content.isEmpty()) {
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        writeFile(m_file, content);
    }
    SettingsFile settings(m_file);
    // Here load returns true exactly when a file was written.
    QCOMPARE(settings.load(), !content.isEmpty());
    ApplyPreferences(settings.preferences);
    QTEST(LogonUserName, "user");
    QTEST(LogonDataBase, "dataBase");
    QTEST(LogonPassword, "password");
    // None of these files set the formats or separators, so the defaults apply in every row.
    QCOMPARE(ShortDateFormat, QStringLiteral("DD/MM/YYYY"));
    QCOMPARE(DateSeparator, QLatin1Char('/'));
    QCOMPARE(ThousandSeparator, QLatin1Char(' '));
    QVERIFY(EnterToTab);
}

void TstAppSettings::roundTrip()
{
    SettingsFile written(m_file);
    written.preferences.shortDateFormat = QStringLiteral("DD.MM.YY");
    written.preferences.longDateFormat = QStringLiteral("DD.MM.YYYY");
    written.preferences.dateSeparator = QLatin1Char('.');
    written.preferences.decimalSeparator = QLatin1Char(',');
    // A non-breaking space, to check a character outside ASCII.
    written.preferences.thousandSeparator = QChar(0x00A0);
    written.preferences.logonUserName = QStringLiteral("ПЕТРОВ");
    written.preferences.logonDataBase = QStringLiteral("SALES");
    written.preferences.enterToTab = false;
    // Valid, geometry, maximized, in the order read back below.
    written.mainWindow = {true, QRect(10, 20, 800, 600), false};
    QVERIFY(written.save());

    const QByteArray xml = readFile(m_file);
    // Separators are stored as decimal character codes: '.' is 46, ',' is 44, the non-breaking
    // space 160.
    QVERIFY2(xml.contains("<dateSeparator>46</dateSeparator>"), xml.constData());
    QVERIFY2(xml.contains("<decimalSeparator>44</decimalSeparator>"), xml.constData());
    QVERIFY2(xml.contains("<thousandSeparator>160</thousandSeparator>"), xml.constData());
    // Booleans are written as TRUE or FALSE.
    QVERIFY2(xml.contains("<enterToTab>FALSE</enterToTab>"), xml.constData());
    QVERIFY(xml.contains("<Configuration>"));

    SettingsFile read(m_file);
    QVERIFY(read.load());
    QCOMPARE(read.preferences.shortDateFormat, QStringLiteral("DD.MM.YY"));
    QCOMPARE(read.preferences.longDateFormat, QStringLiteral("DD.MM.YYYY"));
    QCOMPARE(read.preferences.dateSeparator, QLatin1Char('.'));
    QCOMPARE(read.preferences.decimalSeparator, QLatin1Char(','));
    QCOMPARE(read.preferences.thousandSeparator, QChar(0x00A0));
    QCOMPARE(read.preferences.logonUserName, QStringLiteral("ПЕТРОВ"));
    QCOMPARE(read.preferences.logonDataBase, QStringLiteral("SALES"));
    QCOMPARE(read.preferences.enterToTab, false);
    QVERIFY(read.mainWindow.valid);
    QCOMPARE(read.mainWindow.geometry, QRect(10, 20, 800, 600));
    QCOMPARE(read.mainWindow.maximized, false);

    // From the application variables and back; the password stays out of the file.
    ApplyPreferences(read.preferences);
    LogonPassword = QStringLiteral("Pa55-word");
    SettingsFile again(m_file);
    again.preferences = PreferencesFromAppVars();
    QVERIFY(again.save());
    // The password set between the two steps never reaches the file.
    QVERIFY(!readFile(m_file).contains("Pa55-word"));
    SettingsFile last(m_file);
    QVERIFY(last.load());
    QCOMPARE(last.preferences.decimalSeparator, QLatin1Char(','));
    QCOMPARE(last.preferences.logonUserName, QStringLiteral("ПЕТРОВ"));
}

void TstAppSettings::readsWhatOthersWrite_data()
{
    QTest::addColumn<QString>("enterToTab");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("expectedEnter");
    QTest::addColumn<QChar>("expectedSeparator");
    // YES reads as true; code 59 is ';'.
    QTest::newRow("YES and a code") << "YES"
                                    << "59" << true << QChar(';');
    // Blanks around both values are ignored, a lower-case y reads as true, and 45 is '-'.
    QTest::newRow("y and blanks") << " y "
                                  << " 45 " << true << QChar('-');
    QTest::newRow("N") << "N"
                       << "47" << false << QChar('/');
    QTest::newRow("no") << "no"
                        << "47" << false << QChar('/');
    // Values that cannot be read fall back to the defaults: true and '/'.
    QTest::newRow("unreadable values: defaults") << "maybe"
                                                 << "slash" << true << QChar('/');
    // 70000 does not fit a 16-bit character, so the separator falls back to '/', while FALSE is
    // still read.
    QTest::newRow("code out of range: default") << "FALSE"
                                                << "70000" << false << QChar('/');
}

void TstAppSettings::readsWhatOthersWrite()
{
    QFETCH(QString, enterToTab);
    QFETCH(QString, separator);
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    writeFile(m_file, QStringLiteral("<?xml version=\"1.0\"?><Configuration><preferences>"
                                     "<enterToTab>%1</enterToTab><dateSeparator>%2</dateSeparator>"
                                     "</preferences></Configuration>")
                          .arg(enterToTab, separator)
                          .toUtf8());
    SettingsFile settings(m_file);
    QVERIFY(settings.load());
    QTEST(settings.preferences.enterToTab, "expectedEnter");
    QTEST(settings.preferences.dateSeparator, "expectedSeparator");
}

void TstAppSettings::damagedFileKeepsReadableKeys()
{
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // The file breaks off in the middle of the database value.
    const QByteArray damaged("<Configuration><preferences><logonUserName>IVANOV</logonUserName>"
                             "<decimalSeparator>44</decimalSeparator><logonDataBase>SAL");
    writeFile(m_file, damaged);
    SettingsFile settings(m_file);
    // load fails, yet the keys before the break are kept; the cut database value leaves the
    // default in place.
    QVERIFY(!settings.load());
    QCOMPARE(settings.preferences.logonUserName, QStringLiteral("IVANOV"));
    QCOMPARE(settings.preferences.decimalSeparator, QLatin1Char(','));
    QCOMPARE(settings.preferences.logonDataBase, QStringLiteral("DEMO"));
    QCOMPARE(settings.preferences.shortDateFormat, QStringLiteral("DD/MM/YYYY"));

    // Saving writes a sound file and keeps the damaged one aside.
    QVERIFY(settings.save());
    QCOMPARE(readFile(m_file + QStringLiteral(".bak")), damaged);
    SettingsFile again(m_file);
    QVERIFY(again.load());
    QCOMPARE(again.preferences.logonUserName, QStringLiteral("IVANOV"));
    QCOMPARE(again.preferences.decimalSeparator, QLatin1Char(','));
}

void TstAppSettings::foreignFileIsKeptAside()
{
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    const QByteArray foreign("<Other><preferences><logonUserName>X</logonUserName>"
                             "</preferences></Other>");
    writeFile(m_file, foreign);
    SettingsFile settings(m_file);
    // The result is not checked; the root is not Configuration, so its preferences are not taken.
    settings.load();
    QCOMPARE(settings.preferences.logonUserName, QStringLiteral("DEMO"));
    QVERIFY(settings.save());
    // The foreign file is kept byte for byte in .bak, and the new file has a Configuration root.
    QCOMPARE(readFile(m_file + QStringLiteral(".bak")), foreign);
    QVERIFY(readFile(m_file).contains("<Configuration>"));
}

void TstAppSettings::saveKeepsOtherNodes()
{
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // Holds a node of another window and a preferences key SettingsFile does not know.
    writeFile(m_file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Configuration>\n"
                      "  <frmAppUsers><ToolBar1.Left>11</ToolBar1.Left></frmAppUsers>\n"
                      "  <preferences><logonUserName>IVANOV</logonUserName>"
                      "<futureKey>kept</futureKey></preferences>\n"
                      "</Configuration>\n");
    SettingsFile settings(m_file);
    QVERIFY(settings.load());
    settings.preferences.logonUserName = QStringLiteral("SIDOROV");
    QVERIFY(settings.save());

    const QByteArray xml = readFile(m_file);
    // Saving rewrites the known keys and keeps the other nodes as they were.
    QVERIFY2(xml.contains("<ToolBar1.Left>11</ToolBar1.Left>"), xml.constData());
    QVERIFY2(xml.contains("<futureKey>kept</futureKey>"), xml.constData());
    QVERIFY2(xml.contains("<logonUserName>SIDOROV</logonUserName>"), xml.constData());
    QVERIFY(!xml.contains("IVANOV"));
    // A sound file is not put aside, so no backup appears.
    QVERIFY(!QFile::exists(m_file + QStringLiteral(".bak")));
}

void TstAppSettings::nestingLimit_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("kept");
    // Depths around SettingsFile::MaxDepth, plus one far beyond it.
    QTest::newRow("just under") << SettingsFile::MaxDepth - 1 << true;
    QTest::newRow("at the limit") << SettingsFile::MaxDepth << true;
    QTest::newRow("one over") << SettingsFile::MaxDepth + 1 << false;
    QTest::newRow("5000 deep") << 5000 << false;
}

// Elements nested past the limit: the file is not read but put aside, the defaults are
// taken, and saving (also without a load before it) writes a sound file.
void TstAppSettings::nestingLimit()
{
    QFETCH(int, depth);
    QFETCH(bool, kept);
    // Configuration > frmOther > x > x ...: depth elements in all.
    const QByteArray deep = QByteArray("<Configuration><preferences><logonUserName>IVANOV"
                                       "</logonUserName></preferences><frmOther>") +
                            QByteArray("<x>").repeated(depth - 2) +
                            QByteArray("</x>").repeated(depth - 2) +
                            QByteArray("</frmOther></Configuration>");
    const QString backup = m_file + QStringLiteral(".bak");
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    writeFile(m_file, deep);

    SettingsFile settings(m_file);
    // load succeeds up to and including MaxDepth.
    QCOMPARE(settings.load(), kept);
    QCOMPARE(settings.preferences.logonUserName,
             kept ? QStringLiteral("IVANOV") : QStringLiteral("DEMO"));
    // Only a file that is too deep is put aside.
    QCOMPARE(QFile::exists(backup), !kept);
    if (!kept) {
        // The problem text names the limit and the backup's path in native form.
        QVERIFY2(settings.problem().contains(QStringLiteral("глубже 64")),
                 qPrintable(settings.problem()));
        QVERIFY(settings.problem().contains(QDir::toNativeSeparators(backup)));
        QCOMPARE(readFile(backup), deep);
        // The deep file is moved away, not copied, so m_file no longer exists.
        QVERIFY(!QFile::exists(m_file));
    }
    // Save works with no file present; the x elements survive only when the file was kept.
    QVERIFY(settings.save());
    QCOMPARE(readFile(m_file).contains("<x>"), kept);

    // A deep file that appears after the load is put aside by the save itself.
    writeFile(m_file, deep);
    QFile::remove(backup);
    QVERIFY(SettingsFile(m_file).save());
    QCOMPARE(QFile::exists(backup), !kept);
    // The save writes the preferences in any case, and the file then loads.
    QVERIFY(readFile(m_file).contains("<logonUserName>"));
    SettingsFile again(m_file);
    QVERIFY(again.load());
}

void TstAppSettings::defaultFileName()
{
    // The default file lies at a fixed path below the generic data location.
    QVERIFY(
        SettingsFile::defaultFileName().endsWith(QStringLiteral("/Tervalon/korvel/settings.xml")));
    QVERIFY(SettingsFile::defaultFileName().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
}

QTEST_GUILESS_MAIN(TstAppSettings)
#include "tst_app_settings.moc"
