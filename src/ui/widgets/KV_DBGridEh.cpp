/*
 * Shows a client dataset as a table with sort markers in the titles, a totals footer, a grouping
 * panel above the titles and optionally frozen left columns. The rows come from a TKV_DataSetModel
 * over the dataset, wrapped by a TKV_GridGroupModel that inserts group rows; the view sees only
 * the group model, so view rows are mapped to dataset rows with mapRowToSource and
 * mapRowFromSource. Dataset signals mark the footer totals stale, reapply the columns after a
 * reset and move the grid's current row. The grid's own row changes move the dataset, and
 * m_syncing keeps the two directions from echoing each other. Column layout and grouping can be
 * saved and restored as a list of text lines.
 */
#include "KV_DBGridEh.h"

#include "KV_ClientDataSet.h"
#include "KV_DataSetModel.h"
#include "KV_EditButtonDelegate.h"
#include "KV_GridExport.h"
#include "KV_GridFooter.h"
#include "KV_GridFrozenView.h"
#include "KV_GridGroupModel.h"
#include "KV_GridGroupPanel.h"
#include "KV_PickListDelegate.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace {
// Prefixes of the two layout lines that are not columns. Column lines start with a field name
// instead.
const QString GroupEntry = QStringLiteral("#group:");
const QString PanelEntry = QStringLiteral("#panel:");
} // namespace

TKV_DBGridEh::TKV_DBGridEh(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("dbGrid"));
    // The custom header replaces the table's title row. It holds the sort markers, captions and
    // hints, and its marker changes reach markersChanged.
    m_title = new TKV_GridTitle(this);
    setHorizontalHeader(m_title);
    m_title->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_title, &QWidget::customContextMenuRequested, this, &TKV_DBGridEh::headerMenu);
    connect(m_title, &TKV_GridTitle::markersChanged, this, &TKV_DBGridEh::markersChanged);
    // Resizes done by the grid's own code run with m_sizing set, so only resizes the user makes
    // are kept as user widths. A hidden section reports width 0, which the width check filters
    // out.
    connect(m_title, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Hiding a column or showing it again is no choice of width.
        if (!m_sizing && width > 0)
            m_userWidths.insert(column, width);
        updateFrozen();
    });
    connect(m_title, &QHeaderView::sectionMoved, this, [this] { updateFrozen(); });

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 6 px, so a 16 px font gives 22 px rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);

    // The data model starts with no dataset. setDataSet attaches one later, and the group model
    // sits between it and the view.
    m_dataModel = new TKV_DataSetModel(nullptr, this);
    m_groupModel = new TKV_GridGroupModel(this);
    m_groupModel->setSourceModel(m_dataModel);
    QTableView::setModel(m_groupModel);

    m_footer = new TKV_GridFooter(this);
    m_footer->hide();
    m_groupPanel = new TKV_GroupPanel(this);
    m_groupPanel->hide();
    // Removing a field through the panel goes through setGroupFields, so the rows are sorted again
    // for the remaining groups.
    connect(m_groupPanel, &TKV_GroupPanel::ungroupRequested, this, [this](const QString &field) {
        QStringList fields = m_groupFields;
        fields.removeAll(field);
        setGroupFields(fields);
    });

    // After any reset of the group model, the grouping captions are applied first, then the
    // current row is found again in the new row mapping, and finally the frozen view is brought in
    // line.
    connect(m_groupModel, &QAbstractItemModel::modelReset, this, [this] {
        applyGroupColumns();
        showDataSetRow();
        updateFrozen();
    });
    InstallExportCommands(this);
}

TKV_DBGridEh::~TKV_DBGridEh()
{
    // Drops the dataset connections before the members go, so a dataset that outlives the grid
    // sends nothing into a grid that is being destroyed.
    for (const auto &c : std::as_const(m_links))
        disconnect(c);
}

TKV_ClientDataSet *TKV_DBGridEh::DataSet() const
{
    return m_dataSet;
}

void TKV_DBGridEh::setDataSet(TKV_ClientDataSet *dataSet)
{
    // The previous dataset's connections go first, so only the new one drives the grid. With a
    // null dataset no connections are made, but the columns and totals are still refreshed.
    for (const auto &c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    m_dataSet = dataSet;
    m_dataModel->setDataSet(dataSet);
    if (dataSet) {
        // Any change to the rows makes the footer totals stale.
        auto totals = [this] { m_footer->invalidate(); };
        // reset is connected twice. Slots run in connection order, so the totals are invalidated
        // before the columns are reapplied.
        m_links << connect(dataSet, &TKV_ClientDataSet::reset, this, totals)
                << connect(dataSet, &TKV_ClientDataSet::rowInserted, this, totals)
                << connect(dataSet, &TKV_ClientDataSet::rowRemoved, this, totals)
                << connect(dataSet, &TKV_ClientDataSet::rowChanged, this, totals)
                << connect(dataSet, &TKV_ClientDataSet::currentChanged, this,
                           &TKV_DBGridEh::dataSetMoved)
                << connect(dataSet, &TKV_ClientDataSet::reset, this,
                           [this] {
                               // After a reset the fields may only now be known, so captions,
                               // delegates and widths are applied again before the current row is
                               // shown.
                               applyColumns();
                               showDataSetRow();
                           })
                << connect(dataSet, &TKV_ClientDataSet::updateRecord, this,
                           &TKV_DBGridEh::commitOpenEditor)
                << connect(dataSet, &TKV_ClientDataSet::stateChanged, this,
                           [this](KvDataSetState state) {
                               // Leaving Edit or Insert, whether by post or cancel, closes a cell
                               // editor that would otherwise still show the old text.
                               if (state != KvDataSetState::Edit && state != KvDataSetState::Insert)
                                   closeOpenEditor();
                           });
    }
    applyColumns();
    m_footer->invalidate();
}

void TKV_DBGridEh::setColumns(const QList<TColumnEh> &columns)
{
    // A new column set forgets the user widths, the fitted widths and any pending saved order.
    // Column index c here is also logical section c in the title and column c in the data model.
    m_columns = columns;
    m_userWidths.clear();
    m_fittedWidths.clear();
    m_fitted = false;
    m_pendingOrder.clear();
    QStringList names;
    for (const TColumnEh &c : columns)
        names << c.FieldName;
    m_dataModel->setColumns(names);
    m_title->clearMarkers(true);
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).Marker != smNoneEh)
            m_title->setMarker(c, m_columns.at(c).Marker, true);
        m_title->setCaption(c, m_columns.at(c).Title);
        m_title->setHint(c, m_columns.at(c).Hint);
    }
    applyColumns();
    m_footer->invalidate();
}

// The saved order of the columns, once the title has them: a layout restored before the
// dataset opened waits for its columns.
void TKV_DBGridEh::applyPendingOrder()
{
    const int count = m_title->count();
    if (count == 0)
        return;
    for (const auto &[column, position] : std::as_const(m_pendingOrder)) {
        if (column < count)
            m_title->moveSection(m_title->visualIndex(column), qBound(0, position, count - 1));
    }
    m_pendingOrder.clear();
}

void TKV_DBGridEh::applyColumns()
{
    // Delegates, widths, hidden columns and read-only columns; titles from the fields when
    // the column gives none.
    QScopedValueRollback sizing(m_sizing, true);
    for (int c = 0; c < m_columns.size(); ++c) {
        const TColumnEh &col = m_columns.at(c);
        QAbstractItemDelegate *old = itemDelegateForColumn(c);
        QAbstractItemDelegate *wanted = nullptr;
        if (!col.PickList.isEmpty()) {
            // A pick list takes precedence over an edit button. A delegate of the wanted type that
            // is already installed is reused as it is.
            wanted = qobject_cast<TPickListDelegate *>(old)
                         ? old
                         : new TPickListDelegate(col.PickList, col.KeyList, this);
        } else if (col.EditButton) {
            if (auto *e = qobject_cast<TEditButtonDelegate *>(old)) {
                wanted = e;
            } else {
                auto *d = new TEditButtonDelegate(this);
                // The click gives a view index. Group rows map to a negative row and are ignored.
                // For a data row, the dataset moves to that row first, so handlers of
                // editButtonClick see the clicked row as current.
                connect(d, &TEditButtonDelegate::editButtonClicked, this,
                        [this, c](const QModelIndex &index) {
                            const int row = m_groupModel->mapRowToSource(index.row());
                            if (row < 0 || !m_dataSet)
                                return;
                            m_dataSet->setCurrentRow(row);
                            Q_EMIT editButtonClick(m_columns.at(c).FieldName);
                        });
                wanted = d;
            }
        }
        // The delegate is swapped in both views. The old one is deleted from the event loop,
        // because it may still be painting or editing in the current call.
        if (old != wanted) {
            setItemDelegateForColumn(c, wanted);
            if (m_frozen)
                m_frozen->setItemDelegateForColumn(c, wanted);
            if (old)
                old->deleteLater();
        }
        if (col.Title.isEmpty())
            m_title->setCaption(c, m_dataModel->headerData(c, Qt::Horizontal).toString());
        m_title->setSectionHidden(c, !col.Visible);
    }
    // Fitting to content happens once per column set, and only when rows exist to measure;
    // setColumns clears m_fitted.
    if (!m_fitted && m_dataSet && !m_dataSet->IsEmpty())
        fitToContent();
    // Widths are set only for columns that both the column list and the title have.
    for (int c = 0; c < qMin(m_columns.size(), m_title->count()); ++c)
        m_title->resizeSection(c, widthOf(c));
    // The indexes of read-only columns are built by a lambda that is called on the spot. For
    // example, columns 1 and 3 marked ReadOnly give {1, 3}.
    m_groupModel->setReadOnlyColumns([this] {
        QList<int> readOnly;
        for (int c = 0; c < m_columns.size(); ++c)
            if (m_columns.at(c).ReadOnly)
                readOnly << c;
        return readOnly;
    }());
    // The saved order is applied after the widths, and the grouping and frozen view follow the
    // final order.
    applyPendingOrder();
    applyGroupColumns();
    updateFrozen();
}

int TKV_DBGridEh::defaultWidth(int column) const
{
    const KvField *field = m_dataModel->fieldAt(column);
    // Width in characters: DisplayWidth if set, else Size capped at 40, else 12 for numbers and 20
    // otherwise, and 12 with no field. With an average character width of 7 px and Size 100, that
    // gives 40 × 7 + 12 = 292 px, unless the caption part plus 24 px is wider.
    int chars = 12;
    if (field)
        chars = field->DisplayWidth > 0 ? field->DisplayWidth
                : field->Size > 0       ? qMin(field->Size, 40)
                : field->isNumeric()    ? 12
                                        : 20;
    const int titleWidth = fontMetrics().horizontalAdvance(
                               TKV_GridTitle::splitCaption(m_title->caption(column)).second) +
                           24;
    return qMax(titleWidth, fontMetrics().averageCharWidth() * chars + 12);
}

// The user's width, else the declared or default width widened to the first rows' text.
int TKV_DBGridEh::widthOf(int column) const
{
    // A user width always wins. Otherwise the larger of the declared (or default) width and the
    // fitted width is used: declared 80 and fitted 150 gives 150.
    if (m_userWidths.contains(column))
        return m_userWidths.value(column);
    const int declared = m_columns.at(column).Width;
    return qMax(declared > 0 ? declared : defaultWidth(column), m_fittedWidths.value(column));
}

void TKV_DBGridEh::fitToContent()
{
    // Set first, so later calls to applyColumns do not measure again until setColumns clears it.
    m_fitted = true;
    // Long notes and names stop at a width that leaves room for the other columns.
    const int widest = fontMetrics().averageCharWidth() * 70 + 12;
    // Limits how many rows sizeHintForColumn measures, so a long dataset is not measured row by
    // row.
    m_title->setResizeContentsPrecision(500);
    for (int c = 0; c < m_columns.size(); ++c) {
        // Hidden columns and columns the user sized are not measured. Each measured width gets 4
        // px of padding and is capped at 70 average characters.
        if (!m_userWidths.contains(c) && m_columns.at(c).Visible)
            m_fittedWidths.insert(c, qMin(sizeHintForColumn(c) + 4, widest));
    }
}

int TKV_DBGridEh::columnOf(const QString &fieldName) const
{
    // Field names match without regard to letter case, and the first match wins. Every method that
    // takes a field name returns early or gives a neutral value when this returns -1.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TKV_DBGridEh::setColumnVisible(const QString &fieldName, bool visible)
{
    const int c = columnOf(fieldName);
    if (c < 0)
        return;
    m_columns[c].Visible = visible;
    // Showing a column again restores its previous width, which would otherwise be recorded as a
    // user width.
    QScopedValueRollback sizing(m_sizing, true);
    m_title->setSectionHidden(c, !visible);
    updateFrozen();
}

void TKV_DBGridEh::setColumnWidth(const QString &fieldName, int width)
{
    const int c = columnOf(fieldName);
    if (c < 0)
        return;
    m_columns[c].Width = width;
    // An explicit width counts as the user's choice, so applyColumns keeps it until setColumns
    // replaces the columns.
    m_userWidths.insert(c, width);
    m_title->resizeSection(c, width);
}

int TKV_DBGridEh::columnWidth(const QString &fieldName) const
{
    const int c = columnOf(fieldName);
    // A hidden section reports size 0 here.
    return c < 0 ? 0 : m_title->sectionSize(c);
}

// ---- sort markers ---------------------------------------------------------------------------

TSortMarkerEh TKV_DBGridEh::sortMarker(const QString &fieldName) const
{
    const int c = columnOf(fieldName);
    return c < 0 ? smNoneEh : m_title->marker(c);
}

void TKV_DBGridEh::setSortMarker(const QString &fieldName, TSortMarkerEh marker)
{
    const int c = columnOf(fieldName);
    if (c >= 0)
        m_title->setMarker(c, marker);
}

void TKV_DBGridEh::clearSortMarkers()
{
    m_title->clearMarkers();
}

QList<KvColumnMarker> TKV_DBGridEh::sortMarkers() const
{
    // A grouping column sorts the way its own marker says, ascending without one.
    QList<KvColumnMarker> markers;
    // Grouping fields come first, in grouping order, each sorted ascending unless its own marker
    // is down. Other marked columns follow in left-to-right visual order. For example, grouping by
    // CITY with no marker, NAME down at visual 0 and SUM up at visual 2 gives CITY up, NAME down,
    // SUM up.
    for (const QString &field : m_groupFields)
        markers.append(
            {field, sortMarker(field) == smDownEh ? KvSortMarker::Down : KvSortMarker::Up});
    for (int v = 0; v < m_title->count(); ++v) {
        const int c = m_title->logicalIndex(v);
        if (c >= m_columns.size())
            continue;
        const TSortMarkerEh m = m_title->marker(c);
        if (m == smNoneEh || m_groupFields.contains(m_columns.at(c).FieldName, Qt::CaseInsensitive))
            continue;
        markers.append(
            {m_columns.at(c).FieldName, m == smUpEh ? KvSortMarker::Up : KvSortMarker::Down});
    }
    return markers;
}

bool TKV_DBGridEh::SortByMarkers()
{
    return ::SortGridByMarkers(m_dataSet, sortMarkers());
}

void TKV_DBGridEh::markersChanged()
{
    // The dataset is re-sorted only when sorting on marking is on. The signal is sent either way.
    if (m_sortOnMarking)
        SortByMarkers();
    Q_EMIT sortMarkingChanged();
}

bool SortGridByMarkers(TKV_DBGridEh *grid)
{
    // A null grid gives false.
    return grid && grid->SortByMarkers();
}

// ---- footer ---------------------------------------------------------------------------------

void TKV_DBGridEh::setFooterVisible(bool on)
{
    m_footerVisible = on;
    m_footer->setVisible(on);
    // The footer's height changes the viewport's bottom margin.
    updateGeometries();
}

QString TKV_DBGridEh::footerText(const QString &fieldName) const
{
    const int c = columnOf(fieldName);
    return c < 0 ? QString() : m_footer->text(c);
}

void TKV_DBGridEh::SumListRecalcAll()
{
    m_footer->invalidate();
}

// ---- frozen columns -------------------------------------------------------------------------

void TKV_DBGridEh::setFrozenCols(int count)
{
    // Negative counts become 0. The frozen view is created on the first positive count and kept
    // afterwards. It shares the model and the selection model, so its selection always matches the
    // main view.
    m_frozenCols = qMax(0, count);
    if (m_frozenCols > 0 && !m_frozen) {
        m_frozen = new TKV_FrozenView(this);
        m_frozen->setModel(m_groupModel);
        m_frozen->setSelectionModel(selectionModel());
        for (int c = 0; c < m_columns.size(); ++c)
            m_frozen->setItemDelegateForColumn(c, itemDelegateForColumn(c));
        m_frozen->setEditTriggers(editTriggers());
        // The viewport is stacked below the frozen view, so the frozen columns paint over the left
        // part of the rows.
        viewport()->stackUnder(m_frozen);
    }
    updateFrozen();
    updateGeometries();
}

int TKV_DBGridEh::frozenWidth() const
{
    int width = 0;
    // The first m_frozenCols visual positions are counted even when hidden, but only visible ones
    // add width. With 2 frozen columns, where visual 0 is 80 px and visual 1 is hidden, the result
    // is 80.
    for (int v = 0; v < m_frozenCols && v < m_title->count(); ++v) {
        const int c = m_title->logicalIndex(v);
        if (!m_title->isSectionHidden(c))
            width += m_title->sectionSize(c);
    }
    return width;
}

void TKV_DBGridEh::updateFrozen()
{
    if (!m_frozen)
        return;
    // A count of 0 hides an existing frozen view instead of deleting it.
    m_frozen->setVisible(m_frozenCols > 0);
    if (m_frozenCols == 0)
        return;
    m_frozen->syncColumns(m_frozenCols);
    layoutExtras();
}

// ---- grouping -------------------------------------------------------------------------------

void TKV_DBGridEh::setGroupFields(const QStringList &fieldNames)
{
    m_groupFields.clear();
    // Unknown fields and case-insensitive duplicates are dropped. Each kept field is stored in its
    // column's own spelling.
    for (const QString &f : fieldNames)
        if (columnOf(f) >= 0 && !m_groupFields.contains(f, Qt::CaseInsensitive))
            m_groupFields << m_columns.at(columnOf(f)).FieldName;
    // The rows must come in the grouping order for the groups to be whole.
    if (m_dataSet && m_dataSet->Active())
        SortByMarkers();
    applyGroupColumns();
}

void TKV_DBGridEh::applyGroupColumns()
{
    QList<int> columns;
    QStringList captions;
    for (const QString &f : std::as_const(m_groupFields)) {
        const int c = columnOf(f);
        if (c < 0)
            continue;
        columns << c;
        captions << m_title->caption(c).replace(QLatin1Char('|'), QLatin1Char(' '));
    }
    m_groupModel->setGroupCaptions(captions);
    // The group model's reset handler calls this function again. The comparison means such a call
    // does not set the same columns a second time.
    if (columns != m_groupModel->groupColumns())
        m_groupModel->setGroupColumns(columns);
    m_groupPanel->setGroups(m_groupFields, captions);
}

void TKV_DBGridEh::setGroupPanelVisible(bool on)
{
    // Returns early on an unchanged value, so the signal fires only on a real change.
    if (m_groupPanelVisible == on)
        return;
    m_groupPanelVisible = on;
    m_groupPanel->setVisible(on);
    updateGeometries();
    Q_EMIT groupPanelVisibleChanged(on);
}

void TKV_DBGridEh::headerMenu(const QPoint &pos)
{
    // Over no section, c is -1 and the menu offers only the general items. Otherwise it also
    // offers grouping or ungrouping by the clicked column.
    const int c = m_title->logicalIndexAt(pos);
    QMenu menu(this);
    if (c >= 0 && c < m_columns.size()) {
        const QString field = m_columns.at(c).FieldName;
        const QString caption = m_title->caption(c).replace(QLatin1Char('|'), QLatin1Char(' '));
        if (m_groupFields.contains(field, Qt::CaseInsensitive)) {
            menu.addAction(QStringLiteral("Убрать группировку по колонке «%1»").arg(caption), this,
                           [this, field] {
                               QStringList fields = m_groupFields;
                               fields.removeAll(field);
                               setGroupFields(fields);
                           });
        } else {
            menu.addAction(QStringLiteral("Группировать по колонке «%1»").arg(caption), this,
                           [this, field] { setGroupFields(m_groupFields + QStringList{field}); });
        }
    }
    if (!m_groupFields.isEmpty())
        menu.addAction(QStringLiteral("Убрать группировку"), this, [this] { setGroupFields({}); });
    menu.addSeparator();
    QAction *panel = menu.addAction(QStringLiteral("Панель группировки"), this,
                                    [this](bool on) { setGroupPanelVisible(on); });
    panel->setCheckable(true);
    panel->setChecked(m_groupPanelVisible);
    // The menu runs modally here. The chosen action's lambda runs before exec returns.
    menu.exec(m_title->mapToGlobal(pos));
}

// ---- read-only ------------------------------------------------------------------------------

void TKV_DBGridEh::setReadOnly(bool on)
{
    m_readOnly = on;
    // Turning read-only off restores the same edit triggers the constructor sets.
    const EditTriggers triggers =
        on ? NoEditTriggers : EditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    setEditTriggers(triggers);
    if (m_frozen)
        m_frozen->setEditTriggers(triggers);
}

// ---- current row ----------------------------------------------------------------------------

void TKV_DBGridEh::dataSetMoved(int row)
{
    // Set while the grid itself moves the dataset, so the move it causes is not reflected back.
    if (m_syncing)
        return;
    // A row found or chosen inside a closed group opens its group, so it is seen.
    if (row >= 0 && m_groupModel->mapRowFromSource(row) < 0)
        m_groupModel->revealSourceRow(row);
    // Still negative for row -1, or when a row cannot be shown; the grid then keeps its current
    // cell.
    const int shown = m_groupModel->mapRowFromSource(row);
    if (shown < 0)
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == shown)
        return;
    // The current column is kept unless it is hidden. Otherwise the first visible column in visual
    // order is used. For example, if column 3 is hidden and visual 0 is hidden column 2, then
    // visual 1 (column 0) is chosen. qMax guards a title with no sections.
    int column = current.isValid() ? current.column() : -1;
    if (column < 0 || m_title->isSectionHidden(column))
        column = m_title->logicalIndex(0);
    for (int v = 0; column >= 0 && m_title->isSectionHidden(column) && v < m_title->count(); ++v)
        column = m_title->logicalIndex(v);
    // The guard keeps the grid's own currentChanged from moving the dataset back.
    m_syncing = true;
    selectionModel()->setCurrentIndex(m_groupModel->index(shown, qMax(0, column)),
                                      QItemSelectionModel::ClearAndSelect |
                                          QItemSelectionModel::Rows);
    m_syncing = false;
    scrollTo(m_groupModel->index(shown, qMax(0, column)));
}

void TKV_DBGridEh::showDataSetRow()
{
    if (m_dataSet && m_dataSet->Active())
        dataSetMoved(m_dataSet->currentRow());
}

void TKV_DBGridEh::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Group rows map to a negative source row and leave the dataset where it is.
    if (m_syncing || !current.isValid() || !m_dataSet)
        return;
    const int row = m_groupModel->mapRowToSource(current.row());
    if (row < 0 || row == m_dataSet->currentRow())
        return;
    m_syncing = true;
    const bool moved = m_dataSet->setCurrentRow(row);
    m_syncing = false;
    // A refused move (a pending edit that does not post) keeps the dataset's row.
    if (!moved)
        QMetaObject::invokeMethod(
            this, [this] { showDataSetRow(); }, Qt::QueuedConnection);
}

// ---- cell editors ---------------------------------------------------------------------------

QWidget *TKV_DBGridEh::openEditor(QAbstractItemView **view) const
{
    // Looks in the main view first, then in the frozen view only while that is shown. *view
    // receives the view that holds the editor, or the main view when there is none.
    const auto editorOf = [](const QAbstractItemView *v) -> QWidget * {
        const QModelIndex current = v->currentIndex();
        // indexWidget answers the editor open on the cell as well.
        return current.isValid() ? v->indexWidget(current) : nullptr;
    };
    QAbstractItemView *holder = const_cast<TKV_DBGridEh *>(this);
    QWidget *editor = editorOf(this);
    if (!editor && m_frozen && m_frozen->isVisible()) {
        holder = m_frozen;
        editor = editorOf(m_frozen);
    }
    if (view)
        *view = holder;
    return editor;
}

void TKV_DBGridEh::commitOpenEditor()
{
    // Committing writes to the model, which may post the row and fire updateRecord again. The flag
    // keeps that nested call from committing twice.
    if (m_committing)
        return;
    QAbstractItemView *view = nullptr;
    QWidget *editor = openEditor(&view);
    if (!editor)
        return;
    m_committing = true;
    // commitData is a protected slot of the view, so it is reached through the meta-object.
    // DirectConnection runs it before this line returns.
    QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
    m_committing = false;
    // The row is about to be posted: the editor goes now, while the grid still knows its
    // current row (an editor that goes with a reset of the rows hands the focus to a grid
    // without one, which then starts at the first row).
    closeOpenEditor();
}

void TKV_DBGridEh::closeOpenEditor()
{
    QAbstractItemView *view = nullptr;
    QWidget *editor = openEditor(&view);
    if (!editor)
        return;
    // NoHint closes the editor without moving to another cell or opening a new editor.
    QMetaObject::invokeMethod(
        view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
        Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

// ---- geometry and painting ------------------------------------------------------------------

void TKV_DBGridEh::updateGeometries()
{
    // The table view leaves room for the titles alone, also when it is called again while
    // the margins below change: the room over the titles for the grouping panel and under
    // the rows for the footer is given back every time.
    QTableView::updateGeometries();
    // Room over the titles for the grouping panel, and room under the rows for the footer.
    const int top = m_groupPanelVisible ? m_groupPanel->sizeHint().height() : 0;
    const int bottom = m_footerVisible ? m_footer->sizeHint().height() : 0;
    const int titleHeight = m_title->isHidden() ? 0 : m_title->sizeHint().height();
    const QMargins m = viewportMargins();
    // The margins are set only when they differ, because setting them lays the view out again and
    // calls back into this function.
    if (m.top() != titleHeight + top || m.bottom() != bottom)
        setViewportMargins(m.left(), titleHeight + top, m.right(), bottom);
    // The guard stops a nested call from placing the extras while the outer call is still running.
    if (m_inGeometry)
        return;
    m_inGeometry = true;
    layoutExtras();
    m_inGeometry = false;
}

void TKV_DBGridEh::layoutExtras()
{
    const QRect vg = viewport()->geometry();
    const int titleHeight = m_title->isHidden() ? 0 : m_title->sizeHint().height();
    // The title row sits directly above the viewport, inside the top margin.
    m_title->setGeometry(vg.left(), vg.top() - titleHeight, vg.width(), titleHeight);
    if (m_groupPanelVisible) {
        const int h = m_groupPanel->sizeHint().height();
        m_groupPanel->setGeometry(frameWidth(), vg.top() - titleHeight - h,
                                  width() - 2 * frameWidth(), h);
    }
    // QRect::bottom is inclusive, so the footer starts one pixel below the last row pixel.
    if (m_footerVisible)
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(),
                              m_footer->sizeHint().height());
    if (m_frozen && m_frozenCols > 0) {
        // The frozen view covers the title and the rows of the left columns, is never wider than
        // the viewport, follows the main view's vertical scroll and is raised above the rest.
        const int w = qMin(frozenWidth(), vg.width());
        m_frozen->setGeometry(vg.left(), vg.top() - titleHeight, w, vg.height() + titleHeight);
        m_frozen->horizontalHeader()->setFixedHeight(titleHeight);
        m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
        m_frozen->raise();
    }
}

void TKV_DBGridEh::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    layoutExtras();
}

void TKV_DBGridEh::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // A horizontal scroll moves the columns, so the footer repaints to keep the totals under them.
    if (dx != 0 && m_footerVisible)
        m_footer->update();
}

void TKV_DBGridEh::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // Captions start right of the columns that stay in view, which draw their own part.
    PaintGroupRows(this, event, m_frozenCols > 0 ? frozenWidth() : 0, true);
}

void TKV_DBGridEh::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click on a group row only opens or closes the group. The base class never sees it, so the
    // group row does not become current.
    if (index.isValid() && m_groupModel->isGroupRow(index.row())) {
        m_groupModel->toggleExpanded(index.row());
        return;
    }
    QTableView::mousePressEvent(event);
}

void TKV_DBGridEh::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Enter presses the edit button of the current cell.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & Qt::ControlModifier)) {
        const QModelIndex current = currentIndex();
        if (current.isValid()) {
            // Only a cell whose delegate is an edit-button delegate reacts. The signal takes the
            // same path as a click on the button. Other cells pass Ctrl+Enter on to the base
            // class.
            if (auto *d =
                    qobject_cast<TEditButtonDelegate *>(itemDelegateForColumn(current.column()))) {
                Q_EMIT d->editButtonClicked(current);
                return;
            }
        }
    }
    QTableView::keyPressEvent(event);
}

// ---- layout ---------------------------------------------------------------------------------

QStringList TKV_DBGridEh::columnsLayout() const
{
    // "FIELD;position;width;visible;marker" per column, then the grouping.
    QStringList lines;
    // For example, "NAME;0;120;1;up". A hidden column is saved with width 0, because its section
    // reports 0. The lines "#group:CITY,NAME" and "#panel:1" follow the columns.
    for (int c = 0; c < m_columns.size(); ++c) {
        const TSortMarkerEh m = m_title->marker(c);
        lines << QStringLiteral("%1;%2;%3;%4;%5")
                     .arg(m_columns.at(c).FieldName)
                     .arg(m_title->visualIndex(c))
                     .arg(m_title->sectionSize(c))
                     .arg(m_title->isSectionHidden(c) ? 0 : 1)
                     .arg(m == smUpEh     ? QStringLiteral("up")
                          : m == smDownEh ? QStringLiteral("down")
                                          : QString());
    }
    lines << GroupEntry + m_groupFields.join(QLatin1Char(','));
    lines << PanelEntry + (m_groupPanelVisible ? QStringLiteral("1") : QStringLiteral("0"));
    return lines;
}

bool TKV_DBGridEh::restoreColumnsLayout(const QStringList &layout)
{
    struct Saved
    {
        int column;
        int position;
    };
    QList<Saved> order;
    bool any = false;
    // Saved markers replace all current ones.
    m_title->clearMarkers(true);
    for (const QString &line : layout) {
        // The grouping line replaces the grouping without sorting. Its fields are looked up among
        // the current columns, so the columns must be set before a layout is restored.
        if (line.startsWith(GroupEntry)) {
            const QString list = line.mid(GroupEntry.size());
            m_groupFields.clear();
            for (const QString &f : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (columnOf(f) >= 0)
                    m_groupFields << m_columns.at(columnOf(f)).FieldName;
            continue;
        }
        if (line.startsWith(PanelEntry)) {
            setGroupPanelVisible(line.mid(PanelEntry.size()) == QLatin1String("1"));
            continue;
        }
        const QStringList parts = line.split(QLatin1Char(';'));
        // Lines with fewer than five parts are skipped.
        if (parts.size() < 5)
            continue;
        const int c = columnOf(parts.at(0));
        if (c < 0)
            continue; // a column the window no longer has
        any = true;
        order.append({c, parts.at(1).toInt()});
        const int width = parts.at(2).toInt();
        // Width 0, which is how hidden columns are saved, keeps the width that applyColumns gives.
        if (width > 0) {
            m_columns[c].Width = width;
            m_userWidths.insert(c, width);
            m_title->resizeSection(c, width);
        }
        m_columns[c].Visible = parts.at(3) == QLatin1String("1");
        // The flag keeps a column shown again from having its old width recorded as a user width.
        QScopedValueRollback sizing(m_sizing, true);
        m_title->setSectionHidden(c, !m_columns.at(c).Visible);
        const QString marker = parts.at(4);
        if (marker == QLatin1String("up"))
            m_title->setMarker(c, smUpEh, true);
        else if (marker == QLatin1String("down"))
            m_title->setMarker(c, smDownEh, true);
    }
    // Moves are applied in ascending target position. When the saved positions run 0, 1, 2…, each
    // move only pushes sections that are not yet placed to the right. For example, (2,0) then
    // (0,1) puts column 2 first and column 0 second.
    std::sort(order.begin(), order.end(),
              [](const Saved &a, const Saved &b) { return a.position < b.position; });
    m_pendingOrder.clear();
    for (const Saved &s : std::as_const(order))
        m_pendingOrder.append({s.column, s.position});
    // Applied now if the title already has sections. Otherwise the order waits for applyColumns
    // after the dataset opens.
    applyPendingOrder();
    applyGroupColumns();
    updateFrozen();
    // True when at least one saved column line matched a column of this grid.
    return any;
}
