/*
 * Maps the schema's table names to the words users know them by, and lists references the server
 * does not enforce. TableCaption reduces any spelling of a table name to a bare upper-case key
 * through bareName and looks it up in a table built once on first use. LooseReferences also builds
 * its list once and hands out that same list on every call. Its entries use schema-qualified
 * names, while the captions are keyed by bare names.
 */
#include "KV_TableNames.h"

#include <QHash>

namespace {

// Example: ' zolt."WareType" ' is trimmed, loses its double quotes, keeps what follows the last
// dot and becomes "WARETYPE". A name with no dot is only trimmed, unquoted and upper-cased.
QString bareName(const QString &table)
{
    QString name = table.trimmed();
    name.remove(QLatin1Char('"'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot >= 0 ? name.mid(dot + 1) : name).toUpper();
}

// A function-local static, built on the first call and shared afterwards. Its keys are bare
// upper-case names, so only a result of bareName can match them. Several tables share one caption,
// for instance a document table and its item table.
const QHash<QString, QString> &captions()
{
    // The words of the reference checks the guides have always shown come first; the other
    // tables follow the windows that show them.
    static const QHash<QString, QString> map = {
        {QStringLiteral("WARETYPE"), QStringLiteral("номенклатурного справочника")},
        {QStringLiteral("CONSTROBJINVOICE"), QStringLiteral("накладных расхода")},
        {QStringLiteral("CONSTROBJINVOICEITEM"), QStringLiteral("накладных расхода")},
        {QStringLiteral("REQUIREDPART"), QStringLiteral("состава изделий")},
        {QStringLiteral("EXPENSELST"), QStringLiteral("актов выполненных работ")},
        {QStringLiteral("WAREEXPENSELST"), QStringLiteral("актов выполненных работ")},
        {QStringLiteral("PERCDEDUCTIONLST"), QStringLiteral("актов выполненных работ")},
        {QStringLiteral("STORAGEPLACE"), QStringLiteral("справочника мест хранения")},
        {QStringLiteral("STOREORDER"), QStringLiteral("приходных ордеров")},
        {QStringLiteral("STOREORDERITEM"), QStringLiteral("приходных ордеров")},

        {QStringLiteral("APP_USER"), QStringLiteral("списка пользователей")},
        {QStringLiteral("MAIN_CFG"), QStringLiteral("настроек конфигурации")},
        {QStringLiteral("EVENTLOG"), QStringLiteral("журнала событий")},
        {QStringLiteral("TSK_OPERATION"), QStringLiteral("прав пользователей")},
        {QStringLiteral("GROUP_USR"), QStringLiteral("прав пользователей")},
        {QStringLiteral("GROUP_OPER_LST"), QStringLiteral("прав пользователей")},
        {QStringLiteral("USRGR_LST"), QStringLiteral("прав пользователей")},
        {QStringLiteral("USROPER_LST"), QStringLiteral("прав пользователей")},
        {QStringLiteral("COMPANY"), QStringLiteral("справочника организаций")},
        {QStringLiteral("PERSONNEL"), QStringLiteral("справочника персонала")},
        {QStringLiteral("BANK"), QStringLiteral("справочника банков")},
        {QStringLiteral("BANKACC"), QStringLiteral("справочника банковских счетов")},
        {QStringLiteral("MEASURE"), QStringLiteral("справочника единиц измерения")},
        {QStringLiteral("COMMISSION"), QStringLiteral("справочника комиссий")},
        {QStringLiteral("KINDOFWORK"), QStringLiteral("справочника видов работ")},
        {QStringLiteral("WAYOFWORK"), QStringLiteral("справочника способов работ")},
        {QStringLiteral("EXPENSEDESCR"), QStringLiteral("справочника статей затрат")},
        {QStringLiteral("PERCENTDEDUCTION"), QStringLiteral("справочника процентных отчислений")},
        {QStringLiteral("CURDESCR"), QStringLiteral("справочника валют")},
        {QStringLiteral("WAREGROUP"), QStringLiteral("справочника групп товаров")},
        {QStringLiteral("WAREKIND"), QStringLiteral("справочника видов товара")},
        {QStringLiteral("SUBWAREKIND"), QStringLiteral("справочника видов товара")},
        {QStringLiteral("WAREPRICE"), QStringLiteral("цен товаров")},
        {QStringLiteral("WARECARD"), QStringLiteral("картотеки товаров на складах")},
        {QStringLiteral("INQUALITYCTRL"), QStringLiteral("протоколов входного контроля")},
        {QStringLiteral("INQ_CTRL_ITEM"), QStringLiteral("протоколов входного контроля")},
        {QStringLiteral("INQUALITYCTRL_PATTERN"), QStringLiteral("шаблонов входного контроля")},
        {QStringLiteral("DELIVERYAPPLICATION"), QStringLiteral("заявок на поставку")},
        {QStringLiteral("DELIVERYAPPLST"), QStringLiteral("заявок на поставку")},
        {QStringLiteral("DELIVERYAPPBYCONSTROBJ"), QStringLiteral("заявок на поставку")},
        {QStringLiteral("CONSTROBJTYPE"), QStringLiteral("типов объектов строительства")},
        {QStringLiteral("CONSTROBJECT"), QStringLiteral("объектов строительства")},
        {QStringLiteral("TMP_CONSTROBJLST"), QStringLiteral("объектов строительства")},
        {QStringLiteral("PATTERNGROUP"), QStringLiteral("групп шаблонов")},
        {QStringLiteral("SW_PATTERN"), QStringLiteral("шаблонов состава")},
        {QStringLiteral("SW_PATTERNITEM"), QStringLiteral("шаблонов состава")},
        {QStringLiteral("MONTHWORKACT"), QStringLiteral("месячных актов выполненных работ")},
        {QStringLiteral("COMMONWORKACT"), QStringLiteral("сводных актов выполненных работ")},
        {QStringLiteral("COMMONWORKACTITEM"), QStringLiteral("сводных актов выполненных работ")},
        {QStringLiteral("ADDEXPENCE"), QStringLiteral("сводных актов выполненных работ")},
    };
    return map;
}

} // namespace

QString TableCaption(const QString &table)
{
    // Any qualification or letter case reaches the same key, so "zolt.bank" and "BANK" give the
    // same caption.
    const QString name = bareName(table);
    const auto it = captions().constFind(name);
    // An unknown table gives the fixed prefix followed by its bare upper-case name, so the caption
    // is never empty.
    return it != captions().constEnd() ? *it : QStringLiteral("таблицы ") + name;
}

const QList<KvLooseReference> &LooseReferences()
{
    // The working configuration of every user: the own company and its account, the default
    // counterparties, kind and way of work. Its storage place is left out: a configuration
    // whose place is gone is moved to another one (EnsureStoragePlace).
    static const QList<KvLooseReference> list = [] {
        // All seven references start from the working configuration table. Four of its columns
        // point at the company table, so one company row can be held by several of them at once.
        const QString cfg = QStringLiteral("ZOLT.MAIN_CFG");
        const QString company = QStringLiteral("ZOLT.COMPANY");
        // Each entry lists the referring table, its column and the referenced table, in the order
        // of KvLooseReference's fields.
        return QList<KvLooseReference>{
            {cfg, QStringLiteral("COMPANY_ID"), company},
            {cfg, QStringLiteral("CUSTOMERCOMP_ID"), company},
            {cfg, QStringLiteral("CONTRACTORCOMP_ID"), company},
            {cfg, QStringLiteral("MAINSUPPLIER_ID"), company},
            {cfg, QStringLiteral("BANKACC_ID"), QStringLiteral("ZOLT.BANKACC")},
            {cfg, QStringLiteral("KINDOFWORK_ID"), QStringLiteral("ZOLT.KINDOFWORK")},
            {cfg, QStringLiteral("WAYOFWORK_ID"), QStringLiteral("ZOLT.WAYOFWORK")},
        };
    }();
    // The same list object is returned every time, and its order is the checking order.
    return list;
}
