/*
 * Builds the list page over the documents data set. A top row holds the tool bar, the period label
 * and a TSearchFrame, and a read-only grid bound to the same data set sits under it. Typing in the
 * search box runs locateTyped, which gathers the visible columns' fields and passes them with the
 * box to LocateByEdit. The search button focuses the box and repeats the locate. A double click on
 * the grid becomes rowActivated for the window to handle.
 */
#include "uDocListPage.h"

#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBGridEh.h"
#include "uSearchFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TDocListPage::TDocListPage(TKV_ClientDataSet *documents, const QList<TColumnEh> &columns,
                           QWidget *parent)
    : QWidget(parent)
    , m_documents(documents)
{
    setObjectName(QStringLiteral("tsList"));
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbList"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_period = new QLabel(this);
    m_period->setObjectName(QStringLiteral("lblPeriod"));
    m_search = new TSearchFrame(this);
    m_search->setMinimumWidth(240);
    m_search->btnSearch()->setAutoDefault(false); // Enter in a dialog's box is the box's

    m_grid = new TKV_DBGridEh(this);
    m_grid->setObjectName(QStringLiteral("dbgList"));
    m_grid->setDataSet(documents);
    m_grid->setColumns(columns);
    m_grid->setReadOnly(true);
    // The search box locates by the order the title markers give.
    m_grid->setAutoSortMarking(true);
    // Same rule as HasFooter: the footer row shows only when at least one column declares a footer
    // value.
    bool footer = false;
    for (const TColumnEh &column : columns)
        footer = footer || column.Footer != fvtNon;
    m_grid->setFooterVisible(footer);
    m_search->setNextFocus(m_grid);
    connect(m_search, &TSearchFrame::searchTextChanged, this, [this] { locateTyped(); });
    connect(m_search, &TSearchFrame::searchClicked, this, &TDocListPage::FocusSearch);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { Q_EMIT rowActivated(); });

    auto *top = new QHBoxLayout;
    m_top = top;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_toolBar);
    top->addWidget(m_period, 1);
    top->addWidget(m_search);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
}

QLineEdit *TDocListPage::searchBox() const
{
    return m_search->edtSearch();
}

void TDocListPage::setPeriodCaption(const QString &caption)
{
    m_period->setText(caption);
}

void TDocListPage::locateTyped()
{
    QStringList shown;
    for (const TColumnEh &column : m_grid->Columns()) {
        // Hidden columns and columns bound to no field are skipped, so the typed text is matched
        // only against what the user can see.
        if (column.Visible && !column.FieldName.isEmpty())
            shown << column.FieldName;
    }
    LocateByEdit(m_documents, searchBox(), shown);
}

void TDocListPage::FocusSearch()
{
    searchBox()->setFocus(Qt::ShortcutFocusReason);
    // With an empty box the focus moves and nothing is located, so the current row stays where it
    // was.
    if (!searchBox()->text().isEmpty())
        locateTyped();
}
