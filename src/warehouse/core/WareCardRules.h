#pragma once

#include <QString>
#include <QVariant>

class TKV_ClientDataSet;

// The rules of the card list, without widgets: what a new card starts with and how a card is
// named in the delete question.

// What a copy of a card leaves out: the new card gets its own key, number, date and quantity.
extern const QString WareCardExcludeCopyFields;

// The new-row rule of the cards: the key from WareCard_Id_Seq (when the sequence answers null
// the error box "Ошибка поиска идентификатора записи" and nothing else is set); the number
// NextNumber over all cards; the working configuration's working date, currency and tax
// percent (cfg may be null: they stay empty); the storage place given (the list's); minimum
// and current quantity 0 and the four unused kinds 0. False on failure.
bool InitNewWareCard(TKV_ClientDataSet &cards, const TKV_ClientDataSet *cfg,
                     const QVariant &storagePlaceId);

// The current card as the delete question names it: "Карточка №", the number, a blank and
// the ware's full name.
QString WareCardDescription(const TKV_ClientDataSet &cards);
