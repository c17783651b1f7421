/*
 * Picks, fills and writes back the cell editor of a guide grid according to the field behind the
 * cell: a drop-down for a lookup field, a date editor for date and date-time fields, and a line
 * edit for everything else, including cells whose field cannot be found. fieldOf finds that field
 * in the grid's data set by the name the model gives under FieldNameRole. Qt calls createEditor
 * first, then setEditorData to fill the editor, then setModelData to write the value back. Dates
 * and text go through the model. A lookup writes its chosen key straight into the data set's key
 * field.
 */
#include "uGuideDelegate.h"

#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_DataSetModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

bool isLookup(const KvField *field)
{
    // A lookup needs a list to read its choices from; a lookup field without LookupDataSet gets a
    // line edit.
    return field && field->FieldKind() == KvFieldKind::Lookup && field->LookupDataSet;
}

bool isDate(const KvField *field)
{
    return field &&
           (field->DataType() == KvFieldType::Date || field->DataType() == KvFieldType::DateTime);
}

// The lowest date the editor shows; it stands for "no date" and reads as a blank.
const QDate NoDate(1900, 1, 1);

} // namespace

TGuideDelegate::TGuideDelegate(TKV_DBGridEh *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{}

void TGuideDelegate::setTypingPattern(const QString &fieldName, const QString &pattern)
{
    // Names are kept upper-case, so createEditor finds the pattern whatever case the field name is
    // written in.
    m_patterns.insert(fieldName.toUpper(), pattern);
}

KvField *TGuideDelegate::fieldOf(const QModelIndex &index) const
{
    TKV_ClientDataSet *list = m_grid->DataSet();
    const QString name = index.data(TKV_DataSetModel::FieldNameRole).toString();
    // Null when the grid has no data set or the model gives the cell no field name; every editor
    // step then falls back to plain handling.
    return list && !name.isEmpty() ? list->FindField(name) : nullptr;
}

QWidget *TGuideDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    KvField *field = fieldOf(index);
    if (isLookup(field)) {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cbx") + field->FieldName());
        TKV_ClientDataSet *list = field->LookupDataSet;
        const KvField *key = list->FindField(field->LookupKeyFields);
        const KvField *text = list->FindField(field->LookupResultField);
        // One item per row of the other list, showing the result field's text and carrying the key
        // as item data; if either field is missing, the box stays empty.
        for (int row = 0; key && text && row < list->RecordCount(); ++row)
            box->addItem(text->displayTextAt(row), key->valueAt(row));
        return box;
    }
    if (isDate(field)) {
        auto *date = new QDateEdit(parent);
        date->setObjectName(QStringLiteral("de") + field->FieldName());
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
        date->setMinimumDate(NoDate);
        // The special value text is shown at the minimum date, so NoDate appears as a blank;
        // setEditorData maps an invalid date to NoDate, and setModelData maps NoDate back to a
        // null value.
        date->setSpecialValueText(QStringLiteral(" "));
        return date;
    }
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (field && field->DataType() == KvFieldType::String && field->Size > 0)
        edit->setMaxLength(field->Size);
    QString pattern;
    // A text field uses only a pattern given through setTypingPattern. Numbers use built-in
    // patterns: the decimal one lets "-12,5" and "3." through while typing, and setModelData later
    // turns the comma into a point.
    if (field && field->DataType() == KvFieldType::String)
        pattern = m_patterns.value(field->FieldName().toUpper());
    else if (field && field->DataType() == KvFieldType::Integer)
        pattern = QStringLiteral("-?[0-9]*");
    else if (field && field->DataType() == KvFieldType::Decimal)
        pattern = QStringLiteral("-?[0-9]*([.,][0-9]*)?");
    if (!pattern.isEmpty()) {
        // Anchoring the whole pattern inside a group makes an alternation such as "a|b" apply to
        // the entire text: "^(?:a|b)$".
        const QRegularExpression typing(QStringLiteral("^(?:%1)$").arg(pattern));
        edit->setValidator(new QRegularExpressionValidator(typing, edit));
    }
    Q_UNUSED(option);
    return edit;
}

void TGuideDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    KvField *field = fieldOf(index);
    auto *box = qobject_cast<QComboBox *>(editor);
    if (box && isLookup(field)) {
        // The current item is chosen by the key of the data set's current row, not by the cell's
        // text. A null key or a key with no matching item leaves the box with no choice (index
        // -1).
        const QVariant key = field->DataSet()->FieldValue(field->KeyFields);
        int found = -1;
        for (int i = 0; i < box->count() && found < 0; ++i) {
            if (!key.isNull() && box->itemData(i).toLongLong() == key.toLongLong())
                found = i;
        }
        box->setCurrentIndex(found);
        return;
    }
    if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        const QVariant value = index.data(Qt::EditRole);
        const QDate d =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        date->setDate(d.isValid() ? d : NoDate);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // Numbers as the program writes them ("." as the decimal point, no grouping).
        edit->setText(field && !field->IsNull() && index.row() == field->DataSet()->currentRow()
                          ? field->AsString()
                          : index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TGuideDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                  const QModelIndex &index) const
{
    KvField *field = fieldOf(index);
    auto *box = qobject_cast<QComboBox *>(editor);
    if (box && isLookup(field)) {
        // The key decides, not the text: two rows of the other list may read alike.
        if (box->currentIndex() < 0 || !(model->flags(index) & Qt::ItemIsEditable))
            return;
        // The key is written into the data set directly, not through the model; the lookup column
        // then shows the text that belongs to that key.
        if (KvField *key = field->DataSet()->FindField(field->KeyFields))
            key->setValue(box->currentData());
        return;
    }
    if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        model->setData(index, date->date() == NoDate ? QVariant() : QVariant(date->date()));
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        QString text = edit->text();
        // The editor accepts a comma as the decimal point, but the value is stored with a point.
        if (field && field->isNumeric())
            text.replace(QLatin1Char(','), QLatin1Char('.'));
        model->setData(index, text);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
