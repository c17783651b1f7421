#include "WarehouseRegistration.h"

#include "InControlPattern.h"
#include "KvWindowRegistry.h"
#include "frmuGuide.h"
#include "frmuInQualityCtrl_Pattern.h"
#include "frmuStoreOrder.h"
#include "frmuWareCard.h"
#include "frmuWareGroup.h"
#include "frmuWareKind.h"
#include "frmuWareType.h"

void registerWarehouse()
{
    KvWindowRegistry::registerChildWindow(QStringLiteral("TfrmWareGroup"), []() -> KvChildWindow * {
        KvSession *session = GuideSession();
        return session ? new TfrmWareGroup(*session) : nullptr;
    });
    KvWindowRegistry::registerChildWindow(QStringLiteral("TfrmWareKind"), []() -> KvChildWindow * {
        KvSession *session = GuideSession();
        return session ? new TfrmWareKind(*session) : nullptr;
    });
    KvWindowRegistry::registerCommand(QStringLiteral("actWareType"),
                                      [] { PickWareType(QVariant()); });
    KvWindowRegistry::registerCommand(QStringLiteral("actWareCard"),
                                      [] { PickWareCard(QVariant(), false); });
    registerStoreOrders();
    setInControlPatternEditor([](KvSession &session, const QVariant &wareTypeId) {
        EditQualityPattern(session, wareTypeId);
    });
}
