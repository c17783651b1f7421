/*
 * Holds the incoming quality-control lists: one receipt item's protocol with its measurement rows,
 * and, in a second class, one ware type's protocol patterns. Each editable list is a data set,
 * provider and client list chain built by editableList, and saveAtOnce applies the document saving
 * rules to it. TdmInQualityCtrl::OpenForItem binds the protocol list to an order and item. It
 * creates and saves a protocol when none exists, then opens the rows, which follow it by
 * INQUALITYCTRL_ID. GenerateTests posts pending edits and fills the rows through
 * GenerateQualityTests. TdmInQualityCtrlPattern::OpenForWareType reads the ware type's kind and
 * mark, then opens its patterns, appending one when there are none.
 */
#include "dmuInQualityCtrl.h"

#include "GuideRules.h"
#include "KV_ADODataSet.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_BusyCursor.h"
#include "KV_ClientDataSet.h"
#include "KV_DocumentRules.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KV_Provider.h"
#include "KV_db.h"

namespace {

// Used for the protocol's QUANTITY and the pattern's QUOTAVALUE.
const QString QuantityFormat = QStringLiteral("### ### ### ### ##0.##");

// The protocol with its item's ware full name (what "Марка" shows), and the receipt it belongs
// to and its supplier (for the printed protocol).
const QString ProtocolsSql = QStringLiteral(
    "select Q.INQUALITYCTRL_ID, Q.WAREKIND_ID, Q.PERSON_ID, Q.STOREORDER_ID, "
    "Q.STOREORDERITEM_ID, Q.DOC_NO, Q.DOC_DATE, Q.QUOTAVALUE, Q.AIRTEMPERATURE, Q.QUANTITY, "
    "Q.MEASURINGDEVICE, Q.COMMISIONDECISION, Q.PARAM1, Q.PARAM2, Q.PARAM3, Q.PARAM4, "
    "Q.STRPARAM1, Q.STRPARAM2, (select concat(T.WARETYPENAME, ' ', T.WARETYPEMARK) "
    "from ZOLT.StoreOrderItem I join ZOLT.WareCard C on C.WARECARD_ID = I.WARECARD_ID "
    "join ZOLT.WareType T on T.WARETYPE_ID = C.WARETYPE_ID "
    "where I.STOREORDERITEM_ID = Q.STOREORDERITEM_ID) as RO_WAREFULLNAME, "
    "(select concat(S.STOREORDER_NO, ' от ', to_char(S.ORDERDATE, 'DD/MM/YYYY')) "
    "from ZOLT.StoreOrder S where S.STOREORDER_ID = Q.STOREORDER_ID) as RO_ORDERINFO, "
    "(select C.COMPANY_NAME from ZOLT.StoreOrder S join ZOLT.Company C on "
    "C.COMPANY_ID = S.SUPPLIER_ID where S.STOREORDER_ID = Q.STOREORDER_ID) as RO_SUPPLIER "
    "from ZOLT.InQualityCtrl Q "
    "where Q.STOREORDER_ID = :STOREORDER_ID and Q.STOREORDERITEM_ID = :STOREORDERITEM_ID");
// In the order they were added, which is the order of their numbers.
const QString RowsSql = QStringLiteral(
    "select INQUALITYCTRL_ID, IN_Q_CTRL_ID, PARAM1, PARAM2, PARAM3, PARAM4, PARAM5, NOTICE "
    "from ZOLT.InQ_Ctrl_Item where INQUALITYCTRL_ID = :INQUALITYCTRL_ID order by IN_Q_CTRL_ID");
// The person keyed 0 is not offered.
const QString PersonsSql = QStringLiteral(
    "select PERSON_ID, PERSNAME from ZOLT.PERSONNEL where PERSON_ID <> 0 order by PERSNAME");
// Patterns of one ware type, in key order.
const QString PatternsSql = QStringLiteral(
    "select WARETYPE_ID, INQUALITYCTRL_PATTERN_ID, MEASURINGDEVICE, QUOTAVALUE, PARAM1, PARAM2, "
    "PARAM3, PARAM4, STRPARAM1, STRPARAM2 from ZOLT.INQUALITYCTRL_PATTERN "
    "where WARETYPE_ID = :WARETYPE_ID order by INQUALITYCTRL_PATTERN_ID");

// Builds a data set, provider and client list, all owned by owner and named by prefix plus base,
// e.g. "InQualityCtrl" gives odsInQualityCtrl, dspInQualityCtrl and cdsInQualityCtrl. The key goes
// to the data set's unique fields and the table to the provider.
TKV_ClientDataSet *editableList(KvSession &session, QObject *owner, const char *name,
                                const QString &statement, const char *key, const char *table)
{
    const QString base = QString::fromLatin1(name);
    auto *ods = new TKV_ADODataSet(&session, owner);
    ods->setObjectName(QStringLiteral("ods") + base);
    ods->setCommandText(statement);
    ods->setUniqueFields(QString::fromLatin1(key));
    auto *dsp = new TKV_DataSetProvider(ods, owner);
    dsp->setObjectName(QStringLiteral("dsp") + base);
    dsp->setTableName(QString::fromLatin1(table));
    auto *cds = new TKV_ClientDataSet(owner);
    cds->setObjectName(QStringLiteral("cds") + base);
    cds->setDataProvider(dsp);
    return cds;
}

// Size 0 is the default, for fields that take no width.
KvField *field(TKV_ClientDataSet *ds, const char *name, KvFieldType type, int size = 0)
{
    return ds->AddField(QString::fromLatin1(name), type, size);
}

// Declares each named field as a decimal, in the order given.
void decimals(TKV_ClientDataSet *ds, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        field(ds, name, KvFieldType::Decimal);
}

// Saved at each post and delete, and before closing; a form's boxes start the edit.
void saveAtOnce(TKV_ClientDataSet &ds)
{
    UseDocumentSaving(ds);
    ds.setAutoEdit(true);
}

} // namespace

TdmInQualityCtrl::TdmInQualityCtrl(KvSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("dmInQualityCtrl"));
    // Persons feed the protocol's L_Person lookup; OpenForItem opens this list before the
    // protocols.
    m_persons = new TKV_ClientDataSet(this);
    m_persons->setObjectName(QStringLiteral("cdsPersonnel"));
    SetUpLookupList(*m_persons, CreateListProvider(session, QStringLiteral("dspPersonnel"),
                                                   PersonsSql, QStringLiteral("PERSON_ID"), this));

    m_protocols = editableList(session, this, "InQualityCtrl", ProtocolsSql, "INQUALITYCTRL_ID",
                               "ZOLT.InQualityCtrl");
    m_protocols->DataProvider()->addNumberField(QStringLiteral("DOC_NO"));
    for (const char *name : {"INQUALITYCTRL_ID", "WAREKIND_ID", "PERSON_ID", "STOREORDER_ID",
                             "STOREORDERITEM_ID", "DOC_NO"})
        field(m_protocols, name, KvFieldType::Integer);
    field(m_protocols, "DOC_DATE", KvFieldType::Date);
    decimals(m_protocols, {"QUOTAVALUE", "AIRTEMPERATURE", "QUANTITY"});
    field(m_protocols, "MEASURINGDEVICE", KvFieldType::String, 20);
    field(m_protocols, "COMMISIONDECISION", KvFieldType::String, 40);
    decimals(m_protocols, {"PARAM1", "PARAM2", "PARAM3", "PARAM4"});
    field(m_protocols, "STRPARAM1", KvFieldType::String, 20);
    field(m_protocols, "STRPARAM2", KvFieldType::String, 20);
    // These three come from subselects, not from ZOLT.InQualityCtrl columns, so they are
    // read-only.
    field(m_protocols, "RO_WAREFULLNAME", KvFieldType::String, 61)->ReadOnly = true;
    field(m_protocols, "RO_ORDERINFO", KvFieldType::String, 30)->ReadOnly = true;
    field(m_protocols, "RO_SUPPLIER", KvFieldType::String, 80)->ReadOnly = true;
    m_protocols->FieldByName(QStringLiteral("QUANTITY"))->DisplayFormat = QuantityFormat;
    m_protocols->AddLookupField(QStringLiteral("L_Person"), KvFieldType::String,
                                QStringLiteral("PERSON_ID"), m_persons, QStringLiteral("PERSON_ID"),
                                QStringLiteral("PERSNAME"), 30);
    saveAtOnce(*m_protocols);
    // The new protocol is filled from m_item, which OpenForItem sets before the list opens.
    m_protocols->OnNewRecord = [this](TKV_ClientDataSet &ds) {
        InitNewQualityProtocol(ds, m_item);
    };
    // A non-empty message from TextWidthError is shown, and the post is aborted on the list.
    m_protocols->BeforePost = [](TKV_ClientDataSet &ds) {
        const QString error = TextWidthError(ds);
        if (!error.isEmpty()) {
            ShowError(error);
            ds.Abort();
        }
    };

    // Rows are keyed by IN_Q_CTRL_ID and, through the master link, show only the current
    // protocol's rows.
    m_rows =
        editableList(session, this, "InQ_Ctrl_Item", RowsSql, "IN_Q_CTRL_ID", "ZOLT.InQ_Ctrl_Item");
    m_rows->setMasterSource(m_protocols);
    m_rows->setMasterFields(QStringLiteral("INQUALITYCTRL_ID"));
    field(m_rows, "INQUALITYCTRL_ID", KvFieldType::Integer);
    field(m_rows, "IN_Q_CTRL_ID", KvFieldType::Integer);
    decimals(m_rows, {"PARAM1", "PARAM2", "PARAM3", "PARAM4", "PARAM5"});
    field(m_rows, "NOTICE", KvFieldType::String, 60)->DisplayLabel = QStringLiteral("Примечание");
    // Two forms of the same position: the number and its text label from SampleLabel, both with
    // one caption.
    m_rows->AddCalcField(QStringLiteral("C_Item_No"), KvFieldType::Integer)->DisplayLabel =
        QStringLiteral("№ п.п.");
    m_rows->AddCalcField(QStringLiteral("C_SItem_No"), KvFieldType::String, 2)->DisplayLabel =
        QStringLiteral("№ п.п.");
    saveAtOnce(*m_rows);
    // A row inserted between others moves the numbers of those after it.
    m_rows->AfterPost = [](TKV_ClientDataSet &ds) {
        // The list is refetched only when ApplyAndCommit succeeds.
        if (ApplyAndCommit(ds))
            ds.Refresh();
    };
    m_rows->OnNewRecord = [this](TKV_ClientDataSet &ds) {
        // A new row takes the current protocol's key.
        InitNewQualityRow(ds, m_protocols->FieldValue(QStringLiteral("INQUALITYCTRL_ID")));
    };
    m_rows->OnCalcFields = [](TKV_ClientDataSet &ds) {
        // The position comes from CalcRecNo, so it follows the rows' order and shifts when rows
        // are added or removed.
        const int no = ds.CalcRecNo();
        ds.FieldByName(QStringLiteral("C_Item_No"))->setValue(no);
        ds.FieldByName(QStringLiteral("C_SItem_No"))->setValue(SampleLabel(no));
    };
}

bool TdmInQualityCtrl::OpenForItem(const QualityItem &item)
{
    // Only cable and amplifier items have protocols; other kinds return false with no list
    // touched.
    if (item.kind != QualityKind::Cable && item.kind != QualityKind::Amplifier)
        return false;
    // Stored first because OnNewRecord reads it when a protocol is appended below.
    m_item = item;
    m_persons->Open();
    m_protocols->Params().setValue(QStringLiteral("STOREORDER_ID"), item.orderId);
    m_protocols->Params().setValue(QStringLiteral("STOREORDERITEM_ID"), item.itemId);
    // On failure the persons list stays open.
    if (!m_protocols->Open())
        return false;
    if (m_protocols->IsEmpty()) {
        // The new protocol is saved at once, so that its rows have it to refer to, and read
        // back with the ware's name.
        if (!m_protocols->Append() || !m_protocols->Post() || !m_protocols->Refresh())
            return false;
    }
    // The result reflects only the rows opening.
    return m_rows->Open();
}

void TdmInQualityCtrl::CloseAll()
{
    // Pending edits are posted, rows before their protocol, with results not checked; lists are
    // then closed details first.
    for (TKV_ClientDataSet *ds : {m_rows, m_protocols}) {
        if (IsEditing(ds))
            ds->Post();
    }
    m_rows->Close();
    m_protocols->Close();
    m_persons->Close();
}

bool TdmInQualityCtrl::GenerateTests(QualityRandom &random)
{
    // Needs an open list with a current protocol.
    if (!m_protocols->Active() || m_protocols->IsEmpty())
        return false;
    // Pending edits are posted first, and any failed post stops generation.
    if (IsEditing(m_protocols) && !m_protocols->Post())
        return false;
    if (IsEditing(m_rows) && !m_rows->Post())
        return false;
    // A second run would put a second full set under the first one: ask what is meant.
    bool replace = false;
    // Cancel, which is also the default, stops. Yes sets replace; No passes replace false to
    // GenerateQualityTests.
    if (!m_rows->IsEmpty()) {
        const Prompts::Answer answer = Prompts::current().ask(
            QStringLiteral("Измерения уже есть. Заменить их новыми?"),
            Prompts::Yes | Prompts::No | Prompts::Cancel, Prompts::Cancel);
        if (answer == Prompts::Cancel)
            return false;
        replace = answer == Prompts::Yes;
    }
    // The busy cursor lasts until the method returns.
    KvBusyCursor busy;
    QString error;
    const bool done =
        GenerateQualityTests(m_session, m_protocols->FieldValue(QStringLiteral("INQUALITYCTRL_ID")),
                             random, nullptr, &error, replace);
    // Rows are refetched whether or not generation succeeded.
    m_rows->Refresh();
    if (!done)
        ShowError(QStringLiteral("Тесты не сформированы: ") + error);
    return done;
}

TdmInQualityCtrlPattern::TdmInQualityCtrlPattern(KvSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("dmInQualityCtrlPattern"));
    m_patterns = editableList(session, this, "InQualityCtrl_Pattern", PatternsSql,
                              "INQUALITYCTRL_PATTERN_ID", "ZOLT.InQualityCtrl_Pattern");
    field(m_patterns, "WARETYPE_ID", KvFieldType::Integer);
    field(m_patterns, "INQUALITYCTRL_PATTERN_ID", KvFieldType::Integer);
    field(m_patterns, "MEASURINGDEVICE", KvFieldType::String, 20);
    decimals(m_patterns, {"QUOTAVALUE", "PARAM1", "PARAM2", "PARAM3", "PARAM4"});
    field(m_patterns, "STRPARAM1", KvFieldType::String, 20);
    field(m_patterns, "STRPARAM2", KvFieldType::String, 20);
    m_patterns->FieldByName(QStringLiteral("QUOTAVALUE"))->DisplayFormat = QuantityFormat;
    saveAtOnce(*m_patterns);
    // Uses the ware type and kind that OpenForWareType stored before opening.
    m_patterns->OnNewRecord = [this](TKV_ClientDataSet &ds) {
        InitNewQualityPattern(ds, m_wareType, m_kind);
    };
    m_patterns->BeforePost = [](TKV_ClientDataSet &ds) {
        const QString error = TextWidthError(ds);
        if (!error.isEmpty()) {
            ShowError(error);
            ds.Abort();
        }
    };
}

bool TdmInQualityCtrlPattern::OpenForWareType(const QVariant &wareTypeId)
{
    // Stored before the list opens so an appended pattern gets them.
    m_wareType = wareTypeId;
    m_kind = WareTypeKind(m_session, wareTypeId);
    m_mark = m_session
                 .selectValue(QStringLiteral("select WARETYPEMARK from ZOLT.WareType where "
                                             "WARETYPE_ID = ?"),
                              {wareTypeId})
                 .toString();
    m_patterns->Params().setValue(QStringLiteral("WARETYPE_ID"), wareTypeId);
    if (!m_patterns->Open())
        return false;
    // The appended pattern is left unposted, unlike a new protocol in OpenForItem.
    if (m_patterns->IsEmpty())
        m_patterns->Append();
    return true;
}

void TdmInQualityCtrlPattern::Close()
{
    m_patterns->Close();
}
