/*
 * Builds the guides' panel edits from the list's fields. LimitToField and LabelField each apply
 * their setting once at once and again on every reset of the list, so a list that opens later
 * still sets it. AddPanelEdit joins both to a field binding and an optional typing validator.
 */
#include "uGuidePanel.h"

#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

void LimitToField(QLineEdit *edit, TKV_ClientDataSet *list, const QString &field)
{
    // The width comes only from a string field with a positive size; on any other field, or while
    // the field does not exist yet, the edit keeps the limit it had.
    const auto limit = [edit, list, field] {
        const KvField *f = list->FindField(field);
        if (f && f->DataType() == KvFieldType::String && f->Size > 0)
            edit->setMaxLength(f->Size);
    };
    QObject::connect(list, &TKV_ClientDataSet::reset, edit, limit);
    limit();
}

void LabelField(TKV_ClientDataSet *list, const QString &field, const QString &label)
{
    // An existing display label is never overwritten, so a label the list gives itself wins over
    // this one.
    const auto name = [list, field, label] {
        KvField *f = list->FindField(field);
        if (f && f->DisplayLabel.isEmpty())
            f->DisplayLabel = label;
    };
    QObject::connect(list, &TKV_ClientDataSet::reset, list, name);
    name();
}

QLineEdit *AddPanelEdit(QFormLayout *form, const QString &label, TKV_ClientDataSet *list,
                        const QString &field, const QString &objectName, const QString &hint,
                        const QList<GuideTextRule> &rules)
{
    auto *edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(objectName);
    edit->setToolTip(hint);
    BindLineEdit(edit, list, field)->setStartsEdit(true);
    LimitToField(edit, list, field);
    LabelField(list, field, label);
    // Rule fields match the field name ignoring case; when several rules name the field, each sets
    // a new validator and the last one is the one in effect.
    for (const GuideTextRule &rule : rules) {
        if (rule.field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        // The form's pattern sits in a non-capturing group so that alternatives in it stay inside
        // both anchors.
        const QRegularExpression typing(QStringLiteral("^(?:%1)$").arg(TypingPattern(rule.form)));
        edit->setValidator(new QRegularExpressionValidator(typing, edit));
    }
    form->addRow(label, edit);
    return edit;
}
