/*
 * Declares the card page of the ware card window for TDocPage: cardFields lists the header's
 * label-and-editor pairs with row, column, kind and span, and movements describes the read-only
 * grid of the card's movements. The base page builds the widgets from these declarations, and the
 * header's accessors find them again by object name. MakeStoreSelector is shared with the list
 * page and either binds to the working configuration or, without one, moves the storage-place list
 * itself.
 */
#include "uWareCardPage.h"

#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "WareCardTables.h"
#include "dmuImages.h"
#include "dmuWareCard.h"
#include "frmuWareType.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

using namespace WareCardFields;

// Wraps HeaderField with an empty second argument, then sets the field the editor is bound to.
THeaderField cardField(const char *name, const QString &bound, const char *label, int row,
                       int column, TFieldKind kind = TFieldKind::Text, int span = 1)
{
    THeaderField f = HeaderField(name, "", label, row, column, kind, span);
    f.field = bound;
    return f;
}

// Three columns of label-and-editor pairs: the card and its ware, the price, the place in the
// store. Tab goes through the editable ones in the order of the list.
QList<THeaderField> cardFields(TdmWareCard &data)
{
    // Row 2, spanning two columns: a combo over cdsWareTypeList keyed by WareTypeId showing
    // WareTypeFullName, with a picker that opens the nomenclature on the current value.
    THeaderField ware =
        cardField("cbxWareType", WareTypeId, "Наименование", 2, 0, TFieldKind::Picker, 2);
    ware.list = data.cdsWareTypeList();
    ware.listKey = WareTypeId;
    ware.shown = QStringLiteral("WareTypeFullName");
    ware.width = 40;
    ware.picker = [&data](const QVariant &current) {
        return PickWareType(data.session(), current);
    };
    // A ware added in the picker must be found by the lookups.
    ware.refreshLists = [&data] { data.ReopenWareTypes(); };
    // The picker's button is a window action, also reached with Ctrl+F1.
    ware.pickAction = DocActionSpec("actWareTypeGuide", "", "", TdmImages::imgFolder, 0, {}, {},
                                    QKeySequence(Qt::CTRL | Qt::Key_F1));
    // Own kind: the page calls make to create the editor, here the store selector.
    THeaderField store = cardField("cbxStore", CfgStoragePlaceId, "Склад", 0, 2, TFieldKind::Own);
    store.make = [&data](QWidget *parent) { return MakeStoreSelector(data, parent); };
    return {cardField("edtCardNo", CardNo, "Карточка №:", 0, 0, TFieldKind::Number),
            cardField("edtCardDate", CardDate, "От:", 0, 1, TFieldKind::Date),
            ware,
            cardField("edtPrice", RegistrationPrice, "Цена", 3, 0, TFieldKind::Money),
            cardField("cbxTaxPercent", TaxPercent, "% НДС", 3, 1, TFieldKind::Tax),
            store,
            cardField("edtRackCode", RackCode, "Стеллаж:", 1, 2),
            cardField("edtCellCode", CellCode, "Ячейка", 2, 2),
            cardField("edtWareTypeNo", WareTypeNo, "Номенклат. №", 1, 0, TFieldKind::ReadOnly),
            cardField("edtCurrentQuantity", CurrentQuantity, "Текущее количество", 3, 2,
                      TFieldKind::ReadOnly)};
}

// DocColumn gets an empty name and FieldName is set afterwards; footer chooses a count, a sum or
// nothing under the column.
TColumnEh movementColumn(const QString &field, const char *title, int width,
                         TFooterValueType footer = fvtNon)
{
    TColumnEh c = DocColumn("", footer, title);
    c.FieldName = field;
    c.Width = width;
    return c;
}

TDetailGridSpec movements(TdmWareCard &data)
{
    TDetailGridSpec spec;
    spec.name = QStringLiteral("Movement");
    spec.dataSet = data.cdsWareCardMovement();
    spec.columns = ReadOnlyColumns({movementColumn(OperationDescr, "Операция", 80, fvtCount),
                                    movementColumn(DocDate, "Дата", 90),
                                    movementColumn(DocDescr, "Документ", 420),
                                    movementColumn(InQuantity, "Приход", 100, fvtSum),
                                    movementColumn(OutQuantity, "Расход", 100, fvtSum)});
    spec.readOnly = true;
    // No buttons: the movements are only viewed.
    spec.buttons = {};
    return spec;
}

// Without a working configuration the selector moves the storage places itself.
void followPlaces(QComboBox *box, TKV_ClientDataSet *places)
{
    // Items are added in row order, so item index equals row index; the connections below rely on
    // that to pass rows straight through. An inactive list leaves the box empty.
    const auto fill = [box, places] {
        box->clear();
        if (!places->Active())
            return;
        for (int row = 0; row < places->RecordCount(); ++row)
            box->addItem(places->valueAt(places->FindField(StoreName), row).toString());
        box->setCurrentIndex(places->currentRow());
    };
    // On reset the items are rebuilt; on a cursor move only the index follows.
    QObject::connect(places, &TKV_ClientDataSet::reset, box, fill);
    QObject::connect(places, &TKV_ClientDataSet::currentChanged, box,
                     [box](int row) { box->setCurrentIndex(row); });
    // activated fires only on the user's choice, so the index set from currentChanged does not
    // loop back into setCurrentRow.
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
    // With a configuration, the combo edits its storage-place key, listing places by
    // StoragePlaceId and showing StoreName.
    if (data.cfg())
        BindLookupCombo(box, data.cfg(), CfgStoragePlaceId, data.cdsStoragePlace(), StoragePlaceId,
                        StoreName);
    else
        followPlaces(box, data.cdsStoragePlace());
    return box;
}

TWareCardPage::TWareCardPage(TdmWareCard &data,
                             const std::function<QAction *(const KvActionSpec &)> &makeAction,
                             QWidget *parent)
    : TDocPage(data.cdsWareCard(), {movements(data)}, false, parent)
{
    setObjectName(QStringLiteral("tsCard"));
    headerNavigator()->setObjectName(QStringLiteral("dbNavCard"));
    // Only post, cancel and edit: cards are not added or deleted from this page.
    headerNavigator()->setVisibleControls({nbPost, nbCancel, nbEdit});
    buildHeader(cardFields(data), {}, makeAction);
    // Header columns 1 and 5 share extra width 3:2; the others get none.
    headerLayout()->setColumnStretch(1, 3);
    headerLayout()->setColumnStretch(5, 2);
}

void TWareCardPage::setActions(QAction *recalc, QAction *browseMode)
{
    m_recalc = recalc;
    m_browse = browseMode;
    // Both actions are kept so recalcButton and closeButton can find their tool-bar buttons.
    toolBar()->addAction(recalc);
    toolBar()->addSeparator();
    toolBar()->addAction(browseMode);
}

QAbstractButton *TWareCardPage::recalcButton() const
{
    // Null until setActions has placed the action on the tool bar.
    return qobject_cast<QAbstractButton *>(toolBar()->widgetForAction(m_recalc));
}

QAbstractButton *TWareCardPage::closeButton() const
{
    return qobject_cast<QAbstractButton *>(toolBar()->widgetForAction(m_browse));
}
