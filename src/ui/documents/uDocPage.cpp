/*
 * Builds the document page: a header tool bar with its own navigator over the documents, a header
 * panel on a grid layout, and the detail grid panels under it. The constructor arranges the
 * panels. buildHeader, called afterwards with the field declarations, creates each field through
 * makeField and the make helpers, places it with addHeaderField and sets the Tab and Enter order.
 * Every bound editor is bound to the documents data set given to the constructor. Fields with a
 * leftByTab callback are watched so that the callback runs after Tab leaves them.
 */
#include "uDocPage.h"

#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBNavigator.h"
#include "uEnterToTab.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A grid sharing its page with others, under its title when it has one ("lbl<name>").
QWidget *titledPanel(const TDetailGridSpec &spec, TDetailGridPanel *panel)
{
    // Without a title the panel goes into the splitter as it is; with one it is wrapped in a box
    // with the label above it, and the box becomes the splitter's child.
    if (spec.title.isEmpty())
        return panel;
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(spec.title, box);
    title->setObjectName(QStringLiteral("lbl") + spec.name);
    layout->addWidget(title);
    layout->addWidget(panel, 1);
    return box;
}

} // namespace

TDocPage::TDocPage(TKV_ClientDataSet *documents, const QList<TDetailGridSpec> &details, bool split,
                   QWidget *parent)
    : QWidget(parent)
    , m_documents(documents)
{
    setObjectName(QStringLiteral("tsDocument"));
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbHeader"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_headerNav = new TKV_DBNavigator(m_toolBar);
    m_headerNav->setObjectName(QStringLiteral("dbnHeader"));
    // The header navigator offers no insert or delete; it only posts, cancels, edits and refreshes
    // the current document.
    m_headerNav->setVisibleControls({nbPost, nbCancel, nbEdit, nbRefresh});
    m_headerNav->setHints(TKV_DBNavigator::StandardHints());
    m_headerNav->setDataSource(documents);
    m_toolBar->addWidget(m_headerNav);
    m_toolBar->addSeparator();

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("pnlHeader"));
    m_headerLayout = new QGridLayout(m_header);
    m_headerLayout->setContentsMargins(4, 4, 4, 4);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_header);
    for (const TDetailGridSpec &spec : details)
        m_details << new TDetailGridPanel(spec);
    // One grid fills the page. Several go into one vertical splitter when split is set, and into
    // tabs otherwise. With no grids, the page holds only the tool bar and the header.
    if (m_details.size() == 1) {
        layout->addWidget(m_details.first(), 1);
    } else if (split) {
        auto *splitter = new QSplitter(Qt::Vertical, this);
        splitter->setObjectName(QStringLiteral("splDetails"));
        for (TDetailGridPanel *panel : std::as_const(m_details))
            splitter->addWidget(panel);
        layout->addWidget(splitter, 1);
    } else if (!m_details.isEmpty()) {
        auto *tabs = new QTabWidget(this);
        tabs->setObjectName(QStringLiteral("pgcDetails"));
        QHash<QString, QSplitter *> pages;
        for (int i = 0; i < m_details.size(); ++i) {
            // details[i] and m_details[i] match because the panels were created in the order of
            // details.
            const TDetailGridSpec &spec = details[i];
            if (spec.page.isEmpty()) {
                tabs->addTab(m_details[i], spec.title);
                continue;
            }
            // The reference into the hash lets the first grid naming a page create its splitter,
            // using that grid's pageSplit and name, under a tab titled by the page. Later grids
            // naming it only add to it. For example, grids A and B with page "Totals" share one
            // tab split A's way, while a grid with no page gets its own tab.
            QSplitter *&page = pages[spec.page];
            if (!page) {
                page = new QSplitter(spec.pageSplit, tabs);
                page->setObjectName(QStringLiteral("spl") + spec.name);
                tabs->addTab(page, spec.page);
            }
            page->addWidget(titledPanel(spec, m_details[i]));
        }
        layout->addWidget(tabs, 1);
    }
}

void TDocPage::buildHeader(const QList<THeaderField> &fields,
                           const std::function<QAction *(const QString &)> &action,
                           const std::function<QAction *(const KvActionSpec &)> &makeAction)
{
    // enter lists the fields that Enter moves through: editable fields but not pickers. m_fields
    // lists every editable field and button for the Tab chain.
    QWidgetList enter;
    // Tab visits the fields in reading order (row by row, left to right) whatever the order
    // they are declared in; a field's button comes right after it.
    QHash<QWidget *, int> place;
    for (const THeaderField &f : fields) {
        QWidget *editor = makeField(f, makeAction);
        // The key orders fields by row, then column. A field at row 2, column 1 gets 2010 and its
        // button 2011, so the button follows its field and comes before column 2 at 2020. This
        // holds while column stays under 100.
        place.insert(editor, f.row * 1000 + f.column * 10);
        QWidget *placed = editor;
        if (f.kind != TFieldKind::ReadOnly)
            m_fields << editor;
        if (f.kind != TFieldKind::ReadOnly && f.kind != TFieldKind::Picker)
            enter << editor;
        // The filter only reports a Tab leaving the field; eventFilter queues the stored callback.
        if (f.leftByTab) {
            editor->installEventFilter(this);
            m_leftByTab.append({editor, f.leftByTab});
        }
        if (!f.button.isEmpty()) {
            QAction *a = action(f.button);
            auto *button = new QToolButton(m_header);
            // The button is named "btn" followed by the action name without its first three
            // characters.
            button->setObjectName(QStringLiteral("btn") + f.button.mid(3));
            button->setDefaultAction(a);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            // The field and its button share one cell through a wrapper, and the wrapper is what
            // the header layout places.
            placed = new QWidget(m_header);
            auto *row = new QHBoxLayout(placed);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(editor, 1);
            row->addWidget(button);
            m_fields << button;
            place.insert(button, f.row * 1000 + f.column * 10 + 1);
        }
        addHeaderField(f.row, f.column, f.label, placed, f.span);
    }
    // A stable sort keeps declaration order for widgets with equal keys.
    std::stable_sort(m_fields.begin(), m_fields.end(),
                     [&place](QWidget *a, QWidget *b) { return place[a] < place[b]; });
    std::stable_sort(enter.begin(), enter.end(),
                     [&place](QWidget *a, QWidget *b) { return place[a] < place[b]; });
    setTabOrder(m_fields);
    new TEnterToTab(enter, this);
}

QWidget *TDocPage::makeField(const THeaderField &f,
                             const std::function<QAction *(const KvActionSpec &)> &makeAction)
{
    switch (f.kind) {
    case TFieldKind::Text:
        return makeEdit(f.name, f.field);
    case TFieldKind::ReadOnly:
        return makeReadOnlyEdit(f.name, f.field);
    case TFieldKind::Number:
        return makeNumberEdit(f.name, f.field);
    case TFieldKind::Date:
        return makeDateEdit(f.name, f.field);
    case TFieldKind::Lookup:
        return makeLookupCombo(f.name, f.field, f.list, f.listKey, f.shown, f.width);
    case TFieldKind::Check: {
        auto *box = new QCheckBox(m_header);
        box->setObjectName(f.name);
        // The check box is bound with the values 1 and 0.
        BindCheckBox(box, m_documents, f.field, 1, 0);
        return box;
    }
    case TFieldKind::Choice:
        return makeChoiceCombo(f.name, f.field, f.choices);
    case TFieldKind::Money:
        return makeMoneyEdit(f.name, f.field);
    case TFieldKind::Tax:
        return makeChoiceCombo(f.name, f.field, TaxChoices());
    case TFieldKind::Own:
        return f.make(m_header);
    // Picker builds nothing here; it leaves the switch and is built by the code below.
    case TFieldKind::Picker:
        break;
    }
    auto *picker =
        new TLookupPickerField(m_documents, f.field, f.list, f.listKey, f.shown, m_header);
    // The picker takes the field's name with its first three characters replaced by "lpf", while
    // the combo inside keeps the declared name.
    picker->setObjectName(QStringLiteral("lpf") + f.name.mid(3));
    picker->comboBox()->setObjectName(f.name);
    picker->setAction(makeAction(f.pickAction));
    picker->setPicker(f.picker);
    picker->refreshLists = f.refreshLists;
    picker->setButtonOnlyWhileEditing(true);
    return picker;
}

bool TDocPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only a forward Tab counts; Shift+Tab or a click leaves the field without the callback. The
    // callback is queued on a zero timer, so it runs after the focus has moved to the next widget
    // and not during the focus change.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() == Qt::TabFocusReason) {
        for (const auto &[field, left] : std::as_const(m_leftByTab)) {
            if (field == watched)
                QTimer::singleShot(0, this, left);
        }
    }
    // The event is always passed on, never consumed.
    return QWidget::eventFilter(watched, event);
}

QLabel *TDocPage::addHeaderField(int row, int column, const QString &label, QWidget *field,
                                 int span)
{
    auto *caption = new QLabel(label, m_header);
    caption->setBuddy(field);
    // Each header column takes two grid columns: the caption at 2*column and the field at
    // 2*column+1, spanning 2*span-1. A field in column 1 with span 2 therefore covers grid columns
    // 3 to 5, including the caption slot of column 2.
    m_headerLayout->addWidget(caption, row, 2 * column);
    m_headerLayout->addWidget(field, row, 2 * column + 1, 1, 2 * span - 1);
    return caption;
}

QLineEdit *TDocPage::makeEdit(const QString &name, const QString &field)
{
    auto *edit = new QLineEdit(m_header);
    edit->setObjectName(name);
    BindLineEdit(edit, m_documents, field);
    LimitToField(edit, m_documents, field);
    return edit;
}

QLineEdit *TDocPage::makeReadOnlyEdit(const QString &name, const QString &field)
{
    auto *edit = new QLineEdit(m_header);
    edit->setObjectName(name);
    BindLineEdit(edit, m_documents, field);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QLineEdit *TDocPage::makeNumberEdit(const QString &name, const QString &field)
{
    QLineEdit *edit = makeEdit(name, field);
    // The validator accepts whole numbers from 1 to 999999999, so zero, negatives and longer
    // numbers cannot be typed.
    edit->setValidator(new QIntValidator(1, 999999999, edit));
    edit->setMaximumWidth(120);
    return edit;
}

QLineEdit *TDocPage::makeMoneyEdit(const QString &name, const QString &field)
{
    // No typing mask: the bound editor reads "1,5" and "1 234,56" and refuses the rest aloud.
    QLineEdit *edit = makeEdit(name, field);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(140);
    return edit;
}

QComboBox *TDocPage::makeChoiceCombo(const QString &name, const QString &field,
                                     const QList<QPair<QString, QVariant>> &choices)
{
    auto *box = new QComboBox(m_header);
    box->setObjectName(name);
    BindComboBox(box, m_documents, field, choices);
    return box;
}

QDateEdit *TDocPage::makeDateEdit(const QString &name, const QString &field)
{
    auto *date = new QDateEdit(m_header);
    date->setObjectName(name);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date->setMinimumDate(QDate(1899, 12, 30)); // the zero date, shown blank
    date->setSpecialValueText(QStringLiteral(" "));
    date->setMaximumWidth(140);
    BindDateEdit(date, m_documents, field);
    return date;
}

QComboBox *TDocPage::makeLookupCombo(const QString &name, const QString &keyField,
                                     TKV_ClientDataSet *list, const QString &listKey,
                                     const QString &shown, int minimumLength)
{
    auto *box = new QComboBox(m_header);
    box->setObjectName(name);
    // The width hint counts characters, and the box sizes itself to at least that many.
    box->setMinimumContentsLength(minimumLength);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    BindLookupCombo(box, m_documents, keyField, list, listKey, shown);
    return box;
}

void TDocPage::setTabOrder(const QList<QWidget *> &order)
{
    // Links each widget to the next in list order; a list with fewer than two widgets changes
    // nothing.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
