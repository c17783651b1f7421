/*
 * Switches a QFileDialog to Qt's own drawn dialog and sets each of its captions to Russian text,
 * choosing the text from the dialog's current modes.
 */
#include "KV_FileDialog.h"

#include <QFileDialog>

void UseRussianFileDialog(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The file mode and the accept mode are read here, so both must be set before this call.
    // Otherwise a folder or save dialog gets the open-file captions.
    const bool folders = dialog.fileMode() == QFileDialog::Directory;
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog.setLabelText(QFileDialog::FileName,
                        folders ? QStringLiteral("Каталог:") : QStringLiteral("Имя файла:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файлов:"));
    dialog.setLabelText(QFileDialog::Accept, dialog.acceptMode() == QFileDialog::AcceptSave
                                                 ? QStringLiteral("Сохранить")
                                                 : (folders ? QStringLiteral("Выбрать")
                                                            : QStringLiteral("Открыть")));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
}
