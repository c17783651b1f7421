/*
 * A bank account guide built on TfrmGuide. The grid shows each account's bank and organisation
 * through lookup fields fed by two side lists, and a panel below offers a combo and a "..." picker
 * button for each of them. The picker actions work, and their buttons show, only while the account
 * list is in Edit or Insert; updateButtons runs again on every state change or reset. The grid
 * layout is restored in the constructor and saved in done under one settings key. PickBankAcc
 * opens this same window as a picker.
 */
#include "frmuBankAcc.h"

#include "GuidePickers.h"
#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_FormPlacement.h"
#include "frmuCompanyGuide.h"
#include "frmuSimpleGuides.h"
#include "uGuidePanel.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TGuideWindow bankAccWindow()
{
    TGuideWindow w;
    w.name = QStringLiteral("frmBankAcc");
    w.caption = QStringLiteral("Справочник Банковские счета");
    w.size = QSize(760, 480);
    w.helpContext = 7097;
    return w;
}

// L_Bank and L_Company do not exist in the table; the constructor adds them as lookup fields. The
// grid is read-only, so edits go through the panel.
TGuideView bankAccView()
{
    TGuideView v;
    v.table = GuideTable::BankAcc;
    v.listName = QStringLiteral("cdsBankAcc");
    v.columns = {GuideColumn(QStringLiteral("L_Bank"), QStringLiteral("Банк"), smUpEh),
                 GuideColumn(QStringLiteral("L_Company"), QStringLiteral("Организация")),
                 GuideColumn(QStringLiteral("BANKACC"), QStringLiteral("Расч. счет"))};
    v.gridReadOnly = true;
    v.searchBox = false;
    v.confirmDelete = false;
    return v;
}

// Shared by updateButtons and pickInto; Browse or any other state counts as not editing.
bool editing(const TKV_ClientDataSet *list)
{
    const KvDataSetState state = list->State();
    return state == KvDataSetState::Edit || state == KvDataSetState::Insert;
}

// The constructor and done both use this key, so the layout saved on close is the one restored on
// the next open.
QString gridKey()
{
    return TFormPlacement::SettingsKey(QStringLiteral("frmBankAcc"));
}

} // namespace

TfrmBankAcc::TfrmBankAcc(KvSession &session, QWidget *parent)
    : TfrmGuide(bankAccWindow(), bankAccView(), session, parent)
{
    // The side lists must exist before AddLookupField below, which takes them as its lookup
    // sources.
    m_banks = body()->addLookupList(QStringLiteral("cdsBankAccBank"), GuideLists::BankDescriptions,
                                    QStringLiteral("BANK_ID"));
    m_companies = body()->addLookupList(QStringLiteral("cdsBankAccCompany"),
                                        GuideLists::CompanyNames, QStringLiteral("COMPANY_ID"));
    list()->AddLookupField(QStringLiteral("L_Bank"), KvFieldType::String, QStringLiteral("BANK_ID"),
                           m_banks, QStringLiteral("BANK_ID"), QStringLiteral("BANK_DESCR"), 233);
    list()->AddLookupField(QStringLiteral("L_Company"), KvFieldType::String,
                           QStringLiteral("COMPANY_ID"), m_companies, QStringLiteral("COMPANY_ID"),
                           QStringLiteral("COMPANY_NAME"), 80);

    // The actions are created before createPanel, because pickerRow attaches each button to its
    // action.
    m_getBank = new QAction(QStringLiteral("..."), this);
    m_getBank->setObjectName(QStringLiteral("actGetBank"));
    m_getBank->setToolTip(QStringLiteral("Справочник банков"));
    connect(m_getBank, &QAction::triggered, this,
            [this] { pickInto(QStringLiteral("BANK_ID"), m_banks, &RunGuidePicker<TfrmBank>); });
    m_getCompany = new QAction(QStringLiteral("..."), this);
    m_getCompany->setObjectName(QStringLiteral("actGetCompany"));
    m_getCompany->setToolTip(QStringLiteral("Справочник организаций"));
    // Each action passes the key field to set, the side list to refresh afterwards, and the guide
    // to open as a picker.
    connect(m_getCompany, &QAction::triggered, this, [this] {
        pickInto(QStringLiteral("COMPANY_ID"), m_companies, &RunGuidePicker<TfrmCompanyGuide>);
    });
    body()->centralLayout()->addWidget(createPanel());
    // updateButtons touches the panel's buttons, so it is connected and first called only after
    // createPanel has built them.
    connect(list(), &TKV_ClientDataSet::stateChanged, this, [this] { updateButtons(); });
    connect(list(), &TKV_ClientDataSet::reset, this, [this] { updateButtons(); });
    updateButtons();

    // The grid types ahead in the current column to find a row.
    body()->grid()->setFocusPolicy(Qt::StrongFocus);
    // Restored after the columns are set up, so the saved widths and order apply to the final
    // grid.
    TFormPlacement placement(gridKey());
    placement.RestoreGridLayout(body()->grid());
}

QWidget *TfrmBankAcc::createPanel()
{
    auto *panel = new QGroupBox(body());
    panel->setObjectName(QStringLiteral("pnlBankAcc"));
    auto *form = new QFormLayout(panel);
    // Builds one labelled row with a lookup combo writing keyField in the account list, the side
    // list supplying its texts, and a tool button driven by the given action. Both picker rows
    // share this code.
    const auto pickerRow = [&](const QString &label, QComboBox *&box, QToolButton *&button,
                               const char *boxName, const char *buttonName, QAction *action,
                               const QString &keyField, TKV_ClientDataSet *shown,
                               const QString &shownKey, const QString &shownText) {
        box = new QComboBox(panel);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        BindLookupCombo(box, list(), keyField, shown, shownKey, shownText)->setStartsEdit(true);
        LabelField(list(), keyField, label);
        button = new QToolButton(panel);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setDefaultAction(action);
        auto *row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(button);
        form->addRow(label, row);
    };
    pickerRow(QStringLiteral("Банк"), m_bankBox, m_bankButton, "cbxBank", "btnGetBank", m_getBank,
              QStringLiteral("BANK_ID"), m_banks, QStringLiteral("BANK_ID"),
              QStringLiteral("BANK_DESCR"));
    pickerRow(QStringLiteral("Организация"), m_companyBox, m_companyButton, "cbxCompany",
              "btnGetCompany", m_getCompany, QStringLiteral("COMPANY_ID"), m_companies,
              QStringLiteral("COMPANY_ID"), QStringLiteral("COMPANY_NAME"));
    // The table's own text rules are passed along, so the BANKACC edit enforces the AccountNumber
    // form.
    AddPanelEdit(form, QStringLiteral("Расч. счет"), list(), QStringLiteral("BANKACC"),
                 QStringLiteral("edtBankAcc"), {}, body()->table().textRules);
    return panel;
}

// A button shows only when the list is editing and its combo is enabled. In Browse, for example,
// both actions are disabled and both buttons hidden.
void TfrmBankAcc::updateButtons()
{
    const bool on = editing(list());
    m_getBank->setEnabled(on);
    m_getCompany->setEnabled(on);
    m_bankButton->setVisible(on && m_bankBox->isEnabled());
    m_companyButton->setVisible(on && m_companyBox->isEnabled());
}

// Opens a picker on the current key in mode 1 and writes the chosen key back into keyField.
void TfrmBankAcc::pickInto(const QString &keyField, TKV_ClientDataSet *shownList,
                           QVariant (*pick)(KvSession &, const QVariant &, int))
{
    if (!editing(list()))
        return;
    const QVariant current = list()->FieldValue(keyField);
    // The picker runs while this window waits. The list's state can change meanwhile, so editing
    // is tested again before writing.
    const QVariant answer = pick(body()->session(), current, 1);
    // What the picker added or changed is offered at once.
    shownList->Refresh();
    // A null answer, or the same key as before, leaves the field untouched. This avoids dirtying
    // the row with an unchanged value.
    if (!answer.isNull() && !SameGuideKey(answer, current) && editing(list()))
        list()->FieldByName(keyField)->setValue(answer);
}

// The layout is saved before the base class closes the window, while the grid still exists.
void TfrmBankAcc::done(int result)
{
    TFormPlacement placement(gridKey());
    placement.SaveGridLayout(body()->grid());
    TfrmGuide::done(result);
}

// Opens the bank account guide itself as a picker and returns its answer.
QVariant PickBankAcc(const QVariant &currentKey, int mode)
{
    return RunGuidePicker<TfrmBankAcc>(currentKey, mode);
}
