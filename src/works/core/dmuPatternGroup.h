#pragma once

#include <QObject>
#include <QVariant>

class KvSession;
class TKV_ClientDataSet;

// The pattern groups' list of the groups window: cdsMaster on the provider dspPatternGroup
// (target ZOLT.PatternGroup), ordered by name with the client index idxPatternGroupDescr_ASC,
// and the operations of the window, without widgets.
//
// The list follows the guide rules (each post and delete applied and committed at once, each
// delete refetched, refused rows reported and undone, texts longer than their columns
// refused). A group whose parent would be itself is stored without parent. New groups take
// their key from PatternGroup_Id_Seq before the row is made, so that a failed sequence adds
// nothing.
class TdmPatternGroup : public QObject
{
    Q_OBJECT
public:
    explicit TdmPatternGroup(KvSession &session, QObject *parent = nullptr);

    TKV_ClientDataSet *cdsMaster() const { return m_list; }
    KvSession &session() const { return *m_session; }

    // Opens the groups (read-only unless editable); false when they did not open.
    bool Open(bool editable = true);
    // Closes the groups; pending changes are applied.
    void Close();

    // "Добавить подгруппу" applies: there are groups and the current one has a key and no
    // parent (groups have two levels).
    bool CanInsertChild() const;
    // "Удалить запись" applies: there is a current group and no group lies under it.
    bool CanDelete() const;

    // "Добавить запись": a new group beside the current one (its parent; none when the list
    // is empty). "Добавить подгруппу": a new group under the current one. The key comes
    // first; when it cannot be taken, "Ошибка поиска идентификатора записи" and nothing is
    // added. False when no row was begun.
    bool InsertGroup();
    bool InsertChildGroup();

    // "Удалить запись": refused with the first reference warning (patterns of the group:
    // "\"<name>\" удалить нельзя, т.к. есть ссылка из справочника шаблонов"; subgroups);
    // otherwise asks "Удалять запись? <name>" and deletes on Yes. True when deleted.
    bool DeleteGroup();

    // Whether a group may be put under newParent (null: at the top): the two-level rule.
    bool ParentAllowed(const QVariant &groupId, const QVariant &newParent) const;

private:
    bool beginGroup(const QVariant &parent);

    KvSession *m_session;
    TKV_ClientDataSet *m_list = nullptr;
    QVariant m_newId;     // the key of the row being added
    QVariant m_newParent; // its parent
};
