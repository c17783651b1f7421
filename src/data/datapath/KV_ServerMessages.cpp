/*
 * Turns server and connection failures into Russian sentences for the user. RefusalText handles a
 * refused row of a list. For codes where the refused values help, it parses the server's message
 * or detail, matches the column named there to a field of the row, and uses that field's label.
 * Other codes go to sqlStateText, which ServerErrorText also uses for statements made without a
 * list. The row's display name comes from a field set through SetRowNameField and stored on the
 * data set. ConnectionFailureText and tlsFailureText sort libpq connection messages by lowercase
 * phrases, checked in a fixed order.
 */
#include "KV_ServerMessages.h"

#include "KV_ColumnLimits.h"
#include "KV_Provider.h"
#include "KV_References.h"
#include "KV_TableNames.h"
#include "KV_db.h"

#include <QRegularExpression>

namespace {

// The property name that SetRowNameField and RowNameField share on the data set object. A data set
// that was never given one reads back an empty name.
const char *const RowNameProperty = "kvRowNameField";

using Values = std::vector<std::pair<const KvField *, QVariant>>;

// Trims the column and drops its double quotes before a case-insensitive match, so " "UnitName""
// finds field UNITNAME. Null when no field of the refused row has that name.
const KvField *fieldOfColumn(const Values &values, QString column)
{
    column = column.trimmed();
    column.remove(QLatin1Char('"'));
    for (const auto &[field, value] : values) {
        if (field->FieldName().compare(column, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

// An invalid QVariant when the field is not among the values; callers then treat it as null or as
// empty text.
QVariant valueOf(const Values &values, const QString &fieldName)
{
    for (const auto &[field, value] : values) {
        if (field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Empty when the pattern does not match. Group 1 is the pattern's first parenthesised part.
QString captured(const QString &text, const QString &pattern, int group = 1)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? match.captured(group) : QString();
}

bool isDate(const KvField *field)
{
    return field->DataType() == KvFieldType::Date || field->DataType() == KvFieldType::DateTime;
}

// Only the first key in a ';'-separated list counts: "UNIT_ID;CODE" gives "UNIT_ID". Empty without
// a provider or its data set.
QString keyFieldOf(const TKV_ClientDataSet &dataSet)
{
    const TKV_DataSetProvider *provider = dataSet.provider();
    if (!provider || !provider->DataSet())
        return {};
    return provider->DataSet()->PSGetKeyFields().section(QLatin1Char(';'), 0, 0).trimmed();
}

// The row's name in messages: the list's name field, else its key as a number.
QString rowName(const TKV_ClientDataSet &dataSet, const Values &values)
{
    const QString nameField = RowNameField(dataSet);
    if (!nameField.isEmpty()) {
        const QString name = valueOf(values, nameField).toString().trimmed();
        if (!name.isEmpty())
            return name;
    }
    const QVariant key = valueOf(values, keyFieldOf(dataSet));
    // With no name field, or an empty name, a key of 7 gives "№ 7"; a null or absent key gives
    // "Запись".
    return key.isNull() ? QStringLiteral("Запись") : QStringLiteral("№ ") + key.toString();
}

QString uniqueViolation(const TKV_ClientDataSet &dataSet, const KvUpdateError &error)
{
    // "Key (unit_id)=(1) already exists."
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\(([^)]*)\\)=\\((.*)\\)")).match(error.Context);
    // For "Key (unit_id)=(1) already exists." group 1 is "unit_id" and group 2 is "1". With
    // several columns, "(a, b)=(1, 2)", only the first column picks the field, but the value
    // quoted is the whole "1, 2".
    const KvField *field =
        match.hasMatch()
            ? fieldOfColumn(error.Values, match.captured(1).section(QLatin1Char(','), 0, 0))
            : nullptr;
    if (!field)
        return QStringLiteral("Запись не сохранена: такое значение уже есть в другой записи.");
    // The key the program gave the row: another user's new row took it first.
    if (field->FieldName().compare(keyFieldOf(dataSet), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Запись не сохранена: запись с номером %1 уже есть (её мог только "
                              "что добавить другой пользователь). Добавьте запись снова.")
            .arg(match.captured(2));
    return QStringLiteral("Запись не сохранена: значение «%1» поля «%2» уже есть в другой записи.")
        .arg(match.captured(2), field->Label());
}

QString foreignKeyViolation(TKV_ClientDataSet &dataSet, KvUpdateKind kind,
                            const KvUpdateError &error)
{
    // A delete is the one case where the refused row is the referenced one; an insert or update
    // fails because the row it chose is missing.
    if (kind == KvUpdateKind::Delete) {
        const QString name = rowName(dataSet, error.Values);
        // The same words as the check before the delete: the server still holds the row.
        const TKV_DataSetProvider *provider = dataSet.provider();
        KvSession *session = dataSet.session();
        const QString keyField = keyFieldOf(dataSet);
        QString referrer;
        // FindReference answers true with an empty referrer when its own check failed, and it logs
        // that itself, so only a named referrer is used here. Failing that, the table named in the
        // server's detail is used, then a sentence without a table.
        if (session && provider && !keyField.isEmpty() &&
            FindReference(*session, provider->TableName(), keyField,
                          valueOf(error.Values, keyField), &referrer) &&
            !referrer.isEmpty())
            return UsedRowText(name, referrer);
        // "Key (measure_id)=(3) is still referenced from table "waretype"."
        referrer = captured(error.Context, QStringLiteral("table \"([^\"]+)\""));
        if (!referrer.isEmpty())
            return UsedRowText(name, referrer);
        return QStringLiteral("\"%1\" удалить нельзя: на запись ссылаются другие записи.")
            .arg(name);
    }
    // "Key (company_id)=(99) is not present in table "company"."
    const KvField *field =
        fieldOfColumn(error.Values, captured(error.Context, QStringLiteral("\\(([^)]*)\\)=")));
    // The column comes from "Key (company_id)=" in the detail. With no field of that name, the
    // sentence has no label to give.
    if (!field)
        return QStringLiteral("Запись не сохранена: выбранное значение больше не существует "
                              "(его мог удалить другой пользователь).");
    return QStringLiteral("Запись не сохранена: выбранное в поле «%1» значение больше не "
                          "существует (его мог удалить другой пользователь).")
        .arg(field->Label());
}

// The column is read from the message, not from the detail, as in the sample text.
QString notNullViolation(const KvUpdateError &error)
{
    // "null value in column "unitname" of relation "t_unit" violates not-null constraint"
    const KvField *field =
        fieldOfColumn(error.Values, captured(error.Message, QStringLiteral("column \"([^\"]+)\"")));
    return field ? QStringLiteral("Не заполнено поле «%1».").arg(field->Label())
                 : QStringLiteral("Не заполнено обязательное поле.");
}

QString numericOverflow(TKV_ClientDataSet &dataSet, const KvUpdateError &error)
{
    // The server does not say which column; the one whose value does not fit it is meant.
    if (KvSession *session = dataSet.session()) {
        // The first refused value that NumberRangeError says does not fit its field wins, taken in
        // the order of the refused values. If none is found, the general sentence is used.
        for (const auto &[field, value] : error.Values) {
            const QString text = NumberRangeError(*session, *field, value);
            if (!text.isEmpty())
                return text;
        }
    }
    return QStringLiteral("Число слишком велико для поля базы данных.");
}

QString invalidText(const KvUpdateError &error)
{
    // "invalid input syntax for type numeric: "abc""
    const QString text = captured(error.Message, QStringLiteral(": \"(.*)\"$"));
    for (const auto &[field, value] : error.Values) {
        if (text.isEmpty() || value.toString() != text)
            continue;
        // Date and DateTime fields ask for a date; every other type asks for a number.
        return QStringLiteral("В поле «%1» нужно ввести %2: «%3» не подходит.")
            .arg(field->Label(), isDate(field) ? QStringLiteral("дату") : QStringLiteral("число"),
                 text);
    }
    return QStringLiteral("Введённое значение не является ни числом, ни датой, которые ждёт "
                          "сервер.");
}

bool hasCyrillic(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    }
    return false;
}

// The sentences that need no list: empty for a SQLSTATE without one of its own.
QString sqlStateText(const QString &state, const QString &message, const QString &detail)
{
    // A lost connection is tested before any code, so its sentence wins whatever SQLSTATE came
    // with it.
    if (KvSession::isConnectionFailure(state, message))
        return QStringLiteral("Соединение с сервером БД потеряно.");
    if (state == QLatin1String("23505"))
        return QStringLiteral("Запись не сохранена: такое значение уже есть в другой записи.");
    // The detail decides between a delete blocked by a referring table and a save whose linked row
    // is gone. TableCaption gives the table's name as users know it.
    if (state == QLatin1String("23503")) {
        // "Key (measure_id)=(3) is still referenced from table "waretype"."
        const QString referrer =
            captured(detail, QStringLiteral("referenced from table \"([^\"]+)\""));
        if (!referrer.isEmpty())
            return QStringLiteral("Запись удалить нельзя, т.к. есть ссылка из ") +
                   TableCaption(referrer) + QLatin1Char('.');
        // "Key (constrobjinvoice_id)=(5) is not present in table "constrobjinvoice"."
        const QString gone = captured(detail, QStringLiteral("not present in table \"([^\"]+)\""));
        if (!gone.isEmpty())
            return QStringLiteral("Запись не сохранена: связанной записи из %1 больше нет (её мог "
                                  "удалить другой пользователь).")
                .arg(TableCaption(gone));
        return QStringLiteral("Запись не сохранена: связанная запись больше не существует (её мог "
                              "удалить другой пользователь).");
    }
    if (state == QLatin1String("23502"))
        return QStringLiteral("Не заполнено обязательное поле.");
    if (state == QLatin1String("22003"))
        return QStringLiteral("Число слишком велико для поля базы данных.");
    if (state == QLatin1String("22P02") || state == QLatin1String("22007") ||
        state == QLatin1String("22008"))
        return QStringLiteral("Введённое значение не является ни числом, ни датой, которые ждёт "
                              "сервер.");
    if (state == QLatin1String("22001"))
        return QStringLiteral("Запись не сохранена: текст длиннее, чем вмещает поле базы данных.");
    if (state == QLatin1String("22012"))
        return QStringLiteral("Сервер БД не выполнил расчёт: деление на ноль.");
    if (state == QLatin1String("23514"))
        return QStringLiteral("Запись не сохранена: значение не допускается правилами базы "
                              "данных.");
    if (state == QLatin1String("42501"))
        return QStringLiteral("Недостаточно прав: сервер не разрешил это действие. Обратитесь "
                              "к администратору.");
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") ||
        state == QLatin1String("55P03"))
        return QStringLiteral("Эту запись сейчас изменяет другой пользователь. Повторите "
                              "действие.");
    if (state == QLatin1String("25006"))
        return QStringLiteral("Сервер БД принимает сейчас только чтение: изменение не записано.");
    if (state == QLatin1String("57014"))
        return QStringLiteral("Запрос к серверу БД прерван.");
    // A rule of the database's own speaks to the user in Russian.
    if ((state.isEmpty() || state == QLatin1String("P0001")) && hasCyrillic(message))
        return message;
    // Reached by every other state, and by an empty or P0001 state whose message has no Cyrillic
    // letter. So English server or library text never becomes the sentence.
    return {};
}

QString codeNote(const QString &state)
{
    // A state S gives " (код ошибки S). Подробности записаны в журнал ошибок."; an empty state
    // drops the parenthesis and keeps the rest.
    return (state.isEmpty() ? QString() : QStringLiteral(" (код ошибки %1)").arg(state)) +
           QStringLiteral(". Подробности записаны в журнал ошибок.");
}

} // namespace

QString ServerErrorText(const QString &sqlState, const QString &message, const QString &detail)
{
    const QString text = sqlStateText(sqlState, message, detail);
    // An empty answer from sqlStateText means it has no sentence for this code, so the general
    // sentence is built with the code.
    return text.isEmpty() ? QStringLiteral("Сервер БД не выполнил операцию") + codeNote(sqlState)
                          : text;
}

void SetRowNameField(TKV_ClientDataSet &dataSet, const QString &fieldName)
{
    dataSet.setProperty(RowNameProperty, fieldName);
}

QString RowNameField(const TKV_ClientDataSet &dataSet)
{
    return dataSet.property(RowNameProperty).toString();
}

QString RefusalText(TKV_ClientDataSet &dataSet, KvUpdateKind kind, const KvUpdateError &error)
{
    const QString state = error.SqlState;
    // Codes whose sentences use the list's fields are tried before the ConnectionLost check. Such
    // a refusal keeps its field-specific sentence even when ConnectionLost is also set.
    if (state == QLatin1String("23505"))
        return uniqueViolation(dataSet, error);
    if (state == QLatin1String("23503"))
        return foreignKeyViolation(dataSet, kind, error);
    if (state == QLatin1String("23502"))
        return notNullViolation(error);
    if (state == QLatin1String("22003"))
        return numericOverflow(dataSet, error);
    if (state == QLatin1String("22P02") || state == QLatin1String("22007") ||
        state == QLatin1String("22008"))
        return invalidText(error);
    if (error.ConnectionLost)
        return QStringLiteral("Соединение с сервером БД потеряно.");
    if (state == QLatin1String("42501"))
        return QStringLiteral("Недостаточно прав: сервер не разрешил это изменение. Обратитесь "
                              "к администратору.");
    // Only these two exact messages, with no SQLSTATE, are recognised as another user's change or
    // delete. Any other wording goes on to sqlStateText.
    if (state.isEmpty() && error.Message == QLatin1String("Record changed by another user"))
        return QStringLiteral("Запись изменена другим пользователем. Обновите данные.");
    if (state.isEmpty() && error.Message == QLatin1String("Record deleted by another user"))
        return QStringLiteral("Запись удалена другим пользователем. Обновите данные.");
    // Context takes the place of the server's detail, which sqlStateText reads for the referring
    // or missing table.
    const QString text = sqlStateText(state, error.Message, error.Context);
    return text.isEmpty() ? QStringLiteral("Сервер не принял изменение") + codeNote(state) : text;
}

namespace {

// A TLS connection the two sides did not agree on: what the administrator is to check.
QString tlsFailureText(const QString &message)
{
    const QString text = message.toLower();
    const auto has = [&text](const char *part) { return text.contains(QLatin1String(part)); };
    // Tried in order, so a message containing several of these phrases gets the first one's
    // sentence. An empty answer means the failure is not about TLS, and the caller goes on.
    if (has("server does not support ssl"))
        return QStringLiteral("Сервер БД не поддерживает шифрование (TLS), а описание "
                              "соединения требует его. Обратитесь к администратору.");
    if (has("no pg_hba.conf entry") && has("no encryption"))
        return QStringLiteral("Сервер БД принимает только шифрованные соединения (TLS), а в "
                              "описании соединения шифрование выключено.");
    // Matching works on a lowercased copy, but the certificate file name is captured from the
    // original message so its case is kept.
    const QString rootFile =
        captured(message, QStringLiteral("root certificate file \"([^\"]+)\""));
    if (!rootFile.isEmpty())
        return QStringLiteral("Нет корневого сертификата «%1», названного в описании "
                              "соединения, или он не читается.")
            .arg(rootFile);
    if (has("certificate verify failed"))
        return QStringLiteral("Сертификат сервера БД не подтверждён корневым сертификатом из "
                              "описания соединения: это чужой сервер или не тот корневой "
                              "сертификат.");
    if (has("does not match host name"))
        return QStringLiteral("Сертификат сервера БД выдан не на тот адрес, что указан в "
                              "описании соединения.");
    if (has("ssl error") || has("ssl syscall error"))
        return QStringLiteral("Не удалось установить шифрованное соединение (TLS) с сервером "
                              "БД. Подробности записаны в журнал ошибок.");
    return {};
}

} // namespace

QString ConnectionFailureText(const QString &message)
{
    const QString text = message.toLower();
    const auto has = [&text](const char *part) { return text.contains(QLatin1String(part)); };
    // Authentication comes first. A role that does not exist reads as a wrong user name, and any
    // "authentication failed" counts the same.
    if (has("password authentication failed") || has("no password supplied") ||
        (has("role \"") && has("does not exist")) || has("authentication failed"))
        return QStringLiteral("Неверное имя пользователя или пароль.");
    // Captured from the original message, so the database name keeps its case in the sentence.
    const QString database =
        captured(message, QStringLiteral("database \"([^\"]+)\" does not exist"));
    if (!database.isEmpty())
        return QStringLiteral("На сервере нет базы данных «%1».").arg(database);
    // TLS is judged before reachability, so a message naming an SSL error and also a closed
    // connection gets the TLS sentence.
    const QString tls = tlsFailureText(message);
    if (!tls.isEmpty())
        return tls;
    if (has("could not connect") || has("connection refused") || has("no such file or directory") ||
        has("could not translate host name") || has("timeout expired") ||
        has("network is unreachable") || has("no route to host") ||
        has("server closed the connection"))
        return QStringLiteral("Сервер БД недоступен: он не запущен или нет связи с ним по сети.");
    // the library's words are in the log (KvSession::open)
    return QStringLiteral("Сервер не принял соединение. Подробности записаны в журнал ошибок.");
}
