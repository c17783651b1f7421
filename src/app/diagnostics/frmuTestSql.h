#pragma once

#include "KvChildWindow.h"

class KvSession;
class QAction;
class QPlainTextEdit;
class QStatusBar;
class TKV_ADODataSet;
class TKV_ClientDataSet;
class TKV_DataSetProvider;
class TKV_DBGridEh;

// The SQL console: statement text, "Open" (F8) to show a query's rows and close them again,
// "Execute" to run statements on the session's connection, and the timings in the status
// bar.
class TfrmTestSql : public KvChildWindow
{
    Q_OBJECT
public:
    explicit TfrmTestSql(KvSession &session, QWidget *parent = nullptr);
    ~TfrmTestSql() override;

    QPlainTextEdit *queryMemo() const { return QueryMemo; }
    QAction *openAction() const { return actOpenQry; }
    QAction *executeAction() const { return actExecuteQry; }
    QStatusBar *statusBar() const { return m_status; }
    TKV_ClientDataSet *result() const { return m_result; }

    void actOpenQryExecute();
    void actExecuteQryExecute();

protected:
    void childActivate(int parameter) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void closeResult();

    KvSession &m_session;
    QPlainTextEdit *QueryMemo;
    TKV_DBGridEh *dbgResult;
    QStatusBar *m_status;
    QAction *actOpenQry;
    QAction *actExecuteQry;
    TKV_ADODataSet *odsQuery;
    TKV_DataSetProvider *m_provider;
    TKV_ClientDataSet *m_result;
    bool m_maximized = false;
};
