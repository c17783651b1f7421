#pragma once

#include <QObject>
#include <QVariant>

class KvSession;
class TKV_ClientDataSet;

// The lists of the card window, one set per window:
//
// - cdsStoragePlace: the storage places by name (read-only). It follows the working
//   configuration's STORAGE_PLACE_ID, so the store the user chooses there is the one shown.
// - cdsWareTypeList: the nomenclature view (read-only), for the lookup fields of the cards:
//   L_WareTypeName (full name), L_WareGroup, L_Measure, L_WareKind, L_WareTypeNo, L_Mark.
// - cdsWareCard (provider dspWareCard): the cards of the current storage place, a detail of
//   cdsStoragePlace, with CURRENT_SUM (the rounded sum) and the zero-balance filter in the
//   substitution where_str. Each post is applied and committed at once, each delete applied,
//   committed and refetched; refused rows are reported and undone; a close applies what is
//   pending. A new card follows InitNewWareCard; a copy leaves out WareCardExcludeCopyFields.
//   A number another user took meanwhile is replaced by the next free one when the card is
//   saved, and the user is told.
// - cdsWareCardMovement: the receipts and issues of the current card (a detail of the cards,
//   read-only), open only while the card page shows.
class TdmWareCard : public QObject
{
    Q_OBJECT
public:
    // cfg: the working configuration's row (DM->cdsMainCFG()); may be null.
    TdmWareCard(KvSession &session, TKV_ClientDataSet *cfg, QObject *parent = nullptr);
    ~TdmWareCard() override;

    KvSession &session() const { return *m_session; }
    TKV_ClientDataSet *cfg() const { return m_cfg; }
    TKV_ClientDataSet *cdsStoragePlace() const { return m_storagePlaces; }
    TKV_ClientDataSet *cdsWareTypeList() const { return m_wareTypes; }
    TKV_ClientDataSet *cdsWareCard() const { return m_cards; }
    TKV_ClientDataSet *cdsWareCardMovement() const { return m_movements; }

    // Opens the nomenclature view, the storage places (on the configuration's store) and the
    // cards with the filter in force; false when the cards did not open.
    bool Open();
    // Closes the movements and the cards (pending changes applied), then the lists.
    void Close();

    // The zero-balance filter: shown (true) or hidden (false, the state at the start). A
    // change applies the substitution and refetches an open list; false when nothing changed.
    bool showZeroBalances() const { return m_showZero; }
    bool setShowZeroBalances(bool show);

    // Fetches the current card's movements again.
    bool ReopenMovements();
    void CloseMovements();
    // Fetches the nomenclature view again (a ware added in the picker appears).
    void ReopenWareTypes();

    // Recomputes the current card and refetches the list, staying on the card; in debug mode
    // "WARECARD_ID=<id>" goes to the event log before and after. False when the recomputation
    // failed.
    bool RecalcCurrentCard();
    // Recomputes every card, then refetches the list. False when the recomputation failed.
    bool RecalcAllCards();

    // Moves to the card; false when it is not listed.
    bool LocateCard(const QVariant &wareCardId);

private:
    void followConfig();
    void applyFilter();

    KvSession *m_session;
    TKV_ClientDataSet *m_cfg = nullptr; // forgotten when it goes
    TKV_ClientDataSet *m_storagePlaces = nullptr;
    TKV_ClientDataSet *m_wareTypes = nullptr;
    TKV_ClientDataSet *m_cards = nullptr;
    TKV_ClientDataSet *m_movements = nullptr;
    bool m_showZero = false;
};
