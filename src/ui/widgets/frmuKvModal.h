#pragma once

#include <QDialog>

// The base of the guides and of several dialogs: a dialog-style window with the default font
// on the button-face colour.
class TfrmKvModal : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKvModal(QWidget *parent = nullptr);

    // Esc no longer closes the window (it cancels a cell or a box being edited); Ctrl+W, the
    // close actions and the close box still do.
    void keepOpenOnEscape() { m_escapeCloses = false; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_escapeCloses = true;
};
