#pragma once

#include <QDialog>

// "О программе..": the version, what the program is and who makes it, links to the maker's
// site and mailbox.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
};

// Shows the About window modally, centred on the main window.
void ShowAbout();
