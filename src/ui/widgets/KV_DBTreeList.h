#pragma once

#include "KV_DataSetTreeModel.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTreeView>

class TKV_ClientDataSet;

// The tree list over a client dataset whose rows name their parent by key
// (TKV_DataSetTreeModel): columns of fields, the note of each node on a line under it while
// notes are shown (rows are of one height), expanding and collapsing, an in-place editor
// opened by the window
// (editCurrent), and, when allowed, dragging a node onto another to make it the new parent
// (or onto no node to make it a root); a drop that would make a node its own ancestor is
// refused.
//
// The current node and the dataset's current row move together; a node made current from
// the dataset is scrolled into view with its parents expanded. The expanded nodes and the
// current node stay as they were when the list is fetched again or reordered. Text editors
// take no more characters than their field holds.
class TKV_DBTreeList : public QTreeView
{
    Q_OBJECT
public:
    explicit TKV_DBTreeList(QWidget *parent = nullptr);
    ~TKV_DBTreeList() override;

    TKV_DataSetTreeModel *treeModel() const { return m_model; }
    TKV_ClientDataSet *DataSet() const { return m_model->dataSet(); }
    void setDataSet(TKV_ClientDataSet *dataSet, const QString &keyField,
                    const QString &parentField);
    void setColumns(const QList<TTreeColumn> &columns);

    // The note under each node.
    void setNoteField(const QString &fieldName);
    bool ShowNotes() const { return m_showNotes; }
    void setShowNotes(bool on);

    // Dragging a node onto another gives it that parent.
    bool DragMoves() const { return m_model->dragMoves(); }
    void setDragMoves(bool on);

    // Column widths: fitted to the nodes' text when the first rows arrive, then the user's;
    // kept over refetches. The layout lines are the widths for the settings store.
    QStringList columnsLayout() const;
    bool restoreColumnsLayout(const QStringList &layout);

    // The node of the dataset's current row (invalid when none).
    QModelIndex currentNode() const;
    // Opens the in-place editor on the current node's first column (the row must be in edit
    // or insert state, or the dataset start edits by itself); false when none opened.
    bool editCurrent();

Q_SIGNALS:
    // A double click on a node.
    void nodeActivated();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void followDataSet();
    void saveExpanded();
    void restoreExpanded();
    void fitToContent();
    void applyWidths();

    TKV_DataSetTreeModel *m_model;
    QSet<QString> m_expanded; // keys (as text) of the expanded nodes, kept over a reset
    bool m_showNotes = false;
    bool m_syncing = false;
    QHash<int, int> m_widths; // declared, fitted or dragged by the user
    bool m_fitted = false;
    bool m_sizing = false; // the list resizes a column itself
};
