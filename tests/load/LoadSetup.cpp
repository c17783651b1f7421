/*
 * Carries the load run's setup between the controller and the client processes as a text file of
 * key=value lines. write puts each field under a fixed key: key lists are joined by commas and
 * each baseline entry goes out as "baseline.<table>". read parses the same keys back and reports
 * whether the result can be used. params turns the stored server location into sign-in values for
 * any account.
 */
#include "LoadSetup.h"

#include <QFile>
#include <QTextStream>

namespace {
QString joinKeys(const QList<qint64> &keys)
{
    QStringList texts;
    for (qint64 key : keys)
        texts << QString::number(key);
    return texts.join(QLatin1Char(','));
}

// Empty pieces are dropped, so an empty value gives an empty list and "3,,5" gives 3 and 5; a
// piece that is not a number becomes 0.
QList<qint64> splitKeys(const QString &text)
{
    QList<qint64> keys;
    for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        keys << piece.toLongLong();
    return keys;
}
} // namespace

QString LoadOrderNotice(int client)
{
    return QStringLiteral("Нагрузка: клиент %1").arg(client);
}

ConnectionParams KvLoadSetup::params(const QString &user, const QString &password) const
{
    ConnectionParams p;
    p.host = host;
    p.port = port;
    p.database = database;
    p.userName = user;
    p.password = password;
    return p;
}

bool KvLoadSetup::write(const QString &fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    const auto put = [&](const char *key, const QVariant &value) {
        // An id left as a null QVariant is written with an empty value, which read turns back into
        // 0.
        out << key << '=' << value.toString() << '\n';
    };
    put("host", host);
    put("port", port);
    put("database", database);
    put("store", storagePlaceId);
    put("supplier", supplierId);
    put("company", companyId);
    put("kindofwork", kindOfWorkId);
    put("wayofwork", wayOfWorkId);
    put("customer", customerId);
    put("contractor", contractorId);
    put("tax", taxPercent);
    // Written as ISO yyyy-MM-dd, the form read parses back with Qt::ISODate.
    put("workdate", workDate.toString(Qt::ISODate));
    put("sharedorder", sharedOrderId);
    put("sites", joinKeys(sites));
    put("invoices", joinKeys(invoices));
    put("summaries", joinKeys(summaries));
    for (auto it = baseline.cbegin(); it != baseline.cend(); ++it)
        out << "baseline." << it.key() << '=' << it.value() << '\n';
    return true;
}

bool KvLoadSetup::read(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QMap<QString, QString> v;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const int eq = line.indexOf(QLatin1Char('='));
        // Only the first '=' splits, so "a=b=c" keeps "b=c" as the value; lines with no '=' or
        // with an empty key are skipped, and a repeated key keeps its last value.
        if (eq > 0)
            v.insert(line.left(eq), line.mid(eq + 1));
    }
    host = v.value(QStringLiteral("host"));
    port = v.value(QStringLiteral("port")).toInt();
    database = v.value(QStringLiteral("database"));
    storagePlaceId = v.value(QStringLiteral("store")).toLongLong();
    supplierId = v.value(QStringLiteral("supplier")).toLongLong();
    companyId = v.value(QStringLiteral("company")).toLongLong();
    kindOfWorkId = v.value(QStringLiteral("kindofwork")).toLongLong();
    wayOfWorkId = v.value(QStringLiteral("wayofwork")).toLongLong();
    customerId = v.value(QStringLiteral("customer")).toLongLong();
    contractorId = v.value(QStringLiteral("contractor")).toLongLong();
    taxPercent = v.value(QStringLiteral("tax")).toInt();
    workDate = QDate::fromString(v.value(QStringLiteral("workdate")), Qt::ISODate);
    sharedOrderId = v.value(QStringLiteral("sharedorder")).toLongLong();
    sites = splitKeys(v.value(QStringLiteral("sites")));
    invoices = splitKeys(v.value(QStringLiteral("invoices")));
    summaries = splitKeys(v.value(QStringLiteral("summaries")));
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("baseline.")))
            baseline.insert(it.key().mid(9), it.value().toLongLong());
    }
    // Usable only with a server folder and at least one site, where each site has exactly one
    // invoice and one summary at the same position.
    return !host.isEmpty() && sites.size() == invoices.size()
           && sites.size() == summaries.size() && !sites.isEmpty();
}
