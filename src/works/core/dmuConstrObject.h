#pragma once

#include <QObject>
#include <QVariant>

class KvSession;
class TKV_ClientDataSet;

// The lists of the construction objects' window and its operations, without widgets:
//
// - cdsConstrObject: the object tree (ZOLT.ConstrObject, without the placeholder row 0),
//   ordered by the client index idxConstrObject_Name_ASC, with the type's name
//   L_ConstrObj_Type; the guide rules (each post and delete applied and committed at once,
//   refused rows reported and undone, texts longer than their columns refused);
// - cdsConstrObjType: the object types; cdsSubWareKind: the sub-kinds;
// - cdsRequiredPart: the required parts of the current installation place (editable), with
//   L_SubWareKind, L_Measure and C_NEEDED_QUANTITY (required minus issued, when both are
//   known);
// - cdsRequiredPartSum: the summary of the parts required under the current object.
//
// PickKind says what may be chosen: 0 nothing, 1 objects of type 2, 2 objects of type 1, 3 any
// object. LastTypeId is the type new objects get: 0 at first, then the type of the object
// posted last.
class TdmConstrObject : public QObject
{
    Q_OBJECT
public:
    explicit TdmConstrObject(KvSession &session, QObject *parent = nullptr);

    TKV_ClientDataSet *cdsConstrObject() const { return m_objects; }
    TKV_ClientDataSet *cdsConstrObjType() const { return m_types; }
    TKV_ClientDataSet *cdsRequiredPart() const { return m_parts; }
    TKV_ClientDataSet *cdsSubWareKind() const { return m_subKinds; }
    TKV_ClientDataSet *cdsRequiredPartSum() const { return m_summary; }
    KvSession &session() const { return *m_session; }

    int PickKind() const { return m_pickKind; }
    void setPickKind(int kind) { m_pickKind = kind; }
    QVariant LastTypeId() const { return m_lastTypeId; }

    // Opens the types and the objects (read-only unless editable); false when they did not.
    bool Open(bool editable);
    // Closes the summary, the parts, the sub-kinds, the objects and the types; pending
    // changes are applied.
    void Close();
    bool Writable() const;

    QVariant CurrentId() const;
    QVariant CurrentType() const;
    QString CurrentName() const;
    // Whether an object of the list lies under the object.
    bool HasChildren(const QVariant &objectId) const;

    // The rules of the actions on the current object.
    bool CanInsert() const;
    bool CanInsertChild() const;
    bool CanDelete() const;
    bool CanSelect() const;

    // "Добавить запись": a new object beside the current one (its parent; a root when the
    // list is empty); "Добавить дочернюю запись": a new object under the current one. The
    // key comes first, and when it cannot be taken "Ошибка поиска идентификатора записи"
    // shows and nothing is added. False when no row was begun.
    bool InsertObject();
    bool InsertChildObject();
    // "Удалить запись": asks "Удалять запись? <name>" and deletes the object with its rows
    // (DeleteConstrObject); a refusal is shown. The list is fetched again. True when deleted.
    bool DeleteObject();
    // Whether the object may be put under newParent (null: made a root): a writable list.
    bool MoveAllowed(const QVariant &objectId, const QVariant &newParent) const;

    // Whether the current object shows its own parts (an installation place) rather than
    // the summary of its subtree.
    bool ShowsOwnParts() const;
    // Opens the list that belongs to the current object (own parts or summary) and closes
    // the other; with visible false closes both and the sub-kinds.
    void SyncParts(bool visible);
    // The lists shown again (after the parts changed elsewhere).
    void ReopenParts();

    bool InsertPart();
    // Asks "Удалять запись? <sub-kind>" and deletes the part. True when deleted.
    bool DeletePart();
    // Gives the part being edited the sub-kind and its ware kind; false when not listed.
    bool SetPartSubWareKind(const QVariant &subWareKindId);

    // "Заполнить из шаблона" with the chosen pattern: its items become parts of the current
    // object; "Ошибка копирования шаблона" when that fails. The parts are shown again.
    bool FillFromPattern(const QVariant &patternId);
    // "Обновить инф.": the issued quantities of the current object's parts recomputed, the
    // objects and the parts fetched again.
    bool RefreshInfo();
    // "Детальная информация": the signed-in user's subtree list of the current object.
    bool BuildSubtreeList();
    // The ware kind of the current row of the parts list shown.
    QVariant CurrentWareKind() const;

private:
    bool beginObject(const QVariant &parent);

    KvSession *m_session;
    TKV_ClientDataSet *m_objects = nullptr;
    TKV_ClientDataSet *m_types = nullptr;
    TKV_ClientDataSet *m_parts = nullptr;
    TKV_ClientDataSet *m_subKinds = nullptr;
    TKV_ClientDataSet *m_summary = nullptr;
    int m_pickKind = 0;
    QVariant m_lastTypeId = 0;
    QVariant m_newNodeId;
    QVariant m_newParentId;
    bool m_partsVisible = false;
};
