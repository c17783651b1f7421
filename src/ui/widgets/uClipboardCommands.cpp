/*
 * Fills a pop-up menu with five edit commands. Each calls a slot by name on whichever widget has
 * the focus when the command is chosen.
 */
#include "uClipboardCommands.h"

#include "dmuImages.h"

#include <QApplication>
#include <QMenu>

void AddClipboardCommands(QMenu *menu)
{
    const struct
    {
        const char *text;
        const char *slot;
        TdmImages::Image image;
    } commands[] = {{"Вырезать", "cut", TdmImages::imgCut},
                    {"Копировать", "copy", TdmImages::imgCopy},
                    {"Вставить", "paste", TdmImages::imgPaste},
                    {"Отменить", "undo", TdmImages::imgUndo},
                    {"Выделить все", "selectAll", TdmImages::imgSelectAll}};
    for (const auto &c : commands) {
        const QByteArray slot = c.slot;
        // The slot name is copied into the lambda. A focused widget without such a slot is left
        // unchanged, and with no focused widget nothing happens.
        menu->addAction(TdmImages::build(c.image), QString::fromUtf8(c.text), menu, [slot] {
            if (QWidget *w = QApplication::focusWidget())
                QMetaObject::invokeMethod(w, slot.constData());
        });
    }
}
