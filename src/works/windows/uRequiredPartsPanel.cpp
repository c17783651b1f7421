/*
 * Builds the panel of parts required at a construction object. A stacked widget holds two pages:
 * an editable grid of the object's own parts with a vertical navigator beside it, and a read-only
 * grid of summed parts. ShowPage picks the page from TdmConstrObject::ShowsOwnParts and refreshes
 * the record actions. The navigator and the record actions both route insert, edit and delete to
 * InsertRecord, EditRecord and DeleteRecord, which refresh and recheck the matching action before
 * calling the data module. Both grids share one pop-up menu and a TPartsDelegate, but only the
 * own-parts delegate gets a data module and so the sub-kind drop-down.
 */
#include "uRequiredPartsPanel.h"

#include "ConstrObjectTables.h"
#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"
#include "KV_DataSetModel.h"
#include "KV_Decimal.h"
#include "KV_RecordActions.h"
#include "dmuConstrObject.h"
#include "dmuImages.h"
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
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ConstrObjectFields;

namespace {

// Footer format of the required-quantity sum; the display text may carry spaces, which is why
// initStyleOption strips them before parsing.
const QString QuantityFormat = QStringLiteral("### ### ### ### ##0.##");

// Matches a cell by the field name the model exposes under FieldNameRole, ignoring case, so the
// column's position in the grid does not matter.
bool isField(const QModelIndex &index, const QString &name)
{
    return index.data(TKV_DataSetModel::FieldNameRole)
               .toString()
               .compare(name, Qt::CaseInsensitive) == 0;
}

// The cells of the parts: rows with something left to install on the window colour, the
// others on the button-face colour; the sub-kind of an own part is chosen in a drop-down of
// the sub-kinds, which writes the sub-kind and its ware kind.
class TPartsDelegate : public TGuideDelegate
{
public:
    // data may be null, as for the summary grid; then every editor call falls through to
    // TGuideDelegate and only the row colouring differs.
    TPartsDelegate(TKV_DBGridEh *grid, TdmConstrObject *data)
        : TGuideDelegate(grid)
        , m_data(data)
    {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // Without a data module or outside the sub-kind column the ordinary guide editor is used.
        if (!m_data || !isField(index, SubWareKindName))
            return TGuideDelegate::createEditor(parent, option, index);
        // The box is filled from the data module's sub-kind list each time an editor opens, so it
        // follows changes to that list.
        return CreateSubKindBox(parent, *m_data->cdsSubWareKind());
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = qobject_cast<QComboBox *>(editor);
        // A non-combo editor here came from the base class, so the base class must also load it.
        if (!box || !m_data || !isField(index, SubWareKindName)) {
            TGuideDelegate::setEditorData(editor, index);
            return;
        }
        // The key is read from the parts dataset's current record, not from index, and is matched
        // by key. An unknown key leaves the box with no selection.
        ShowSubKind(box, m_data->cdsRequiredPart()->FieldValue(SubWareKindId));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *box = qobject_cast<QComboBox *>(editor);
        if (!box || !m_data || !isField(index, SubWareKindName)) {
            TGuideDelegate::setModelData(editor, model, index);
            return;
        }
        // Nothing is written while the box has no selection (index -1) or the model marks the cell
        // read-only. Only the chosen key goes to the data module.
        if (box->currentIndex() >= 0 && (model->flags(index) & Qt::ItemIsEditable))
            m_data->SetPartSubWareKind(box->currentData());
    }

protected:
    // Colours every cell of a row from that row's remaining quantity. Text that does not parse,
    // such as an empty cell, counts as something left and gets Base. Example: "1 250.5" becomes
    // "1250.5", which is not zero, so Base; "0" gives Button. A row with no NeededQuantity column
    // keeps the base class's background.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        TGuideDelegate::initStyleOption(option, index);
        const QAbstractItemModel *model = index.model();
        // Every sibling in the row is searched by name because the delegate is asked per cell and
        // the quantity column may sit anywhere.
        for (int column = 0; model && column < model->columnCount(index.parent()); ++column) {
            const QModelIndex cell = index.siblingAtColumn(column);
            if (!isField(cell, NeededQuantity))
                continue;
            QString text = cell.data(Qt::DisplayRole).toString();
            text.remove(QLatin1Char(' '));
            bool ok = false;
            const KvDecimal rest = KvDecimal::fromString(text, &ok);
            const bool nothingLeft = ok && rest.isZero();
            option->backgroundBrush =
                option->palette.brush(nothingLeft ? QPalette::Button : QPalette::Base);
            break;
        }
    }

private:
    // Null for the summary grid.
    TdmConstrObject *m_data;
};

// A guide column with an optional hint; an empty hint is the default.
TColumnEh column(const QString &field, const QString &title, const QString &hint = {})
{
    TColumnEh c = GuideColumn(field, title);
    c.Hint = hint;
    return c;
}

} // namespace

TRequiredPartsPanel::TRequiredPartsPanel(TdmConstrObject &data, QWidget *parent)
    : QWidget(parent)
    , m_data(&data)
{
    setObjectName(QStringLiteral("pnlRequiredPart"));
    TKV_ClientDataSet *parts = data.cdsRequiredPart();
    m_parts = new TKV_DBGridEh(this);
    m_parts->setObjectName(QStringLiteral("dbgRequiredPart"));
    // The name column's footer counts rows and the required column's footer sums it. The remaining
    // and measure columns are computed or looked up, so they are read-only.
    TColumnEh name = column(SubWareKindName, QStringLiteral("Наименование"));
    name.Footer = fvtCount;
    TColumnEh required = column(RequiredQuantity, QStringLiteral("Треб. кол."),
                                QStringLiteral("Требуемое количество к установке"));
    required.Footer = fvtSum;
    required.FooterFormat = QuantityFormat;
    TColumnEh needed =
        column(NeededQuantity, QStringLiteral("К устан."), QStringLiteral("К установке"));
    needed.ReadOnly = true;
    TColumnEh measure = column(MeasureName, QStringLiteral("Ед.изм."));
    measure.ReadOnly = true;
    m_parts->setColumns({name, required,
                         column(CurrentQuantity, QStringLiteral("Уст. кол."),
                                QStringLiteral("Установленное количество")),
                         needed, measure, column(Notice, QStringLiteral("Примечание"))});
    m_parts->setFooterVisible(true);
    // The data module is passed here, so this grid gets the sub-kind drop-down.
    m_parts->setItemDelegate(new TPartsDelegate(m_parts, m_data));
    m_parts->setDataSet(parts);

    // The navigator calls the same handlers as the actions, so its buttons are held to the same
    // enabled checks.
    m_nav = CreateDetailNavigator(
        this, QStringLiteral("dbNavRequiredPart"), parts, [this] { InsertRecord(); },
        [this] { DeleteRecord(); }, [this] { EditRecord(); });
    // Navigator at the top and a stretch below it. addWindowActions inserts its button at index 1,
    // between the two.
    m_navColumn = new QWidget(this);
    auto *navLayout = new QVBoxLayout(m_navColumn);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->addWidget(m_nav);
    navLayout->addStretch();

    auto *own = new QWidget(this);
    auto *ownLayout = new QHBoxLayout(own);
    ownLayout->setContentsMargins(0, 0, 0, 0);
    ownLayout->addWidget(m_parts, 1);
    ownLayout->addWidget(m_navColumn);

    m_summary = new TKV_DBGridEh(this);
    m_summary->setObjectName(QStringLiteral("dbgRequiredPartSum"));
    m_summary->setColumns(
        {column(SumSubWareKind, QStringLiteral("Наименование")),
         column(SumRequired, QStringLiteral("Треб. кол."),
                QStringLiteral("Требуемое количество для установки")),
         column(SumCurrent, QStringLiteral("Уст. кол"), QStringLiteral("Установленное количество")),
         column(NeededQuantity, QStringLiteral("К устан.")),
         column(SumMeasure, QStringLiteral("Ед. Изм."), QStringLiteral("Единица измерения"))});
    m_summary->setReadOnly(true);
    // With no data module this delegate only colours rows.
    m_summary->setItemDelegate(new TPartsDelegate(m_summary, nullptr));
    m_summary->setDataSet(data.cdsRequiredPartSum());

    // Page 0 is the own parts and page 1 the summary; ShowPage depends on this order.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(own);
    m_pages->addWidget(m_summary);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmRequiredPart"));
    // The object's tree has the shortcuts.
    m_actions = new KvRecordActions(
        this, {"actInsertRequredPart", "actEditRequiredPart", "actDeleteRequiredPart"}, parts,
        nullptr, [this] { InsertRecord(); }, [this] { EditRecord(); }, [this] { DeleteRecord(); },
        false);
    // Menu order: record actions, clipboard commands, then whatever addWindowActions appends after
    // the last separator.
    m_popup->addActions(m_actions->actions());
    m_popup->addSeparator();
    AddClipboardCommands(m_popup);
    m_popup->addSeparator();
    // One menu serves both grids.
    for (TKV_DBGridEh *grid : {m_parts, m_summary})
        AttachPopupMenu(grid, m_popup);
}

TRequiredPartsPanel::~TRequiredPartsPanel()
{
    // The datasets belong to the data module, not the panel, so the grids and the navigator are
    // detached from them before the widgets are destroyed.
    m_parts->setDataSet(nullptr);
    m_summary->setDataSet(nullptr);
    m_nav->setDataSource(nullptr);
}

void TRequiredPartsPanel::addWindowActions(QAction *pattern, QAction *detail, QAction *close)
{
    // The button is created on each call; the static_cast relies on the QVBoxLayout built in the
    // constructor.
    auto *button = new QToolButton(m_navColumn);
    button->setObjectName(QStringLiteral("btnSWPattern"));
    button->setDefaultAction(pattern);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFixedWidth(26);
    static_cast<QVBoxLayout *>(m_navColumn->layout())->insertWidget(1, button);
    m_popup->addAction(detail);
    m_popup->addAction(close);
}

void TRequiredPartsPanel::ShowPage()
{
    // ShowsOwnParts true shows page 0, the own parts; false shows page 1, the summary.
    m_pages->setCurrentIndex(m_data->ShowsOwnParts() ? 0 : 1);
    // Refreshed so the actions' enabled states follow the page and record just shown.
    m_actions->update();
}

bool TRequiredPartsPanel::ConfirmClose()
{
    // A value still held in an open cell editor is pushed to the dataset first, so the
    // pending-edit question also covers it.
    SettleOpenEditor(m_parts);
    return ConfirmPendingEdit(*m_data->cdsRequiredPart());
}

void TRequiredPartsPanel::InsertRecord()
{
    // Refreshed first because the navigator can call this without the actions having been updated.
    // Focus moves only when InsertPart reports success.
    m_actions->update();
    if (m_actions->insertAction()->isEnabled() && m_data->InsertPart())
        m_parts->setFocus();
}

void TRequiredPartsPanel::EditRecord()
{
    m_actions->update();
    TKV_ClientDataSet *parts = m_data->cdsRequiredPart();
    // Disabled, or already in edit: nothing to do.
    if (!m_actions->editAction()->isEnabled() || IsEditing(parts))
        return;
    if (parts->Edit())
        m_parts->setFocus();
}

void TRequiredPartsPanel::DeleteRecord()
{
    m_actions->update();
    // Focus returns to the grid even when the action is disabled.
    if (m_actions->deleteAction()->isEnabled())
        m_data->DeletePart();
    m_parts->setFocus();
}
