/*
 * Builds the storage places child window. A three-column view goes to TGuideChildWindow, and the
 * constructor adds a lookup list of responsible persons with a lookup column over it. A panel
 * below the grid then binds edit boxes and a combo to the same guide list. The insert and edit
 * hooks send the focus to the name box. The note box asks whether to save when it is left and then
 * returns the focus to the grid.
 */
#include "frmuStorage_Place.h"

#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "frmuSimpleGuides.h"
#include "uEnterToTab.h"
#include "uGuidePanel.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace {

TGuideView storageView()
{
    TGuideView v;
    v.table = GuideTable::StoragePlace;
    v.columns = {GuideColumn(QStringLiteral("STORENAME"), QStringLiteral("Наименование"), smUpEh),
                 GuideColumn(QStringLiteral("L_MatRespPerson"), QStringLiteral("Мат. Отв. лицо")),
                 GuideColumn(QStringLiteral("NOTICE"), QStringLiteral("Примечание"))};
    return v;
}

} // namespace

TfrmStorage_Place::TfrmStorage_Place(KvSession &session, QWidget *parent)
    : TGuideChildWindow(QStringLiteral("frmStorage_Place"),
                        QStringLiteral("Справочник мест хранения"), storageView(), session, parent)
{
    // The child window has no TGuideWindow, so the help context is kept as a dynamic property.
    setProperty("helpContext", 7050);
    // This must be the first lookup list added, because createPanel binds the combo to
    // body()->lookupLists().constFirst().
    TKV_ClientDataSet *persons =
        body()->addLookupList(QStringLiteral("cdsStoragePerson"), GuideLists::ResponsiblePersons,
                              QStringLiteral("PERSON_ID"));
    body()->list()->AddLookupField(QStringLiteral("L_MatRespPerson"), KvFieldType::String,
                                   QStringLiteral("MATRESPPERSON_ID"), persons,
                                   QStringLiteral("PERSON_ID"), QStringLiteral("DESCR"), 52);
    // The panel becomes the second item of the central layout, under the grid.
    body()->centralLayout()->addWidget(createPanel());
    // InsertRecord and EditRecord call these hooks only after Append or Edit succeeded. They
    // replace the default of focusing the grid.
    body()->afterInsert = [this] { m_name->setFocus(); };
    body()->afterEdit = [this] { m_name->setFocus(); };
}

QWidget *TfrmStorage_Place::createPanel()
{
    auto *panel = new QGroupBox(body());
    panel->setObjectName(QStringLiteral("pnlStoragePlace"));
    auto *form = new QFormLayout(panel);
    // Every panel control binds to the guide list itself, so the panel edits the grid's current
    // row.
    TKV_ClientDataSet *places = body()->list();
    m_name = AddPanelEdit(form, QStringLiteral("Наименование"), places, QStringLiteral("STORENAME"),
                          QStringLiteral("edtStoreName"));
    m_person = new QComboBox(panel);
    m_person->setObjectName(QStringLiteral("cbxMatRespPerson"));
    BindLookupCombo(m_person, places, QStringLiteral("MATRESPPERSON_ID"),
                    body()->lookupLists().constFirst(), QStringLiteral("PERSON_ID"),
                    QStringLiteral("DESCR"))
        ->setStartsEdit(true);
    LabelField(places, QStringLiteral("MATRESPPERSON_ID"), QStringLiteral("Мат. Отв. лицо"));
    form->addRow(QStringLiteral("Мат. Отв. лицо"), m_person);
    m_notice = AddPanelEdit(form, QStringLiteral("Примечание"), places, QStringLiteral("NOTICE"),
                            QStringLiteral("edtNotice"));
    // closing() is true while closeEvent asks its own question. During that time this save prompt
    // stays off, so the user is not asked twice.
    auto *ask = new TSaveOnLeave(m_notice, places, this);
    ask->enabled = [this] { return !closing(); };
    ask->afterAsk = [this] { body()->grid()->setFocus(); };
    // Enter moves the focus through name, person and note in this order.
    new TEnterToTab({m_name, m_person, m_notice}, this);
    return panel;
}
