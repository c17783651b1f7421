#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QFormLayout;
class QLineEdit;
class TKV_ClientDataSet;

// Editing panels of the guides: line edits bound to a field of the list that take no more
// characters than the field holds (known once the list is open).

void LimitToField(QLineEdit *edit, TKV_ClientDataSet *list, const QString &field);

// A labelled line edit named objectName, bound to field and limited to its width.
QLineEdit *AddPanelEdit(QFormLayout *form, const QString &label, TKV_ClientDataSet *list,
                        const QString &field, const QString &objectName, const QString &hint = {});

// Leaving a box of an editing panel while its row is edited or inserted asks "Данные
// изменены, записать?" (the note boxes of the storage places and the nomenclature): Yes posts,
// No cancels; then afterAsk runs. Made after the box's binding, so that the box's text is
// written before the question. Nothing is asked while enabled answers false (the window is
// closing and asks itself) or while the question is already being asked.
class TSaveOnLeave : public QObject
{
    Q_OBJECT
public:
    TSaveOnLeave(QLineEdit *edit, TKV_ClientDataSet *list, QObject *parent);

    std::function<bool()> enabled;
    std::function<void()> afterAsk;

private:
    void left();

    TKV_ClientDataSet *m_list;
    bool m_asking = false;
};
