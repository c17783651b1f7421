/*
 * Stacks a search panel over a dataset tree and ties the panel's signals to locating rows in the
 * tree's dataset. The dataset is always read through the tree, so typing or searching does nothing
 * until setDataSet has given the tree a dataset. FullCollapse also moves the current node up to
 * its top-level ancestor.
 */
#include "uTreePage.h"

#include "KV_DBControls.h"
#include "KV_DBTreeList.h"
#include "uSearchFrame.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TTreePage::TTreePage(QWidget *parent)
    : QWidget(parent)
    , m_search(new TSearchFrame(this))
    , m_tree(new TKV_DBTreeList(this))
{
    setObjectName(QStringLiteral("pgTree"));
    m_tree->setObjectName(QStringLiteral("dbTree"));
    // Keeps the search button from becoming a dialog's default button.
    m_search->btnSearch()->setAutoDefault(false);
    // Enter or Down in the search box moves the focus to the tree.
    m_search->setNextFocus(m_tree);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_search);
    layout->addWidget(m_tree, 1);
    connect(m_search, &TSearchFrame::searchTextChanged, this, [this] {
        // Each text change locates again; LocateByEdit receives the box itself rather than only
        // its text.
        if (DataSet())
            LocateByEdit(DataSet(), searchBox());
    });
    connect(m_search, &TSearchFrame::searchClicked, this, [this] { RunSearch(); });
}

QLineEdit *TTreePage::searchBox() const
{
    return m_search->edtSearch();
}

void TTreePage::setDataSet(TKV_ClientDataSet *dataSet, const QString &keyField,
                           const QString &parentField)
{
    m_tree->setDataSet(dataSet, keyField, parentField);
}

TKV_ClientDataSet *TTreePage::DataSet() const
{
    return m_tree->DataSet();
}

void TTreePage::FocusSearch()
{
    searchBox()->setFocus();
}

void TTreePage::RunSearch()
{
    FocusSearch();
    if (DataSet())
        LocateByEdit(DataSet(), searchBox());
}

void TTreePage::FullExpand()
{
    m_tree->expandAll();
}

void TTreePage::FullCollapse()
{
    m_tree->collapseAll();
    // The current row must stay one the user sees: a node hidden under a collapsed branch
    // gives way to its top-level ancestor (the dataset follows the tree).
    QModelIndex node = m_tree->currentNode();
    // Climbs until the parent is invalid, which is the top level; a grandchild of a top-level row
    // climbs two steps.
    while (node.parent().isValid())
        node = node.parent();
    // The index is set only when it differs, so a top-level current row is left alone.
    if (node.isValid() && node != m_tree->currentNode())
        m_tree->setCurrentIndex(node);
}
