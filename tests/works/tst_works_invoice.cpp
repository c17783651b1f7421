// The invoice rules without windows: issuing from a card to a required part with the three
// recomputations and the question when the card holds less, two users issuing from one card,
// the refusal of an invoice without an object, deleting items and invoices (all or nothing),
// the printed item list and the quantity a user types; two users issuing to one invoice or one
// required part at once, a receipt deleted while its wares are being issued, and an invoice or
// an object deleted while another user issues on the same rows.

#include "ConstrObjectRules.h"
#include "InvoiceRules.h"
#include "InvoiceTestData.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_Prompts.h"
#include "KV_db.h"
#include "SessionThread.h"
#include "StoreOrderRules.h"
#include "StoreOrderTestData.h"
#include "WareTestData.h"
#include "dmuConstrObjInvoice.h"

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

// The stored figures of the invoices, the required parts of the invoice fixture and the cards
// ("901:21.25 902:0.00 | 811:17.00 812:0.00 | 301:15.00 ..."), and the same figures as the
// items give them.
const QString StoredFigures = QStringLiteral(
    "select concat_ws(' | ', (select string_agg(constrobjinvoice_id || ':' || invoicesum, ' ' "
    "order by constrobjinvoice_id) from zolt.constrobjinvoice), (select "
    "string_agg(requiredpart_id || ':' || currentquantity, ' ' order by requiredpart_id) from "
    "zolt.requiredpart where requiredpart_id > 800), (select string_agg(warecard_id || ':' || "
    "currentquantity, ' ' order by warecard_id) from zolt.warecard))");
const QString ItemFigures = QStringLiteral(
    "select concat_ws(' | ', (select string_agg(v.constrobjinvoice_id || ':' || "
    "coalesce((select sum(i.quantity * i.itemcost) from zolt.constrobjinvoiceitem i where "
    "i.constrobjinvoice_id = v.constrobjinvoice_id), 0)::numeric(18, 2), ' ' order by "
    "v.constrobjinvoice_id) from zolt.constrobjinvoice v), (select string_agg(p.requiredpart_id "
    "|| ':' || coalesce((select sum(i.quantity) from zolt.constrobjinvoiceitem i join "
    "zolt.warecard c using (warecard_id) join zolt.waretype t using (waretype_id) where "
    "i.requiredpart_id = p.requiredpart_id and i.constrobject_id = p.constrobject_id and "
    "t.warekind_id = p.warekind_id), 0)::numeric(18, 2), ' ' order by p.requiredpart_id) from "
    "zolt.requiredpart p where p.requiredpart_id > 800), (select string_agg(c.warecard_id || ':' "
    "|| (coalesce((select sum(quantity) from zolt.storeorderitem r where r.warecard_id = "
    "c.warecard_id), 0) - coalesce((select sum(quantity) from zolt.constrobjinvoiceitem i "
    "where i.warecard_id = c.warecard_id), 0))::numeric(18, 2), ' ' order by c.warecard_id) "
    "from zolt.warecard c))");

// A third invoice on the site 803.
const QString ThirdInvoice = QStringLiteral(
    "insert into zolt.constrobjinvoice (constrobjinvoice_id, invoicetype_id, constrobject_id, "
    "cur_id, docno, invoicedate, invoicesum) values (903, 0, 803, 112, 7, date '2024-02-03', 0)");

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

// "card/part/object/invoice".
InvoiceIssue issue(const QString &line, const char *quantity)
{
    const QStringList f = line.split(QLatin1Char('/'));
    return issue(f.value(0).toInt(), f.value(1).toInt(), f.value(2).toInt(), quantity,
                 f.value(3).toInt());
}

bool issued(KvSession &s, const InvoiceIssue &line)
{
    return IssueInvoiceItem(s, line, [](const KvDecimal &) { return true; }) ==
           IssueResult::Issued;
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
    void newInvoiceNamesOnlyExistingRows_data();
    void newInvoiceNamesOnlyExistingRows();
    void typedQuantity_data();
    void typedQuantity();
    void twoUsersIssueToOneDocument_data();
    void twoUsersIssueToOneDocument();
    void twoClientsIssueManyLines();
    void receiptDeletedWhileIssuing_data();
    void receiptDeletedWhileIssuing();
    void deleteWhileIssuing_data();
    void deleteWhileIssuing();

private:
    QString stored() const { return m_db->value(StoredFigures).toString(); }
    QString fromItems() const { return m_db->value(ItemFigures).toString(); }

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

void TstWorksInvoice::newInvoiceNamesOnlyExistingRows_data()
{
    QTest::addColumn<QString>("removed"); // rows the database lacks (as without the demo data)
    QTest::addColumn<QString>("expected"); // kind|way|commission|customer of the new invoice
    QTest::newRow("every row there") << QString() << "1|1|1|5";
    QTest::newRow("no kind, way or commission 1")
        << "delete from zolt.kindofwork where kindofwork_id = 1;"
           "delete from zolt.wayofwork where wayofwork_id = 1;"
           "delete from zolt.commission where commission_id = 1;"
        << "|||5";
}

void TstWorksInvoice::newInvoiceNamesOnlyExistingRows()
{
    QFETCH(QString, removed);
    QFETCH(QString, expected);
    QVERIFY(m_db->exec(QStringLiteral("delete from zolt.constrobjinvoiceitem; "
                                      "delete from zolt.constrobjinvoice; ") +
                       removed));
    TdmConstrObjInvoice dm(m_db->session);
    dm.defaults = [] { return InvoiceDefaults{QDate(2024, 2, 1), 5}; };
    TKV_ClientDataSet *invoices = dm.cdsConstrobjInvoice();
    QVERIFY(invoices->Open());
    QVERIFY(invoices->Append());
    QStringList shown;
    for (const char *field : {"KINDOFWORK_ID", "WAYOFWORK_ID", "COMMISSION_ID", "CUSTOMERCOMP_ID"})
        shown << invoices->FieldValue(QString::fromLatin1(field)).toString();
    QCOMPARE(shown.join(QLatin1Char('|')), expected);
    // The first invoice of such a database is saved without a foreign-key refusal.
    const qint64 id = invoices->FieldValue(QStringLiteral("CONSTROBJINVOICE_ID")).toLongLong();
    QVERIFY(invoices->Post());
    QVERIFY(invoices->ChangeCount() == 0 || ApplyAndCommit(*invoices));
    QCOMPARE(m_db->value(QStringLiteral("select constrobjinvoice_id from zolt.constrobjinvoice"))
                 .toLongLong(),
             id);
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

void TstWorksInvoice::twoUsersIssueToOneDocument_data()
{
    QTest::addColumn<QString>("first");  // card/part/object/invoice
    QTest::addColumn<QString>("second"); // from another card
    QTest::addColumn<QString>("figures");

    // Cards 304 (1.25) and 301 (2.50), both cable; part 811 on place 804, 812 on 805.
    QTest::newRow("one invoice")
        << "304/811/804/901" << "301/812/805/901"
        << "901:20.00 902:0.00 903:0.00 | 811:6.00 812:5.00 | 301:10.00 302:4.00 303:2.00 "
           "304:4.00";
    QTest::newRow("one required part")
        << "304/811/804/901" << "301/811/804/903"
        << "901:7.50 902:0.00 903:12.50 | 811:11.00 812:0.00 | 301:10.00 302:4.00 303:2.00 "
           "304:4.00";
    QTest::newRow("one invoice and one required part")
        << "301/811/804/901" << "304/811/804/901"
        << "901:21.25 902:0.00 903:0.00 | 811:11.00 812:0.00 | 301:9.00 302:4.00 303:2.00 "
           "304:5.00";
}

void TstWorksInvoice::twoUsersIssueToOneDocument()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, figures);
    QVERIFY(m_db->exec(ThirdInvoice));
    // The first user issues 6 and holds the unit open; the second issues 5 from another card to
    // the same invoice or part and waits for it; then the first commits.
    SessionThread a(m_db->db.params());
    SessionThread b(m_db->db.params());
    const int bPid = BackendPid(b);
    QVERIFY(bPid > 0);
    std::unique_ptr<KvUnitOfWork> unit;
    QVERIFY(a.call([&](KvSession &s) {
        unit = std::make_unique<KvUnitOfWork>(s);
        return issued(s, issue(first, "6"));
    }));
    std::future<bool> secondIssue =
        b.post([&](KvSession &s) { return issued(s, issue(second, "5")); });
    QVERIFY(WaitsForLock(m_db->session, bPid));
    QVERIFY(a.call([&](KvSession &) {
        const bool ok = unit->commit();
        unit.reset();
        return ok;
    }));
    QVERIFY(secondIssue.get());
    QCOMPARE(stored(), figures);
    QCOMPARE(fromItems(), figures);
}

// Two clients issue 20 lines each to one invoice and one required part from two cards, as
// fast as they can: every stored figure ends equal to its items.
void TstWorksInvoice::twoClientsIssueManyLines()
{
    SessionThread a(m_db->db.params());
    SessionThread b(m_db->db.params());
    std::vector<std::future<bool>> done;
    for (int n = 0; n < 20; ++n) {
        const QByteArray quantity = QByteArray::number(1 + n % 7) + ".3" + QByteArray::number(n % 10);
        done.push_back(a.post([quantity](KvSession &s) {
            return issued(s, issue(304, 811, 804, quantity.constData()));
        }));
        done.push_back(b.post([quantity](KvSession &s) {
            return issued(s, issue(301, 811, 804, quantity.constData()));
        }));
    }
    for (std::future<bool> &d : done)
        QVERIFY(d.get());
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from zolt.constrobjinvoiceitem")), 40);
    qInfo("stored:     %s", qPrintable(stored()));
    qInfo("from items: %s", qPrintable(fromItems()));
    QCOMPARE(stored(), fromItems());
}

void TstWorksInvoice::receiptDeletedWhileIssuing_data()
{
    QTest::addColumn<bool>("issueFirst");
    QTest::addColumn<QString>("told");    // the deleter's refusal or the issuer's question
    QTest::addColumn<QString>("figures"); // card 304's stock | orders 403 | items

    // Card 304 holds the 10 of order 403 only.
    QTest::newRow("issue first, the delete waits and is refused")
        << true
        << "по карточке №10 (Кабель коаксиальный RG-6) уже отпущено 5, а приход стал бы 0: "
           "остаток ушел бы в минус (-5)"
        << "5.00|1|1";
    QTest::newRow("delete first, the issue waits and finds nothing left")
        << false << "На карточке осталось 0. Отпустить больше?"
        << "0.00|0|0";
}

void TstWorksInvoice::receiptDeletedWhileIssuing()
{
    QFETCH(bool, issueFirst);
    QFETCH(QString, told);
    QFETCH(QString, figures);
    SessionThread holder(m_db->db.params());
    SessionThread waiter(m_db->db.params());
    const int waiterPid = BackendPid(waiter);
    QVERIFY(waiterPid > 0);
    QString error;
    QString asked;
    const auto issueFive = [&](KvSession &s) {
        const IssueResult r =
            IssueInvoiceItem(s, issue(304, 811, 804, "5"), [&](const KvDecimal &left) {
                asked = OverIssueQuestion(left);
                return false; // the user does not want the stock below zero
            });
        return r == IssueResult::Issued;
    };
    const auto deleteOrder = [&](KvSession &s) { return DeleteStoreOrder(s, 403, &error); };

    // The holder does its part in an open unit, the waiter waits for the card, the holder
    // commits.
    std::unique_ptr<KvUnitOfWork> unit;
    QVERIFY(holder.call([&](KvSession &s) {
        unit = std::make_unique<KvUnitOfWork>(s);
        return issueFirst ? issueFive(s) : deleteOrder(s);
    }));
    std::future<bool> waited =
        waiter.post([&](KvSession &s) { return issueFirst ? deleteOrder(s) : issueFive(s); });
    QVERIFY(WaitsForLock(m_db->session, waiterPid));
    QVERIFY(holder.call([&](KvSession &) {
        const bool ok = unit->commit();
        unit.reset();
        return ok;
    }));
    QVERIFY(!waited.get());
    QCOMPARE(issueFirst ? error : asked, told);
    QCOMPARE(m_db->value(QStringLiteral(
                             "select concat_ws('|', (select currentquantity from zolt.warecard "
                             "where warecard_id = 304), (select count(*) from zolt.storeorder "
                             "where storeorder_id = 403), (select count(*) from "
                             "zolt.constrobjinvoiceitem))"))
                 .toString(),
             figures);
    QCOMPARE(stored(), fromItems());
}

void TstWorksInvoice::deleteWhileIssuing_data()
{
    QTest::addColumn<QString>("deleted");    // "invoice 901" or "object 804"
    QTest::addColumn<QStringList>("before"); // lines issued and committed first
    QTest::addColumn<int>("heldCard");       // locked by a third user until the two are under way
    QTest::addColumn<QString>("line");       // issued while the delete is under way
    QTest::addColumn<bool>("issues");        // whether that issue is written
    QTest::addColumn<QString>("left");       // invoices | items | parts

    // The delete locks card 301 and waits for 304; the issue from 301 waits for the delete and
    // then finds the invoice gone.
    QTest::newRow("invoice; the issue waits for a card the delete holds")
        << "invoice 901" << QStringList{"304/811/804/901", "301/812/805/901"} << 304
        << "301/812/805/901" << false << "902 | 0 | 811 812";
    // The delete waits for card 301; the issue from 304 takes the card, the part and the
    // invoice before it, and its line goes with the invoice.
    QTest::newRow("invoice; the issue goes first on a card the delete is to lock")
        << "invoice 901" << QStringList{"301/811/804/901", "304/812/805/901"} << 301
        << "304/811/804/901" << true << "902 | 0 | 811 812";
    // The same for an object: the line goes with it.
    QTest::newRow("object; the issue goes first on a card the delete is to lock")
        << "object 804" << QStringList{"301/811/804/901", "304/811/804/901"} << 301
        << "304/811/804/901" << true << "901 902 | 0 | 812";
    // The same from a card the object's lines did not use before.
    QTest::newRow("object; the issue goes first from another card")
        << "object 804" << QStringList{"301/811/804/901", "304/811/804/901"} << 301
        << "302/811/804/901" << true << "901 902 | 0 | 812";
}

// A third user holds a card; the delete and the issue start meanwhile on the same cards, parts
// and invoice, each getting as far as it can; then the card is let go. Rows taken in one order
// by both leave nobody waiting on the other: no deadlock, the delete done, every stored figure
// equal to its items.
void TstWorksInvoice::deleteWhileIssuing()
{
    QFETCH(QString, deleted);
    QFETCH(QStringList, before);
    QFETCH(int, heldCard);
    QFETCH(QString, line);
    QFETCH(bool, issues);
    QFETCH(QString, left);
    for (const QString &earlier : std::as_const(before))
        QVERIFY(issued(m_db->session, issue(earlier, "2")));

    SessionThread holder(m_db->db.params());
    SessionThread deleter(m_db->db.params());
    SessionThread issuer(m_db->db.params());
    const int deleterPid = BackendPid(deleter);
    const int issuerPid = BackendPid(issuer);
    QVERIFY(deleterPid > 0 && issuerPid > 0);
    std::unique_ptr<KvUnitOfWork> unit;
    QVERIFY(holder.call([&](KvSession &s) {
        unit = std::make_unique<KvUnitOfWork>(s);
        return s
            .execute(QStringLiteral("select 1 from zolt.warecard where warecard_id = ? "
                                    "for update"),
                     {heldCard})
            .ok;
    }));
    QString deleteError;
    QString issueError;
    const qint64 key = deleted.section(QLatin1Char(' '), 1).toLongLong();
    std::future<bool> deleting = deleter.post([&](KvSession &s) {
        return deleted.startsWith(QLatin1String("invoice"))
                   ? DeleteInvoice(s, key, &deleteError)
                   : DeleteConstrObject(s, key, &deleteError);
    });
    QVERIFY(WaitsForLock(m_db->session, deleterPid));
    std::future<bool> issuing = issuer.post([&](KvSession &s) {
        return IssueInvoiceItem(
                   s, issue(line, "1"), [](const KvDecimal &) { return true; }, nullptr,
                   &issueError) == IssueResult::Issued;
    });
    QVERIFY(EndsOrWaitsForLock(m_db->session, issuerPid, issuing));
    QVERIFY(holder.call([&](KvSession &) {
        unit.reset(); // rolled back: the card let go
        return true;
    }));

    QVERIFY2(deleting.get(), qPrintable(deleteError));
    QCOMPARE(issuing.get(), issues);
    QCOMPARE(issueError.isEmpty(), issues);
    QStringList logged;
    for (SessionThread *user : {&deleter, &issuer}) {
        user->call([&logged](KvSession &s) {
            logged << s.eventLog().lines();
            return true;
        });
    }
    QVERIFY2(logged.filter(QStringLiteral("deadlock")).isEmpty(), qPrintable(logged.join('\n')));
    QCOMPARE(
        m_db->value(QStringLiteral(
                        "select concat_ws(' | ', (select string_agg(constrobjinvoice_id::text, "
                        "' ' order by constrobjinvoice_id) from zolt.constrobjinvoice), (select "
                        "count(*) from "
                        "zolt.constrobjinvoiceitem), (select "
                        "string_agg(requiredpart_id::text, ' ' order by requiredpart_id) from "
                        "zolt.requiredpart where requiredpart_id > 800))"))
            .toString(),
        left);
    QCOMPARE(stored(), fromItems());
}

QTEST_GUILESS_MAIN(TstWorksInvoice)
#include "tst_works_invoice.moc"
