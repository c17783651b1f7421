#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class TKV_ClientDataSet;

// A new document the way its window makes one: the lists opened with the documents, a row
// appended (its key, number and defaults from the list's new-row rule), fill sets what the
// user would type or pick, the post saves and commits it. The new key, or null when a step
// failed (the caller asks the session whether the connection went).
QVariant PostNewDocument(const QList<TKV_ClientDataSet *> &lookups, TKV_ClientDataSet &documents,
                         const QString &keyField, const std::function<bool()> &fill = {});

// Opens lists in order; false at the first that does not open.
bool OpenLists(const QList<TKV_ClientDataSet *> &lists);
