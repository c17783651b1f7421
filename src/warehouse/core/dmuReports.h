#pragma once

#include <QDate>
#include <QObject>
#include <QString>

class KvSession;
class TKV_ClientDataSet;

// The stock reports' lists, without widgets:
//
// - cdsBalance: the balance statement, one row per month of the working date's year up to
//   its month (BuildBalanceStatement);
// - cdsMonthMovement: the stock book's cards of a month, by ware name and price, and
//   cdsMonthMovementDetail: their rows, a detail on WARECARD_ID (PrepareMonthMovement).
//
// The reports open the lists and close them when done.
class TdmReports : public QObject
{
    Q_OBJECT
public:
    explicit TdmReports(KvSession &session, QObject *parent = nullptr);

    KvSession &session() const { return m_session; }
    TKV_ClientDataSet *cdsBalance() const { return m_balance; }
    TKV_ClientDataSet *cdsMonthMovement() const { return m_cards; }
    TKV_ClientDataSet *cdsMonthMovementDetail() const { return m_rows; }

    // Closes the balance statement and sets it to the months of the working date's year up
    // to its month. Always true.
    bool BuildBalanceStatement(const QDate &workDate);
    // Closes the stock book's lists and sets them to the month that starts at monthStart.
    void PrepareMonthMovement(const QDate &monthStart);
    QDate monthStart() const { return m_monthStart; }
    // The text of a memo of the stock book before it prints: "Memo10" is the title of the
    // month (MonthMovementTitle); other memos keep their text.
    void MonthMovementMemo(const QString &memoName, QString &text) const;

    // Closes every list.
    void CloseAll();

private:
    KvSession &m_session;
    TKV_ClientDataSet *m_balance = nullptr;
    TKV_ClientDataSet *m_cards = nullptr;
    TKV_ClientDataSet *m_rows = nullptr;
    QDate m_monthStart;
};
