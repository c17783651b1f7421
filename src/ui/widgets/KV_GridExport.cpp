/*
 * Builds a spreadsheet description from a grid or tree list, in on-screen column order and without
 * hidden columns, and hands it to the XLSX or CSV writer. It also adds the two export commands to
 * views and keeps them in the views' context menus. Row values come from a closure that holds
 * shared pointers to its column sources, so the table stays usable after the builder returns.
 * ExportList asks for a file name; ExportListToFile builds the table, shows the wait window for
 * long lists and reports writer errors. Export actions carry a property mark, so menu code can
 * find them, skip them or add them again.
 */
#include "KV_GridExport.h"

#include "KV_BusyCursor.h"
#include "KV_ClientDataSet.h"
#include "KV_CsvWriter.h"
#include "KV_DBGridEh.h"
#include "KV_DBTreeList.h"
#include "KV_DataSetModel.h"
#include "KV_FileDialog.h"
#include "KV_GridGroupModel.h"
#include "KV_LIB.h"
#include "KV_PickListDelegate.h"
#include "KV_Prompts.h"
#include "KV_XlsxWriter.h"
#include "frmuWait.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QStandardPaths>

#include <memory>

namespace {

const QString XlsxAction = QStringLiteral("actExportExcel");
const QString CsvAction = QStringLiteral("actExportCsv");
// ExportMark tags the export actions and SeparatorMark tags the separator before them.
// AddExportCommands uses both to remove earlier copies before adding the commands again.
const char *const ExportMark = "kvExportCommand";
const char *const SeparatorMark = "kvExportSeparator";
// Lists this long show the busy window with progress and a stop button.
constexpr int LongList = 5000;

// Decimals and grouping of a number format of the program ("### ### ##0.###": grouped, up
// to three decimals). Decimals the format shows only when significant are shown at least
// to the kopeck, as money is read: "##0.##" always shows two.
void numberLayout(const QString &format, KvExportColumn &column)
{
    // Only the part before the first ';' is read, which is the format for positive numbers.
    const QString first = format.section(QLatin1Char(';'), 0, 0);
    const int point = first.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? first : first.left(point);
    // Thousands are grouped when the integer part contains a space or a comma.
    column.grouped = whole.contains(QLatin1Char(' ')) || whole.contains(QLatin1Char(','));
    int fixed = 0;
    int optional = 0;
    // Counts the '0' and '#' characters right after the point and stops at the first other
    // character. With no point, the loop never runs, so there are no decimals.
    for (int i = point + 1; point >= 0 && i < first.size(); ++i) {
        if (first.at(i) == QLatin1Char('0'))
            ++fixed;
        else if (first.at(i) == QLatin1Char('#'))
            ++optional;
        else
            break;
    }
    column.maxDecimals = fixed + optional;
    // Example: "0.0#" gives fixed 1 and optional 1, so decimals = max(1, min(2, 2)) = 2 and
    // maxDecimals = 2. "0.####" gives decimals = max(0, min(4, 2)) = 2 and maxDecimals = 4.
    // "0.000" gives 3 and 3.
    column.decimals = optional > 0 ? qMax(fixed, qMin(fixed + optional, 2)) : fixed;
}

// A column of a field's values under the title caption ("Товар|Цена" for two levels).
KvExportColumn fieldColumn(const KvField *field, const QString &caption, int widthPixels,
                           bool pickList)
{
    KvExportColumn column;
    const auto [upper, lower] = TKV_GridTitle::splitCaption(caption);
    column.upper = upper;
    column.lower = lower;
    // The width in characters is pixels / 7, limited to 4..80: 100 px gives 14 and 20 px gives 4.
    column.widthChars = qBound(4, widthPixels / 7, 80);
    // A column without a field, or with a pick list, stays Text and exports the text the grid
    // shows.
    if (!field || pickList)
        return column;
    switch (field->DataType()) {
    case KvFieldType::Integer:
        column.kind = KvExportKind::Integer;
        // Integers have no decimals by default; a display format can still set grouping and
        // decimals.
        column.decimals = column.maxDecimals = 0;
        if (!field->DisplayFormat.isEmpty())
            numberLayout(field->DisplayFormat, column);
        break;
    case KvFieldType::Decimal:
        column.kind = KvExportKind::Decimal;
        if (!field->DisplayFormat.isEmpty())
            numberLayout(field->DisplayFormat, column);
        break;
    case KvFieldType::Date:
        column.kind = KvExportKind::Date;
        // As the field shows a date without a format of its own.
        column.dateFormat = field->DisplayFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy")
                                                           : field->DisplayFormat;
        break;
    case KvFieldType::DateTime:
        column.kind = KvExportKind::DateTime;
        column.dateFormat = field->DisplayFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm:ss")
                                                           : field->DisplayFormat;
        break;
    default:
        break;
    }
    return column;
}

// A value of a row as the writers take it: numbers exact, dates as dates, the rest as the
// grid shows it.
QVariant exportValue(const KvField *field, const KvExportColumn &column,
                     const TPickListDelegate *pick, int row)
{
    const QVariant v = field->valueAt(row);
    // Null and invalid values both become an empty cell.
    if (v.isNull() || !v.isValid())
        return {};
    // A pick-list key is replaced by the text the delegate shows for it, whatever the column kind.
    if (pick)
        return pick->textForKey(v);
    switch (column.kind) {
    case KvExportKind::Integer:
        return QVariant::fromValue(qint64(v.toLongLong()));
    case KvExportKind::Decimal:
        return QVariant::fromValue(DecimalFromVariant(v));
    case KvExportKind::Date:
        // A date column holding a date-time keeps only the date part.
        return v.typeId() == QMetaType::QDateTime ? QVariant(v.toDateTime().date())
                                                  : QVariant(v.toDate());
    case KvExportKind::DateTime:
        return v.toDateTime();
    case KvExportKind::Text:
        break;
    }
    // Text columns, and any kind not handled above, get the field's formatted text.
    return field->formatValue(v);
}

// The title of the window the view is in (its sheet's and file's name).
QString windowTitleOf(const QWidget *w)
{
    // Walks up the parents to the first non-empty title; when there is none, the fixed default is
    // used.
    for (; w; w = w->parentWidget())
        if (!w->windowTitle().isEmpty())
            return w->windowTitle();
    return QStringLiteral("Список");
}

// Shows the view's context menu when its own way of showing one would leave the export
// commands out: the menu of the view's actions (export last), or the commands alone.
class TExportMenuFilter : public QObject
{
public:
    explicit TExportMenuFilter(QAbstractItemView *view)
        : QObject(view)
        , m_view(view)
    {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Every other event passes through untouched.
        if (event->type() != QEvent::ContextMenu)
            return false;
        const Qt::ContextMenuPolicy policy = m_view->contextMenuPolicy();
        // Only views whose policy is the default or the actions menu are taken over; a custom menu
        // or no menu keeps its own behaviour.
        if (policy != Qt::ActionsContextMenu && policy != Qt::DefaultContextMenu)
            return false;
        QMenu menu(m_view);
        // Export actions are left out here because AddExportCommands appends them at the end after
        // a separator.
        for (QAction *a : m_view->actions())
            if (!a->property(ExportMark).toBool())
                menu.addAction(a);
        AddExportCommands(&menu, m_view);
        menu.exec(static_cast<QContextMenuEvent *>(event)->globalPos());
        // Returning true consumes the event, so the view does not show a second menu.
        return true;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

KvExportTable GridExportTable(const TKV_DBGridEh *grid)
{
    KvExportTable table;
    table.title = windowTitleOf(grid);
    TKV_ClientDataSet *ds = grid->DataSet();
    TKV_DataSetModel *model = grid->dataModel();
    const TKV_GridTitle *title = grid->Title();
    struct Source
    {
        const KvField *field;
        const TPickListDelegate *pick;
        int gridColumn;
    };
    auto sources = std::make_shared<QList<Source>>();
    // Each visual position v is mapped to a logical column. Hidden or out-of-range sections are
    // skipped, so table.columns and sources stay aligned index for index.
    for (int v = 0; v < title->count(); ++v) {
        const int c = title->logicalIndex(v);
        if (c < 0 || c >= grid->Columns().size() || title->isSectionHidden(c))
            continue;
        const KvField *field = model->fieldAt(c);
        // pick is non-null only when the column's delegate is a TPickListDelegate; its values are
        // then exported as the shown text.
        const auto *pick = qobject_cast<const TPickListDelegate *>(grid->itemDelegateForColumn(c));
        table.columns << fieldColumn(field, title->caption(c), title->sectionSize(c), pick);
        sources->append({field, pick, c});
    }
    // With no dataset, or an inactive one, the table has only columns: rowCount is 0, there is no
    // row function and there are no totals.
    if (!ds || !ds->Active())
        return table;

    // Every group open: a model of the same groups over the same rows, the grid's own
    // untouched.
    std::shared_ptr<TKV_GridGroupModel> groups;
    const QList<int> groupColumns = grid->groupModel()->groupColumns();
    if (!groupColumns.isEmpty()) {
        QStringList captions;
        for (int c : groupColumns)
            captions << title->caption(c).replace(QLatin1Char('|'), QLatin1Char(' '));
        groups = std::make_shared<TKV_GridGroupModel>();
        groups->setGroupCaptions(captions);
        groups->setSourceModel(model);
        groups->setGroupColumns(groupColumns);
    }
    // When rows are grouped, the count includes the group rows as well as the data rows.
    table.rowCount = groups ? groups->rowCount() : ds->RecordCount();
    const QList<KvExportColumn> columns = table.columns;
    const int depth = int(groupColumns.size());
    // Everything the closure uses is captured by value or by shared pointer, but the field and
    // delegate pointers in sources must stay valid for as long as rows are read.
    table.row = [sources, groups, columns, depth](int r, KvExportRow &out) {
        int row = r;
        if (groups) {
            // A group row carries only its level and caption, with no values; its outline equals
            // its level.
            if (groups->isGroupRow(r)) {
                out.level = groups->groupLevel(r);
                out.outline = out.level;
                out.caption = groups->data(groups->index(r, 0),
                                           TKV_GridGroupModel::GroupCaptionRole)
                                  .toString();
                return;
            }
            row = groups->mapRowToSource(r);
            // Data rows sit one step below the deepest group: with two grouping columns, their
            // outline is 2.
            out.outline = depth;
        }
        // Values are appended, so out must arrive with an empty values list.
        out.values.reserve(sources->size());
        for (int i = 0; i < sources->size(); ++i) {
            const Source &s = sources->at(i);
            out.values << (s.field ? exportValue(s.field, columns.at(i), s.pick, row) : QVariant());
        }
    };

    if (grid->FooterVisible()) {
        bool any = false;
        QVariantList totals;
        for (const Source &s : std::as_const(*sources)) {
            const TColumnEh &col = grid->Columns().at(s.gridColumn);
            QVariant total;
            // Count uses the dataset's record count, not the number of rows in the group model.
            if (col.Footer == fvtCount) {
                total = QVariant::fromValue(qint64(ds->RecordCount()));
            } else if (col.Footer == fvtSum) {
                const QVariant sum = ds->Aggregate(QStringLiteral("SUM"), col.FieldName);
                // A SUM that returns null, for example over no rows, is exported as 0.
                total = QVariant::fromValue(sum.isNull() ? KvDecimal(0) : DecimalFromVariant(sum));
            }
            // A total row is set only when at least one column has a count or a sum; otherwise
            // totals stays empty and the writers add no total row.
            any = any || total.isValid();
            totals << total;
        }
        if (any)
            table.totals = totals;
    }
    return table;
}

KvExportTable TreeExportTable(const TKV_DBTreeList *tree)
{
    KvExportTable table;
    table.title = windowTitleOf(tree);
    const TKV_DataSetTreeModel *model = tree->treeModel();
    const QHeaderView *header = tree->header();
    auto fields = std::make_shared<QList<const KvField *>>();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        // Unlike the grid, the tree has no check of the column index against a column list.
        if (c < 0 || header->isSectionHidden(c))
            continue;
        fields->append(model->fieldAt(c));
        table.columns << fieldColumn(fields->constLast(),
                                     model->headerData(c, Qt::Horizontal).toString(),
                                     header->sectionSize(c), false);
    }
    // The nodes depth first, as the tree shows them opened.
    auto nodes = std::make_shared<std::vector<std::pair<int, int>>>(); // dataset row, depth
    // The lambda captures by reference; this is safe only because it runs at once below and is
    // never stored in the table.
    const std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent,
                                                                   int depth) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex node = model->index(r, 0, parent);
            // Each node records its dataset row and its depth, where top-level nodes have depth 0.
            nodes->emplace_back(model->rowOf(node), depth);
            walk(node, depth + 1);
        }
    };
    walk({}, 0);
    // Every node is included, whether or not the tree has it expanded.
    table.rowCount = int(nodes->size());
    const QList<KvExportColumn> columns = table.columns;
    table.row = [fields, nodes, columns](int r, KvExportRow &out) {
        // Tree rows are never group rows, so level stays -1 and outline is the node's depth.
        const auto [row, depth] = nodes->at(size_t(r));
        out.outline = depth;
        for (int i = 0; i < fields->size(); ++i)
            out.values << (fields->at(i) ? exportValue(fields->at(i), columns.at(i), nullptr, row)
                                         : QVariant());
    };
    return table;
}

bool ExportListToFile(const QAbstractItemView *view, KvExportFormat format,
                      const QString &fileName)
{
    // The busy cursor stays until the function returns, including during the writer's work.
    KvBusyCursor busy;
    KvExportTable table;
    // A view that is neither a grid nor a tree gives an empty table, and the writer is still
    // called.
    if (const auto *grid = qobject_cast<const TKV_DBGridEh *>(view))
        table = GridExportTable(grid);
    else if (const auto *tree = qobject_cast<const TKV_DBTreeList *>(view))
        table = TreeExportTable(tree);
    // The wait window appears only for lists of LongList rows or more, and only when a shared wait
    // window exists.
    const bool showWait = table.rowCount >= LongList && TfrmWait::shared();
    if (showWait) {
        Wait::Reset();
        Wait::SetCaption(QStringLiteral("Экспорт списка"));
        Wait::SetMessage(QStringLiteral("Выгрузка строк в файл ") +
                         QDir::toNativeSeparators(fileName));
        Wait::SetProgressMax(table.rowCount);
        Wait::SetStopEnabled(true);
        Wait::ShowWait();
    }
    // Without the wait window, writing always continues. With it, each call moves the progress bar
    // and returns false once stop is pressed.
    const KvExportProgress progress = [showWait](int done) {
        if (!showWait)
            return true;
        Wait::SetProgressPosition(done);
        return !Wait::StopRequested();
    };
    QString error;
    // Any format other than Xlsx is written as CSV.
    const bool written = format == KvExportFormat::Xlsx
                             ? WriteXlsx(fileName, table, progress, &error)
                             : WriteCsv(fileName, table, progress, &error);
    if (showWait)
        Wait::HideWait();
    // A failure that leaves the error text empty is not shown to the user.
    if (!written && !error.isEmpty())
        ShowError(error);
    return written;
}

bool ExportList(const QAbstractItemView *view, KvExportFormat format)
{
    // This static value is shared by every view for the life of the program.
    static QString lastFolder; // the folder chosen last, offered again
    const bool xlsx = format == KvExportFormat::Xlsx;
    QFileDialog dialog(const_cast<QAbstractItemView *>(view),
                       xlsx ? QStringLiteral("Экспорт в Excel") : QStringLiteral("Экспорт в CSV"),
                       lastFolder.isEmpty()
                           ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                           : lastFolder,
                       xlsx ? QStringLiteral("Книга Excel (*.xlsx)")
                            : QStringLiteral("Текст CSV (*.csv)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    UseRussianFileDialog(dialog);
    QString name = windowTitleOf(view);
    // Characters not allowed in Windows file names are replaced, so a title "Цены 1/2" suggests
    // "Цены 1_2".
    for (QChar &ch : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(ch))
            ch = QLatin1Char('_');
    dialog.selectFile(name + (xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv")));
    // A cancelled dialog, or one with nothing selected, returns false and writes nothing.
    if (Prompts::current().execDialog(&dialog) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return false;
    const QString fileName = dialog.selectedFiles().constFirst();
    // The folder is remembered as soon as the dialog is accepted, even if writing fails
    // afterwards.
    lastFolder = QFileInfo(fileName).absolutePath();
    return ExportListToFile(view, format, fileName);
}

void InstallExportCommands(QAbstractItemView *view)
{
    const auto make = [view](const QString &name, const QString &text, const QKeySequence &key,
                             KvExportFormat format) {
        auto *a = new QAction(text, view);
        a->setObjectName(name);
        a->setShortcut(key);
        // The shortcut works while focus is in the view or any of its children, such as the
        // viewport or an open editor.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setProperty(ExportMark, true);
        // The view is the connection's context object, so the connection ends when the view is
        // destroyed.
        QObject::connect(a, &QAction::triggered, view, [view, format] { ExportList(view, format); });
        view->addAction(a);
    };
    make(XlsxAction, QStringLiteral("Экспорт в Excel..."),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), KvExportFormat::Xlsx);
    make(CsvAction, QStringLiteral("Экспорт в CSV..."),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), KvExportFormat::Csv);
    // The filter is parented to the view and is deleted with it. It watches the viewport as well,
    // because mouse context-menu events go to an item view's viewport.
    auto *filter = new TExportMenuFilter(view);
    view->installEventFilter(filter);
    view->viewport()->installEventFilter(filter);
}

QList<QAction *> ExportCommands(const QWidget *view)
{
    QList<QAction *> commands;
    // A null view gives an empty list.
    if (!view)
        return commands;
    for (QAction *a : view->actions())
        if (a->property(ExportMark).toBool())
            commands << a;
    return commands;
}

void AddExportCommands(QMenu *menu, const QWidget *view)
{
    const QList<QAction *> commands = ExportCommands(view);
    // Earlier export actions and their marked separator are removed first, so calling this again
    // on the same menu adds no duplicates.
    for (QAction *a : menu->actions())
        if (a->property(ExportMark).toBool() || a->property(SeparatorMark).toBool())
            menu->removeAction(a);
    if (commands.isEmpty())
        return;
    // The separator is added only when the menu already has other items.
    if (!menu->isEmpty())
        menu->addSeparator()->setProperty(SeparatorMark, true);
    menu->addActions(commands);
}
