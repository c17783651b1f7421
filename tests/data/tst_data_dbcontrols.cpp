// Editors bound to fields: showing, writing through the dataset's states, the search box.

#include "DataFixture.h"
#include "KV_DBControls.h"
#include "ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

// Tests editors bound to the fields of fresh card and ware type lists, which init() opens again
// for every test over the fixture's reset rows.
class TstDBControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void lineEdit_data();
    void lineEdit();
    void numberTyped_data();
    void numberTyped();
    void choiceEditors();
    void typedTextSurvivesOtherEditors();
    void textWithNulStaysInTheBox();
    void locateByEdit_data();
    void locateByEdit();

private:
    std::unique_ptr<DataFixture> f;
    std::unique_ptr<TKV_ClientDataSet> cards;
    std::unique_ptr<TKV_ClientDataSet> wareTypes;
    // Counts init() calls so that each test's providers get new names: Card1 and WareType1, then
    // Card2 and WareType2, and so on.
    int m_lists = 0;
};

void TstDBControls::initTestCase()
{
    f = std::make_unique<DataFixture>();
    QVERIFY2(f->isValid(), qPrintable(f->error()));
}

void TstDBControls::init()
{
    QVERIFY(f->resetRows());
    const QString n = QString::number(++m_lists);
    // Ordered by card_id, so the first row the editors show is card 1, and Next moves to card 2.
    cards =
        f->clientDataSet(QStringLiteral("cdsWareCard"),
                         f->provider(QStringLiteral("Card") + n,
                                     QStringLiteral("select * from zolt.t_card order by card_id"),
                                     QStringLiteral("zolt.t_card"), QStringLiteral("CARD_ID")));
    // The ware types, ordered by name, feed the lookup combo and the search box tests.
    wareTypes = f->clientDataSet(
        QStringLiteral("cdsWareType"),
        f->provider(QStringLiteral("WareType") + n,
                    QStringLiteral("select * from zolt.t_waretype order by waretypename")));
    QVERIFY(wareTypes->Open());
    QVERIFY(cards->Open());
}

// With automatic edit the box is writable in browse state, and typing starts the edit. Without it,
// the box stays read-only until the dataset itself enters edit state.
void TstDBControls::lineEdit_data()
{
    QTest::addColumn<bool>("autoEdit");
    QTest::addColumn<bool>("written");
    QTest::newRow("automatic edit: typing edits the row") << true << true;
    QTest::newRow("no automatic edit: the box is read-only") << false << false;
}

void TstDBControls::lineEdit()
{
    QFETCH(bool, autoEdit);
    QFETCH(bool, written);
    cards->setAutoEdit(autoEdit);
    // A space groups thousands and two decimals are shown: card 1's 12.5 reads 12.50, and 1234.5
    // later reads 1 234.50.
    cards->FieldByName(QStringLiteral("PRICE"))->DisplayFormat = QStringLiteral("### ##0.00");
    QLineEdit rack;
    QLineEdit price;
    BindLineEdit(&rack, cards.get(), QStringLiteral("RACKCODE"));
    BindLineEdit(&price, cards.get(), QStringLiteral("PRICE"));
    QCOMPARE(rack.text(), QStringLiteral("A1"));
    QCOMPARE(price.text(), QStringLiteral("12.50"));
    // While the dataset browses, the box's read-only state follows autoEdit.
    QCOMPARE(rack.isReadOnly(), !autoEdit);
    QVERIFY(cards->Next());
    QCOMPARE(rack.text(), QStringLiteral("B2"));

    // Without automatic edit, read-only tracks the dataset's state: Edit opens the box and Cancel
    // closes it again.
    if (!written) {
        QVERIFY(cards->Edit()); // the window starts the edit; now the box can be typed into
        QVERIFY(!rack.isReadOnly());
        cards->Cancel();
        QVERIFY(rack.isReadOnly());
        return;
    }
    rack.setFocus();
    rack.selectAll();
    QTest::keyClicks(&rack, QStringLiteral("C3"));
    // the text reaches the row when the dataset posts (or the box is left)
    QVERIFY(cards->Post());
    QCOMPARE(cards->FieldByName(QStringLiteral("RACKCODE"))->AsString(), QStringLiteral("C3"));
    // The post keeps the change in the dataset's change log; nothing here applies it to the
    // server.
    QCOMPARE(cards->ChangeCount(), 1);
    // while editing the box shows the plain value, and a typed number is read back
    QVERIFY(cards->Edit());
    QCOMPARE(price.text(), QStringLiteral("99.99"));
    price.selectAll();
    // The typed text has a blank thousands group and a comma decimal. Return writes it to the
    // field before any post, where it reads as 1234.5.
    QTest::keyClicks(&price, QStringLiteral("1 234,5"));
    QTest::keyClick(&price, Qt::Key_Return);
    QCOMPARE(cards->FieldByName(QStringLiteral("PRICE"))->AsFloat(), 1234.5);
    QVERIFY(cards->Post());
    // Back in browse state, the display format applies again.
    QCOMPARE(price.text(), QStringLiteral("1 234.50"));
}

// Covers how typed price text is read. A blank before a three-digit group is a thousands
// separator, as in 1 234,56; with one digit after it, as in 1 5, it reads as a 0, giving 105. A
// comma or point is the decimal mark, and either side of it may be empty. An empty box means null,
// and any other leftover character refuses the whole text.
void TstDBControls::numberTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: null; "refused": the old price stays
    QTest::newRow("comma") << "1,5" << "1.5";
    QTest::newRow("point") << "1.5" << "1.5";
    QTest::newRow("no whole part") << ",5" << "0.5";
    QTest::newRow("no fraction") << "5," << "5";
    QTest::newRow("thousands grouped") << "1 234,56" << "1234.56";
    QTest::newRow("grouped as printed") << "12 345 678.9" << "12345678.9";
    QTest::newRow("blank inside reads as 0") << "1 5" << "105";
    QTest::newRow("negative") << "-2,25" << "-2.25";
    QTest::newRow("cleared") << "" << "";
    QTest::newRow("a unit after the number") << "1,5 кг" << "refused";
    QTest::newRow("letters") << "abc" << "refused";
    QTest::newRow("two points") << "1.2.3" << "refused";
}

void TstDBControls::numberTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    ScriptedPrompts prompts;
    cards->setAutoEdit(true);
    QLineEdit price;
    QLineEdit rack;
    BindLineEdit(&price, cards.get(), QStringLiteral("PRICE"));
    BindLineEdit(&rack, cards.get(), QStringLiteral("RACKCODE"));
    price.setFocus();
    price.selectAll();
    // insert() is a programmatic change, so the two signals that typing and leaving the box would
    // send are emitted by hand for the binding to read the text.
    price.insert(typed);
    Q_EMIT price.textEdited(price.text());
    Q_EMIT price.editingFinished();
    KvField *field = cards->FieldByName(QStringLiteral("PRICE"));
    // A refused text shows one error quoting it, keeps card 1's 12.5 in the field and puts the
    // field's value back in the box.
    if (stored == QLatin1String("refused")) {
        QCOMPARE(prompts.texts(Prompts::Kind::Error),
                 QStringList{QStringLiteral("«%1» не является числом. Введите число, например "
                                            "1,5.")
                                 .arg(typed)});
        QCOMPARE(field->AsDecimal(), KvDecimal::fromString(u"12.5"));
        QCOMPARE(price.text(), field->AsString()); // the old value back, nothing dropped
        return;
    }
    QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join('\n')));
    // An accepted text raises no prompt; an empty box writes null rather than zero.
    if (stored.isEmpty())
        QVERIFY(field->IsNull());
    else
        QCOMPARE(field->AsDecimal(), KvDecimal::fromString(stored));
}

void TstDBControls::choiceEditors()
{
    QComboBox tax;
    QComboBox wareType;
    QCheckBox zeroQuantity;
    QDateEdit date;
    // The minimum date, shown as a blank, stands for an empty field: setting the editor to it
    // later writes null.
    date.setMinimumDate(QDate(1900, 1, 1));
    date.setSpecialValueText(QStringLiteral(" "));
    // Each item pairs the shown text with the stored TAXPERCENT value; card 1's 20 shows as 20%.
    BindComboBox(&tax, cards.get(), QStringLiteral("TAXPERCENT"),
                 {{QStringLiteral("без НДС"), 0},
                  {QStringLiteral("10%"), 10},
                  {QStringLiteral("18%"), 18},
                  {QStringLiteral("20%"), 20}});
    BindLookupCombo(&wareType, cards.get(), QStringLiteral("WARETYPE_ID"), wareTypes.get(),
                    QStringLiteral("WARETYPE_ID"), QStringLiteral("WARETYPENAME"));
    // Card 3 shows checked, and clicking it writes 1.0. So 0 is the value shown as checked and 1
    // the unchecked one.
    BindCheckBox(&zeroQuantity, cards.get(), QStringLiteral("CURRENTQUANTITY"), 0, 1);
    BindDateEdit(&date, cards.get(), QStringLiteral("CARDDATE"));

    QCOMPARE(tax.currentText(), QStringLiteral("20%"));
    QCOMPARE(wareType.currentText(), QStringLiteral("Кабель РК-75"));
    QVERIFY(!zeroQuantity.isChecked());
    QCOMPARE(date.date(), QDate(2004, 1, 5));
    QVERIFY(cards->Locate(QStringLiteral("CARD_ID"), 3));
    QVERIFY(zeroQuantity.isChecked());

    // choosing writes the stored key
    tax.setCurrentIndex(2);
    Q_EMIT tax.activated(2);
    // The choice put the dataset into edit state and wrote 18, the value paired with item 2.
    QCOMPARE(cards->State(), KvDataSetState::Edit);
    QCOMPARE(cards->FieldByName(QStringLiteral("TAXPERCENT"))->AsInteger(), 18);
    const int amplifier = wareType.findText(QStringLiteral("Усилитель"));
    wareType.setCurrentIndex(amplifier);
    Q_EMIT wareType.activated(amplifier);
    // The lookup combo writes the chosen row's WARETYPE_ID, 11 for this name, not its text.
    QCOMPARE(cards->FieldByName(QStringLiteral("WARETYPE_ID"))->AsInteger(), 11);
    date.setDate(date.minimumDate());
    QVERIFY(cards->FieldByName(QStringLiteral("CARDDATE"))->IsNull());
    zeroQuantity.click();
    QCOMPARE(cards->FieldByName(QStringLiteral("CURRENTQUANTITY"))->AsFloat(), 1.0);
    // Cancel drops every change the editors wrote, and each editor shows card 3's stored values
    // again.
    cards->Cancel();
    QCOMPARE(tax.currentText(), QStringLiteral("20%"));
    QCOMPARE(date.date(), QDate(2004, 3, 1));
}

// Text typed into a box but not yet written stays while other editors write their fields.
void TstDBControls::typedTextSurvivesOtherEditors()
{
    cards->setAutoEdit(true);
    QLineEdit rack;
    QLineEdit notice;
    QComboBox tax;
    QCheckBox zeroQuantity;
    BindLineEdit(&rack, cards.get(), QStringLiteral("RACKCODE"));
    BindLineEdit(&notice, cards.get(), QStringLiteral("NOTICE"));
    BindComboBox(&tax, cards.get(), QStringLiteral("TAXPERCENT"),
                 {{QStringLiteral("без НДС"), 0},
                  {QStringLiteral("10%"), 10},
                  {QStringLiteral("18%"), 18},
                  {QStringLiteral("20%"), 20}});
    BindCheckBox(&zeroQuantity, cards.get(), QStringLiteral("CURRENTQUANTITY"), 0, 1);
    QCOMPARE(rack.text(), QStringLiteral("A1"));

    rack.selectAll();
    QTest::keyClicks(&rack, QStringLiteral("Z9"));
    QCOMPARE(cards->State(), KvDataSetState::Edit);
    // Typing started the edit, but the field still holds A1: the text waits in the box until a
    // post or until the box is left.
    QCOMPARE(cards->FieldByName(QStringLiteral("RACKCODE"))->AsString(), QStringLiteral("A1"));

    tax.setCurrentIndex(2);
    Q_EMIT tax.activated(2);
    QCOMPARE(cards->FieldByName(QStringLiteral("TAXPERCENT"))->AsInteger(), 18);
    // Writing TAXPERCENT through the combo does not refresh the rack box from the row, which would
    // lose Z9.
    QCOMPARE(rack.text(), QStringLiteral("Z9"));
    zeroQuantity.click();
    QCOMPARE(rack.text(), QStringLiteral("Z9"));
    notice.selectAll();
    QTest::keyClicks(&notice, QStringLiteral("second"));
    // Return writes only the notice box's own text; rack still keeps its unwritten Z9.
    QTest::keyClick(&notice, Qt::Key_Return);
    QCOMPARE(cards->FieldByName(QStringLiteral("NOTICE"))->AsString(), QStringLiteral("second"));
    QCOMPARE(rack.text(), QStringLiteral("Z9"));
    QCOMPARE(tax.currentText(), QStringLiteral("18%"));

    // a value set from code shows in its own editor
    cards->FieldByName(QStringLiteral("TAXPERCENT"))->setValue(10);
    // A value set in code reaches its own editor, still without refreshing the others.
    QCOMPARE(tax.currentText(), QStringLiteral("10%"));
    QCOMPARE(rack.text(), QStringLiteral("Z9"));

    // the post takes the typed text; cancel brings every editor back to the row
    QVERIFY(cards->Post());
    QCOMPARE(cards->FieldByName(QStringLiteral("RACKCODE"))->AsString(), QStringLiteral("Z9"));
    // The post collected Z9 from the box along with the field values already written.
    QCOMPARE(cards->FieldByName(QStringLiteral("TAXPERCENT"))->AsInteger(), 10);
    rack.selectAll();
    QTest::keyClicks(&rack, QStringLiteral("Q1"));
    tax.setCurrentIndex(3);
    Q_EMIT tax.activated(3);
    // Cancel discards both the typed Q1 and the 20% choice, and every editor shows the posted row
    // again.
    cards->Cancel();
    QCOMPARE(rack.text(), QStringLiteral("Z9"));
    QCOMPARE(tax.currentText(), QStringLiteral("10%"));
}

void TstDBControls::textWithNulStaysInTheBox()
{
    // Pasted text holding a NUL character: the server would keep it cut at the character,
    // so the post is refused and the box keeps everything that was typed.
    ScriptedPrompts prompts;
    cards->setAutoEdit(true);
    cards->FieldByName(QStringLiteral("NOTICE"))->DisplayLabel = QStringLiteral("Примечание");
    QLineEdit notice;
    BindLineEdit(&notice, cards.get(), QStringLiteral("NOTICE"));
    notice.selectAll();
    QTest::keyClicks(&notice, QStringLiteral("n"));
    // insert() puts the zero character between the typed n and ul.
    notice.insert(QString(QChar(u'\0')));
    QTest::keyClicks(&notice, QStringLiteral("ul"));
    const QString typed = QStringLiteral("n") + QChar(u'\0') + QStringLiteral("ul");
    QCOMPARE(notice.text(), typed);
    // The post refuses the text and shows an error naming the field by the label set above.
    QVERIFY(!cards->Post());
    QCOMPARE(prompts.texts(Prompts::Kind::Error),
             QStringList{QStringLiteral("В поле «Примечание» есть символ с кодом 0: такой текст "
                                        "сохранить нельзя. Уберите этот символ.")});
    QCOMPARE(cards->State(), KvDataSetState::Edit);
    QCOMPARE(notice.text(), typed);
    // The field holds the whole text as well; only the post was refused, and nothing was queued.
    QCOMPARE(cards->FieldByName(QStringLiteral("NOTICE"))->AsString(), typed);
    QCOMPARE(cards->ChangeCount(), 0);
}

void TstDBControls::locateByEdit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("found") << "разв" << true;
    QTest::newRow("not found") << "zz" << false;
}

void TstDBControls::locateByEdit()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    // Sets the name index the search runs on. The box's text is a partial name, as the found row
    // shows.
    wareTypes->setIndexFieldNames(QStringLiteral("WARETYPENAME"));
    QLineEdit search;
    search.setText(text);
    // Returns whether a row was found. The text turns red on a miss and takes the default text
    // colour on a hit.
    QCOMPARE(LocateByEdit(wareTypes.get(), &search), found);
    QCOMPARE(search.palette().color(QPalette::Text),
             found ? QApplication::palette(&search).color(QPalette::WindowText) : QColor(Qt::red));
    // A hit moves to the row with id 12; a miss leaves the cursor where the list stood, expected
    // on id 10.
    QCOMPARE(wareTypes->FieldByName(QStringLiteral("WARETYPE_ID"))->AsInteger(), found ? 12 : 10);
}

QTEST_MAIN(TstDBControls)
#include "tst_data_dbcontrols.moc"
