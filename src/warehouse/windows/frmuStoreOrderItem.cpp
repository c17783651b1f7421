/*
 * Runs the modal dialog that adds one item to a store order. The ware and the tax percent live in
 * a private one-row memory dataset, while the price and quantity boxes edit the caller's item
 * dataset directly. Execute appends the memory row, opens the ware list and runs ChooseWareType
 * first, and the dialog itself runs only when that leaves a ware. Accepting goes through done and
 * confirmable, which push the box contents into the item and check the ware and a negative
 * quantity. keepChoice then posts the memory row and copies the ware and tax into the values the
 * caller reads.
 */
#include "frmuStoreOrderItem.h"

#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "dmuImages.h"
#include "frmuWareType.h"
#include "uDocumentView.h"
#include "uEnterToTab.h"
#include "uOkCancelBtnsFrame.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lookup source for the ware combo: each ware type's key and its name joined to its mark by a
// space, sorted by name and then mark.
const QString WareTypesSql = QStringLiteral(
    "select WARETYPE_ID, concat(WARETYPENAME, ' ', WARETYPEMARK) as WareTypeFullName "
    "from ZOLT.WARETYPE order by WARETYPENAME, WARETYPEMARK");

// Numbers with at most two decimals ("." or ","), a minus only where allowed.
void numbersOnly(QLineEdit *edit, bool negative)
{
    // Builds an optional minus only when negative is set, up to 15 digits, then optionally a point
    // or comma with up to two digits. With negative set, "-3" and "12,5" match and "1.234" does
    // not. Every part is optional, so an empty box also matches.
    const QString pattern = QStringLiteral("%1[0-9]{0,15}([.,][0-9]{0,2})?")
                                .arg(negative ? QStringLiteral("-?") : QString());
    // The validator is parented to the edit, so it goes away with it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

} // namespace

// Builds the widgets and the bindings only; no dataset is opened here, which waits for Execute.
TfrmStoreOrderItem::TfrmStoreOrderItem(KvSession &session, TKV_ClientDataSet *items,
                                       const QVariant &defaultTax, QWidget *parent)
    : TfrmKvModal(parent)
    , m_session(session)
    , m_items(items)
    , m_defaultTax(defaultTax)
{
    setObjectName(QStringLiteral("frmStoreOrderItem"));
    setWindowTitle(QStringLiteral("Добавление товара"));
    setProperty("helpContext", 7410);

    // The memory dataset holds the ware and tax choices; its fields are defined here, but the
    // dataset is created in Execute.
    m_memory = new TKV_ClientDataSet(this);
    m_memory->setObjectName(QStringLiteral("mdItem"));
    m_memory->AddField(QStringLiteral("WareType_Id"), KvFieldType::Integer);
    m_memory->AddField(QStringLiteral("TaxPercent"), KvFieldType::Integer);
    m_wareTypes = new TKV_ClientDataSet(this);
    m_wareTypes->setObjectName(QStringLiteral("cdsWareTypeList"));
    // The ware list is keyed on WARETYPE_ID and is opened only by Execute and ChooseWareType.
    SetUpLookupList(*m_wareTypes,
                    CreateListProvider(session, QStringLiteral("dspWareTypeList"), WareTypesSql,
                                       QStringLiteral("WARETYPE_ID"), this));

    m_wareBox = new QComboBox(this);
    m_wareBox->setObjectName(QStringLiteral("cbxWareType"));
    m_wareBox->setMinimumContentsLength(40);
    m_wareBox->setMaxVisibleItems(20);
    BindLookupCombo(m_wareBox, m_memory, QStringLiteral("WareType_Id"), m_wareTypes,
                    QStringLiteral("WARETYPE_ID"), QStringLiteral("WARETYPEFULLNAME"));
    // The action is added to the dialog itself so Ctrl+F1 works from any field; the tool button
    // shows the same action as "...".
    auto *guide = new QAction(TdmImages::build(TdmImages::imgSearch),
                              QStringLiteral("Номенклатурный справочник"), this);
    guide->setObjectName(QStringLiteral("actWareTypeGuide"));
    guide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    connect(guide, &QAction::triggered, this, &TfrmStoreOrderItem::ChooseWareType);
    addAction(guide);
    auto *guideButton = new QToolButton(this);
    guideButton->setObjectName(QStringLiteral("btnWareTypeGuide"));
    guideButton->setDefaultAction(guide);
    guideButton->setText(QStringLiteral("..."));
    guideButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *wareRow = new QHBoxLayout;
    wareRow->addWidget(m_wareBox, 1);
    wareRow->addWidget(guideButton);

    m_price = new QLineEdit(this);
    m_price->setObjectName(QStringLiteral("edtPrice"));
    numbersOnly(m_price, false);
    // Price and quantity are bound straight to the item's PURCHASEPRICE and QUANTITY, not to the
    // memory row.
    BindLineEdit(m_price, items, QStringLiteral("PURCHASEPRICE"));
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("edtQuantity"));
    numbersOnly(m_quantity, true);
    BindLineEdit(m_quantity, items, QStringLiteral("QUANTITY"));
    m_taxBox = new QComboBox(this);
    m_taxBox->setObjectName(QStringLiteral("cbxTaxPercent"));
    // The tax percent is bound to the memory row; ChooseWareType overwrites it with m_defaultTax
    // each time it runs.
    BindComboBox(m_taxBox, m_memory, QStringLiteral("TaxPercent"), TaxChoices());

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Наименование"), wareRow);
    form->addRow(QStringLiteral("Цена"), m_price);
    form->addRow(QStringLiteral("Количество"), m_quantity);
    form->addRow(QStringLiteral("% НДС"), m_taxBox);
    m_buttons = new TOkCancelBtnsFrame(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_buttons);
    // Enter moves through the ware, price and quantity; the tax box is not part of that chain.
    new TEnterToTab({m_wareBox, m_price, m_quantity}, this);
}

TfrmStoreOrderItem::~TfrmStoreOrderItem() = default;

bool TfrmStoreOrderItem::Execute()
{
    // The dataset must exist and hold a row before ChooseWareType runs; otherwise that method
    // would have to append the row itself.
    m_memory->CreateDataSet();
    m_memory->setAutoEdit(true);
    m_memory->Append();
    m_wareTypes->Open();
    SwitchKeyboardLayout(QStringLiteral("RU"));
    // Esc in the first choice of the ware gives up the new item: no dialog without a ware.
    if (!ChooseWareType()) {
        m_wareTypes->Close();
        return false;
    }
    // The result counts only together with a ware still present after keepChoice.
    const bool confirmed = Prompts::current().execDialog(this) == QDialog::Accepted;
    // Runs whatever the result, so wareTypeId and taxPercent reflect the memory row even after
    // Cancel.
    keepChoice();
    m_wareTypes->Close();
    return confirmed && !m_wareType.isNull();
}

void TfrmStoreOrderItem::keepChoice()
{
    // Posting first makes pending combo edits part of the row before it is read.
    if (IsEditing(m_memory))
        m_memory->Post();
    m_wareType = m_memory->FieldValue(QStringLiteral("WareType_Id"));
    const QVariant tax = m_memory->FieldValue(QStringLiteral("TaxPercent"));
    // An empty tax choice becomes 0, so taxPercent is never null once this has run.
    m_tax = tax.isNull() ? QVariant(0) : tax;
}

bool TfrmStoreOrderItem::ChooseWareType()
{
    // Puts the memory row into edit: it appends when the dataset is empty and edits the existing
    // row otherwise. It gives up with false when that fails.
    if (!IsEditing(m_memory) && !(m_memory->IsEmpty() ? m_memory->Append() : m_memory->Edit()))
        return false;
    // The tax is reset to the default before the picker runs, even if the user then cancels the
    // picker.
    m_memory->FieldByName(QStringLiteral("TaxPercent"))->setValue(m_defaultTax);
    const QVariant shown = m_memory->FieldValue(QStringLiteral("WareType_Id"));
    const QVariant chosen = PickWareType(m_session, shown);
    // Wares added in the picker are offered too.
    m_wareTypes->Close();
    m_wareTypes->Open();
    // Only a non-null answer that differs from the shown key is written. For example, with 12
    // shown and a null answer, WareType_Id stays 12 and the method returns true.
    if (!chosen.isNull() && !SameKey(chosen, shown))
        m_memory->FieldByName(QStringLiteral("WareType_Id"))->setValue(chosen);
    m_quantity->setFocus();
    // The result reflects the row, not the picker, so a ware chosen earlier still counts as
    // success.
    return !m_memory->FieldValue(QStringLiteral("WareType_Id")).isNull();
}

void TfrmStoreOrderItem::done(int result)
{
    // Only acceptance is checked; a rejection closes without validation.
    if (result == QDialog::Accepted && !confirmable())
        return;
    TfrmKvModal::done(result);
}

bool TfrmStoreOrderItem::confirmable()
{
    Q_EMIT m_items->updateRecord(); // what the boxes hold goes into the item
    if (IsEditing(m_memory))
        m_memory->Post();
    // Without a ware, the error is shown, focus goes to the ware box and the dialog stays open.
    if (m_memory->FieldValue(QStringLiteral("WareType_Id")).isNull()) {
        ShowError(QStringLiteral("Не выбран товар"));
        m_wareBox->setFocus();
        return false;
    }
    // When FindField finds no QUANTITY, the sign check is skipped. A negative quantity needs an
    // explicit Yes, with No as the default answer. For example, -5 followed by No keeps the dialog
    // open with focus on the quantity.
    const KvField *quantity = m_items->FindField(QStringLiteral("QUANTITY"));
    if (quantity && quantity->AsDecimal().sign() < 0 &&
        Prompts::current().ask(QStringLiteral("Количество меньше нуля: это возврат товара "
                                              "поставщику. Записать?"),
                               Prompts::Yes | Prompts::No, Prompts::No) != Prompts::Yes) {
        m_quantity->setFocus();
        return false;
    }
    return true;
}
