#pragma once

#include "KvChildWindow.h"
#include "frmuKvModal.h"

#include <QSize>
#include <QVariant>

class QAction;
class TTreeGuideBody;

// What a tree guide window needs to be set up: its name (the settings are kept under
// "Settings/<name>"), caption, help topic and size when nothing is kept.
struct TreeGuideLook
{
    QString name;
    QString caption;
    int helpContext;
    QSize size;
};

// A tree guide as a modal picker around its body: "Выбор" (hint "Выбор элемента
// справочника"; a double click on a node chooses when it is enabled) and "Закрыть" (Ctrl+W,
// hint "Закрыть справочник"). Esc only cancels the text being edited. Closing asks about a
// pending edit, keeps the placement and the body's settings and closes the lists.
class TfrmTreeGuide : public TfrmKvModal
{
    Q_OBJECT
public:
    ~TfrmTreeGuide() override;

    QAction *selectAction() const { return m_select; }
    QAction *closeAction() const { return m_close; }
    // The key chosen last (or handed in).
    QVariant key() const { return m_key; }

    void done(int result) override;

protected:
    explicit TfrmTreeGuide(QWidget *parent = nullptr);
    void setUpWindow(TTreeGuideBody *body, const TreeGuideLook &look);
    // Opens the body's lists writable for choosing; false (lists closed) when they did not.
    bool OpenForPick();
    // Shows the window modally; the lists are closed afterwards, pending edits cancelled.
    // The chosen key, or fallback when nothing (or a row without key) was chosen.
    QVariant RunPick(const QVariant &fallback);
    // The key of the row to choose; false when the current row may not be chosen.
    virtual bool ChooseKey(QVariant &key) const = 0;

private:
    void SelectItem();

    TTreeGuideBody *m_body = nullptr;
    TreeGuideLook m_look;
    QAction *m_select = nullptr;
    QAction *m_close = nullptr;
    QVariant m_key;
    bool m_closed = true;
};

// The same tree guide as a child of the main window, nothing to choose: UM_CHILD_ACTIVATE
// reloads the lists (a pending edit settled first), read-only unless the parameter is 1;
// "Закрыть" (Ctrl+W) closes it, asking about a pending edit. The placement and the body's
// settings are kept as the picker's.
class TfrmTreeGuideChild : public KvChildWindow
{
    Q_OBJECT
public:
    ~TfrmTreeGuideChild() override;

protected:
    explicit TfrmTreeGuideChild(QWidget *parent = nullptr);
    void setUpWindow(TTreeGuideBody *body, const TreeGuideLook &look);
    // Closes and opens the lists again (after the pending edit was settled).
    virtual void Reload(bool editable);

    void childActivate(int parameter) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TTreeGuideBody *m_body = nullptr;
    QString m_name;
    bool m_placed = false;
    bool m_closed = false;
};
