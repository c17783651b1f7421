/*
 * Builds a group box of radio buttons, each with an id equal to its index in m_values, and links
 * it to a dataset field through RadioGroupLink. The link turns a click on button id into a write
 * of m_values[id]. It also turns the field's value back into which button is checked. bind creates
 * that link over a copy of the values.
 */
#include "uDBRadioGroup.h"

#include "KV_DBControls.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

class RadioGroupLink : public KvFieldLink
{
public:
    RadioGroupLink(QButtonGroup *group, const QList<QVariant> &values, QWidget *editor,
                   TKV_ClientDataSet *dataSet, const QString &fieldName)
        : KvFieldLink(editor, dataSet, fieldName)
        , m_group(group)
        , m_values(values)
    {
        connect(group, &QButtonGroup::idClicked, this, [this](int id) {
            // A click is not written back while the link is showing a value. An id with no
            // matching value is ignored.
            if (!showing() && id >= 0 && id < m_values.size())
                writeValue(m_values[id]);
        });
        refresh();
    }

protected:
    void showValue(const QVariant &value) override
    {
        KvField *f = field();
        int found = -1;
        // With a null value, or with no field, found stays -1 and every button is cleared.
        // Otherwise the first value that equals the field's value after the field's convert is
        // chosen.
        for (int i = 0; f && !value.isNull() && i < m_values.size(); ++i) {
            if (f->convert(m_values[i]) == value) {
                found = i;
                break;
            }
        }
        // Exclusive groups cannot show "none" without this.
        m_group->setExclusive(false);
        for (QAbstractButton *button : m_group->buttons())
            button->setChecked(m_group->id(button) == found);
        m_group->setExclusive(true);
    }

private:
    QButtonGroup *m_group;
    QList<QVariant> m_values;
};

} // namespace

TDBRadioGroup::TDBRadioGroup(const QString &caption, const QList<QPair<QString, QVariant>> &items,
                             QWidget *parent)
    : QGroupBox(caption, parent)
    , m_group(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    // The ids are counted here, so a button's id always matches the index of its value in
    // m_values.
    int id = 0;
    for (const auto &[text, value] : items) {
        auto *button = new QRadioButton(text, this);
        button->setObjectName(QStringLiteral("rb%1").arg(id));
        m_group->addButton(button, id++);
        m_values << value;
        layout->addWidget(button);
    }
    layout->addStretch();
}

void TDBRadioGroup::bind(TKV_ClientDataSet *dataSet, const QString &fieldName)
{
    new RadioGroupLink(m_group, m_values, this, dataSet, fieldName);
}

QList<QRadioButton *> TDBRadioGroup::buttons() const
{
    QList<QRadioButton *> result;
    for (QAbstractButton *button : m_group->buttons())
        result << static_cast<QRadioButton *>(button);
    return result;
}

int TDBRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}
