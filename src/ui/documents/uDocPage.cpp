#include "uDocPage.h"

#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBNavigator.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

TDocPage::TDocPage(TKV_ClientDataSet *documents, TKV_ClientDataSet *items,
                   const QList<TColumnEh> &itemColumns, int frozenColumns, QWidget *parent)
    : QWidget(parent)
    , m_documents(documents)
{
    setObjectName(QStringLiteral("tsDocument"));
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbHeader"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_headerNav = new TKV_DBNavigator(m_toolBar);
    m_headerNav->setObjectName(QStringLiteral("dbnHeader"));
    m_headerNav->setVisibleControls({nbPost, nbCancel, nbEdit, nbRefresh});
    m_headerNav->setHints(TKV_DBNavigator::StandardHints());
    m_headerNav->setDataSource(documents);
    m_toolBar->addWidget(m_headerNav);
    m_toolBar->addSeparator();

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("pnlHeader"));
    m_headerLayout = new QGridLayout(m_header);
    m_headerLayout->setContentsMargins(4, 4, 4, 4);

    auto *itemsPanel = new QWidget(this);
    itemsPanel->setObjectName(QStringLiteral("pnlItems"));
    m_items = new TKV_DBGridEh(itemsPanel);
    m_items->setObjectName(QStringLiteral("dbgItems"));
    m_items->setDataSet(items);
    m_items->setColumns(itemColumns);
    m_items->setFrozenCols(frozenColumns);
    bool footer = false;
    for (const TColumnEh &column : itemColumns)
        footer = footer || column.Footer != fvtNon;
    m_items->setFooterVisible(footer);
    m_itemsNav = new TKV_DBNavigator(itemsPanel);
    m_itemsNav->setObjectName(QStringLiteral("dbnItems"));
    m_itemsNav->setKind(dbnVertical);
    m_itemsNav->setVisibleControls({nbPost, nbCancel, nbInsert, nbDelete, nbEdit, nbRefresh});
    m_itemsNav->setHints(TKV_DBNavigator::StandardHints());
    m_itemsNav->setConfirmDelete(false);
    m_itemsNav->setDataSource(items);
    m_itemButtons = new QVBoxLayout;
    m_itemButtons->setContentsMargins(0, 0, 0, 0);
    auto *side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(m_itemsNav);
    side->addLayout(m_itemButtons);
    side->addStretch();
    auto *itemsLayout = new QHBoxLayout(itemsPanel);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    itemsLayout->addWidget(m_items, 1);
    itemsLayout->addLayout(side);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_header);
    layout->addWidget(itemsPanel, 1);
}

QLabel *TDocPage::addHeaderField(int row, int column, const QString &label, QWidget *field,
                                 int span)
{
    auto *caption = new QLabel(label, m_header);
    caption->setBuddy(field);
    m_headerLayout->addWidget(caption, row, 2 * column);
    m_headerLayout->addWidget(field, row, 2 * column + 1, 1, 2 * span - 1);
    return caption;
}

QLineEdit *TDocPage::makeEdit(const QString &name, const QString &field)
{
    auto *edit = new QLineEdit(m_header);
    edit->setObjectName(name);
    BindLineEdit(edit, m_documents, field);
    LimitToField(edit, m_documents, field);
    return edit;
}

QLineEdit *TDocPage::makeReadOnlyEdit(const QString &name, const QString &field)
{
    auto *edit = new QLineEdit(m_header);
    edit->setObjectName(name);
    BindLineEdit(edit, m_documents, field);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QLineEdit *TDocPage::makeNumberEdit(const QString &name, const QString &field)
{
    QLineEdit *edit = makeEdit(name, field);
    edit->setValidator(new QIntValidator(1, 999999999, edit));
    edit->setMaximumWidth(120);
    return edit;
}

QDateEdit *TDocPage::makeDateEdit(const QString &name, const QString &field)
{
    auto *date = new QDateEdit(m_header);
    date->setObjectName(name);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date->setMinimumDate(QDate(1899, 12, 30)); // the zero date, shown blank
    date->setSpecialValueText(QStringLiteral(" "));
    date->setMaximumWidth(140);
    BindDateEdit(date, m_documents, field);
    return date;
}

QComboBox *TDocPage::makeLookupCombo(const QString &name, const QString &keyField,
                                     TKV_ClientDataSet *list, const QString &listKey,
                                     const QString &shown, int minimumLength)
{
    auto *box = new QComboBox(m_header);
    box->setObjectName(name);
    box->setMinimumContentsLength(minimumLength);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    BindLookupCombo(box, m_documents, keyField, list, listKey, shown);
    return box;
}

void TDocPage::setTabOrder(const QList<QWidget *> &order)
{
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
