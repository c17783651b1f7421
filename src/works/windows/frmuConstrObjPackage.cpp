#include "frmuConstrObjPackage.h"

#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"
#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "dmuConstrObjPackage.h"
#include "uDocumentView.h"
#include "uInvoiceItemColumns.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString WindowName = QStringLiteral("frmConstrObjPackage");

TColumnEh column(const char *field, const char *title)
{
    return DocColumn(field, fvtNon, title);
}

TKV_DBGridEh *grid(QWidget *parent, const char *name, TKV_ClientDataSet *ds,
                   const QList<TColumnEh> &columns)
{
    auto *g = new TKV_DBGridEh(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDataSet(ds);
    g->setColumns(ReadOnlyColumns(columns));
    g->setReadOnly(true);
    bool footer = false;
    for (const TColumnEh &c : columns)
        footer = footer || c.Footer != fvtNon;
    g->setFooterVisible(footer);
    return g;
}

QGroupBox *group(const QString &title, QWidget *content, QWidget *extra = nullptr)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(content, 1);
    if (extra)
        layout->addWidget(extra, 0, Qt::AlignTop);
    return box;
}

} // namespace

TfrmIssueQuantity::TfrmIssueQuantity(const QString &quantity, QWidget *parent)
    : TfrmKvModal(parent)
{
    setObjectName(QStringLiteral("frmIssueQuantity"));
    setWindowTitle(QStringLiteral("Введите количество отгрузки"));
    m_edit = new QLineEdit(quantity, this);
    m_edit->setObjectName(QStringLiteral("edtQuantity"));
    m_edit->selectAll();
    auto *label = new QLabel(QStringLiteral("Количество:"), this);
    label->setBuddy(m_edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

TfrmConstrObjPackage::TfrmConstrObjPackage(KvSession &session, const QVariant &invoiceId,
                                           const QVariant &objectId, TKV_ClientDataSet *items,
                                           QWidget *parent)
    : TfrmKvModal(parent)
    , m_session(session)
    , m_invoiceId(invoiceId)
    , m_items(items)
    , m_data(new TdmConstrObjPackage(session, this))
{
    setObjectName(WindowName);
    setWindowTitle(QStringLiteral("Подбор состава накладной"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcPackage"));

    // "Оборудование": places, their parts, the cards in stock.
    auto *equipment = new QWidget;
    equipment->setObjectName(QStringLiteral("tsEquipment"));
    m_objectsGrid = grid(equipment, "dbgObjects", m_data->cdsObjects(),
                         {column("CONSTROBJECT_NAME", "Наименование объекта")});
    m_partsGrid = grid(equipment, "dbgRequiredParts", m_data->cdsRequiredParts(),
                       {column("SUBWAREKINDNAME", "Наименование оборудования"),
                        column("TO_INSTAL", "Количество|К установке"),
                        column("CURRENTQUANTITY", "Количество|Текущее "),
                        column("REQUIREDQUANTITY", "Количество|Треб."),
                        column("MEASURESHORTNAME", "Ед.изм."), column("NOTICE", "Примечание")});
    m_stockGrid =
        grid(equipment, "dbgStock", m_data->cdsStock(),
             {column("WARETYPENAME", "Товар|Наименование"), column("WARETYPEMARK", "Товар|Марка"),
              column("CURRENTQUANTITY", "Тек. кол-во"), column("REGISTRATIONPRICE", "Цена"),
              column("SUM_VALUE", "На сумму"), column("CUR_SHORT_NAME", "Вал."),
              column("STORENAME", "Карточка|Склад"), column("CARD_NO", "Карточка|№"),
              column("CARDDATE", "Карточка|Дата")});
    m_select = new QPushButton(QStringLiteral("Выбор"), equipment);
    m_select->setObjectName(QStringLiteral("btnSelect"));
    m_select->setToolTip(QStringLiteral("Выбрать оборудование"));
    m_select->setStatusTip(QStringLiteral("Выбрать оборудование для отгрузки по накладной"));
    connect(m_select, &QPushButton::clicked, this, &TfrmConstrObjPackage::SelectItem);
    m_splitter = new QSplitter(Qt::Vertical, equipment);
    m_splitter->setObjectName(QStringLiteral("splGroups"));
    m_splitter->addWidget(group(QStringLiteral("Объекты строительства"), m_objectsGrid));
    m_splitter->addWidget(group(QStringLiteral("Требуемое оборудование"), m_partsGrid));
    m_splitter->addWidget(group(QStringLiteral("Остатки на складе"), m_stockGrid, m_select));
    auto *equipmentLayout = new QVBoxLayout(equipment);
    equipmentLayout->setContentsMargins(0, 0, 0, 0);
    equipmentLayout->addWidget(m_splitter);
    m_pages->addTab(equipment, QStringLiteral("Оборудование"));

    // "Состав накладной": the invoice's items, read-only.
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("tsInvoiceItems"));
    m_itemsGrid = grid(contents, "dbgInvoiceItems", items, InvoiceItemColumns());
    m_itemsGrid->setFrozenCols(2);
    auto *nav = new TKV_DBNavigator(contents);
    nav->setObjectName(QStringLiteral("dbnInvoiceItems"));
    nav->setKind(dbnVertical);
    nav->setVisibleControls({nbDelete, nbRefresh});
    nav->setHints(TKV_DBNavigator::StandardHints());
    nav->setConfirmDelete(false);
    nav->setDataSource(items);
    nav->OnDeleteBtnClick = [this](TKV_DBNavigator *) { DeleteItem(); };
    nav->OnRefreshBtnClick = [this](TKV_DBNavigator *) { refreshAll(); };
    auto *contentsLayout = new QHBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    contentsLayout->addWidget(m_itemsGrid, 1);
    contentsLayout->addWidget(nav, 0, Qt::AlignTop);
    m_pages->addTab(contents, QStringLiteral("Состав накладной"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);
    resize(900, 640);

    const QVariant heights = TFormPlacement(TFormPlacement::SettingsKey(WindowName))
                                 .ReadValue(QStringLiteral("GroupHeights"));
    if (heights.isValid())
        m_splitter->restoreState(heights.toByteArray());

    for (TKV_ClientDataSet *ds : {m_data->cdsStock(), m_data->cdsRequiredParts()}) {
        connect(ds, &TKV_ClientDataSet::reset, this, [this] { updateSelect(); });
        connect(ds, &TKV_ClientDataSet::currentChanged, this, [this] { updateSelect(); });
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_data->Open(objectId);
    QGuiApplication::restoreOverrideCursor();
    updateSelect();
}

TfrmConstrObjPackage::~TfrmConstrObjPackage() = default;

void TfrmConstrObjPackage::updateSelect()
{
    m_select->setEnabled(m_data->CanIssue());
}

void TfrmConstrObjPackage::refreshAll()
{
    m_data->RefreshPartsAndStock();
    if (m_items && m_items->Active())
        m_items->Refresh();
    updateSelect();
}

void TfrmConstrObjPackage::SelectItem()
{
    if (!m_data->CanIssue())
        return;
    KvDecimal quantity;
    for (;;) {
        TfrmIssueQuantity dialog(m_data->DefaultQuantity().normalized().toString(), this);
        if (Prompts::current().execDialog(&dialog) != QDialog::Accepted)
            return;
        QString error;
        if (ParseIssueQuantity(dialog.quantityEdit()->text(), quantity, &error))
            break;
        ShowError(error);
    }
    QString error;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const IssueResult result = m_data->Issue(
        m_invoiceId, quantity,
        [](const KvDecimal &left) {
            QGuiApplication::restoreOverrideCursor();
            const bool yes =
                Prompts::current().ask(OverIssueQuestion(left), Prompts::Yes | Prompts::No,
                                       Prompts::No) == Prompts::Yes;
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            return yes;
        },
        &error);
    if (m_items && m_items->Active())
        m_items->Refresh();
    QGuiApplication::restoreOverrideCursor();
    if (result == IssueResult::Failed)
        ShowError(QStringLiteral("Товар не отпущен: ") + error);
    updateSelect();
}

void TfrmConstrObjPackage::DeleteItem()
{
    if (!m_items || !m_items->Active() || m_items->IsEmpty())
        return;
    if (!ConfirmDelete(QStringLiteral("RU"),
                       m_items->FieldValue(QStringLiteral("L_FULLWARETYPENAME")).toString()))
        return;
    QString error;
    const QVariant item = m_items->FieldValue(QStringLiteral("CONSTROBJINVOICEITEM_ID"));
    if (!DeleteInvoiceItem(m_session, item, &error))
        ShowError(QStringLiteral("Запись не удалена: ") + error);
    refreshAll();
}

void TfrmConstrObjPackage::done(int result)
{
    TFormPlacement(TFormPlacement::SettingsKey(WindowName))
        .WriteValue(QStringLiteral("GroupHeights"), m_splitter->saveState());
    m_data->Close();
    TfrmKvModal::done(result);
}

QVariant SelectInvoiceItems(KvSession &session, const QVariant &invoiceId, const QVariant &objectId,
                            TKV_ClientDataSet *items, QWidget *parent)
{
    TfrmConstrObjPackage window(session, invoiceId, objectId, items, parent);
    Prompts::current().execDialog(&window);
    return objectId;
}
