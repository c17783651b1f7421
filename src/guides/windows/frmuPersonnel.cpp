/*
 * Builds the personnel guide. Two local helpers assemble the window settings and the grid columns,
 * and both go to the TfrmGuide base. The constructor then adds a company lookup list and a lookup
 * column that shows each row's company name. PickPersonnel opens this guide through the generic
 * picker.
 */
#include "frmuPersonnel.h"

#include "GuidePickers.h"
#include "KV_ClientDataSet.h"
#include "frmuSimpleGuides.h"

namespace {

TGuideWindow personnelWindow()
{
    TGuideWindow w;
    w.name = QStringLiteral("frmPersonnel");
    w.caption = QStringLiteral("Справочник персонала");
    w.size = QSize(900, 480);
    w.helpContext = 7040;
    w.selectName = QStringLiteral("actMrOk");
    w.selectText = QString(); // the tool bar shows the icon alone
    w.selectHint = QStringLiteral("Подтвердить выбор");
    w.moveToKey = false;
    return w;
}

TGuideView personnelView()
{
    TGuideView v;
    v.table = GuideTable::Personnel;
    // A "|" in a title makes a two-level header, so "Должность|Именительный" sits under a shared
    // "Должность" heading. Only DUTYPOST carries the ascending marker, so the list starts sorted
    // by post.
    v.columns = {
        GuideColumn(QStringLiteral("L_Company"), QStringLiteral("Организация")),
        GuideColumn(QStringLiteral("DUTYPOST"), QStringLiteral("Должность|Именительный"), smUpEh),
        GuideColumn(QStringLiteral("FDUTYPOST"), QStringLiteral("Должность|Родительный")),
        GuideColumn(QStringLiteral("DDUTYPOST"), QStringLiteral("Должность|Дательный")),
        GuideColumn(QStringLiteral("PERSNAME"), QStringLiteral("Ф. И. О.|Именительный")),
        GuideColumn(QStringLiteral("FPERSNAME"), QStringLiteral("Ф. И. О.|Родительный")),
        GuideColumn(QStringLiteral("DPERSNAME"), QStringLiteral("Ф. И. О.|Дательный")),
        GuideColumn(QStringLiteral("PASSPORTSER"), QStringLiteral("Паспорт|Серия")),
        GuideColumn(QStringLiteral("PASSPORTNO"), QStringLiteral("Паспорт|№")),
        GuideColumn(QStringLiteral("PASSPORTDATE"), QStringLiteral("Паспорт|Дата")),
        GuideColumn(QStringLiteral("PASSPMAKER"), QStringLiteral("Паспорт|Выдан"))};
    return v;
}

} // namespace

TfrmPersonnel::TfrmPersonnel(KvSession &session, QWidget *parent)
    : TfrmGuide(personnelWindow(), personnelView(), session, parent)
{
    // The lookup list is keyed by COMPANY_ID and owned by the body. It has to exist before the
    // lookup field below can refer to it.
    TKV_ClientDataSet *companies =
        body()->addLookupList(QStringLiteral("cdsPersonnelCompany"),
                              GuideLists::CompanyNamesOrdered, QStringLiteral("COMPANY_ID"));
    // This is the L_Company column named in personnelView. It takes the row's COMPANY_ID, finds
    // the same COMPANY_ID in companies and shows that row's COMPANY_NAME.
    list()->AddLookupField(QStringLiteral("L_Company"), KvFieldType::String,
                           QStringLiteral("COMPANY_ID"), companies, QStringLiteral("COMPANY_ID"),
                           QStringLiteral("COMPANY_NAME"), 80);
}

// The form class is given only as the template argument. The picker's result is returned
// unchanged.
QVariant PickPersonnel(const QVariant &currentKey, int mode)
{
    return RunGuidePicker<TfrmPersonnel>(currentKey, mode);
}
