#include "WorksRegistration.h"

#include "KvWindowRegistry.h"
#include "frmuConstrObjInvoice.h"
#include "frmuConstrObject.h"
#include "frmuGuide.h"
#include "frmuPatternGroup.h"
#include "frmuSWPattern.h"

void registerWorks()
{
    // Either guide may also live as a child window of the main window.
    KvWindowRegistry::registerChildWindow(
        QStringLiteral("TfrmPatternGroup"), []() -> KvChildWindow * {
            KvSession *session = GuideSession();
            return session ? new TfrmPatternGroupChild(*session) : nullptr;
        });
    KvWindowRegistry::registerChildWindow(QStringLiteral("TfrmSWPattern"), []() -> KvChildWindow * {
        KvSession *session = GuideSession();
        return session ? new TfrmSWPatternChild(*session) : nullptr;
    });
    KvWindowRegistry::registerChildWindow(
        QStringLiteral("TfrmConstrObject"), []() -> KvChildWindow * {
            KvSession *session = GuideSession();
            return session ? new TfrmConstrObjectChild(*session) : nullptr;
        });
    KvWindowRegistry::registerCommand(QStringLiteral("actPatternGroupGuide"),
                                      [] { PickPatternGroup(QVariant()); });
    KvWindowRegistry::registerCommand(QStringLiteral("actGetSWPattern"),
                                      [] { PickPattern(QVariant()); });
    registerConstrObjInvoices();
}
