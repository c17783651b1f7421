#pragma once

#include <QObject>

class KvSession;
class TKV_ClientDataSet;

// The nomenclature's shared lists of the client data module, one set per session: the
// nomenclature cdsWareType (provider dspWareType) and its read-only lists of groups
// (cdsWareTypeWareGroup), kinds (cdsWareTypeWareKind) and measures (cdsWareTypeMeasure).
// The nomenclature window and the windows that choose wares later open and close them.
//
// Opening cdsWareType opens the three lists first and then orders the wares by the client
// index idxWareTypeName_ASC (name, any case); closing it applies what is pending and closes
// the lists. The lookup fields L_GroupName and L_KindName name the ware's group and kind; the
// measure list has C_MeasureDescr, the short and the full name together.
//
// The wares follow the guide rules: each post is applied and committed at once, each delete
// applied, committed and refetched, refused rows reported and undone, a ware without kind,
// group or measure or with too long a text refused before its post. The group and kind lists
// follow the current ware, as the edit panel's selectors do; a new ware takes its key from
// WareType_Id_Seq and its code within the group and kind those lists stand on, so a copy
// (AppendCopy, which leaves out ExcludeCopyFields) gets the next code in the group and kind
// of the ware it copies.
class TdmWareType : public QObject
{
    Q_OBJECT
public:
    explicit TdmWareType(KvSession &session, QObject *parent = nullptr);

    // The session's set, made on first use (a child of the session) and dropped when the
    // session's connection closes.
    static TdmWareType &of(KvSession &session);

    TKV_ClientDataSet *cdsWareType() const { return m_wares; }
    TKV_ClientDataSet *cdsWareTypeWareGroup() const { return m_groups; }
    TKV_ClientDataSet *cdsWareTypeWareKind() const { return m_kinds; }
    TKV_ClientDataSet *cdsWareTypeMeasure() const { return m_measures; }

    // Opens the wares (the lists come first); false when the wares did not open.
    bool Open();
    // Closes the wares (pending changes applied) and the lists.
    void Close();
    // Fetches the measures again (a measure added meanwhile appears).
    void ReopenMeasures();

private:
    void followCurrentWare();

    TKV_ClientDataSet *m_wares = nullptr;
    TKV_ClientDataSet *m_groups = nullptr;
    TKV_ClientDataSet *m_kinds = nullptr;
    TKV_ClientDataSet *m_measures = nullptr;
};
