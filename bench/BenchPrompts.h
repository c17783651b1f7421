#pragma once

// Modal windows in a benchmark, shown without blocking: the window is shown and painted, work
// acts on it (the user's part, timed apart in userMs so that callers can leave it out), and a
// window work left open is closed as the user's Escape would.

#include "KV_Prompts.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

class BenchPrompts final : public Prompts
{
public:
    std::function<void(QDialog *)> work;
    double userMs = 0;

    void message(Kind, const QString &text, const QString &) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    Answer ask(const QString &, int, Answer answer, const QString &) override { return answer; }
    int execDialog(QDialog *dialog) override
    {
        dialog->show();
        QApplication::processEvents();
        dialog->repaint();
        QElapsedTimer user;
        user.start();
        if (work)
            work(dialog);
        userMs += user.nsecsElapsed() / 1e6;
        if (dialog->isVisible())
            dialog->reject();
        return dialog->result();
    }
};
