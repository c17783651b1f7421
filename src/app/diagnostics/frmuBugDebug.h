#pragma once

#include <QWidget>

class QMenu;
class QPlainTextEdit;

// The event monitor: the event-log lines as they arrive (UM_ADD_DEBUG_INFO), in a window of
// its own beside the main window. It keeps only what arrived while it was open.
class TfrmBugDebug : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmBugDebug(QWidget *parent = nullptr);

    QPlainTextEdit *memoEvents() const { return m_memoEvents; }
    // The text area's pop-up menu.
    QMenu *popupMenu() const { return m_popup; }
    // Appends the text as a new last line.
    void AmAddDebugInfo(const QString &text);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPopupMenu();

    QPlainTextEdit *m_memoEvents;
    QMenu *m_popup;
};
