/*
 * A modal window for the input quality control of one item, either a cable or an amplifier, over
 * the datasets owned by a TdmInQualityCtrl. The constructor builds a toolbar with the protocol
 * navigator and the tests, print and close actions, a stacked widget with one data-bound page per
 * kind, and the item grid with its own navigator. Execute picks the page and the grid columns for
 * the item's kind, opens the data and runs the window. done pushes pending edits and closes the
 * datasets. PrepareQualityReport loads the template for the kind and attaches the data.
 * OpenQualityControl and PreviewItemQualityControl each read the item by id, then either show the
 * window or preview the report without it.
 */
#include "frmuInQualityCtrl.h"

#include "AppVars.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"
#include "KV_Prompts.h"
#include "KV_Report.h"
#include "dmuImages.h"
#include "dmuInQualityCtrl.h"
#include "frmuReportDesigner.h"
#include "frmuReportPreview.h"
#include "uEnterToTab.h"
#include "uGuidePanel.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One field of a page: its label, column, hint, and whether it takes numbers.
struct PageField
{
    // Caption shown to the left of the editor.
    const char *label;
    // Column of the protocol dataset that the editor is bound to. It also names the editor (see
    // editName).
    const char *field;
    // Tooltip for both the editor and its caption; null means no tooltip.
    const char *hint;
    // When true, the editor is right-aligned.
    bool number;
};

// Cable-specific fields, placed after the instrument and temperature fields. The list is laid out
// two to a row, in this order.
const PageField CableFields[] = {
    {"Норма на коэф. затухания", "QUOTAVALUE", "Норма на коэффициент затухания", true},
    {"На частоте", "STRPARAM1", nullptr, false},
    {"Допустимое отклонение (+)", "PARAM1", nullptr, true},
    {"Допустимое отклонение (-)", "PARAM2", nullptr, true},
    {"Длина участка для измерения", "PARAM3", nullptr, true},
    {"Длина (общая)", "QUANTITY", nullptr, true},
};

// Amplifier-specific fields, laid out the same way as the cable fields.
const PageField AmplifierFields[] = {
    {"Норма коэффициента усиления", "QUOTAVALUE", nullptr, true},
    {"Неравн. АЧХ в раб. диап. частот", "PARAM4", "Неравномерность АЧХ в рабочем диапазоне частот",
     true},
    {"Диапазон рабочих частот", "STRPARAM1", nullptr, false},
    {"Диапазон работы АРУ", "STRPARAM2", nullptr, false},
    {"Количество измеряемых образцов", "QUANTITY", nullptr, true},
};

QString editName(const char *field)
{
    // For example, QUOTAVALUE gives the object name "edtQUOTAVALUE".
    return QStringLiteral("edt") + QString::fromLatin1(field);
}

TColumnEh column(const char *field, const char *title)
{
    TColumnEh c;
    c.FieldName = QString::fromLatin1(field);
    // Titles are UTF-8 literals, so the Cyrillic text must be converted with fromUtf8.
    c.Title = QString::fromUtf8(title);
    return c;
}

QString templateFor(int kind)
{
    // Any kind other than Cable gets the booster template. Callers only reach this with Cable or
    // Amplifier, because Execute rejects any other kind.
    return kind == QualityKind::Cable ? QStringLiteral("InQualityCtrlCable.frf")
                                      : QStringLiteral("InQualityCtrlBooster.frf");
}

} // namespace

TfrmInQualityCtrl::TfrmInQualityCtrl(KvSession &session, QWidget *parent)
    : TfrmKvModal(parent)
    , m_session(session)
    , m_data(new TdmInQualityCtrl(session, this))
{
    setObjectName(QStringLiteral("frmInQualityCtrl"));
    setWindowTitle(QStringLiteral("Входной контроль"));
    TKV_ClientDataSet *protocols = m_data->cdsInQualityCtrl();
    TKV_ClientDataSet *rows = m_data->cdsInQ_Ctrl_Item();

    auto *bar = new QToolBar(this);
    m_protocolNav = new TKV_DBNavigator(bar);
    m_protocolNav->setObjectName(QStringLiteral("navInQualityCtrl"));
    // Protocols can only be edited, posted or cancelled here; the navigator offers no insert or
    // delete for them.
    m_protocolNav->setVisibleControls({nbPost, nbCancel, nbEdit});
    m_protocolNav->setDataSource(protocols);
    bar->addWidget(m_protocolNav);
    auto *tests =
        new QAction(TdmImages::build(TdmImages::imgProperty), QStringLiteral("Тесты"), this);
    tests->setObjectName(QStringLiteral("actGenerateTests"));
    tests->setToolTip(QStringLiteral("Сгенерировать тесты"));
    connect(tests, &QAction::triggered, this, &TfrmInQualityCtrl::GenerateTests);
    bar->addAction(tests);
    auto *preview =
        new QAction(TdmImages::build(TdmImages::imgPrint), QStringLiteral("Печать"), this);
    preview->setObjectName(QStringLiteral("actPreview"));
    connect(preview, &QAction::triggered, this, &TfrmInQualityCtrl::PreviewQualityControl);
    auto *design = new QAction(QStringLiteral("Дизайнер отчета"), this);
    design->setObjectName(QStringLiteral("actDesign"));
    design->setToolTip(QStringLiteral("Дизайнер отчета"));
    connect(design, &QAction::triggered, this, &TfrmInQualityCtrl::DesignQualityControl);
    // Clicking the button runs the preview. Its arrow opens a menu with the preview and the report
    // designer.
    auto *print = new QToolButton(bar);
    print->setObjectName(QStringLiteral("btnPrint"));
    print->setDefaultAction(preview);
    print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    print->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(print);
    menu->addAction(preview);
    menu->addAction(design);
    print->setMenu(menu);
    bar->addWidget(print);
    auto *close =
        new QAction(TdmImages::build(TdmImages::imgClose), QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("actClose"));
    // Closing accepts the dialog, so it still goes through done, which posts pending edits and
    // closes the datasets.
    connect(close, &QAction::triggered, this, &QDialog::accept);
    bar->addAction(close);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // m_pages must exist before makePage runs, because each page is created with m_pages as its
    // parent.
    m_pages = new QStackedWidget(this);
    // Both pages are built here, and Execute shows the one that matches the item's kind.
    m_cablePage = makePage(QualityKind::Cable);
    m_amplifierPage = makePage(QualityKind::Amplifier);
    m_pages->addWidget(m_cablePage);
    m_pages->addWidget(m_amplifierPage);

    m_grid = new TKV_DBGridEh(this);
    m_grid->setObjectName(QStringLiteral("dbgInQ_Ctrl_Item"));
    m_grid->setDataSet(rows);
    m_rowsNav = new TKV_DBNavigator(this);
    m_rowsNav->setObjectName(QStringLiteral("navInQ_Ctrl_Item"));
    // The item rows can be inserted, deleted and refreshed, unlike the protocols.
    m_rowsNav->setVisibleControls({nbPost, nbCancel, nbInsert, nbDelete, nbRefresh});
    m_rowsNav->setDataSource(rows);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(m_pages);
    auto *rowsBar = new QHBoxLayout;
    rowsBar->addWidget(m_rowsNav);
    rowsBar->addStretch(1);
    layout->addLayout(rowsBar);
    layout->addWidget(m_grid, 1);
    resize(760, 620);
}

TfrmInQualityCtrl::~TfrmInQualityCtrl() = default;

QWidget *TfrmInQualityCtrl::makePage(int kind)
{
    TKV_ClientDataSet *protocols = m_data->cdsInQualityCtrl();
    const bool cable = kind == QualityKind::Cable;
    auto *page = new QWidget(m_pages);
    page->setObjectName(cable ? QStringLiteral("tsCable") : QStringLiteral("tsAmplifier"));
    auto *grid = new QGridLayout(page);
    QWidgetList order;
    // Each field editor is bound to its protocol column, limited to that field, and given its
    // caption as buddy. Every editor is appended to order, so the Enter sequence follows the order
    // in which line is called.
    const auto line = [&](const char *field, int row, int col, const char *label, const char *hint,
                          bool number) {
        auto *edit = new QLineEdit(page);
        edit->setObjectName(editName(field));
        BindLineEdit(edit, protocols, QString::fromLatin1(field));
        LimitToField(edit, protocols, QString::fromLatin1(field));
        if (number) // read by the bound editor's tolerant conversion, shown to the right
            edit->setAlignment(Qt::AlignRight);
        auto *caption = new QLabel(QString::fromUtf8(label), page);
        caption->setBuddy(edit);
        if (hint) {
            edit->setToolTip(QString::fromUtf8(hint));
            caption->setToolTip(edit->toolTip());
        }
        grid->addWidget(caption, row, col);
        grid->addWidget(edit, row, col + 1);
        order << edit;
        return edit;
    };
    grid->addWidget(new QLabel(cable ? QStringLiteral("Протокол измерения коэффициента "
                                                      "затухания кабеля №")
                                     : QStringLiteral("Протокол измерения параметров усилителей №"),
                               page),
                    0, 0);
    auto *number = new QLineEdit(page);
    number->setObjectName(editName("DOC_NO"));
    // Accepts up to nine digits, including an empty text.
    number->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), number));
    BindLineEdit(number, protocols, QStringLiteral("DOC_NO"));
    grid->addWidget(number, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("от"), page), 0, 2);
    auto *date = new QDateEdit(page);
    date->setObjectName(QStringLiteral("deDocDate"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Together with the special value text, a date at this minimum is shown blank rather than as
    // 30/12/1899.
    date->setMinimumDate(QDate(1899, 12, 30));
    date->setSpecialValueText(QStringLiteral(" "));
    BindDateEdit(date, protocols, QStringLiteral("DOC_DATE"));
    grid->addWidget(date, 0, 3);
    // The number and date come first in the Enter order. The read-only mark is not added to it.
    order << number << date;
    auto *mark = new QLineEdit(page);
    mark->setObjectName(editName("RO_WAREFULLNAME"));
    mark->setReadOnly(true);
    BindLineEdit(mark, protocols, QStringLiteral("RO_WAREFULLNAME"));
    grid->addWidget(new QLabel(QStringLiteral("Марка"), page), 1, 0);
    // The mark spans columns 1 to 3 of the row.
    grid->addWidget(mark, 1, 1, 1, 3); // the whole name
    // Instrument and temperature, then the fields of the kind, two to a row.
    QList<PageField> fields = {{"Изм. прибор", "MEASURINGDEVICE", nullptr, false},
                               {"Температура воздуха", "AIRTEMPERATURE", nullptr, true}};
    if (cable)
        fields.append(QList<PageField>(std::begin(CableFields), std::end(CableFields)));
    else
        fields.append(QList<PageField>(std::begin(AmplifierFields), std::end(AmplifierFields)));
    // Field i goes to row 2 + i/2 and column (i%2)*2. For example, i = 3 lands in row 3, column 2.
    // The 8 cable fields fill rows 2–5; the 7 amplifier fields also reach row 5, with only the
    // left half of that row used.
    for (int i = 0; i < fields.size(); ++i) {
        const PageField &f = fields[i];
        line(f.field, 2 + i / 2, (i % 2) * 2, f.label, f.hint, f.number);
    }
    // This is the first row after the fields. For the cable, 2 + (8+1)/2 = 6; for the amplifier, 2
    // + (7+1)/2 = 6.
    const int row = 2 + int(fields.size() + 1) / 2;
    auto *person = new QComboBox(page);
    person->setObjectName(QStringLiteral("cbxPerson"));
    // The combo stores PERSON_ID in the protocol and lists PERSNAME from the personnel dataset.
    BindLookupCombo(person, protocols, QStringLiteral("PERSON_ID"), m_data->cdsPersonnel(),
                    QStringLiteral("PERSON_ID"), QStringLiteral("PERSNAME"));
    grid->addWidget(new QLabel(QStringLiteral("Измерение произвел"), page), row, 0);
    grid->addWidget(person, row, 1);
    order << person;
    // The conclusion shares the person's row in columns 2–3, and it is last in the Enter order.
    line("COMMISIONDECISION", row, 2, "Заключение", nullptr, false);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Enter follows order: number, date, the fields in layout order, the person and the
    // conclusion.
    new TEnterToTab(order, page);
    return page;
}

void TfrmInQualityCtrl::setRowColumns(int kind)
{
    TColumnEh number =
        kind == QualityKind::Cable ? column("C_Item_No", "№ п.п.") : column("C_SItem_No", "№ п.п.");
    QList<TColumnEh> columns = {number};
    if (kind == QualityKind::Cable) {
        columns << column("PARAM1", "Длина, м.") << column("PARAM2", "Затухание, дБ.")
                << column("PARAM3", "Коэф. затухания дБ/м.");
    } else {
        columns << column("PARAM1", "№ ТВ канала") << column("PARAM2", "Уровень вх. сигнала")
                << column("PARAM3", "Уровень вых сигнала дБ/мкВ")
                << column("PARAM4", "Коэф. усиления") << column("PARAM5", "Неравном. АЧХ, дБ.");
    }
    columns << column("NOTICE", "Примечание");
    columns[0].ReadOnly = true;
    m_grid->setColumns(columns);
}

bool TfrmInQualityCtrl::Execute(const QualityItem &item)
{
    // For any other kind, false is returned without opening anything.
    if (item.kind != QualityKind::Cable && item.kind != QualityKind::Amplifier)
        return false;
    m_pages->setCurrentWidget(item.kind == QualityKind::Cable ? m_cablePage : m_amplifierPage);
    setRowColumns(item.kind);
    if (!m_data->OpenForItem(item)) {
        // If opening fails, everything is closed, including what opened partly.
        m_data->CloseAll();
        return false;
    }
    // true means the window was shown; it does not depend on how the window was closed.
    Prompts::current().execDialog(this);
    return true;
}

QWidget *TfrmInQualityCtrl::currentPage() const
{
    return m_pages->currentWidget();
}

QAction *TfrmInQualityCtrl::windowAction(const QString &name) const
{
    // Looks up an action by object name, such as "actGenerateTests", "actPreview", "actDesign" or
    // "actClose".
    return findChild<QAction *>(name);
}

void TfrmInQualityCtrl::GenerateTests()
{
    // The signal is emitted so that text still in the bound editors reaches the protocol record
    // before the tests are generated from it.
    Q_EMIT m_data->cdsInQualityCtrl()->updateRecord();
    m_data->GenerateTests();
}

void TfrmInQualityCtrl::PreviewQualityControl()
{
    Q_EMIT m_data->cdsInQualityCtrl()->updateRecord();
    // The report reads the stored rows, so both datasets are posted first. If either post fails,
    // the preview is not shown.
    for (TKV_ClientDataSet *ds : {m_data->cdsInQualityCtrl(), m_data->cdsInQ_Ctrl_Item()}) {
        if (IsEditing(ds) && !ds->Post())
            return;
    }
    TKV_Report report;
    if (PrepareQualityReport(report, *m_data))
        TfrmReportPreview::ShowReport(report, KvPreviewMode::Modal, this);
}

void TfrmInQualityCtrl::DesignQualityControl()
{
    // Unlike the preview, the designer does not post pending edits first.
    TKV_Report report;
    if (PrepareQualityReport(report, *m_data))
        TfrmReportDesigner::Design(report, this);
}

void TfrmInQualityCtrl::done(int result)
{
    // Both datasets are updated from their editors before CloseAll.
    Q_EMIT m_data->cdsInQualityCtrl()->updateRecord();
    Q_EMIT m_data->cdsInQ_Ctrl_Item()->updateRecord();
    m_data->CloseAll();
    TfrmKvModal::done(result);
}

bool PrepareQualityReport(TKV_Report &report, TdmInQualityCtrl &data)
{
    // The template is loaded from ReportFormsPath plus the kind's file. If it fails to load,
    // nothing is attached.
    if (!report.LoadFromFile(ReportFormsPath + templateFor(data.item().kind)))
        return false;
    // The protocol contributes only its current row, while every item row is passed.
    report.addDataSet(QStringLiteral("frDsInQualityCtrl"), data.cdsInQualityCtrl(),
                      KvReportRange::CurrentRow);
    report.addDataSet(QStringLiteral("frDsInQ_Ctrl_Item"), data.cdsInQ_Ctrl_Item());
    return true;
}

bool OpenQualityControl(KvSession &session, const QVariant &itemId, QWidget *parent)
{
    QualityItem item;
    QString error;
    // The error text is not used, and a failed read simply returns false.
    if (!ReadQualityItem(session, itemId, item, &error))
        return false;
    TfrmInQualityCtrl window(session, parent);
    return window.Execute(item);
}

bool PreviewItemQualityControl(KvSession &session, const QVariant &itemId, QWidget *parent)
{
    QualityItem item;
    if (!ReadQualityItem(session, itemId, item))
        return false;
    // The data module lives on the stack, so the report is built without the window. The result is
    // false when the item does not open, the template does not load, or the preview does not show.
    TdmInQualityCtrl data(session);
    if (!data.OpenForItem(item))
        return false;
    TKV_Report report;
    const bool shown = PrepareQualityReport(report, data) &&
                       TfrmReportPreview::ShowReport(report, KvPreviewMode::Modal, parent);
    data.CloseAll();
    return shown;
}
