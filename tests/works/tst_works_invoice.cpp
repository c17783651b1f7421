// The invoice rules without windows: issuing from a card to a required part with the three
// recomputations and the question when the card holds less, two users issuing from one card,
// the refusal of an invoice without an object, deleting items and invoices (all or nothing),
// the printed item list and the quantity a user types.

#include "InvoiceRules.h"
#include "InvoiceTestData.h"
#include "KV_Prompts.h"
#include "KV_db.h"
#include "SessionThread.h"
#include "StoreOrderTestData.h"
#include "WareTestData.h"

#include <QSqlQuery>
#include <QtTest>

#include <chrono>
#include <memory>

namespace {

// The card, the part and the invoice as "stock|issued|sum".
const QString Figures = QStringLiteral(
    "select concat_ws('|', (select currentquantity from zolt.warecard where warecard_id = %1), "
    "(select currentquantity from zolt.requiredpart where requiredpart_id = %2), "
    "(select invoicesum from zolt.constrobjinvoice where constrobjinvoice_id = %3))");

InvoiceIssue issue(int card, int part, int object, const char *quantity, int invoice = 901)
{
    InvoiceIssue i;
    i.invoiceId = invoice;
    i.wareCardId = card;
    i.requiredPartId = part;
    i.objectId = object;
    i.quantity = KvDecimal::fromString(QString::fromLatin1(quantity));
    i.notice = QStringLiteral("Кабель магистральный");
    return i;
}

} // namespace

class TstWorksInvoice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void issueRecomputesAndDeleteUndoes_data();
    void issueRecomputesAndDeleteUndoes();
    void twoUsersIssueFromOneCard_data();
    void twoUsersIssueFromOneCard();
    void cardFreeWhileTheUserIsAsked();
    void refusedIssueChangesNothing_data();
    void refusedIssueChangesNothing();
    void deleteInvoiceTakesItemsAndRecomputes();
    void refusedDeleteLeavesInvoiceAsItWas();
    void printedListAddsEqualItems();
    void typedQuantity_data();
    void typedQuantity();

private:
    QString figures(int card, int part, int invoice = 901) const
    {
        return m_db->value(Figures.arg(card).arg(part).arg(invoice)).toString();
    }

    std::unique_ptr<WareScratch> m_db;
};

void TstWorksInvoice::init()
{
    m_db = std::make_unique<WareScratch>();
    QString error;
    QVERIFY2(m_db->open(&error), qPrintable(error));
    QVERIFY(m_db->exec(StoreOrderFixture));
    QVERIFY(m_db->exec(InvoiceFixture));
}

void TstWorksInvoice::cleanup()
{
    m_db.reset();
}

void TstWorksInvoice::issueRecomputesAndDeleteUndoes_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("after");

    // Card 304 holds 10 at 1.25; part 811 requires 10.
    QTest::newRow("3 of 10") << "3" << 0 << ""
                             << "7.00|3.00|3.75";
    QTest::newRow("all 10") << "10" << 0 << ""
                            << "0.00|10.00|12.50";
    QTest::newRow("12, more allowed") << "12" << int(Prompts::Yes) << "10"
                                      << "-2.00|12.00|15.00";
    QTest::newRow("12, declined") << "12" << int(Prompts::No) << "10"
                                  << "10.00|0.00|0.00";
}

void TstWorksInvoice::issueRecomputesAndDeleteUndoes()
{
    QFETCH(QString, quantity);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(QString, after);

    QString left;
    const ConfirmOverIssue confirm = [&](const KvDecimal &stock) {
        left = stock.normalized().toString();
        return answer == Prompts::Yes;
    };
    QVariant item;
    QString error;
    const IssueResult result =
        IssueInvoiceItem(m_db->session, issue(304, 811, 804, quantity.toLatin1().constData()),
                         confirm, &item, &error);
    QVERIFY2(result != IssueResult::Failed, qPrintable(error));
    QCOMPARE(left, asked);
    QCOMPARE(int(result), int(answer == Prompts::No ? IssueResult::Declined : IssueResult::Issued));
    QCOMPARE(figures(304, 811), after);
    if (result != IssueResult::Issued) {
        QCOMPARE(m_db->count(QStringLiteral("select count(*) from zolt.constrobjinvoiceitem")), 0);
        return;
    }
    QCOMPARE(m_db->value(QStringLiteral("select concat_ws('|', constrobjinvoice_id, warecard_id, "
                                        "requiredpart_id, constrobject_id, itemcost, notice) "
                                        "from zolt.constrobjinvoiceitem"))
                 .toString(),
             QStringLiteral("901|304|811|804|1.25|Кабель магистральный"));

    // Deleting the item puts everything back.
    QVERIFY2(DeleteInvoiceItem(m_db->session, item, &error), qPrintable(error));
    QCOMPARE(figures(304, 811), QStringLiteral("10.00|0.00|0.00"));
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from zolt.constrobjinvoiceitem")), 0);
}

void TstWorksInvoice::twoUsersIssueFromOneCard_data()
{
    QTest::addColumn<bool>("issueMore");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("items");

    QTest::newRow("second issues anyway") << true << "-6.00|16.00|20.00"
                                          << "8.00 8.00";
    QTest::newRow("second declines") << false << "2.00|8.00|10.00"
                                     << "8.00";
}

void TstWorksInvoice::twoUsersIssueFromOneCard()
{
    QFETCH(bool, issueMore);
    QFETCH(QString, after);
    QFETCH(QString, items);

    // The first user issues 8 of the card's 10 and has not committed yet when the second
    // issues 8 as well: the second waits for the card, then sees the 2 that are left.
    SessionThread first(m_db->db.params());
    SessionThread second(m_db->db.params());
    std::unique_ptr<KvUnitOfWork> firstUnit;
    QVERIFY(first.call([&](KvSession &s) {
        firstUnit = std::make_unique<KvUnitOfWork>(s);
        return IssueInvoiceItem(s, issue(304, 811, 804, "8"), {}) == IssueResult::Issued;
    }));
    QString asked;
    std::future<bool> secondIssue = second.post([&](KvSession &s) {
        const IssueResult r =
            IssueInvoiceItem(s, issue(304, 811, 804, "8"), [&](const KvDecimal &left) {
                asked = OverIssueQuestion(left);
                return issueMore;
            });
        return r == (issueMore ? IssueResult::Issued : IssueResult::Declined);
    });
    QCOMPARE(secondIssue.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    QVERIFY(first.call([&](KvSession &) {
        const bool ok = firstUnit->commit();
        firstUnit.reset();
        return ok;
    }));
    QVERIFY(secondIssue.get());
    QCOMPARE(asked, QStringLiteral("На карточке осталось 2. Отпустить больше?"));
    QCOMPARE(figures(304, 811), after);
    QCOMPARE(m_db->value(QStringLiteral("select string_agg(quantity::text, ' ' order by "
                                        "constrobjinvoiceitem_id) from zolt.constrobjinvoiceitem"))
                 .toString(),
             items);
}

// While the second user is asked, nobody waits on the card: another user issues 1 from it,
// and the second user, who agreed with 2 left, is asked again with the 1 now left.
void TstWorksInvoice::cardFreeWhileTheUserIsAsked()
{
    QVERIFY(IssueInvoiceItem(m_db->session, issue(304, 811, 804, "8"), {}) == IssueResult::Issued);
    SessionThread other(m_db->db.params());
    QStringList asked;
    const IssueResult r =
        IssueInvoiceItem(m_db->session, issue(304, 811, 804, "8"), [&](const KvDecimal &left) {
            asked << OverIssueQuestion(left);
            if (asked.size() == 1) {
                const bool issued = other.call([](KvSession &s) {
                    return IssueInvoiceItem(s, issue(304, 811, 804, "1"), {}) ==
                           IssueResult::Issued;
                });
                if (!issued)
                    return false;
            }
            return true;
        });
    QCOMPARE(int(r), int(IssueResult::Issued));
    QCOMPARE(asked, QStringList({QStringLiteral("На карточке осталось 2. Отпустить больше?"),
                                 QStringLiteral("На карточке осталось 1. Отпустить больше?")}));
    QCOMPARE(figures(304, 811), QStringLiteral("-7.00|17.00|21.25"));
}

void TstWorksInvoice::refusedIssueChangesNothing_data()
{
    QTest::addColumn<int>("invoice");
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("why"); // empty: the server's refusal

    QTest::newRow("invoice without object")
        << 902 << 304 << 811 << "Накладная не полностью заполнена";
    QTest::newRow("card gone") << 901 << 399 << 811 << "Карточка товара не найдена";
    QTest::newRow("part refused by the server") << 901 << 304 << 899 << "";
}

void TstWorksInvoice::refusedIssueChangesNothing()
{
    QFETCH(int, invoice);
    QFETCH(int, card);
    QFETCH(int, part);
    QFETCH(QString, why);
    QString error;
    QCOMPARE(int(IssueInvoiceItem(m_db->session, issue(card, part, 804, "1", invoice), {}, nullptr,
                                  &error)),
             int(IssueResult::Failed));
    if (why.isEmpty())
        QVERIFY(!error.isEmpty());
    else
        QCOMPARE(error, why);
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from zolt.constrobjinvoiceitem")), 0);
    QCOMPARE(figures(304, 811, invoice), QStringLiteral("10.00|0.00|0.00"));
}

void TstWorksInvoice::deleteInvoiceTakesItemsAndRecomputes()
{
    QString error;
    QVERIFY(IssueInvoiceItem(m_db->session, issue(304, 811, 804, "4"), {}) == IssueResult::Issued);
    QVERIFY(IssueInvoiceItem(m_db->session, issue(301, 812, 805, "6.5"), {}) ==
            IssueResult::Issued);
    QCOMPARE(figures(301, 812), QStringLiteral("8.50|6.50|21.25"));

    QVERIFY2(DeleteInvoice(m_db->session, 901, &error), qPrintable(error));
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from zolt.constrobjinvoiceitem")), 0);
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from zolt.constrobjinvoice where "
                                        "constrobjinvoice_id = 901")),
             0);
    QCOMPARE(m_db->value(QStringLiteral("select concat_ws('|', c1.currentquantity, "
                                        "c2.currentquantity, p1.currentquantity, "
                                        "p2.currentquantity) from zolt.warecard c1, zolt.warecard "
                                        "c2, zolt.requiredpart p1, zolt.requiredpart p2 where "
                                        "c1.warecard_id = 304 and c2.warecard_id = 301 and "
                                        "p1.requiredpart_id = 811 and p2.requiredpart_id = 812"))
                 .toString(),
             QStringLiteral("10.00|15.00|0.00|0.00"));
}

void TstWorksInvoice::refusedDeleteLeavesInvoiceAsItWas()
{
    QVERIFY(IssueInvoiceItem(m_db->session, issue(304, 811, 804, "4"), {}) == IssueResult::Issued);
    // Another table holds on to the invoice: the server refuses its delete.
    QVERIFY(m_db->exec(
        QStringLiteral("create table zolt.t_invoice_ref (constrobjinvoice_id integer references "
                       "zolt.constrobjinvoice); grant select on zolt.t_invoice_ref to public;"
                       "insert into zolt.t_invoice_ref values (901)")));
    QString error;
    QVERIFY(!DeleteInvoice(m_db->session, 901, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from zolt.constrobjinvoiceitem")), 1);
    QCOMPARE(figures(304, 811), QStringLiteral("6.00|4.00|5.00"));
}

void TstWorksInvoice::printedListAddsEqualItems()
{
    // Two equal items (card, place, quantity, price) and one more on another place.
    for (const auto &[part, object] :
         {std::pair{811, 804}, std::pair{811, 804}, std::pair{812, 805}})
        QVERIFY(IssueInvoiceItem(m_db->session, issue(304, part, object, "2.5"), {}) ==
                IssueResult::Issued);
    QString statement = InvoicePrintItemsStatement();
    statement.replace(QStringLiteral(":CONSTROBJINVOICE_ID"), QStringLiteral("901"));
    QSqlQuery q(m_db->session.database());
    QVERIFY(q.exec(QStringLiteral("select concat_ws('|', trim(ITEM_NO), CONSTROBJECT_NAME, "
                                  "WARETYPENAME || ' ' || WARETYPEMARK, MEASURE_SHORTNAME, "
                                  "S_QUANTITY, SUM_VALUE), SUM_VALUE::text from (%1) p "
                                  "order by ITEM_NO")
                       .arg(statement)));
    QStringList rows;
    KvDecimal total(0);
    while (q.next()) {
        rows << q.value(0).toString();
        total += KvDecimal::fromString(q.value(1).toString());
    }
    QCOMPARE(rows, (QStringList{
                       QStringLiteral("1|Дом Советская 11|Кабель коаксиальный RG-6|м|5.00|6.2500"),
                       QStringLiteral("2|Магистраль ул. Советская|Кабель коаксиальный "
                                      "RG-6|м|2.50|3.1250")}));
    QCOMPARE(
        total.rounded(2),
        KvDecimal::fromString(
            m_db
                ->value(QStringLiteral(
                    "select invoicesum from zolt.constrobjinvoice where constrobjinvoice_id = 901"))
                .toString()));
}

void TstWorksInvoice::typedQuantity_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("quantity"); // empty: refused

    QTest::newRow("whole") << "3"
                           << "3";
    QTest::newRow("comma") << "2,5"
                           << "2.5";
    QTest::newRow("blanks") << " 1 000.5 "
                            << "1000.5";
    QTest::newRow("rounded to cents") << "3.456"
                                      << "3.46";
    QTest::newRow("letters") << "abc"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("zero") << "0"
                          << "";
    QTest::newRow("negative") << "-1"
                              << "";
}

void TstWorksInvoice::typedQuantity()
{
    QFETCH(QString, typed);
    QFETCH(QString, quantity);
    KvDecimal value;
    QString error;
    const bool ok = ParseIssueQuantity(typed, value, &error);
    QCOMPARE(ok, !quantity.isEmpty());
    if (ok)
        QCOMPARE(value.normalized().toString(), quantity);
    else
        QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TstWorksInvoice)
#include "tst_works_invoice.moc"
