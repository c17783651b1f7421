// Benchmark (not a test): the tree list over 5,050 construction objects (50 systems of 10
// sites of 10 places), ordered by name. Prints the time to show the tree, to expand it all,
// to post a rename (the list reorders: the tree is read again, expansion kept), to write a
// note (a repaint), to locate a place and to move a site to another system.

#include "KV_DBTreeList.h"
#include "KV_MemDataSet.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Field names of the in-memory objects: the tree keys its nodes on Key and Parent, shows Name in
// its one column and reads Notice as its note field.
const QString Key = QStringLiteral("CONSTROBJECT_ID");
const QString Parent = QStringLiteral("PARENTOBJECT_ID");
const QString Name = QStringLiteral("CONSTROBJECT_NAME");
const QString Notice = QStringLiteral("NOTICE");

// Appends and posts one record. A top-level system is passed parent 0, and then the parent field
// is not written at all, so only sites and places carry a parent key.
void add(TKV_MemDataSet &objects, int id, int parent, const QString &name)
{
    objects.Append();
    objects.FieldByName(Key)->setValue(id);
    if (parent > 0)
        objects.FieldByName(Parent)->setValue(parent);
    objects.FieldByName(Name)->setValue(name);
    objects.Post();
}

// Returns the milliseconds since the timer's last start or restart and restarts it, so each call
// times only the step since the previous call; 2,500,000 ns gives 2.5.
double ms(QElapsedTimer &t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

} // namespace

int main(int argc, char *argv[])
{
    // With no platform chosen and no display, the offscreen platform lets the tree be shown and
    // painted headless; a platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TKV_MemDataSet objects;
    objects.AddField(Key, KvFieldType::Integer);
    objects.AddField(Parent, KvFieldType::Integer);
    objects.AddField(Name, KvFieldType::String, 40);
    objects.AddField(Notice, KvFieldType::String, 60);
    objects.CreateDataSet();
    // Keys are handed out depth-first across all levels, 111 per system: system 1 is 1, its site
    // 1.1 is 2 with places 3 to 12, site 1.2 is 13, and system 2 is 112.
    int id = 0;
    for (int s = 1; s <= 50; ++s) {
        const int system = ++id;
        // The zero-padded number (01 to 50) keeps the systems in numeric order when the list is
        // ordered by name.
        add(objects, system, 0, QStringLiteral("Система %1").arg(s, 2, 10, QLatin1Char('0')));
        for (int u = 1; u <= 10; ++u) {
            const int site = ++id;
            add(objects, site, system, QStringLiteral("Участок %1.%2").arg(s).arg(u));
            for (int p = 1; p <= 10; ++p)
                add(objects, ++id, site,
                    QStringLiteral("ул. Кирова, %1 п.%2").arg(u * 10 + s).arg(p));
        }
    }
    // Orders the records by name before the tree reads them, so siblings appear in name order and
    // the rename below changes a site's place among its siblings.
    objects.setIndexFieldNames(Name);
    objects.First();

    QElapsedTimer t;
    // Timing starts before the tree is built, so the first figure covers building, binding to the
    // data set and the first paint.
    t.start();
    TKV_DBTreeList tree;
    tree.setDataSet(&objects, Key, Parent);
    tree.setColumns({{Name, QStringLiteral("Наименование"), {}, 300}});
    tree.setNoteField(Notice);
    tree.resize(600, 800);
    tree.show();
    // Runs the pending show and paint events, so the time taken after it includes the painting.
    QApplication::processEvents();
    const double shown = ms(t);
    tree.expandAll();
    QApplication::processEvents();
    const double expanded = ms(t);

    // Key 2 is site 1.1. The new name begins with Я, the last letter of the Cyrillic alphabet, so
    // it sorts after the other sites of system 1.
    objects.Locate(Key, 2);
    objects.Edit();
    objects.FieldByName(Name)->setValue(QStringLiteral("Яблоневый участок"));
    objects.Post();
    QApplication::processEvents();
    const double renamed = ms(t);

    // Key 3 is the first place of site 1.1. The note is changed in edit mode without a post, so
    // only a repaint is timed, and Cancel then drops the change.
    objects.Locate(Key, 3);
    objects.Edit();
    objects.FieldByName(Notice)->setValue(QStringLiteral("Подвал затоплен"));
    QApplication::processEvents();
    const double noted = ms(t);
    objects.Cancel();
    // Restarts the timer so that the Cancel is not counted in the locate step.
    t.restart();

    // id now holds the last key handed out: the last place of the last site of the last system.
    objects.Locate(Key, id);
    QApplication::processEvents();
    const double located = ms(t);

    // Key 13 is site 1.2 and key 112 is system 2, so this asks the model to move a site to another
    // system. The result is printed as ok or refused.
    const bool moved = tree.treeModel()->moveNode(13, 112);
    QApplication::processEvents();
    const double move = ms(t);

    // The last figure shows whether system 1 (key 1) is still expanded after the rename made the
    // tree read the data again.
    std::printf("tree of %d objects: shown %.1f ms, expanded %.1f ms, rename posted %.1f ms, "
                "note typed %.1f ms, place located %.1f ms, site moved %.1f ms (%s); "
                "expanded kept: %s\n",
                objects.RecordCount(), shown, expanded, renamed, noted, located, move,
                moved ? "ok" : "refused",
                tree.isExpanded(tree.treeModel()->indexOfKey(1)) ? "yes" : "no");
    return 0;
}
