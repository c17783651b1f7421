/*
 * Implements the order window's incoming-control commands over TdmStoreOrder's order and item
 * lists. Each command except deleting first posts pending edits through the window and stops if
 * that fails; all but printing end in showQualityControl, which refreshes the protocols and items
 * and brings the cursor back to the item the command started on. Forming asks for the common
 * parameters, lets the user fill a pattern for each ware lacking one, then calls
 * FormQualityControlForOrder and reports its error text.
 */
#include "uStoreOrderQuality.h"

#include "InQualityCtrlRules.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_Lists.h"
#include "dmuStoreOrder.h"
#include "frmuDocWindow.h"
#include "frmuInQualityCtrl.h"
#include "frmuInQualityCtrl_Common.h"
#include "frmuInQualityCtrl_Pattern.h"

namespace {

// Refresh can move the items' cursor, so it is located back on itemId unless already there; a null
// itemId leaves it where Refresh put it. UpdateActions then re-evaluates the window's commands for
// the refreshed rows.
void showQualityControl(TfrmDocWindow &window, TdmStoreOrder &data, const QVariant &itemId)
{
    // The protocols and the items as the server has them now, on the same item.
    TKV_ClientDataSet *items = data.cdsStoreOrderItem();
    data.cdsInQualityCtrl()->Refresh();
    items->Refresh();
    if (!itemId.isNull() &&
        !SameKey(items->FieldValue(QStringLiteral("STOREORDERITEM_ID")), itemId))
        items->Locate(QStringLiteral("STOREORDERITEM_ID"), itemId);
    window.UpdateActions();
}

} // namespace

void FormOrderQualityControl(TfrmDocWindow &window, KvSession &session, TdmStoreOrder &data)
{
    TKV_ClientDataSet *orders = data.cdsStoreOrder();
    TKV_ClientDataSet *items = data.cdsStoreOrderItem();
    if (!window.PostPendingEdits())
        return;
    // The current item is kept so the final refresh can return to it.
    const QVariant current = items->FieldValue(QStringLiteral("STOREORDERITEM_ID"));
    const QVariant order = orders->FieldValue(QStringLiteral("STOREORDER_ID"));
    QualityCommon common;
    common.docDate = orders->FieldByName(QStringLiteral("ORDERDATE"))->AsDate();
    {
        // The dialog lives only in this block; cancelling it ends the command before any pattern
        // or protocol is touched.
        TfrmInQualityCtrl_Common dialog(session, &window);
        if (!dialog.Execute(common))
            return;
    }
    // A ware without pattern gets one first, filled and confirmed by the user.
    QList<QVariant> asked;
    // asked keeps each ware from being offered twice when several items share it.
    for (const QualityItem &item : ItemsWithoutProtocol(session, order)) {
        if (asked.contains(item.wareTypeId) || HasQualityPattern(session, item.wareTypeId))
            continue;
        asked << item.wareTypeId;
        EditQualityPattern(session, item.wareTypeId, &window);
    }
    QString error;
    // A failure is reported with the returned text; the refresh below runs either way.
    if (!::FormQualityControlForOrder(session, order, common, QualityRandom::shared(), nullptr,
                                      &error))
        ShowError(QStringLiteral("Документы входного контроля не сформированы: ") + error);
    showQualityControl(window, data, current);
}

void PrintOrderQualityControl(TfrmDocWindow &window, KvSession &session, TdmStoreOrder &data)
{
    TKV_ClientDataSet *items = data.cdsStoreOrderItem();
    if (!window.PostPendingEdits())
        return;
    // Keys are gathered in a first pass over records 1..RecordCount via setRecNo; the second pass
    // locates each item before previewing its protocol.
    QVariantList withProtocol;
    for (int row = 1; row <= items->RecordCount(); ++row) {
        items->setRecNo(row);
        if (!items->FieldValue(QStringLiteral("L_InQualityCtrlDocInfo")).toString().isEmpty())
            withProtocol << items->FieldValue(QStringLiteral("STOREORDERITEM_ID"));
    }
    for (const QVariant &item : std::as_const(withProtocol)) {
        // The previews stop once the window is on its list page.
        if (window.onListPage())
            break;
        items->Locate(QStringLiteral("STOREORDERITEM_ID"), item);
        PreviewItemQualityControl(session, item, &window);
    }
}

void OpenItemQualityControl(TfrmDocWindow &window, KvSession &session, TdmStoreOrder &data)
{
    if (!window.PostPendingEdits())
        return;
    const QVariant item = data.cdsStoreOrderItem()->FieldValue(QStringLiteral("STOREORDERITEM_ID"));
    OpenQualityControl(session, item, &window);
    showQualityControl(window, data, item);
}

void DeleteItemQualityControl(TfrmDocWindow &window, KvSession &session, TdmStoreOrder &data)
{
    TKV_ClientDataSet *items = data.cdsStoreOrderItem();
    const QString info = items->FieldValue(QStringLiteral("L_InQualityCtrlDocInfo")).toString();
    // Nothing happens for an item without a protocol; its info text is what the confirmation
    // shows.
    if (info.isEmpty() || !ConfirmDelete(QStringLiteral("RU"), info))
        return;
    const QVariant item = items->FieldValue(QStringLiteral("STOREORDERITEM_ID"));
    QString error;
    if (!DeleteInQualityCtrl(session, item, &error))
        ShowError(QStringLiteral("Документ входного контроля не удален: ") + error);
    showQualityControl(window, data, item);
}
