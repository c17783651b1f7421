/*
 * The document window for delivery applications: a list page and a document page with header
 * fields, lines, a distribution by object and stock. makeView describes these pages as a
 * TDocumentView that build turns into widgets and actions, and the lambdas in it call back into
 * this window and its TdmDeliveryApplication. Two actions of its own lead elsewhere. Подбор runs
 * the selection window on the current application and then recomputes its sums. The receipt action
 * creates a store order from the application and brings the store order window forward on it.
 */
#include "frmuDeliveryApplication.h"

#include "DeliveryRules.h"
#include "GuidePickers.h"
#include "KV_BusyCursor.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KvWindowRegistry.h"
#include "StoreOrderRules.h"
#include "dmuDM.h"
#include "dmuDeliveryApplication.h"
#include "dmuImages.h"
#include "dmuMainCfg.h"
#include "frmuCreateStoreOrderDialog.h"
#include "frmuDeliveryAppPackage.h"
#include "frmuWait.h"
#include "uDeliveryColumns.h"
#include "uDocListPage.h"
#include "uDocPage.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolBar>

using I = TdmImages;
using K = TFieldKind;

// Without an explicit config the main configuration of DM is used. With no DM either, m_config is
// null.
TfrmDeliveryApplication::TfrmDeliveryApplication(KvSession &session, TKV_ClientDataSet *config,
                                                 QWidget *parent)
    : TfrmDocWindow(parent)
    , m_session(session)
    , m_config(config ? config : (DM ? DM->cdsMainCFG() : nullptr))
    , m_data(new TdmDeliveryApplication(session, this))
{
    setWindowClassName(QStringLiteral("TfrmDeliveryApplication"));
    // The defaults are read from m_config each time a new application needs them, not once here.
    m_data->defaults = [this] { return DeliveryApplicationDefaults::fromConfig(m_config); };
    build(makeView());
    // "Приход на основе заявки" beside the list's own actions, before the period.
    QToolBar *list = listPage()->toolBar();
    // The receipt action goes before the toolbar's fifth action. When there are fewer than five
    // actions, value(4) is null and Qt appends the action instead.
    list->insertAction(list->actions().value(4),
                       documentAction(QStringLiteral("actNewStoreOrder")));
    setHints();
}

TfrmDeliveryApplication::~TfrmDeliveryApplication() = default;

TDocumentView TfrmDeliveryApplication::makeView()
{
    TdmDeliveryApplication &d = *m_data;
    TKV_ClientDataSet *applications = d.cdsDeliveryApplication();
    TDocumentView v;
    v.windowName = QStringLiteral("frmDeliveryApplication");
    v.helpContext = 6400;
    v.documents = applications;
    v.keyField = QStringLiteral("DELIVERYAPPLICATION_ID");
    v.numberField = QStringLiteral("DOC_NO");
    v.dateField = QStringLiteral("DOC_DATE");
    v.listCaption = QStringLiteral("Заявки на поставку");
    v.insertCaption = QStringLiteral("Добавление новой заявки");
    v.documentCaption = QStringLiteral("Заявка №");
    v.deleteName = QStringLiteral("Заявка №");

    // The number column is marked as sorted ascending and its footer counts rows.
    TColumnEh number = DocColumn("DOC_NO", fvtCount, "№ Док.");
    number.Marker = smUpEh;
    v.listColumns = {number,
                     DocColumn("DOC_DATE", fvtNon, "Дата"),
                     DocColumn("L_Supplier", fvtNon, "Поставщик"),
                     MoneyColumn("DOC_SUM", "Сумма"),
                     MoneyColumn("TAX_SUM", "Сумма НДС"),
                     MoneyColumn("C_Full_Sum", "Сумма с НДС"),
                     DocColumn("L_CurDescr", fvtNon, "Вал."),
                     DocColumn("STATE_SGN", fvtNon, "Актуален")};

    v.header = {
        HeaderField("edtDocNo", "DOC_NO", "Документ №:", 0, 0, K::Number),
        HeaderField("deDocDate", "DOC_DATE", "От:", 0, 1, K::Date),
        HeaderField("chbStateSgn", "STATE_SGN", "Актуален", 0, 2, K::Check),
        LookupField("cbxSupplier", "SUPPLIER_ID", "Поставщик", 1, 0, d.cdsSupplier(), "COMPANY_ID",
                    "COMPANY_NAME", 30, 2),
        LookupField("cbxCurrency", "CUR_ID", "Валюта", 1, 2, d.cdsCurDescr(), "CUR_ID",
                    "SHORT_NAME", 8),
        HeaderField("edtAddDocNo", "ADD_DOC_NO", "Доп. докум.", 2, 0),
        HeaderField("edtAddDocInfo", "ADD_DOC_INFO", "", 2, 1, K::Text, 2),
        LookupField("cbxMatPerson", "PERSON_ID", "Получатель", 3, 0, d.cdsMatPerson(), "PERSON_ID",
                    "DESCR", 30, 2),
    };
    // The indexes follow the order of the header list: 3 is the supplier and 7 is the recipient.
    // Reordering that list would attach these pickers to the wrong fields.
    THeaderField &supplier = v.header[3];
    supplier.kind = K::Picker;
    // Both pickers open their guide on the current key, passing 1 as the mode.
    supplier.picker = [](const QVariant &key) { return PickCompany(key, 1); };
    supplier.pickAction.name = QStringLiteral("actGetSupplier");
    supplier.pickAction.caption = QStringLiteral("Выбор поставщика");
    supplier.pickAction.hint = QStringLiteral("Справочник поставщиков");
    THeaderField &person = v.header[7];
    person.kind = K::Picker;
    person.picker = [](const QVariant &key) { return PickPersonnel(key, 1); };
    person.pickAction.name = QStringLiteral("actGetMatPerson");
    person.pickAction.caption = QStringLiteral("Выбор МОЛ");
    person.pickAction.hint = QStringLiteral("Выбор материально ответственного лица (МОЛ)");
    v.headerStretch = {{1, 2}, {3, 2}};

    TDetailGridSpec lines;
    lines.name = QStringLiteral("DeliveryAppLst");
    lines.title = QStringLiteral("Состав");
    lines.dataSet = d.cdsDeliveryAppLst();
    lines.columns = DeliveryLineColumns(true);
    lines.frozenColumns = 2;
    lines.buttons = {nbPost, nbCancel, nbDelete, nbEdit, nbRefresh};
    // Only edit and refresh are overridden here. Delete goes through deleteText and deleteRow, so
    // the user sees the line's text before it is deleted.
    lines.buttonRuns = {{nbEdit, [this] { EditWareItem(); }},
                        {nbRefresh, [this] { m_data->ReopenLines(); }}};
    lines.deleteText = [&d] { return DeliveryLineText(*d.cdsDeliveryAppLst()); };
    lines.deleteRow = [this] { m_data->DeleteCurrentLine(); };
    lines.actions = lineActions();
    TDetailGridSpec stock;
    stock.name = QStringLiteral("DeliveryAppByConstrObjWareCard");
    stock.title = QStringLiteral("Остатки на складе");
    stock.dataSet = d.cdsDeliveryAppByConstrObjWareCard();
    stock.columns = DeliveryStockColumns();
    stock.readOnly = true;
    stock.buttons = {};
    // Order of the detail grids: lines, distribution, stock.
    v.details = {lines, distributionSpec(), stock};
    v.detailsSplit = true;

    // The standard actions are set first, and the entries below replace or adjust them by slot.
    SetStandardDocActions(v);
    v.actions[daInsert] = {"actInsertDeliveryApplication", "Добавить заявку", "", Qt::Key_Insert};
    v.actions[daEdit].hint = QStringLiteral("Корректировка записи");
    v.actions[daProperties].caption = QStringLiteral("Карточка");
    v.actions[daPrint].name = QStringLiteral("actPreview");
    v.actions[daDesign] = {"actDesignReport", "Дизайнер", "Дизайнер печатной формы ", {}};
    v.ownActions = {
        DocActionSpec(
            "actNewStoreOrder", "Приход на основе заявки",
            "Формирование документа прихода на основе текщей заявки.", I::imgInsert, apListPage,
            [this] { NewStoreOrder(); },
            [applications] {
                // The receipt is offered only for an application whose STATE_SGN is 1.
                return applications->Active() && !applications->IsEmpty() &&
                       applications->FieldValue(QStringLiteral("STATE_SGN")).toInt() == 1;
            }),
        DocActionSpec(
            "actGetAppLst", "Подбор",
            "Подбор состава заявки из списка требуемых\nматериалов в разрезе объектов",
            I::imgInsert, apDocumentPage, [this] { GetAppLst(); },
            [this, applications] { return hasDocument() && applications->CanModify(); }),
    };
    v.toolBar = QStringList{"actBrowseMode", "actGetAppLst", "print", "-", "actClose"};
    v.printButton = QStringLiteral("btnPrint");

    v.templateName = QStringLiteral("DeliveryApplication.frf");
    v.documentReportName = QStringLiteral("frDBDataSetDeliveryApplication");
    v.itemsReportName = QStringLiteral("frDBDataSetDeliveryAppLst");
    v.config = m_config;
    v.sumInWordsField = QStringLiteral("C_Full_Sum");
    v.listLookups = d.applicationLookups();
    v.documentLists = d.documentLists();
    v.deleteDocument = [this] { return m_data->DeleteCurrentApplication(); };
    // Back to the list: the sums the lines hold.
    v.browse = [this] {
        m_data->RecalcCurrentSums();
        return true;
    };
    // Only parameter 1 opens the window editable, and any other value makes the applications
    // read-only. The MDI frame, if present, is maximized.
    v.activated = [this, applications](int parameter) {
        applications->setReadOnly(parameter != 1);
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->showMaximized();
    };
    return v;
}

// The distribution grid can be edited. Its delete question shows the object's name.
TDetailGridSpec TfrmDeliveryApplication::distributionSpec()
{
    TKV_ClientDataSet *distribution = m_data->cdsDeliveryAppByConstrObj();
    TDetailGridSpec spec;
    spec.name = QStringLiteral("DeliveryAppByConstrObj");
    spec.title = QStringLiteral("В разрезе объектов");
    spec.dataSet = distribution;
    spec.columns = DeliveryDistributionColumns();
    spec.buttons = {nbPost, nbCancel, nbDelete, nbEdit, nbRefresh};
    spec.deleteText = [distribution] {
        return distribution->FieldValue(QStringLiteral("L_ConstObject")).toString();
    };
    return spec;
}

// Insert and edit need an open document with an active lines list. The deletes need at least one
// line, and Записать is enabled only while the lines are being edited.
QList<KvActionSpec> TfrmDeliveryApplication::lineActions()
{
    TKV_ClientDataSet *lines = m_data->cdsDeliveryAppLst();
    const auto open = [this, lines] { return hasDocument() && lines->Active(); };
    const auto any = [lines] { return lines->Active() && !lines->IsEmpty(); };
    const int here = apDocumentPage | apGridMenu;
    return {
        DocActionSpec(
            "actInsertWareItem", "Добавить запись", "", I::imgInsert, here,
            [this] { InsertWareItem(); }, open, Qt::Key_Insert),
        DocActionSpec(
            "actEditWareItem", "Корректировка", "Корректировка записи", I::imgEdit, here,
            [this] { EditWareItem(); }, open, Qt::Key_F2),
        DocActionSpec(
            "actDeleteWareItem", "Удалить запись", "", I::imgDelete, here,
            [this] { DeleteDetailRow(); }, any, Qt::CTRL | Qt::Key_Delete),
        DocActionSpec(
            "actDeleteDeliveryAppLst", "Удалить запись состава", "", -1, apDocumentPage,
            [this] { m_data->DeleteCurrentLine(); }, any),
        DocActionSpec(
            "actPostWareItem", "Записать", "", I::imgPost, here, [lines] { lines->Post(); },
            [lines] { return IsEditing(lines); }),
    };
}

// Widgets are found by object name. A name with no widget is skipped quietly.
void TfrmDeliveryApplication::setHints()
{
    const auto hint = [this](const char *name, const char *text) {
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setToolTip(QString::fromUtf8(text));
    };
    hint("chbStateSgn", "Признак учета данного документа при формировании других заявок.\n"
                        "После выполнения заяки снимается.");
    hint("edtAddDocNo", "№ ТТН");
    hint("edtAddDocInfo", "№ и дата платежного поручения");
    hint("cbxSupplier", "Вызов справочника организаций");
    hint("cbxMatPerson", "Вызов справочника");
}

// Saves the header first. If saving fails, the focus does not move.
void TfrmDeliveryApplication::InsertWareItem()
{
    TKV_ClientDataSet *applications = m_data->cdsDeliveryApplication();
    // Lines come only through "Подбор": the application is saved, the lines take the focus.
    if (IsEditing(applications) && !applications->Post())
        return;
    FocusDetail(QStringLiteral("SHORTNOTICE"));
}

// When EditDetail fails on WARECOST, the insert path runs instead, saving the header and focusing
// the lines.
void TfrmDeliveryApplication::EditWareItem()
{
    TKV_ClientDataSet *lines = m_data->cdsDeliveryAppLst();
    if (lines->Active() && !EditDetail(QStringLiteral("WARECOST")))
        InsertWareItem();
}

// Does nothing if saving the header fails or there is no current application.
void TfrmDeliveryApplication::GetAppLst()
{
    TKV_ClientDataSet *applications = m_data->cdsDeliveryApplication();
    if (IsEditing(applications) && !applications->Post())
        return;
    const QVariant key = m_data->currentApplication();
    if (key.isNull())
        return;
    TKV_DBGridEh *grid = documentPage()->itemsGrid();
    // The footer is hidden while the selection runs and is shown again before the sums are
    // recomputed.
    grid->setFooterVisible(false);
    SelectDeliveryLines(m_session, *m_data, StoreOrderDefaults::fromConfig(m_config).taxPercent,
                        this);
    grid->setFooterVisible(true);
    // The filled application stays current, with its recomputed sums.
    KvBusyCursor busy;
    // The sums are recomputed in the database, the list is refreshed and the same key is located
    // again before the lines are reopened.
    RecalcDeliveryApplicationSums(m_session, key);
    applications->Refresh();
    LocateDocument(key);
    m_data->ReopenLines();
    grid->SumListRecalcAll();
    UpdateActions();
}

// Pending edits must be confirmed first. The dialog offers the application's DOC_DATE, or today
// when that date is null.
void TfrmDeliveryApplication::NewStoreOrder()
{
    TKV_ClientDataSet *applications = m_data->cdsDeliveryApplication();
    if (!ConfirmPendingEdits())
        return;
    const QVariant key = m_data->currentApplication();
    QDate date = applications->FieldValue(QStringLiteral("DOC_DATE")).toDate();
    if (key.isNull() || !ConfirmStoreOrderFromApplication(date, this))
        return;
    const StoreOrderDefaults configured = StoreOrderDefaults::fromConfig(m_config);
    // The configured storage place is checked before it is used for the order.
    EnsureStoragePlace(configured.storagePlaceId);
    QVariant order;
    QString error;
    Wait::SetAnimation(4);
    Wait::ShowWait();
    const bool made = CreateStoreOrderFromApplication(m_session, key, date,
                                                      configured.storagePlaceId, order, &error);
    Wait::HideWait();
    // Refreshes and relocates whether or not the order was made, so the application's state is
    // shown either way.
    applications->Refresh();
    LocateDocument(key);
    UpdateActions();
    if (!made) {
        ShowError(QStringLiteral("Приходный ордер не создан: ") + error);
        return;
    }
    // On success the new order's id is passed to the store order window to be focused.
    KvFocusChildWindow(QStringLiteral("TfrmStoreOrder"), order.toInt());
}
