/*
 * Binds two command names in KvWindowRegistry to lambdas calling PickPatternGroup and PickPattern
 * with a null QVariant.
 */
#include "WorksRegistration.h"

#include "KvWindowRegistry.h"
#include "frmuPatternGroup.h"
#include "frmuSWPattern.h"

void registerWorks()
{
    KvWindowRegistry::registerCommand(QStringLiteral("actPatternGroupGuide"),
                                      [] { PickPatternGroup(QVariant()); });
    KvWindowRegistry::registerCommand(QStringLiteral("actGetSWPattern"),
                                      [] { PickPattern(QVariant()); });
}
