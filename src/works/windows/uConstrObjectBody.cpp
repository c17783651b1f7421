/*
 * Builds the construction objects' body around one TdmConstrObject: a stacked widget switches
 * between the tree page and the properties editor, and a vertical splitter puts the required-parts
 * panel under them. Actions call the data module's insert, edit and delete methods and switch
 * pages. updateActions works out the enabled states from the data module and emits actionsUpdated.
 * A reset, a new current row or a changed row in the object list all go through
 * currentObjectChanged, which also brings the parts panel in line unless a row is being inserted.
 */
#include "uConstrObjectBody.h"

#include "ConstrObjectRules.h"
#include "ConstrObjectTables.h"
#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_DBTreeList.h"
#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "KV_db.h"
#include "dmuConstrObject.h"
#include "dmuImages.h"
#include "frmuDetailWareKindInfo.h"
#include "frmuSWPattern.h"
#include "uClipboardCommands.h"
#include "uConstrObjectProps.h"
#include "uRequiredPartsPanel.h"
#include "uTreePage.h"
#include "uViewCommands.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

using namespace ConstrObjectFields;

namespace {

// Both hints are handed to SetActionHint for "Примечания": ToggleNotice picks one by the checked
// state, and the constructor starts with NoticeHidden because the action starts unchecked.
const QString NoticeShown = QStringLiteral("Примечания|Убрать примечания");
const QString NoticeHidden = QStringLiteral("Примечания|Показать примечания");
const QString DetailCaption = QStringLiteral(" [Детальная информация по установке оборудования]");

} // namespace

TConstrObjectBody::TConstrObjectBody(KvSession &session, QWidget *parent)
    : TTreeGuideBody(QStringLiteral("ConstrObjectBody"), parent)
    , m_data(new TdmConstrObject(session, this))
{
    // The tree is keyed on ConstrObjectId with ParentObjectId as parent, and has two columns (name
    // at 260, type at 0). A dragged node is re-parented only when the data module's MoveAllowed
    // agrees.
    setUpTree(m_data->cdsConstrObject(), ConstrObjectId, ParentObjectId,
              {{ConstrObjectName, QStringLiteral("Наименование"), {}, 260},
               {TypeName, QStringLiteral("Тип"), {}, 0}},
              [this](const QVariant &key, const QVariant &newParent) {
                  return m_data->MoveAllowed(key, newParent);
              });
    page()->setObjectName(QStringLiteral("tsTree"));
    tree()->setObjectName(QStringLiteral("dbtConstrObject"));
    tree()->setNoteField(Notice);
    // The properties page takes the data module by reference, so it is created after m_data;
    // cancelling an insert there returns to the tree through TreeList.
    m_props = new TConstrObjectProps(*m_data, this);
    connect(m_props, &TConstrObjectProps::insertCancelled, this, [this] { TreeList(); });
    // The tree page is added before the properties page; PropertiesShowing finds out which one is
    // shown by comparing the current widget with m_props.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(page());
    m_pages->addWidget(m_props);
    m_parts = new TRequiredPartsPanel(*m_data, this);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->addWidget(m_pages);
    m_splitter->addWidget(m_parts);
    // When the splitter is resized, the pages take three parts of the space for each two the parts
    // panel takes.
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    setCentralWidget(m_splitter);

    createBars(QStringLiteral("pmConstrObject"));
    makeSearchAction();
    makeRecordActions(
        "Добавить дочернюю запись", [this] { InsertRecord(); }, [this] { InsertChildItem(); },
        [this] { EditRecord(); }, [this] { DeleteRecord(); });
    addBodyActions({
        DocActionSpec("actItemProperties", "Свойства", "Свойства узла", TdmImages::imgProperty,
                      0, [this] { ItemProperties(); }, {},
                      QKeySequence(Qt::CTRL | Qt::Key_Return)),
        DocActionSpec("actTreeList", "Дерево", nullptr, TdmImages::imgPost, 0,
                      [this] { TreeList(); }),
    });
    makeExpandActions();
    addBodyActions({
        DocActionSpec("actShowNotice", "Примечания", nullptr, TdmImages::imgDocument, 0,
                      [this] { ToggleNotice(); }),
        DocActionSpec("actRequredItems", "Состав", "Состав оборудования для объекта",
                      TdmImages::imgGroupPanel, 0, [this] { ToggleRequiredItems(); }),
        DocActionSpec("actSWPattern", "Заполнить из шаблона",
                      "Заполнить список на основе шаблона", TdmImages::imgCopy, 0,
                      [this] { FillFromPattern(); }),
        DocActionSpec("actDetailedInform", "Детальная информация",
                      "Детальная информация по установке оборудования", TdmImages::imgPreview, 0,
                      [this] { DetailedInform(); }),
        DocActionSpec("actRefreshConstrObjInfo", "Обновить инф.",
                      "Обновить информацию об объекте", TdmImages::imgRefresh, 0,
                      [this] { RefreshInfo(); }),
    });
    // "Примечания" starts unchecked with the hidden-notes hint. "Состав" starts checked, so the
    // panel shows until RestoreSettings reads a kept state, which also defaults to true.
    QAction *notice = action(QStringLiteral("actShowNotice"));
    notice->setCheckable(true);
    SetActionHint(notice, NoticeHidden);
    QAction *parts = action(QStringLiteral("actRequredItems"));
    parts->setCheckable(true);
    parts->setChecked(true);

    // actTreeList is in neither list; it is reached through the properties page's "Ok" button,
    // which setActions wires to it.
    fillBars({"actInsertRecord", "actInsertChildItem", "actEditRecord", "actDeleteRecord",
              "actItemProperties", "actExpand", "actCollapse", "actShowNotice", "actRequredItems",
              "actSWPattern", "actRefreshConstrObjInfo", "actDetailedInform"},
             {"actSearch", "actInsertRecord", "actInsertChildItem", "actEditRecord",
              "actDeleteRecord", "actItemProperties", "-", "actExpand", "actCollapse",
              "actShowNotice", "-", "actRefreshConstrObjInfo", "actDetailedInform"});
    popupMenu()->addSeparator();
    // The pattern action and the tree-list action become the properties page's buttons; the
    // tree-list one is named btnOk there.
    m_props->setActions(action(QStringLiteral("actSWPattern")),
                        action(QStringLiteral("actTreeList")));

    // A state change only refreshes the enabled states. A reset, a current-row change or a row
    // change also re-syncs the parts panel through currentObjectChanged.
    TKV_ClientDataSet *objects = list();
    connect(objects, &TKV_ClientDataSet::stateChanged, this, [this] { updateActions(); });
    connect(objects, &TKV_ClientDataSet::reset, this, [this] { currentObjectChanged(); });
    connect(objects, &TKV_ClientDataSet::currentChanged, this, [this] { currentObjectChanged(); });
    connect(objects, &TKV_ClientDataSet::rowChanged, this, [this] { currentObjectChanged(); });
    updateActions();
}

TConstrObjectBody::~TConstrObjectBody() = default;

bool TConstrObjectBody::PropertiesShowing() const
{
    return m_pages->currentWidget() == m_props;
}

void TConstrObjectBody::setCloseAction(QAction *close)
{
    // The same close action reaches the parts panel together with the pattern and detail actions,
    // so its own menu can offer them.
    addWindowAction(close);
    m_parts->addWindowActions(action(QStringLiteral("actSWPattern")),
                              action(QStringLiteral("actDetailedInform")), close);
}

void TConstrObjectBody::updateActions()
{
    // Detail and refresh need only a non-empty open list. Filling from a pattern also needs a
    // writable data module whose current object shows its own parts.
    const bool any = list()->Active() && !list()->IsEmpty();
    action(QStringLiteral("actInsertRecord"))->setEnabled(m_data->CanInsert());
    action(QStringLiteral("actInsertChildItem"))->setEnabled(m_data->CanInsertChild());
    action(QStringLiteral("actDeleteRecord"))->setEnabled(m_data->CanDelete());
    action(QStringLiteral("actSWPattern"))
        ->setEnabled(m_data->Writable() && any && m_data->ShowsOwnParts());
    action(QStringLiteral("actDetailedInform"))->setEnabled(any);
    action(QStringLiteral("actRefreshConstrObjInfo"))->setEnabled(any);
    Q_EMIT actionsUpdated();
}

void TConstrObjectBody::currentObjectChanged()
{
    updateActions();
    // The enabled states are refreshed before the insert check, so they stay current even while a
    // row is being entered.
    const KvDataSetState state = list()->State();
    // The row being entered has no parts yet; the panel follows once it is saved.
    if (state == KvDataSetState::Insert)
        return;
    const bool visible = action(QStringLiteral("actRequredItems"))->isChecked();
    // The data module gets the "Состав" checked state, so the parts are synced with the panel's
    // visibility in mind.
    m_data->SyncParts(visible);
    m_parts->ShowPage();
}

bool TConstrObjectBody::OpenData(bool editable)
{
    const bool ok = m_data->Open(editable);
    // currentObjectChanged runs even when Open failed, so the actions and the panel reflect
    // whatever state the list ended in.
    currentObjectChanged();
    return ok;
}

void TConstrObjectBody::CloseData()
{
    m_data->Close();
    updateActions();
}

bool TConstrObjectBody::ConfirmClose()
{
    // The focus is read before the tree's editor is settled. If it was inside the properties page,
    // moving it to the page itself makes the field write its text. The parts panel is asked first,
    // and when it refuses, the list's pending edit is not asked about.
    QWidget *focus = QApplication::focusWidget();
    SettleOpenEditor(tree());
    if (focus && m_props->isAncestorOf(focus))
        m_props->setFocus(); // the editor writes what it holds
    return m_parts->ConfirmClose() && ConfirmPendingEdit(*list());
}

void TConstrObjectBody::RunSearch()
{
    // The search runs on the tree, so the tree page is brought back first; if the pending row does
    // not post, TreeList stays on the properties page and the base search still runs.
    TreeList();
    TTreeGuideBody::RunSearch();
}

void TConstrObjectBody::ShowStart(bool collapse)
{
    m_pages->setCurrentWidget(page());
    m_parts->setVisible(action(QStringLiteral("actRequredItems"))->isChecked());
    if (collapse)
        page()->FullCollapse();
}

void TConstrObjectBody::showProperties()
{
    m_pages->setCurrentWidget(m_props);
    // Shows the properties page and switches the keyboard layout to RU for typing the object's
    // fields.
    SwitchKeyboardLayout(QStringLiteral("RU"));
}

void TConstrObjectBody::InsertRecord()
{
    // The action's enabled state is the gate, so a direct call follows the same CanInsert rule as
    // the tool bar. The properties page only opens when the data module's insert succeeded.
    if (!action(QStringLiteral("actInsertRecord"))->isEnabled())
        return;
    if (m_data->InsertObject()) {
        showProperties();
        m_props->FocusName();
    }
}

void TConstrObjectBody::InsertChildItem()
{
    if (!action(QStringLiteral("actInsertChildItem"))->isEnabled())
        return;
    if (m_data->InsertChildObject()) {
        showProperties();
        m_props->FocusName();
    }
}

void TConstrObjectBody::DeleteRecord()
{
    if (action(QStringLiteral("actDeleteRecord"))->isEnabled())
        m_data->DeleteObject();
    // The focus goes back to the tree whether or not anything was deleted.
    tree()->setFocus();
}

void TConstrObjectBody::EditRecord()
{
    // Editing is gated on Writable and a non-empty list, not on the action. The page switches
    // before Edit, so when Edit fails the properties page shows without the name focused. A row
    // already in insert or edit state is not put into Edit again.
    if (!m_data->Writable() || list()->IsEmpty())
        return;
    showProperties();
    if (list()->State() == KvDataSetState::Browse && !list()->Edit())
        return;
    m_props->FocusName();
}

void TConstrObjectBody::ItemProperties()
{
    showProperties();
}

void TConstrObjectBody::TreeList()
{
    // Moving the focus onto the properties page makes the bound editor write its text. When
    // CheckBrowseMode fails to post, the properties page stays showing and nothing below runs.
    if (PropertiesShowing()) {
        m_props->setFocus(); // the editor writes what it holds
        if (!list()->CheckBrowseMode())
            return;
    }
    m_pages->setCurrentWidget(page());
    tree()->setFocus();
    // The parts panel is synced again for the row that was just posted.
    currentObjectChanged();
}

void TConstrObjectBody::ToggleNotice()
{
    QAction *notice = action(QStringLiteral("actShowNotice"));
    // The action's checked state has already flipped by the time it triggers, so it tells whether
    // the notes should now be shown.
    tree()->setShowNotes(notice->isChecked());
    SetActionHint(notice, notice->isChecked() ? NoticeShown : NoticeHidden);
}

void TConstrObjectBody::ToggleRequiredItems()
{
    const bool visible = action(QStringLiteral("actRequredItems"))->isChecked();
    // Hiding the panel first lets it settle its own pending edits; when it refuses, "Состав" is
    // checked again. Showing the panel needs no question.
    if (!visible && !m_parts->ConfirmClose()) {
        action(QStringLiteral("actRequredItems"))->setChecked(true);
        return;
    }
    m_parts->setVisible(visible);
    currentObjectChanged();
}

void TConstrObjectBody::FillFromPattern()
{
    if (!action(QStringLiteral("actSWPattern"))->isEnabled())
        return;
    // The second check catches the case where TreeList could not post the row and stayed on the
    // properties page.
    if (PropertiesShowing())
        TreeList();
    if (PropertiesShowing())
        return;
    const QVariant pattern = PickPattern(m_data->session(), QVariant());
    // A null result means no pattern was chosen, and the parts are reopened instead of being
    // filled.
    if (!pattern.isNull())
        m_data->FillFromPattern(pattern);
    else
        m_data->ReopenParts();
}

void TConstrObjectBody::DetailedInform()
{
    if (!list()->Active() || list()->IsEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The override cursor is restored before any window opens; the detail window only opens when
    // the subtree list was built.
    const bool built = m_data->BuildSubtreeList();
    QGuiApplication::restoreOverrideCursor();
    if (built)
        ShowInstallationDetail(m_data->session(), m_data->session().signedInUserId(),
                               m_data->CurrentName(), m_data->CurrentWareKind(), window());
}

void TConstrObjectBody::RefreshInfo()
{
    if (!list()->Active() || list()->IsEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Refreshes the current object's information under a wait cursor.
    m_data->RefreshInfo();
    QGuiApplication::restoreOverrideCursor();
}

void TConstrObjectBody::SaveSettings(TFormPlacement &placement) const
{
    // "Состав" is kept under its own keys on top of the base body's settings, together with the
    // panel height and the splitter state.
    TTreeGuideBody::SaveSettings(placement);
    const QAction *parts = action(QStringLiteral("actRequredItems"));
    placement.WriteValue(QStringLiteral("RequredItemsChecked"), parts->isChecked());
    placement.WriteValue(QStringLiteral("RequredItemsCaption"), parts->text());
    placement.WriteValue(QStringLiteral("RequredItemsHint"), ActionHint(parts));
    placement.WriteValue(QStringLiteral("PanelHeight"), m_parts->height());
    placement.WriteValue(QStringLiteral("Splitter"), m_splitter->saveState());
}

void TConstrObjectBody::RestoreSettings(TFormPlacement &placement)
{
    // The kept checked state defaults to true. An empty caption, hint or splitter state keeps what
    // the constructor set. The panel's visibility finally follows the restored check.
    TTreeGuideBody::RestoreSettings(placement);
    QAction *parts = action(QStringLiteral("actRequredItems"));
    parts->setChecked(placement.ReadValue(QStringLiteral("RequredItemsChecked"), true).toBool());
    const QString caption = placement.ReadValue(QStringLiteral("RequredItemsCaption")).toString();
    if (!caption.isEmpty())
        parts->setText(caption);
    const QString hint = placement.ReadValue(QStringLiteral("RequredItemsHint")).toString();
    if (!hint.isEmpty())
        SetActionHint(parts, hint);
    const QByteArray split = placement.ReadValue(QStringLiteral("Splitter")).toByteArray();
    if (!split.isEmpty())
        m_splitter->restoreState(split);
    m_parts->setVisible(parts->isChecked());
}
