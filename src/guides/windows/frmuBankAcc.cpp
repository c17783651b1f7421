/*
 * Builds the bank-accounts guide on TfrmGuide. bankAccWindow and bankAccView give its window and
 * grid settings. The constructor adds bank and organisation lookup lists, with the display fields
 * L_Bank and L_Company over BANK_ID and COMPANY_ID. createPanel binds the drop-downs and the
 * account edit to the same list. The grid's column layout is restored in the constructor and saved
 * in done() under one settings key. PickBankAcc is the entry the main menu and other callers use.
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
#include "uLookupPickerField.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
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

TGuideView bankAccView()
{
    TGuideView v;
    v.table = GuideTable::BankAcc;
    v.listName = QStringLiteral("cdsBankAcc");
    // smUpEh on the bank column is what gives the sort by bank.
    v.columns = {GuideColumn(QStringLiteral("L_Bank"), QStringLiteral("Банк"), smUpEh),
                 GuideColumn(QStringLiteral("L_Company"), QStringLiteral("Организация")),
                 GuideColumn(QStringLiteral("BANKACC"), QStringLiteral("Расч. счет"))};
    v.gridReadOnly = true;
    v.searchBox = false;
    v.confirmDelete = false;
    return v;
}

// Restoring and saving both take their key from here, so they read and write the same grid layout.
QString gridKey()
{
    return TFormPlacement::SettingsKey(QStringLiteral("frmBankAcc"));
}

} // namespace

TfrmBankAcc::TfrmBankAcc(KvSession &session, QWidget *parent)
    : TfrmGuide(bankAccWindow(), bankAccView(), session, parent)
{
    // The lookup lists are created before AddLookupField, which takes them as the sources of the
    // display fields.
    m_banks = body()->addLookupList(QStringLiteral("cdsBankAccBank"), GuideLists::BankDescriptions,
                                    QStringLiteral("BANK_ID"));
    m_companies = body()->addLookupList(QStringLiteral("cdsBankAccCompany"),
                                        GuideLists::CompanyNames, QStringLiteral("COMPANY_ID"));
    // L_Bank shows BANK_DESCR of the bank row whose BANK_ID equals the account's BANK_ID;
    // L_Company does the same with COMPANY_NAME.
    list()->AddLookupField(QStringLiteral("L_Bank"), KvFieldType::String, QStringLiteral("BANK_ID"),
                           m_banks, QStringLiteral("BANK_ID"), QStringLiteral("BANK_DESCR"), 233);
    list()->AddLookupField(QStringLiteral("L_Company"), KvFieldType::String,
                           QStringLiteral("COMPANY_ID"), m_companies, QStringLiteral("COMPANY_ID"),
                           QStringLiteral("COMPANY_NAME"), 80);

    // The actions exist before createPanel, which hands each to its picker field.
    m_getBank = new QAction(QStringLiteral("..."), this);
    m_getBank->setObjectName(QStringLiteral("actGetBank"));
    m_getBank->setToolTip(QStringLiteral("Справочник банков"));
    m_getCompany = new QAction(QStringLiteral("..."), this);
    m_getCompany->setObjectName(QStringLiteral("actGetCompany"));
    m_getCompany->setToolTip(QStringLiteral("Справочник организаций"));
    body()->centralLayout()->addWidget(createPanel());

    // The grid types ahead in the current column to find a row.
    body()->grid()->setFocusPolicy(Qt::StrongFocus);
    TFormPlacement placement(gridKey());
    placement.RestoreGridLayout(body()->grid());
}

QWidget *TfrmBankAcc::createPanel()
{
    auto *panel = new QGroupBox(body());
    panel->setObjectName(QStringLiteral("pnlBankAcc"));
    auto *form = new QFormLayout(panel);
    // The drop-downs' buttons show only while the account is being edited.
    const auto pickerRow = [&](const QString &label, const char *boxName, const char *buttonName,
                               QAction *action, const QString &keyField, TKV_ClientDataSet *shown,
                               const QString &shownText,
                               QVariant (*pick)(KvSession &, const QVariant &, int)) {
        // The picker field ties keyField of the account list to the same-named key of the shown
        // list and displays shownText.
        auto *field = new TLookupPickerField(list(), keyField, shown, keyField, shownText, panel);
        field->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        field->link()->setStartsEdit(true);
        LabelField(list(), keyField, label);
        field->comboBox()->setObjectName(QString::fromLatin1(boxName));
        field->button()->setObjectName(QString::fromLatin1(buttonName));
        field->setAction(action);
        // The picker runs on this guide's own session with mode 1, so the bank or organisation
        // guide opens for choosing, starting at the field's current value.
        field->setPicker(
            [this, pick](const QVariant &current) { return pick(body()->session(), current, 1); });
        field->setButtonOnlyWhileEditing(true);
        form->addRow(label, field);
    };
    pickerRow(QStringLiteral("Банк"), "cbxBank", "btnGetBank", m_getBank, QStringLiteral("BANK_ID"),
              m_banks, QStringLiteral("BANK_DESCR"), &RunGuidePicker<TfrmBank>);
    pickerRow(QStringLiteral("Организация"), "cbxCompany", "btnGetCompany", m_getCompany,
              QStringLiteral("COMPANY_ID"), m_companies, QStringLiteral("COMPANY_NAME"),
              &RunGuidePicker<TfrmCompanyGuide>);
    // The table's text rules go to the account edit, so when they hold a form for BANKACC, only
    // that form can be typed.
    AddPanelEdit(form, QStringLiteral("Расч. счет"), list(), QStringLiteral("BANKACC"),
                 QStringLiteral("edtBankAcc"), {}, body()->table().textRules);
    return panel;
}

void TfrmBankAcc::done(int result)
{
    // The layout is saved on every call, even when the base done() then refuses to close because
    // the user kept a pending edit.
    TFormPlacement placement(gridKey());
    placement.SaveGridLayout(body()->grid());
    TfrmGuide::done(result);
}

QVariant PickBankAcc(const QVariant &currentKey, int mode)
{
    return RunGuidePicker<TfrmBankAcc>(currentKey, mode);
}
