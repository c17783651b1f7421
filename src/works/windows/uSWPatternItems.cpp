/*
 * Builds the panel of items under the current pattern: a grid of sub-kind, quantity and read-only
 * measure, a vertical navigator, record actions and a pop-up menu. The navigator and the record
 * actions both call InsertRecord, EditRecord and DeleteRecord, which act only while the matching
 * action is enabled. The grid's delegate swaps in a sub-kind drop-down for the name column and
 * writes the chosen key through TdmSWPattern. The owner adds the close action after construction
 * and calls ConfirmClose before closing.
 */
#include "uSWPatternItems.h"

#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"
#include "KV_DataSetModel.h"
#include "KV_LIB.h"
#include "KV_RecordActions.h"
#include "WorksTables.h"
#include "dmuImages.h"
#include "dmuSWPattern.h"
#include "frmuSimpleGuides.h"
#include "uClipboardCommands.h"
#include "uGuideDelegate.h"
#include "uSubKindBox.h"
#include "uViewCommands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>

namespace {

// The items' cells: the sub-kind is chosen from a drop-down of the sub-kinds, which writes
// the sub-kind and its ware kind; the other cells as in the guides.
class TPatternItemDelegate : public TGuideDelegate
{
public:
    // data must not be null: the sub-kind branches dereference it without a check.
    TPatternItemDelegate(TKV_DBGridEh *grid, TdmSWPattern *data)
        : TGuideDelegate(grid)
        , m_data(data)
    {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // Only the sub-kind name column gets the drop-down.
        if (!isSubKind(index))
            return TGuideDelegate::createEditor(parent, option, index);
        return CreateSubKindBox(parent, *m_data->cdsSubWareKind());
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = qobject_cast<QComboBox *>(editor);
        if (!box || !isSubKind(index)) {
            TGuideDelegate::setEditorData(editor, index);
            return;
        }
        // Selects by the current item record's key, so a key missing from the list leaves no
        // selection.
        ShowSubKind(box, m_data->cdsSWPatternItem()->FieldValue(WorksFields::SubWareKindId));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *box = qobject_cast<QComboBox *>(editor);
        if (!box || !isSubKind(index)) {
            TGuideDelegate::setModelData(editor, model, index);
            return;
        }
        // The key decides: two sub-kinds of different kinds may share a name.
        if (box->currentIndex() >= 0 && (model->flags(index) & Qt::ItemIsEditable))
            m_data->SetItemSubWareKind(box->currentData());
    }

private:
    // The field name is compared case-insensitively, so it does not depend on the column's
    // position or the dataset's letter case.
    static bool isSubKind(const QModelIndex &index)
    {
        return index.data(TKV_DataSetModel::FieldNameRole)
                   .toString()
                   .compare(WorksFields::SubWareKindName, Qt::CaseInsensitive) == 0;
    }

    TdmSWPattern *m_data;
};

} // namespace

// Takes the address of data and keeps it; the data module must outlive the panel.
TSWPatternItemsPanel::TSWPatternItemsPanel(TdmSWPattern &data, QWidget *parent)
    : QWidget(parent)
    , m_data(&data)
{
    setObjectName(QStringLiteral("pnlSWPatternItem"));
    TKV_ClientDataSet *items = data.cdsSWPatternItem();
    m_grid = new TKV_DBGridEh(this);
    m_grid->setObjectName(QStringLiteral("dbgSWPatternItem"));
    // Measure follows from the sub-kind, so it is shown read-only.
    TColumnEh measure = GuideColumn(WorksFields::MeasureName, QStringLiteral("Ед. Изм."));
    measure.ReadOnly = true;
    m_grid->setColumns({GuideColumn(WorksFields::SubWareKindName, QStringLiteral("Наименование")),
                        GuideColumn(WorksFields::RequiredQuant, QStringLiteral("Кол-во")),
                        measure});
    // The delegate is set before the dataset so the first painted cells already use it.
    m_grid->setItemDelegate(new TPatternItemDelegate(m_grid, m_data));
    m_grid->setDataSet(items);

    // The navigator's insert, delete and edit buttons go through the panel's handlers and their
    // enabled checks.
    m_nav = CreateDetailNavigator(
        this, QStringLiteral("dbNavSWPatternItem"), items, [this] { InsertRecord(); },
        [this] { DeleteRecord(); }, [this] { EditRecord(); });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_nav);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmSWPatternItem"));
    // The actions watch the items dataset and are also given the patterns dataset.
    m_actions = new KvRecordActions(
        this, {"actInsertSWPatternItem", "actEditSWPatternItem", "actDeleteSubWarwKind"}, items,
        data.cdsSW_Pattern(), [this] { InsertRecord(); }, [this] { EditRecord(); },
        [this] { DeleteRecord(); });
    // Menu order: record actions, clipboard commands, then the close action from addCloseAction
    // after the separator.
    m_popup->addActions(m_actions->actions());
    m_popup->addSeparator();
    AddClipboardCommands(m_popup);
    m_popup->addSeparator();
    AttachPopupMenu(m_grid, m_popup);
}

TSWPatternItemsPanel::~TSWPatternItemsPanel()
{
    // The datasets belong to the data module, so the grid and the navigator are detached from them
    // before the widgets go.
    m_grid->setDataSet(nullptr);
    m_nav->setDataSource(nullptr);
}

void TSWPatternItemsPanel::addCloseAction(QAction *close)
{
    // Appended after the trailing separator, so it must be called once the constructor has built
    // the menu.
    m_popup->addAction(close);
}

bool TSWPatternItemsPanel::ConfirmClose()
{
    // A value still in an open cell editor is settled into the dataset before the pending edit is
    // judged.
    SettleOpenEditor(m_grid);
    return ConfirmPendingEdit(*m_data->cdsSWPatternItem());
}

void TSWPatternItemsPanel::InsertRecord()
{
    // Uses the enabled state KvRecordActions last set. Focus moves only when InsertItem succeeds.
    if (m_actions->insertAction()->isEnabled() && m_data->InsertItem())
        m_grid->setFocus();
}

void TSWPatternItemsPanel::EditRecord()
{
    TKV_ClientDataSet *items = m_data->cdsSWPatternItem();
    // Does nothing when disabled or when the items are already in edit.
    if (!m_actions->editAction()->isEnabled() || IsEditing(items))
        return;
    if (items->Edit())
        m_grid->setFocus();
}

void TSWPatternItemsPanel::DeleteRecord()
{
    TKV_ClientDataSet *items = m_data->cdsSWPatternItem();
    // A disabled action leaves the focus where it is.
    if (!m_actions->deleteAction()->isEnabled())
        return;
    // The name is read before deleting, so the question can show it.
    const QString name = items->FieldValue(WorksFields::SubWareKindName).toString();
    if (ConfirmDelete(QStringLiteral("RU"), name))
        items->Delete();
    // The focus returns to the grid whether the deletion was confirmed or declined.
    m_grid->setFocus();
}
