#pragma once

#include "KvChildWindow.h"
#include "uGuideBody.h"

class KvSession;

// A guide shown as a child window of the main window (storage places, ware groups, ware
// kinds): a body (TGuideBody) opened by class name, with no picker.
//
// UM_CHILD_ACTIVATE reloads the lists under the busy cursor: a pending edit is settled first
// (the save question), the lists close, the guide list becomes read-only unless the parameter
// is 1, the lists open again and are sorted by the grid's markers. The first activation
// restores the window's placement. Closing asks about a pending edit first, closes the lists
// and keeps the placement and tool bar positions under "Settings/<window name>". The close
// action "Закрыть" (Ctrl+W) closes the window.
class TGuideChildWindow : public KvChildWindow
{
    Q_OBJECT
public:
    TGuideChildWindow(const QString &windowName, const QString &caption, const TGuideView &view,
                      KvSession &session, QWidget *parent = nullptr);
    ~TGuideChildWindow() override;

    TGuideBody *body() const { return m_body; }

protected:
    void childActivate(int parameter) override;
    void closeEvent(QCloseEvent *event) override;

    // The steps of a window with more lists than the body's (the sub-kinds of the ware kinds):
    // the question about pending edits (false keeps the window open), opening with the
    // editing permission, and closing.
    virtual bool ConfirmClose();
    virtual void OpenData(bool editable);
    virtual void CloseData();
    // While the window closes (its own question is asked then).
    bool closing() const { return m_closing; }

private:
    void saveSettings();

    QString m_windowName;
    TGuideBody *m_body;
    bool m_placed = false;
    bool m_closing = false;
    bool m_closed = false;
};
