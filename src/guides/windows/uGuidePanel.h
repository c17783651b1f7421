#pragma once

#include "GuideTables.h"
#include "KV_DBControls.h" // LimitToField

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QFormLayout;
class QLineEdit;
class TKV_ClientDataSet;

// Editing panels of the guides: line edits bound to a field of the list that take no more
// characters than the field holds (known once the list is open), let only the field's form
// be typed, and start the row's edit when the user types (the grid above them does not).

// Messages about the field name it as the panel does: its display label, when the list gives
// it none, is label (set each time the list opens).
void LabelField(TKV_ClientDataSet *list, const QString &field, const QString &label);

// A labelled line edit named objectName, bound to field and limited to its width; when rules
// hold a form for field, only that form can be typed.
QLineEdit *AddPanelEdit(QFormLayout *form, const QString &label, TKV_ClientDataSet *list,
                        const QString &field, const QString &objectName, const QString &hint = {},
                        const QList<GuideTextRule> &rules = {});

// Leaving a box of an editing panel for another control of its window while its row is
// edited or inserted asks "Данные изменены, записать?" (the note boxes of the storage places
// and the nomenclature): Yes posts, No cancels; then afterAsk runs. Opening a menu or going to
// another window is not leaving it. Made after the box's binding, so that the box's text is
// written before the question. Nothing is asked while enabled answers false (the window is
// closing and asks itself) or while the question is already being asked.
class TSaveOnLeave : public QObject
{
    Q_OBJECT
public:
    TSaveOnLeave(QLineEdit *edit, TKV_ClientDataSet *list, QObject *parent);

    std::function<bool()> enabled;
    std::function<void()> afterAsk;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void left();

    QPointer<QLineEdit> m_edit;
    TKV_ClientDataSet *m_list;
    bool m_asking = false;
};
