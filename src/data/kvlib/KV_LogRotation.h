#pragma once

#include <QString>

// The program's log file grows by a line per event; before it passes its size limit it is
// renamed to "<name>.1" (the older copies moving to ".2", ".3", ...) and a new file begins,
// so a long-running installation keeps a bounded amount of recent history for problem
// reports.
namespace KvLogRotation {

inline constexpr qint64 DefaultMaxBytes = 1024 * 1024;
inline constexpr int DefaultKeep = 3;

// Rotates fileName when it is at least maxBytes long: the oldest copy (".<keep>") is
// removed, the others move up by one and the file becomes ".1". True when it rotated.
bool RotateIfFull(const QString &fileName, qint64 maxBytes = DefaultMaxBytes,
                  int keep = DefaultKeep);

// The name of the n-th older copy ("korvel.log.2").
QString CopyName(const QString &fileName, int n);

} // namespace KvLogRotation
