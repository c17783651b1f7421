/*
 * Builds and positions the sub-kind drop-down used by the parts and pattern-item delegates. Each
 * item shows a sub-kind's display name and carries its key as data, and selection is found by key.
 */
#include "uSubKindBox.h"

#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "WorksTables.h"

#include <QComboBox>

QComboBox *CreateSubKindBox(QWidget *parent, const TKV_ClientDataSet &subKinds)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cbxL_SubWareKind"));
    const KvField *key = subKinds.FindField(WorksFields::SubWareKindId);
    const KvField *name = subKinds.FindField(WorksFields::Descr);
    // If either field is missing, the box stays empty.
    for (int row = 0; key && name && row < subKinds.RecordCount(); ++row)
        box->addItem(name->displayTextAt(row), key->valueAt(row));
    return box;
}

void ShowSubKind(QComboBox *box, const QVariant &key)
{
    int found = -1;
    // The first item whose data matches under SameKey wins; if none matches, the index stays -1
    // and the box shows no selection.
    for (int i = 0; i < box->count() && found < 0; ++i) {
        if (SameKey(box->itemData(i), key))
            found = i;
    }
    box->setCurrentIndex(found);
}
