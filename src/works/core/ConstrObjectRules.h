#pragma once

#include "KV_ItemSaving.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class KvSession;

// The services of the construction objects, without widgets: the site of an object (its
// subsystem and system), the per-user list of the installation places under an object, the
// issued quantities of required parts, filling an object from a composition pattern, deleting
// an object with everything that hangs on it, and the first words of the places' names.
// Object types: 1 system, 2 the level invoices are written to, 3 installation place.

// The subsystem (the object's parent) and the system (the subsystem's parent) of an object.
struct SiteHierarchy
{
    QVariant systemId;
    QString systemName;
    QVariant subsystemId;
    QString subsystemName;
};

// Fills out with the object's site. False (and out emptied) when the object has no parent,
// the subsystem has no parent, the system's name is null, or a statement fails.
bool GetSiteHierarchy(KvSession &session, const QVariant &objectId, SiteHierarchy &out);

// Keeps REQUIREDPART.CURRENTQUANTITY equal to what invoices issued for the part: the sum of
// the invoice items that cover the part, go to the part's object and come from cards of the
// part's ware kind (0 when there are none), by the stored-sum rule (WriteStoredSums: the
// part's row locked, then the items summed, written only when it differs; an empty stored
// value counts as different). A part without object or ware kind is left alone. Committed;
// false (logged, nothing written) when a statement fails.
bool RecalcRequiredPartQuantity(KvSession &session, const QVariant &requiredPartId);

// The recomputation an invoice item's change calls for on its required part (the item's
// REQUIREDPART_ID): RecalcRequiredPartQuantity, refused with "не удалось пересчитать
// установленное количество".
KvItemStep RequiredPartStep();

// The same for every required part of an object, in ascending keys, in one unit of work.
bool RecalcObjectRequiredParts(KvSession &session, const QVariant &objectId);

// Replaces the user's rows of TMP_CONSTROBJLST by the installation places (type 3) of the
// object's subtree (the object itself included), in one unit of work. The first form is for
// the session's signed-in user. False (logged, the user's rows as they were) on failure.
bool BuildObjectSubtreeList(KvSession &session, const QVariant &objectId);
bool BuildObjectSubtreeList(KvSession &session, const QVariant &objectId, int userId);

// Adds the items of a composition pattern to the object's required parts: new keys from
// RequiredPart_Id_Seq, the same ware kinds, sub-kinds and quantities to install, nothing
// issued yet. Parts the object already requires stay, so a pattern copied twice gives each
// part twice; a pattern without items changes nothing and answers true. One statement: when
// it fails nothing is added, *why says why and the answer is false.
bool CopyPatternToObject(KvSession &session, const QVariant &patternId, const QVariant &objectId,
                         QString *why = nullptr);

// Deletes an object without children and its rows: the month acts with their lines,
// deductions and ware splits; its rows in every user's subtree list; the invoice items that
// covered its required parts and the parts; its summary acts with their items and additional
// expenses; its delivery-application distribution rows; the object. Then the stock of the
// cards those invoice items were on and the sums of the invoices that lost items are
// recomputed. One unit of work: when anything fails or is refused nothing is deleted, *why
// says why (in Russian) and the answer is false. Refused: the placeholder object 0, an object
// with children, an object invoices are written to, an object whose month acts were gathered
// into another object's summary act.
bool DeleteConstrObject(KvSession &session, const QVariant &objectId, QString *why = nullptr);

// The distinct first words of the installation places' names, each with its trailing blank
// (a name without a blank gives an empty entry), that begin with start (every word when start
// is empty), in order. Empty when the session is not connected or the statement fails.
QStringList ObjectNameStarts(KvSession &session, const QString &start = {});
