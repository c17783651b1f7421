#pragma once

// A key typed into a widget as the user's keyboard would send it: the press, then the release.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

inline void benchTypeKey(QWidget *widget, QChar ch)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &release);
}
