#pragma once

class QComboBox;
class QVariant;
class QWidget;
class TKV_ClientDataSet;

// The drop-down a sub-kind cell is edited in (cbxL_SubWareKind): the sub-kinds' names with
// their keys, in the list's order. The key decides what is written, as two sub-kinds of
// different kinds may share a name.
QComboBox *CreateSubKindBox(QWidget *parent, const TKV_ClientDataSet &subKinds);
// Shows the sub-kind with the key; none when it is not in the box.
void ShowSubKind(QComboBox *box, const QVariant &key);
