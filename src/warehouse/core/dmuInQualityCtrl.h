#pragma once

#include "InQualityCtrlRules.h"

#include <QObject>
#include <QVariant>

class KvSession;
class TKV_ClientDataSet;

// The lists of incoming quality control, without widgets:
//
// - cdsInQualityCtrl: the protocol of one store-order item (ZOLT.InQualityCtrl, parameters
//   STOREORDER_ID and STOREORDERITEM_ID), with the measurer looked up (L_Person) and the
//   item's ware full name (RO_WAREFULLNAME, read-only); the protocol number is unique
//   (moved to the next free one at save, the user told);
// - cdsInQ_Ctrl_Item: its measurement rows (ZOLT.InQ_Ctrl_Item, a detail on
//   INQUALITYCTRL_ID) with the row number C_Item_No and the sample number C_SItem_No;
// - cdsPersonnel: the persons by name (the placeholder 0 is nobody and not listed).
//
// Each post and delete is applied and committed at once; refused rows are reported and
// undone. A new protocol takes the defaults of the item (setItem), a new row its protocol.
class TdmInQualityCtrl : public QObject
{
    Q_OBJECT
public:
    explicit TdmInQualityCtrl(KvSession &session, QObject *parent = nullptr);

    KvSession &session() const { return m_session; }
    TKV_ClientDataSet *cdsInQualityCtrl() const { return m_protocols; }
    TKV_ClientDataSet *cdsInQ_Ctrl_Item() const { return m_rows; }
    TKV_ClientDataSet *cdsPersonnel() const { return m_persons; }

    // Opens the persons, the item's protocol (appending and saving one with the defaults when
    // there is none) and its rows. False when the item is not under incoming control or a
    // list cannot be opened.
    bool OpenForItem(const QualityItem &item);
    const QualityItem &item() const { return m_item; }
    // Closes rows, protocol and persons, each saving what it holds.
    void CloseAll();

    // "Тесты": saves the protocol being edited, adds the generated rows and fetches the rows
    // again. False (the user told why) when nothing could be added.
    bool GenerateTests(QualityRandom &random = QualityRandom::shared());

private:
    KvSession &m_session;
    QualityItem m_item;
    TKV_ClientDataSet *m_protocols = nullptr;
    TKV_ClientDataSet *m_rows = nullptr;
    TKV_ClientDataSet *m_persons = nullptr;
};

// The quality-control pattern of one ware type (ZOLT.INQUALITYCTRL_PATTERN, parameter
// WARETYPE_ID) and the ware's mark and kind. A new pattern takes the defaults of the kind;
// each post and delete is applied and committed, and so is what is pending at close.
class TdmInQualityCtrlPattern : public QObject
{
    Q_OBJECT
public:
    explicit TdmInQualityCtrlPattern(KvSession &session, QObject *parent = nullptr);

    TKV_ClientDataSet *cdsInQualityCtrl_Pattern() const { return m_patterns; }
    int kind() const { return m_kind; }
    QString mark() const { return m_mark; }

    // Opens the ware type's patterns, appending one with the defaults when there is none.
    // False when the ware type is unknown or the list cannot be opened.
    bool OpenForWareType(const QVariant &wareTypeId);
    void Close();

private:
    KvSession &m_session;
    QVariant m_wareType;
    int m_kind = 0;
    QString m_mark;
    TKV_ClientDataSet *m_patterns = nullptr;
};
