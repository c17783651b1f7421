#pragma once

// The program's shell in a window test, built in the program's order: the main window, the
// server module, the client module, the session hooks; then shown, signed in through the
// sign-in dialog. A test class derives from it beside QObject and uses its members. Header
// only: the tests that use it link the shell.

#include "AppVars.h"
#include "KV_FormPlacement.h"
#include "KV_Report.h"
#include "ScriptedPrompts.h"
#include "SessionHooks.h"
#include "StartParams.h"
#include "TestDatabase.h"
#include "dmuDM.h"
#include "dmuRDM.h"
#include "frmuMain.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <initializer_list>
#include <memory>

// The sign-in dialog filled with user and password on the connection "DEMO", accepted.
inline ScriptedPrompts::DialogHandler signInAs(const QString &user = QStringLiteral("DEMO"),
                                               const QString &password = QStringLiteral("vyrt"))
{
    return [=](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("edUserName"))->setText(user);
        dialog->findChild<QLineEdit *>(QStringLiteral("edUserPassword"))->setText(password);
        dialog->findChild<QComboBox *>(QStringLiteral("cbxDatabase"))
            ->setEditText(QStringLiteral("DEMO"));
        return int(QDialog::Accepted);
    };
}

class ShellFixture
{
protected:
    // The fixtures run as the owner on db and its connection file "DEMO.udl" written into the
    // folder connections; false, with the reason in error, when either fails.
    static bool prepareDatabase(const TestDatabase &db, const QStringList &fixtures,
                                const QString &connections, QString *error)
    {
        for (const QString &sql : fixtures) {
            if (!db.execAsOwner(sql, error))
                return false;
        }
        if (!db.writeUdl(connections, QStringLiteral("DEMO")).isEmpty())
            return true;
        *error = QStringLiteral("no connection file in ") + connections;
        return false;
    }

    // connections: the folder of the connection files the sign-in offers; settings: the main
    // window's settings file.
    void createShell(const QString &connections, const QString &settings,
                     const StartParams &params = {})
    {
        m_main = std::make_unique<TfrmMain>(params, settings);
        ConnectionsPath = connections + QLatin1Char('/');
        m_dmr = std::make_unique<TDMR>();
        m_dm = std::make_unique<TDM>(m_dmr.get());
        InstallSessionHooks(*m_dm);
    }

    // The shell created and shown; signIn answers the sign-in dialog (m_prompts made before).
    void showShell(const QString &connections, const QString &settings,
                   ScriptedPrompts::DialogHandler signIn = signInAs())
    {
        createShell(connections, settings);
        m_prompts->onDialog(std::move(signIn));
        m_main->show();
    }

    // The shell closed in the reverse order, the prompts in force before them restored.
    void closeShell()
    {
        m_main.reset();
        m_dm.reset();
        m_dmr.reset();
        m_prompts.reset();
    }

    // The program's server process ends a moment after its connection closed; the database
    // can be dropped once it has (waits two seconds at the most).
    static void waitForOtherConnections(const TestDatabase &db)
    {
        const QString others = QStringLiteral(
            "select count(*) from pg_stat_activity where datname = current_database() and pid <> "
            "pg_backend_pid()");
        for (int i = 0; i < 200 && db.valueAsOwner(others).toInt() > 0; ++i)
            QThread::msleep(10);
    }

    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TDMR> m_dmr;
    std::unique_ptr<TDM> m_dm;
};

// The shell on a database of each case's own: made in init, dropped in cleanup.
class CaseShellFixture : public ShellFixture
{
protected:
    // The case's database (check isValid), its folder and the prompts.
    void newCase()
    {
        m_db = std::make_unique<TestDatabase>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_prompts = std::make_unique<ScriptedPrompts>();
    }

    // The fixtures run on the case's database, its connection file written, the shell shown
    // on it and signed in as DEMO; false, with the reason warned, when the database failed.
    bool showShellOnCase(const QStringList &fixtures)
    {
        const QString connections = m_dir->filePath(QStringLiteral("CONNECTIONS"));
        QString error;
        if (!prepareDatabase(*m_db, fixtures, connections, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        showShell(connections, m_dir->filePath(QStringLiteral("s.xml")));
        return true;
    }

#ifdef KORVEL_FORMS_DIR
    // As showShellOnCase, then the printed forms read from the source tree and the
    // configuration waited for, as a document window needs before it opens.
    bool signInForDocuments(const QStringList &fixtures)
    {
        if (!showShellOnCase(fixtures))
            return false;
        ReportFormsPath = QStringLiteral(KORVEL_FORMS_DIR "/"); // after the main window's defaults
        return QTest::qWaitFor([this] { return m_dm->cdsMainCFG()->Active(); }, 10000);
    }
#endif

    // Windows opened as on a first run: the kept placement and layout of the forms forgotten.
    static void forgetPlacements(std::initializer_list<const char *> forms)
    {
        QSettings settings(QStringLiteral("Tervalon"), QStringLiteral("korvel"));
        for (const char *form : forms)
            settings.remove(TFormPlacement::SettingsKey(QString::fromLatin1(form)));
    }

    // The main window's active child window as W, or null.
    template<class W>
    W *activeChild() const
    {
        QMdiSubWindow *sub = m_main->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<W *>(sub->widget()) : nullptr;
    }

    // The child window a main-window action opens, as W, or null.
    template<class W>
    W *openFromMenu(const char *action)
    {
        m_main->action(QString::fromLatin1(action))->trigger();
        return activeChild<W>();
    }

    // The shell closed, then the case's database dropped once the program has left it.
    void closeCase()
    {
        closeShell();
        if (m_db)
            waitForOtherConnections(*m_db);
        m_db.reset();
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
};
