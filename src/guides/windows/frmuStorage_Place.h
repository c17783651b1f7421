#pragma once

#include "uGuideChildWindow.h"

class KvSession;
class QComboBox;
class QLineEdit;

// The storage places guide, a child window of the main window (no picker): storage places
// with their materially responsible person and note, edited in the grid or in the panel
// below it (name, responsible person, note). Opening with parameter 1 allows editing, any
// other parameter shows the list read-only; a second opening reloads the list. Inserting and
// editing put the focus in the name box; leaving the note box for another control of the
// window while editing asks whether to save and returns to the grid (opening a menu or going
// to another window is not leaving it). A place still used is not deleted.
class TfrmStorage_Place : public TGuideChildWindow
{
    Q_OBJECT
public:
    explicit TfrmStorage_Place(KvSession &session, QWidget *parent = nullptr);

private:
    QWidget *createPanel();

    QLineEdit *m_name = nullptr;
    QComboBox *m_person = nullptr;
    QLineEdit *m_notice = nullptr;
};
