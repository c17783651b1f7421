// The organisations guide driven headless: a new organisation entered in the properties
// panel takes MAX+1 as key and code, the OK/cancel picker answers, the main menu's mode.

#include "GuideDriver.h"
#include "GuidePickers.h"
#include "GuideTestSession.h"
#include "frmuCompanyGuide.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// Cases run in declaration order against one database, so rows added or deleted earlier stay
// visible to later cases.
class TstGuidesCompany : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void newOrganisationFromThePanel();
    void okCancelPicker_data();
    void okCancelPicker();
    void mainMenuModeCannotChoose();
    void deleteAsksWithTheName();

private:
    GuideTestSession m_s;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TstGuidesCompany::initTestCase()
{
    QString error;
    QVERIFY2(m_s.open(&error), qPrintable(error));
    // Three organisations with keys and codes 55 to 57; the highest, 57, is why a new one gets 58.
    QVERIFY(m_s.exec(QStringLiteral(
        "insert into zolt.company (company_id, company_code, company_name, valid_to) values "
        "(55, '55', 'Альфа', date '4712-12-31'), (56, '56', 'Бета', date '4712-12-31'),"
        "(57, '57', 'Гамма', date '4712-12-31')")));
}

void TstGuidesCompany::init()
{
    m_prompts.reset();
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void TstGuidesCompany::newOrganisationFromThePanel()
{
    onGuide<TfrmCompanyGuide>(*m_prompts, [&](TfrmCompanyGuide &w) {
        QCOMPARE(w.windowTitle(), QStringLiteral("\"Организации\" (справочник)"));
        // The grid cannot be edited, so a new organisation is entered in the properties panel.
        QVERIFY(w.body()->grid()->ReadOnly());
        act(w, "actNewCompany")->trigger();
        QCOMPARE(w.list()->State(), KvDataSetState::Insert);
        QLineEdit *code = w.findChild<QLineEdit *>(QStringLiteral("edtCompanyCode"));
        // The code is filled in as the highest one plus one: 57 + 1 = 58.
        QCOMPARE(code->text(), QStringLiteral("58"));
        typeText(w.nameBox(), QStringLiteral("Дельта"));
        // Leaving the box writes the typed name to the field before posting.
        leave(w.nameBox());
        // Letters cannot be typed into the tax number, nor more than the column's ten
        // characters; a resident's number of ten digits is refused when posted.
        QLineEdit *unn = w.findChild<QLineEdit *>(QStringLiteral("edtUNN"));
        // The x is refused and only the first ten of the twelve digits fit: "49x0123457123"
        // becomes "4901234571".
        typeText(unn, QStringLiteral("49x0123457123"));
        QCOMPARE(unn->text(), QStringLiteral("4901234571"));
        // A new organisation starts as a resident, which makes a ten-digit number invalid.
        QVERIFY(w.findChild<QCheckBox *>(QStringLiteral("chkResident"))->isChecked());
        auto *panelNav = w.findChild<TKV_DBNavigator *>(QStringLiteral("dbNavCompany"));
        // Posted through the panel's own navigator; the ten-digit resident number is refused, so
        // the row stays in Insert.
        QTest::mouseClick(panelNav->button(nbPost), Qt::LeftButton);
        QCOMPARE(w.list()->State(), KvDataSetState::Insert);
        unn->clear();
        typeText(unn, QStringLiteral("490123457"));
        // Nine digits pass, the row is posted and the list returns to browsing.
        QTest::mouseClick(panelNav->button(nbPost), Qt::LeftButton);
        QCOMPARE(w.list()->State(), KvDataSetState::Browse);
        act(w, "actMrCancel")->trigger();
    });
    QCOMPARE(PickCompany(0, 0).toInt(), 0);
    // Residence is stored as 1 from the checkbox, no director as 0, and the row is valid until
    // 31/12/4712.
    QCOMPARE(m_s.value(QStringLiteral("select concat(company_code, '|', company_name, '|', unn, "
                                      "'|', belarus_sgn, '|', director_id, '|', "
                                      "to_char(valid_to, 'DD/MM/YYYY')) "
                                      "from zolt.company where company_id = 58"))
                 .toString(),
             QStringLiteral("58|Дельта|490123457|1|0|31/12/4712"));
    // The only message is the refusal of the ten-digit number.
    QCOMPARE(m_prompts->texts(),
             QStringList{QStringLiteral("Поле «УНН» должно содержать 9 цифр.")});
}

void TstGuidesCompany::okCancelPicker_data()
{
    // Each row names the action triggered and the key PickCompany must then return.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");
    QTest::newRow("Ok") << QStringLiteral("actMrOk") << 56;
    // Ok returns the located organisation, Бета (56); cancelling returns the key passed in, 55.
    QTest::newRow("Отмена и выход") << QStringLiteral("actMrCancel") << 55;
}

void TstGuidesCompany::okCancelPicker()
{
    QFETCH(QString, action);
    QFETCH(int, answer);
    onGuide<TfrmCompanyGuide>(*m_prompts, [&](TfrmCompanyGuide &w) {
        QAction *ok = act(w, "actMrOk");
        QCOMPARE(ok->text(), QStringLiteral("Ok"));
        QCOMPARE(ok->toolTip(), QStringLiteral("Подтвердить выбор"));
        QVERIFY(ok->isEnabled());
        QVERIFY(w.list()->Locate(QStringLiteral("COMPANY_NAME"), QStringLiteral("Бета")));
        w.findChild<QAction *>(action)->trigger();
        QVERIFY(!w.isVisible());
    });
    // With 1 as the second argument the Ok action is enabled (checked above); with 0, as in the
    // next case, it is not.
    QCOMPARE(PickCompany(QVariant::fromValue(qint64(55)), 1).toInt(), answer);
}

void TstGuidesCompany::mainMenuModeCannotChoose()
{
    onGuide<TfrmCompanyGuide>(*m_prompts, [&](TfrmCompanyGuide &w) {
        QVERIFY(!act(w, "actMrOk")->isEnabled());
        TKV_DBGridEh *grid = w.body()->grid();
        QVERIFY(w.list()->Locate(QStringLiteral("COMPANY_NAME"), QStringLiteral("Бета")));
        // In this mode a double click neither chooses (the window stays open) nor starts editing
        // (the list stays in Browse).
        doubleClick(grid, cell(w, QStringLiteral("COMPANY_NAME")));
        QVERIFY(w.isVisible());
        QCOMPARE(w.list()->State(), KvDataSetState::Browse);
        act(w, "actMrCancel")->trigger();
    });
    QCOMPARE(PickCompany(0, 0).toInt(), 0);
}

void TstGuidesCompany::deleteAsksWithTheName()
{
    // An organisation that still has personnel is refused before the question, in the words
    // of the guides' reference checks; a free one is deleted after the question.
    QVERIFY(m_s.exec(QStringLiteral("insert into zolt.personnel (person_id, company_id, persname) "
                                    "values (301, 57, 'Гаммов Г.Г.')")));
    // Every question is answered Yes, so the free organisation is deleted once asked.
    m_prompts->defaultAnswer = Prompts::Yes;
    onGuide<TfrmCompanyGuide>(*m_prompts, [&](TfrmCompanyGuide &w) {
        QVERIFY(w.list()->Locate(QStringLiteral("COMPANY_NAME"), QStringLiteral("Гамма")));
        // Гамма is referenced by person 301, so the deletion is refused and the row stays in the
        // list.
        act(w, "actDeleteCompany")->trigger();
        QVERIFY(values(w.list(), QStringLiteral("COMPANY_NAME")).contains(QStringLiteral("Гамма")));
        QVERIFY(w.list()->Locate(QStringLiteral("COMPANY_NAME"), QStringLiteral("Альфа")));
        act(w, "actDeleteCompany")->trigger();
        QVERIFY(
            !values(w.list(), QStringLiteral("COMPANY_NAME")).contains(QStringLiteral("Альфа")));
        act(w, "actMrCancel")->trigger();
    });
    PickCompany(0, 0);
    QCOMPARE(m_prompts->texts(),
             (QStringList{QStringLiteral("\"Гамма\" удалить нельзя, т.к. есть ссылка из "
                                         "справочника персонала"),
                          QStringLiteral("Удалять запись? Альфа")}));
    // The refusal is shown as a warning, before the later Yes question about Альфа.
    QCOMPARE(m_prompts->shown().first().kind, Prompts::Kind::Warning);
    // Гамма (57) is still stored while Альфа (55) is gone.
    QVERIFY(m_s.value(QStringLiteral("select company_id from zolt.company where company_id = 57"))
                .isValid());
    QVERIFY(!m_s.value(QStringLiteral("select company_id from zolt.company where company_id = 55"))
                 .isValid());
}

QTEST_MAIN(TstGuidesCompany)
#include "tst_guides_company.moc"
