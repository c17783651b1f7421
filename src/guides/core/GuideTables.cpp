/*
 * Builds the fixed catalogue of reference-table descriptions once and serves it by enum value.
 * makeTables appends one braced GuideTableDef per GuideTable value, then looks each one up again
 * to add the save rules: required fields and text forms. allGuideTables keeps the result in a
 * function-local static, so the first caller builds it and later callers get the same list.
 * guideTable searches that list. The GuideLists statements are the read-only lookup lists that the
 * windows open beside a guide's own list.
 */
#include "GuideTables.h"

#include <QDate>

namespace {

// The Cyrillic literals passed here are UTF-8 bytes in the source, so they are decoded with
// fromUtf8 before being appended to the refusal text.
QString refusal(const char *from)
{
    return ReferenceRefusal(QString::fromUtf8(from));
}

QList<GuideTableDef> makeTables()
{
    // Reference columns of a new row start at key 0. That is the placeholder row that the list
    // statements below exclude with <>0.
    const QVariant none = QVariant::fromValue(qint64(0));
    QList<GuideTableDef> t;
    // No sequence is given for Company, and its list reads every column. Every other value here is
    // a reference placeholder, the value 1, or the open validity end.
    t.append({GuideTable::Company,
              QStringLiteral("dspCompany"),
              QStringLiteral("ZOLT.COMPANY"),
              QStringLiteral("select * from ZOLT.COMPANY where COMPANY_ID<>0"),
              QStringLiteral("COMPANY_ID"),
              {},
              QStringLiteral("COMPANY_NAME"),
              {{QStringLiteral("BELARUS_SGN"), QVariant::fromValue(qint64(1))},
               {QStringLiteral("DIRECTOR_ID"), none},
               {QStringLiteral("BUH_ID"), none},
               {QStringLiteral("VALID_TO"), openValidity()}},
              {}});
    // Bank's VALID_TO default has no matching field in the list statement; the default names the
    // field, not a selected column.
    t.append({GuideTable::Bank,
              QStringLiteral("dspBank"),
              QStringLiteral("ZOLT.Bank"),
              QStringLiteral("select BANK_ID, BANKCODETYPE_ID, LOCATION_ID, BANK_CODE, BANK_NAME, "
                             "ADRESS_STREET, ADRESS_BOX, NOTICE, VALID_TO from ZOLT.BANK "
                             "where BANK_ID<>0"),
              QStringLiteral("BANK_ID"),
              QStringLiteral("Bank_Id_Seq"),
              QStringLiteral("BANK_NAME"),
              {{QStringLiteral("BANKCODETYPE_ID"), none},
               {QStringLiteral("LOCATION_ID"), none},
               {QStringLiteral("VALID_TO"), openValidity()}},
              {}});
    // Bank accounts are filtered by validity, not by key: only rows whose VALID_TO lies after the
    // current timestamp are listed.
    t.append({GuideTable::BankAcc,
              QStringLiteral("dspBankAcc"),
              QStringLiteral("ZOLT.BankAcc"),
              QStringLiteral("select COMPANY_ID, BANK_ID, BANKACC_ID, BANKACCTYPE_ID, BANKACC, "
                             "VALID_TO from ZOLT.BANKACC where VALID_TO > localtimestamp"),
              QStringLiteral("BANKACC_ID"),
              QStringLiteral("BankAcc_ID_Seq"),
              QStringLiteral("BANKACC"),
              {{QStringLiteral("COMPANY_ID"), none},
               {QStringLiteral("BANK_ID"), none},
               {QStringLiteral("BANKACCTYPE_ID"), none},
               {QStringLiteral("VALID_TO"), openValidity()}},
              {}});
    // A new unit starts with RECALCFACTOR 1.0, stored as a double. Deleting one is refused while
    // any of three tables points to it, and the checks are listed in the order they run.
    t.append({GuideTable::Measure,
              QStringLiteral("dspMeasure"),
              QStringLiteral("ZOLT.MEASURE"),
              QStringLiteral("select MEASURE_ID, RECALCFACTOR, SHORTNAME, MEASURENAME, BASECODE "
                             "from ZOLT.MEASURE where MEASURE_ID<>0"),
              QStringLiteral("MEASURE_ID"),
              QStringLiteral("Measure_ID_SEQ"),
              QStringLiteral("MEASURENAME"),
              {{QStringLiteral("RECALCFACTOR"), 1.0}},
              {{QStringLiteral("Measure_id"), QStringLiteral("WareType"),
                refusal("номенклатурного справочника")},
               {QStringLiteral("Measure_id"), QStringLiteral("InvoiceItem"),
                refusal("накладных расхода")},
               {QStringLiteral("Measure_id"), QStringLiteral("RequiredPart"),
                refusal("состава изделий")}}});
    // A person named as materially responsible for a storage place cannot be deleted; the column
    // tested is StoragePlace.MatRespPerson_id.
    t.append({GuideTable::Personnel,
              QStringLiteral("dspPersonnel"),
              QStringLiteral("ZOLT.PERSONNEL"),
              QStringLiteral("select PERSON_ID, COMPANY_ID, PERSNAME, FPERSNAME, DPERSNAME, "
                             "DUTYPOST, FDUTYPOST, DDUTYPOST, PASSPORTSER, PASSPORTNO, "
                             "PASSPMAKER, PASSPORTDATE from ZOLT.PERSONNEL where PERSON_ID<>0"),
              QStringLiteral("PERSON_ID"),
              QStringLiteral("Person_Id_Seq"),
              QStringLiteral("PERSNAME"),
              {{QStringLiteral("COMPANY_ID"), none}},
              {{QStringLiteral("MatRespPerson_id"), QStringLiteral("StoragePlace"),
                refusal("справочника мест хранения")}}});
    // Commission has an empty name field, so no row name is shown for it. Its list requires both a
    // non-zero key and a VALID_TO in the future.
    t.append({GuideTable::Commission,
              QStringLiteral("dspCommission"),
              QStringLiteral("ZOLT.Commission"),
              QStringLiteral("select COMMISSION_ID, PERSON1_ID, PERSON2_ID, PERSON3_ID, VALID_TO "
                             "from ZOLT.COMMISSION where COMMISSION_ID<>0 and "
                             "VALID_TO > localtimestamp"),
              QStringLiteral("COMMISSION_ID"),
              QStringLiteral("Commission_Id_Seq"),
              {},
              {{QStringLiteral("PERSON1_ID"), none},
               {QStringLiteral("PERSON2_ID"), none},
               {QStringLiteral("PERSON3_ID"), none},
               {QStringLiteral("VALID_TO"), openValidity()}},
              {{QStringLiteral("Commission_id"), QStringLiteral("ConstrObjInvoice"),
                refusal("накладных расхода")}}});
    // KindOfWork and WayOfWork have the same shape: key plus DESCR, sorted by DESCR, with no
    // defaults and no delete checks.
    t.append({GuideTable::KindOfWork,
              QStringLiteral("dspKindOfWork"),
              QStringLiteral("ZOLT.KindOfWork"),
              QStringLiteral("select KINDOFWORK_ID, DESCR from ZOLT.KINDOFWORK "
                             "where KINDOFWORK_ID<>0 order by DESCR"),
              QStringLiteral("KINDOFWORK_ID"),
              QStringLiteral("KindOfWork_Id_Seq"),
              QStringLiteral("DESCR"),
              {},
              {}});
    t.append({GuideTable::WayOfWork,
              QStringLiteral("dspWayOfWork"),
              QStringLiteral("ZOLT.WayOfWork"),
              QStringLiteral("select WAYOFWORK_ID, DESCR from ZOLT.WAYOFWORK "
                             "where WAYOFWORK_ID<>0 order by DESCR"),
              QStringLiteral("WAYOFWORK_ID"),
              QStringLiteral("WayOfWork_ID_SEQ"),
              QStringLiteral("DESCR"),
              {},
              {}});
    t.append({GuideTable::ExpenseDescr,
              QStringLiteral("dspExpenseDescr"),
              QStringLiteral("ZOLT.ExpenseDescr"),
              QStringLiteral("select EXPENSEDESCR_ID, DESCR from ZOLT.EXPENSEDESCR "
                             "where EXPENSEDESCR_ID<>0"),
              QStringLiteral("EXPENSEDESCR_ID"),
              QStringLiteral("ExpenseDescr_Id_Seq"),
              QStringLiteral("DESCR"),
              {},
              {{QStringLiteral("ExpenseDescr_id"), QStringLiteral("ExpenseLst"),
                refusal("актов выполненных работ")}}});
    // MAINPERCENT starts at 0.0, a double, so a new row has a number rather than a null in that
    // column.
    t.append({GuideTable::PercentDeduction,
              QStringLiteral("dspPercentDeduction"),
              QStringLiteral("ZOLT.PercentDeduction"),
              QStringLiteral("select PERCENTDEDUCTION_ID, DESCR, MAINPERCENT "
                             "from ZOLT.PERCENTDEDUCTION where PERCENTDEDUCTION_ID<>0"),
              QStringLiteral("PERCENTDEDUCTION_ID"),
              QStringLiteral("PercentDeduction_ID_SEQ"),
              QStringLiteral("DESCR"),
              {{QStringLiteral("MAINPERCENT"), 0.0}},
              {}});
    // The provider name keeps an underscore that the table name lacks. The list has no <>0 filter,
    // so a key-0 row, if present, would be listed.
    t.append({GuideTable::StoragePlace,
              QStringLiteral("dspStorage_Place"),
              QStringLiteral("ZOLT.StoragePlace"),
              QStringLiteral("select StoragePlace_Id, MatRespPerson_Id, StoreName, Notice "
                             "from ZOLT.StoragePlace"),
              QStringLiteral("STORAGEPLACE_ID"),
              QStringLiteral("Storage_Place_Id_Seq"),
              QStringLiteral("STORENAME"),
              {{QStringLiteral("MATRESPPERSON_ID"), none}},
              {{QStringLiteral("StoragePlace_id"), QStringLiteral("StoreOrder"),
                refusal("приходных ордеров")}}});
    // readOnly comes after checks in GuideTableDef, so the braced entries above leave it false.
    // This entry is built as a named value so it can be set after construction.
    GuideTableDef currencies{GuideTable::CurDescr,
                             QStringLiteral("dspCurDescr"),
                             QStringLiteral("ZOLT.CURDESCR"),
                             QStringLiteral("select CUR_ID, SHORT_NAME from ZOLT.CURDESCR "
                                            "order by SHORT_NAME"),
                             QStringLiteral("CUR_ID"),
                             {},
                             QStringLiteral("SHORT_NAME"),
                             {},
                             {}};
    currencies.readOnly = true;
    t.append(currencies);

    // What a row must hold before it is saved.
    const auto table = [&t](GuideTable which) -> GuideTableDef & {
        // A linear search over the twelve entries just built. Each GuideTable value is appended
        // exactly once above, so a match is found for every current enumerator.
        for (GuideTableDef &def : t) {
            if (def.table == which)
                return def;
        }
        // Reaching this is undefined behaviour, so an enumerator added without an entry above must
        // not be passed to table().
        Q_UNREACHABLE();
    };
    // Only the name is required for an organisation. UNN and OKPO are optional, but when they are
    // filled they must match their forms.
    table(GuideTable::Company).required = {QStringLiteral("COMPANY_NAME")};
    table(GuideTable::Company).textRules = {{QStringLiteral("UNN"), GuideTextForm::Unn},
                                            {QStringLiteral("OKPO"), GuideTextForm::Digits}};
    table(GuideTable::Bank).required = {QStringLiteral("BANK_NAME")};
    table(GuideTable::Bank).textRules = {{QStringLiteral("BANK_CODE"), GuideTextForm::Digits}};
    // COMPANY_ID starts at the 0 placeholder from the defaults, so listing it here makes a save
    // wait until an organisation is chosen.
    table(GuideTable::BankAcc).required = {QStringLiteral("COMPANY_ID"), QStringLiteral("BANKACC")};
    table(GuideTable::BankAcc).textRules = {
        {QStringLiteral("BANKACC"), GuideTextForm::AccountNumber}};
    table(GuideTable::Measure).required = {QStringLiteral("MEASURENAME")};
    table(GuideTable::Personnel).required = {QStringLiteral("PERSNAME")};
    // The four description-only tables share the same rule. Commission and CurDescr get no
    // required fields at all.
    for (GuideTable described : {GuideTable::KindOfWork, GuideTable::WayOfWork,
                                 GuideTable::ExpenseDescr, GuideTable::PercentDeduction})
        table(described).required = {QStringLiteral("DESCR")};
    table(GuideTable::StoragePlace).required = {QStringLiteral("STORENAME")};
    return t;
}

} // namespace

// def{} value-initialises the members that have no initialiser, so table ends up as the first
// enumerator, Company. The caller must set table, defaults and checks itself.
GuideTableDef DescribeGuideTable(const char *provider, const char *table, const QString &statement,
                                 const char *key, const char *sequence, const QString &nameField)
{
    GuideTableDef def{};
    // fromLatin1 suits the plain ASCII provider, table, key and sequence names; nameField and
    // statement arrive already as QString.
    def.providerName = QString::fromLatin1(provider);
    def.tableName = QString::fromLatin1(table);
    def.statement = statement;
    def.keyField = QString::fromLatin1(key);
    def.sequence = QString::fromLatin1(sequence);
    def.nameField = nameField;
    return def;
}

QString ReferenceRefusal(const QString &from)
{
    // The leading escaped quote closes the quote that the message opens before the row's name. For
    // a row named Kg, the message reads "Kg" followed by this text and the place passed in.
    return QStringLiteral("\" удалить нельзя, т.к. есть ссылка из ") + from;
}

QVariant openValidity()
{
    // A QDate built with no arguments is null. A default of this type marks the open end of
    // validity, which is replaced when the row is made.
    return QVariant(QDate());
}

const QList<GuideTableDef> &allGuideTables()
{
    // The static is built on the first call and lives until program exit, so references returned
    // from here and from guideTable stay valid.
    static const QList<GuideTableDef> tables = makeTables();
    return tables;
}

const GuideTableDef &guideTable(GuideTable table)
{
    // This search can fail only for an enumerator with no entry in makeTables; there is one entry
    // for each of the twelve values.
    for (const GuideTableDef &def : allGuideTables()) {
        if (def.table == table)
            return def;
    }
    Q_UNREACHABLE();
}

namespace GuideLists {

// The rows with key 0 are placeholders for "nothing chosen": no list offers them.
const QString CompaniesByName =
    QStringLiteral("select * from ZOLT.COMPANY where COMPANY_ID<>0 order by COMPANY_NAME");
// Unlike CompaniesByName, this list is unordered and reads only key and name.
const QString CompanyNames =
    QStringLiteral("select COMPANY_ID, COMPANY_NAME from ZOLT.COMPANY where COMPANY_ID<>0");
// The same columns as CompanyNames, with the results sorted by name.
const QString CompanyNamesOrdered = QStringLiteral(
    "select COMPANY_ID, COMPANY_NAME from ZOLT.Company where COMPANY_ID<>0 order by COMPANY_NAME");
// The only statement here with a bound parameter. The caller must bind :COMPANY_ID before opening
// it, and key-0 persons are not filtered out.
const QString CompanyDirectors =
    QStringLiteral("select PERSON_ID, COMPANY_ID, PERSNAME, PHONE1 from ZOLT.Personnel "
                   "where COMPANY_ID = :COMPANY_ID");
// Texts are joined with concat(): a missing part must not blank the whole description.
const QString BankDescriptions = QStringLiteral(
    "select BANK_ID, concat(BANK_NAME, ' ', BANK_CODE, ' ', ADRESS_STREET, ' ', ADRESS_BOX) "
    "as BANK_DESCR from ZOLT.BANK where BANK_ID<>0");
// The columns are ordered by post, then name, so people with the same post appear alphabetically.
const QString PersonInfo =
    QStringLiteral("select PERSON_ID, concat(DUTYPOST, ' ', PERSNAME) as PersonInfo "
                   "from ZOLT.PERSONNEL where PERSON_ID<>0 order by DUTYPOST, PERSNAME");
// The same persons as PersonInfo, with a colon after the post. Sorting is by post only, so the
// order within a post is left to the database.
const QString ResponsiblePersons =
    QStringLiteral("select PERSON_ID, PERSNAME, DUTYPOST, concat(DUTYPOST, ': ', PERSNAME) "
                   "as DESCR from ZOLT.PERSONNEL where PERSON_ID<>0 order by DUTYPOST");

} // namespace GuideLists
