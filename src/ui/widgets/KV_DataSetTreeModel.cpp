/*
 * Builds a parent-child tree over a client dataset's rows and serves it as a Qt item model, with
 * each node numbered as its dataset row. build reads the key and parent fields into nodes,
 * resolves each parent key to a row and breaks cycles; adopt then derives the children lists,
 * sibling positions, key lookup and column fields. The dataset's signals drive updates:
 * aboutToReset and reset bracket a full model reset, while row inserts, removes and changes go
 * through rowChanged and sync, which reset only when the shape differs and otherwise repaint. Each
 * index carries its node number plus one as internal id. Moves edit the parent field and post the
 * row through the dataset.
 */
#include "KV_DataSetTreeModel.h"

#include "KV_ClientDataSet.h"

#include <QMimeData>

const QString TKV_DataSetTreeModel::MimeType = QStringLiteral("application/x-korvel-tree-node");

TKV_DataSetTreeModel::TKV_DataSetTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{}

TKV_DataSetTreeModel::~TKV_DataSetTreeModel() = default;

// Example: QVariant("5") and QVariant(5) both convert and give "5"; "abc" fails the conversion and
// stays "abc"; a null key gives an empty string, which every caller treats as no key.
QString TKV_DataSetTreeModel::keyText(const QVariant &key)
{
    // Keys travel as whole numbers, decimals or texts; "5", 5 and 5.0 name the same node.
    if (!key.isValid() || key.isNull())
        return {};
    bool ok = false;
    const qlonglong n = key.toLongLong(&ok);
    return ok ? QString::number(n) : key.toString();
}

void TKV_DataSetTreeModel::setDataSet(TKV_ClientDataSet *dataSet, const QString &keyField,
                                      const QString &parentField)
{
    // Connections to the previous dataset are cut first, so its signals stop reaching this model.
    for (const QMetaObject::Connection &c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    m_dataSet = dataSet;
    m_keyField = keyField;
    m_parentField = parentField;
    if (dataSet) {
        TKV_ClientDataSet *ds = dataSet;
        // A refetch or a new order gives every row a new place: the tree is read again. The
        // reset begins while the rows are still those the tree was read from.
        m_links << connect(ds, &TKV_ClientDataSet::aboutToReset, this, [this] {
            // m_inReset makes a second announcement before the reset arrives a no-op, so
            // beginResetModel and endResetModel stay paired.
            if (!m_inReset) {
                beginResetModel();
                m_inReset = true;
            }
        });
        m_links << connect(ds, &TKV_ClientDataSet::reset, this, [this] {
            // A reset with no announcement still rebuilds, in a begin/end pair of its own.
            if (!m_inReset) {
                resetAll();
                return;
            }
            adopt(build());
            m_inReset = false;
            endResetModel();
        });
        // Inserts and removes shift row numbers, which are node numbers, so the whole shape is
        // compared again.
        m_links << connect(ds, &TKV_ClientDataSet::rowInserted, this, [this] { sync(); });
        m_links << connect(ds, &TKV_ClientDataSet::rowRemoved, this, [this] { sync(); });
        m_links << connect(ds, &TKV_ClientDataSet::rowChanged, this,
                           [this](int row) { rowChanged(row); });
        // A value typed into the row being edited: only its key or parent moves nodes.
        m_links << connect(ds, &TKV_ClientDataSet::fieldChanged, this, [this](KvField *field) {
            if (field && m_dataSet)
                rowChanged(m_dataSet->currentRow());
        });
        m_links << connect(ds, &QObject::destroyed, this, [this] {
            // The nodes, roots, key lookup and cached field pointers are emptied, so no index or
            // column refers to the dataset any more.
            beginResetModel();
            m_nodes.clear();
            m_roots.clear();
            m_byKey.clear();
            m_fields.clear();
            endResetModel();
        });
    }
    // Always ends in a full reset; with a null dataset build yields no nodes and the model is
    // empty.
    resetAll();
}

void TKV_DataSetTreeModel::setColumns(const QList<TTreeColumn> &columns)
{
    m_columns = columns;
    // New columns change the column count and the cached fields, which needs a reset.
    resetAll();
}

void TKV_DataSetTreeModel::setNoteField(const QString &fieldName)
{
    m_noteField = fieldName;
    // Only note texts change, so every row is repainted without a reset.
    changedAll();
}

KvField *TKV_DataSetTreeModel::fieldAt(int column) const
{
    // m_fields is filled by adopt from the columns; an out-of-range column or a field not found
    // gives null.
    return column >= 0 && column < m_fields.size() ? m_fields[column] : nullptr;
}

std::vector<TKV_DataSetTreeModel::Node> TKV_DataSetTreeModel::build() const
{
    std::vector<Node> nodes;
    // An inactive dataset yields no nodes.
    if (!m_dataSet || !m_dataSet->Active())
        return nodes;
    const KvField *key = m_dataSet->FindField(m_keyField);
    const KvField *parent = m_dataSet->FindField(m_parentField);
    const int count = m_dataSet->RecordCount();
    // Node i is dataset row i; the tree never reorders rows, so siblings keep the dataset's order.
    nodes.resize(size_t(count));
    QHash<QString, int> byKey;
    for (int row = 0; row < count; ++row) {
        Node &n = nodes[size_t(row)];
        n.value = key ? key->valueAt(row) : QVariant();
        n.key = keyText(n.value);
        // With duplicate keys the first row wins the lookup; later rows with that key still get a
        // parent but never receive children.
        if (!n.key.isEmpty() && !byKey.contains(n.key))
            byKey.insert(n.key, row);
    }
    for (int row = 0; row < count; ++row) {
        const QString p = parent ? keyText(parent->valueAt(row)) : QString();
        const int found = p.isEmpty() ? -1 : byKey.value(p, -1);
        // A parent key that is empty or unknown makes a root, and so does a row naming itself.
        nodes[size_t(row)].parent = found == row ? -1 : found;
    }
    // A chain of parents that closes on itself would hang no node under a root: the row at
    // which the walk meets its own path becomes a root.
    std::vector<char> state(size_t(count), 0); // 0 not seen, 1 on the path, 2 placed
    std::vector<int> path;
    for (int row = 0; row < count; ++row) {
        path.clear();
        int at = row;
        // Example: row 0 names row 1 as parent, row 1 names row 2, row 2 names row 0. From row 0
        // the walk marks 0, 1 and 2, then meets 0 still on the path, so row 2 becomes a root with
        // child 1, whose child is 0. A walk that stops on a placed row only joins a finished
        // chain, and each row is walked once.
        while (at >= 0 && state[size_t(at)] == 0) {
            state[size_t(at)] = 1;
            path.push_back(at);
            at = nodes[size_t(at)].parent;
        }
        if (at >= 0 && state[size_t(at)] == 1)
            nodes[size_t(path.back())].parent = -1;
        for (int p : path)
            state[size_t(p)] = 2;
    }
    return nodes;
}

QList<KvField *> TKV_DataSetTreeModel::columnFields() const
{
    QList<KvField *> fields;
    for (const TTreeColumn &c : std::as_const(m_columns))
        fields << (m_dataSet ? m_dataSet->FindField(c.FieldName) : nullptr);
    return fields;
}

void TKV_DataSetTreeModel::sync(int changedRow)
{
    if (m_inReset)
        return; // read when the reset ends
    std::vector<Node> fresh = build();
    // Equal when the row count, every key, every parent and the resolved column fields all match.
    bool same = fresh.size() == m_nodes.size() && columnFields() == m_fields;
    for (size_t i = 0; same && i < fresh.size(); ++i)
        same = fresh[i].key == m_nodes[i].key && fresh[i].parent == m_nodes[i].parent;
    if (!same) {
        beginResetModel();
        adopt(std::move(fresh));
        endResetModel();
    } else if (changedRow >= 0 && changedRow < int(m_nodes.size()) && !m_columns.isEmpty()) {
        Q_EMIT dataChanged(indexOfNode(changedRow, 0),
                           indexOfNode(changedRow, int(m_columns.size()) - 1));
    } else {
        changedAll();
    }
}

void TKV_DataSetTreeModel::rowChanged(int row)
{
    if (m_inReset || !m_dataSet)
        return;
    // A row beyond the nodes or a changed row count means the shape may differ, so sync makes the
    // full comparison.
    if (row < 0 || row >= int(m_nodes.size()) ||
        m_nodes.size() != size_t(m_dataSet->RecordCount())) {
        sync(row);
        return;
    }
    // The same key and the same parent: the shape stays, only the row is painted again.
    const KvField *key = m_dataSet->FindField(m_keyField);
    const KvField *parent = m_dataSet->FindField(m_parentField);
    const Node &n = m_nodes[size_t(row)];
    const QString parentKey = parent ? keyText(parent->valueAt(row)) : QString();
    // Resolves the new parent through the current key lookup, as build does, so it can be compared
    // with the stored parent.
    int parentNode = parentKey.isEmpty() ? -1 : m_byKey.value(parentKey, -1);
    if (parentNode == row)
        parentNode = -1;
    // A missing key field, a changed key or a changed parent all go through sync, which decides on
    // a reset.
    if (!key || keyText(key->valueAt(row)) != n.key || parentNode != n.parent) {
        sync(row);
        return;
    }
    if (!m_columns.isEmpty())
        Q_EMIT dataChanged(indexOfNode(row, 0), indexOfNode(row, int(m_columns.size()) - 1));
}

void TKV_DataSetTreeModel::resetAll()
{
    beginResetModel();
    adopt(build());
    endResetModel();
}

void TKV_DataSetTreeModel::adopt(std::vector<Node> fresh)
{
    // Column fields are resolved again here, so every reset also picks up fields that appeared or
    // vanished.
    m_fields = columnFields();
    m_nodes = std::move(fresh);
    m_roots.clear();
    m_byKey.clear();
    for (int row = 0; row < int(m_nodes.size()); ++row) {
        Node &n = m_nodes[size_t(row)];
        // Children are appended in row order, so position is the index among siblings; e.g. a
        // parent whose children are rows 4 and 9 gives row 4 position 0 and row 9 position 1.
        if (!n.key.isEmpty() && !m_byKey.contains(n.key))
            m_byKey.insert(n.key, row);
        // build leaves each parent at -1 or a valid row, and fresh nodes start with no children,
        // so each list is built from empty.
        std::vector<int> &siblings = n.parent < 0 ? m_roots : m_nodes[size_t(n.parent)].children;
        n.position = int(siblings.size());
        siblings.push_back(row);
    }
}

void TKV_DataSetTreeModel::changedAll()
{
    const int last = int(m_columns.size()) - 1;
    // No columns means no cells to repaint.
    if (last < 0)
        return;
    // One dataChanged per sibling range, because a range must share one parent: the roots first,
    // then the children of each node.
    if (!m_roots.empty())
        Q_EMIT dataChanged(indexOfNode(m_roots.front(), 0), indexOfNode(m_roots.back(), last));
    for (const Node &n : m_nodes) {
        if (!n.children.empty())
            Q_EMIT dataChanged(indexOfNode(n.children.front(), 0),
                               indexOfNode(n.children.back(), last));
    }
}

int TKV_DataSetTreeModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    // Internal ids are node plus 1; id 0, an index of another model, or an id beyond the nodes
    // after they shrank gives -1.
    const int node = int(index.internalId()) - 1;
    return node >= 0 && node < int(m_nodes.size()) ? node : -1;
}

int TKV_DataSetTreeModel::nodeOfKey(const QVariant &key) const
{
    const QString text = keyText(key);
    // Keys are compared by keyText, so 5 and "5" find the same node; a null key never matches.
    return text.isEmpty() ? -1 : m_byKey.value(text, -1);
}

QModelIndex TKV_DataSetTreeModel::indexOfNode(int node, int column) const
{
    if (node < 0 || node >= int(m_nodes.size()))
        return {};
    // The index's row is the node's position among its siblings, not its dataset row.
    return createIndex(m_nodes[size_t(node)].position, column, quintptr(node + 1));
}

QModelIndex TKV_DataSetTreeModel::indexOfRow(int dataSetRow, int column) const
{
    return indexOfNode(dataSetRow, column);
}

int TKV_DataSetTreeModel::rowOf(const QModelIndex &index) const
{
    return nodeOf(index);
}

QModelIndex TKV_DataSetTreeModel::indexOfKey(const QVariant &key) const
{
    return indexOfNode(nodeOfKey(key), 0);
}

QVariant TKV_DataSetTreeModel::keyOf(const QModelIndex &index) const
{
    const int node = nodeOf(index);
    return node >= 0 ? m_nodes[size_t(node)].value : QVariant();
}

QVariant TKV_DataSetTreeModel::parentKeyOf(const QModelIndex &index) const
{
    const int node = nodeOf(index);
    // A root's parent -1 gives an invalid index and so a null key.
    return node >= 0 ? keyOf(indexOfNode(m_nodes[size_t(node)].parent, 0)) : QVariant();
}

int TKV_DataSetTreeModel::depth(const QModelIndex &index) const
{
    // Starts at -1 so a root, after one step, yields 0; an invalid index stays -1.
    int level = -1;
    for (int node = nodeOf(index); node >= 0; node = m_nodes[size_t(node)].parent)
        ++level;
    return level;
}

bool TKV_DataSetTreeModel::isAncestor(const QVariant &ancestorKey, const QVariant &key) const
{
    const int ancestor = nodeOfKey(ancestorKey);
    const int node = nodeOfKey(key);
    if (ancestor < 0 || node < 0)
        return false;
    // Walks up from the node's parent; build broke every cycle, so the walk ends at a root.
    for (int at = m_nodes[size_t(node)].parent; at >= 0; at = m_nodes[size_t(at)].parent) {
        if (at == ancestor)
            return true;
    }
    return false;
}

bool TKV_DataSetTreeModel::editable() const
{
    return m_dataSet && m_dataSet->Active() && m_dataSet->CanModify();
}

bool TKV_DataSetTreeModel::canMove(const QVariant &key, const QVariant &newParent) const
{
    const int node = nodeOfKey(key);
    if (!editable() || node < 0)
        return false;
    // An empty new parent means making the node a root, which needs no ancestor check.
    if (!keyText(newParent).isEmpty()) {
        const int parent = nodeOfKey(newParent);
        // The new parent must be listed and must not be the node or lie under it.
        if (parent < 0 || parent == node || isAncestor(key, newParent))
            return false;
    }
    // The acceptMove rule, when set, is asked last and only for moves the tree itself allows.
    return !acceptMove || acceptMove(key, newParent);
}

bool TKV_DataSetTreeModel::moveNode(const QVariant &key, const QVariant &newParent)
{
    if (!canMove(key, newParent))
        return false;
    TKV_ClientDataSet *ds = m_dataSet;
    const QString wanted = keyText(newParent);
    if (keyText(ds->Lookup(m_keyField, key, m_parentField)) == wanted)
        return true;
    // Each of the three steps must succeed before the parent field is touched; a failure returns
    // with the row unedited.
    if (!ds->CheckBrowseMode() || !ds->Locate(m_keyField, key) || !ds->Edit())
        return false;
    KvField *parent = ds->FindField(m_parentField);
    // An empty wanted key stores null, so the row becomes a root; otherwise the key is stored as
    // passed.
    if (!parent || !parent->setValue(wanted.isEmpty() ? QVariant() : newParent)) {
        ds->Cancel();
        return false;
    }
    // A failed post is cancelled, so the row keeps its previous parent.
    if (!ds->Post()) {
        ds->Cancel();
        return false;
    }
    // A refused save is undone by the list's rules: the row keeps its old parent.
    return keyText(ds->Lookup(m_keyField, key, m_parentField)) == wanted;
}

// ---- the item model ---------------------------------------------------------------------

QModelIndex TKV_DataSetTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= int(m_columns.size()) || row < 0)
        return {};
    // A valid parent index that names no node yields no child.
    const int p = nodeOf(parent);
    if (parent.isValid() && p < 0)
        return {};
    const std::vector<int> &siblings = p < 0 ? m_roots : m_nodes[size_t(p)].children;
    if (row >= int(siblings.size()))
        return {};
    // The internal id is the node number plus 1, which nodeOf takes back apart.
    return createIndex(row, column, quintptr(siblings[size_t(row)] + 1));
}

QModelIndex TKV_DataSetTreeModel::parent(const QModelIndex &child) const
{
    const int node = nodeOf(child);
    return node < 0 ? QModelIndex() : indexOfNode(m_nodes[size_t(node)].parent, 0);
}

int TKV_DataSetTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_roots.size());
    // Only column-0 indexes have children.
    if (parent.column() != 0)
        return 0;
    const int node = nodeOf(parent);
    return node < 0 ? 0 : int(m_nodes[size_t(node)].children.size());
}

int TKV_DataSetTreeModel::columnCount(const QModelIndex &) const
{
    return int(m_columns.size());
}

bool TKV_DataSetTreeModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant TKV_DataSetTreeModel::data(const QModelIndex &index, int role) const
{
    const int node = nodeOf(index);
    // Guards reads while the nodes lag behind a dataset whose row count has changed.
    if (node < 0 || !m_dataSet || node >= m_dataSet->RecordCount())
        return {};
    const KvField *field = fieldAt(index.column());
    const KvField *note = m_noteField.isEmpty() ? nullptr : m_dataSet->FindField(m_noteField);
    switch (role) {
    case Qt::DisplayRole:
        return field ? field->displayTextAt(node) : QVariant();
    case Qt::EditRole: {
        const QVariant v = field ? field->valueAt(node) : QVariant();
        // A null field value reaches editors as an invalid QVariant.
        return v.isNull() ? QVariant() : v;
    }
    case Qt::TextAlignmentRole:
        return field ? QVariant::fromValue(field->alignment()) : QVariant();
    case FieldNameRole:
        return field ? field->FieldName() : QVariant();
    case KeyRole:
        return keyOf(index);
    case NoteRole:
        // The note is trimmed, so a note of only spaces draws no line in the delegate.
        return note ? note->displayTextAt(node).trimmed() : QString();
    case DataSetRowRole:
        return node;
    default:
        return {};
    }
}

QVariant TKV_DataSetTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return {};
    const TTreeColumn &c = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        if (!c.Title.isEmpty())
            return c.Title;
        // The title first, then the field's label, then the bare field name when the field is not
        // found.
        return fieldAt(section) ? fieldAt(section)->Label() : c.FieldName;
    case Qt::ToolTipRole:
        return c.Hint.isEmpty() ? QVariant() : QVariant(c.Hint);
    case FieldNameRole:
        return c.FieldName;
    default:
        return {};
    }
}

Qt::ItemFlags TKV_DataSetTreeModel::flags(const QModelIndex &index) const
{
    // Drag and drop need both the drag setting and a modifiable dataset; the invalid index accepts
    // drops so a node dropped on empty space becomes a root.
    const bool moves = m_dragMoves && editable();
    if (!index.isValid())
        return moves ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (moves)
        result |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    const KvField *field = fieldAt(index.column());
    if (!field || !editable() || field->ReadOnly || field->FieldKind() == KvFieldKind::Calculated)
        return result;
    const KvDataSetState state = m_dataSet->State();
    const bool editingThisRow =
        (state == KvDataSetState::Edit || state == KvDataSetState::Insert) &&
        nodeOf(index) == m_dataSet->currentRow();
    // On rows not being edited, only AutoEdit makes cells editable; setData then starts the edit.
    if (editingThisRow || m_dataSet->AutoEdit())
        result |= Qt::ItemIsEditable;
    return result;
}

bool TKV_DataSetTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    KvField *field = fieldAt(index.column());
    const int node = nodeOf(index);
    if (role != Qt::EditRole || !field || node < 0 || !(flags(index) & Qt::ItemIsEditable))
        return false;
    TKV_ClientDataSet *ds = m_dataSet;
    // Editing another row first makes it the dataset's current row; a refused move returns false.
    if (node != ds->currentRow() && !ds->setCurrentRow(node))
        return false;
    const KvDataSetState state = ds->State();
    if (state != KvDataSetState::Edit && state != KvDataSetState::Insert) {
        // A row not in Edit or Insert state is put into edit only when AutoEdit allows it.
        if (!ds->AutoEdit() || !ds->Edit())
            return false;
    }
    return field->setValue(value);
}

Qt::DropActions TKV_DataSetTreeModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions TKV_DataSetTreeModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList TKV_DataSetTreeModel::mimeTypes() const
{
    return {MimeType};
}

QMimeData *TKV_DataSetTreeModel::mimeData(const QModelIndexList &indexes) const
{
    // Only the first index with a non-empty key is used, so one node is dragged at a time and
    // nodes with null keys cannot be dragged.
    for (const QModelIndex &index : indexes) {
        const int node = nodeOf(index);
        if (node < 0 || m_nodes[size_t(node)].key.isEmpty())
            continue;
        auto *data = new QMimeData;
        data->setData(MimeType, m_nodes[size_t(node)].key.toUtf8());
        return data;
    }
    return nullptr;
}

QVariant TKV_DataSetTreeModel::keyFromMime(const QMimeData *data) const
{
    if (!data || !data->hasFormat(MimeType))
        return {};
    // The text is looked up in m_byKey, so a key no longer listed gives a null QVariant and the
    // drop is refused.
    return keyOf(indexOfNode(m_byKey.value(QString::fromUtf8(data->data(MimeType)), -1), 0));
}

bool TKV_DataSetTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                           const QModelIndex &parent) const
{
    if (!m_dragMoves || action != Qt::MoveAction)
        return false;
    const QVariant key = keyFromMime(data);
    // A drop on no node passes a null parent, meaning a root; the drop's row and column are
    // ignored.
    return !key.isNull() && canMove(key, parent.isValid() ? keyOf(parent) : QVariant());
}

bool TKV_DataSetTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row,
                                        int column, const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // The move runs through the dataset; any change to the model's shape arrives through the
    // dataset's signals.
    return moveNode(keyFromMime(data), parent.isValid() ? keyOf(parent) : QVariant());
}
