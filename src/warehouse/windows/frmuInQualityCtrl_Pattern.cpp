/*
 * Edits the quality-control pattern of a ware type on one of two pages built from the field tables
 * below, both bound to the same pattern dataset of the data module. Execute opens the pattern for
 * the ware type, picks the page by the kind the data module reports, fills the read-only mark and
 * runs the dialog. done posts or cancels a pending edit and closes the data, but keeps the window
 * open when the post fails. The event filter watches the numeric edits and switches the keyboard
 * layout when one gains focus. EditQualityPattern checks the kind before any window is built.
 */
#include "frmuInQualityCtrl_Pattern.h"

#include "InQualityCtrlRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBNavigator.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "dmuInQualityCtrl.h"
#include "uGuidePanel.h"
#include "uOkBtnPanelFrame.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One row of a page: the visible label, the dataset column the edit is bound to (which also gives
// the edit its objectName "edt" + column), and whether the value is numeric.
struct PatternField
{
    const char *label;
    const char *field;
    bool number;
};

// Execute looks up "edtQUOTAVALUE" on either page to give it focus, so both tables need a
// QUOTAVALUE row.
const PatternField CableFields[] = {
    {"Норма на коэф. затухания", "QUOTAVALUE", true},
    {"Изм. прибор", "MEASURINGDEVICE", false},
    {"На частоте", "STRPARAM1", false},
    {"Допустимое отклонение (+)", "PARAM1", true},
    {"Допустимое отклонение (-)", "PARAM2", true},
    {"Длина участка для измер.", "PARAM3", true},
};

const PatternField AmplifierFields[] = {
    {"Норма коэффициента усиления", "QUOTAVALUE", true},
    {"Неравн. АЧХ в раб. диап. частот", "PARAM4", true},
    {"Изм. прибор", "MEASURINGDEVICE", false},
    {"Диапазон рабочих частот", "STRPARAM1", false},
    {"Диапазон работы АРУ", "STRPARAM2", false},
};

} // namespace

TfrmInQualityCtrl_Pattern::TfrmInQualityCtrl_Pattern(KvSession &session, QWidget *parent)
    : TfrmKvModal(parent)
    , m_data(new TdmInQualityCtrlPattern(session, this))
    , m_pages(new QStackedWidget(this))
    , m_nav(new TKV_DBNavigator(this))
{
    setObjectName(QStringLiteral("frmInQualityCtrl_Pattern"));
    setWindowTitle(QStringLiteral("Шаблон входного контроля"));
    // Both pages are built up front and later only switched between, so one window can serve
    // either kind.
    m_cablePage = makePage(true);
    m_amplifierPage = makePage(false);
    m_pages->addWidget(m_cablePage);
    m_pages->addWidget(m_amplifierPage);
    m_nav->setObjectName(QStringLiteral("navPattern"));
    m_nav->setVisibleControls({nbPost, nbCancel, nbEdit});
    m_nav->setDataSource(m_data->cdsInQualityCtrl_Pattern());
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_nav);
    bar->addStretch(1);
    layout->addLayout(bar);
    layout->addWidget(m_pages);
    layout->addWidget(new TOkBtnFrame(this));
}

TfrmInQualityCtrl_Pattern::~TfrmInQualityCtrl_Pattern() = default;

QWidget *TfrmInQualityCtrl_Pattern::makePage(bool cable)
{
    TKV_ClientDataSet *patterns = m_data->cdsInQualityCtrl_Pattern();
    auto *page = new QWidget(m_pages);
    page->setObjectName(cable ? QStringLiteral("tsCable") : QStringLiteral("tsAmplifier"));
    auto *form = new QFormLayout(page);
    auto *mark = new QLineEdit(page);
    mark->setObjectName(QStringLiteral("edtMark"));
    mark->setReadOnly(true);
    form->addRow(QStringLiteral("Марка"), mark);
    // Each edit is bound to its column. Numeric edits are right-aligned, filtered by this window
    // and recorded in m_numberEdits, the list the event filter checks.
    const auto add = [&](const PatternField &f) {
        auto *edit = new QLineEdit(page);
        edit->setObjectName(QStringLiteral("edt") + QString::fromLatin1(f.field));
        BindLineEdit(edit, patterns, QString::fromLatin1(f.field));
        LimitToField(edit, patterns, QString::fromLatin1(f.field));
        if (f.number) {
            edit->setAlignment(Qt::AlignRight);
            edit->installEventFilter(this);
            m_numberEdits << edit;
        }
        form->addRow(QString::fromUtf8(f.label), edit);
    };
    if (cable) {
        for (const PatternField &f : CableFields)
            add(f);
    } else {
        for (const PatternField &f : AmplifierFields)
            add(f);
    }
    return page;
}

int TfrmInQualityCtrl_Pattern::Execute(const QVariant &wareTypeId)
{
    // A pattern that fails to open answers Rejected without showing the window.
    if (!m_data->OpenForWareType(wareTypeId))
        return QDialog::Rejected;
    const bool cable = m_data->kind() == QualityKind::Cable;
    // Any other kind closes the data here, because done, which closes it otherwise, never runs
    // when the dialog is not shown.
    if (!cable && m_data->kind() != QualityKind::Amplifier) {
        m_data->Close();
        return QDialog::Rejected;
    }
    QWidget *page = cable ? m_cablePage : m_amplifierPage;
    m_pages->setCurrentWidget(page);
    // The mark is not bound to a field; it is copied from the data module each time the window is
    // shown.
    page->findChild<QLineEdit *>(QStringLiteral("edtMark"))->setText(m_data->mark());
    page->findChild<QLineEdit *>(QStringLiteral("edtQUOTAVALUE"))->setFocus();
    return Prompts::current().execDialog(this);
}

QWidget *TfrmInQualityCtrl_Pattern::currentPage() const
{
    return m_pages->currentWidget();
}

void TfrmInQualityCtrl_Pattern::done(int result)
{
    TKV_ClientDataSet *patterns = m_data->cdsInQualityCtrl_Pattern();
    // Only a pending edit needs handling. On OK the boxes' text goes into the record and is
    // posted, and a failed post returns early so the window stays open with the edit intact. Any
    // other result discards the edit.
    if (patterns->Active() && IsEditing(patterns)) {
        if (result == QDialog::Accepted) {
            Q_EMIT patterns->updateRecord(); // what the boxes hold goes into the pattern
            if (!patterns->Post())
                return;
        } else {
            patterns->Cancel();
        }
    }
    m_data->Close();
    TfrmKvModal::done(result);
}

bool TfrmInQualityCtrl_Pattern::eventFilter(QObject *watched, QEvent *event)
{
    // The focus event is passed on after the switch, so the edit still receives focus as usual.
    if (event->type() == QEvent::FocusIn && m_numberEdits.contains(watched))
        SwitchKeyboardLayout(QStringLiteral("EN"));
    return TfrmKvModal::eventFilter(watched, event);
}

int EditQualityPattern(KvSession &session, const QVariant &wareTypeId, QWidget *parent)
{
    // The kind is checked before the window exists, so a ware type without incoming control only
    // gets the message; Execute checks again against the opened data.
    const int kind = WareTypeKind(session, wareTypeId);
    if (kind != QualityKind::Cable && kind != QualityKind::Amplifier) {
        ShowInfo(QStringLiteral("Для данного вида входной контроль не определен"));
        return QDialog::Rejected;
    }
    TfrmInQualityCtrl_Pattern window(session, parent);
    return window.Execute(wareTypeId);
}
