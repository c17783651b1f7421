/*
 * Builds the organisations guide on TfrmGuide with an OK/cancel pair; at showing it skips the
 * keyboard switch, the move to the caller's key and the search step. The directors lookup list
 * follows the current organisation as a detail on COMPANY_ID and feeds both L_CompanyDirector and
 * the panel's director combo. The insert and delete actions are renamed, and the main navigator
 * keeps insert, delete and refresh, while the panel's own navigator posts, cancels and edits.
 * Inserting or editing focuses the name box, and entering the name box switches the keyboard to
 * Russian.
 */
#include "frmuCompanyGuide.h"

#include "GuidePickers.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBNavigator.h"
#include "KV_LIB.h"
#include "frmuSimpleGuides.h"
#include "uEnterToTab.h"
#include "uGuidePanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

TGuideWindow companyWindow()
{
    TGuideWindow w;
    w.name = QStringLiteral("frmCompanyGuide");
    w.caption = QStringLiteral("\"Организации\" (справочник)");
    w.size = QSize(760, 560);
    w.helpContext = 7000;
    w.selectName = QStringLiteral("actMrOk");
    w.selectText = QStringLiteral("Ok");
    w.selectHint = QStringLiteral("Подтвердить выбор");
    w.closeName = QStringLiteral("actMrCancel");
    w.closeText = QStringLiteral("Отмена и выход");
    w.closeHint = QStringLiteral("Отмена и выход");
    w.russianOnShow = false; // the name box switches the layout when it is entered
    // With moveToKey and searchOnShow both off, PrepareShow finds no position and skips the
    // search, so it only focuses the search box.
    w.moveToKey = false;
    w.searchOnShow = false;
    return w;
}

TGuideView companyView()
{
    TGuideView v;
    v.table = GuideTable::Company;
    v.listName = QStringLiteral("cdsCompany");
    v.columns = {
        GuideColumn(QStringLiteral("COMPANY_CODE"), QStringLiteral("Код")),
        GuideColumn(QStringLiteral("COMPANY_NAME"), QStringLiteral("Наименование"), smUpEh)};
    v.multiSort = true;
    v.gridReadOnly = true;
    v.refetchAfterDelete = false;
    return v;
}

// The object name changes along with the texts; the hint serves as both tool tip and status tip.
void relabel(QAction *action, const QString &name, const QString &text, const QString &hint)
{
    action->setObjectName(name);
    action->setText(text);
    action->setToolTip(hint);
    action->setStatusTip(hint);
}

} // namespace

TfrmCompanyGuide::TfrmCompanyGuide(KvSession &session, QWidget *parent)
    : TfrmGuide(companyWindow(), companyView(), session, parent)
{
    TKV_ClientDataSet *directors =
        body()->addLookupList(QStringLiteral("cdsCompanyDirector"), GuideLists::CompanyDirectors,
                              QStringLiteral("PERSON_ID"));
    // The master link keeps in directors only the persons of the current organisation, matched on
    // COMPANY_ID, so the director combo offers that organisation's own personnel and changes with
    // the row.
    directors->setMasterSource(list());
    directors->setMasterFields(QStringLiteral("COMPANY_ID"));
    list()->AddLookupField(QStringLiteral("L_CompanyDirector"), KvFieldType::String,
                           QStringLiteral("DIRECTOR_ID"), directors, QStringLiteral("PERSON_ID"),
                           QStringLiteral("PERSNAME"), 30);

    relabel(body()->action(QStringLiteral("actInsertRecord")), QStringLiteral("actNewCompany"),
            QStringLiteral("Добавить организацию"), QStringLiteral("Добавить новую организацию"));
    relabel(body()->action(QStringLiteral("actDeleteRecord")), QStringLiteral("actDeleteCompany"),
            QStringLiteral("Удалить запись"), QStringLiteral("Удалить запись об организации"));
    body()->navigator()->setVisibleControls({nbInsert, nbDelete, nbRefresh});

    body()->centralLayout()->addWidget(createPanel());
    // Both hooks put the focus in the name box before insert and edit; the after hooks are set to
    // do nothing.
    const auto focusName = [this] { m_name->setFocus(); };
    body()->beforeInsert = focusName;
    body()->afterInsert = [] {};
    body()->beforeEdit = focusName;
    body()->afterEdit = [] {};
    // The window is the context of the connection, so the watch ends with it; it sees every focus
    // change in the application but switches the layout only when the name box gains the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now == m_name)
            SwitchKeyboardLayout(QStringLiteral("RU"));
    });
}

QWidget *TfrmCompanyGuide::createPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("Свойства"), body());
    panel->setObjectName(QStringLiteral("pnlCompany"));
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    auto *outer = new QVBoxLayout(panel);
    outer->addLayout(columns);

    // The edits bind to the main list; the rules are copied once so the helper lambda can hold
    // them by value.
    TKV_ClientDataSet *companies = list();
    const QList<GuideTextRule> rules = body()->table().textRules;
    // Labels and hints are read as UTF-8, field and object names as Latin-1; the hint defaults to
    // empty.
    const auto edit = [companies, rules](QFormLayout *form, const char *label, const char *field,
                                         const char *name, const char *hint = "") {
        return AddPanelEdit(form, QString::fromUtf8(label), companies, QString::fromLatin1(field),
                            QString::fromLatin1(name), QString::fromUtf8(hint), rules);
    };
    // fields holds the panel's controls in the order Enter moves through them: name, street,
    // house, UNN, OKPO, licence, contact, phone, code, then director and resident.
    QWidgetList fields;
    m_name = edit(left, "Наименование", "COMPANY_NAME", "edtCompanyName");
    fields << m_name << edit(left, "Улица", "ADRESS_STREET", "edtStreet", "Улица")
           << edit(left, "Дом, квартира", "ADRESS_BOX", "edtBox", "Дом, квартира")
           << edit(left, "УНН", "UNN", "edtUNN", "Учетный номер в налоговой инспекции")
           << edit(left, "ОКПО", "OKPO", "edtOKPO", "Код ОКПО")
           << edit(left, "Лицензия", "LICENSE_NO", "edtLicense",
                   "Лицензия (№ и дата выдачи, кем выдана)")
           << edit(right, "Контакты", "CONTACT_INFO", "edtContact")
           << edit(right, "Телефон", "PHONE", "edtPhone")
           << edit(right, "Код", "COMPANY_CODE", "edtCompanyCode");

    auto *director = new QComboBox(panel);
    director->setObjectName(QStringLiteral("cbxDirector"));
    // The first lookup list is the directors list, the only one the constructor adds.
    BindLookupCombo(director, companies, QStringLiteral("DIRECTOR_ID"),
                    body()->lookupLists().constFirst(), QStringLiteral("PERSON_ID"),
                    QStringLiteral("PERSNAME"))
        ->setStartsEdit(true);
    LabelField(companies, QStringLiteral("DIRECTOR_ID"), QStringLiteral("Директор"));
    right->addRow(QStringLiteral("Директор"), director);
    auto *resident = new QCheckBox(QStringLiteral("Резидент "), panel);
    resident->setObjectName(QStringLiteral("chkResident"));
    BindCheckBox(resident, companies, QStringLiteral("BELARUS_SGN"), 1, 0)->setStartsEdit(true);
    LabelField(companies, QStringLiteral("BELARUS_SGN"), QStringLiteral("Резидент"));
    right->addRow(QString(), resident);
    fields << director << resident;
    // TEnterToTab is parented to the window, which owns and frees it.
    new TEnterToTab(fields, this);

    m_panelNav = new TKV_DBNavigator(panel);
    m_panelNav->setObjectName(QStringLiteral("dbNavCompany"));
    m_panelNav->setVisibleControls({nbPost, nbCancel, nbEdit});
    m_panelNav->setHints(TKV_DBNavigator::StandardHints());
    m_panelNav->setDataSource(companies);
    // The panel's edit button goes through the body's EditRecord, not the navigator's own edit.
    m_panelNav->OnEditBtnClick = [this](TKV_DBNavigator *) { body()->EditRecord(); };
    auto *navRow = new QHBoxLayout;
    navRow->addWidget(m_panelNav);
    navRow->addStretch(1);
    outer->addLayout(navRow);
    return panel;
}

QVariant PickCompany(const QVariant &currentKey, int mode)
{
    return RunGuidePicker<TfrmCompanyGuide>(currentKey, mode);
}
