/*
 * Builds what the month and the summary work-act windows share: sum columns with their footer
 * format, a key-choice column filled from an open list, the header layout, the "Участок" action
 * with its picker, and the main-menu activation callback. The header's third field and the action
 * spec are tied only by the name "actGetConstrObject", so both must change together.
 * KeyChoiceColumn moves the list's cursor while it reads and puts it back, so a caller finds the
 * list on the same row afterwards. MainMenuActivation returns a callback that holds the dataset
 * and window pointers it was given.
 */
#include "uWorkActView.h"

#include "KV_ClientDataSet.h"
#include "WorkActLists.h"
#include "dmuImages.h"
#include "frmuConstrObject.h"
#include "frmuDocWindow.h"

#include <QMdiSubWindow>

const QString ActSumFormat = QStringLiteral("### ### ### ### ##0.###");

TColumnEh ActMoneyColumn(const char *field, const char *title)
{
    TColumnEh c = MoneyColumn(field, title);
    c.FooterFormat = ActSumFormat;
    return c;
}

TColumnEh KeyChoiceColumn(const char *field, const char *title, TKV_ClientDataSet *list,
                          const char *listKey, const char *shown)
{
    TColumnEh c = DocColumn(field, fvtNon, title);
    // With no list, or a closed one, the column goes back with an empty PickList and KeyList.
    if (!list || !list->Active())
        return c;
    const QString key = QString::fromLatin1(listKey);
    // Kept so the cursor can be returned after the loop below walks every row.
    const QVariant current = list->FieldValue(key);
    // Stops when Next reports no more rows or the list reaches Eof, whichever comes first.
    for (bool more = list->First(); more && !list->Eof(); more = list->Next()) {
        const QVariant value = list->FieldValue(key);
        // Any key that converts to 0 is skipped, including a null or non-numeric one. For keys 0,
        // 1 and 2 the KeyList becomes {1, 2}. PickList and KeyList grow together, so the text at
        // index i always belongs to the key at index i.
        if (value.toLongLong() == 0)
            continue;
        c.PickList << list->FieldValue(QString::fromLatin1(shown)).toString();
        c.KeyList << value;
    }
    // Returns the cursor to the row that was current before the walk.
    list->Locate(key, current);
    return c;
}

QList<THeaderField> WorkActHeader(const WorkActLookups &lookups, const char *numberField,
                                  const char *dateEditor, const char *dateField)
{
    using K = TFieldKind;
    TKV_ClientDataSet *companies = lookups.companies;
    TKV_ClientDataSet *persons = lookups.persons;
    QList<THeaderField> header{
        HeaderField("edtDocNo", numberField, "Док №:", 0, 0, K::Number),
        HeaderField(dateEditor, dateField, "От:", 0, 1, K::Date),
        HeaderField("edtConstrObject", "L_ConstrObjectName", "Система:", 1, 0, K::ReadOnly, 2),
        ChoiceField("cbxTaxPrc", "TAX_PRC", "% НДС", 1, 2, TaxChoices()),
        LookupField("cbxCustomerComp", "CUSTOMERCOMP_ID", "Заказчик", 2, 0, companies, "COMPANY_ID",
                    "COMPANY_NAME", 16),
        LookupField("cbxContractorComp", "CONTRACTORCOMP_ID", "Подрядчик", 2, 1, companies,
                    "COMPANY_ID", "COMPANY_NAME", 16),
        LookupField("cbxKindOfWork", "KINDOFWORK_ID", "Вид работ:", 3, 0, lookups.kindsOfWork,
                    "KINDOFWORK_ID", "DESCR", 16),
        LookupField("cbxWayOfWork", "WAYOFWORK_ID", "Способ работ:", 3, 1, lookups.waysOfWork,
                    "WAYOFWORK_ID", "DESCR", 16),
        LookupField("cbxCustomerPerson", "CUSTOMERPERSON_ID", "Предст. з.", 2, 2, persons,
                    "PERSON_ID", "PERSNAME", 16),
        LookupField("cbxContractorPerson", "CONTRACTORPERSON_ID", "Предст. п.", 3, 2, persons,
                    "PERSON_ID", "PERSNAME", 16),
    };
    // Index 2 is the "Система:" field, the third entry in the list above. Reordering the entries
    // would attach the picker button to a different field.
    header[2].button = QStringLiteral("actGetConstrObject");
    return header;
}

KvActionSpec GetConstrObjectAction(TfrmDocWindow *window, std::function<void()> run)
{
    // The action appears on the document page and in the header menu. It is enabled only while the
    // window reports that the document is being edited.
    return DocActionSpec("actGetConstrObject", "Участок", "Выбрать участок", TdmImages::imgProperty,
                         apDocumentPage | apHeaderMenu, std::move(run),
                         [window] { return window->editingDocument(); });
}

void PickWorkActObject(TKV_ClientDataSet &acts, TKV_ClientDataSet &objects, QWidget *parent)
{
    // Does nothing unless the acts list is in an editing state.
    if (!IsEditing(&acts))
        return;
    const QVariant current = acts.FieldValue(QStringLiteral("CONSTROBJECT_ID"));
    const QVariant chosen = PickConstrObject(current, 3, parent);
    // A null choice, such as a picker closed without choosing, falls back to the current key.
    // SetWorkActObject is still called, with the unchanged object.
    SetWorkActObject(acts, objects, chosen.isNull() ? current : chosen);
}

std::function<void(int)> MainMenuActivation(TKV_ClientDataSet *acts, QWidget *window)
{
    return [acts, window](int parameter) {
        // Only parameter 1 leaves the list writable. Any other value, such as 0 or 2, makes it
        // read-only.
        acts->setReadOnly(parameter != 1);
        // Maximises only when the window sits directly in an MDI frame. Otherwise only the
        // read-only state changes.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
            frame->showMaximized();
    };
}
