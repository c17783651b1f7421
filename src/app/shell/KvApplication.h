#pragma once

#include <QApplication>

// The application object. An exception that no window handles reaches notify(); it is
// reported to the user with its message and the program goes on. Qt's own texts (dialog
// buttons, editor menus) are in Russian, like the program's.
class KvApplication : public QApplication
{
    Q_OBJECT
public:
    KvApplication(int &argc, char **argv);

    // Loads Qt's Russian translation (qtbase_ru from Qt's translations folder); false when
    // it is not installed, and Qt's texts stay English.
    static bool InstallQtTranslations();

    bool notify(QObject *receiver, QEvent *event) override;
};
