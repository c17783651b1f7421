#include "WorksRegistration.h"

#include "KvWindowRegistry.h"
#include "frmuCommonWorkAct.h"
#include "frmuConstrObjInvoice.h"
#include "frmuConstrObject.h"
#include "frmuGuide.h"
#include "frmuMonthWorkAct.h"
#include "frmuPatternGroup.h"
#include "frmuSWPattern.h"

// Registers the works windows with the main window's registry by class name. It also adds two
// commands that open the pattern groups picker and the patterns picker with nothing preselected
// and discard what they answer.
void registerWorks()
{
    // Either guide may also live as a child window of the main window.
    RegisterSessionWindow<TfrmPatternGroupChild>(QStringLiteral("TfrmPatternGroup"));
    RegisterSessionWindow<TfrmSWPatternChild>(QStringLiteral("TfrmSWPattern"));
    RegisterSessionWindow<TfrmConstrObjectChild>(QStringLiteral("TfrmConstrObject"));
    // Commands are bound to action names, while the windows above are bound to class names.
    KvWindowRegistry::registerCommand(QStringLiteral("actPatternGroupGuide"),
                                      [] { PickPatternGroup(QVariant()); });
    KvWindowRegistry::registerCommand(QStringLiteral("actGetSWPattern"),
                                      [] { PickPattern(QVariant()); });
    RegisterSessionWindow<TfrmConstrObjInvoice>(QStringLiteral("TfrmConstrObjInvoice"));
    RegisterSessionWindow<TfrmMonthWorkAct>(QStringLiteral("TfrmMonthWorkAct"));
    RegisterSessionWindow<TfrmCommonWorkAct>(QStringLiteral("TfrmCommonWorkAct"));
}
