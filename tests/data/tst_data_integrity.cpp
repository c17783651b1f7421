// The schema keeps its own integrity. With the client's own checks bypassed, the server
// refuses to delete a row that others still point to, and the refusal reaches the user
// through ReportReconcileError; the delete cascades of the documents, which remove the
// children first, still go through; every reference column has a foreign key and an index
// that starts with it.

#include "KV_ADODataSet.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_ClientDataSet.h"
#include "KV_Provider.h"
#include "KV_db.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"

#include <QtTest>

#include <memory>

namespace {

// Columns named like references that have no table to refer to: classification codes
// nobody keeps, and the module number of the schema version.
const char *const CodesWithoutTable =
    "'location_id', 'kind_of_activity_id', 'branch_id', 'body_of_management_id', "
    "'form_ownership_id', 'bankcodetype_id', 'bankacctype_id', 'warestoretype_id', "
    "'waregrade_id', 'warestructure_id', 'waredimension_id', 'invoicetype_id', "
    "'storeordertype_id', 'status_id', 'task_id', 'module_id'";

} // namespace

// Runs against one database from TestDatabase and one session opened in initTestCase. Each data
// row uses its own keys (501 to 504, 610 to 650, 700), so fixtures inserted for one row do not
// collide with another row's inserts in the same database.
class TstDataIntegrity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Stops the whole run if the database is unusable or the session cannot open. Every later slot
    // goes through m_session, so it has to open here, before any test function.
    void initTestCase();
    void refusedDelete_data();
    void refusedDelete();
    void cascadeDeletesChildrenFirst_data();
    void cascadeDeletesChildrenFirst();
    void referencesHaveForeignKeys();
    void referencesAreIndexed();
    void workingListKeyedByUserAndObject();

private:
    // Fixtures are inserted through execAsOwner and results read through valueAsOwner on this
    // object, apart from the session the client data sets use. A count read here shows what the
    // server holds, not what the list shows.
    TestDatabase m_db;
    // The connection the client data sets, ExecSql and CommitWork go through. Its event log holds
    // the server's words that the refusal tests read back.
    KvSession m_session;
    // Parent of the data sets and providers created for each data row. Under Qt ownership they are
    // destroyed with this object, not at the end of each row.
    QObject m_module;
};

void TstDataIntegrity::initTestCase()
{
    QVERIFY2(m_db.isValid(), qPrintable(m_db.error()));
    QString error;
    QVERIFY2(m_session.open(m_db.params(), &error), qPrintable(error));
}

// Each row gives the table whose row is deleted, that row's key, SQL that inserts the row and one
// child pointing at it, the constraint name the log must carry, and the referring table's wording
// in the user's message.
void TstDataIntegrity::refusedDelete_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("constraint");
    QTest::addColumn<QString>("from"); // the referring table as the user reads it

    // Company 501 has person 501 pointing at it, so deleting the company must be refused by
    // fk_personnel_company.
    QTest::newRow("organisation with personnel")
        << "COMPANY" << 501
        << "insert into zolt.company (company_id, company_name) values (501, 'Альфа');"
           "insert into zolt.personnel (person_id, company_id, persname) "
           "values (501, 501, 'Иванов И.И.')"
        << "fk_personnel_company"
        << "справочника персонала";
    QTest::newRow("ware type kept on cards")
        << "WARETYPE" << 502
        << "insert into zolt.waretype (waretype_id, waretypename) values (502, 'Кабель');"
           "insert into zolt.warecard (warecard_id, waretype_id) values (502, 502)"
        << "fk_warecard_waretype"
        << "картотеки товаров на складах";
    // The card is referred to only through a receipt item, which needs its own store order 503 to
    // exist first.
    QTest::newRow("card with receipt items")
        << "WARECARD" << 503
        << "insert into zolt.warecard (warecard_id) values (503);"
           "insert into zolt.storeorder (storeorder_id) values (503);"
           "insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, warecard_id, "
           "quantity) values (503, 503, 503, 10)"
        << "fk_storeorderitem_warecard"
        << "приходных ордеров";
    QTest::newRow("object with required parts")
        << "CONSTROBJECT" << 504
        << "insert into zolt.constrobject (constrobject_id, constrobject_name, "
           "constrobjtype_id) values (504, 'Дом', 3);"
           "insert into zolt.requiredpart (requiredpart_id, constrobject_id, "
           "requiredquantity) values (504, 504, 12)"
        << "fk_requiredpart_object"
        << "состава изделий";
}

// Builds a one-row list over the fixture row, deletes the row and applies. It expects one error
// prompt naming the referring table, a log entry with the constraint, and the row still present
// both in the list and on the server.
void TstDataIntegrity::refusedDelete()
{
    QFETCH(QString, table);
    QFETCH(int, key);
    QFETCH(QString, fixture);
    QFETCH(QString, constraint);
    QFETCH(QString, from);
    // Runs through m_db, not m_session, so the fixture exists on the server before the list
    // selects it.
    QVERIFY(m_db.execAsOwner(fixture));

    // The list of a window that would check nothing before the delete.
    const QString keyField = table + QStringLiteral("_ID");
    // For table COMPANY and key 501 this selects "select * from ZOLT.COMPANY where COMPANY_ID =
    // 501". The key field is always the table name plus _ID.
    auto *sql = new TKV_ADODataSet(&m_session, &m_module);
    sql->setCommandText(
        QStringLiteral("select * from ZOLT.%1 where %2 = %3").arg(table, keyField).arg(key));
    // Given the same column the select filters on, so the delete the provider sends is identified
    // by that key.
    sql->setUniqueFields(keyField);
    auto *provider = new TKV_DataSetProvider(sql, &m_module);
    // Carries the ZOLT. schema prefix, for example ZOLT.COMPANY, the same as the select above.
    provider->setTableName(QStringLiteral("ZOLT.") + table);
    TKV_ClientDataSet list;
    // This object name appears in the logged heading checked below ("cdsMaster").
    list.setObjectName(QStringLiteral("cdsMaster"));
    list.setDataProvider(provider);
    // Installed before Open and before any change, so the refusal during the apply below goes
    // through the reconcile report whose prompt text is compared.
    UseReconcileReport(list);
    QVERIFY2(list.Open(), qPrintable(list.LastError()));
    // Exactly the fixture row. A count of zero would mean the fixture insert did not reach the
    // rows this session sees.
    QCOMPARE(list.RecordCount(), 1);

    // Created before the delete, so it records every prompt the apply shows.
    ScriptedPrompts prompts;
    QVERIFY(list.Delete());
    // The list does no checks of its own, so the delete reaches the server and is refused there by
    // the foreign key.
    ApplyAndCommit(list);

    // The user reads which table still refers to the row (a list without a name field names
    // the row by its number); the log keeps the server's words.
    QCOMPARE(
        prompts.texts(Prompts::Kind::Error),
        QStringList{
            QStringLiteral("\"№ %1\" удалить нельзя, т.к. есть ссылка из %2").arg(key).arg(from)});
    // first() needs a non-empty log. The refused apply is expected to have written its heading as
    // the first line.
    const QString logged = m_session.eventLog().lines().first();
    // The heading names the client data set and the operation, then a carriage return, after which
    // the server's own text follows.
    QVERIFY2(logged.startsWith(QStringLiteral("ERROR: Ошибка обновления - cdsMaster "
                                              "Удаление\r")),
             qPrintable(logged));
    // Finding the constraint name shows the refusal came from the server's foreign key rather than
    // from a client check.
    QVERIFY2(logged.contains(constraint), qPrintable(logged));
    // The row is back in the list and still on the server, its children with it.
    QCOMPARE(list.RecordCount(), 1);
    // The refused delete is not left pending for a later apply to resend.
    QCOMPARE(list.ChangeCount(), 0);
    // Counted through m_db on the server, so this does not depend on what the list restored
    // locally.
    QCOMPARE(m_db.valueAsOwner(QStringLiteral("select count(*) from zolt.%1 where %2 = %3")
                                   .arg(table, keyField)
                                   .arg(key))
                 .toInt(),
             1);
}

// Each row gives a fixture tree, the deletes in the order a document runs them (deepest children
// first), and a query that must count zero after the commit.
void TstDataIntegrity::cascadeDeletesChildrenFirst_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("remaining");

    // Control items refer to the control and the control refers to the order item, so the deletes
    // run in the reverse of the insert order: control items, control, order items, order.
    QTest::newRow("store order with items and incoming control")
        << "insert into zolt.warecard (warecard_id) values (610);"
           "insert into zolt.storeorder (storeorder_id) values (610);"
           "insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, warecard_id) "
           "values (610, 610, 610);"
           "insert into zolt.inqualityctrl (inqualityctrl_id, storeorder_id, "
           "storeorderitem_id, warekind_id, person_id) values (610, 610, 610, 1, 0);"
           "insert into zolt.inq_ctrl_item (in_q_ctrl_id, inqualityctrl_id) values (610, 610)"
        << QStringList{"delete from ZOLT.InQ_Ctrl_Item where InQualityCtrl_Id in (select "
                       "InQualityCtrl_Id from ZOLT.InQualityCtrl where StoreOrder_Id = 610)",
                       "delete from ZOLT.InQualityCtrl where StoreOrder_Id = 610",
                       "delete from ZOLT.StoreOrderItem where StoreOrder_Id = 610",
                       "delete from ZOLT.StoreOrder where StoreOrder_Id = 610"}
        << "select count(*) from zolt.storeorder where storeorder_id = 610";
    // Distribution rows hang on application lines and lines hang on the application, so the three
    // deletes go from distribution to application.
    QTest::newRow("delivery application with lines and distribution")
        << "insert into zolt.constrobject (constrobject_id) values (620);"
           "insert into zolt.waretype (waretype_id) values (620);"
           "insert into zolt.deliveryapplication (deliveryapplication_id) values (620);"
           "insert into zolt.deliveryapplst (deliveryapplst_id, deliveryapplication_id, "
           "waretype_id) values (620, 620, 620);"
           "insert into zolt.deliveryappbyconstrobj (deliveryapplst_id, constrobject_id, "
           "warequantity) values (620, 620, 5)"
        << QStringList{"delete from ZOLT.DeliveryAppByConstrObj where DELIVERYAPPLST_ID in "
                       "(select DeliveryAppLst_ID from ZOLT.DeliveryAppLst where "
                       "DeliveryApplication_Id = 620)",
                       "delete from ZOLT.DeliveryAppLst where DeliveryApplication_Id = 620",
                       "delete from ZOLT.DeliveryApplication where DeliveryApplication_ID = 620"}
        << "select count(*) from zolt.deliveryapplication where deliveryapplication_id = 620";
    // The object's month act is gathered in the object's own summary act: the act goes
    // before the summary act's items, in the same unit of work.
    QTest::newRow("construction object with everything hanging on it")
        << "insert into zolt.app_user (user_id, login_name) values (630, 'U630');"
           "insert into zolt.constrobject (constrobject_id, parentobject_id, constrobjtype_id) "
           "values (630, null, 2), (631, 630, 3);"
           "insert into zolt.requiredpart (requiredpart_id, constrobject_id) values (631, 631);"
           "insert into zolt.warecard (warecard_id) values (631);"
           "insert into zolt.constrobjinvoice (constrobjinvoice_id, constrobject_id) "
           "values (631, 630);"
           "insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, "
           "constrobjinvoice_id, warecard_id, requiredpart_id, constrobject_id, quantity) "
           "values (631, 631, 631, 631, 631, 5);"
           "insert into zolt.monthworkact (monthworkact_id, constrobject_id) values (631, 631);"
           "insert into zolt.expenselst (expenselst_id, monthworkact_id, expensedescr_id) "
           "values (631, 631, 2), (632, 631, 1);"
           "insert into zolt.percdeductionlst (percdeductionlst_id, expenselst_id, "
           "percentdeduction_id) values (631, 631, 1);"
           "insert into zolt.wareexpenselst (wareexpenselst_id, expenselst_id, waregroup_id) "
           "values (631, 632, 1);"
           "insert into zolt.commonworkact (commonworkact_id, constrobject_id) values (631, 631);"
           "insert into zolt.commonworkactitem (commonworkactitem_id, commonworkact_id, "
           "monthworkact_id) values (631, 631, 631);"
           "insert into zolt.addexpence (addexpence_id, commonworkact_id, expensedescr_id) "
           "values (631, 631, 0);"
           "insert into zolt.tmp_constrobjlst (constrobject_id, user_id) values (631, 630);"
           "insert into zolt.waretype (waretype_id) values (631);"
           "insert into zolt.deliveryapplication (deliveryapplication_id) values (631);"
           "insert into zolt.deliveryapplst (deliveryapplst_id, deliveryapplication_id, "
           "waretype_id) values (631, 631, 631);"
           "insert into zolt.deliveryappbyconstrobj (deliveryapplst_id, constrobject_id) "
           "values (631, 631)"
        << QStringList{"delete from ZOLT.PercDeductionLst where ExpenseLst_Id in (select "
                       "ExpenseLst_Id "
                       "from ZOLT.EXPENSELST where MonthWorkAct_Id in (select MONTHWORKACT_ID from "
                       "ZOLT.MONTHWORKACT where CONSTROBJECT_ID = 631))",
                       "delete from ZOLT.WareExpenseLst where ExpenseLst_Id in (select "
                       "ExpenseLst_Id "
                       "from ZOLT.EXPENSELST where MonthWorkAct_Id in (select MONTHWORKACT_ID from "
                       "ZOLT.MONTHWORKACT where CONSTROBJECT_ID = 631))",
                       "delete from ZOLT.ExpenseLst where MonthWorkAct_Id in (select "
                       "MONTHWORKACT_ID "
                       "from ZOLT.MONTHWORKACT where CONSTROBJECT_ID = 631)",
                       "delete from ZOLT.MonthWorkAct where MonthWorkAct_Id in (select "
                       "MONTHWORKACT_ID "
                       "from ZOLT.MONTHWORKACT where CONSTROBJECT_ID = 631)",
                       "delete from ZOLT.Tmp_ConstrObjLst where CONSTROBJECT_ID = 631",
                       "delete from ZOLT.ConstrObjInvoiceItem where RequiredPart_Id in (select "
                       "RequiredPart_Id from ZOLT.RequiredPart where CONSTROBJECT_ID = 631)",
                       "delete from ZOLT.RequiredPart where CONSTROBJECT_ID = 631",
                       "delete from ZOLT.AddExpence where CommonWorkAct_Id in (select "
                       "CommonWorkAct_ID "
                       "from ZOLT.CommonWorkAct where CONSTROBJECT_ID = 631)",
                       "delete from ZOLT.CommonWorkActItem where CommonWorkAct_Id in (select "
                       "CommonWorkAct_ID from ZOLT.CommonWorkAct where CONSTROBJECT_ID = 631)",
                       "delete from ZOLT.CommonWorkAct where CommonWorkAct_Id in (select "
                       "CommonWorkAct_ID from ZOLT.CommonWorkAct where CONSTROBJECT_ID = 631)",
                       "delete from ZOLT.DeliveryAppByConstrObj where CONSTROBJECT_ID = 631",
                       "delete from ZOLT.ConstrObject where CONSTROBJECT_ID = 631"}
        << "select count(*) from zolt.constrobject where constrobject_id = 631";
    // The act window deletes a line alone: its deductions and ware split go with it.
    QTest::newRow("expense line with deductions and ware split")
        << "insert into zolt.monthworkact (monthworkact_id) values (640);"
           "insert into zolt.expenselst (expenselst_id, monthworkact_id, expensedescr_id) "
           "values (640, 640, 2);"
           "insert into zolt.percdeductionlst (percdeductionlst_id, expenselst_id, "
           "percentdeduction_id) values (640, 640, 1), (641, 640, 2);"
           "insert into zolt.wareexpenselst (wareexpenselst_id, expenselst_id, waregroup_id) "
           "values (640, 640, 1)"
        << QStringList{"delete from ZOLT.ExpenseLst where ExpenseLst_Id = 640"}
        << "select (select count(*) from zolt.expenselst where expenselst_id = 640) + "
           "(select count(*) from zolt.percdeductionlst where expenselst_id = 640) + "
           "(select count(*) from zolt.wareexpenselst where expenselst_id = 640)";
    // Both the additional expenses and the gathered-act items refer to summary act 650, so both go
    // before the act itself.
    QTest::newRow("summary act with gathered acts and additional expenses")
        << "insert into zolt.monthworkact (monthworkact_id) values (650);"
           "insert into zolt.commonworkact (commonworkact_id) values (650);"
           "insert into zolt.commonworkactitem (commonworkactitem_id, commonworkact_id, "
           "monthworkact_id) values (650, 650, 650);"
           "insert into zolt.addexpence (addexpence_id, commonworkact_id, expensedescr_id) "
           "values (650, 650, 0)"
        << QStringList{"delete from ZOLT.AddExpence where CommonWorkAct_Id = 650",
                       "delete from ZOLT.CommonWorkActItem where CommonWorkAct_Id = 650",
                       "delete from ZOLT.CommonWorkAct where CommonWorkAct_Id = 650"}
        << "select count(*) from zolt.commonworkact where commonworkact_id = 650";
}

// Runs each statement through m_session.ExecSql in the given order, then commits. If a statement
// fails the row stops there, and the text the bug-report handler received is printed.
void TstDataIntegrity::cascadeDeletesChildrenFirst()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, statements);
    QFETCH(QString, remaining);
    QVERIFY(m_db.execAsOwner(fixture));

    // Here only to prove that nothing was shown to the user during the whole cascade.
    ScriptedPrompts prompts;
    QString reported;
    // Keeps the last report so the QVERIFY2 below can print why a statement failed.
    m_session.setBugReportHandler([&](const QString &text) { reported = text; });
    for (const QString &statement : std::as_const(statements))
        QVERIFY2(m_session.ExecSql(statement), qPrintable(reported));
    // All statements of a row are committed together, as one unit of work.
    QVERIFY(m_session.CommitWork());
    QVERIFY(prompts.shown().isEmpty());
    // For the expense-line row the query adds three counts, so any surviving deduction or ware
    // split makes the sum non-zero.
    QCOMPARE(m_db.valueAsOwner(remaining).toInt(), 0);
}

// Lists columns of ordinary tables (relkind 'r') in schema zolt whose name ends in _id, or is
// weightmeasureid, that no foreign key covers. attnum > 0 leaves out system columns. The C++
// '%\\_id' reaches SQL as '%\_id', so the underscore is literal. Only a single-column primary key
// is excused, so a column inside a composite key still needs a foreign key. coalesce turns the
// null of an empty aggregate into '', which compares equal to QString(). For example, a list
// missing a foreign key on x_id would report "list.x_id".
void TstDataIntegrity::referencesHaveForeignKeys()
{
    // Every column that holds another row's key, other than a table's own key.
    const QString missing =
        m_db.valueAsOwner(
                QStringLiteral("select coalesce(string_agg(r.relname || '.' || a.attname, "
                               "', ' order by 1), '') "
                               "from pg_attribute a "
                               "join pg_class r on r.oid = a.attrelid and r.relkind = 'r' "
                               "join pg_namespace n on n.oid = r.relnamespace "
                               "and n.nspname = 'zolt' "
                               "where a.attnum > 0 and not a.attisdropped "
                               "and (a.attname like '%\\_id' or a.attname = 'weightmeasureid') "
                               "and r.relname <> 'main_cfg' "
                               // -1: a database account without application user
                               "and (r.relname, a.attname) <> ('tmp_constrobjlst', 'user_id') "
                               "and a.attname not in (%1) "
                               "and not exists (select 1 from pg_constraint k "
                               "where k.conrelid = r.oid and k.contype = 'p' "
                               "and k.conkey = array[a.attnum]) "
                               "and not exists (select 1 from pg_constraint k "
                               "where k.conrelid = r.oid and k.contype = 'f' "
                               "and a.attnum = any(k.conkey))")
                    .arg(QLatin1String(CodesWithoutTable)))
            .toString();
    QCOMPARE(missing, QString());
}

// For every foreign key in zolt, looks for an index on the same table whose leading column is the
// key's first column. indkey counts from 0 and conkey from 1, hence [0] against [1]. Only the
// first column of a multi-column key is checked, and a failure is reported as "table.column".
void TstDataIntegrity::referencesAreIndexed()
{
    const QString unindexed =
        m_db.valueAsOwner(
                QStringLiteral("select coalesce(string_agg(r.relname || '.' || a.attname, ', '), "
                               "'') from pg_constraint k "
                               "join pg_class r on r.oid = k.conrelid "
                               "join pg_namespace n on n.oid = r.relnamespace "
                               "and n.nspname = 'zolt' "
                               "join pg_attribute a on a.attrelid = r.oid "
                               "and a.attnum = k.conkey[1] "
                               "where k.contype = 'f' and not exists (select 1 from pg_index i "
                               "where i.indrelid = r.oid and i.indkey[0] = k.conkey[1])"))
            .toString();
    QCOMPARE(unindexed, QString());
}

// The primary key's columns are ordered by their position in conkey, so the expected string fixes
// user_id as the leading column.
void TstDataIntegrity::workingListKeyedByUserAndObject()
{
    QCOMPARE(
        m_db.valueAsOwner(QStringLiteral("select string_agg(a.attname, ',' order by "
                                         "array_position(k.conkey, a.attnum)) from pg_constraint k "
                                         "join pg_attribute a on a.attrelid = k.conrelid "
                                         "and a.attnum = any(k.conkey) "
                                         "where k.conrelid = 'zolt.tmp_constrobjlst'::regclass "
                                         "and k.contype = 'p'"))
            .toString(),
        QStringLiteral("user_id,constrobject_id"));
    // The user and the object are inserted before the working-list row that names both of them.
    QVERIFY(m_db.execAsOwner(
        QStringLiteral("insert into zolt.app_user (user_id, login_name) values (700, 'U700');"
                       "insert into zolt.constrobject (constrobject_id) values (700);"
                       "insert into zolt.tmp_constrobjlst (constrobject_id, user_id) "
                       "values (700, 700)")));
    QString error;
    // The same pair again must be refused, and the error text is taken to check which constraint
    // refused it.
    QVERIFY(!m_db.execAsOwner(QStringLiteral("insert into zolt.tmp_constrobjlst "
                                             "(constrobject_id, user_id) values (700, 700)"),
                              &error));
    // Naming pk_tmp_constrobjlst shows the duplicate was stopped by that primary key.
    QVERIFY2(error.contains(QStringLiteral("pk_tmp_constrobjlst")), qPrintable(error));
}

// Supplies main and the application object the slots run under.
QTEST_MAIN(TstDataIntegrity)
#include "tst_data_integrity.moc"
