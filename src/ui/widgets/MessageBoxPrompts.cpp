/*
 * Implements the Prompts interface with QMessageBox's static functions, each parented to the
 * application's active window, and translates between the program's button flags and Qt's standard
 * buttons in both directions. When no caption is given, a fixed caption for the kind of message is
 * used.
 */
#include "MessageBoxPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace {

QMessageBox::StandardButtons toButtons(int buttons)
{
    QMessageBox::StandardButtons result;
    // Each of the four flags maps on its own; any other bits are dropped, and 0 gives no buttons.
    if (buttons & Prompts::Ok)
        result |= QMessageBox::Ok;
    if (buttons & Prompts::Yes)
        result |= QMessageBox::Yes;
    if (buttons & Prompts::No)
        result |= QMessageBox::No;
    if (buttons & Prompts::Cancel)
        result |= QMessageBox::Cancel;
    return result;
}

Prompts::Answer fromButton(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return Prompts::Yes;
    case QMessageBox::No:
        return Prompts::No;
    case QMessageBox::Ok:
        return Prompts::Ok;
    // Any other result, NoButton included, is reported as Cancel.
    default:
        return Prompts::Cancel;
    }
}

QString defaultCaption(Prompts::Kind kind)
{
    switch (kind) {
    case Prompts::Kind::Error:
        return QStringLiteral("Ошибка");
    case Prompts::Kind::Warning:
        return QStringLiteral("Внимание");
    case Prompts::Kind::Question:
        return QStringLiteral("Подтверждение");
    case Prompts::Kind::Info:
        break;
    }
    return QStringLiteral("Информация");
}

} // namespace

void MessageBoxPrompts::message(Kind kind, const QString &text, const QString &caption)
{
    const QString title = caption.isEmpty() ? defaultCaption(kind) : caption;
    QWidget *parent = QApplication::activeWindow();
    switch (kind) {
    case Kind::Error:
        QMessageBox::critical(parent, title, text);
        break;
    case Kind::Warning:
        QMessageBox::warning(parent, title, text);
        break;
    // Every kind but Error and Warning, Question included, gets the information box.
    default:
        QMessageBox::information(parent, title, text);
        break;
    }
}

Prompts::Answer MessageBoxPrompts::ask(const QString &text, int buttons, Answer defaultAnswer,
                                       const QString &caption)
{
    const QString title = caption.isEmpty() ? defaultCaption(Kind::Question) : caption;
    // The default answer is read as a button flag, and the resulting StandardButtons value is then
    // cast to a single StandardButton.
    const auto defaultButton = toButtons(defaultAnswer);
    const int chosen =
        QMessageBox::question(QApplication::activeWindow(), title, text, toButtons(buttons),
                              QMessageBox::StandardButton(int(defaultButton)));
    return fromButton(chosen);
}

int MessageBoxPrompts::execDialog(QDialog *dialog)
{
    // Runs the dialog modally and returns exec()'s result code unchanged.
    return dialog->exec();
}
