/*
 * Builds the text of the system information box from /proc/meminfo and QSysInfo. ReadMemoryStatus
 * reads the file and passes its bytes to ParseMemInfo, which fills a KvMemoryStatus in bytes.
 * MemoryLoadHundredths turns those figures into a load value. SystemInfoText formats the load, the
 * four byte counts and the line from OperatingSystemLine. The parsing and formatting functions
 * take their inputs as arguments, so they can be given fixed text and figures instead of this
 * machine's.
 */
#include "KV_SystemInfo.h"

#include "AppVars.h"

#include <QFile>
#include <QHash>
#include <QSysInfo>

bool ParseMemInfo(const QByteArray &text, KvMemoryStatus *status)
{
    // Kilobyte figures keyed by field name; a later line with the same name replaces an earlier
    // one, as QHash::insert replaces.
    QHash<QByteArray, qint64> kb;
    for (const QByteArray &line : text.split('\n')) {
        const int colon = line.indexOf(':');
        // A line without a colon, or with one in the first position, has no name and is skipped.
        if (colon <= 0)
            continue;
        // "  524288 kB" simplifies to "524288 kB"; the first word is the number and the unit is
        // not checked.
        const QList<QByteArray> value = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const qint64 number = value.value(0).toLongLong(&ok);
        if (ok)
            kb.insert(line.left(colon).trimmed(), number);
    }
    if (!kb.contains("MemTotal"))
        return false;
    const qint64 available = kb.contains("MemAvailable")
                                 ? kb.value("MemAvailable")
                                 : kb.value("MemFree") + kb.value("Buffers") + kb.value("Cached");
    // The file counts in kB of 1024 bytes, so 524288 becomes 536870912 bytes.
    status->totalPhysical = kb.value("MemTotal") * 1024;
    status->availablePhysical = available * 1024;
    // A missing SwapTotal or SwapFree counts as 0, since QHash::value returns 0 for an absent key.
    status->totalVirtual = (kb.value("MemTotal") + kb.value("SwapTotal")) * 1024;
    status->availableVirtual = (available + kb.value("SwapFree")) * 1024;
    return true;
}

KvMemoryStatus ReadMemoryStatus(const QString &fileName)
{
    KvMemoryStatus status;
    QFile file(fileName);
    // /proc files report size 0: read to the end rather than by size.
    if (file.open(QIODevice::ReadOnly))
        ParseMemInfo(file.readAll(), &status);
    return status;
}

qint64 MemoryLoadHundredths(const KvMemoryStatus &status)
{
    if (status.totalPhysical <= 0)
        return 0;
    const qint64 used = status.totalPhysical - status.availablePhysical;
    // Whole arithmetic in thousandths of a percent, then half up to hundredths.
    const qint64 thousandths = used * 100000 / status.totalPhysical;
    return (thousandths + 5) / 10;
}

QString OperatingSystemLine(const QString &kernelType, const QString &kernelVersion,
                            const QString &productName)
{
    // "6.1.0-13-amd64" keeps "6.1.0" before the first '-', giving ["6","1","0"]; a missing part
    // comes back empty and prints as 0.
    const QStringList numbers = kernelVersion.section(QLatin1Char('-'), 0, 0).split(
        QLatin1Char('.'));
    // Capitalises only the first letter, so "linux" becomes "Linux".
    const QString name = kernelType.isEmpty()
                             ? QStringLiteral("Linux")
                             : kernelType.left(1).toUpper() + kernelType.mid(1);
    // With an empty product name this ends in a space, which the trimmed() below removes.
    const QString build = QStringLiteral("Build %1 %2")
                              .arg(numbers.value(2).toInt())
                              .arg(productName);
    return QStringLiteral("%1 %2.%3 (%4)")
        .arg(name)
        .arg(numbers.value(0).toInt())
        .arg(numbers.value(1).toInt())
        .arg(build.trimmed());
}

QString OperatingSystemLine()
{
    return OperatingSystemLine(QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                               QSysInfo::prettyProductName());
}

QString SystemInfoText(const KvMemoryStatus &status, const QString &osLine)
{
    const qint64 load = MemoryLoadHundredths(status);
    // Load 6605 gives "66", the separator, then "05": the remainder is padded to two digits so it
    // does not read as 66.5.
    const QString percent = QString::number(load / 100) + DecimalSeparator +
                            QStringLiteral("%1").arg(load % 100, 2, 10, QLatin1Char('0'));
    // Lines end with "\n": a carriage return alone does not break a line on this desktop.
    return QStringLiteral("Загрузка памяти: %1%\n"
                          "Всего физической: %2\n"
                          "Доступно физической: %3\n"
                          "Всего виртуальной: %4\n"
                          "Доступно виртуальной: %5\n\n%6\n\n")
        .arg(percent)
        .arg(status.totalPhysical)
        .arg(status.availablePhysical)
        .arg(status.totalVirtual)
        .arg(status.availableVirtual)
        .arg(osLine);
}
