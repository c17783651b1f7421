#pragma once

#include <QDialog>

#include <functional>

// The base of the guides and of several dialogs: a dialog-style window with the default font
// on the button-face colour.
class TfrmKvModal : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKvModal(QWidget *parent = nullptr);

    // Esc first cancels what is being edited (cancelEdit answers true when there was an edit
    // to cancel) and closes the window only when nothing was: a picker or a guide closes on
    // Esc as a dialog does, a row being typed into is not lost to a closing window.
    void cancelEditOnEscape(std::function<bool()> cancelEdit) { m_cancelEdit = std::move(cancelEdit); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<bool()> m_cancelEdit;
};
