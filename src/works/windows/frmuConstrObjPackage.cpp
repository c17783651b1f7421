/*
 * Builds the modal window that picks an invoice's items, and the small quantity dialog it uses.
 * The constructor stacks three lists on "Оборудование", adds the invoice's item list as a second
 * page, then opens the data module for the object under a wait cursor. SelectItem asks for a
 * quantity until it parses or the user cancels, then issues it through the module, whose callback
 * can ask about issuing more than the card holds. DeleteItem removes the current item by its key.
 * Both end by fetching the lists again and re-evaluating "Выбор"; done closes the module's lists
 * before the dialog finishes.
 */
#include "frmuConstrObjPackage.h"

#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"
#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "dmuConstrObjPackage.h"
#include "uDocumentView.h"
#include "uInvoiceItemColumns.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A plain column with no footer value (fvtNon), used by every list on the selection page.
TColumnEh column(const char *field, const char *title)
{
    return DocColumn(field, fvtNon, title);
}

} // namespace

TfrmIssueQuantity::TfrmIssueQuantity(const QString &quantity, QWidget *parent)
    : TfrmKvModal(parent)
{
    setObjectName(QStringLiteral("frmIssueQuantity"));
    setWindowTitle(QStringLiteral("Введите количество отгрузки"));
    m_edit = new QLineEdit(quantity, this);
    m_edit->setObjectName(QStringLiteral("edtQuantity"));
    // Selecting the offered quantity lets typing replace it at once.
    m_edit->selectAll();
    auto *label = new QLabel(QStringLiteral("Количество:"), this);
    label->setBuddy(m_edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

TfrmConstrObjPackage::TfrmConstrObjPackage(KvSession &session, const QVariant &invoiceId,
                                           const QVariant &objectId, TKV_ClientDataSet *items,
                                           QWidget *parent)
    : TfrmSelectionWindow(QStringLiteral("frmConstrObjPackage"),
                          QStringLiteral("Подбор состава накладной"), parent)
    , m_session(session)
    , m_invoiceId(invoiceId)
    , m_items(items)
    , m_data(new TdmConstrObjPackage(session, this))
{
    // "Оборудование": places, their parts, the cards in stock.
    addListsPage(QStringLiteral("tsEquipment"), QStringLiteral("Оборудование"));
    // The three grids are added in the order they are stacked: objects, then the current object's
    // required parts, then the stock for the current part.
    m_objectsGrid =
        addList(QStringLiteral("dbgObjects"), QStringLiteral("Объекты строительства"),
                m_data->cdsObjects(), {column("CONSTROBJECT_NAME", "Наименование объекта")});
    m_partsGrid = addList(QStringLiteral("dbgRequiredParts"),
                          QStringLiteral("Требуемое оборудование"), m_data->cdsRequiredParts(),
                          {column("SUBWAREKINDNAME", "Наименование оборудования"),
                           column("TO_INSTAL", "Количество|К установке"),
                           column("CURRENTQUANTITY", "Количество|Текущее "),
                           column("REQUIREDQUANTITY", "Количество|Треб."),
                           column("MEASURESHORTNAME", "Ед.изм."), column("NOTICE", "Примечание")});
    m_stockGrid =
        addList(QStringLiteral("dbgStock"), QStringLiteral("Остатки на складе"), m_data->cdsStock(),
                {column("WARETYPENAME", "Товар|Наименование"),
                 column("WARETYPEMARK", "Товар|Марка"), column("CURRENTQUANTITY", "Тек. кол-во"),
                 column("REGISTRATIONPRICE", "Цена"), column("SUM_VALUE", "На сумму"),
                 column("CUR_SHORT_NAME", "Вал."), column("STORENAME", "Карточка|Склад"),
                 column("CARD_NO", "Карточка|№"), column("CARDDATE", "Карточка|Дата")});
    // "Выбор" is tied to the stock grid and is enabled only while the data module's CanIssue
    // holds.
    setChooseAction(m_stockGrid,
                    DocActionSpec(
                        "actSelect", "Выбор",
                        "Выбрать оборудование|Выбрать оборудование для отгрузки по "
                        "накладной",
                        -1, 0, [this] { SelectItem(); }, [this] { return m_data->CanIssue(); }),
                    {m_data->cdsStock(), m_data->cdsRequiredParts()});

    // "Состав накладной": the invoice's items, read-only.
    TDetailGridSpec contents;
    contents.name = QStringLiteral("InvoiceItems");
    // The item list handed in is shown here directly, so refreshing it also updates the invoice
    // window's grid that uses the same data set.
    contents.dataSet = items;
    contents.columns = InvoiceItemColumns();
    contents.frozenColumns = 2;
    contents.readOnly = true;
    contents.buttons = {nbDelete, nbRefresh};
    // The navigator's delete and refresh buttons run DeleteItem and refreshAll instead of their
    // default actions.
    contents.buttonRuns = {{nbDelete, [this] { DeleteItem(); }},
                           {nbRefresh, [this] { refreshAll(); }}};
    m_itemsGrid = addDetailPage(QStringLiteral("tsInvoiceItems"),
                                QStringLiteral("Состав накладной"), contents)
                      ->grid();

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The lists are opened for the object handed in, under a wait cursor.
    m_data->Open(objectId);
    QGuiApplication::restoreOverrideCursor();
    // Evaluated after opening, so "Выбор" matches the first rows shown.
    updateChoose();
}

TfrmConstrObjPackage::~TfrmConstrObjPackage() = default;

void TfrmConstrObjPackage::refreshAll()
{
    m_data->RefreshPartsAndStock();
    // The item list may be null or closed; it is fetched again only when open.
    if (m_items && m_items->Active())
        m_items->Refresh();
    updateChoose();
}

void TfrmConstrObjPackage::SelectItem()
{
    // Also guards calls made while "Выбор" is disabled.
    if (!m_data->CanIssue())
        return;
    KvDecimal quantity;
    // Each round opens a fresh dialog with the module's default quantity; Cancel leaves without
    // issuing anything, and a text that fails to parse shows its error and asks again with the
    // default, not with the text that was typed.
    for (;;) {
        TfrmIssueQuantity dialog(m_data->DefaultQuantity().normalized().toString(), this);
        if (Prompts::current().execDialog(&dialog) != QDialog::Accepted)
            return;
        QString error;
        if (ParseIssueQuantity(dialog.quantityEdit()->text(), quantity, &error))
            break;
        ShowError(error);
    }
    QString error;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const IssueResult result = m_data->Issue(
        m_invoiceId, quantity,
        [](const KvDecimal &left) {
            // The wait cursor is lifted while the over-issue question is shown and put back
            // afterwards; the answer defaults to No.
            QGuiApplication::restoreOverrideCursor();
            const bool yes =
                Prompts::current().ask(OverIssueQuestion(left), Prompts::Yes | Prompts::No,
                                       Prompts::No) == Prompts::Yes;
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            return yes;
        },
        &error);
    // The items are fetched again whatever the result, before the cursor is restored.
    if (m_items && m_items->Active())
        m_items->Refresh();
    QGuiApplication::restoreOverrideCursor();
    // Only a Failed result is reported; other results end silently.
    if (result == IssueResult::Failed)
        ShowError(QStringLiteral("Товар не отпущен: ") + error);
    updateChoose();
}

void TfrmConstrObjPackage::DeleteItem()
{
    // Does nothing with no list, a closed list or an empty one.
    if (!m_items || !m_items->Active() || m_items->IsEmpty())
        return;
    if (!ConfirmDelete(QStringLiteral("RU"),
                       m_items->FieldValue(QStringLiteral("L_FULLWARETYPENAME")).toString()))
        return;
    QString error;
    // The key is read after the question, from the row that was confirmed.
    const QVariant item = m_items->FieldValue(QStringLiteral("CONSTROBJINVOICEITEM_ID"));
    if (!DeleteInvoiceItem(m_session, item, &error))
        ShowError(QStringLiteral("Запись не удалена: ") + error);
    // Runs even when the delete failed, so the lists show the stored state.
    refreshAll();
}

void TfrmConstrObjPackage::done(int result)
{
    // The module's lists are closed before the base class finishes the dialog.
    m_data->Close();
    TfrmSelectionWindow::done(result);
}

QVariant SelectInvoiceItems(KvSession &session, const QVariant &invoiceId, const QVariant &objectId,
                            TKV_ClientDataSet *items, QWidget *parent)
{
    TfrmConstrObjPackage window(session, invoiceId, objectId, items, parent);
    Prompts::current().execDialog(&window);
    // Always answers the object handed in, whether items were issued or the window was cancelled.
    return objectId;
}
