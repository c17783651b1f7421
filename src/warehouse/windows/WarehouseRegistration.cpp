/*
 * Registers the warehouse windows and commands with the window registry, in one call made at
 * start-up. Session windows are registered by class name. The two picker commands are plain
 * lambdas, the stock report commands come from RegisterStockReportCommands, and the
 * quality-pattern editor is installed as a callback.
 */
#include "WarehouseRegistration.h"

#include "InControlPattern.h"
#include "KvWindowRegistry.h"
#include "StockReportWindows.h"
#include "frmuDeliveryApplication.h"
#include "frmuGuide.h"
#include "frmuInQualityCtrl_Pattern.h"
#include "frmuStoreOrder.h"
#include "frmuWareCard.h"
#include "frmuWareGroup.h"
#include "frmuWareKind.h"
#include "frmuWareType.h"

void registerWarehouse()
{
    RegisterSessionWindow<TfrmWareGroup>(QStringLiteral("TfrmWareGroup"));
    RegisterSessionWindow<TfrmWareKind>(QStringLiteral("TfrmWareKind"));
    // A null QVariant means the picker opens with no ware type preselected.
    KvWindowRegistry::registerCommand(QStringLiteral("actWareType"),
                                      [] { PickWareType(QVariant()); });
    // Opens the ware card picker with no card preselected, passing false as the second argument.
    KvWindowRegistry::registerCommand(QStringLiteral("actWareCard"),
                                      [] { PickWareCard(QVariant(), false); });
    RegisterSessionWindow<TfrmStoreOrder>(QStringLiteral("TfrmStoreOrder"));
    RegisterSessionWindow<TfrmDeliveryApplication>(QStringLiteral("TfrmDeliveryApplication"));
    RegisterStockReportCommands();
    // Whoever needs the in-control pattern editor gets it through this callback, which passes the
    // session and ware type id on to EditQualityPattern.
    setInControlPatternEditor([](KvSession &session, const QVariant &wareTypeId) {
        EditQualityPattern(session, wareTypeId);
    });
}
