/*
 * Defines the ware groups guide as a guide child window over the ware group table, with a hinted
 * code column and a name column carrying the ascending sort marker. Apart from its help context,
 * the window's behaviour comes from TGuideChildWindow.
 */
#include "frmuWareGroup.h"

#include "WareTables.h"
#include "frmuSimpleGuides.h"

namespace {

TGuideView wareGroupView()
{
    TGuideView v;
    v.tableDef = &wareTable(WareTable::WareGroup);
    TColumnEh code = GuideColumn(WareFields::FastCode, QStringLiteral("Код"));
    code.Hint = QStringLiteral("Код для формирования номенклатурного номера");
    v.columns = {code,
                 GuideColumn(WareFields::WareGroupName, QStringLiteral("Наименование"), smUpEh)};
    return v;
}

} // namespace

TfrmWareGroup::TfrmWareGroup(KvSession &session, QWidget *parent)
    : TGuideChildWindow(QStringLiteral("frmWareGroup"), QStringLiteral("Справочник групп товаров"),
                        wareGroupView(), session, parent)
{
    setProperty("helpContext", 7010);
}
