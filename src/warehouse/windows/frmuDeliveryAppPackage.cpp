/*
 * The modal window for picking a delivery application's lines. Its selection lists come from its
 * own TdmDeliveryAppPackage, and its lines from the application window's TdmDeliveryApplication.
 * Moving in the construction-object tree calls ShowObject, which refreshes the dependent lists and
 * the Выбор action's state. SelectWare books a ware for the current object through
 * BookDeliveryQuantity and then reopens the shared lines list. Closing the window closes the
 * selection lists, while the application's lists stay open.
 */
#include "frmuDeliveryAppPackage.h"

#include "DeliveryRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"
#include "KV_DBTreeList.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "dmuDeliveryAppPackage.h"
#include "dmuDeliveryApplication.h"
#include "frmuGetAddWareAttrib.h"
#include "frmuWait.h"
#include "frmuWareType.h"
#include "uDeliveryColumns.h"
#include "uDocumentView.h"

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Every column on the selection page is a plain column with fvtNon in its footer.
TColumnEh column(const char *field, const char *title)
{
    return DocColumn(field, fvtNon, title);
}

// The required rows that need nothing more are drawn on the button-face colour.
class TRequiredRowDelegate : public QStyledItemDelegate
{
public:
    // Parenting to the grid makes the grid own and destroy the delegate.
    TRequiredRowDelegate(TKV_DBGridEh *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {}

protected:
    // The required-quantity column is looked up by field name on every paint, so reordering
    // columns keeps working. For example, "0" in C_REQUIREDQUANTITY paints the whole row with
    // QPalette::Button, while "3" or "-2" paint it with Base.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int need = m_grid->columnOf(QStringLiteral("C_REQUIREDQUANTITY"));
        const QString text = index.sibling(index.row(), need).data().toString();
        option->backgroundBrush = option->palette.brush(
            TextToFloat(text).sign() == 0 ? QPalette::Button : QPalette::Base);
    }

private:
    TKV_DBGridEh *m_grid;
};

} // namespace

// m_lists is parented to the window, so it lives as long as the window does.
TfrmDeliveryAppPackage::TfrmDeliveryAppPackage(KvSession &session, TdmDeliveryApplication &data,
                                               const QVariant &defaultTax, QWidget *parent)
    : TfrmSelectionWindow(QStringLiteral("frmDeliveryAppPackage"),
                          QStringLiteral("Подбор состава заявки"), parent)
    , m_session(session)
    , m_data(data)
    , m_defaultTax(defaultTax)
    , m_lists(new TdmDeliveryAppPackage(session, this))
{
    addListsPage(QStringLiteral("tsEquipment"), QStringLiteral("Оборудование"));
    m_tree = new TKV_DBTreeList;
    m_tree->setObjectName(QStringLiteral("tlConstrObject"));
    // The tree is built from CONSTROBJECT_ID and PARENTOBJECT_ID on the same list.
    m_tree->setDataSet(m_lists->cdsConstrObjTree(), QStringLiteral("CONSTROBJECT_ID"),
                       QStringLiteral("PARENTOBJECT_ID"));
    m_tree->setColumns({{QStringLiteral("CONSTROBJECT_NAME"), QStringLiteral("Наименование"), {}, 0}});
    addGroup(QStringLiteral("Объекты строительства"), m_tree);

    m_requiredGrid =
        addList(QStringLiteral("dbgRequiredPart"), QStringLiteral("Требуемое оборудование"),
                m_lists->cdsRequiredPart(),
                {column("L_SubWareKind", "Наименование оборудования"),
                 column("SUM_REQUIREDQUANTITY", "Количество|К установке"),
                 column("SUM_CURRENTQUANTITY", "Количество|Текущее "),
                 column("C_REQUIREDQUANTITY", "Количество|Треб."), column("L_Measure", "Ед.изм.")});
    // The whole required grid uses this delegate, so every cell of a row takes the row's colour.
    m_requiredGrid->setItemDelegate(new TRequiredRowDelegate(m_requiredGrid));

    m_wareGrid = addList(QStringLiteral("dbgWareType"), QStringLiteral("Номенклатура"),
                         m_lists->cdsWareType(),
                         {column("WARETYPENAME", "Наименование"), column("WARETYPEMARK", "Марка")});
    TKV_ClientDataSet *wares = m_lists->cdsWareType();
    // Выбор is enabled only while the ware list is open and not empty. SelectWare also checks the
    // tree.
    setChooseAction(m_wareGrid,
                    DocActionSpec(
                        "actAddItemToInvoice", "Выбор",
                        "Выбрать оборудование|Выбрать оборудование для отгрузки по накладной", -1,
                        0, [this] { SelectWare(); },
                        [wares] { return wares->Active() && !wares->IsEmpty(); }),
                    {wares});
    m_nomenclature = new QPushButton(QStringLiteral("Справочник номенклатуры"));
    m_nomenclature->setObjectName(QStringLiteral("btnNomenclature"));
    m_nomenclature->setToolTip(QStringLiteral("Справочник номенклатуры товаров"));
    m_nomenclature->setAutoDefault(false);
    connect(m_nomenclature, &QPushButton::clicked, this,
            &TfrmDeliveryAppPackage::ChooseFromNomenclature);
    // Assumes the grid's parent widget lays out with a QHBoxLayout. The button is added beside the
    // grid, aligned to the top.
    static_cast<QHBoxLayout *>(m_wareGrid->parentWidget()->layout())
        ->addWidget(m_nomenclature, 0, Qt::AlignTop);

    addLinesPage();

    // The summary follows the tree's current object.
    TKV_ClientDataSet *tree = m_lists->cdsConstrObjTree();
    // A closed tree sends a null object to ShowObject. updateChoose follows so Выбор reflects the
    // refreshed lists.
    OnDataChange(tree, this, [this, tree] {
        m_lists->ShowObject(tree->Active() ? tree->FieldValue(QStringLiteral("CONSTROBJECT_ID"))
                                           : QVariant());
        updateChoose();
    });
    // The override cursor is pushed once and popped once around Open, so it does not stay a wait
    // cursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_lists->Open();
    // Expanded after Open, because only then does the tree hold its rows.
    m_tree->expandAll();
    QGuiApplication::restoreOverrideCursor();
    // Sets the action state once, for the first current object after opening.
    updateChoose();
}

TfrmDeliveryAppPackage::~TfrmDeliveryAppPackage() = default;

void TfrmDeliveryAppPackage::addLinesPage()
{
    TDetailGridSpec lines;
    lines.name = QStringLiteral("DeliveryAppLst");
    lines.dataSet = m_data.cdsDeliveryAppLst();
    lines.columns = DeliveryLineColumns(false);
    lines.frozenColumns = 2;
    // The delete has no confirm text here, so DeleteLine runs without a question.
    lines.buttons = {nbPost, nbCancel, nbDelete, nbEdit, nbRefresh};
    lines.buttonRuns = {{nbDelete, [this] { DeleteLine(); }},
                        {nbEdit, [this] { EditLine(); }},
                        {nbRefresh, [this] { m_data.ReopenLines(); }}};
    TDetailGridPanel *panel =
        addDetailPage(QStringLiteral("tsDeliveryAppLst"), QStringLiteral("Состав заявки"), lines);
    m_linesGrid = panel->grid();
    // Resized to KVNavigateControlCount so that nbDelete and nbEdit index inside the list before
    // their hints are replaced.
    QStringList hints = TKV_DBNavigator::StandardHints();
    hints.resize(KVNavigateControlCount);
    hints[nbDelete] = QStringLiteral("Удалить из заявки");
    hints[nbEdit] = QStringLiteral("Корректировка товара (материала)");
    panel->navigator()->setHints(hints);

    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("pgcLineDetails"));
    auto *distribution = new TKV_DBGridEh;
    distribution->setObjectName(QStringLiteral("dbgDeliveryAppByConstrObj"));
    distribution->setDataSet(m_data.cdsDeliveryAppByConstrObj());
    distribution->setColumns(ReadOnlyColumns(DeliveryDistributionColumns()));
    distribution->setReadOnly(true);
    auto *stock = new TKV_DBGridEh;
    stock->setObjectName(QStringLiteral("dbgStock"));
    stock->setDataSet(m_data.cdsDeliveryAppByConstrObjWareCard());
    stock->setColumns(DeliveryStockColumns());
    stock->setReadOnly(true);
    stock->setFooterVisible(true);
    tabs->addTab(distribution, QStringLiteral("В разрезе обьектов"));
    tabs->addTab(stock, QStringLiteral("Остатки на складе"));
    // The two read-only tabs go under the lines grid in the panel's parent layout.
    panel->parentWidget()->layout()->addWidget(tabs);
}

// Both lists must be open and non-empty. The ware's current row gives the ware type and the tree's
// current row gives the object.
void TfrmDeliveryAppPackage::SelectWare()
{
    TKV_ClientDataSet *wares = m_lists->cdsWareType();
    TKV_ClientDataSet *tree = m_lists->cdsConstrObjTree();
    if (!wares->Active() || wares->IsEmpty() || !tree->Active() || tree->IsEmpty())
        return;
    const QVariant wareType = wares->FieldValue(QStringLiteral("WARETYPE_ID"));
    TWareAttributes values;
    // When LastWarePrice finds nothing, the tax falls back to the configured default given to the
    // constructor.
    if (!LastWarePrice(m_session, wareType, values.price, values.taxPercent))
        values.taxPercent = m_defaultTax.toInt();
    // The proposal is what is still needed for the current required row, which may be zero or
    // negative.
    values.quantity = m_lists->RequiredQuantity();
    const QString name = wares->FieldValue(QStringLiteral("WARETYPENAME")).toString() +
                         QLatin1Char(' ') +
                         wares->FieldValue(QStringLiteral("WARETYPEMARK")).toString();
    // Mode 0 lets the user edit the values. A cancel returns false and nothing is booked.
    if (!GetAddWareAttrib(name, values, 0, DeliveryNotes(m_session), this))
        return;

    DeliveryBooking booking;
    booking.applicationId = m_data.currentApplication();
    booking.wareTypeId = wareType;
    booking.objectId = tree->FieldValue(QStringLiteral("CONSTROBJECT_ID"));
    booking.price = values.price;
    booking.quantity = values.quantity;
    booking.taxPercent = values.taxPercent;
    booking.note = values.note;
    Wait::SetAnimation(4);
    Wait::ShowWait();
    QString error;
    const bool booked = BookDeliveryQuantity(m_session, booking, &error);
    // The lines are reopened whether or not the booking succeeded, so the grid shows the stored
    // state.
    m_data.ReopenLines();
    Wait::HideWait();
    // Lets the hidden wait window's events run before an error box may open.
    QApplication::processEvents();
    if (!booked)
        ShowError(QStringLiteral("Товар не добавлен в заявку: ") + error);
}

void TfrmDeliveryAppPackage::ChooseFromNomenclature()
{
    // The nomenclature runs on the same session and may change ware types, so the list is reopened
    // and the action state is set again.
    PickWareType(m_session, QVariant());
    m_lists->ReopenWareTypes();
    updateChoose();
}

// No confirmation: the current line of the shared lines list is deleted at once.
void TfrmDeliveryAppPackage::DeleteLine()
{
    m_data.DeleteCurrentLine();
}

// Needs an open, non-empty lines list. The current line is the one shown.
void TfrmDeliveryAppPackage::EditLine()
{
    TKV_ClientDataSet *lines = m_data.cdsDeliveryAppLst();
    if (!lines->Active() || lines->IsEmpty())
        return;
    // A missing or null field reads as 0.
    const auto decimal = [lines](const char *name) {
        const KvField *f = lines->FindField(QString::fromLatin1(name));
        return f && !f->IsNull() ? f->AsDecimal() : KvDecimal(0);
    };
    TWareAttributes values;
    values.price = decimal("WARECOST");
    values.quantity = decimal("RO_SUM_QUANTITY");
    values.taxPercent = lines->FieldValue(QStringLiteral("TAX_PERC")).toInt();
    values.note = lines->FieldValue(QStringLiteral("SHORTNOTICE")).toString();
    // A line's quantity is what its distribution books: the dialog only shows it.
    GetAddWareAttrib(lines->FieldValue(QStringLiteral("L_WareType")).toString(), values, 1,
                     DeliveryNotes(m_session), this);
    m_data.ReopenLines();
}

// The selection lists close before the base class ends the dialog.
void TfrmDeliveryAppPackage::done(int result)
{
    m_lists->Close();
    TfrmSelectionWindow::done(result);
}

// The window lives on the stack, so the call returns only after the dialog is closed.
void SelectDeliveryLines(KvSession &session, TdmDeliveryApplication &data,
                         const QVariant &defaultTax, QWidget *parent)
{
    TfrmDeliveryAppPackage window(session, data, defaultTax, parent);
    Prompts::current().execDialog(&window);
}
