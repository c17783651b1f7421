/*
 * A delegate for columns that store keys but show texts. Texts and keys are parallel lists matched
 * by position, and a stored value is found by comparing keys loosely. Display and painting both
 * turn the stored edit-role value into its text, and the combo editor maps the chosen row back to
 * its key.
 */
#include "KV_PickListDelegate.h"

#include "KV_Decimal.h"

#include <QComboBox>

namespace {

bool sameKey(const QVariant &a, const QVariant &b)
{
    // A null key matches only another null, never an empty string or zero.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool okA = false;
    bool okB = false;
    const KvDecimal x = DecimalFromVariant(a, &okA);
    const KvDecimal y = DecimalFromVariant(b, &okB);
    // When both sides convert to decimals, numbers are compared by value, so different variant
    // types holding the same number can match. Otherwise their string forms are compared.
    if (okA && okB)
        return x == y;
    return a.toString() == b.toString();
}

} // namespace

TPickListDelegate::TPickListDelegate(const QStringList &items, const QVariantList &keys,
                                     QObject *parent)
    : QStyledItemDelegate(parent)
    , m_items(items)
    , m_keys(keys)
{
    // The lists are parallel and must have equal length; this check runs only in debug builds.
    Q_ASSERT(items.size() == keys.size());
}

int TPickListDelegate::indexOfKey(const QVariant &key) const
{
    // A linear scan that returns the first match, so a repeated key always resolves to its
    // earliest text.
    for (int i = 0; i < m_keys.size(); ++i)
        if (sameKey(m_keys.at(i), key))
            return i;
    return -1;
}

QString TPickListDelegate::textForKey(const QVariant &key) const
{
    if (key.isNull() || !key.isValid())
        return {};
    const int i = indexOfKey(key);
    // An unknown key is shown as its own text rather than blank, so stray values stay visible.
    return i >= 0 ? m_items.at(i) : key.toString();
}

QString TPickListDelegate::displayText(const QVariant &value, const QLocale &) const
{
    return textForKey(value);
}

void TPickListDelegate::initStyleOption(QStyleOptionViewItem *option,
                                        const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The painted text is built from the edit-role value, so the cell shows the text for the
    // stored key whatever the display role holds.
    option->text = textForKey(index.data(Qt::EditRole));
}

QWidget *TPickListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->addItems(m_items);
    combo->setFrame(false);
    return combo;
}

void TPickListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentIndex(indexOfKey(index.data(Qt::EditRole)));
}

void TPickListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    // With no row chosen nothing is written, so an unknown stored key survives an edit that makes
    // no choice.
    if (!combo || combo->currentIndex() < 0)
        return;
    model->setData(index, m_keys.at(combo->currentIndex()), Qt::EditRole);
}
