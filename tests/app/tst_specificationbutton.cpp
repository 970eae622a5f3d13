#include "app/configurationcommands.h"
#include "app/mainwindow.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "catalogue/reportlines.h"
#include "specification/pricing.h"
#include "specification/reportlinesmodel.h"
#include "specification/specificationwindow.h"
#include "support/messageboxwatcher.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/programtest.h"
#include "support/testserver.h"
#include "support/valvegroupsteps.h"
#include "support/userinput.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace kvartson;
using namespace kvartson::test;

// "Спецификация" on the "Конфигуратор" page, as a user meets it: the page's
// choices become the lines of the specification window, lists whose text
// names no row are left out with one message, and the gauge list follows the
// gauges the build leaves on offer.
class SpecificationButtonTest : public ProgramTest
{
    Q_OBJECT

public:
    SpecificationButtonTest() {}

private:

    QWidget *page() const { return fixture->find<QWidget>(QStringLiteral("TabSheet1")); }
    LookupList *list(const char *name) const { return page()->findChild<LookupList *>(QLatin1String(name)); }
    QCheckBox *box(const char *name) const { return page()->findChild<QCheckBox *>(QLatin1String(name)); }
    QToolButton *button() const { return page()->findChild<QToolButton *>(QStringLiteral("SpeedButton4")); }
    SpecificationWindow *window() const { return fixture->window<SpecificationWindow>(QStringLiteral("f_report")); }
    Dataset *dataset(const char *name) const { return fixture->main()->catalogue()->dataset(QLatin1String(name)); }

    static void click(QCheckBox *checkBox)
    {
        QTest::mouseClick(checkBox, Qt::LeftButton, Qt::NoModifier, QPoint(8, checkBox->height() / 2));
    }

    // Clicks the button and returns the codes of the lines built, in order;
    // the message boxes shown on the way land in `messages`.
    QStringList build(QStringList *messages = nullptr)
    {
        MessageBoxWatcher boxes;
        QTest::mouseClick(button(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return window()->isVisible(); }))
            return {QStringLiteral("the window did not open")};
        if (messages)
            *messages = boxes.texts();
        QStringList codes;
        for (const ReportLine &line : ReportLines(fixture->main()->catalogue()->database()).all())
            codes << QStringLiteral("%1 %2 x%3").arg(line.n).arg(line.code).arg(line.kol);
        window()->close();
        return codes;
    }

private slots:
    // Every case on the catalogue file and on the catalogue server alike.
    void initTestCase_data() { addEngineRows(); }

    void buttonSitsOnThePageWithItsWholeCaption()
    {
        QToolButton *specification = button();
        QVERIFY(specification);
        QCOMPARE(specification->text(), QStringLiteral("Спецификация"));
        // At 272 in the right column, which starts at 768 and moves right
        // as the window's extra width is shared out.
        auto *accessories = page()->findChild<QWidget *>(QStringLiteral("accessoriesGroup"));
        QVERIFY(accessories);
        QCOMPARE(specification->pos(), QPoint(accessories->x(), 272));
        QVERIFY(specification->x() >= 768);
        QCOMPARE(specification->height(), 25);
        QVERIFY(specification->width() >= 137);
        QVERIFY(specification->width() >= specification->sizeHint().width());
        QVERIFY(specification->autoRaise());
        QVERIFY(!specification->icon().isNull());
        QVERIFY(specification->isEnabled());
        QVERIFY(specification->isVisible());
        // Nothing on the page lies over it.
        const QPoint centre = specification->geometry().center();
        QCOMPARE(page()->childAt(centre), static_cast<QWidget *>(specification));
    }

    // The page's choices, each line numbered, the window on the last line
    // and the next hand-made line numbered after them.
    void theLinesAreThoseOfThePage()
    {
        // As the program starts: the first pump group's central plate, the
        // suction filter checked, the first tank and filler cap shown.
        QCOMPARE(build(), QStringList({"1 B1-1 x1", "2 T-05 x1", "3 SF-1 x1", "4 TU.12x1,5 x1", "5 AD-2 x2",
                                       "6 PL-1 x1", "7 G-1 x1"}));
        QCOMPARE(fixture->main()->nextLineNumber(), 8);

        pick(list("DBLookupComboboxEh1"), QStringLiteral("24 В"));
        pick(list("DBLookupComboboxEh2"), QStringLiteral("Двигатель 24 В 2,2 кВт"));
        pick(list("DBLookupComboboxEh3"), QStringLiteral("Стартер 24 В"));
        click(box("CheckBox4"));
        click(box("CheckBox10"));
        addPlate(*fixture, QStringLiteral("Плита промежуточная Ду6"), QStringLiteral("2"));
        click(box("CheckBox7"));
        pick(list("DBLookupComboboxEh10"), QStringLiteral("Манометр 0-250 бар"));
        QStringList messages;
        QCOMPARE(build(&messages),
                 QStringList({"1 DC-22 x1", "2 ST-24 x1", "3 CB-1 x1", "4 B1-1 x1", "5 T-05 x1", "6 CP-2 x1",
                              "7 A01-2 x1", "8 SP-1 x2", "9 PL-1 x1", "10 G-1 x1", "11 MN-17 x1", "12 AD-1 x1",
                              "13 AD-3 x1"}));
        QCOMPARE(messages, QStringList());
        QCOMPARE(fixture->main()->nextLineNumber(), 14);

        // The window opens on the last line.
        MessageBoxWatcher boxes;
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_VERIFY(window()->isVisible());
        auto *grid = window()->findChild<QTableView *>(QStringLiteral("DBGridEh1"));
        QCOMPARE(grid->currentIndex().row(), 12);
        window()->close();
    }

    // A discount typed into the window shows the lines as they are stored,
    // each priced to the cent by the money rule, one discount after another;
    // on a server, a connection lost meanwhile costs one error box and the
    // next discount goes through on a new one.
    void aDiscountShowsTheStoredLinesToTheCent()
    {
        click(box("CheckBox3"));
        QCOMPARE(build().size(), 8);
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_VERIFY(window()->isVisible());
        QLineEdit *discount = window()->discountField();
        const ReportLines report(fixture->main()->catalogue()->database());
        const auto enter = [&](const QString &text) {
            discount->setFocus();
            discount->selectAll();
            QTest::keyClick(discount, Qt::Key_Backspace);
            QTest::keyClicks(discount, text);
            QTest::keyClick(discount, Qt::Key_Return);
        };
        const auto shownAreStoredAt = [&](double percent) {
            const QList<ReportLine> stored = report.all();
            QCOMPARE(window()->linesModel()->lines(), stored);
            QCOMPARE(stored.size(), 8);
            for (const ReportLine &line : stored) {
                const ReportLine rule = Pricing::discounted(line, percent);
                QCOMPARE(QString::number(line.cena, 'g', 17), QString::number(rule.cena, 'g', 17));
                QCOMPARE(QString::number(line.summa, 'g', 17), QString::number(rule.summa, 'g', 17));
            }
        };
        const struct
        {
            const char *typed;
            double percent;
        } discounts[] = {{"7.5", 7.5}, {"33", 33}, {"", 0}, {"12.25", 12.25}};
        for (const auto &[typed, percent] : discounts) {
            enter(QLatin1String(typed));
            QCOMPARE(window()->discount(), percent);
            shownAreStoredAt(percent);
            if (QTest::currentTestFailed())
                return;
        }
        if (fixture->server()) {
            MessageBoxWatcher boxes;
            dropConnectionsTo(fixture->server()->name());
            enter(QStringLiteral("20"));
            QTRY_COMPARE(boxes.texts().size(), 1);
            // The server's own words for a connection it ended.
            QVERIFY2(boxes.texts().first().contains(QStringLiteral("57P01")), qPrintable(boxes.texts().first()));
            QCOMPARE(window()->discount(), 12.25);
            enter(QStringLiteral("20"));
            QCOMPARE(boxes.texts(), QStringList{boxes.texts().first()});
            QCOMPARE(window()->discount(), 20.0);
            shownAreStoredAt(20);
            QCOMPARE(boxes.texts().size(), 1);
        }
        window()->close();
    }

    // Typed text that names no catalogue row gives no line; the user is told
    // once, before the window opens, which lists were left out.
    void listsWithUnmatchedTextAreLeftOutAndTold()
    {
        LookupList *motor = list("DBLookupComboboxEh2");
        motor->setFocus();
        typeText(motor, QStringLiteral("Мотор с Марса"));
        LookupList *remote = list("DBLookupComboboxEh13");
        click(box("CheckBox8"));
        remote->setFocus();
        typeText(remote, QStringLiteral("Пульт на луне"));
        QStringList messages;
        const QStringList lines = build(&messages);
        QVERIFY(!lines.isEmpty());
        QVERIFY(!lines.join(QLatin1Char(' ')).contains(QStringLiteral("M-")));
        QVERIFY(!lines.join(QLatin1Char(' ')).contains(QStringLiteral("RC-")));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().contains(QStringLiteral("«Электродвигатель»: текст «Мотор с Марса»")));
        QVERIFY(messages.first().contains(QStringLiteral("«Пульт выносной»: текст «Пульт на луне»")));
    }

    // Another tank of the same type takes the same caps: the cap the list
    // still shows is the one priced, not the first of the re-read caps.
    void aFillerCapThatStillFitsKeepsItsLine()
    {
        LookupList *fillerCap = list("DBLookupComboboxEh11");
        pick(fillerCap, QStringLiteral("Горловина малая с фильтром"));
        pick(list("DBLookupComboboxEh8"), QStringLiteral("Бак 10 л"));
        QCOMPARE(fillerCap->text(), QStringLiteral("Горловина малая с фильтром"));
        QVERIFY(fillerCap->showsCurrentRow());
        QStringList messages;
        const QString lines = build(&messages).join(QLatin1Char(' '));
        QVERIFY2(lines.contains(QStringLiteral("T-10 x1")) && lines.contains(QStringLiteral("G-1X x1")), qPrintable(lines));
        QVERIFY2(!lines.contains(QStringLiteral("G-1 ")), qPrintable(lines));
        QCOMPARE(messages, QStringList());
    }

    // A new pump group clears the relief valve but leaves a coil shown: it
    // gives no line, and the message names it with the lists left out.
    void aCoilWithoutItsReliefValveIsNamed()
    {
        pick(list("DBLookupComboboxEh6"), QStringLiteral("Клапан разгрузки с электромагнитом"));
        QCOMPARE(list("DBLookupComboboxEh14")->text(), QStringLiteral("Катушка 24 В"));
        QVERIFY(build().join(QLatin1Char(' ')).contains(QStringLiteral("C-24 x1")));
        pick(list("DBLookupComboboxEh4"), QStringLiteral("Группа 2"));
        QCOMPARE(list("DBLookupComboboxEh6")->text(), QString());
        QCOMPARE(list("DBLookupComboboxEh14")->text(), QStringLiteral("Катушка 24 В"));
        QStringList messages;
        const QString lines = build(&messages).join(QLatin1Char(' '));
        QVERIFY2(!lines.contains(QStringLiteral("C-24")) && !lines.contains(QStringLiteral("RV-")), qPrintable(lines));
        QCOMPARE(messages, QStringList({QStringLiteral("В спецификацию не вошли:\n"
                                                       "«Катушка»: «Катушка 24 В» без разгрузочного клапана")}));
    }

    // A row gone from the catalogue since it was picked (another user, the
    // editor) is named by the caption of its list on the page.
    void aListWhoseRowIsGoneIsNamedAsThePageNamesIt()
    {
        pick(list("DBLookupComboboxEh1"), QStringLiteral("24 В"));
        pick(list("DBLookupComboboxEh2"), QStringLiteral("Двигатель 24 В 2,2 кВт"));
        pick(list("DBLookupComboboxEh3"), QStringLiteral("Стартер 24 В"));
        pick(list("DBLookupComboboxEh6"), QStringLiteral("Клапан разгрузки ручной"));
        pick(list("DBLookupComboboxEh12"), QStringLiteral("Муфта 2"));
        const int motor = list("DBLookupComboboxEh2")->key().toInt();
        const int coupling = list("DBLookupComboboxEh12")->key().toInt();
        QSqlQuery remove(fixture->main()->catalogue()->database());
        for (const QString &statement : {QStringLiteral("DELETE FROM motor WHERE id=%1").arg(motor),
                                         QStringLiteral("DELETE FROM starter WHERE id=1"),
                                         QStringLiteral("DELETE FROM poppetall WHERE id=1"),
                                         QStringLiteral("DELETE FROM coupling WHERE id=%1").arg(coupling)})
            QVERIFY2(remove.exec(statement), qPrintable(remove.lastError().text()));
        QStringList messages;
        build(&messages);
        QCOMPARE(messages.size(), 1);
        const QStringList named = messages.first().split(QLatin1Char('\n')).mid(1);
        QStringList lists;
        for (const QString &line : named)
            lists << line.section(QStringLiteral("»"), 0, 0).mid(1);
        QCOMPARE(lists, QStringList({"Электродвигатель", "Стартер", "Разгрузочный клапан", "Муфта соединительная"}));
    }

    // A filler cap shown for the type's first tank stays in its list when
    // the user picks a tank that takes other caps; the dataset then stands
    // on a cap the list does not show, so the cap gives no line until the
    // user picks one that fits.
    void aFillerCapThatNoLongerFitsIsLeftOut()
    {
        fixture.reset();
        fixture = std::make_unique<ProgramFixture>(QStringLiteral(
            "INSERT INTO tankall (id, id_type, brand, code, description, euro, stock, gid, dimid, vol) VALUES "
            "(4, 1, 'К', 'T-40', 'Бак 40 л', 80, 1, 2, 40, 40);"));
        QVERIFY(fixture->activate());
        LookupList *fillerCap = list("DBLookupComboboxEh11");
        QCOMPARE(fillerCap->text(), QStringLiteral("Горловина малая"));
        pick(list("DBLookupComboboxEh8"), QStringLiteral("Бак 40 л"));
        QCOMPARE(fillerCap->text(), QStringLiteral("Горловина малая"));
        QStringList messages;
        QVERIFY(!build(&messages).join(QLatin1Char(' ')).contains(QStringLiteral("G-")));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().contains(QStringLiteral("«Заливная горловина»: текст «Горловина малая»")));

        pick(fillerCap, QStringLiteral("Горловина большая"));
        QVERIFY(build(&messages).join(QLatin1Char(' ')).contains(QStringLiteral("G-2 x1")));
        QCOMPARE(messages, QStringList());
    }

    // A gauge is saved as one of the kind its tank type takes; opening offers
    // that kind again before it sets the gauge, whichever kind the list
    // offered before, and the gauge is priced as before.
    void aSavedGaugeComesBackUnderItsKind()
    {
        ConfigurationCommands *commands = fixture->main()->configurationCommands();
        const QString dir = fixture->workingDirectory();
        LookupList *gauge = list("DBLookupComboboxEh10");
        click(box("CheckBox7"));
        pick(gauge, QStringLiteral("Манометр 0-250 бар"));
        pick(list("DBLookupComboboxEh7"), QStringLiteral("Горизонтальный с уровнем"));
        build();
        pick(gauge, QStringLiteral("Манометр с уровнем"));
        commands->saveAs(dir + QStringLiteral("/level"));

        QFile plain(dir + QStringLiteral("/plain.hpk"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("[tank]\r\ntype=1\r\nvolume=2\r\n[manometr]\r\nenable=1\r\ntype=17\r\n");
        plain.close();
        MessageBoxWatcher boxes;
        commands->openFile(plain.fileName());
        QCOMPARE(gauge->text(), QStringLiteral("Манометр 0-250 бар"));
        QCOMPARE(dataset("manometr")->filter(), QStringLiteral("id_type=1"));

        commands->openFile(dir + QStringLiteral("/level.hpk"));
        QCOMPARE(gauge->text(), QStringLiteral("Манометр с уровнем"));
        QCOMPARE(boxes.texts(), QStringList());
        QVERIFY(build().join(QLatin1Char(' ')).contains(QStringLiteral("MN-19 x1")));
    }

    // The gauges on offer follow the tank type from the build on: a gauge of
    // another kind is no longer shown, and no gauge adapters follow it.
    void gaugeListShowsTheRefilteredGauges()
    {
        click(box("CheckBox7"));
        LookupList *gauge = list("DBLookupComboboxEh10");
        pick(gauge, QStringLiteral("Манометр 0-250 бар"));
        QCOMPARE(build().mid(5, 3), QStringList({"6 PL-1 x1", "7 G-1 x1", "8 MN-17 x1"}));
        QCOMPARE(gauge->text(), QStringLiteral("Манометр 0-250 бар"));
        QVERIFY(gauge->showsCurrentRow());
        QCOMPARE(dataset("manometr")->integer(QStringLiteral("id")), 17);

        pick(list("DBLookupComboboxEh7"), QStringLiteral("Горизонтальный с уровнем"));
        QStringList messages;
        const QStringList lines = build(&messages);
        QVERIFY(!lines.join(QLatin1Char(' ')).contains(QStringLiteral("MN-")));
        QVERIFY(!lines.join(QLatin1Char(' ')).contains(QStringLiteral("AD-1")));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().contains(QStringLiteral("«Манометр»")));
        QCOMPARE(gauge->text(), QString());
        QCOMPARE(dataset("manometr")->filter(), QStringLiteral("id_type=4"));
        QCOMPARE(dataset("manometr")->count(), 1);
        pick(gauge, QStringLiteral("Манометр с уровнем"));
        QVERIFY(build().join(QLatin1Char(' ')).contains(QStringLiteral("MN-19 x1")));
    }
};

QTEST_MAIN(SpecificationButtonTest)
#include "tst_specificationbutton.moc"
