// The pattern windows driven as a user would: the groups' tree of two levels with adding,
// subgroups and moves; adding a pattern with three items and cloning it; what the pickers
// answer; the delete guards of groups, patterns and items; editors that cut long names.

#include "GuideDriver.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"
#include "KV_DBTreeList.h"
#include "KV_DataSetModel.h"
#include "KvChildWindow.h"
#include "WorksTables.h"
#include "WorksTestData.h"
#include "dmuSWPattern.h"
#include "frmuPatternGroup.h"
#include "frmuSWPattern.h"
#include "uPatternGroupBody.h"
#include "uSWPatternItems.h"
#include "uSWPatternTools.h"
#include "uTreePage.h"

#include <QComboBox>
#include <QMenu>
#include <QToolBar>
#include <QtTest>

#include <memory>

using namespace WorksFields;

namespace {

// The tree as text: "A(B,C),D".
QString outline(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    // Drives the pattern group guide and the pattern guide through their pickers, PickPatternGroup
    // and PickPattern, each case on a WorksScratch database of its own. Each case arms onGuide
    // with a callback before it calls the picker. The callback runs while the guide is shown,
    // works its actions, lists, tree and grid, then selects or closes, and the picker returns the
    // chosen key or null. ScriptedPrompts, replaced in init, records every prompt and gives the
    // answer a case preset, so cases compare prompt texts and the rows read back through s.value
    // and s.count. childWindows builds the MDI-child variants directly, without a picker.
    QStringList parts;
    // Rows are read in model order under parent. A node's children are added in parentheses only
    // when it has any, so leaves print bare and an empty model gives an empty string.
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex node = model.index(r, 0, parent);
        // Only column 0 is read, the name column of the group tree.
        QString text = node.data().toString();
        if (model.rowCount(node) > 0)
            text += QLatin1Char('(') + outline(model, node) + QLatin1Char(')');
        parts << text;
    }
    return parts.join(QLatin1Char(','));
}

// Both helpers take an action's object name, such as "actDeleteRecord", and ask the window body
// for the action of that name.
QAction *groupAction(TfrmPatternGroup &w, const char *name)
{
    return w.body()->action(QString::fromLatin1(name));
}

QAction *patternAction(TfrmSWPattern &w, const char *name)
{
    return w.body()->action(QString::fromLatin1(name));
}

// The texts of a tool bar's or menu's actions, in order ("|" for a separator).
QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    // Separators become "|", so an expected list also pins where each separator falls.
    for (QAction *a : actions)
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return texts;
}

QStringList toolBarTexts(QToolBar *bar)
{
    // In both guides the first tool bar entry is the navigator, which callers drop with mid(1) or
    // removeFirst.
    return actionTexts(bar->actions());
}

// The five edit commands that each popup menu checked here carries between its two separators.
const QStringList ClipboardCommands = {"Вырезать", "Копировать", "Вставить", "Отменить",
                                       "Выделить все"};

} // namespace

class TstWorksPatterns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_prompts.reset(); // the prompts in force are restored before new ones come
        m_prompts = std::make_unique<ScriptedPrompts>();
    }
    void groupTreeOfTwoLevels();
    void addAndClonePattern();
    void pickerAnswers_data();
    void pickerAnswers();
    void deleteGuards_data();
    void deleteGuards();
    void longNamesAreCut();
    void childWindows_data();
    void childWindows();

private:
    // Held by pointer so that init can destroy the previous instance before the next one is made;
    // each case hands *m_prompts to onGuide.
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TstWorksPatterns::groupTreeOfTwoLevels()
{
    // Each case opens its own scratch database; s.session is the session the pickers open their
    // guides on.
    WorksScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    // shown is set inside the callback, so the check after the picker proves that the guide window
    // really ran it.
    bool shown = false;
    onGuide<TfrmPatternGroup>(*m_prompts, [&](TfrmPatternGroup &w) {
        shown = true;
        QCOMPARE(w.windowTitle(), QStringLiteral("Справочник Групп шаблонов"));
        // mid(1) skips the navigator entry at the head of the tool bar.
        QCOMPARE(
            toolBarTexts(w.body()->toolBar()).mid(1),
            (QStringList{"Добавить запись", "Добавить подгруппу", "Корректировка", "Удалить запись",
                         "Развернуть дерево", "Свернуть дерево", "|", "Выбор", "Закрыть"}));
        QCOMPARE(actionTexts(w.body()->popupMenu()->actions()),
                 (QStringList{"Поиск", "Добавить запись", "Корректировка", "Удалить запись", "|"} +
                  ClipboardCommands + QStringList{"|", "Закрыть"}));
        QCOMPARE(groupAction(w, "actInsertChildItem")->shortcut(),
                 QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Insert));
        QCOMPARE(groupAction(w, "actDeleteRecord")->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_Delete));
        QCOMPARE(w.closeAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
        TKV_DBTreeList *tree = w.body()->tree();
        TKV_DataSetTreeModel *model = tree->treeModel();
        TKV_ClientDataSet *groups = w.list();
        // Group 1 holds subgroups 2 and 3, while groups 4 and 5 are top groups without subgroups,
        // as the locates and moves below show.
        QCOMPARE(outline(*model),
                 QStringLiteral("Жилые дома(Девятиэтажные,Пятиэтажные),Магистрали,Оптика"));
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
        // The search box has focus as soon as the window is shown.
        QCOMPARE(w.focusWidget(), w.body()->page()->searchBox());
        // A top-level group offers a subgroup and cannot go while it has some; a subgroup
        // offers none and can go.
        QVERIFY(groups->Locate(PatternGroupId, 1));
        QVERIFY(groupAction(w, "actInsertChildItem")->isEnabled());
        QVERIFY(!groupAction(w, "actDeleteRecord")->isEnabled());
        QVERIFY(groups->Locate(PatternGroupId, 2));
        QVERIFY(!groupAction(w, "actInsertChildItem")->isEnabled());
        QVERIFY(groupAction(w, "actDeleteRecord")->isEnabled());

        // A subgroup of "Магистрали", named in the tree's editor.
        QVERIFY(groups->Locate(PatternGroupId, 4));
        // Key 4 is the top group "Магистрали". Inserting a child opens an in-place editor in the
        // tree, limited to 30 characters.
        groupAction(w, "actInsertChildItem")->trigger();
        QCOMPARE(groups->State(), KvDataSetState::Insert);
        auto *editor = tree->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->maxLength(), 30);
        editor->setText(QStringLiteral("Кольцевые"));
        // Return commits the editor, and QTRY_COMPARE polls until the name reaches the dataset.
        // The navigator's Post then writes it, and parentgroup_id 4 is read back from the
        // database.
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(groups->FieldValue(Descr).toString(), QStringLiteral("Кольцевые"));
        QTest::mouseClick(w.body()->navigator()->button(nbPost), Qt::LeftButton);
        QCOMPARE(s.value(QStringLiteral("select parentgroup_id from zolt.patterngroup "
                                        "where descr = 'Кольцевые'"))
                     .toInt(),
                 4);
        QCOMPARE(outline(*model), QStringLiteral("Жилые дома(Девятиэтажные,Пятиэтажные),"
                                                 "Магистрали(Кольцевые),Оптика"));
        // A group added beside a subgroup is a subgroup of the same group.
        QVERIFY(groups->Locate(PatternGroupId, 3));
        // Group 3 is a subgroup of 1, so the new record takes parent 1 instead of becoming a top
        // group.
        groupAction(w, "actInsertRecord")->trigger();
        QCOMPARE(groups->FieldValue(ParentGroupId).toInt(), 1);
        groups->FieldByName(Descr)->setValue(QStringLiteral("Общежития"));
        QVERIFY(groups->Post());

        // Dragging keeps two levels: a subgroup moves under another top group; a group with
        // subgroups, or a move under a subgroup, is refused.
        QVERIFY(!model->canMove(1, 4));
        QVERIFY(!model->canMove(5, 2));
        QVERIFY(!model->canMove(1, 2));
        QVERIFY(model->moveNode(2, 5));
        QCOMPARE(outline(*model), QStringLiteral("Жилые дома(Девятиэтажные,Общежития),"
                                                 "Магистрали(Кольцевые),Оптика(Пятиэтажные)"));
        QCOMPARE(s.value(QStringLiteral("select parentgroup_id from zolt.patterngroup "
                                        "where patterngroup_id = 2"))
                     .toInt(),
                 5);
        // "Корректировка" opens the editor on the name.
        QVERIFY(groups->Locate(PatternGroupId, 4));
        // Editing opens the same tree editor; the edit is cancelled, so no change reaches the
        // database.
        groupAction(w, "actEditRecord")->trigger();
        QCOMPARE(groups->State(), KvDataSetState::Edit);
        QVERIFY(tree->findChild<QLineEdit *>());
        groups->Cancel();
        // Collapse and expand act on the whole tree; group 1's node is the one checked because it
        // has children.
        groupAction(w, "actCollapse")->trigger();
        QVERIFY(!tree->isExpanded(model->indexOfKey(1)));
        groupAction(w, "actExpand")->trigger();
        QVERIFY(tree->isExpanded(model->indexOfKey(1)));
        w.closeAction()->trigger();
    });
    // The picker shows the window, which runs the callback; closing without choosing makes the
    // picker return null.
    QVERIFY(PickPatternGroup(s.session, QVariant()).isNull());
    QVERIFY(shown);
    // No prompt may have been shown during the whole run.
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWorksPatterns::addAndClonePattern()
{
    WorksScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    bool shown = false;
    onGuide<TfrmSWPattern>(*m_prompts, [&](TfrmSWPattern &w) {
        shown = true;
        QCOMPARE(w.windowTitle(), QStringLiteral("Шаблоны заполнения состава изделий"));
        QStringList texts = toolBarTexts(w.body()->toolBar());
        texts.removeFirst(); // the navigator
        QCOMPARE(texts, (QStringList{"Клонировать шаблон", "Панель группировки", "Выбор",
                                     "Справочник групп", "|", "Закрыть"}));
        QCOMPARE(actionTexts(w.body()->popupMenu()->actions()),
                 (QStringList{"Поиск", "Добавить запись", "Корректировка", "Удалить запись",
                              "Панель группировки", "Справочник групп", "|"} +
                  ClipboardCommands + QStringList{"|", "Закрыть"}));
        QCOMPARE(actionTexts(w.items()->popupMenu()->actions()),
                 (QStringList{"Добавить запись", "Корректировка", "Удалить запись", "|"} +
                  ClipboardCommands + QStringList{"|", "Закрыть"}));
        QAction *clone = patternAction(w, "actCopyRecord");
        QCOMPARE(clone->toolTip(), QStringLiteral("Копировать шаблон"));
        QCOMPARE(clone->statusTip(), QStringLiteral("Создать новый шаблон копированием текущего"));
        QCOMPARE(w.selectAction()->toolTip(), QStringLiteral("Выбор шаблона"));
        TKV_ClientDataSet *patterns = w.list();
        TdmSWPattern &data = w.data();
        TKV_ClientDataSet *items = data.cdsSWPatternItem();
        // The group picker action is disabled while browsing; after the insert below, it is
        // enabled.
        QVERIFY(!patternAction(w, "actGetPatternGroup")->isEnabled());

        // A new pattern, its name and note typed in the grid, its group from the groups
        // picker.
        patternAction(w, "actInsertRecord")->trigger();
        // The new pattern has key 801 as soon as it is inserted, before any post, and the items
        // added below take that key.
        QCOMPARE(patterns->FieldValue(SWPatternId).toInt(), 801);
        // setCell writes through the grid's cells, the way a typed name and note would arrive.
        QVERIFY(setCell(w, Descr, QStringLiteral("Подъезд")));
        QVERIFY(setCell(w, Notice, QStringLiteral("Три стояка")));
        QVERIFY(patternAction(w, "actGetPatternGroup")->isEnabled());
        // The nested onGuide answers the group picker that actGetPatternGroup opens: it selects
        // group 4, whose name then fills GroupName on the pattern.
        onGuide<TfrmPatternGroup>(*m_prompts, [](TfrmPatternGroup &g) {
            QVERIFY(g.selectAction()->isEnabled());
            QVERIFY(g.list()->Locate(PatternGroupId, 4));
            g.selectAction()->trigger();
        });
        patternAction(w, "actGetPatternGroup")->trigger();
        QCOMPARE(patterns->FieldValue(PatternGroupId).toInt(), 4);
        QCOMPARE(patterns->FieldValue(GroupName).toString(), QStringLiteral("Магистрали"));
        pressNav(w, nbPost);
        QCOMPARE(s.value(QStringLiteral("select concat(descr, '|', notice, '|', patterngroup_id) "
                                        "from zolt.sw_pattern where sw_pattern_id = 801"))
                     .toString(),
                 QStringLiteral("Подъезд|Три стояка|4"));

        // Three items: the first chosen in the grid's drop-down, the others set as it does.
        TSWPatternItemsPanel *panel = w.items();
        TKV_DBGridEh *grid = panel->grid();
        // Each row pairs a sub-kind key with the quantity text typed into its cell.
        const struct
        {
            int subKind;
            const char *quantity;
        } rows[] = {{12, "12.5"}, {11, "3"}, {21, "1"}};
        for (const auto &r : rows) {
            // Each new item takes the key 801 of the current pattern.
            panel->InsertRecord();
            QCOMPARE(items->State(), KvDataSetState::Insert);
            QCOMPARE(items->FieldValue(SWPatternId).toInt(), 801);
            const QModelIndex name =
                grid->model()->index(grid->currentIndex().row(), grid->columnOf(SubWareKindName));
            if (r.subKind == 12) {
                QStyleOptionViewItem option;
                // The delegate's editor is created by hand and owned by the unique_ptr, so it is
                // deleted at the end of the branch, after setModelData has written the entry found
                // by its text.
                std::unique_ptr<QWidget> editor(
                    grid->itemDelegate()->createEditor(grid->viewport(), option, name));
                auto *box = qobject_cast<QComboBox *>(editor.get());
                QVERIFY(box);
                box->setCurrentIndex(box->findText(QStringLiteral("Кабель абонентский")));
                grid->itemDelegate()->setModelData(box, grid->model(), name);
            } else {
                QVERIFY(data.SetItemSubWareKind(r.subKind));
            }
            const QModelIndex quantity =
                grid->model()->index(grid->currentIndex().row(), grid->columnOf(RequiredQuant));
            // The quantity goes through the model as text, and after each Post nothing is left
            // pending.
            QVERIFY(grid->model()->setData(quantity, QString::fromLatin1(r.quantity)));
            QTest::mouseClick(panel->navigator()->button(nbPost), Qt::LeftButton);
            QCOMPARE(items->PendingCount(), 0);
        }
        // Quantities are stored with two decimals: "12.5" becomes 12.50, "3" becomes 3.00 and "1"
        // becomes 1.00. The measure names follow the chosen sub-kinds.
        QCOMPARE(s.items(801), QStringLiteral("12:1:12.50 11:1:3.00 21:2:1.00"));
        QCOMPARE(values(items, MeasureName), (QStringList{"м", "м", "шт"}));

        // The clone: same group, note, sub-kinds and quantities under new keys, left in edit.
        clone->trigger();
        // The clone is already written under key 802 with the source's name, note and group before
        // the user changes anything.
        QCOMPARE(patterns->State(), KvDataSetState::Edit);
        QCOMPARE(patterns->FieldValue(SWPatternId).toInt(), 802);
        QCOMPARE(s.value(QStringLiteral("select concat(descr, '|', notice, '|', patterngroup_id) "
                                        "from zolt.sw_pattern where sw_pattern_id = 802"))
                     .toString(),
                 QStringLiteral("Подъезд|Три стояка|4"));
        QCOMPARE(s.items(802), s.items(801));
        // There are six item rows in all: the three of 801 and their three copies. The item list
        // now shows the clone's three.
        QCOMPARE(s.count(QStringLiteral("select count(*) from zolt.sw_patternitem "
                                        "where sw_pattern_id in (801, 802)")),
                 6);
        QCOMPARE(items->RecordCount(), 3);
        QVERIFY(setCell(w, Descr, QStringLiteral("Подъезд 2")));
        pressNav(w, nbPost);
        QCOMPARE(s.value(QStringLiteral("select descr from zolt.sw_pattern "
                                        "where sw_pattern_id = 802"))
                     .toString(),
                 QStringLiteral("Подъезд 2"));
        w.closeAction()->trigger();
    });
    // As with the groups, the callback runs inside the picker, and closing the window gives a null
    // result.
    QVERIFY(PickPattern(s.session, QVariant()).isNull());
    QVERIFY(shown);
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWorksPatterns::pickerAnswers_data()
{
    // patterns chooses the picker, and handedIn is the key passed in. row, when not null, is
    // located before leaving; answer is the expected result, null for none.
    QTest::addColumn<bool>("patterns");
    QTest::addColumn<QVariant>("handedIn");
    QTest::addColumn<QString>("how"); // select, double, close
    QTest::addColumn<QVariant>("row");
    QTest::addColumn<QVariant>("answer");
    QTest::newRow("groups: chosen")
        << false << QVariant() << "select" << QVariant(3) << QVariant(3);
    QTest::newRow("groups: double click")
        << false << QVariant(2) << "double" << QVariant(4) << QVariant(4);
    // Closing returns the key handed in, 2, not the located row 4; with nothing handed in, it
    // returns null.
    QTest::newRow("groups: closed")
        << false << QVariant(2) << "close" << QVariant(4) << QVariant(2);
    QTest::newRow("groups: closed, none handed in")
        << false << QVariant() << "close" << QVariant(4) << QVariant();
    // With no row to locate, selecting returns the row the window opened on, the one handed in.
    QTest::newRow("groups: handed in, chosen as found")
        << false << QVariant(3) << "select" << QVariant() << QVariant(3);
    QTest::newRow("patterns: chosen")
        << true << QVariant() << "select" << QVariant(702) << QVariant(702);
    QTest::newRow("patterns: double click")
        << true << QVariant(601) << "double" << QVariant(701) << QVariant(701);
    QTest::newRow("patterns: closed")
        << true << QVariant(702) << "close" << QVariant(701) << QVariant(702);
    QTest::newRow("patterns: handed in, chosen as found")
        << true << QVariant(701) << "select" << QVariant() << QVariant(701);
}

void TstWorksPatterns::pickerAnswers()
{
    QFETCH(bool, patterns);
    QFETCH(QVariant, handedIn);
    QFETCH(QString, how);
    QFETCH(QVariant, row);
    QFETCH(QVariant, answer);
    WorksScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    // drive is shared by both pickers; only the list, the key field, the actions and the
    // double-click step differ.
    const auto drive = [&](TKV_ClientDataSet *list, const QString &key, QAction *select,
                           QAction *close, const std::function<void()> &doubleClick) {
        // Opened on the row handed in.
        if (!handedIn.isNull())
            QCOMPARE(list->FieldValue(key).toInt(), handedIn.toInt());
        // Select must be enabled in a picker even before any locate.
        QVERIFY(select->isEnabled());
        if (!row.isNull())
            QVERIFY(list->Locate(key, row));
        if (how == QLatin1String("select"))
            select->trigger();
        else if (how == QLatin1String("double"))
            doubleClick();
        else
            close->trigger();
    };
    QVariant result;
    if (patterns) {
        onGuide<TfrmSWPattern>(*m_prompts, [&](TfrmSWPattern &w) {
            drive(w.list(), SWPatternId, w.selectAction(), w.closeAction(), [&] {
                // The grid is double-clicked on its current row, where Locate left it.
                TKV_DBGridEh *grid = w.body()->grid();
                doubleClick(grid, grid->currentIndex());
            });
        });
        result = PickPattern(s.session, handedIn);
    } else {
        onGuide<TfrmPatternGroup>(*m_prompts, [&](TfrmPatternGroup &w) {
            // The tree is double-clicked on the node whose key is row.
            drive(w.list(), PatternGroupId, w.selectAction(), w.closeAction(),
                  [&] { doubleClickNode(w.body()->tree(), row); });
        });
        result = PickPatternGroup(s.session, handedIn);
    }
    // Nullness of result and answer must agree before the keys are compared as ints.
    QCOMPARE(result.isNull(), answer.isNull());
    if (!answer.isNull())
        QCOMPARE(result.toInt(), answer.toInt());
    // Exactly one guide dialog must have run for the pick.
    QCOMPARE(m_prompts->dialogsRun, 1);
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWorksPatterns::deleteGuards_data()
{
    // list names the window and list a row is deleted from, and key is that row. meanwhile is SQL
    // run after the row is located, so the guards are seen to read the database, not what the
    // window loaded. answer is the preset reply, shown is every expected prompt, and deleted says
    // whether the row must be gone.
    QTest::addColumn<QString>("list"); // groups, patterns, items
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("deleted");
    const auto yes = int(Prompts::Yes);
    const auto no = int(Prompts::No);
    // Group 1 has subgroups, so its delete action is disabled and nothing is asked.
    QTest::newRow("group with subgroups: not offered")
        << "groups" << 1 << QString() << yes << QStringList{} << false;
    QTest::newRow("group of a pattern")
        << "groups" << 2 << QString() << yes
        << QStringList{"\"Пятиэтажные\" удалить нельзя, т.к. есть ссылка из справочника шаблонов"}
        << false;
    // Group 5 had no subgroup when the window loaded, yet the subgroup 9 inserted meanwhile still
    // blocks the delete.
    QTest::newRow("group given a subgroup meanwhile")
        << "groups" << 5
        << QStringLiteral("insert into zolt.patterngroup (patterngroup_id, descr, parentgroup_id) "
                          "values (9, 'Узлы', 5)")
        << yes << QStringList{"\"Оптика\" удалить нельзя, т.к. в группе есть подгруппы"} << false;
    QTest::newRow("free group, kept")
        << "groups" << 5 << QString() << no << QStringList{"Удалять запись? Оптика"} << false;
    QTest::newRow("free group, deleted")
        << "groups" << 5 << QString() << yes << QStringList{"Удалять запись? Оптика"} << true;
    QTest::newRow("pattern with items")
        << "patterns" << 701 << QString() << yes
        << QStringList{"\"Дом 5 эт.\" удалить нельзя, т.к. есть подчиненные записи состава"}
        << false;
    // Pattern 702 had no items when loaded, yet item 799 added meanwhile blocks its delete.
    QTest::newRow("pattern given an item meanwhile")
        << "patterns" << 702
        << QStringLiteral("insert into zolt.sw_patternitem (sw_patternitem_id, sw_pattern_id, "
                          "subwarekind_id, warekind_id, requiredquant) values (799, 702, 11, 1, 5)")
        << yes << QStringList{"\"Пустой\" удалить нельзя, т.к. есть подчиненные записи состава"}
        << false;
    // With no blocker, the confirmation is asked and the preset answer decides.
    QTest::newRow("pattern without items, kept")
        << "patterns" << 702 << QString() << no << QStringList{"Удалять запись? Пустой"} << false;
    QTest::newRow("pattern without items, deleted")
        << "patterns" << 702 << QString() << yes << QStringList{"Удалять запись? Пустой"} << true;
    QTest::newRow("item, deleted") << "items" << 712 << QString() << yes
                                   << QStringList{"Удалять запись? Кабель абонентский"} << true;
    QTest::newRow("item, kept") << "items" << 712 << QString() << no
                                << QStringList{"Удалять запись? Кабель абонентский"} << false;
}

void TstWorksPatterns::deleteGuards()
{
    QFETCH(QString, list);
    QFETCH(int, key);
    QFETCH(QString, meanwhile);
    QFETCH(int, answer);
    QFETCH(QStringList, shown);
    QFETCH(bool, deleted);
    WorksScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    // The answer is preset for every row; rows that are refused never ask.
    m_prompts->answer(Prompts::Answer(answer));
    QString table = QStringLiteral("patterngroup");
    // The group values are the default; the other lists replace table and key column below.
    QString keyColumn = PatternGroupId;
    if (list == QLatin1String("groups")) {
        onGuide<TfrmPatternGroup>(*m_prompts, [&](TfrmPatternGroup &w) {
            QVERIFY(w.list()->Locate(PatternGroupId, key));
            QVERIFY(s.exec(meanwhile));
            QAction *remove = groupAction(w, "actDeleteRecord");
            // Only group 1, the one with subgroups, has its delete action disabled.
            QCOMPARE(remove->isEnabled(), key != 1);
            remove->trigger();
            QCOMPARE(w.list()->Locate(PatternGroupId, key), !deleted);
            w.closeAction()->trigger();
        });
        // The picker's result is ignored; it is called only to show the window and run the
        // callback.
        PickPatternGroup(s.session, QVariant());
    } else {
        table = list == QLatin1String("items") ? QStringLiteral("sw_patternitem")
                                               : QStringLiteral("sw_pattern");
        keyColumn = list == QLatin1String("items") ? SWPatternItemId : SWPatternId;
        onGuide<TfrmSWPattern>(*m_prompts, [&](TfrmSWPattern &w) {
            TKV_ClientDataSet *rows = w.list();
            // For items, pattern 701 is located first so that the item list holds its items, item
            // 712 among them.
            if (list == QLatin1String("items")) {
                QVERIFY(rows->Locate(SWPatternId, 701));
                rows = w.data().cdsSWPatternItem();
            }
            QVERIFY(rows->Locate(keyColumn, key));
            QVERIFY(s.exec(meanwhile));
            // Items are deleted through the item panel's navigator, patterns through the main one.
            if (list == QLatin1String("items"))
                QTest::mouseClick(w.items()->navigator()->button(nbDelete), Qt::LeftButton);
            else
                pressNav(w, nbDelete);
            // Locate after the delete tells whether the row left the window's list.
            QCOMPARE(rows->Locate(keyColumn, key), !deleted);
            w.closeAction()->trigger();
        });
        PickPattern(s.session, QVariant());
    }
    QCOMPARE(m_prompts->texts(), shown);
    // The database must hold 0 rows with the key after a delete, and 1 when the row was kept or
    // refused.
    QCOMPARE(s.count(QStringLiteral("select count(*) from zolt.%1 where %2 = %3")
                         .arg(table, keyColumn)
                         .arg(key)),
             deleted ? 0 : 1);
}

void TstWorksPatterns::longNamesAreCut()
{
    WorksScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    onGuide<TfrmSWPattern>(*m_prompts, [&](TfrmSWPattern &w) {
        TKV_DBGridEh *grid = w.body()->grid();
        QVERIFY(w.list()->Locate(SWPatternId, 702));
        patternAction(w, "actEditRecord")->trigger();
        // Each entry is "field:maxLength", split on the colon: the name editor takes at most 20
        // characters and the note editor 60.
        const QStringList widths = {Descr + QStringLiteral(":20"), Notice + QStringLiteral(":60")};
        for (const QString &entry : widths) {
            const QString field = entry.section(QLatin1Char(':'), 0, 0);
            const QModelIndex at =
                grid->model()->index(grid->currentIndex().row(), grid->columnOf(field));
            QStyleOptionViewItem option;
            // The editor is created through the grid's delegate, as an edit in the grid would
            // create it, and freed by the unique_ptr.
            std::unique_ptr<QWidget> editor(
                grid->itemDelegate()->createEditor(grid->viewport(), option, at));
            auto *edit = qobject_cast<QLineEdit *>(editor.get());
            QVERIFY(edit);
            QCOMPARE(edit->maxLength(), entry.section(QLatin1Char(':'), 1).toInt());
        }
        // A longer name that reaches the post another way is refused.
        w.list()->FieldByName(Descr)->setValue(QStringLiteral("Пустой шаблон для проверки"));
        QVERIFY(!w.list()->Post());
        QCOMPARE(m_prompts->texts(Prompts::Kind::Error),
                 QStringList{QStringLiteral("Текст поля «Наименование» длиннее 20 знаков")});
        // Cancel drops the edit, so the stored name stays "Пустой".
        w.list()->Cancel();
        w.closeAction()->trigger();
    });
    PickPattern(s.session, QVariant());
    QCOMPARE(s.value(QStringLiteral("select descr from zolt.sw_pattern where sw_pattern_id = 702"))
                 .toString(),
             QStringLiteral("Пустой"));
}

void TstWorksPatterns::childWindows_data()
{
    QTest::addColumn<bool>("patterns");
    // parameter is the value carried by UM_CHILD_ACTIVATE: with 1 the window is editable, with 0
    // and 2 it is read-only.
    QTest::addColumn<int>("parameter");
    QTest::newRow("groups from the menu") << false << 1;
    QTest::newRow("groups read-only") << false << 0;
    QTest::newRow("patterns from the menu") << true << 1;
    QTest::newRow("patterns read-only") << true << 2;
}

void TstWorksPatterns::childWindows()
{
    QFETCH(bool, patterns);
    QFETCH(int, parameter);
    WorksScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    std::unique_ptr<KvChildWindow> w;
    QList<TKV_ClientDataSet *> lists;
    QAction *insert = nullptr;
    if (patterns) {
        // The child windows are built directly on the session, not through a picker.
        auto *child = new TfrmSWPatternChild(s.session);
        w.reset(child);
        lists = {child->data().cdsSW_Pattern(), child->data().cdsSWPatternItem()};
        insert = child->body()->action(QStringLiteral("actInsertRecord"));
        QVERIFY(child->tools()->items());
    } else {
        auto *child = new TfrmPatternGroupChild(s.session);
        w.reset(child);
        lists = {child->body()->list()};
        insert = child->body()->action(QStringLiteral("actInsertRecord"));
    }
    // Without this, closing would delete the window while the unique_ptr still owns it.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    // The activate event carries parameter, and the lists and actions checked below follow the
    // mode it names.
    KvMessageEvent activate(UM_CHILD_ACTIVATE, {}, parameter);
    QCoreApplication::sendEvent(w.get(), &activate);
    QCOMPARE(w->objectName(),
             patterns ? QStringLiteral("frmSWPattern") : QStringLiteral("frmPatternGroup"));
    for (TKV_ClientDataSet *list : std::as_const(lists)) {
        QVERIFY(list->Active());
        // Each list is active, and modifiable only when parameter is 1; the insert action follows
        // the same rule.
        QCOMPARE(list->CanModify(), parameter == 1);
    }
    QCOMPARE(insert->isEnabled(), parameter == 1);
    // Child windows have no select action, unlike the picker windows.
    QVERIFY(!w->findChild<QAction *>(QStringLiteral("actSelectItem")));
    // A pending edit is asked about when the window closes.
    if (parameter == 1) {
        // Only an editable window can hold a pending edit; the No answer discards it when the
        // window closes.
        QVERIFY(lists.first()->Edit());
        m_prompts->answer(Prompts::No);
    }
    QAction *close = w->findChild<QAction *>(QStringLiteral("actClose"));
    QVERIFY(close);
    QCOMPARE(close->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    close->trigger();
    // After closing, the first list is no longer active, and the save prompt appears only when an
    // edit was pending.
    QVERIFY(!lists.first()->Active());
    QCOMPARE(m_prompts->texts(), parameter == 1
                                     ? QStringList{QStringLiteral("Данные изменены, записать?")}
                                     : QStringList{});
}

QTEST_MAIN(TstWorksPatterns)
#include "tst_works_patterns.moc"
