#pragma once

#include "GuideTables.h"

#include <QList>
#include <QString>

class QFormLayout;
class QLineEdit;
class TKV_ClientDataSet;

// Editing panels of the guides: line edits bound to a field of the list that take no more
// characters than the field holds (known once the list is open), let only the field's form
// be typed, and start the row's edit when the user types (the grid above them does not).

void LimitToField(QLineEdit *edit, TKV_ClientDataSet *list, const QString &field);

// Messages about the field name it as the panel does: its display label, when the list gives
// it none, is label (set each time the list opens).
void LabelField(TKV_ClientDataSet *list, const QString &field, const QString &label);

// A labelled line edit named objectName, bound to field and limited to its width; when rules
// hold a form for field, only that form can be typed.
QLineEdit *AddPanelEdit(QFormLayout *form, const QString &label, TKV_ClientDataSet *list,
                        const QString &field, const QString &objectName, const QString &hint = {},
                        const QList<GuideTextRule> &rules = {});
