#include "uGuidePanel.h"

#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"

#include <QFormLayout>
#include <QLineEdit>

void LimitToField(QLineEdit *edit, TKV_ClientDataSet *list, const QString &field)
{
    const auto limit = [edit, list, field] {
        const KvField *f = list->FindField(field);
        if (f && f->DataType() == KvFieldType::String && f->Size > 0)
            edit->setMaxLength(f->Size);
    };
    QObject::connect(list, &TKV_ClientDataSet::reset, edit, limit);
    limit();
}

QLineEdit *AddPanelEdit(QFormLayout *form, const QString &label, TKV_ClientDataSet *list,
                        const QString &field, const QString &objectName, const QString &hint)
{
    auto *edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(objectName);
    edit->setToolTip(hint);
    BindLineEdit(edit, list, field);
    LimitToField(edit, list, field);
    form->addRow(label, edit);
    return edit;
}

TSaveOnLeave::TSaveOnLeave(QLineEdit *edit, TKV_ClientDataSet *list, QObject *parent)
    : QObject(parent)
    , m_list(list)
{
    connect(edit, &QLineEdit::editingFinished, this, [this] { left(); });
}

void TSaveOnLeave::left()
{
    const KvDataSetState state = m_list->State();
    if (m_asking || (enabled && !enabled()) ||
        (state != KvDataSetState::Edit && state != KvDataSetState::Insert))
        return;
    m_asking = true;
    ConfirmPendingEdit(*m_list);
    if (afterAsk)
        afterAsk();
    m_asking = false;
}
