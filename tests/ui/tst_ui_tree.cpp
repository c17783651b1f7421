// The tree over a parent-keyed dataset: its shape (roots, children in the list's order,
// missing parents, cycles), moves to a new parent and the refusal of a node's own subtree,
// drops through the drag format, the view following the dataset (expanded parents, kept
// expansion), notes under the nodes and the search box.

#include "KV_DBTreeList.h"
#include "KV_DataSetTreeModel.h"
#include "KV_MemDataSet.h"
#include "uTreePage.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <memory>

namespace {

// The same names are passed to makeList and to setDataSet as the key and parent fields, so each
// test's tree reads the columns the list was built with.
const QString Key = QStringLiteral("ID");
const QString Parent = QStringLiteral("PARENT_ID");
const QString Name = QStringLiteral("NAME");
const QString Note = QStringLiteral("NOTE");

// Rows "id:parent:name" (parent empty for none), ordered by name.
std::unique_ptr<TKV_MemDataSet> makeList(const QStringList &rows)
{
    // Returns nullptr if the set cannot be created; every caller checks the result with QVERIFY.
    auto list = std::make_unique<TKV_MemDataSet>();
    list->AddField(Key, KvFieldType::Integer);
    list->AddField(Parent, KvFieldType::Integer);
    list->AddField(Name, KvFieldType::String, 30);
    list->AddField(Note, KvFieldType::String, 60);
    if (!list->CreateDataSet())
        return nullptr;
    for (const QString &row : rows) {
        // For example "1::Жилые:дома и общежития" gives key 1, no parent, name "Жилые" and a note.
        // Each row needs at least three parts, because p[1] and p[2] are read without a check.
        const QStringList p = row.split(QLatin1Char(':'));
        list->Append();
        list->FieldByName(Key)->setValue(p[0].toLongLong());
        // An empty parent leaves PARENT_ID null, which makes the row a root.
        if (!p[1].isEmpty())
            list->FieldByName(Parent)->setValue(p[1].toLongLong());
        list->FieldByName(Name)->setValue(p[2]);
        if (p.size() > 3)
            list->FieldByName(Note)->setValue(p[3]);
        list->Post();
    }
    // Sorting by name is what gives siblings their order in the tree: "Девятиэтажные" comes before
    // "Пятиэтажные" although it was added later.
    list->setIndexFieldNames(Name);
    list->First();
    return list;
}

// The tree as text: "A(B,C),D".
QString outline(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    // Recurses depth first over column 0: children go in parentheses after their node and siblings
    // are separated by commas. A model without rows gives an empty string.
    QStringList parts;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex node = model.index(r, 0, parent);
        QString text = node.data().toString();
        if (model.rowCount(node) > 0)
            text += QLatin1Char('(') + outline(model, node) + QLatin1Char(')');
        parts << text;
    }
    return parts.join(QLatin1Char(','));
}

// A group tree of two levels and a third level under "Жилые": 1 Жилые > 2 Пятиэтажные > 5
// Подвалы, 3 Девятиэтажные; 4 Магистрали.
const QStringList Groups = {"1::Жилые:дома и общежития", "2:1:Пятиэтажные", "3:1:Девятиэтажные",
                            "4::Магистрали", "5:2:Подвалы"};

} // namespace

class TstUiTree : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shape_data();
    void shape();
    void moves_data();
    void moves();
    void dropsThroughTheDragFormat();
    void viewFollowsTheList();
    void insertedRowAndEditor();
    void notesUnderNodes();
    void searchBox();
    void columnsFitEveryNodeThenKeepTheUsersWidth();
};

void TstUiTree::shape_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("expected");
    QTest::newRow("levels, siblings by name")
        << Groups << QStringLiteral("Жилые(Девятиэтажные,Пятиэтажные(Подвалы)),Магистрали");
    // Parent 9 is not in the list, so row 2 becomes a root. Roots are also sorted by name, so "А"
    // comes before "Б".
    QTest::newRow("missing parent is a root")
        << QStringList{"1::Б", "2:9:А"} << QStringLiteral("А,Б");
    // A row that names itself as parent is a root, and row 2 still hangs under it.
    QTest::newRow("own parent is a root")
        << QStringList{"1:1:А", "2:1:Б"} << QStringLiteral("А(Б)");
    // Rows 1 and 2 point at each other. The expected outline puts "Б" at the top with "А" and "В"
    // under it.
    QTest::newRow("a closed chain hangs from one of its rows")
        << QStringList{"1:2:А", "2:1:Б", "3:2:В"} << QStringLiteral("Б(А,В)");
    QTest::newRow("empty") << QStringList{} << QString();
}

void TstUiTree::shape()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, expected);
    auto list = makeList(rows);
    QVERIFY(list);
    TKV_DataSetTreeModel model;
    model.setDataSet(list.get(), Key, Parent);
    // Only the field and the title are given here. The title is what headerData returns for column
    // 0.
    model.setColumns({{Name, QStringLiteral("Наименование"), {}, 0}});
    QCOMPARE(outline(model), expected);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
}

void TstUiTree::moves_data()
{
    QTest::addColumn<int>("node");
    // A null QVariant as the new parent means moving the node to the top level.
    QTest::addColumn<QVariant>("newParent");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("after");
    const QString before = QStringLiteral("Жилые(Девятиэтажные,Пятиэтажные(Подвалы)),Магистрали");
    QTest::newRow("onto another node")
        << 2 << QVariant(4) << false << true
        << QStringLiteral("Жилые(Девятиэтажные),Магистрали(Пятиэтажные(Подвалы))");
    QTest::newRow("to the top") << 5 << QVariant() << false << true
                                << QStringLiteral("Жилые(Девятиэтажные,Пятиэтажные),Магистрали,"
                                                  "Подвалы");
    // Moving a node onto the parent it already has is allowed, and the outline stays the same.
    QTest::newRow("onto its parent (nothing changes)")
        << 2 << QVariant(1) << false << true << before;
    QTest::newRow("onto itself") << 2 << QVariant(2) << false << false << before;
    // Keys 2 and 5 lie below key 1, so moving 1 onto either would make a loop; both are refused,
    // like a parent key that is not in the list.
    QTest::newRow("onto its child") << 1 << QVariant(2) << false << false << before;
    QTest::newRow("onto its grandchild") << 1 << QVariant(5) << false << false << before;
    QTest::newRow("onto a node not listed") << 2 << QVariant(99) << false << false << before;
    QTest::newRow("read-only list") << 2 << QVariant(4) << true << false << before;
}

void TstUiTree::moves()
{
    QFETCH(int, node);
    QFETCH(QVariant, newParent);
    QFETCH(bool, readOnly);
    QFETCH(bool, allowed);
    QFETCH(QString, after);
    auto list = makeList(Groups);
    QVERIFY(list);
    list->setReadOnly(readOnly);
    TKV_DataSetTreeModel model;
    model.setDataSet(list.get(), Key, Parent);
    model.setColumns({{Name, {}, {}, 0}});
    // The check and the move have to agree: moveNode returns true only where canMove did.
    QCOMPARE(model.canMove(node, newParent), allowed);
    QCOMPARE(model.moveNode(node, newParent), allowed);
    QCOMPARE(outline(model), after);
    // Whether the move happened or was refused, the list ends in browse state.
    QCOMPARE(list->State(), KvDataSetState::Browse);
    // The window's own rule has the last word.
    model.acceptMove = [](const QVariant &, const QVariant &) { return false; };
    QVERIFY(!model.canMove(3, QVariant(4)));
}

void TstUiTree::dropsThroughTheDragFormat()
{
    auto list = makeList(Groups);
    QVERIFY(list);
    TKV_DataSetTreeModel model;
    model.setDataSet(list.get(), Key, Parent);
    model.setColumns({{Name, {}, {}, 0}});
    const QModelIndex dwellings = model.indexOfKey(1);
    const QModelIndex cellars = model.indexOfKey(5);
    const QModelIndex mains = model.indexOfKey(4);
    // Depth counts from 0 at the roots: key 1 is at 0, key 2 at 1 and key 5 at 2. The same chain
    // makes 1 an ancestor of 5.
    QCOMPARE(model.depth(cellars), 2);
    QVERIFY(model.isAncestor(1, 5));
    // Without dragging allowed nothing is dropped.
    std::unique_ptr<QMimeData> drag(model.mimeData({dwellings}));
    QVERIFY(drag);
    QVERIFY(!(model.flags(dwellings) & Qt::ItemIsDragEnabled));
    QVERIFY(!model.canDropMimeData(drag.get(), Qt::MoveAction, -1, -1, mains));
    model.setDragMoves(true);
    QVERIFY(model.flags(dwellings) & Qt::ItemIsDragEnabled);
    // The invalid root index accepts drops, which lets a node be dropped onto empty space below.
    QVERIFY(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
    // Dropping "Жилые" onto "Подвалы", its grandchild, is refused both by the check and by the
    // drop.
    QVERIFY(!model.canDropMimeData(drag.get(), Qt::MoveAction, -1, -1, cellars));
    QVERIFY(!model.dropMimeData(drag.get(), Qt::MoveAction, -1, -1, cellars));
    // Only move actions are accepted; a copy onto a valid target is refused.
    QVERIFY(!model.canDropMimeData(drag.get(), Qt::CopyAction, -1, -1, mains));
    QVERIFY(model.dropMimeData(drag.get(), Qt::MoveAction, -1, -1, mains));
    QCOMPARE(outline(model),
             QStringLiteral("Магистрали(Жилые(Девятиэтажные,Пятиэтажные(Подвалы)))"));
    // The drop is written to the list: row 1's PARENT_ID now holds 4.
    QCOMPARE(list->Lookup(Key, 1, Parent).toLongLong(), 4);
    // Onto no node: a root again.
    std::unique_ptr<QMimeData> back(model.mimeData({model.indexOfKey(1)}));
    // An invalid target index makes the node a root again, so its PARENT_ID becomes null.
    QVERIFY(model.dropMimeData(back.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    QVERIFY(list->Lookup(Key, 1, Parent).isNull());
}

void TstUiTree::viewFollowsTheList()
{
    auto list = makeList(Groups);
    QVERIFY(list);
    TKV_DBTreeList tree;
    tree.setDataSet(list.get(), Key, Parent);
    tree.setColumns({{Name, {}, {}, 0}});
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    TKV_DataSetTreeModel *model = tree.treeModel();
    // The list moves: the tree shows the row, its parents expanded.
    QVERIFY(list->Locate(Key, 5));
    QCOMPARE(tree.currentIndex(), model->indexOfKey(5));
    QVERIFY(tree.isExpanded(model->indexOfKey(1)));
    QVERIFY(tree.isExpanded(model->indexOfKey(2)));
    // The tree moves: so does the list.
    tree.setCurrentIndex(model->indexOfKey(4));
    QCOMPARE(list->FieldValue(Key).toInt(), 4);
    // A rename moves the row to the end of the list (a reset of the tree): expansion and the
    // current node stay with their rows.
    QVERIFY(list->Locate(Key, 3));
    QVERIFY(list->Edit());
    // "Ясельные" sorts after "Пятиэтажные", so row 3 moves from first to last child of "Жилые".
    list->FieldByName(Name)->setValue(QStringLiteral("Ясельные"));
    QVERIFY(list->Post());
    QCOMPARE(outline(*model), QStringLiteral("Жилые(Пятиэтажные(Подвалы),Ясельные),Магистрали"));
    QVERIFY(tree.isExpanded(model->indexOfKey(1)));
    QVERIFY(tree.isExpanded(model->indexOfKey(2)));
    // Row 3 is still current after the reset because the list's cursor stayed on it.
    QCOMPARE(tree.currentIndex(), model->indexOfKey(3));
    tree.collapseAll();
    QVERIFY(!tree.isExpanded(model->indexOfKey(1)));
}

// A collapsed node counts with its indent; the user's width stays over a reset of the tree
// and goes to the next tree through the layout lines.
void TstUiTree::columnsFitEveryNodeThenKeepTheUsersWidth()
{
    // This row is at depth 2 under two collapsed ancestors.
    const QString deep = QStringLiteral("ПОДВАЛЫ ЖИЛЫХ ДОМОВ СЕКЦИИ ЩЖ");
    auto list = makeList({"1::Жилые", "2:1:Пятиэтажные", "5:2:" + deep});
    QVERIFY(list);
    TKV_DBTreeList tree;
    tree.setColumns({{Name, {}, {}, 0}, {Note, {}, {}, 0}});
    tree.setDataSet(list.get(), Key, Parent);
    QVERIFY(!tree.isExpanded(tree.treeModel()->indexOfKey(1)));
    // The width must be larger than three indentation steps plus the text's advance, so the hidden
    // deepest row is measured with its indent.
    QVERIFY2(tree.columnWidth(0) > 3 * tree.indentation() + tree.fontMetrics().horizontalAdvance(deep),
             qPrintable(QString::number(tree.columnWidth(0))));

    // The user's width of 77 must survive the reset caused by re-sorting the list by key.
    tree.header()->resizeSection(0, 77);
    list->setIndexFieldNames(Key);
    QCOMPARE(tree.columnWidth(0), 77);

    TKV_DBTreeList next;
    next.setColumns({{Name, {}, {}, 0}, {Note, {}, {}, 0}});
    // The layout is restored before the data set is attached, and the saved width still holds once
    // rows arrive.
    QVERIFY(next.restoreColumnsLayout(tree.columnsLayout()));
    next.setDataSet(list.get(), Key, Parent);
    QCOMPARE(next.columnWidth(0), 77);
}

void TstUiTree::insertedRowAndEditor()
{
    auto list = makeList(Groups);
    QVERIFY(list);
    // Every new row gets key 7 and parent 4, so it shows up under "Магистрали".
    list->OnNewRecord = [](TKV_ClientDataSet &ds) {
        ds.FieldByName(Key)->setValue(7);
        ds.FieldByName(Parent)->setValue(4);
    };
    // With auto edit off, the editor only opens in edit or insert state, so it is refused while
    // browsing.
    list->setAutoEdit(false);
    TKV_DBTreeList tree;
    tree.setDataSet(list.get(), Key, Parent);
    tree.setColumns({{Name, {}, {}, 0}});
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    TKV_DataSetTreeModel *model = tree.treeModel();
    // Browsing: no editor.
    QVERIFY(!tree.editCurrent());
    // Appending makes the new row the tree's current node before it is posted.
    QVERIFY(list->Append());
    QCOMPARE(model->parentKeyOf(tree.currentNode()).toInt(), 4);
    QCOMPARE(tree.currentIndex(), model->indexOfKey(7));
    QVERIFY(tree.editCurrent());
    auto *editor = tree.findChild<QLineEdit *>();
    QVERIFY(editor);
    // The editor takes no more than the field holds.
    QCOMPARE(editor->maxLength(), 30);
    editor->setText(QStringLiteral("Кольцевые"));
    // Return commits the editor; QTRY_COMPARE waits until the text has reached the field.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(list->FieldValue(Name).toString(), QStringLiteral("Кольцевые"));
    QVERIFY(list->Post());
    QCOMPARE(outline(*model),
             QStringLiteral("Жилые(Девятиэтажные,Пятиэтажные(Подвалы)),Магистрали(Кольцевые)"));
    // A new row that is cancelled leaves the tree as it was.
    QVERIFY(list->Append());
    // The unposted row 7 was shown while inserting; after the cancel the outline is the one
    // before.
    list->Cancel();
    QCOMPARE(outline(*model),
             QStringLiteral("Жилые(Девятиэтажные,Пятиэтажные(Подвалы)),Магистрали(Кольцевые)"));
}

void TstUiTree::notesUnderNodes()
{
    auto list = makeList(Groups);
    QVERIFY(list);
    TKV_DBTreeList tree;
    tree.setDataSet(list.get(), Key, Parent);
    tree.setColumns({{Name, {}, {}, 0}});
    // NoteRole returns the note column for each node. Row 4 has no note, so its note is empty.
    tree.setNoteField(Note);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    const QModelIndex dwellings = tree.treeModel()->indexOfKey(1);
    const QModelIndex mains = tree.treeModel()->indexOfKey(4);
    QCOMPARE(dwellings.data(TKV_DataSetTreeModel::NoteRole).toString(),
             QStringLiteral("дома и общежития"));
    // With notes hidden, a node that has a note is as tall as one without.
    const int plain = tree.itemDelegate()->sizeHint(QStyleOptionViewItem(), dwellings).height();
    QCOMPARE(tree.itemDelegate()->sizeHint(QStyleOptionViewItem(), mains).height(), plain);
    QVERIFY(mains.data(TKV_DataSetTreeModel::NoteRole).toString().isEmpty());
    // Shown notes get a line under every node.
    tree.setShowNotes(true);
    // Once notes are shown every row gets the extra line, even "Магистрали" with an empty note, so
    // the two heights are equal.
    QVERIFY(tree.itemDelegate()->sizeHint(QStyleOptionViewItem(), dwellings).height() > plain);
    QCOMPARE(tree.itemDelegate()->sizeHint(QStyleOptionViewItem(), mains).height(),
             tree.itemDelegate()->sizeHint(QStyleOptionViewItem(), dwellings).height());
}

void TstUiTree::searchBox()
{
    auto list = makeList(Groups);
    QVERIFY(list);
    TTreePage page;
    page.setDataSet(list.get(), Key, Parent);
    page.tree()->setColumns({{Name, {}, {}, 0}});
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The search is started before any text is typed into the box.
    page.RunSearch();
    // Lower-case "под" finds "Подвалы" (key 5), so the match ignores case. The list's cursor and
    // the tree move to it, and parent 2 is expanded.
    page.searchBox()->setText(QStringLiteral("под"));
    QCOMPARE(list->FieldValue(Key).toInt(), 5);
    QCOMPARE(page.tree()->currentIndex(), page.tree()->treeModel()->indexOfKey(5));
    QVERIFY(page.tree()->isExpanded(page.tree()->treeModel()->indexOfKey(2)));
    // Down in the search box passes focus to the tree.
    QTest::keyClick(page.searchBox(), Qt::Key_Down);
    QCOMPARE(page.focusWidget(), page.tree());
}

QTEST_MAIN(TstUiTree)
#include "tst_ui_tree.moc"
