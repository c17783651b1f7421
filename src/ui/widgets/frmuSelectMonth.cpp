/*
 * A small modal picker of a month and a year, built on TfrmKvModal. The constructor preselects the
 * given date's month and year, or today's for an invalid date, and chosenDate gives the first day
 * of the chosen month. SelectMonth runs the dialog through Prompts and writes the date back only
 * on acceptance.
 */
#include "frmuSelectMonth.h"

#include "KV_Prompts.h"
#include "uOkCancelBtnsFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include <exception>

TfrmSelectMonth::TfrmSelectMonth(const QDate &date, QWidget *parent)
    : TfrmKvModal(parent)
{
    setObjectName(QStringLiteral("frmSelectMonth"));
    setWindowTitle(QStringLiteral("Выбор месяца"));
    const QDate shown = date.isValid() ? date : QDate::currentDate();

    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("cbxMonth"));
    m_month->addItems(MonthNames());
    // Combo indexes 0 to 11 map to months 1 to 12, so a date in March preselects index 2.
    m_month->setCurrentIndex(shown.month() - 1);
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("seYear"));
    // A year outside FirstYear to LastYear is clamped by the spin box when set.
    m_year->setRange(FirstYear, LastYear);
    m_year->setValue(shown.year());
    m_buttons = new TOkCancelBtnsFrame(this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Месяц:"), m_month);
    form->addRow(QStringLiteral("Год:"), m_year);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_month->setFocus();
}

QDate TfrmSelectMonth::chosenDate() const
{
    // The day is always 1: index 1 and year Y give the first of February of Y.
    return QDate(m_year->value(), m_month->currentIndex() + 1, 1);
}

QStringList TfrmSelectMonth::MonthNames()
{
    return {QStringLiteral("Январь"),  QStringLiteral("Февраль"), QStringLiteral("Март"),
            QStringLiteral("Апрель"),  QStringLiteral("Май"),     QStringLiteral("Июнь"),
            QStringLiteral("Июль"),    QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
            QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь")};
}

bool SelectMonth(QDate &date, QWidget *caller)
{
    try {
        // Without a caller the active window parents the dialog.
        TfrmSelectMonth dialog(date, caller ? caller : QApplication::activeWindow());
        if (Prompts::current().execDialog(&dialog) != QDialog::Accepted)
            return false;
        const QDate chosen = dialog.chosenDate();
        // An invalid result leaves the caller's date untouched, as do a cancel and any
        // std::exception.
        if (!chosen.isValid())
            return false;
        date = chosen;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
