/*
 * Backs the pattern groups window with a single guide list. The constructor wires the list to its
 * provider and adds handlers that fill new rows, check texts before posting and sort by name after
 * each open. InsertGroup and InsertChildGroup both go through beginGroup, which draws the key from
 * the table's sequence and parks it with the parent in m_newId and m_newParent before Append,
 * where OnNewRecord reads them. CanInsertChild lets only top-level groups take children, and
 * DeleteGroup needs CanDelete, a clear reference check and the user's confirmation.
 */
#include "dmuPatternGroup.h"

#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KV_ServerQueries.h"
#include "KV_db.h"
#include "PatternRules.h"
#include "WorksTables.h"

namespace {

const QString NameIndex = QStringLiteral("idxPatternGroupDescr_ASC");

} // namespace

TdmPatternGroup::TdmPatternGroup(KvSession &session, QObject *parent)
    : QObject(parent)
    , m_session(&session)
{
    setObjectName(QStringLiteral("dmPatternGroup"));
    const GuideTableDef &def = worksTable(WorksTable::PatternGroup);
    m_list = new TKV_ClientDataSet(this);
    m_list->setObjectName(QStringLiteral("cdsMaster"));
    SetUpGuideList(*m_list, CreateGuideProvider(session, def, this), def);
    // OnNewRecord runs inside Append, so beginGroup must set m_newId and m_newParent first; an
    // Append made any other way would reuse the previous insertion's key and parent.
    m_list->OnNewRecord = [this](TKV_ClientDataSet &ds) {
        ds.FieldByName(WorksFields::PatternGroupId)->setValue(m_newId);
        ds.FieldByName(WorksFields::ParentGroupId)->setValue(m_newParent);
    };
    // A text too wide for its column is shown and the post aborted before DropOwnParent runs, so a
    // refused row changes nothing.
    m_list->BeforePost = [](TKV_ClientDataSet &ds) {
        const QString error = TextWidthError(ds);
        if (!error.isEmpty()) {
            ShowError(error);
            ds.Abort();
            return;
        }
        DropOwnParent(ds);
    };
    // The index is added on every open, so the name order holds again after Close and Open.
    m_list->AfterOpen = [](TKV_ClientDataSet &ds) {
        ds.AddIndex(NameIndex, WorksFields::Descr, ixCaseInsensitive);
        ds.setIndexName(NameIndex);
    };
}

bool TdmPatternGroup::Open(bool editable)
{
    m_list->setReadOnly(!editable);
    // An open list only has its read-only flag changed and is not fetched again.
    return m_list->Active() || m_list->Open();
}

void TdmPatternGroup::Close()
{
    m_list->Close();
}

bool TdmPatternGroup::CanInsertChild() const
{
    // An inactive, read-only or empty list has no current group to act on.
    if (!m_list->Active() || !m_list->CanModify() || m_list->IsEmpty())
        return false;
    // A group with a key and no parent may take children; a group under parent 7 returns false, so
    // no third level arises.
    return !m_list->FieldValue(WorksFields::PatternGroupId).isNull() &&
           m_list->FieldValue(WorksFields::ParentGroupId).isNull();
}

bool TdmPatternGroup::CanDelete() const
{
    if (!m_list->Active() || !m_list->CanModify() || m_list->IsEmpty())
        return false;
    return !PatternGroupHasChildren(*m_list, m_list->FieldValue(WorksFields::PatternGroupId));
}

bool TdmPatternGroup::beginGroup(const QVariant &parent)
{
    qint64 id = 0;
    QString error;
    // The session logs the detail only when the sequence gave one; the user sees the generic
    // message, and no row is appended.
    if (!NextSequenceValue(*m_session, worksTable(WorksTable::PatternGroup).sequence, id, &error)) {
        if (!error.isEmpty())
            m_session->LogError(error);
        ShowError(QStringLiteral("Ошибка поиска идентификатора записи"));
        return false;
    }
    m_newId = QVariant::fromValue(id);
    // A null parent of any variant type is stored as an empty QVariant.
    m_newParent = parent.isNull() ? QVariant() : parent;
    return m_list->Append();
}

bool TdmPatternGroup::InsertGroup()
{
    // A row still being edited must leave edit state through CheckBrowseMode, otherwise no new row
    // is begun.
    if (!m_list->Active() || !m_list->CanModify() || !m_list->CheckBrowseMode())
        return false;
    // The new group is a sibling: beside a child of group 7 it gets parent 7, and beside a
    // top-level group (or in an empty list) it gets no parent.
    return beginGroup(m_list->IsEmpty() ? QVariant()
                                        : m_list->FieldValue(WorksFields::ParentGroupId));
}

bool TdmPatternGroup::InsertChildGroup()
{
    if (!m_list->CheckBrowseMode() || !CanInsertChild())
        return false;
    return beginGroup(m_list->FieldValue(WorksFields::PatternGroupId));
}

bool TdmPatternGroup::DeleteGroup()
{
    if (!CanDelete())
        return false;
    const GuideTableDef &def = worksTable(WorksTable::PatternGroup);
    const QString name = m_list->FieldValue(WorksFields::Descr).toString();
    // The first reference found is shown as a warning and the delete stops before any confirmation
    // is asked.
    const QString warning =
        ReferenceWarning(*m_session, def.checks, m_list->FieldValue(def.keyField), name);
    if (!warning.isEmpty()) {
        Prompts::current().message(Prompts::Kind::Warning, warning);
        return false;
    }
    if (!ConfirmDelete(QStringLiteral("RU"), name))
        return false;
    return m_list->Delete();
}

bool TdmPatternGroup::ParentAllowed(const QVariant &groupId, const QVariant &newParent) const
{
    return PatternGroupParentAllowed(*m_list, groupId, newParent);
}
