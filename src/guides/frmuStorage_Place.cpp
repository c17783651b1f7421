/*
 * A storage-place guide as a child window that holds a TGuideBody directly. The body lists the
 * places, with the responsible person shown through a lookup on a person list and edited in a
 * panel of name, person combo and note. When the note loses focus to another control of this
 * window, the user is asked whether to save or cancel the pending edit. childActivate reopens the
 * data, editable only for parameter 1. closeEvent or the destructor closes it, and m_closed keeps
 * it from closing twice. m_asking stops one question from starting another.
 */
#include "frmuStorage_Place.h"

#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "frmuSimpleGuides.h"
#include "uEnterToTab.h"
#include "uGuideBody.h"
#include "uGuidePanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Used as the object name and for every settings key, so position and grid settings stay under one
// entry.
const QString WindowName = QStringLiteral("frmStorage_Place");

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
    : KvChildWindow(parent)
    , m_body(new TGuideBody(storageView(), session, this))
{
    setObjectName(WindowName);
    setWindowTitle(QStringLiteral("Справочник мест хранения"));
    setProperty("helpContext", 7050);
    // This is the body's only lookup list, and it is added before createPanel. createPanel relies
    // on that, since it binds the person combo to lookupLists().constFirst().
    TKV_ClientDataSet *persons =
        m_body->addLookupList(QStringLiteral("cdsStoragePerson"), GuideLists::ResponsiblePersons,
                              QStringLiteral("PERSON_ID"));
    m_body->list()->AddLookupField(QStringLiteral("L_MatRespPerson"), KvFieldType::String,
                                   QStringLiteral("MATRESPPERSON_ID"), persons,
                                   QStringLiteral("PERSON_ID"), QStringLiteral("DESCR"), 52);
    m_body->centralLayout()->addWidget(createPanel());
    // After a new row or an edit starts, focus goes to the name, which is the first field of the
    // Enter-to-Tab order.
    m_body->afterInsert = [this] { m_name->setFocus(); };
    m_body->afterEdit = [this] { m_name->setFocus(); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    resize(560, 420);
    // Only the body's settings are restored here; the window position is restored on the first
    // childActivate.
    TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
    m_body->RestoreSettings(placement);
}

TfrmStorage_Place::~TfrmStorage_Place()
{
    // Skipped after a close that already closed the data, so CloseData runs once.
    if (!m_closed)
        m_body->CloseData();
}

QWidget *TfrmStorage_Place::createPanel()
{
    auto *panel = new QGroupBox(m_body);
    panel->setObjectName(QStringLiteral("pnlStoragePlace"));
    auto *form = new QFormLayout(panel);
    TKV_ClientDataSet *places = m_body->list();
    m_name = AddPanelEdit(form, QStringLiteral("Наименование"), places, QStringLiteral("STORENAME"),
                          QStringLiteral("edtStoreName"));
    m_person = new QComboBox(panel);
    m_person->setObjectName(QStringLiteral("cbxMatRespPerson"));
    BindLookupCombo(m_person, places, QStringLiteral("MATRESPPERSON_ID"),
                    m_body->lookupLists().constFirst(), QStringLiteral("PERSON_ID"),
                    QStringLiteral("DESCR"))
        ->setStartsEdit(true);
    LabelField(places, QStringLiteral("MATRESPPERSON_ID"), QStringLiteral("Мат. Отв. лицо"));
    form->addRow(QStringLiteral("Мат. Отв. лицо"), m_person);
    m_notice = AddPanelEdit(form, QStringLiteral("Примечание"), places, QStringLiteral("NOTICE"),
                            QStringLiteral("edtNotice"));
    // Asked once the box has written the note, and only when the focus went to another
    // control of this window: a menu opened over it (the main window's "Выход") or another
    // window is no reason to ask.
    m_notice->installEventFilter(this);
    // Enter moves through name, person and note in that order, and the note's focus loss can then
    // trigger the save question.
    new TEnterToTab({m_name, m_person, m_notice}, this);
    return panel;
}

bool TfrmStorage_Place::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_notice && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The check is queued so it runs after focus has moved. At that point focusWidget names
        // the control that actually took it.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QWidget *focus = QApplication::focusWidget();
                    // Only a move to another control inside this window counts. Focus going back
                    // to the note, or out of the window, asks nothing.
                    if (focus && focus != m_notice && isAncestorOf(focus))
                        noticeLeft();
                },
                Qt::QueuedConnection);
    }
    return KvChildWindow::eventFilter(watched, event);
}

void TfrmStorage_Place::noticeLeft()
{
    TKV_ClientDataSet *places = m_body->list();
    const KvDataSetState state = places->State();
    // Returns without asking while a question is already open, or when there is no pending insert
    // or edit to settle.
    if (m_asking || (state != KvDataSetState::Edit && state != KvDataSetState::Insert))
        return;
    m_asking = true;
    if (ConfirmSaveChanges())
        places->Post();
    else
        places->Cancel();
    // After the post or cancel, focus goes to the grid; the guard is still up, so the move cannot
    // start another question.
    m_body->grid()->setFocus();
    m_asking = false;
}

void TfrmStorage_Place::childActivate(int parameter)
{
    // The position is restored only on the first activation, so later activations keep wherever
    // the user moved the window.
    if (!m_placed) {
        TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
        placement.RestorePlacement(this);
        m_placed = true;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // If the user keeps unsaved changes, the data is left open as it is and the read-only mode is
    // not changed.
    if (m_body->ConfirmClose()) {
        m_body->CloseData();
        // Parameter 1 opens the list for editing; any other value makes it read-only.
        m_body->list()->setReadOnly(parameter != 1);
        m_body->OpenData();
        m_body->SortByMarkers();
    }
    QGuiApplication::restoreOverrideCursor();
}

void TfrmStorage_Place::saveSettings()
{
    TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
    placement.SavePlacement(this);
    m_body->SaveSettings(placement);
}

void TfrmStorage_Place::closeEvent(QCloseEvent *event)
{
    // The guard stops a focus loss from the note during the close question from asking a second
    // time.
    m_asking = true; // the close asks itself
    const bool canClose = m_body->ConfirmClose();
    m_asking = false;
    if (!canClose) {
        event->ignore();
        return;
    }
    m_body->CloseData();
    // Marked before the settings are saved, so the destructor will not close the data again.
    m_closed = true;
    saveSettings();
    KvChildWindow::closeEvent(event);
}
