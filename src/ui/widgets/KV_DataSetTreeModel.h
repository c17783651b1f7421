#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class KvField;
class TKV_ClientDataSet;

// One column of a tree over a dataset.
struct TTreeColumn
{
    QString FieldName;
    QString Title; // empty: the field's display label
    QString Hint;  // the title's hint
    int Width = 0; // pixels; 0: the view decides
};

// A tree model over a client dataset whose rows name their parent by key: each row is a node
// whose parent is the row holding its ParentField value in KeyField; a row whose parent is
// null, missing from the list or the row itself is a root, and so is the row at which a
// chain of parents would close on itself. Siblings keep the dataset's current order (a list
// ordered by name gives names in order on every level).
//
// The nodes are the dataset's rows read in place: values, display texts and the note shown
// under a node come from the fields. Inserts, deletes, refetches, new orders and changes of a
// key or parent reset the model; other changes only repaint. Edits go through the dataset's
// states as in TKV_DataSetModel: a cell is editable on the row being edited or inserted, or
// on any row of a list that starts edits by itself (AutoEdit).
//
// Moving a node to a new parent (dragging it onto another node, or onto no node to make it a
// root) edits the row, gives it the new parent and posts it; the list's own rules then save
// it. A move is refused when the new parent is the node itself or lies under it (the node
// would become its own ancestor), when the list cannot be modified, and when the window's
// acceptMove rule says no.
class TKV_DataSetTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Roles {
        FieldNameRole = Qt::UserRole + 1, // the column's field name
        KeyRole,                          // the node's key
        NoteRole,                         // the text shown under the node
        DataSetRowRole                    // the node's row in the dataset's current order
    };
    // The drag format: the dragged node's key as text.
    static const QString MimeType;
    // A key as the tree compares it: whole numbers as their digits ("5" for 5, 5.0 or "5"),
    // other values as text; empty for null.
    static QString keyText(const QVariant &key);

    explicit TKV_DataSetTreeModel(QObject *parent = nullptr);
    ~TKV_DataSetTreeModel() override;

    TKV_ClientDataSet *dataSet() const { return m_dataSet; }
    void setDataSet(TKV_ClientDataSet *dataSet, const QString &keyField,
                    const QString &parentField);
    QString keyField() const { return m_keyField; }
    QString parentField() const { return m_parentField; }

    void setColumns(const QList<TTreeColumn> &columns);
    const QList<TTreeColumn> &columns() const { return m_columns; }
    KvField *fieldAt(int column) const;
    // The field whose text is shown under each node (NoteRole); empty: none.
    void setNoteField(const QString &fieldName);
    QString noteField() const { return m_noteField; }

    // Whether nodes may be dragged to a new parent.
    bool dragMoves() const { return m_dragMoves; }
    void setDragMoves(bool on) { m_dragMoves = on; }
    // A further rule for moves (key of the node, new parent or null for a root).
    std::function<bool(const QVariant &key, const QVariant &newParent)> acceptMove;

    // ---- nodes ------------------------------------------------------------------------
    QModelIndex indexOfRow(int dataSetRow, int column = 0) const; // invalid when none
    int rowOf(const QModelIndex &index) const;                    // -1 when none
    QModelIndex indexOfKey(const QVariant &key) const;
    QVariant keyOf(const QModelIndex &index) const;
    QVariant parentKeyOf(const QModelIndex &index) const; // null for a root
    // 0 for a root, 1 for its children, ...
    int depth(const QModelIndex &index) const;
    // Whether the node of ancestorKey lies above the node of key.
    bool isAncestor(const QVariant &ancestorKey, const QVariant &key) const;

    // ---- moves ------------------------------------------------------------------------
    bool canMove(const QVariant &key, const QVariant &newParent) const;
    // Gives the node a new parent (null: a root) and posts the row; true when it is saved
    // there or already was. False, with nothing changed, when refused or when the post
    // failed.
    bool moveNode(const QVariant &key, const QVariant &newParent);

    // ---- the item model ---------------------------------------------------------------
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    struct Node
    {
        QVariant value;   // the key as read
        QString key;      // the key as text (keyText); empty for a null key
        int parent = -1;  // node (= dataset row) of the parent; -1 for a root
        int position = 0; // among its parent's children (or the roots)
        std::vector<int> children;
    };

    std::vector<Node> build() const;
    // Reads the rows again: a reset when the tree's shape changed, otherwise a repaint of
    // changedRow (-1: of every row).
    void sync(int changedRow = -1);
    // A row's values changed: a repaint of it, or a sync when its key or parent changed.
    void rowChanged(int row);
    void resetAll();
    void adopt(std::vector<Node> fresh);
    QList<KvField *> columnFields() const;
    void changedAll();
    int nodeOf(const QModelIndex &index) const;
    int nodeOfKey(const QVariant &key) const;
    QModelIndex indexOfNode(int node, int column) const;
    bool editable() const;
    QVariant keyFromMime(const QMimeData *data) const;

    QPointer<TKV_ClientDataSet> m_dataSet;
    QString m_keyField;
    QString m_parentField;
    QString m_noteField;
    QList<TTreeColumn> m_columns;
    QList<KvField *> m_fields;
    std::vector<Node> m_nodes;
    std::vector<int> m_roots;
    QHash<QString, int> m_byKey;
    QList<QMetaObject::Connection> m_links;
    bool m_dragMoves = false;
    bool m_inReset = false; // the dataset announced a reset that has not come yet
};
