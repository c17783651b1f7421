#pragma once

#include "KV_Decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>

class KvSession;
class TKV_ClientDataSet;

// The business rules of delivery applications (orders of wares placed with a supplier for the
// construction objects), without widgets. A line names a ware at one price, tax percent and
// note; its quantity is what is booked for it per object. Each operation that writes does so
// inside one unit of work: all of it or nothing, and answers false with the reason.

// What a new application takes from the working configuration.
struct DeliveryApplicationDefaults
{
    QVariant supplierId; // MAINSUPPLIER_ID
    QVariant workDate;   // WORK_DATE

    static DeliveryApplicationDefaults fromConfig(const TKV_ClientDataSet *config);
};

// The new-row rule of the applications: the key from DeliveryApplication_Id_Seq (the error
// box "Ошибка поиска идентификатора записи" and nothing else when it answers null), the next
// number, currency 112, open (STATE_SGN 1), the recipient of the application with the highest
// key (0 when there is none), the main supplier and the working date.
bool InitNewDeliveryApplication(TKV_ClientDataSet &applications,
                                const DeliveryApplicationDefaults &defaults);

// The computed field of an application: C_Full_Sum = DOC_SUM + TAX_SUM (0 when one is empty).
void CalcDeliveryApplication(TKV_ClientDataSet &applications);
// The computed fields of a line: C_SUM = price × quantity, C_TAX_SUM = C_SUM × tax / 100,
// C_FULL_SUM = C_SUM + C_TAX_SUM, each rounded half away from zero to cents.
void CalcDeliveryLine(TKV_ClientDataSet &lines);

// The price and tax percent of the ware's newest card (latest card date, then highest card
// number). False, with price 0 and tax 0, when the ware has no card or the query failed.
bool LastWarePrice(KvSession &session, const QVariant &wareTypeId, KvDecimal &price,
                   int &taxPercent);

// The line of the application for the ware at that price (kept to cents), tax percent and note
// (blanks around dropped; an empty note is none): the existing one, or a new one. The server
// keeps one line per application, ware, price, tax and note, so two users adding the same
// line at once end with one. Null with *error when a statement failed.
QVariant FindOrAddDeliveryLine(KvSession &session, const QVariant &applicationId,
                               const QString &note, int taxPercent, const KvDecimal &price,
                               const QVariant &wareTypeId, QString *error = nullptr);

// Adds the quantity to what the line books for the object (a new distribution row when there
// is none); the sum is kept by the server, so two users adding at once both count.
bool AddDeliveryQuantity(KvSession &session, const QVariant &lineId, const QVariant &objectId,
                         const KvDecimal &quantity, QString *error = nullptr);

// What "Выбор" of the selection does in one unit of work: FindOrAddDeliveryLine, then
// AddDeliveryQuantity for the object, then the application's sums.
struct DeliveryBooking
{
    QVariant applicationId;
    QVariant wareTypeId;
    QVariant objectId;
    KvDecimal price;
    KvDecimal quantity;
    int taxPercent = 0;
    QString note;
};
bool BookDeliveryQuantity(KvSession &session, const DeliveryBooking &booking,
                          QString *error = nullptr);

// The application's stored sums: DOC_SUM = Σ quantity × price and TAX_SUM = Σ quantity × price
// × tax / 100 over its lines, each taken exactly and rounded to cents once at the end (so they
// may differ in the last digit from the rounded line sums), by the stored-sum rule. False for
// an empty key or when a statement failed; the stored sums then stay.
bool RecalcDeliveryApplicationSums(KvSession &session, const QVariant &applicationId,
                                   QString *error = nullptr);

// Deletes a line with its distribution and recomputes the application's sums, in one unit.
bool DeleteDeliveryLine(KvSession &session, const QVariant &lineId, QString *error = nullptr);
// Deletes an application with its lines and their distribution, in one unit.
bool DeleteDeliveryApplication(KvSession &session, const QVariant &applicationId,
                               QString *error = nullptr);

// Turns an open application into a store order dated receiptDate, in one unit of work: the
// order takes the application's supplier and currency, the storage place given, the note
// "Заявка № <number> от <DD/MM/YYYY>"; one item per line onto the card of its ware at the
// line's price and tax percent (found or created in that store) with the line's quantity; the
// cards' stock and the order's sum are recomputed and the application is closed (STATE_SGN 0).
// The application's row is locked first, so it becomes one order only. On any failure
// nothing stays and the application remains open. storeOrderId receives the new order.
bool CreateStoreOrderFromApplication(KvSession &session, const QVariant &applicationId,
                                     const QDate &receiptDate, const QVariant &storagePlaceId,
                                     QVariant &storeOrderId, QString *error = nullptr);

// The question's text when a line is deleted: "<Item_No> <ware>".
QString DeliveryLineText(const TKV_ClientDataSet &lines);
