/*
 * Edits the current construction object's name, type and note, all bound to cdsConstrObject, with
 * a navigator for posting, cancelling and editing. Cancelling a row that was being inserted emits
 * insertCancelled so the body can go back to the tree. Every time the name box gets the focus, its
 * drop-down list is filled again from ObjectNameStarts, and the typed text is kept.
 */
#include "uConstrObjectProps.h"

#include "ConstrObjectRules.h"
#include "ConstrObjectTables.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBNavigator.h"
#include "dmuConstrObject.h"
#include "uEnterToTab.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ConstrObjectFields;

TConstrObjectProps::TConstrObjectProps(TdmConstrObject &data, QWidget *parent)
    : QWidget(parent)
    , m_data(&data)
{
    setObjectName(QStringLiteral("tsProperties"));
    TKV_ClientDataSet *objects = data.cdsConstrObject();
    m_name = new QComboBox(this);
    m_name->setObjectName(QStringLiteral("cbxConstrObjectName"));
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_name->lineEdit()->setMaxLength(40);
    BindLineEdit(m_name->lineEdit(), objects, ConstrObjectName);
    // The filter on the name's line edit is what refills the list on each focus-in.
    m_name->lineEdit()->installEventFilter(this);
    // A word chosen from the list becomes the name's text (and is written like typing).
    connect(m_name, &QComboBox::textActivated, this, [this](const QString &text) {
        m_name->lineEdit()->setText(text);
        Q_EMIT m_name->lineEdit()->editingFinished();
    });
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cbxConstrObjType"));
    BindLookupCombo(m_type, objects, ConstrObjTypeId, data.cdsConstrObjType(), ConstrObjTypeId,
                    Descr);
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("edtNotice"));
    m_note->setMaxLength(60);
    BindLineEdit(m_note, objects, Notice);

    m_nav = new TKV_DBNavigator(this);
    m_nav->setObjectName(QStringLiteral("dbNavProperties"));
    m_nav->setVisibleControls({nbPost, nbCancel, nbEdit});
    m_nav->setHints(TKV_DBNavigator::StandardHints());
    m_nav->setDataSource(objects);
    m_nav->OnCancelBtnClick = [this](TKV_DBNavigator *) {
        TKV_ClientDataSet *list = m_data->cdsConstrObject();
        // The state is read before Cancel because cancelling leaves the insert state, and after
        // that it could no longer tell an insert from an edit.
        const bool inserting = list->State() == KvDataSetState::Insert;
        list->Cancel();
        if (inserting)
            Q_EMIT insertCancelled();
    };

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Наименование"), m_name);
    form->addRow(QStringLiteral("Тип"), m_type);
    form->addRow(QStringLiteral("Примечание:"), m_note);
    m_buttons = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_nav);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_buttons);
    layout->addStretch();
    // Enter moves through the fields in the order name, type, note.
    new TEnterToTab({m_name, m_type, m_note}, this);
}

TConstrObjectProps::~TConstrObjectProps()
{
    // The navigator is detached from the object list before the page goes away.
    m_nav->setDataSource(nullptr);
}

void TConstrObjectProps::setActions(QAction *pattern, QAction *ok)
{
    auto *layout = static_cast<QHBoxLayout *>(m_buttons->layout());
    // Each button copies its action's text and tooltip once, triggers the action when clicked and
    // follows the action's enabled state each time the action reports a change. The ok action's
    // button is recognised by pointer.
    for (QAction *a : {pattern, ok}) {
        auto *button = new QPushButton(a->text(), m_buttons);
        button->setObjectName(a == ok ? QStringLiteral("btnOk") : QStringLiteral("btnSWPattern"));
        button->setToolTip(a->toolTip());
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, button, [a, button] { button->setEnabled(a->isEnabled()); });
        layout->addWidget(button);
    }
}

void TConstrObjectProps::FillNames()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString text = m_name->lineEdit()->text();
    // clear and setCurrentIndex(-1) would empty the line edit and emit the box's signals. The
    // signals are blocked meanwhile, the typed text is put back, and the earlier blocked state is
    // restored.
    const bool blocked = m_name->blockSignals(true);
    m_name->clear();
    m_name->addItems(ObjectNameStarts(m_data->session()));
    m_name->setCurrentIndex(-1);
    m_name->lineEdit()->setText(text);
    m_name->blockSignals(blocked);
    QGuiApplication::restoreOverrideCursor();
}

void TConstrObjectProps::FocusName()
{
    FillNames();
    m_name->setFocus();
    // Selecting all text lets the first keystroke replace the name.
    m_name->lineEdit()->selectAll();
}

bool TConstrObjectProps::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_name->lineEdit() && event->type() == QEvent::FocusIn)
        FillNames();
    // The event is passed on, so the line edit still gets its focus.
    return QWidget::eventFilter(watched, event);
}
