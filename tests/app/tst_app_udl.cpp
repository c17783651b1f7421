// Connection description files: encodings, the connection string, the provider and the
// database names a folder offers.

#include "UdlFile.h"

#include <QtTest>

namespace {

// A section line and a comment line, both ending in CRLF, that the reader has to skip before
// reaching the key=value line. Some rows omit it, which shows that it is optional.
const QString Header = QStringLiteral("[oledb]\r\n"
                                      "; Everything after this line is an OLE DB initstring\r\n");

// Writes each UTF-16 code unit low byte first, so 'A' (0x0041) becomes 41 00. The optional BOM is
// FF FE. Characters outside the BMP come out as their two surrogate units, because iterating a
// QString yields code units.
QByteArray utf16le(const QString &text, bool bom)
{
    QByteArray bytes = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// The bytes are written with no conversion, so each row fully controls encoding, BOM and line
// ends.
void writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TstAppUdl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsFile_data();
    void readsFile();
    void refusesFile_data();
    void refusesFile();
    void dataSource_data();
    void dataSource();
    void databaseNamesOfFolder();
    void fileForDatabaseName();
    void severalFoldersUserFirst();
};

// Each row gives the raw bytes of a file and what reading must yield. Port 0 means that no port
// was given, and options is the text passed on to the driver.
void TstAppUdl::readsFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("options");

    const QString plain =
        Header +
        QStringLiteral("Provider=PostgreSQL;Data Source=dbhost:5433;Initial Catalog=korvel\r\n");
    QTest::newRow("UTF-16LE with BOM") << utf16le(plain, true) << "dbhost" << 5433 << "korvel"
                                       << "";
    QTest::newRow("UTF-16LE without BOM") << utf16le(plain, false) << "dbhost" << 5433 << "korvel"
                                          << "";
    QTest::newRow("UTF-8 with BOM")
        << QByteArray("\xEF\xBB\xBF") + plain.toUtf8() << "dbhost" << 5433 << "korvel"
        << "";
    // LF line ends without a BOM, a provider with a ".1" suffix and a non-ASCII catalog all read
    // correctly. A data source that starts with '/' is a socket folder and has no port.
    QTest::newRow("UTF-8, LF, Cyrillic catalog, versioned provider")
        << QStringLiteral("[oledb]\n; comment\nProvider=PostgreSQL.1;Data Source=/run/pg;"
                          "Initial Catalog=склад\n")
               .toUtf8()
        << "/run/pg" << 0 << "склад"
        << "";
    // Values may be quoted with " or '. Inside quotes ';' belongs to the value, and a doubled
    // quote stands for one. Password and User ID are dropped, as is a password keyword inside
    // Extended Properties. Blanks around '=' in the catalog key are trimmed.
    QTest::newRow("quoted values with ; and doubled quotes, user and password dropped")
        << utf16le(Header + QStringLiteral("Provider=\"PostgreSQL\";Password=secret;"
                                           "User ID=IVANOV;Data Source='db;host';"
                                           "Extended Properties=\"sslmode=require;"
                                           "application_name=\"\"k\"\";password=x\";"
                                           "Initial Catalog = \"sales db\"\r\n"),
                   true)
        << "db;host" << 0 << "sales db"
        << "sslmode=require;application_name=\"k\"";
    // Blank-separated keywords inside Extended Properties are rejoined with ';'.
    QTest::newRow("blank-separated libpq keywords")
        << QStringLiteral("Provider=PostgreSQL;Data Source=h;Initial Catalog=d;"
                          "Extended Properties=\"sslmode=disable connect_timeout=5\"")
               .toUtf8()
        << "h" << 0 << "d"
        << "sslmode=disable;connect_timeout=5";
    // "@/" stands for the folder of the file: a certificate handed over beside it.
    QTest::newRow("certificate files named without a folder lie beside the file")
        << QStringLiteral("Provider=PostgreSQL;Data Source=10.0.0.5:5432;Initial Catalog=d;"
                          "Extended Properties=\"sslmode=verify-full;sslrootcert=korvel-root.crt;"
                          "sslcert=/etc/ssl/c.crt;sslkey=keys/k.key\"")
               .toUtf8()
        << "10.0.0.5" << 5432 << "d"
        << "sslmode=verify-full;sslrootcert=@/korvel-root.crt;sslcert=/etc/ssl/c.crt;"
           "sslkey=@/keys/k.key";
}

void TstAppUdl::readsFile()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("DEMO.udl"));
    writeFile(fileName, bytes);

    ConnectionParams params;
    params.userName = QStringLiteral("untouched");
    QString error;
    QVERIFY2(Udl::readFile(fileName, &params, &error), qPrintable(error));
    QTEST(params.host, "host");
    QTEST(params.port, "port");
    QTEST(params.database, "database");
    QFETCH(QString, options);
    // The temporary folder is known only at run time, so "@/" in the expected text is replaced by
    // it here. The replace works on the fetched copy.
    QCOMPARE(params.options, options.replace(QStringLiteral("@/"), dir.path() + QLatin1Char('/')));
}

void TstAppUdl::refusesFile_data()
{
    // A row with empty bytes writes no file, which covers the case of a file that does not exist.
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << QByteArray() << "не найден";
    // The unknown provider appears in the message exactly as written, in quotes.
    QTest::newRow("unknown provider")
        << utf16le(Header + QStringLiteral("Provider=MSDASQL.1;Data Source=korvel\r\n"), true)
        << "поставщик данных \"MSDASQL.1\" не поддерживается";
    // Plain bytes with a header but no Provider key. The provider is required even when the other
    // keys are present.
    QTest::newRow("no provider") << QByteArray("[oledb]\r\nData Source=h;Initial Catalog=d\r\n")
                                 << "не указан поставщик данных";
    // A header with no key=value line is refused as having no connection string.
    QTest::newRow("no connection string") << utf16le(Header, true) << "нет строки соединения";
    // The port part must be all digits, and the bad text is quoted back unchanged.
    QTest::newRow("bad port") << QByteArray(
                                     "Provider=PostgreSQL;Data Source=h:54x2;Initial Catalog=d")
                              << "неверный порт \"54x2\"";
}

void TstAppUdl::refusesFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("SALES.udl"));
    if (!bytes.isEmpty())
        writeFile(fileName, bytes);

    ConnectionParams params;
    QString error;
    // Every refusal returns false, and its message holds both the reason and the full file name,
    // so the user can tell which file failed.
    QVERIFY(!Udl::readFile(fileName, &params, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY2(error.contains(fileName), qPrintable(error));
}

// The last ':' separates the port. Brackets around an IPv6 host are removed. A folder path is kept
// whole, and an empty source leaves host empty and port 0, so the driver uses its own defaults.
void TstAppUdl::dataSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host") << "db.example.org"
                          << "db.example.org" << 0;
    QTest::newRow("host:port") << "10.0.0.5:6543"
                               << "10.0.0.5" << 6543;
    QTest::newRow("socket folder") << "/var/run/postgresql"
                                   << "/var/run/postgresql" << 0;
    QTest::newRow("IPv6 with port") << "[::1]:5434"
                                    << "::1" << 5434;
    QTest::newRow("empty: the driver's default") << ""
                                                 << "" << 0;
}

void TstAppUdl::dataSource()
{
    QFETCH(QString, source);
    ConnectionParams params;
    QString error;
    // The key/value pairs are passed straight in, which skips file reading. The lower-case
    // "postgresql" provider is accepted, so the provider is matched without regard to case.
    QVERIFY2(Udl::toConnectionParams({{QStringLiteral("Provider"), QStringLiteral("postgresql")},
                                      {QStringLiteral("Data Source"), source}},
                                     &params, &error),
             qPrintable(error));
    QTEST(params.host, "host");
    QTEST(params.port, "port");
}

// A database name is the file name up to its first dot. The .udl extension matches in any case.
// Other files and folders named *.udl are not offered. The names are sorted without regard to
// case: archive, DEMO, main, SALES.
void TstAppUdl::databaseNamesOfFolder()
{
    QTemporaryDir dir;
    const QByteArray any("Provider=PostgreSQL");
    for (const char *name :
         {"SALES.OLD.udl", "DEMO.udl", "main.2008.udl", "notes.txt", "archive.UDL"})
        writeFile(dir.filePath(QString::fromLatin1(name)), any);
    // Folders with a .udl name, a hidden one among them, must be skipped like any other folder.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".hidden.udl")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.udl")));

    QCOMPARE(Udl::databaseNames(dir.path()), (QStringList{"archive", "DEMO", "main", "SALES"}));
    // A folder that does not exist yields an empty list rather than an error.
    QCOMPARE(Udl::databaseNames(dir.filePath(QStringLiteral("nothing-here"))), QStringList());
    // The path need not exist: "/x/y/SALES.OLD.udl" gives "SALES".
    QCOMPARE(Udl::databaseNameOf(QStringLiteral("/x/y/SALES.OLD.udl")), QStringLiteral("SALES"));
}

// "DEMO.udl" and "DEMO.2007.udl" both name DEMO, and the exact name.udl wins over the dotted one.
// Names match in any case. An unknown name gives the path a new file would have, not an empty
// string.
void TstAppUdl::fileForDatabaseName()
{
    QTemporaryDir dir;
    const QByteArray any("Provider=PostgreSQL");
    writeFile(dir.filePath(QStringLiteral("SALES.OLD.udl")), any);
    writeFile(dir.filePath(QStringLiteral("DEMO.udl")), any);
    writeFile(dir.filePath(QStringLiteral("DEMO.2007.udl")), any);

    QCOMPARE(Udl::fileForDatabase(dir.path(), QStringLiteral("SALES")),
             dir.filePath(QStringLiteral("SALES.OLD.udl")));
    QCOMPARE(Udl::fileForDatabase(dir.path(), QStringLiteral("DEMO")),
             dir.filePath(QStringLiteral("DEMO.udl")));
    QCOMPARE(Udl::fileForDatabase(dir.path(), QStringLiteral("demo")),
             dir.filePath(QStringLiteral("DEMO.udl")));
    QCOMPARE(Udl::fileForDatabase(dir.path(), QStringLiteral("NOSUCH")),
             dir.filePath(QStringLiteral("NOSUCH.udl")));
}

// An installed program's two folders: the user's own file of a name wins over the
// administrator's, and every name of both is offered once.
void TstAppUdl::severalFoldersUserFirst()
{
    QTemporaryDir own;
    QTemporaryDir system;
    const QByteArray any("Provider=PostgreSQL");
    writeFile(own.filePath(QStringLiteral("DEMO.udl")), any);
    writeFile(own.filePath(QStringLiteral("OWN.udl")), any);
    writeFile(system.filePath(QStringLiteral("DEMO.udl")), any);
    writeFile(system.filePath(QStringLiteral("FIRM.udl")), any);
    // Each folder ends in a slash, and the folders are joined by the list separator in the same
    // form InstallFoldersFor gives for connections.
    const QString folders = own.path() + QStringLiteral("/") + QDir::listSeparator() +
                            system.path() + QStringLiteral("/");

    // DEMO exists in both folders but is offered once, and the names are sorted.
    QCOMPARE(Udl::databaseNames(folders), (QStringList{"DEMO", "FIRM", "OWN"}));
    QCOMPARE(Udl::fileForDatabase(folders, QStringLiteral("DEMO")),
             own.filePath(QStringLiteral("DEMO.udl")));
    QCOMPARE(Udl::fileForDatabase(folders, QStringLiteral("firm")),
             system.filePath(QStringLiteral("FIRM.udl")));
    // A name found in neither folder is placed in the first folder, the user's.
    QCOMPARE(Udl::fileForDatabase(folders, QStringLiteral("NOSUCH")),
             own.filePath(QStringLiteral("NOSUCH.udl")));
}

QTEST_GUILESS_MAIN(TstAppUdl)
#include "tst_app_udl.moc"
