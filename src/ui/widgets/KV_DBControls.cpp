/*
 * KvFieldLink ties one editor widget to a dataset field looked up by name. Dataset signals call
 * refresh, which shows the value through the virtual showValue and sets read-only state. Editor
 * signals call writeValue, which puts the dataset into Edit when allowed and sets the field. The
 * m_showing flag blocks writes while a value is being shown, so change signals the editor raises
 * during display do not loop back. One subclass per widget kind overrides showValue and
 * setEditorReadOnly; the Bind functions create them as QObject children of the editor, so each
 * link lives as long as its editor.
 */
#include "KV_DBControls.h"

#include "KV_Actions.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

KvFieldLink::KvFieldLink(QWidget *editor, TKV_ClientDataSet *dataSet, const QString &fieldName)
    : QObject(editor)
    , m_dataSet(dataSet)
    , m_fieldName(fieldName)
    , m_editor(editor)
{
    // With no dataset nothing is connected; field() stays null, so the editor shows nothing and is
    // made read-only.
    if (!dataSet)
        return;
    OnDataChange(dataSet, this, [this] { refresh(); });
    // While a row is edited its values change field by field: an editor shows its own field
    // again only, so input not yet written in another editor stays. Calculated and lookup
    // fields follow any change of the row.
    connect(dataSet, &TKV_ClientDataSet::fieldChanged, this, [this](KvField *changed) {
        KvField *f = field();
        // A data field refreshes only on its own change; a calculated or lookup field refreshes on
        // any change, since it may depend on others.
        if (f && (f == changed || !f->isData()))
            refresh();
    });
    connect(dataSet, &TKV_ClientDataSet::rowChanged, this, [this](int row) {
        // Changes to rows other than the current one are ignored; a negative row number is always
        // handled.
        if (!m_dataSet || (row >= 0 && row != m_dataSet->currentRow()))
            return;
        const KvDataSetState state = m_dataSet->State();
        const bool editing = state == KvDataSetState::Edit || state == KvDataSetState::Insert;
        KvField *f = field();
        // While editing, a data field keeps its unwritten input; non-data fields and rows not
        // being edited are shown again.
        if (!editing || (f && !f->isData()))
            refresh();
    });
}

KvField *KvFieldLink::field() const
{
    // The field is found by name on each call, so a dataset reopened with new field objects still
    // resolves.
    return m_dataSet ? m_dataSet->FindField(m_fieldName) : nullptr;
}

void KvFieldLink::refresh()
{
    // Guards against re-entry when showing a value triggers signals that would call refresh again.
    if (m_showing)
        return;
    m_showing = true;
    KvField *f = field();
    showValue(f && m_dataSet->Active() ? f->Value() : QVariant());
    updateReadOnly();
    m_showing = false;
}

bool KvFieldLink::canWrite() const
{
    KvField *f = field();
    if (!f || !m_dataSet || !m_dataSet->CanModify() || f->ReadOnly ||
        f->FieldKind() == KvFieldKind::Calculated)
        return false;
    const KvDataSetState state = m_dataSet->State();
    if (state == KvDataSetState::Edit || state == KvDataSetState::Insert)
        return true;
    // Outside an edit, writing needs AutoEdit, or a link set to start the edit itself while the
    // dataset has rows.
    return m_dataSet->AutoEdit() || (m_startsEdit && !m_dataSet->IsEmpty());
}

void KvFieldLink::setStartsEdit(bool on)
{
    m_startsEdit = on;
    updateReadOnly();
}

bool KvFieldLink::beginEdit()
{
    if (!canWrite())
        return false;
    const KvDataSetState state = m_dataSet->State();
    if (state == KvDataSetState::Edit || state == KvDataSetState::Insert)
        return true;
    // refresh and writeValue both return early while m_showing is set, so notifications from
    // Edit() leave the typed input in place.
    m_showing = true; // the edit's own notifications must not overwrite the input
    const bool ok = m_dataSet->Edit();
    m_showing = false;
    return ok;
}

bool KvFieldLink::writeValue(const QVariant &value)
{
    if (m_showing)
        return false;
    KvField *f = field();
    const bool ok = f && beginEdit() && f->setValue(value);
    // A failed write shows the field's stored value again, dropping the input.
    if (!ok)
        refresh();
    return ok;
}

void KvFieldLink::updateReadOnly()
{
    setEditorReadOnly(!canWrite());
}

void KvFieldLink::setEditorReadOnly(bool readOnly)
{
    // The base link disables the editor; line and date editors override this to use read-only
    // instead.
    m_editor->setEnabled(!readOnly);
}

namespace {

class LineEditLink : public KvFieldLink
{
public:
    LineEditLink(QLineEdit *edit, TKV_ClientDataSet *dataSet, const QString &fieldName)
        : KvFieldLink(edit, dataSet, fieldName)
        , m_edit(edit)
    {
        // Typing starts the edit at once (when allowed); the text is written when editing
        // finishes, or when the dataset asks before a post.
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (showing())
                return;
            // m_dirty marks typed text that has not been written yet.
            m_dirty = true;
            // If the edit cannot start, the typed text is replaced by the field's value.
            if (!beginEdit())
                refresh();
        });
        connect(edit, &QLineEdit::editingFinished, this, [this] { flush(); });
        if (dataSet)
            connect(dataSet, &TKV_ClientDataSet::updateRecord, this, [this] { flush(); });
        refresh();
    }

protected:
    void showValue(const QVariant &) override
    {
        KvField *f = field();
        if (!f || !dataSet()->Active()) {
            m_edit->clear();
        } else {
            const KvDataSetState state = dataSet()->State();
            const bool editing = state == KvDataSetState::Edit || state == KvDataSetState::Insert;
            // While editing, the editable form (AsString) is shown; otherwise the display form.
            m_edit->setText(editing ? f->AsString() : f->DisplayText());
        }
        m_dirty = false;
    }
    void setEditorReadOnly(bool readOnly) override { m_edit->setReadOnly(readOnly); }

private:
    void flush()
    {
        if (!m_dirty)
            return;
        // Cleared before writing, so a second flush from editingFinished or updateRecord writes
        // nothing more.
        m_dirty = false;
        KvField *f = field();
        if (!f || !f->isNumeric()) {
            writeValue(m_edit->text());
            return;
        }
        // Numbers are read the one tolerant way ("1,5", ",5", "1 234,56"); a text that is no
        // number is refused aloud and the field's value comes back, nothing is guessed.
        bool ok = false;
        const QVariant number = NumberFromInput(m_edit->text(), &ok);
        if (!ok) {
            Prompts::current().message(
                Prompts::Kind::Error,
                QStringLiteral("«%1» не является числом. Введите число, например 1,5.")
                    .arg(m_edit->text().trimmed()));
            refresh();
            return;
        }
        writeValue(number);
    }

    QLineEdit *m_edit;
    bool m_dirty = false;
};

class DateEditLink : public KvFieldLink
{
public:
    DateEditLink(QDateEdit *edit, TKV_ClientDataSet *dataSet, const QString &fieldName)
        : KvFieldLink(edit, dataSet, fieldName)
        , m_edit(edit)
    {
        connect(edit, &QDateEdit::dateChanged, this, [this](const QDate &date) {
            if (showing())
                return;
            // The minimum date together with a special value text stands for "no date" and writes
            // null; showValue maps an invalid or null date back to the minimum.
            const bool none =
                date == m_edit->minimumDate() && !m_edit->specialValueText().isEmpty();
            writeValue(none ? QVariant() : QVariant(date));
        });
        refresh();
    }

protected:
    void showValue(const QVariant &value) override
    {
        const QDate date =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        m_edit->setDate(date.isValid() ? date : m_edit->minimumDate());
    }
    void setEditorReadOnly(bool readOnly) override { m_edit->setReadOnly(readOnly); }

private:
    QDateEdit *m_edit;
};

class CheckBoxLink : public KvFieldLink
{
public:
    CheckBoxLink(QCheckBox *box, TKV_ClientDataSet *dataSet, const QString &fieldName,
                 const QVariant &checkedValue, const QVariant &uncheckedValue)
        : KvFieldLink(box, dataSet, fieldName)
        , m_box(box)
        , m_checked(checkedValue)
        , m_unchecked(uncheckedValue)
    {
        connect(box, &QCheckBox::clicked, this,
                [this](bool on) { writeValue(on ? m_checked : m_unchecked); });
        refresh();
    }

protected:
    void showValue(const QVariant &value) override
    {
        KvField *f = field();
        // The checked value is converted to the field's type before comparing; any other value,
        // the unchecked value included, shows unchecked.
        m_box->setChecked(f && !value.isNull() && f->convert(m_checked) == value);
    }

private:
    QCheckBox *m_box;
    QVariant m_checked;
    QVariant m_unchecked;
};

// A combo box whose items carry the stored values as item data.
class ComboLink : public KvFieldLink
{
public:
    ComboLink(QComboBox *box, TKV_ClientDataSet *dataSet, const QString &fieldName)
        : KvFieldLink(box, dataSet, fieldName)
        , m_box(box)
    {
        // activated comes only from user choice, so setCurrentIndex in showValue writes nothing.
        connect(box, &QComboBox::activated, this,
                [this](int index) { writeValue(m_box->itemData(index)); });
    }

protected:
    void showValue(const QVariant &value) override
    {
        KvField *f = field();
        int found = -1;
        for (int i = 0; f && !value.isNull() && i < m_box->count(); ++i) {
            if (f->convert(m_box->itemData(i)) == value) {
                found = i;
                break;
            }
        }
        // With no matching item, index -1 leaves the box blank.
        m_box->setCurrentIndex(found);
    }

    QComboBox *m_box;
};

class LookupComboLink : public ComboLink
{
public:
    LookupComboLink(QComboBox *box, TKV_ClientDataSet *dataSet, const QString &keyField,
                    TKV_ClientDataSet *list, const QString &listKey, const QString &listField)
        : ComboLink(box, dataSet, keyField)
        , m_list(list)
        , m_listKey(listKey)
        , m_listField(listField)
    {
        if (list) {
            // When the list is reloaded or changed, the items are rebuilt; fill ends with refresh
            // so the current value is selected again.
            connect(list, &TKV_ClientDataSet::reset, this, [this] { fill(); });
            connect(list, &TKV_ClientDataSet::dataChanged, this, [this] { fill(); });
        }
        fill();
    }

private:
    void fill()
    {
        m_box->clear();
        if (m_list && m_list->Active()) {
            const KvField *key = m_list->FindField(m_listKey);
            const KvField *text = m_list->FindField(m_listField);
            if (key && text) {
                // Each item shows the list field's text and carries the key value as its data,
                // which ComboLink writes back.
                for (int row = 0; row < m_list->RecordCount(); ++row)
                    m_box->addItem(text->displayTextAt(row), key->valueAt(row));
            }
        }
        refresh();
    }

    QPointer<TKV_ClientDataSet> m_list;
    QString m_listKey;
    QString m_listField;
};

} // namespace

KvFieldLink *BindLineEdit(QLineEdit *edit, TKV_ClientDataSet *dataSet, const QString &field)
{
    return new LineEditLink(edit, dataSet, field);
}

void LimitToField(QLineEdit *edit, TKV_ClientDataSet *list, const QString &field)
{
    const auto limit = [edit, list, field] {
        const KvField *f = list->FindField(field);
        // Only string fields with a positive size limit the length; otherwise the edit keeps its
        // current limit.
        if (f && f->DataType() == KvFieldType::String && f->Size > 0)
            edit->setMaxLength(f->Size);
    };
    // Applied again on each reset, since a reopened list may have a different field.
    QObject::connect(list, &TKV_ClientDataSet::reset, edit, limit);
    limit();
}

KvFieldLink *BindDateEdit(QDateEdit *edit, TKV_ClientDataSet *dataSet, const QString &field)
{
    return new DateEditLink(edit, dataSet, field);
}

KvFieldLink *BindCheckBox(QCheckBox *box, TKV_ClientDataSet *dataSet, const QString &field,
                          const QVariant &checkedValue, const QVariant &uncheckedValue)
{
    return new CheckBoxLink(box, dataSet, field, checkedValue, uncheckedValue);
}

KvFieldLink *BindComboBox(QComboBox *box, TKV_ClientDataSet *dataSet, const QString &field,
                          const QList<QPair<QString, QVariant>> &items)
{
    box->clear();
    for (const auto &[text, value] : items)
        box->addItem(text, value);
    auto *link = new ComboLink(box, dataSet, field);
    // ComboLink's constructor does not refresh, so the value is shown here, after the items exist.
    link->refresh();
    return link;
}

KvFieldLink *BindLookupCombo(QComboBox *box, TKV_ClientDataSet *dataSet, const QString &keyField,
                             TKV_ClientDataSet *lookupDataSet, const QString &lookupKeyField,
                             const QString &listField)
{
    return new LookupComboLink(box, dataSet, keyField, lookupDataSet, lookupKeyField, listField);
}

bool LocateBySubstring(TKV_ClientDataSet *dataSet, const QStringList &fields, const QString &text)
{
    if (!dataSet || !dataSet->Active() || text.isEmpty())
        return false;
    QList<const KvField *> shown;
    for (const QString &name : fields) {
        // Names with no field in the dataset are skipped.
        if (const KvField *field = dataSet->FindField(name))
            shown << field;
    }
    for (int row = 0; row < dataSet->RecordCount(); ++row) {
        for (const KvField *field : std::as_const(shown)) {
            // The first row, checked in row order and then field order, whose display text
            // contains the text ignoring case; the result is setCurrentRow's.
            if (field->displayTextAt(row).contains(text, Qt::CaseInsensitive))
                return dataSet->setCurrentRow(row);
        }
    }
    return false;
}

bool LocateByEdit(TKV_ClientDataSet *dataSet, QLineEdit *edit)
{
    return LocateByEdit(dataSet, edit, {});
}

bool LocateByEdit(TKV_ClientDataSet *dataSet, QLineEdit *edit, const QStringList &fields)
{
    // LocateByText is tried first, then the substring search; with no fields the substring search
    // finds nothing.
    const bool found = dataSet && (dataSet->LocateByText(edit->text()) ||
                                   LocateBySubstring(dataSet, fields, edit->text()));
    QPalette palette = edit->palette();
    // The text turns red when nothing is found and goes back to the application's window text
    // colour otherwise.
    palette.setColor(QPalette::Text, found ? QApplication::palette(edit).color(QPalette::WindowText)
                                           : QColor(Qt::red));
    edit->setPalette(palette);
    return found;
}
