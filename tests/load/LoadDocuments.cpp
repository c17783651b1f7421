/*
 * Creates and saves a new document the way its window does: the lists are opened, a row is
 * appended and filled, then posted and, when changes remain, applied and committed. Any failure
 * gives a null key.
 */
#include "LoadDocuments.h"

#include "KV_ApplyAndReconcile.h"
#include "KV_ClientDataSet.h"

// Lists that are already active are left as they are.
bool OpenLists(const QList<TKV_ClientDataSet *> &lists)
{
    for (TKV_ClientDataSet *list : lists) {
        if (!list->Active() && !list->Open())
            return false;
    }
    return true;
}

QVariant PostNewDocument(const QList<TKV_ClientDataSet *> &lookups, TKV_ClientDataSet &documents,
                         const QString &keyField, const std::function<bool()> &fill)
{
    if (!OpenLists(lookups) || !OpenLists({&documents}) || !documents.Append())
        return {};
    // The key comes from the new-row rule at the append, before fill runs.
    const QVariant key = documents.FieldValue(keyField);
    if (key.isNull() || (fill && !fill()) || !documents.Post()) {
        // Drops the appended row so that a failed document leaves nothing in the list.
        documents.Cancel();
        return {};
    }
    // The saving rule applies and commits at the post; a list without it keeps the change.
    if (documents.ChangeCount() > 0 && !ApplyAndCommit(documents))
        return {};
    return key;
}
