/*
 * Exposes a client dataset as a Qt table model. Rows are read straight from the dataset by row
 * number, and the columns are a list of field pointers rebuilt on every reset. The dataset's
 * signals are forwarded into the model's reset, insert and remove brackets and into dataChanged,
 * so that views stay in step. A bound selection model and the dataset's current row follow each
 * other both ways, with m_syncing set around each move the model makes itself so that the echo
 * from the other side is ignored. Edits go through the dataset's current row and edit states,
 * never straight into storage.
 */
#include "KV_DataSetModel.h"

#include "KV_ClientDataSet.h"

#include <QItemSelectionModel>

TKV_DataSetModel::TKV_DataSetModel(TKV_ClientDataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

void TKV_DataSetModel::setDataSet(TKV_ClientDataSet *dataSet)
{
    // The reset begins before the old connections are dropped and the columns rebuilt, so a view
    // never sees m_fields out of step with the dataset.
    beginResetModel();
    // Drops every connection from the old dataset to this model, the lambdas included, so a
    // replaced dataset's signals no longer reach it.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    rebuildColumns();
    if (m_dataSet)
        connectDataSet();
    endResetModel();
}

void TKV_DataSetModel::connectDataSet()
{
    TKV_ClientDataSet *ds = m_dataSet;
    // The columns are re-read on reset because the dataset's fields may change when it reopens.
    connect(ds, &TKV_ClientDataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(ds, &TKV_ClientDataSet::reset, this, [this] {
        rebuildColumns();
        endResetModel();
        // A reset leaves the view without a current index, so the dataset's row is selected again
        // in column 0; m_syncing keeps the selection's echo from calling setCurrentRow on the
        // dataset.
        if (m_selection && m_dataSet) {
            const int row = m_dataSet->currentRow();
            m_syncing = true;
            if (row >= 0)
                m_selection->setCurrentIndex(index(row, 0), QItemSelectionModel::ClearAndSelect);
            m_syncing = false;
        }
    });
    // Inserts and removals come one row at a time; each about-to signal must be followed by its
    // done signal for Qt's begin and end calls to balance.
    connect(ds, &TKV_ClientDataSet::aboutToInsertRow, this,
            [this](int row) { beginInsertRows({}, row, row); });
    connect(ds, &TKV_ClientDataSet::rowInserted, this, [this] { endInsertRows(); });
    connect(ds, &TKV_ClientDataSet::aboutToRemoveRow, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(ds, &TKV_ClientDataSet::rowRemoved, this, [this] { endRemoveRows(); });
    // A negative row means every row changed; a row past the end is ignored, and an empty model
    // emits nothing because its indexes would be invalid. Example: with 3 columns, row 5 gives
    // index(5, 0) to index(5, 2).
    connect(ds, &TKV_ClientDataSet::rowChanged, this, [this](int row) {
        const int columns = columnCount();
        const int rows = rowCount();
        if (columns == 0 || rows == 0)
            return;
        if (row < 0)
            Q_EMIT dataChanged(index(0, 0), index(rows - 1, columns - 1));
        else if (row < rows)
            Q_EMIT dataChanged(index(row, 0), index(row, columns - 1));
    });
    // The view's current column is kept and clamped to the last column; qMax with 0 covers an
    // invalid current index (column -1) and a model with no columns. The model's own signal is
    // emitted even when no selection model is bound.
    connect(ds, &TKV_ClientDataSet::currentChanged, this, [this](int row) {
        if (m_selection && !m_syncing) {
            m_syncing = true;
            const int column = qMax(m_selection->currentIndex().column(), 0);
            if (row >= 0 && row < rowCount())
                m_selection->setCurrentIndex(index(row, qMin(column, qMax(columnCount() - 1, 0))),
                                             QItemSelectionModel::ClearAndSelect);
            m_syncing = false;
        }
        Q_EMIT currentRowChanged(row);
    });
    // When the dataset goes away the model is reset with no columns left.
    connect(ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_fields.clear();
        endResetModel();
    });
}

void TKV_DataSetModel::setColumns(const QStringList &fieldNames)
{
    // A full reset, since the number of columns may change.
    beginResetModel();
    m_columnNames = fieldNames;
    rebuildColumns();
    endResetModel();
}

void TKV_DataSetModel::rebuildColumns()
{
    // With no names asked for, every visible field is taken in the dataset's order; otherwise the
    // listed order is kept, names without a field are skipped and repeated names give repeated
    // columns.
    m_fields.clear();
    if (!m_dataSet)
        return;
    if (m_columnNames.isEmpty()) {
        for (KvField *field : m_dataSet->Fields()) {
            if (field->Visible)
                m_fields << field;
        }
        return;
    }
    for (const QString &name : std::as_const(m_columnNames)) {
        if (KvField *field = m_dataSet->FindField(name))
            m_fields << field;
    }
}

KvField *TKV_DataSetModel::fieldAt(int column) const
{
    // Out of range, including column -1 of an invalid index, gives nullptr; data, flags and
    // setData rely on this.
    return column >= 0 && column < m_fields.size() ? m_fields[column] : nullptr;
}

int TKV_DataSetModel::columnOf(const QString &fieldName) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        // Compared without case; the first match wins.
        if (m_fields[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TKV_DataSetModel::currentRow() const
{
    return m_dataSet ? m_dataSet->currentRow() : -1;
}

bool TKV_DataSetModel::setCurrentRow(int row)
{
    // False when there is no dataset or the dataset refuses the move.
    return m_dataSet && m_dataSet->setCurrentRow(row);
}

void TKV_DataSetModel::bindSelectionModel(QItemSelectionModel *selection)
{
    // Only one selection model is bound at a time.
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Moves the model made itself, and a cleared current index, are not passed on to
                // the dataset.
                if (m_syncing || !m_dataSet || !current.isValid())
                    return;
                m_syncing = true;
                // On a refused move the column the user chose is kept while the row goes back to
                // the dataset's row.
                if (!m_dataSet->setCurrentRow(current.row())) {
                    // The move was refused (a post failed): the view follows the dataset.
                    const int row = m_dataSet->currentRow();
                    if (row >= 0 && row < rowCount())
                        m_selection->setCurrentIndex(index(row, current.column()),
                                                     QItemSelectionModel::ClearAndSelect);
                }
                m_syncing = false;
            });
    // The view starts on the dataset's current row, in column 0.
    const int row = currentRow();
    if (row >= 0 && row < rowCount()) {
        m_syncing = true;
        selection->setCurrentIndex(index(row, 0), QItemSelectionModel::ClearAndSelect);
        m_syncing = false;
    }
}

int TKV_DataSetModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no item has children.
    if (parent.isValid() || !m_dataSet)
        return 0;
    return m_dataSet->RecordCount();
}

int TKV_DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TKV_DataSetModel::data(const QModelIndex &index, int role) const
{
    KvField *field = fieldAt(index.column());
    // A row past the record count gives an empty value, which covers indexes left from before a
    // removal.
    if (!field || !m_dataSet || index.row() >= m_dataSet->RecordCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return field->displayTextAt(index.row());
    case Qt::EditRole: {
        const QVariant v = field->valueAt(index.row());
        // A null is handed to editors as an invalid QVariant rather than a typed null.
        return v.isNull() ? QVariant() : v;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(field->alignment());
    case FieldNameRole:
        return field->FieldName();
    case IsCurrentRowRole:
        return index.row() == m_dataSet->currentRow();
    case IsNullRole:
        return field->valueAt(index.row()).isNull();
    default:
        return {};
    }
}

QVariant TKV_DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers count from 1: row 0 shows 1.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    KvField *field = fieldAt(section);
    if (!field)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return field->Label();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(field->alignment());
    case FieldNameRole:
        return field->FieldName();
    default:
        return {};
    }
}

Qt::ItemFlags TKV_DataSetModel::flags(const QModelIndex &index) const
{
    // Every cell is enabled and selectable; it is editable only when the dataset can be modified,
    // the field is neither ReadOnly nor Calculated, and either this row is the one being edited or
    // inserted, or AutoEdit is on (then any row, since setData moves to it first).
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    KvField *field = fieldAt(index.column());
    if (!field || !m_dataSet || !m_dataSet->CanModify() || field->ReadOnly ||
        field->FieldKind() == KvFieldKind::Calculated)
        return result;
    const KvDataSetState state = m_dataSet->State();
    const bool editingThisRow =
        (state == KvDataSetState::Edit || state == KvDataSetState::Insert) &&
        index.row() == m_dataSet->currentRow();
    if (editingThisRow || m_dataSet->AutoEdit())
        result |= Qt::ItemIsEditable;
    return result;
}

bool TKV_DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    KvField *field = fieldAt(index.column());
    if (role != Qt::EditRole || !field || !m_dataSet || !m_dataSet->Active() ||
        !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The dataset moves to the row first; when it refuses, nothing is written.
    if (index.row() != m_dataSet->currentRow() && !m_dataSet->setCurrentRow(index.row()))
        return false;
    const KvDataSetState state = m_dataSet->State();
    // Outside Edit or Insert an edit is started only with AutoEdit on, and a failed Edit ends
    // here.
    if (state != KvDataSetState::Edit && state != KvDataSetState::Insert) {
        if (!m_dataSet->AutoEdit() || !m_dataSet->Edit())
            return false;
    }
    // The field's own answer tells the view whether the value was taken.
    return field->setValue(value);
}
