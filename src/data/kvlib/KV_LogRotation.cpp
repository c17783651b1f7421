/*
 * Renames a log file that reached its size limit to numbered older copies, shifting each existing
 * copy up by one and dropping the oldest, so the next append starts a fresh file.
 */
#include "KV_LogRotation.h"

#include <QFile>
#include <QFileInfo>

namespace KvLogRotation {

QString CopyName(const QString &fileName, int n)
{
    return fileName + QLatin1Char('.') + QString::number(n);
}

bool RotateIfFull(const QString &fileName, qint64 maxBytes, int keep)
{
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() < maxBytes)
        return false;
    if (keep < 1) {
        QFile::remove(fileName);
        return true;
    }
    QFile::remove(CopyName(fileName, keep));
    // Walks from the highest number down so each rename goes to a name already freed: with keep 3,
    // ".2" becomes ".3" before ".1" becomes ".2".
    for (int n = keep - 1; n >= 1; --n) {
        if (QFile::exists(CopyName(fileName, n)))
            QFile::rename(CopyName(fileName, n), CopyName(fileName, n + 1));
    }
    return QFile::rename(fileName, CopyName(fileName, 1));
}

} // namespace KvLogRotation
