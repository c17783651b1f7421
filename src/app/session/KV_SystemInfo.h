#pragma once

#include <QByteArray>
#include <QString>

// The memory figures of the system information box, in bytes.
//
// Linux has no per-process "virtual memory" total as Windows had; the box shows what the
// machine can hand out: physical memory plus swap, and of that what is available.
struct KvMemoryStatus
{
    qint64 totalPhysical = 0;
    qint64 availablePhysical = 0;
    qint64 totalVirtual = 0;
    qint64 availableVirtual = 0;
};

// The figures from the text of /proc/meminfo ("MemTotal:  524288 kB" lines). Available
// physical memory is MemAvailable, or MemFree + Buffers + Cached on kernels without it.
// False when MemTotal is missing.
bool ParseMemInfo(const QByteArray &text, KvMemoryStatus *status);
// The figures of this machine; zeros when the file cannot be read.
KvMemoryStatus ReadMemoryStatus(const QString &fileName = QStringLiteral("/proc/meminfo"));

// The memory load in hundredths of a percent: (total - available) * 100 / total, rounded
// half up to two decimals; 0 for a total of 0.
qint64 MemoryLoadHundredths(const KvMemoryStatus &status);

// The operating-system line in the shape the box always had, "%s %d.%d (%s)" with
// "Build %d %s" inside: the kernel's name and its first two version numbers, then its third
// number where Windows gave the build and the distribution's name where Windows gave the
// service pack ("Linux 6.1 (Build 0 Debian GNU/Linux 12 (bookworm))").
QString OperatingSystemLine(const QString &kernelType, const QString &kernelVersion,
                            const QString &productName);
// The line of this machine (QSysInfo).
QString OperatingSystemLine();

// The text of the system information box: the memory load with two decimals, the four
// figures and the operating-system line, one per line.
QString SystemInfoText(const KvMemoryStatus &status, const QString &osLine);
