/*
 * Turns a flat source table into the rows a grouped grid shows by keeping a list of entries, each
 * either a source row or a group heading. rebuild recreates the list in full whenever the
 * grouping, the collapse state or the source's shape changes. Collapsed groups are remembered as
 * keys made from their values joined with KeySeparator, so a group stays collapsed across rebuilds
 * as long as those values still occur. Without grouping columns the entry list is empty and every
 * mapping is the identity. Every change to the grouping or collapse state goes through a model
 * reset, so views need no row-level bookkeeping for them.
 */
#include "KV_GridGroupModel.h"

#include <QSet>

namespace {
// Joins the values of nested levels into one key, so a group is known by its own value together
// with those of all groups around it.
const QChar KeySeparator(0x1F);
}

TKV_GridGroupModel::TKV_GridGroupModel(QObject *parent)
    : QAbstractProxyModel(parent)
{}

void TKV_GridGroupModel::setSourceModel(QAbstractItemModel *source)
{
    // The reset opens before the old connections are dropped and closes only after rebuild, so
    // views never see the new source alongside entries built for the old one.
    beginResetModel();
    for (const auto &c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // Without grouping, shape changes pass through one to one; with grouping they
        // rebuild the group rows.
        m_links << connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                           [this] { beginResetModel(); })
                << connect(source, &QAbstractItemModel::modelReset, this,
                           [this] {
                               rebuild();
                               endResetModel();
                           })
                << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                           [this] { beginResetModel(); })
                << connect(source, &QAbstractItemModel::layoutChanged, this,
                           [this] {
                               rebuild();
                               endResetModel();
                           })
                << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                           [this](const QModelIndex &, int first, int last) {
                               if (grouped())
                                   beginResetModel();
                               else
                                   beginInsertRows({}, first, last);
                           })
                << connect(source, &QAbstractItemModel::rowsInserted, this,
                           [this] {
                               if (grouped()) {
                                   rebuild();
                                   endResetModel();
                               } else {
                                   endInsertRows();
                               }
                           })
                << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                           [this](const QModelIndex &, int first, int last) {
                               if (grouped())
                                   beginResetModel();
                               else
                                   beginRemoveRows({}, first, last);
                           })
                << connect(source, &QAbstractItemModel::rowsRemoved, this,
                           [this] {
                               if (grouped()) {
                                   rebuild();
                                   endResetModel();
                               } else {
                                   endRemoveRows();
                               }
                           })
                << connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this,
                           [this] { beginResetModel(); })
                << connect(source, &QAbstractItemModel::columnsInserted, this,
                           [this] {
                               rebuild();
                               endResetModel();
                           })
                << connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
                           [this] { beginResetModel(); })
                << connect(source, &QAbstractItemModel::columnsRemoved, this,
                           [this] {
                               rebuild();
                               endResetModel();
                           })
                << connect(source, &QAbstractItemModel::headerDataChanged, this,
                           &QAbstractItemModel::headerDataChanged)
                << connect(source, &QAbstractItemModel::dataChanged, this,
                           &TKV_GridGroupModel::sourceDataChanged);
    }
    // Runs with or without a source; with none, rebuild leaves the entries empty and rowCount
    // reports 0.
    rebuild();
    endResetModel();
}

void TKV_GridGroupModel::setGroupColumns(const QList<int> &columns)
{
    // An equal list changes nothing, so the collapse state is kept.
    if (columns == m_groupColumns)
        return;
    beginResetModel();
    m_groupColumns = columns;
    // Collapse keys hold values of the old grouping columns and would name other groups under new
    // ones.
    m_collapsed.clear();
    rebuild();
    endResetModel();
}

void TKV_GridGroupModel::resetAndRebuild()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

QString TKV_GridGroupModel::groupValue(int sourceRow, int level) const
{
    // Groups compare display text, so two values that display alike share a group.
    const QModelIndex i = sourceModel()->index(sourceRow, m_groupColumns.at(level));
    return i.data(Qt::DisplayRole).toString();
}

void TKV_GridGroupModel::rebuild()
{
    // Cleared first, so without grouping or without a source both vectors are empty and the row
    // mappings fall back to the source's own rows.
    m_entries.clear();
    m_sourceToRow.clear();
    if (!grouped() || !sourceModel())
        return;
    const int rows = sourceModel()->rowCount();
    const int levels = m_groupColumns.size();
    // The extra 16 leaves room for some group entries; more group rows only make the vector grow.
    m_entries.reserve(size_t(rows) + 16);
    m_sourceToRow.assign(size_t(rows), -1);

    // The group entry open at each level (-1 inside a collapsed group), the values of the
    // open groups, and the outermost collapsed level among them (levels: none).
    std::vector<int> open(size_t(levels), -1);
    QStringList current(levels);
    int collapsedLevel = levels;
    for (int r = 0; r < rows; ++r) {
        QStringList values(levels);
        for (int l = 0; l < levels; ++l)
            values[l] = groupValue(r, l);
        // changedFrom is the outermost level whose value differs from the previous row, 0 on the
        // first row, and every level inside it starts a new group too. Example with two grouping
        // columns: rows (A,x),(A,x),(A,y),(B,y) give changedFrom 0, none, 1, 0.
        int changedFrom = levels;
        for (int l = 0; l < levels; ++l) {
            if (r == 0 || values[l] != current[l]) {
                changedFrom = l;
                break;
            }
        }
        if (changedFrom < levels) {
            // Leaving the collapsed group, or a group around it, ends the hiding; a change only
            // inside the collapsed group keeps it.
            if (collapsedLevel >= changedFrom)
                collapsedLevel = levels;
            for (int l = changedFrom; l < levels; ++l) {
                current[l] = values[l];
                // Groups nested in a collapsed group get no entry, and open -1 keeps their rows
                // from being counted for them.
                if (l > collapsedLevel) {
                    open[size_t(l)] = -1;
                    continue;
                }
                Entry e;
                e.level = l;
                e.first = r;
                open[size_t(l)] = int(m_entries.size());
                m_entries.push_back(e);
                const QString key = QStringList(values.mid(0, l + 1)).join(KeySeparator);
                // Only the outermost collapsed group is tracked: its own heading is still emitted,
                // but every deeper group and row after it stays hidden until a value at its level
                // or above changes.
                if (collapsedLevel == levels && m_collapsed.contains(key))
                    collapsedLevel = l;
            }
        }
        // Every open heading counts the row even when the row itself is hidden, so a collapsed
        // group still shows how many rows it holds.
        for (int l = 0; l < levels; ++l)
            if (open[size_t(l)] >= 0)
                ++m_entries[size_t(open[size_t(l)])].count;
        // Example with one grouping column, values A,A,B and nothing collapsed: the entries are
        // A(count 2), row 0, row 1, B(count 1), row 2, and m_sourceToRow is 1,2,4. With A
        // collapsed the entries are A(count 2), B(count 1), row 2, and m_sourceToRow is -1,-1,2.
        if (collapsedLevel == levels) {
            m_sourceToRow[size_t(r)] = int(m_entries.size());
            Entry e;
            e.sourceRow = r;
            m_entries.push_back(e);
        }
    }
}

bool TKV_GridGroupModel::isGroupRow(int row) const
{
    // Without grouping the entry vector is empty, so no row is a group row.
    return grouped() && row >= 0 && row < int(m_entries.size()) &&
           m_entries[size_t(row)].level >= 0;
}

int TKV_GridGroupModel::groupLevel(int row) const
{
    return isGroupRow(row) ? m_entries[size_t(row)].level : -1;
}

void TKV_GridGroupModel::setExpanded(int row, bool expanded)
{
    if (!isGroupRow(row))
        return;
    const Entry &e = m_entries[size_t(row)];
    QStringList values;
    // The key is rebuilt from the group's first source row, which holds the group's values at
    // every level down to its own.
    for (int l = 0; l <= e.level; ++l)
        values << groupValue(e.first, l);
    const QString key = values.join(KeySeparator);
    // Already in the requested state, so there is no reset.
    if (expanded == !m_collapsed.contains(key))
        return;
    if (expanded)
        m_collapsed.remove(key);
    else
        m_collapsed.insert(key);
    resetAndRebuild();
}

void TKV_GridGroupModel::toggleExpanded(int row)
{
    // On a row that is not a group row this reads the source's data, but setExpanded then returns
    // without effect.
    setExpanded(row, !data(index(row, 0), GroupExpandedRole).toBool());
}

void TKV_GridGroupModel::expandAll()
{
    if (m_collapsed.isEmpty())
        return;
    m_collapsed.clear();
    resetAndRebuild();
}

void TKV_GridGroupModel::revealSourceRow(int sourceRow)
{
    // Nothing can hide the row when nothing is collapsed.
    if (!grouped() || m_collapsed.isEmpty())
        return;
    QStringList values;
    bool changed = false;
    for (int l = 0; l < m_groupColumns.size(); ++l) {
        values << groupValue(sourceRow, l);
        // Every prefix is tried, because a collapsed group at any level may hide the row; the ||
        // keeps earlier removals counted. Example: a row with values A,x removes the keys for A
        // and for A,x where present.
        changed = m_collapsed.remove(values.join(KeySeparator)) || changed;
    }
    if (changed)
        resetAndRebuild();
}

int TKV_GridGroupModel::mapRowFromSource(int sourceRow) const
{
    if (!grouped())
        return sourceRow;
    return sourceRow >= 0 && sourceRow < int(m_sourceToRow.size())
               ? m_sourceToRow[size_t(sourceRow)]
               : -1;
}

int TKV_GridGroupModel::mapRowToSource(int row) const
{
    if (!grouped())
        return row;
    // Group entries keep sourceRow at -1, so they map to no source row.
    return row >= 0 && row < int(m_entries.size()) ? m_entries[size_t(row)].sourceRow : -1;
}

QModelIndex TKV_GridGroupModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    const int row = mapRowToSource(proxyIndex.row());
    // A group row yields an invalid source index, which data, flags and setData rely on.
    return row < 0 ? QModelIndex() : sourceModel()->index(row, proxyIndex.column());
}

QModelIndex TKV_GridGroupModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int row = mapRowFromSource(sourceIndex.row());
    return row < 0 ? QModelIndex() : createIndex(row, sourceIndex.column());
}

QModelIndex TKV_GridGroupModel::index(int row, int column, const QModelIndex &parent) const
{
    // A flat table: only the invisible root has children.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex TKV_GridGroupModel::parent(const QModelIndex &) const
{
    return {};
}

int TKV_GridGroupModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return grouped() ? int(m_entries.size()) : sourceModel()->rowCount();
}

int TKV_GridGroupModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return sourceModel()->columnCount();
}

QVariant TKV_GridGroupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Non-group rows report level -1 themselves, and every other role comes from the source.
    if (!isGroupRow(index.row())) {
        if (role == GroupLevelRole)
            return -1;
        return sourceModel()->data(mapToSource(index), role);
    }
    const Entry &e = m_entries[size_t(index.row())];
    switch (role) {
    case GroupLevelRole:
        return e.level;
    case GroupCaptionRole: {
        const int column = m_groupColumns.at(e.level);
        // When fewer captions than grouping columns were set, the remaining levels fall back to
        // the source's header title.
        QString title = e.level < m_groupCaptions.size()
                            ? m_groupCaptions.at(e.level)
                            : sourceModel()->headerData(column, Qt::Horizontal).toString();
        title.replace(QLatin1Char('|'), QLatin1Char(' '));
        // Example: title Склад, first-row value Main and 3 rows give "Склад: Main (3)". The count
        // includes rows hidden in collapsed nested groups.
        return title + QStringLiteral(": ") + groupValue(e.first, e.level) + QStringLiteral(" (") +
               QString::number(e.count) + QLatin1Char(')');
    }
    case GroupExpandedRole: {
        QStringList values;
        for (int l = 0; l <= e.level; ++l)
            values << groupValue(e.first, l);
        return !m_collapsed.contains(values.join(KeySeparator));
    }
    // Group rows answer no other role, DisplayRole included, so their text appears only where it
    // is painted from GroupCaptionRole.
    default:
        return {};
    }
}

Qt::ItemFlags TKV_GridGroupModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Group rows can be neither selected nor edited.
    if (isGroupRow(index.row()))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = sourceModel()->flags(mapToSource(index));
    // Read-only columns lose only editability; the source's other flags stay.
    if (m_readOnlyColumns.contains(index.column()))
        f &= ~Qt::ItemIsEditable;
    return f;
}

QVariant TKV_GridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return {};
    if (orientation == Qt::Horizontal)
        return sourceModel()->headerData(section, orientation, role);
    return {};
}

bool TKV_GridGroupModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QModelIndex source = mapToSource(index);
    // Group rows map to no source index, so writes to them fail.
    return source.isValid() && sourceModel()->setData(source, value, role);
}

void TKV_GridGroupModel::sourceDataChanged(const QModelIndex &topLeft,
                                           const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (!grouped()) {
        // Without grouping, view rows are source rows, so the range is forwarded unchanged.
        Q_EMIT dataChanged(index(topLeft.row(), topLeft.column()),
                           index(bottomRight.row(), bottomRight.column()), roles);
        return;
    }
    for (int column : std::as_const(m_groupColumns)) {
        // A changed grouping value can move rows between groups, so the entries are rebuilt;
        // changes in other columns only alter cell contents.
        if (column >= topLeft.column() && column <= bottomRight.column()) {
            resetAndRebuild();
            return;
        }
    }
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const int row = mapRowFromSource(r);
        // Rows hidden in a collapsed group have no view row and get no signal. Each shown row gets
        // its own signal, because consecutive source rows need not be consecutive view rows.
        if (row >= 0)
            Q_EMIT dataChanged(index(row, topLeft.column()), index(row, bottomRight.column()),
                               roles);
    }
}
