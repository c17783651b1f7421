/*
 * Collects the shared date, air temperature and measuring person in a one-row in-memory record
 * whose three fields are bound to a date box, a line edit and a lookup combo. The constructor
 * defines the fields, the person lookup and the layout. Execute then opens the person list,
 * creates and seeds the record, runs the dialog and copies the values back on OK. The person list
 * is closed at the end of each run, so every call opens it again and picks its default anew.
 */
#include "frmuInQualityCtrl_Common.h"

#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_Prompts.h"
#include "uEnterToTab.h"
#include "uOkCancelBtnsFrame.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Person 0 is left out, and the order by name makes the first row the alphabetically first person,
// which Execute takes as the default.
const QString PersonsSql = QStringLiteral(
    "select PERSON_ID, PERSNAME from ZOLT.PERSONNEL where PERSON_ID <> 0 order by PERSNAME");

} // namespace

TfrmInQualityCtrl_Common::TfrmInQualityCtrl_Common(KvSession &session, QWidget *parent)
    : TfrmKvModal(parent)
    , m_memory(new TKV_ClientDataSet(this))
    , m_persons(new TKV_ClientDataSet(this))
{
    setObjectName(QStringLiteral("frmInQualityCtrl_Common"));
    setWindowTitle(QStringLiteral("Общие параметры входного контроля"));
    m_memory->setObjectName(QStringLiteral("memdInQualityCtrlCommon"));
    // These column names are read back by name in the bindings below and in Execute, so a rename
    // must change every use.
    m_memory->AddField(QStringLiteral("DOC_DATE"), KvFieldType::Date);
    m_memory->AddField(QStringLiteral("PERSON_ID"), KvFieldType::Integer);
    m_memory->AddField(QStringLiteral("AIRTEMPERATURE"), KvFieldType::Decimal);
    m_persons->setObjectName(QStringLiteral("cdsPersonnel"));
    SetUpLookupList(*m_persons, CreateListProvider(session, QStringLiteral("dspPersonnel"),
                                                   PersonsSql, QStringLiteral("PERSON_ID"), this));

    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("deDocDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    BindDateEdit(m_date, m_memory, QStringLiteral("DOC_DATE"));
    m_temperature = new QLineEdit(this);
    m_temperature->setObjectName(QStringLiteral("edtAirTemperature"));
    BindLineEdit(m_temperature, m_memory, QStringLiteral("AIRTEMPERATURE"));
    m_person = new QComboBox(this);
    m_person->setObjectName(QStringLiteral("cbxPerson"));
    m_person->setMinimumContentsLength(30);
    BindLookupCombo(m_person, m_memory, QStringLiteral("PERSON_ID"), m_persons,
                    QStringLiteral("PERSON_ID"), QStringLiteral("PERSNAME"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Дата"), m_date);
    form->addRow(QStringLiteral("Температура воздуха"), m_temperature);
    form->addRow(QStringLiteral("Измерение произвел"), m_person);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new TOkCancelBtnsFrame(this));
    // Enter moves focus from the date to the temperature and then to the person, in this order.
    new TEnterToTab({m_date, m_temperature, m_person}, this);
}

TfrmInQualityCtrl_Common::~TfrmInQualityCtrl_Common() = default;

bool TfrmInQualityCtrl_Common::Execute(QualityCommon &common)
{
    // The default person stays 0 when the list fails to open or is empty; otherwise it is the
    // first row.
    QVariant person = 0;
    if (m_persons->Open() && !m_persons->IsEmpty()) {
        m_persons->First();
        person = m_persons->FieldValue(QStringLiteral("PERSON_ID"));
    }
    // The record is created and appended anew on every call, then seeded with the caller's date,
    // 20 degrees and the default person.
    m_memory->CreateDataSet();
    m_memory->setAutoEdit(true);
    m_memory->Append();
    m_memory->FieldByName(QStringLiteral("DOC_DATE"))->setValue(common.docDate);
    m_memory->FieldByName(QStringLiteral("AIRTEMPERATURE"))->setValue(KvDecimal(20));
    m_memory->FieldByName(QStringLiteral("PERSON_ID"))->setValue(person);
    m_date->setFocus();
    const bool confirmed = Prompts::current().execDialog(this) == QDialog::Accepted;
    Q_EMIT m_memory->updateRecord(); // what the boxes hold goes into the record
    // The record is posted on Cancel as well as on OK, so it has left edit state before anything
    // is read; on Cancel the values are simply not copied into common.
    if (m_memory->State() != KvDataSetState::Browse)
        m_memory->Post();
    if (confirmed) {
        common.docDate = m_memory->FieldByName(QStringLiteral("DOC_DATE"))->AsDate();
        common.airTemperature =
            m_memory->FieldByName(QStringLiteral("AIRTEMPERATURE"))->AsDecimal();
        common.personId = m_memory->FieldValue(QStringLiteral("PERSON_ID"));
    }
    // Closing here is why the next Execute reopens the list and picks its default person again.
    m_persons->Close();
    return confirmed;
}
