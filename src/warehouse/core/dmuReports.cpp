/*
 * Sets up three report lists in the constructor: the balance statement, the month's cards, and the
 * month's rows. The rows are a detail of the current card. Every decimal field is formatted after
 * each open. BuildBalanceStatement and PrepareMonthMovement only close lists and set parameters,
 * so the new values take effect when the report next opens them. The month start is kept for the
 * memo title.
 */
#include "dmuReports.h"

#include "KV_ClientDataSet.h"
#include "KV_DocumentLists.h"
#include "KV_Field.h"
#include "StockReports.h"

namespace {

const QString AmountFormat = QStringLiteral("### ### ### ### ##0.##");

// Quantities and values print as amounts; the values themselves stay unrounded.
void FormatAmounts(TKV_ClientDataSet &list)
{
    // This is hooked to AfterOpen of each list, so it applies to the fields that open has
    // produced.
    for (KvField *field : list.Fields()) {
        if (field->DataType() == KvFieldType::Decimal)
            field->DisplayFormat = AmountFormat;
    }
}

// Each map key names a parameter. Parameters not in the map keep their values.
void SetParams(TKV_ClientDataSet &list, const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        list.Params().setValue(it.key(), it.value());
}

} // namespace

TdmReports::TdmReports(KvSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("dmReports"));
    m_balance = CreateLookupList(session, "Balance", BalanceStatementSql(), "REL_DATE", this);
    m_cards = CreateLookupList(session, "MonthMovement", MonthCardsSql(), "WARECARD_ID", this);
    m_rows = CreateLookupList(session, "MonthMovementDetail", MonthMovementSql(), "", this);
    // All the month's rows come in one fetch; each card shows its own, in the statement's
    // order.
    m_rows->setIndexFieldNames(QStringLiteral("WARECARD_ID;OPERATIONID;RECORDDATE;DOCDESCR"));
    m_rows->setMasterSource(m_cards);
    m_rows->setMasterFields(QStringLiteral("WARECARD_ID"));
    for (TKV_ClientDataSet *list : {m_balance, m_cards, m_rows})
        list->AfterOpen.add([](TKV_ClientDataSet &ds) { FormatAmounts(ds); });
}

bool TdmReports::BuildBalanceStatement(const QDate &workDate)
{
    // Closed first so the new parameters are used at the next open. Nothing here can fail, hence
    // the constant true.
    m_balance->Close();
    SetParams(*m_balance, BalanceParams(workDate));
    return true;
}

void TdmReports::PrepareMonthMovement(const QDate &monthStart)
{
    // The detail rows are closed before their master cards.
    m_rows->Close();
    m_cards->Close();
    m_monthStart = monthStart;
    const QVariantMap params = MonthParams(monthStart);
    SetParams(*m_cards, params);
    SetParams(*m_rows, params);
}

void TdmReports::MonthMovementMemo(const QString &memoName, QString &text) const
{
    // Compared case-insensitively, so "memo10" matches too. Any other memo leaves text untouched.
    if (memoName.compare(QLatin1String("Memo10"), Qt::CaseInsensitive) == 0)
        text = MonthMovementTitle(m_monthStart);
}

void TdmReports::CloseAll()
{
    m_rows->Close();
    m_cards->Close();
    m_balance->Close();
}
