/*
 * Builds the drop-down and button row, keeps the button's visibility in step with the data set's
 * state, and runs the picker. The data set and the list are held as QPointers, and Pick checks
 * them again after the picker returns, because the data set can be closed or destroyed while the
 * picker runs.
 */
#include "uLookupPickerField.h"

#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_Lists.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

TLookupPickerField::TLookupPickerField(TKV_ClientDataSet *dataSet, const QString &keyField,
                                       TKV_ClientDataSet *list, const QString &listKey,
                                       const QString &listField, QWidget *parent)
    : QWidget(parent)
    , m_dataSet(dataSet)
    , m_list(list)
    , m_keyField(keyField)
{
    m_box = new QComboBox(this);
    m_box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_link = BindLookupCombo(m_box, dataSet, keyField, list, listKey, listField);
    m_button = new QToolButton(this);
    m_action = new QAction(QStringLiteral("..."), this);
    m_action->setToolTip(QStringLiteral("Выбрать из справочника"));
    connect(m_action, &QAction::triggered, this, &TLookupPickerField::Pick);
    m_button->setDefaultAction(m_action);
    // An action without an icon shows its text ("..."): an icon-only button would be blank.
    m_button->setToolButtonStyle(m_action->icon().isNull() ? Qt::ToolButtonTextOnly
                                                           : Qt::ToolButtonIconOnly);
    setFocusProxy(m_box);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_box, 1);
    row->addWidget(m_button);

    // Without a data set, the button's state is set once here and never updated.
    if (dataSet) {
        connect(dataSet, &TKV_ClientDataSet::stateChanged, this, [this] { updateButton(); });
        connect(dataSet, &TKV_ClientDataSet::reset, this, [this] { updateButton(); });
    }
    updateButton();
}

void TLookupPickerField::setAction(QAction *action)
{
    if (!action || action == m_action)
        return;
    // The previous action is scheduled for deletion, whoever created it. This also ends its
    // connection to Pick.
    m_action->deleteLater();
    m_action = action;
    connect(m_action, &QAction::triggered, this, &TLookupPickerField::Pick);
    m_button->setDefaultAction(m_action);
    m_button->setToolButtonStyle(m_action->icon().isNull() ? Qt::ToolButtonTextOnly
                                                           : Qt::ToolButtonIconOnly);
    updateButton();
}

void TLookupPickerField::setButtonOnlyWhileEditing(bool on)
{
    m_onlyWhileEditing = on;
    updateButton();
}

bool TLookupPickerField::editing() const
{
    if (!m_dataSet)
        return false;
    const KvDataSetState state = m_dataSet->State();
    return state == KvDataSetState::Edit || state == KvDataSetState::Insert;
}

void TLookupPickerField::updateButton()
{
    // With the option off, the button always shows and the action's enabled state is not touched.
    if (!m_onlyWhileEditing) {
        m_button->setVisible(true);
        return;
    }
    const bool on = editing();
    m_action->setEnabled(on);
    // The button also hides while the drop-down is disabled, even though the action stays enabled
    // then.
    m_button->setVisible(on && m_box->isEnabled());
}

void TLookupPickerField::Pick()
{
    if (!m_dataSet || !m_picker || !m_dataSet->Active())
        return;
    // In browse state, picking goes on only when startsEdit is set. The edit itself starts only
    // once there is an answer to write.
    if (!editing() && !m_startsEdit)
        return;
    const QVariant current = m_dataSet->FieldValue(m_keyField);
    const QVariant answer = m_picker(current);
    // What the picker added or changed is offered at once.
    if (refreshLists)
        refreshLists();
    else if (m_list && m_list->Active())
        m_list->Refresh();
    // A null, unchanged or undeliverable answer stops here. With startsEdit, the key is written
    // only when Edit() reports success.
    if (answer.isNull() || SameKey(answer, current) || !m_dataSet || !m_dataSet->Active())
        return;
    if (editing() || (m_startsEdit && m_dataSet->Edit()))
        m_dataSet->FieldByName(m_keyField)->setValue(answer);
}
