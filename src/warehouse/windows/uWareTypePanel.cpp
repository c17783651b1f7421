/*
 * Builds a group box of edit controls bound to the ware-type dataset of TdmWareType: line edits
 * and lookup combos made by two helpers, laid out in two form columns, with a navigator that shows
 * only post, cancel and edit. One widget list drives both the tab order and TEnterToTab, and
 * TSaveOnLeave is attached to the note box. The panel follows the dataset's stateChanged signal,
 * and updateState shows the measure button and retitles the box for insert, edit or browse. A
 * click on the measure button is re-emitted as the panel's measureButtonClicked signal.
 */
#include "uWareTypePanel.h"

#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBNavigator.h"
#include "WareTables.h"
#include "dmuWareType.h"
#include "uEnterToTab.h"
#include "uGuidePanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Creates an edit owned by parent and named for objectName lookups, then hands it to BindLineEdit
// and LimitToField with the same dataset and field, so each edit serves exactly one field.
QLineEdit *boundEdit(QWidget *parent, TKV_ClientDataSet *wares, const QString &field,
                     const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    BindLineEdit(edit, wares, field);
    LimitToField(edit, wares, field);
    return edit;
}

// The combo's key field has the same name in wares and in the lookup list, and the list shows the
// field named by shown; at most 20 items are visible before the popup scrolls.
QComboBox *lookupBox(QWidget *parent, TKV_ClientDataSet *wares, const QString &key,
                     TKV_ClientDataSet *list, const QString &shown, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxVisibleItems(20);
    BindLookupCombo(box, wares, key, list, key, shown);
    return box;
}

// The validator is parented to the edit, so it is destroyed with it; the pattern must match the
// whole text, so for "[0-9]{0,9}" an empty box is acceptable and "1234567890" (ten digits) is
// refused.
void acceptOnly(QLineEdit *edit, const char *pattern)
{
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), edit));
}

} // namespace

TWareTypePanel::TWareTypePanel(TdmWareType &data, QWidget *parent)
    : QGroupBox(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("pnlWareType"));
    TKV_ClientDataSet *wares = data.cdsWareType();

    m_code = boundEdit(this, wares, WareFields::FastCode, "edtFastCode");
    // Digits only, up to nine: "123" passes, "12a" and a minus sign are refused.
    acceptOnly(m_code, "[0-9]{0,9}");
    m_code->setMaximumWidth(70);
    m_name = boundEdit(this, wares, WareFields::WareTypeName, "edtWareTypeName");
    m_kind = lookupBox(this, wares, WareFields::WareKindId, data.cdsWareTypeWareKind(),
                       WareFields::WareKindName, "cbxWareKind");
    m_group = lookupBox(this, wares, WareFields::WareGroupId, data.cdsWareTypeWareGroup(),
                        WareFields::WareGroupName, "cbxWareGroup");
    // The measure list is shown through the literal field C_MeasureDescr, not through a WareFields
    // constant.
    m_measure = lookupBox(this, wares, WareFields::MeasureId, data.cdsWareTypeMeasure(),
                          QStringLiteral("C_MeasureDescr"), "cbxMeasure");
    m_measureButton = new QToolButton(this);
    m_measureButton->setObjectName(QStringLiteral("btnMeasure"));
    m_measureButton->setText(QStringLiteral("..."));
    m_measureButton->setToolTip(QStringLiteral("Справочник единиц измерения"));
    // Qt fires a widget's shortcut only while the widget is visible, so Ctrl+F1 works only when
    // updateState has shown the button.
    m_measureButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    // Without focus the button stays out of the Tab chain, so Tab from the measure combo goes on
    // to the note.
    m_measureButton->setFocusPolicy(Qt::NoFocus);
    // Signal-to-signal connection: the click reaches whoever listens to the panel's signal.
    connect(m_measureButton, &QToolButton::clicked, this, &TWareTypePanel::measureButtonClicked);
    m_notice = boundEdit(this, wares, WareFields::Notice, "edtNotice");
    m_mark = boundEdit(this, wares, WareFields::WareTypeMark, "edtWareTypeMark");
    m_weight = boundEdit(this, wares, WareFields::Weight, "edtWeight");
    m_weight->setMaximumWidth(120);

    auto *codeAndName = new QHBoxLayout;
    codeAndName->addWidget(m_code);
    // Stretch 1 gives the name all spare width; the code keeps its 70-pixel cap.
    codeAndName->addWidget(m_name, 1);
    auto *measureRow = new QHBoxLayout;
    measureRow->addWidget(m_measure, 1);
    measureRow->addWidget(m_measureButton);
    auto *left = new QFormLayout;
    left->addRow(QStringLiteral("Код, Наименование:"), codeAndName);
    left->addRow(QStringLiteral("Вид товара:"), m_kind);
    left->addRow(QStringLiteral("Группа товара:"), m_group);
    left->addRow(QStringLiteral("Ед. измерения:"), measureRow);
    auto *right = new QFormLayout;
    right->addRow(QStringLiteral("Примечание"), m_notice);
    right->addRow(QStringLiteral("Марка:"), m_mark);
    right->addRow(QStringLiteral("Вес"), m_weight);

    m_nav = new TKV_DBNavigator(this);
    m_nav->setObjectName(QStringLiteral("dbNavWareType"));
    // No insert, delete or record-moving buttons: rows are chosen and created elsewhere.
    m_nav->setVisibleControls({nbPost, nbCancel, nbEdit});
    m_nav->setHints(TKV_DBNavigator::StandardHints());
    m_nav->setDataSource(wares);
    auto *navRow = new QHBoxLayout;
    navRow->addWidget(m_nav);
    navRow->addStretch(1);
    // An empty label places the navigator under the right column's fields.
    right->addRow(QString(), navRow);

    // Constructing the layout with this installs it on the group box; the columns share width 3:2.
    auto *columns = new QHBoxLayout(this);
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);

    // The only list of the boxes' order: a new box must be added here to join both Tab and Enter
    // navigation; the measure button is left out on purpose of its NoFocus policy.
    const QWidgetList order{m_code, m_name, m_kind, m_group, m_measure, m_notice, m_mark, m_weight};
    // Chains neighbours pairwise: eight widgets give seven setTabOrder calls, code→name up to
    // mark→weight.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    new TEnterToTab(order, this);
    // Only leaving the note box triggers TSaveOnLeave.
    new TSaveOnLeave(m_notice, wares, this);

    // The lambda has this as context, so the connection ends when the panel is destroyed.
    connect(wares, &TKV_ClientDataSet::stateChanged, this, [this] { updateState(); });
    // No state change has fired yet, so the first button visibility and title are set here.
    updateState();
}

void TWareTypePanel::updateState()
{
    const KvDataSetState state = m_data.cdsWareType()->State();
    // Shown while editing or inserting, hidden while browsing.
    m_measureButton->setVisible(state == KvDataSetState::Edit || state == KvDataSetState::Insert);
    // The boxes take no input while browsing: the caption says so and how to start.
    setTitle(state == KvDataSetState::Insert ? QStringLiteral("Новый товар")
             : state == KvDataSetState::Edit ? QStringLiteral("Изменение товара")
                                             : QStringLiteral("Просмотр (F2 — изменить)"));
}
