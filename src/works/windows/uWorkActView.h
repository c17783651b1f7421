#pragma once

#include "uDocumentView.h"

#include <QList>

class QWidget;
class TKV_ClientDataSet;
class TfrmDocWindow;
struct WorkActLookups;

// What the month and the summary work acts' windows declare alike: the header (number, date,
// object with "Участок", tax percent, customer, contractor, kind and way of work, the two
// representatives), the act's sums in their columns, key columns chosen by name, the object
// picker and the activation from the main menu.

// The act's sums show a third decimal when one is there.
extern const QString ActSumFormat;
TColumnEh ActMoneyColumn(const char *field, const char *title);

// A column choosing a key of list (its shown text), the placeholder 0 left out; plain when
// the list is not open (the window fills the choices once it is).
TColumnEh KeyChoiceColumn(const char *field, const char *title, TKV_ClientDataSet *list,
                          const char *listKey, const char *shown);

// The header: "Док №:" (numberField), "От:" (dateField in dateEditor), "Система:" (the
// object's name with the button of "actGetConstrObject"), "% НДС", "Заказчик", "Подрядчик",
// "Вид работ:", "Способ работ:", "Предст. з.", "Предст. п.". The third place of the first
// row is left for the document's own field.
QList<THeaderField> WorkActHeader(const WorkActLookups &lookups, const char *numberField,
                                  const char *dateEditor, const char *dateField);

// "Участок": the object picker (any kind) on the act's object, only while the act is edited.
KvActionSpec GetConstrObjectAction(TfrmDocWindow *window, std::function<void()> run);
void PickWorkActObject(TKV_ClientDataSet &acts, TKV_ClientDataSet &objects, QWidget *parent);

// The main menu's parameter 1 lets the list change; the window fills the main window.
std::function<void(int)> MainMenuActivation(TKV_ClientDataSet *acts, QWidget *window);
