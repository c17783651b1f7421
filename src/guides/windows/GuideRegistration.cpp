/*
 * Registers, at program start, the storage places child window and one main-menu command per guide
 * action. Each command calls its picker with the guide's starting key and mode 0 and drops the
 * answer.
 */
#include "GuideRegistration.h"

#include "GuidePickers.h"
#include "KvWindowRegistry.h"
#include "frmuGuide.h"
#include "frmuStorage_Place.h"

void registerGuides()
{
    RegisterSessionWindow<TfrmStorage_Place>(QStringLiteral("TfrmStorage_Place"));
    // The main menu passes a null key (0 to organisations, banks and bank accounts), mode 0.
    const QVariant none;
    // Zero is held as a 64-bit integer, unlike the null QVariant the other guides receive.
    const QVariant zero = QVariant::fromValue(qint64(0));
    const struct
    {
        const char *action;
        QVariant (*pick)(const QVariant &, int);
        QVariant key;
    } commands[] = {{"actMeasureGuide", &PickMeasure, none},
                    {"actExpenseDescrGuide", &PickExpenseDescr, none},
                    {"actPercentDeductionGuide", &PickPercentDeduction, none},
                    {"actKindOfWorkGuide", &PickKindOfWork, none},
                    {"actWayOfWorkGuide", &PickWayOfWork, none},
                    {"actCommissionGuide", &PickCommission, none},
                    {"actPersonnelGuide", &PickPersonnel, none},
                    {"actCompanyGuide", &PickCompany, zero},
                    {"actBankGuide", &PickBank, zero},
                    {"actBankAccGuide", &PickBankAcc, zero}};
    for (const auto &c : commands) {
        // The picker and key are captured by value because commands is a local array that is gone
        // once registerGuides returns; the returned key is ignored, since mode 0 never chooses.
        KvWindowRegistry::registerCommand(QString::fromLatin1(c.action),
                                          [pick = c.pick, key = c.key] { pick(key, 0); });
    }
}
