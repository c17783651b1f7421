#include "ProgramVersion.h"

#include <QStringList>

QString GetProgramVersion()
{
    // The build gives "major.minor[.patch[.tweak]]"; missing numbers count as 0.
    QStringList numbers = QStringLiteral(KORVEL_VERSION).split(QLatin1Char('.'));
    while (numbers.size() < 4)
        numbers << QStringLiteral("0");
    return QStringLiteral("%1.%2.%3.%4")
        .arg(numbers[0].toInt())
        .arg(numbers[1].toInt())
        .arg(numbers[2].toInt())
        .arg(numbers[3].toInt());
}
