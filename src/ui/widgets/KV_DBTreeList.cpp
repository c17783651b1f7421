/*
 * Shows a TKV_DataSetTreeModel in a tree view and keeps the view's current node and the dataset's
 * current row in step. currentChanged pushes a chosen node's row into the dataset. followDataSet
 * runs on the dataset's currentChanged signal and after every model reset, and pulls the dataset's
 * row back into the view. The m_syncing flag stops each direction from re-triggering the other.
 * Around a model reset, saveExpanded records the keys of expanded nodes, and afterwards the stored
 * column widths are reapplied and those keys expanded again.
 */
#include "KV_DBTreeList.h"

#include "KV_ClientDataSet.h"
#include "KV_GridExport.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

namespace {

// Cells of the tree: the note on a line of its own under the first column while notes are
// shown, and text editors as long as their field.
class TTreeDelegate : public QStyledItemDelegate
{
public:
    explicit TTreeDelegate(TKV_DBTreeList *tree)
        : QStyledItemDelegate(tree)
        , m_tree(tree)
    {}

    // Every cell grows by the note font's line spacing plus 2 pixels, not only cells that have a
    // note; e.g. with a line spacing of 16 a 20-pixel row becomes 38 pixels high.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Rows are of one height (a tree of thousands of nodes lays out at once): while notes
        // are shown, every row has the line for its note.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (m_tree->ShowNotes())
            size.rheight() += QFontMetrics(noteFont(option)).lineSpacing() + 2;
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QString text = note(index);
        if (!m_tree->ShowNotes()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem top = option;
        // Keeps the horizontal alignment but pins the value to the top, so the bottom band stays
        // free for the note.
        top.displayAlignment = (option.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        QStyledItemDelegate::paint(painter, top, index);
        if (text.isEmpty())
            return;
        const QFont font = noteFont(option);
        const QFontMetrics metrics(font);
        // The note band is the bottom line-spacing of the cell, inset 4 pixels on the left and 2
        // on the right; the text is elided to that width.
        QRect area = option.rect.adjusted(4, 0, -2, -1);
        area.setTop(area.bottom() - metrics.lineSpacing());
        painter->save();
        painter->setFont(font);
        const bool selected = option.state & QStyle::State_Selected;
        // Selected rows use the highlighted text colour so the note stays readable on the
        // selection; other rows use the dimmer placeholder colour.
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(text, Qt::ElideRight, area.width()));
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only QLineEdit editors over String fields with a positive Size get a limit; other
        // editors, other field types and columns without a field are left as the base delegate
        // made them.
        const KvField *field = m_tree->treeModel()->fieldAt(index.column());
        if (auto *edit = qobject_cast<QLineEdit *>(editor);
            edit && field && field->DataType() == KvFieldType::String && field->Size > 0)
            edit->setMaxLength(field->Size);
        return editor;
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        if (m_tree->ShowNotes()) {
            QRect r = editor->geometry();
            // Takes off the same band that sizeHint added, so the editor covers the value line and
            // leaves the note line visible.
            r.setHeight(r.height() - QFontMetrics(noteFont(option)).lineSpacing() - 2);
            editor->setGeometry(r);
        }
    }

private:
    QString note(const QModelIndex &index) const
    {
        // Notes belong to column 0 only; other columns get an empty string, so paint draws no
        // second line there.
        if (!m_tree->ShowNotes() || index.column() != 0)
            return {};
        return index.data(TKV_DataSetTreeModel::NoteRole).toString();
    }

    static QFont noteFont(const QStyleOptionViewItem &option)
    {
        QFont font = option.font;
        font.setItalic(true);
        return font;
    }

    TKV_DBTreeList *m_tree;
};

} // namespace

TKV_DBTreeList::TKV_DBTreeList(QWidget *parent)
    : QTreeView(parent)
    , m_model(new TKV_DataSetTreeModel(this))
{
    setModel(m_model);
    setItemDelegate(new TTreeDelegate(this));
    // The window opens the editor (inserting, "Корректировка"); clicks only move.
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    // Drag and drop is set up as a move, then switched off by setDragMoves(false) until
    // setDragMoves(true) is called.
    setDragDropMode(DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setDragMoves(false);
    // Connected after the view's own handling of the reset.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { saveExpanded(); });
    // Only widths the user drags are remembered: changes made by applyWidths are masked by
    // m_sizing, and a width of 0 is not stored.
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // The stretched last column follows the list's width, not the user.
        const bool stretched = header()->stretchLastSection() &&
                               column == header()->count() - 1;
        if (!m_sizing && width > 0 && !stretched)
            m_widths.insert(column, width);
    });
    // Widths first (fitted once the first rows exist), then the saved expanded keys, then the
    // dataset's row made current; scrollTo in followDataSet expands any further parents it needs.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        restoreExpanded();
        followDataSet();
    });
    InstallExportCommands(this);
}

TKV_DBTreeList::~TKV_DBTreeList()
{
    // Cuts the model's connections to the dataset, so dataset signals no longer reach the model
    // while the view is torn down.
    m_model->setDataSet(nullptr, {}, {});
}

void TKV_DBTreeList::setDataSet(TKV_ClientDataSet *dataSet, const QString &keyField,
                                const QString &parentField)
{
    // Drops every connection from the old dataset to this view, including the currentChanged
    // lambda, so the old dataset can no longer move the view.
    if (TKV_ClientDataSet *old = m_model->dataSet())
        disconnect(old, nullptr, this, nullptr);
    m_expanded.clear();
    m_model->setDataSet(dataSet, keyField, parentField);
    if (dataSet)
        connect(dataSet, &TKV_ClientDataSet::currentChanged, this, [this] { followDataSet(); });
    // Makes the new dataset's current row the current node at once, without waiting for a row
    // change.
    followDataSet();
}

void TKV_DBTreeList::setColumns(const QList<TTreeColumn> &columns)
{
    m_model->setColumns(columns);
    // Declared widths replace all earlier ones; columns declared with Width 0 wait for
    // fitToContent once rows exist.
    m_widths.clear();
    m_fitted = false;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].Width > 0)
            m_widths.insert(c, columns[c].Width);
    }
    applyWidths();
}

void TKV_DBTreeList::applyWidths()
{
    // Fitting runs once, on the first call that sees rows; setColumns makes it due again, a
    // restored layout cancels it.
    if (!m_fitted && DataSet() && !DataSet()->IsEmpty())
        fitToContent();
    // While the widths are set, sectionResized must not record them as the user's.
    QScopedValueRollback sizing(m_sizing, true);
    for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it) {
        if (it.key() < header()->count())
            setColumnWidth(it.key(), it.value());
    }
}

// Every node counts, collapsed ones too: a nested object is as wide as its indent and name.
void TKV_DBTreeList::fitToContent()
{
    m_fitted = true;
    // Cap on a fitted width: 70 average characters plus 12 pixels, e.g. 7-pixel characters give at
    // most 502.
    const int widest = fontMetrics().averageCharWidth() * 70 + 12;
    // At most the first 2000 dataset rows are measured, which bounds the cost on large lists.
    const int rows = qMin(DataSet()->RecordCount(), 2000);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int width = header()->sectionSizeHint(c);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex node = m_model->indexOfRow(row, c);
            if (!node.isValid())
                continue;
            // Column 0 adds one indentation per ancestor plus one for the root decoration; e.g. a
            // depth-2 node with 20-pixel indentation and decorated roots gets 60.
            int indent = 0;
            if (c == 0) {
                for (QModelIndex p = node.parent(); p.isValid(); p = p.parent())
                    indent += indentation();
                indent += rootIsDecorated() ? indentation() : 0;
            }
            width = qMax(width, indent + itemDelegateForIndex(node)->sizeHint(option, node).width());
        }
        // The fitted width, padded by 4, never lowers a width already stored for the column; the
        // cap limits only the fitted value.
        m_widths.insert(c, qMax(m_widths.value(c), qMin(width + 4, widest)));
    }
}

QStringList TKV_DBTreeList::columnsLayout() const
{
    QStringList lines;
    for (int c = 0; c < header()->count(); ++c)
        lines << QString::number(columnWidth(c));
    return lines;
}

bool TKV_DBTreeList::restoreColumnsLayout(const QStringList &layout)
{
    bool any = false;
    for (int c = 0; c < layout.size(); ++c) {
        // toInt yields 0 for non-numeric text, so such lines and non-positive widths leave that
        // column as it was.
        const int width = layout.at(c).toInt();
        if (width > 0) {
            m_widths.insert(c, width);
            any = true;
        }
    }
    // Any saved width counts as the user's layout, so fitting is not run over it; an empty or
    // all-invalid layout leaves fitting due.
    m_fitted = m_fitted || any;
    applyWidths();
    return any;
}

void TKV_DBTreeList::setNoteField(const QString &fieldName)
{
    m_model->setNoteField(fieldName);
}

void TKV_DBTreeList::setShowNotes(bool on)
{
    if (m_showNotes == on)
        return;
    m_showNotes = on;
    // Row height changes with notes, so the items are laid out again, not just repainted.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void TKV_DBTreeList::setDragMoves(bool on)
{
    m_model->setDragMoves(on);
    // Drag source and drop target follow the model flag; the viewport is the widget that receives
    // the drop events.
    setDragEnabled(on);
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
}

QModelIndex TKV_DBTreeList::currentNode() const
{
    const TKV_ClientDataSet *ds = DataSet();
    // Dataset rows and model nodes share numbers, so the current row maps straight to its node.
    return ds ? m_model->indexOfRow(ds->currentRow()) : QModelIndex();
}

bool TKV_DBTreeList::editCurrent()
{
    const QModelIndex node = currentNode();
    if (!node.isValid() || !(m_model->flags(node) & Qt::ItemIsEditable))
        return false;
    // The node already matches the dataset's row, so currentChanged must not push it back.
    m_syncing = true;
    setCurrentIndex(node);
    m_syncing = false;
    scrollTo(node);
    // AllEditTriggers lets the editor open although the view's own triggers are off; the model's
    // flags checked above still decide.
    return edit(node, AllEditTriggers, nullptr);
}

void TKV_DBTreeList::followDataSet()
{
    // Ignored while the view itself is moving the dataset or the index, so the two directions do
    // not chase each other.
    if (m_syncing)
        return;
    const QModelIndex node = currentNode();
    if (!node.isValid())
        return;
    // Keeps the column the user was in; with no current index (column -1) it falls back to column
    // 0.
    const QModelIndex at =
        m_model->index(node.row(), qMax(currentIndex().column(), 0), node.parent());
    m_syncing = true;
    if (currentIndex() != at)
        setCurrentIndex(at);
    scrollTo(at); // expands the parents
    m_syncing = false;
}

void TKV_DBTreeList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    TKV_ClientDataSet *ds = DataSet();
    if (m_syncing || !ds || !current.isValid())
        return;
    // rowOf gives -1 for an index of no node; a row the dataset is already on needs no move.
    const int row = m_model->rowOf(current);
    if (row < 0 || row == ds->currentRow())
        return;
    // Moving posts a pending edit, which may reorder the list; the view then follows the
    // dataset's row, which is also where it stays when the move is refused.
    m_syncing = true;
    ds->setCurrentRow(row);
    m_syncing = false;
    followDataSet();
}

void TKV_DBTreeList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The hit test runs before the base handler, which may open or close the node; a double click
    // on empty space emits nothing.
    const bool onNode = indexAt(event->position().toPoint()).isValid();
    QTreeView::mouseDoubleClickEvent(event);
    if (onNode)
        Q_EMIT nodeActivated();
}

void TKV_DBTreeList::saveExpanded()
{
    m_expanded.clear();
    // Walks from the invisible root and descends only into expanded nodes, so an expanded node
    // under a collapsed parent is not recorded.
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeLast();
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex child = m_model->index(r, 0, parent);
            if (!m_model->hasChildren(child) || !isExpanded(child))
                continue;
            // Keys are kept as text, so they still match after the reset renumbers rows.
            m_expanded.insert(TKV_DataSetTreeModel::keyText(m_model->keyOf(child)));
            pending << child;
        }
    }
}

void TKV_DBTreeList::restoreExpanded()
{
    for (const QString &key : std::as_const(m_expanded)) {
        // Keys no longer listed give an invalid index and are skipped.
        const QModelIndex node = m_model->indexOfKey(key);
        if (node.isValid())
            expand(node);
    }
}
