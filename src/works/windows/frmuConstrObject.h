#pragma once

#include "frmuTreeGuide.h"

#include <QVariant>

class KvSession;
class QAction;
class TConstrObjectBody;
class TKV_ClientDataSet;

// "Объекты строительства" (help topic 7110) as a modal picker: the objects' tree with its
// properties page and "Состав" (TConstrObjectBody), "Выбор" (enabled by the kind: never for
// kind 0, objects of type 2 for kind 1, of type 1 for kind 2, any object for kind 3; a double
// click chooses when it is enabled) and "Закрыть" (Ctrl+W, hint "Закрыть справочник").
//
// Pick() opens the lists writable, moves to the object handed in (the search box then takes
// the focus) or collapses the tree, and answers the chosen object, or the object handed in
// when the window is closed without choosing or the choice has no key. Closing asks about a
// pending edit ("Данные изменены, записать?"); the placement and settings are kept under
// "Settings/frmConstrObject".
class TfrmConstrObject : public TfrmTreeGuide
{
    Q_OBJECT
public:
    explicit TfrmConstrObject(KvSession &session, QWidget *parent = nullptr);

    TConstrObjectBody *body() const { return m_body; }
    TKV_ClientDataSet *list() const;

    QVariant Pick(const QVariant &initialId, int kind);

protected:
    bool ChooseKey(QVariant &key) const override;

private:
    TConstrObjectBody *m_body;
};

// The same window as a child of the main window, opened by its class name
// "TfrmConstrObject" (the main menu's "Объекты строительства", nothing to choose):
// UM_CHILD_ACTIVATE reloads the lists (a pending edit settled first), read-only unless the
// parameter is 1; "Закрыть" (Ctrl+W) closes it, asking about a pending edit.
class TfrmConstrObjectChild : public TfrmTreeGuideChild
{
    Q_OBJECT
public:
    explicit TfrmConstrObjectChild(KvSession &session, QWidget *parent = nullptr);

    TConstrObjectBody *body() const { return m_body; }

protected:
    void Reload(bool editable) override;

private:
    TConstrObjectBody *m_body;
};

// Shows the objects modally and answers the chosen CONSTROBJECT_ID, or initialId when nothing
// (or a row without key) was chosen. kind: 0 browse and edit only, 1 objects of type 2, 2
// objects of type 1, 3 any object.
QVariant PickConstrObject(const QVariant &initialId, int kind, QWidget *parent = nullptr);
QVariant PickConstrObject(KvSession &session, const QVariant &initialId, int kind,
                          QWidget *parent = nullptr);
