#pragma once

#include "KV_DataSetTreeModel.h"

#include <QWidget>

class QLineEdit;
class TKV_ClientDataSet;
class TKV_DBTreeList;
class TSearchFrame;

// The page of a tree window: the search panel (pnlSearch with edtSearch) over the tree list
// (TKV_DBTreeList) of a dataset whose rows name their parent by key. Typing in the box
// locates incrementally on the dataset's current order (the box turns red when nothing
// matches) and the tree shows the row found, expanding its parents; Enter or the down arrow
// moves to the tree. Expanding and collapsing act on the whole tree.
class TTreePage : public QWidget
{
    Q_OBJECT
public:
    explicit TTreePage(QWidget *parent = nullptr);

    TKV_DBTreeList *tree() const { return m_tree; }
    QLineEdit *searchBox() const;
    TSearchFrame *searchPanel() const { return m_search; }

    void setDataSet(TKV_ClientDataSet *dataSet, const QString &keyField,
                    const QString &parentField);
    TKV_ClientDataSet *DataSet() const;

    // actSearch: focuses the box and locates its text.
    void RunSearch();
    void FocusSearch();
    void FullExpand();
    void FullCollapse();

private:
    TSearchFrame *m_search;
    TKV_DBTreeList *m_tree;
};
