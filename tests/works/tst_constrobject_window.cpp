// The construction objects' window driven as a user would: what each picker kind lets the
// user choose, when deleting is offered and what a delete takes with it, drags that would cut
// a subtree off the tree, the parts of a place and the summary of a subtree, filling a place
// from a pattern, the installation detail of a subtree, the child window's read-only state
// and a new object's name cut at its column.

#include "ConstrObjectRules.h"
#include "ConstrObjectTables.h"
#include "ConstrObjectTestData.h"
#include "GuideDriver.h"
#include "KV_DBGridEh.h"
#include "KV_DBTreeList.h"
#include "KvChildWindow.h"
#include "dmuConstrObject.h"
#include "frmuConstrObject.h"
#include "frmuDetailWareKindInfo.h"
#include "frmuSWPattern.h"
#include "uConstrObjectBody.h"
#include "uConstrObjectProps.h"
#include "uOkBtnPanelFrame.h"
#include "uRequiredPartsPanel.h"
#include "uTreePage.h"

#include <QComboBox>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace ConstrObjectFields;

namespace {

// Looks up an action of the window's body by its object name.
QAction *bodyAction(TfrmConstrObject &w, const char *name)
{
    return w.body()->action(QString::fromLatin1(name));
}

// The rows of a list as "a:b:c" of the fields' texts, separated by "|".
QString rows(TKV_ClientDataSet *list, const QStringList &fields)
{
    QStringList out;
    // A closed list gives an empty string, which the section without places relies on. Cells use
    // the field's display text, so a null value shows as nothing between colons.
    for (int row = 0; list->Active() && row < list->RecordCount(); ++row) {
        QStringList cells;
        for (const QString &name : fields)
            cells << list->FindField(name)->displayTextAt(row);
        out << cells.join(u':');
    }
    return out.join(u'|');
}

// Drags the node of key onto the node of target, as a drop on the tree does.
bool drag(TKV_DBTreeList *tree, int key, int target)
{
    TKV_DataSetTreeModel *model = tree->treeModel();
    // The unique_ptr owns the mime data, since neither model call takes it over.
    std::unique_ptr<QMimeData> data(model->mimeData({model->indexOfKey(key)}));
    const QModelIndex onto = model->indexOfKey(target);
    // The model is asked in the same order a real drop would use: dropMimeData runs only when
    // canDropMimeData allows the move. A row and column of -1 mean a drop onto the target node
    // itself.
    return model->canDropMimeData(data.get(), Qt::MoveAction, -1, -1, onto) &&
           model->dropMimeData(data.get(), Qt::MoveAction, -1, -1, onto);
}

} // namespace

class TstConstrObjectWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs init before every test function and data row, so each starts with a new
    // ScriptedPrompts that has no queued answers or recorded texts.
    void init()
    {
        m_prompts.reset();
        m_prompts = std::make_unique<ScriptedPrompts>();
    }
    void pickerKinds_data();
    void pickerKinds();
    void deleteEnabling();
    void dragRefusal_data();
    void dragRefusal();
    void partsAndSummary_data();
    void partsAndSummary();
    void fillFromPattern();
    void detailedInformation();
    void childWindowReadOnly_data();
    void childWindowReadOnly();
    void newObjectNameIsCut();
    void failuresAreShown_data();
    void failuresAreShown();

private:
    // Answers the message boxes the windows raise and records their texts for comparison
    // afterwards.
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TstConstrObjectWindow::pickerKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("node");
    QTest::addColumn<bool>("enabled");
    // Kind 0 never enables choosing; in these rows kind 1 chooses sections, kind 2 systems and
    // kind 3 places.
    QTest::newRow("kind 0 never chooses") << 0 << 1110 << false;
    QTest::newRow("kind 1 on a place") << 1 << 1111 << false;
    QTest::newRow("kind 1 on a section") << 1 << 1110 << true;
    QTest::newRow("kind 2 on a section") << 2 << 1110 << false;
    QTest::newRow("kind 2 on a system") << 2 << 1000 << true;
    QTest::newRow("kind 3 on a place") << 3 << 1111 << true;
}

void TstConstrObjectWindow::pickerKinds()
{
    QFETCH(int, kind);
    QFETCH(int, node);
    QFETCH(bool, enabled);
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    bool shown = false;
    // The callback is registered before the PickConstrObject call below, which opens the picker
    // that the callback drives.
    onGuide<TfrmConstrObject>(*m_prompts, [&](TfrmConstrObject &w) {
        shown = true;
        QCOMPARE(w.windowTitle(), QStringLiteral("Объекты строительства"));
        // Started on the object handed in: the search box has the focus.
        QCOMPARE(w.body()->data()->CurrentId().toInt(), 1200);
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.body()->page()->searchBox()));
        // The placeholder object is not part of the tree.
        QVERIFY(!w.body()->tree()->treeModel()->indexOfKey(0).isValid());
        QVERIFY(w.list()->Locate(ConstrObjectId, node));
        QCOMPARE(w.selectAction()->isEnabled(), enabled);
        // A double click chooses only what may be chosen.
        doubleClickNode(w.body()->tree(), node);
        if (w.isVisible())
            w.closeAction()->trigger();
    });
    const QVariant chosen = PickConstrObject(s.session, 1200, kind);
    QVERIFY(shown);
    // Closing without a choice returns the object the picker started on.
    QCOMPARE(chosen.toInt(), enabled ? node : 1200);
}

void TstConstrObjectWindow::deleteEnabling()
{
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    // The queued Yes answers the delete confirmation.
    m_prompts->answer(Prompts::Yes);
    onGuide<TfrmConstrObject>(*m_prompts, [&](TfrmConstrObject &w) {
        QAction *remove = bodyAction(w, "actDeleteRecord");
        QCOMPARE(remove->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
        // Nodes that have children (1000, 1100 and 1110) never offer deleting.
        for (int parent : {1000, 1100, 1110}) {
            QVERIFY(w.list()->Locate(ConstrObjectId, parent));
            QVERIFY2(!remove->isEnabled(), qPrintable(QString::number(parent)));
        }
        QVERIFY(w.list()->Locate(ConstrObjectId, 1111));
        QVERIFY(remove->isEnabled());
        remove->trigger();
        QVERIFY(!w.body()->tree()->treeModel()->indexOfKey(1111).isValid());
        // Its parent now has children left; the last leaf goes too, then the parent may.
        w.closeAction()->trigger();
    });
    PickConstrObject(s.session, QVariant(), 0);
    // Exactly one prompt was raised, the confirmation naming the object.
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Удалять запись? Дом 5")});
    // Only 1111 is gone; its parent 1110 stays.
    QCOMPARE(s.keys(QStringLiteral("select constrobject_id from zolt.constrobject "
                                   "where constrobject_id between 1110 and 1113")),
             QStringLiteral("1110,1112,1113"));
    // The delete has the same effects as in the service test: parts 1201 and 1202 go and invoice
    // 801 drops to 6.00.
    QCOMPARE(s.keys(QStringLiteral("select requiredpart_id from zolt.requiredpart")),
             QStringLiteral("511,1203"));
    QCOMPARE(s.value(QStringLiteral("select invoicesum::text from zolt.constrobjinvoice "
                                    "where constrobjinvoice_id = 801"))
                 .toString(),
             QStringLiteral("6.00"));
}

void TstConstrObjectWindow::dragRefusal_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("moved");
    // Dropping a node onto itself or onto anything in its own subtree is refused.
    QTest::newRow("onto itself") << 1100 << 1100 << false;
    QTest::newRow("onto its child") << 1100 << 1110 << false;
    QTest::newRow("onto a descendant further down") << 1000 << 1112 << false;
    // Moving 1112 under section 1120 is allowed and is stored at once.
    QTest::newRow("onto another branch") << 1112 << 1120 << true;
}

void TstConstrObjectWindow::dragRefusal()
{
    QFETCH(int, node);
    QFETCH(int, target);
    QFETCH(bool, moved);
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    // Each object is encoded with its parent (object * 10000 + parent, or 0 for a root) in one
    // number, so a single key list covers every parent link, e.g. 1112 under 1110 gives 11121110.
    const QString before = s.keys(QStringLiteral("select constrobject_id * 10000 + "
                                                 "coalesce(parentobject_id, 0) from "
                                                 "zolt.constrobject"));
    onGuide<TfrmConstrObject>(*m_prompts, [&](TfrmConstrObject &w) {
        QCOMPARE(drag(w.body()->tree(), node, target), moved);
        w.closeAction()->trigger();
    });
    PickConstrObject(s.session, QVariant(), 0);
    const QString parent =
        s.value(QStringLiteral("select coalesce(parentobject_id, 0) from zolt.constrobject "
                               "where constrobject_id = %1")
                    .arg(node))
            .toString();
    // On a move the stored parent is the target; on a refusal no parent link anywhere has changed.
    if (moved)
        QCOMPARE(parent, QString::number(target));
    else
        QCOMPARE(s.keys(QStringLiteral("select constrobject_id * 10000 + coalesce("
                                       "parentobject_id, 0) from zolt.constrobject")),
                 before);
}

void TstConstrObjectWindow::partsAndSummary_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("shown");
    // An installation place: its own parts; an unknown issued quantity leaves "К устан."
    // empty.
    QTest::newRow("a place") << 1111 << true
                             << QStringLiteral("Кабель магистральный:10::|"
                                               "Усилитель домовой:2:0:2");
    // A system: the summary of every place under it, one row per sub-kind.
    QTest::newRow("a system") << 1000 << false
                              << QStringLiteral("Кабель абонентский:5:2:3|"
                                                "Кабель магистральный:10::|"
                                                "Усилитель домовой:2:0:2");
    QTest::newRow("a section without places") << 1120 << false << QString();
}

void TstConstrObjectWindow::partsAndSummary()
{
    QFETCH(int, node);
    QFETCH(bool, own);
    QFETCH(QString, shown);
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    onGuide<TfrmConstrObject>(*m_prompts, [&](TfrmConstrObject &w) {
        TdmConstrObject *data = w.body()->data();
        // "Состав" is as it was left last time.
        if (!bodyAction(w, "actRequredItems")->isChecked())
            bodyAction(w, "actRequredItems")->trigger();
        QVERIFY(w.list()->Locate(ConstrObjectId, node));
        // A place shows its own parts list and any other node shows the summary list, and only one
        // of the two lists is open at a time.
        TKV_ClientDataSet *list = own ? data->cdsRequiredPart() : data->cdsRequiredPartSum();
        QVERIFY(list->Active());
        QVERIFY(!(own ? data->cdsRequiredPartSum() : data->cdsRequiredPart())->Active());
        const QStringList fields =
            own ? QStringList{SubWareKindName, RequiredQuantity, CurrentQuantity, NeededQuantity}
                : QStringList{SumSubWareKind, SumRequired, SumCurrent, NeededQuantity};
        QCOMPARE(rows(list, fields), shown);
        // Filling from a pattern is offered only where the object's own parts are shown.
        QCOMPARE(bodyAction(w, "actSWPattern")->isEnabled(), own);
        TKV_DBGridEh *grid =
            own ? w.body()->partsPanel()->partsGrid() : w.body()->partsPanel()->summaryGrid();
        QVERIFY(grid->isVisible());
        // Hiding "Состав" closes the lists.
        bodyAction(w, "actRequredItems")->trigger();
        QVERIFY(!list->Active());
        QVERIFY(!data->cdsSubWareKind()->Active());
        w.closeAction()->trigger();
    });
    PickConstrObject(s.session, QVariant(), 0);
    // It opens hidden next time, then shows its list again.
    onGuide<TfrmConstrObject>(*m_prompts, [&](TfrmConstrObject &w) {
        // The window reopens with "Состав" switched off, as it was left, and switching it on shows
        // the panel again.
        QVERIFY(!bodyAction(w, "actRequredItems")->isChecked());
        QVERIFY(!w.body()->partsPanel()->isVisible());
        bodyAction(w, "actRequredItems")->trigger();
        QVERIFY(w.body()->partsPanel()->isVisible());
        w.closeAction()->trigger();
    });
    PickConstrObject(s.session, QVariant(), 0);
}

void TstConstrObjectWindow::fillFromPattern()
{
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    onGuide<TfrmConstrObject>(*m_prompts, [&](TfrmConstrObject &w) {
        QVERIFY(w.list()->Locate(ConstrObjectId, 1113));
        // The pattern picker's callback is registered before actSWPattern opens the picker, and it
        // chooses pattern 701.
        onGuide<TfrmSWPattern>(*m_prompts, [&](TfrmSWPattern &patterns) {
            auto *list = patterns.findChild<TKV_ClientDataSet *>(QStringLiteral("cdsSW_Pattern"));
            QVERIFY(list && list->Locate(QStringLiteral("SW_PATTERN_ID"), 701));
            act(patterns, "actSelectItem")->trigger();
        });
        bodyAction(w, "actSWPattern")->trigger();
        // The rows are in name order and show pattern 701's quantities as stored, e.g. 150.5.
        QCOMPARE(rows(w.body()->data()->cdsRequiredPart(), {SubWareKindName, RequiredQuantity}),
                 QStringLiteral("Кабель абонентский:40|Кабель магистральный:150.5|"
                                "Ответвитель абонентский:4"));
        w.closeAction()->trigger();
    });
    PickConstrObject(s.session, QVariant(), 0);
    // A successful copy raises no message.
    QCOMPARE(m_prompts->texts(), QStringList());
    QCOMPARE(s.keys(QStringLiteral("select subwarekind_id from zolt.requiredpart "
                                   "where constrobject_id = 1113")),
             QStringLiteral("11,12,21"));
}

void TstConstrObjectWindow::detailedInformation()
{
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    bool detail = false;
    onGuide<TfrmConstrObject>(*m_prompts, [&](TfrmConstrObject &w) {
        QVERIFY(w.list()->Locate(ConstrObjectId, 1110));
        // The detail window lists what invoices issued to section 1110's subtree, e.g. two issues
        // of the RG-11 cable under document 1 with quantities 3 and 2.
        onGuide<TfrmDetailWareKindInfo>(*m_prompts, [&](TfrmDetailWareKindInfo &d) {
            detail = true;
            QCOMPARE(d.windowTitle(),
                     QStringLiteral("Участок 1 [Детальная информация по установке оборудования]"));
            QCOMPARE(rows(d.cdsDetailWareKindInfo(),
                          {QStringLiteral("WARE_DESCR"), QStringLiteral("DOCNO"),
                           QStringLiteral("QUANTITY")}),
                     QStringLiteral("Кабель коаксиальный RG-11:1:3|Кабель коаксиальный "
                                    "RG-11:1:2|Усилитель домовой УД-30:1:1"));
            d.okPanel()->btnOk()->click();
        });
        bodyAction(w, "actDetailedInform")->trigger();
        w.closeAction()->trigger();
    });
    PickConstrObject(s.session, QVariant(), 0);
    QVERIFY(detail);
    // Opening the detail builds the signed-in user's subtree list for 1110, which holds its places
    // 1111, 1112 and 1113.
    QCOMPARE(s.subtreeList(s.session.signedInUserId()), QStringLiteral("1111,1112,1113"));
}

void TstConstrObjectWindow::childWindowReadOnly_data()
{
    QTest::addColumn<int>("parameter");
    QTest::addColumn<bool>("writable");
    // Activation parameter 1 opens the window writable; 0 makes it read-only.
    QTest::newRow("from the main menu") << 1 << true;
    QTest::newRow("from elsewhere") << 0 << false;
}

void TstConstrObjectWindow::childWindowReadOnly()
{
    QFETCH(int, parameter);
    QFETCH(bool, writable);
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    auto *w = new TfrmConstrObjectChild(s.session);
    KvMessageEvent activate(UM_CHILD_ACTIVATE, {}, parameter);
    // The window opens its list only when the activation event arrives.
    QCoreApplication::sendEvent(w, &activate);
    QVERIFY(w->body()->list()->Active());
    // It opens collapsed on a top-level object, the one the tree shows current.
    const QVariant parent = w->body()->list()->FieldValue(ParentObjectId);
    // A top-level object has a parent that is either null or 0.
    QVERIFY2(parent.isNull() || parent.toInt() == 0, qPrintable(parent.toString()));
    QVERIFY(w->body()->tree()->currentIndex().isValid());
    QVERIFY(!w->body()->tree()->currentIndex().parent().isValid());
    QVERIFY(w->body()->list()->Locate(ConstrObjectId, 1111));
    // Insert, insert child and delete all follow the writable flag, even on a place that could
    // otherwise be deleted.
    for (const char *name : {"actInsertRecord", "actInsertChildItem", "actDeleteRecord"})
        QCOMPARE(w->body()->action(QString::fromLatin1(name))->isEnabled(), writable);
    QVERIFY(w->close());
}

void TstConstrObjectWindow::newObjectNameIsCut()
{
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    onGuide<TfrmConstrObject>(*m_prompts, [&](TfrmConstrObject &w) {
        QVERIFY(w.list()->Locate(ConstrObjectId, 1110));
        bodyAction(w, "actInsertChildItem")->trigger();
        QVERIFY(w.body()->PropertiesShowing());
        TConstrObjectProps *props = w.body()->properties();
        // The drop-down offers the first words of the places' names.
        QCOMPARE(props->nameBox()->count(), 2);
        QCOMPARE(props->nameBox()->itemText(1), QStringLiteral("Дом "));
        QLineEdit *name = props->nameBox()->lineEdit();
        name->clear();
        // Typing 46 characters ("Дом 9 " plus 40 letters) leaves 40 stored, "Дом 9 " plus 34
        // letters, so the name is cut at 40 characters.
        typeText(name, QStringLiteral("Дом 9 ") + QString(40, u'к'));
        // Leaving the field commits the typed text.
        leave(name);
        const int place = props->typeBox()->findText(QStringLiteral("Место установки"));
        props->typeBox()->setCurrentIndex(place);
        // setCurrentIndex does not emit activated, so the signal is sent by hand as a user's
        // choice would send it.
        Q_EMIT props->typeBox()->activated(place);
        // Going back to the tree posts the new record and hides the properties.
        bodyAction(w, "actTreeList")->trigger();
        QVERIFY(!w.body()->PropertiesShowing());
        // The window remembers the last type chosen, 3 for a place.
        QCOMPARE(w.body()->data()->LastTypeId().toInt(), 3);
        w.closeAction()->trigger();
    });
    PickConstrObject(s.session, QVariant(), 0);
    // The new key is above 2000, which the object sequence in the fixture leads to.
    QCOMPARE(s.value(QStringLiteral("select constrobject_name || '/' || parentobject_id || '/' || "
                                    "constrobjtype_id from zolt.constrobject where "
                                    "constrobject_id > 2000"))
                 .toString(),
             QStringLiteral("Дом 9 ") + QString(34, u'к') + QStringLiteral("/1110/3"));
}

void TstConstrObjectWindow::failuresAreShown_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("parts"); // sub-kinds required by the node afterwards
    // Without the object sequence no key can be taken, so any insert fails before the properties
    // are shown.
    const QString noSequence = QStringLiteral("drop sequence zolt.constrobject_id_seq");
    const QString noKey = QStringLiteral("Ошибка поиска идентификатора записи");
    // Node 1111 keeps its parts 11 and 61; section 1110 has no parts of its own, so its row
    // expects none.
    QTest::newRow("no key for an object beside")
        << noSequence << 1111 << "actInsertRecord" << noKey << QStringLiteral("11,61");
    QTest::newRow("no key for an object under")
        << noSequence << 1110 << "actInsertChildItem" << noKey << QString();
    // The constraint makes copying pattern 701 fail as a whole: 1111 keeps only its own parts and
    // the failure is reported in one message.
    QTest::newRow("a pattern that cannot be copied")
        << QStringLiteral("alter table zolt.requiredpart add constraint no_forty "
                          "check (requiredquantity <> 40)")
        << 1111 << "actSWPattern" << QStringLiteral("Ошибка копирования шаблона")
        << QStringLiteral("11,61");
}

void TstConstrObjectWindow::failuresAreShown()
{
    QFETCH(QString, fixture);
    QFETCH(int, node);
    QFETCH(QString, action);
    QFETCH(QString, shown);
    QFETCH(QString, parts);
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    QVERIFY(s.exec(fixture));
    const QString objects = s.keys(QStringLiteral("select constrobject_id from zolt.constrobject"));
    onGuide<TfrmConstrObject>(*m_prompts, [&](TfrmConstrObject &w) {
        QVERIFY(w.list()->Locate(ConstrObjectId, node));
        // The pattern picker appears only for actSWPattern, and there it chooses 701.
        if (action == QStringLiteral("actSWPattern")) {
            onGuide<TfrmSWPattern>(*m_prompts, [&](TfrmSWPattern &patterns) {
                auto *list =
                    patterns.findChild<TKV_ClientDataSet *>(QStringLiteral("cdsSW_Pattern"));
                QVERIFY(list && list->Locate(QStringLiteral("SW_PATTERN_ID"), 701));
                act(patterns, "actSelectItem")->trigger();
            });
        }
        w.body()->action(action)->trigger();
        // Nothing was begun: the tree stays.
        QVERIFY(!w.body()->PropertiesShowing());
        QCOMPARE(w.list()->State(), KvDataSetState::Browse);
        w.closeAction()->trigger();
    });
    PickConstrObject(s.session, QVariant(), 0);
    // Each failure is shown in exactly one message, and no object is added or removed.
    QCOMPARE(m_prompts->texts(), QStringList{shown});
    QCOMPARE(s.keys(QStringLiteral("select constrobject_id from zolt.constrobject")), objects);
    QCOMPARE(s.keys(QStringLiteral("select subwarekind_id from zolt.requiredpart "
                                   "where constrobject_id = %1")
                        .arg(node)),
             parts);
}

// Unlike the service test, this one needs a full application, since it shows windows.
QTEST_MAIN(TstConstrObjectWindow)
#include "tst_constrobject_window.moc"
