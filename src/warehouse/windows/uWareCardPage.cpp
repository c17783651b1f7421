#include "uWareCardPage.h"

#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"
#include "WareCardTables.h"
#include "dmuWareCard.h"
#include "uDocumentView.h"
#include "uGuidePanel.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace WareCardFields;

QLineEdit *boundEdit(QWidget *parent, TKV_ClientDataSet *cards, const QString &field,
                     const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    BindLineEdit(edit, cards, field);
    LimitToField(edit, cards, field);
    return edit;
}

void acceptOnly(QLineEdit *edit, const char *pattern)
{
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), edit));
}

TColumnEh column(const QString &field, const char *title, int width,
                 TFooterValueType footer = fvtNon)
{
    TColumnEh c;
    c.FieldName = field;
    c.Title = QString::fromUtf8(title);
    c.Width = width;
    c.ReadOnly = true;
    c.Footer = footer;
    return c;
}

// Without a working configuration the selector moves the storage places itself.
void followPlaces(QComboBox *box, TKV_ClientDataSet *places)
{
    const auto fill = [box, places] {
        box->clear();
        if (!places->Active())
            return;
        for (int row = 0; row < places->RecordCount(); ++row)
            box->addItem(places->valueAt(places->FindField(StoreName), row).toString());
        box->setCurrentIndex(places->currentRow());
    };
    QObject::connect(places, &TKV_ClientDataSet::reset, box, fill);
    QObject::connect(places, &TKV_ClientDataSet::currentChanged, box,
                     [box](int row) { box->setCurrentIndex(row); });
    QObject::connect(box, &QComboBox::activated, places,
                     [places](int row) { places->setCurrentRow(row); });
    fill();
}

} // namespace

QComboBox *MakeStoreSelector(TdmWareCard &data, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cbxStore"));
    box->setMinimumWidth(180);
    box->setMaxVisibleItems(20);
    if (data.cfg())
        BindLookupCombo(box, data.cfg(), CfgStoragePlaceId, data.cdsStoragePlace(), StoragePlaceId,
                        StoreName);
    else
        followPlaces(box, data.cdsStoragePlace());
    return box;
}

TWareCardPage::TWareCardPage(TdmWareCard &data, QWidget *parent)
    : QWidget(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("tsCard"));
    TKV_ClientDataSet *cards = data.cdsWareCard();

    m_cardNo = boundEdit(this, cards, CardNo, "edtCardNo");
    acceptOnly(m_cardNo, "[0-9]{0,9}");
    m_cardNo->setMaximumWidth(90);
    m_cardDate = new QDateEdit(this);
    m_cardDate->setObjectName(QStringLiteral("edtCardDate"));
    m_cardDate->setCalendarPopup(true);
    m_cardDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    BindDateEdit(m_cardDate, cards, CardDate);
    m_wareTypeNo = boundEdit(this, cards, WareTypeNo, "edtWareTypeNo");
    m_wareTypeNo->setReadOnly(true);
    m_wareType = new QComboBox(this);
    m_wareType->setObjectName(QStringLiteral("cbxWareType"));
    m_wareType->setMaxVisibleItems(20);
    BindLookupCombo(m_wareType, cards, WareTypeId, data.cdsWareTypeList(), WareTypeId,
                    QStringLiteral("WareTypeFullName"));
    m_wareTypeButton = new QToolButton(this);
    m_wareTypeButton->setObjectName(QStringLiteral("btnWareType"));
    m_wareTypeButton->setText(QStringLiteral("..."));
    m_wareTypeButton->setFocusPolicy(Qt::NoFocus);
    m_price = boundEdit(this, cards, RegistrationPrice, "edtPrice");
    acceptOnly(m_price, "-?[0-9]{0,16}([.][0-9]{0,2})?");
    m_price->setMaximumWidth(140);
    m_tax = new QComboBox(this);
    m_tax->setObjectName(QStringLiteral("cbxTaxPercent"));
    BindComboBox(m_tax, cards, TaxPercent, TaxChoices());
    m_store = MakeStoreSelector(data, this);
    m_rack = boundEdit(this, cards, RackCode, "edtRackCode");
    m_cell = boundEdit(this, cards, CellCode, "edtCellCode");
    m_quantity = boundEdit(this, cards, CurrentQuantity, "edtCurrentQuantity");
    m_quantity->setReadOnly(true);
    m_quantity->setMaximumWidth(160);

    m_nav = new TKV_DBNavigator(this);
    m_nav->setObjectName(QStringLiteral("dbNavCard"));
    m_nav->setVisibleControls({nbPost, nbCancel, nbEdit});
    m_nav->setHints(TKV_DBNavigator::StandardHints());
    m_nav->setDataSource(cards);
    m_recalc = new QPushButton(QStringLiteral("Пересчитать количество"), this);
    m_recalc->setObjectName(QStringLiteral("btnRecalc"));
    m_recalc->setAutoDefault(false);

    m_movements = new TKV_DBGridEh(this);
    m_movements->setObjectName(QStringLiteral("dbgMovement"));
    m_movements->setDataSet(data.cdsWareCardMovement());
    m_movements->setColumns({column(OperationDescr, "Операция", 80, fvtCount),
                             column(DocDate, "Дата", 90), column(DocDescr, "Документ", 420),
                             column(InQuantity, "Приход", 100, fvtSum),
                             column(OutQuantity, "Расход", 100, fvtSum)});
    m_movements->setFooterVisible(true);
    m_movements->setReadOnly(true);
    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    m_close->setObjectName(QStringLiteral("btnBrowseMode"));
    m_close->setAutoDefault(false);

    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(m_cardNo);
    numberRow->addWidget(new QLabel(QStringLiteral("От:"), this));
    numberRow->addWidget(m_cardDate);
    numberRow->addStretch(1);
    auto *wareRow = new QHBoxLayout;
    wareRow->addWidget(m_wareType, 1);
    wareRow->addWidget(m_wareTypeButton);
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(m_price);
    priceRow->addWidget(new QLabel(QStringLiteral("% НДС"), this));
    priceRow->addWidget(m_tax);
    priceRow->addStretch(1);
    auto *left = new QFormLayout;
    left->addRow(QStringLiteral("Карточка №:"), numberRow);
    left->addRow(QStringLiteral("Номенклат. №"), m_wareTypeNo);
    left->addRow(QStringLiteral("Наименование"), wareRow);
    left->addRow(QStringLiteral("Цена"), priceRow);
    auto *navRow = new QHBoxLayout;
    navRow->addWidget(m_nav);
    navRow->addWidget(m_recalc);
    navRow->addStretch(1);
    left->addRow(QString(), navRow);
    auto *right = new QFormLayout;
    right->addRow(QStringLiteral("Склад"), m_store);
    right->addRow(QStringLiteral("Стеллаж:"), m_rack);
    right->addRow(QStringLiteral("Ячейка"), m_cell);
    auto *head = new QHBoxLayout;
    head->addLayout(left, 3);
    head->addLayout(right, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Текущее количество"), this));
    bottom->addWidget(m_quantity);
    bottom->addStretch(1);
    bottom->addWidget(m_close);
    auto *page = new QVBoxLayout(this);
    page->addLayout(head);
    page->addWidget(m_movements, 1);
    page->addLayout(bottom);

    const QWidgetList order{m_cardNo, m_cardDate, m_wareType, m_price,
                            m_tax,    m_store,    m_rack,     m_cell};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    OnDataChange(cards, this, [this] { updateState(); });
    updateState();
}

void TWareCardPage::setActions(QAction *recalc, QAction *wareTypeGuide, QAction *browseMode)
{
    connect(m_recalc, &QPushButton::clicked, recalc, &QAction::trigger);
    connect(m_wareTypeButton, &QToolButton::clicked, wareTypeGuide, &QAction::trigger);
    connect(m_close, &QPushButton::clicked, browseMode, &QAction::trigger);
    m_recalc->setToolTip(recalc->toolTip());
    m_close->setToolTip(browseMode->toolTip());
}

void TWareCardPage::updateState()
{
    const KvDataSetState state = m_data.cdsWareCard()->State();
    m_wareTypeButton->setVisible(state == KvDataSetState::Edit || state == KvDataSetState::Insert);
}
