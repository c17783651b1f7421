#pragma once

#include "KV_DBGridEh.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolBar;
class TKV_ClientDataSet;
class TSearchFrame;

// The list page of a document window: a tool bar for the window's list actions, the period
// caption, the search box (typing locates by the list's current order; Enter or Down goes
// back to the grid) and the read-only grid of the documents of the working period with its
// footers. A double click on a row asks for the document (rowActivated).
class TDocListPage : public QWidget
{
    Q_OBJECT
public:
    TDocListPage(TKV_ClientDataSet *documents, const QList<TColumnEh> &columns,
                 QWidget *parent = nullptr);

    QToolBar *toolBar() const { return m_toolBar; }
    TKV_DBGridEh *grid() const { return m_grid; }
    QLineEdit *searchBox() const;
    QLabel *periodLabel() const { return m_period; }
    // The row of the tool bar, the period caption and the search box, for a window's own
    // controls after them.
    QHBoxLayout *topRow() const { return m_top; }

    void setPeriodCaption(const QString &caption);
    // Focuses the search box and locates by its text.
    void FocusSearch();

Q_SIGNALS:
    void rowActivated();

private:
    // The typed text: by the sorted fields first, then anywhere in a shown column, whatever
    // the grouping (the grid opens the group of the row found).
    void locateTyped();

    TKV_ClientDataSet *m_documents;
    QToolBar *m_toolBar = nullptr;
    QHBoxLayout *m_top = nullptr;
    QLabel *m_period = nullptr;
    TSearchFrame *m_search = nullptr;
    TKV_DBGridEh *m_grid = nullptr;
};
