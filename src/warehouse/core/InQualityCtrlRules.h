#pragma once

#include "KV_Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <random>

class KvSession;
class TKV_ClientDataSet;

// Incoming quality control of received cable (ware kind 1) and amplifiers (ware kind 6),
// without widgets: the defaults of protocols, measurement rows and patterns, the generated
// measurements, forming the protocols of a whole store order and deleting the protocol of an
// item. Every operation that writes does so in one unit of work: all of it or nothing.

namespace QualityKind {
inline constexpr int Cable = 1;
inline constexpr int Amplifier = 6;
} // namespace QualityKind

// The television channels an amplifier is measured on, one row each per sample, and the
// input level of each (77 on the first two, 76 on the others).
inline constexpr int AmplifierChannels[] = {1, 12, 21, 41, 69};
inline constexpr int AmplifierInputLevels[] = {77, 77, 76, 76, 76};

// More measurement rows than this are not generated at once (a typing slip in the quantity
// would otherwise fill the protocol with millions of rows).
inline constexpr int MaxQualityRows = 10000;

// The random source of the cable measurements: seeded from the system's entropy source, so
// that no two runs draw the same values; a fixed seed repeats a sequence (for checks).
class QualityRandom
{
public:
    QualityRandom();
    explicit QualityRandom(quint64 seed);

    // A whole number drawn uniformly from [0, n); 0 when n is not positive.
    qint64 below(qint64 n);

    // The program's source.
    static QualityRandom &shared();

private:
    std::mt19937_64 m_engine;
};

// What generating measurements reads from a protocol.
struct QualityNorm
{
    KvDecimal quantity; // total length (cable) or number of samples (amplifier)
    KvDecimal quota;    // the norm: attenuation coefficient or gain
    KvDecimal param1;   // cable: allowed deviation (+)
    KvDecimal param2;   // cable: allowed deviation (-)
    KvDecimal param3;   // cable: length of a measured section
    KvDecimal param4;   // amplifier: unevenness of the frequency response
};

// One measurement row: PARAM1 .. PARAM5 of INQ_CTRL_ITEM.
struct QualityRow
{
    KvDecimal param[5];
};

// Whole-number rounding with an exact half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
KvDecimal RoundHalfEven(const KvDecimal &value);

// The lengths of the measured sections of a cable: sections of `section` while the rest is
// longer, then the rest (1000 by 345: 345, 345, 310). None when either length is not positive.
QList<KvDecimal> CableSections(const KvDecimal &total, const KvDecimal &section);

// One attenuation coefficient before rounding: the norm lowered by the minus deviation plus a
// whole number of thousandths drawn uniformly below (|plus| + |minus|) × 1000, so with norm
// 1300 and deviations 0 and -120 it lies in [1180, 1300) in steps of 0.001.
KvDecimal DrawCableCoefficient(const QualityNorm &norm, QualityRandom &random);

// The rows of a cable: per section its length, the attenuation (coefficient × length,
// rounded to a whole number, half to even) and the coefficient it gives back (attenuation /
// length, to 3 decimals, half away from zero); PARAM4 and PARAM5 are 0.
QList<QualityRow> CableRows(const QualityNorm &norm, QualityRandom &random);

// The rows of amplifiers: for each sample (the quantity rounded to a whole number) the five
// channels with their input level, the output level (input + norm), the gain (the norm) and
// the unevenness (PARAM4 of the protocol).
QList<QualityRow> AmplifierRows(const QualityNorm &norm);

// The sample number shown on a measurement row at 1-based position itemNo: "1" on row 1, "2"
// on row 6 ... (every fifth row from the first), empty on the others.
QString SampleLabel(int itemNo);

// A store-order item under incoming control.
struct QualityItem
{
    QVariant itemId;
    QVariant orderId;
    QVariant wareTypeId;
    int kind = 0; // the ware's kind (0 when unknown)
    KvDecimal quantity;
    QDate orderDate;
    QString wareFullName;
};

// The item with its ware and order; false when it is not there (*error says why).
bool ReadQualityItem(KvSession &session, const QVariant &itemId, QualityItem &item,
                     QString *error = nullptr);

// The defaults of the pattern and the protocols of a kind, written into the current row of a
// list with the columns of INQUALITYCTRL or INQUALITYCTRL_PATTERN (fields it lacks are
// skipped). Protocol defaults set PARAM1 .. PARAM3 of amplifiers too; pattern defaults do not.
void SetQualityDefaults(TKV_ClientDataSet &row, int kind, bool protocol);

// The new-row rules of the lists (OnNewRecord). A protocol: the key from InQualityCtrl_Id
// (when it answers null the error box "Ошибка поиска идентификатора записи" and nothing else
// is set), the next protocol number, nobody as measurer, the item's kind, order, item and
// quantity, the order's date, 20 degrees, "Соответствует норме", "ELMI-9" and the defaults of
// the kind. A measurement row: the key from In_Q_Ctrl_Id, its protocol, PARAM1 .. PARAM5 0. A
// pattern: the key from InQualityCtrl_Pattern_Id_Seq, the ware type, "ELMI-9" and the kind's
// defaults.
bool InitNewQualityProtocol(TKV_ClientDataSet &protocols, const QualityItem &item);
bool InitNewQualityRow(TKV_ClientDataSet &rows, const QVariant &protocolId);
bool InitNewQualityPattern(TKV_ClientDataSet &patterns, const QVariant &wareTypeId, int kind);

// The ware type's kind (0 when unknown) and whether it has a quality-control pattern.
int WareTypeKind(KvSession &session, const QVariant &wareTypeId);
bool HasQualityPattern(KvSession &session, const QVariant &wareTypeId);

// Adds the generated measurement rows to a protocol, after the rows it has (cable sections
// or amplifier channels, by the kind of the protocol's store-order item). *added receives the
// number of rows. One unit of work; false with *error when a statement failed or there would
// be more than MaxQualityRows rows (nothing is added then). With replace the rows the
// protocol has are deleted first, in the same unit of work.
bool GenerateQualityTests(KvSession &session, const QVariant &protocolId, QualityRandom &random,
                          int *added = nullptr, QString *error = nullptr, bool replace = false);

// The items of an order under incoming control that have no protocol yet, in item order.
QList<QualityItem> ItemsWithoutProtocol(KvSession &session, const QVariant &orderId,
                                        QString *error = nullptr);

// What the protocols formed for an order share ("Общие параметры входного контроля").
struct QualityCommon
{
    QDate docDate;
    QVariant personId; // 0 or null: nobody
    KvDecimal airTemperature = KvDecimal(20);
};

// Forms the protocols of an order: for every item of kind 1 or 6 without a protocol, a
// protocol with the defaults, the common parameters and the norms of the ware type's first
// pattern (norm, instrument, frequency; for cable the deviations and the section length,
// for amplifiers the unevenness and the gain control range), with its generated rows. An
// item whose protocol another user formed meanwhile is left to that protocol. One unit of
// work; *formed receives the number of protocols formed.
bool FormQualityControlForOrder(KvSession &session, const QVariant &orderId,
                                const QualityCommon &common, QualityRandom &random,
                                int *formed = nullptr, QString *error = nullptr);

// Deletes the protocol of a store-order item with its measurement rows, in one unit of work.
// False with *error when a statement failed; nothing is deleted then.
bool DeleteInQualityCtrl(KvSession &session, const QVariant &itemId, QString *error = nullptr);
