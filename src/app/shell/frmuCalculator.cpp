/*
 * Implements a four-function calculator dialog in which the buttons and the keyboard both feed
 * press. State is an accumulator, a pending operator and m_startNew, which makes the next digit
 * replace the display. Operators chain: a pending operator with a fresh operand is evaluated
 * first, so 2 + 3 * shows 5. Division by zero and non-finite results show "Ошибка".
 * StartDesktopCalculator instead launches the first desktop calculator it can find.
 */
#include "frmuCalculator.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <cmath>

bool StartDesktopCalculator()
{
    // Programs are tried in this order, and the first one found on PATH that starts wins. The
    // result is false when none is found or none starts.
    const char *programs[] = {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"};
    for (const char *name : programs) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty() && QProcess::startDetached(program, {}))
            return true;
    }
    return false;
}

TfrmCalculator::TfrmCalculator(QWidget *parent)
    : QDialog(parent)
    , m_display(new QLineEdit(QStringLiteral("0"), this))
{
    setObjectName(QStringLiteral("frmCalculator"));
    setWindowTitle(QStringLiteral("Калькулятор"));
    m_display->setObjectName(QStringLiteral("edDisplay"));
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_display, 0, 0, 1, 4);
    // Empty strings mark grid cells with no button; row 0 holds the display across four columns,
    // so the keys start at grid row 1.
    const char *keys[5][4] = {{"C", "±", "/", "*"},
                              {"7", "8", "9", "-"},
                              {"4", "5", "6", "+"},
                              {"1", "2", "3", "="},
                              {"0", ".", "", ""}};
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 4; ++col) {
            const QString key = QString::fromUtf8(keys[row][col]);
            if (key.isEmpty())
                continue;
            auto *button = new QPushButton(key, this);
            button->setAutoDefault(false);
            // The buttons never take focus, so Enter reaches keyPressEvent and becomes "=" instead
            // of clicking a button.
            button->setFocusPolicy(Qt::NoFocus);
            connect(button, &QPushButton::clicked, this, [this, key] { press(key); });
            grid->addWidget(button, row + 1, col);
        }
    }
}

double TfrmCalculator::value() const
{
    return m_display->text().toDouble();
}

void TfrmCalculator::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // A typed comma counts as ".", a lowercase c becomes "C", and Escape goes to QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        press(QStringLiteral("="));
    else if (event->key() == Qt::Key_Escape)
        QDialog::keyPressEvent(event);
    else if (text == QLatin1String(","))
        press(QStringLiteral("."));
    else if (text.size() == 1 && QStringLiteral("0123456789.+-*/=cC").contains(text))
        press(text.toUpper());
    else
        QDialog::keyPressEvent(event);
}

void TfrmCalculator::press(const QString &key)
{
    if (key == QLatin1String("C")) {
        m_accumulator = 0;
        m_pending = QChar();
        display(0);
        m_startNew = true;
    } else if (key == QStringLiteral("±")) {
        display(-value());
    } else if (key == QLatin1String("=")) {
        equals();
    } else if (key.size() == 1 && QStringLiteral("+-*/").contains(key)) {
        operation(key[0]);
    } else {
        digit(key);
    }
}

void TfrmCalculator::digit(const QString &d)
{
    // After an operator, "=" or "C", typing restarts from "0": "5" then shows "5", and a second
    // "." is ignored.
    QString text = m_startNew ? QStringLiteral("0") : m_display->text();
    m_startNew = false;
    if (d == QLatin1String(".")) {
        if (!text.contains(QLatin1Char('.')))
            text += d;
    } else {
        text = text == QLatin1String("0") ? d : text + d;
    }
    m_display->setText(text);
}

void TfrmCalculator::operation(QChar op)
{
    // For 2 + 3 *, at "*" the pending "+" and the fresh 3 are evaluated to 5, which becomes the
    // accumulator. Two operators in a row only swap the pending one.
    if (!m_pending.isNull() && !m_startNew)
        equals();
    else
        m_accumulator = value();
    m_pending = op;
    m_startNew = true;
}

void TfrmCalculator::equals()
{
    const double operand = value();
    double result = operand;
    switch (m_pending.unicode()) {
    case '+':
        result = m_accumulator + operand;
        break;
    case '-':
        result = m_accumulator - operand;
        break;
    case '*':
        result = m_accumulator * operand;
        break;
    case '/':
        // Division by zero yields NAN, which display shows as "Ошибка"; value() then reads that
        // text as 0.
        result = operand == 0 ? NAN : m_accumulator / operand;
        break;
    // With no pending operator, "=" just keeps the shown value.
    default:
        break;
    }
    m_pending = QChar();
    m_accumulator = result;
    display(result);
    m_startNew = true;
}

void TfrmCalculator::display(double value)
{
    // Up to 15 significant digits are shown, in %g style.
    m_display->setText(std::isfinite(value) ? QString::number(value, 'g', 15)
                                            : QStringLiteral("Ошибка"));
}
