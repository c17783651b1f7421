/*
 * Sets up the date editor's display format, its range and its blank text, and narrows which typed
 * dates its validator accepts.
 */
#include "uDBDateEdit.h"

#include "AppVars.h"

TDBDateEdit::TDBDateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    setDisplayFormat(QtDateFormat(ShortDateFormat));
    setMinimumDate(NoDate());
    setMaximumDate(QDate(9999, 12, 31));
    setSpecialValueText(QStringLiteral(" "));
    setKeyboardTracking(false);
}

QValidator::State TDBDateEdit::validate(QString &input, int &pos) const
{
    const QValidator::State state = QDateEdit::validate(input, pos);
    if (state != QValidator::Acceptable || input == specialValueText())
        return state;
    const QDate date = dateTimeFromText(input).date();
    // Using <= also makes a typed NoDate Intermediate, so 30/12/1899 is never accepted and read as
    // "no value".
    if (!date.isValid() || date <= minimumDate() || date > maximumDate())
        return QValidator::Intermediate;
    return state;
}
