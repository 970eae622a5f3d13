/*
 * Tests the outline drawings on the configurator page and in the enlarged window found by the name
 * "f_drow". Each test writes the Dimr.ini, Dims.ini and Dimw.ini tables into the fixture's Data
 * folder. It then drives the group through refreshDimensions, applyFeetChoice or
 * showDrawingForTankType, and reads label texts and panel visibility on both sizes through the
 * small and large helpers. Tables are read only when refreshDimensions runs, so a test must write
 * them before refreshing. The print tests send the window's printer to a temporary PDF and answer
 * the print dialog through onModal.
 */
#include "app/mainwindow.h"
#include "catalogue/lookuplist.h"
#include "configurator/dimensionfigures.h"
#include "configurator/drawingpicture.h"
#include "configurator/drawingsgroup.h"
#include "configurator/drawingwindow.h"
#include "support/messageboxwatcher.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/programtest.h"
#include "support/userinput.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace kvartson;
using namespace kvartson::test;

namespace {

// Dimension tables for motor 12 and tank 7, every figure different, so that a
// label showing the wrong figure shows it at once.
const QByteArray dimr = "[12]\r\nw7=301\r\nwm=302\r\nl7=303\r\nv7=304\r\n";
// Motor section 12 again, now for tank 7. The letters a to h, each with the tank's number as
// suffix, give the four tank figures.
const QByteArray dims = "[12]\r\na7=401\r\nb7=402\r\nc7=403\r\nh7=404\r\n";
// Section 12 holds v7=599 and section b holds v7=504, and the tests expect 504. A label showing
// 599 therefore shows that the motor's section was read where section b should be.
const QByteArray dimw = "[12]\r\nwm=501\r\nl=502\r\nw=503\r\nv7=599\r\n\r\n[b]\r\nv7=504\r\n";

// Which label of each size shows which figure; the feet-dependent pair is
// checked on its own.
struct Place
{
    // Object name of the label in the drawings group on the page.
    const char *small;
    // Object name of the label in the enlarged window. It may differ from the small one, as
    // Label27 and Label1 do, or match it, as Label22 does.
    const char *large;
};
// Each pair links one label name on each size to the figure the tables above should put there for
// motor 12 and tank 7. The last pair expects 124 whatever the tables hold.
const QList<std::pair<Place, int>> fixedPlaces = {
    {{"Label22", "Label22"}, 301},  // R-width
    {{"Label23", "Label23"}, 303},  // R-length
    {{"Label27", "Label1"}, 401},   // S-a
    {{"Label28", "Label2"}, 402},   // S-b
    {{"Label29", "Label3"}, 403},   // S-c
    {{"Label30", "Label4"}, 404},   // S-h
    {{"Label68", "Label5"}, 501},   // W-motor-height
    {{"Label67", "Label6"}, 502},   // W-length
    {{"Label66", "Label7"}, 503},   // W-width
    {{"Label69", "Label8"}, 124},   // the fixed height at the pump end
};

} // namespace

// The outline drawings in the lower right of the configurator page and their
// enlarged window: which drawing shows, which figure stands where, and what
// the dimension tables give when they are missing or broken.
class DrawingsTest : public ProgramTest
{
    Q_OBJECT

public:
    // Starts the program shown, so started() can already find the enlarged window.
    DrawingsTest() : ProgramTest({}, Start::AsShown) {}

private:

    DrawingsGroup *group() { return fixture->main()->drawingsGroup(); }
    DrawingWindow *window() { return fixture->window<DrawingWindow>(QStringLiteral("f_drow")); }
    // Looks the label up by object name on each call and returns its current text, so it always
    // sees what the last refresh wrote.
    QString small(const char *name) { return group()->findChild<QLabel *>(QLatin1String(name))->text(); }
    QString large(const char *name) { return window()->findChild<QLabel *>(QLatin1String(name))->text(); }
    // Uses isHidden rather than isVisible. The enlarged window is usually closed, and then
    // isVisible would be false for every panel in it, whatever the drawing chosen.
    bool smallShown(const char *panel) { return !group()->findChild<QWidget *>(QLatin1String(panel))->isHidden(); }
    bool largeShown(const char *panel) { return !window()->findChild<QWidget *>(QLatin1String(panel))->isHidden(); }

    // Truncate makes a shorter content replace the whole earlier table, so no figure of the
    // earlier version survives. If the open fails, QVERIFY records the failure and returns from
    // this helper only.
    void writeTable(const char *name, const QByteArray &content)
    {
        QFile file(QDir(fixture->workingDirectory()).filePath(QStringLiteral("Data/") + QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    void writeTables()
    {
        writeTable("Dimr.ini", dimr);
        writeTable("Dims.ini", dims);
        writeTable("Dimw.ini", dimw);
    }

    // The result of remove is not checked, so removing a table that is already missing passes
    // quietly.
    void removeTables()
    {
        for (const char *name : {"Dimr.ini", "Dims.ini", "Dimw.ini"})
            QFile::remove(QDir(fixture->workingDirectory()).filePath(QStringLiteral("Data/") + QLatin1String(name)));
    }

    // Both end heights of the horizontal drawing, on the page and enlarged.
    QStringList endHeights()
    {
        // This order fixes where the end heights stand in everyFigure: the first four entries,
        // which the feet test skips with mid(4).
        return {small("Label24"), small("Label25"), large("Label24"), large("Label25")};
    }

    // Returns 24 texts: the four end heights, then the small and large label of each of the ten
    // fixed places, in the order of fixedPlaces. Exactly two of them, Label69 and Label8, are
    // meant to read 124.
    QStringList everyFigure()
    {
        QStringList figures = endHeights();
        for (const auto &[place, value] : fixedPlaces)
            figures << small(place.small) << large(place.large);
        return figures;
    }

    // Fails every test at once when the enlarged window cannot be found, since the large helpers
    // would otherwise work on a null window.
    void started() override { QVERIFY(window()); }

private slots:
    // Runs before any table is written or refreshed. It checks the page's starting state: every
    // drawing panel is shown on both sizes, and every figure is zero except the two fixed ones.
    void atStartEveryFigureIsZeroAndTheHorizontalDrawingShows()
    {
        for (const char *panel : {"Panel5", "Panel6", "Panel7"})
            QVERIFY(smallShown(panel));
        for (const char *panel : {"Panel1", "Panel2", "Panel3"})
            QVERIFY(largeShown(panel));
        QStringList figures = everyFigure();
        // Drops the fixed 124 figures, then compares the rest against a list of the same length
        // filled with "0". A single non-zero label makes the lists differ.
        figures.removeAll(QStringLiteral("124"));
        QCOMPARE(figures, QStringList(figures.size(), QStringLiteral("0")));
        QCOMPARE(small("Label69"), QStringLiteral("124"));
        QCOMPARE(large("Label8"), QStringLiteral("124"));
    }

    // For example, Label27 on the page and Label1 in the window both must read 401, which is a7 of
    // section 12 in Dims.ini.
    void everyFigureStandsAtItsPlaceOnBothSizes()
    {
        writeTables();
        group()->refreshDimensions(12, 7);
        for (const auto &[place, value] : fixedPlaces) {
            QCOMPARE(small(place.small), QString::number(value));
            QCOMPARE(large(place.large), QString::number(value));
        }
        // "Лапы" is unchecked at start: the heights without feet.
        QCOMPARE(endHeights(), QStringList({"501", "504", "501", "504"}));
    }

    // Each row gives the tank-type keys in the order they are applied. The later rows check that a
    // previous key leaves nothing behind. For example, 3 then 5 must hide both panels again.
    void theTankTypeChoosesTheDrawingOnBothSizes_data()
    {
        QTest::addColumn<QList<int>>("typeKeys");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        QTest::newRow("5: without tank") << QList<int>{5} << false << false;
        QTest::newRow("3: vertical") << QList<int>{3} << false << true;
        QTest::newRow("1: horizontal") << QList<int>{1} << true << true;
        QTest::newRow("4: horizontal") << QList<int>{4} << true << true;
        QTest::newRow("5, then 3: vertical") << QList<int>{5, 3} << false << true;
        QTest::newRow("5, 3, then 2: horizontal") << QList<int>{5, 3, 2} << true << true;
        QTest::newRow("3, then 5: without tank") << QList<int>{3, 5} << false << false;
    }

    void theTankTypeChoosesTheDrawingOnBothSizes()
    {
        QFETCH(QList<int>, typeKeys);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        for (int key : typeKeys)
            group()->showDrawingForTankType(key);
        QCOMPARE(smallShown("Panel5"), horizontal);
        QCOMPARE(smallShown("Panel6"), vertical);
        // The third panel on each size shows for every row, whatever the tank type.
        QVERIFY(smallShown("Panel7"));
        QCOMPARE(largeShown("Panel1"), horizontal);
        QCOMPARE(largeShown("Panel2"), vertical);
        QVERIFY(largeShown("Panel3"));
    }

    // After the tables are removed, any file read would turn figures to zero. The expected figures
    // therefore prove that the feet choice works from values already read.
    void feetSwitchOnlyTheEndHeightsWithoutReadingAFile()
    {
        writeTables();
        group()->refreshDimensions(12, 7);
        const QStringList before = everyFigure();
        // Whatever the tables say now is not read again.
        removeTables();
        group()->applyFeetChoice(true);
        // With feet, the end heights come from Dimr.ini: wm=302 and v7=304 of section 12, instead
        // of Dimw's 501 and 504.
        QCOMPARE(endHeights(), QStringList({"302", "304", "302", "304"}));
        // Only the end heights change. Entries from the fifth on, the fixed places, keep their
        // values.
        QCOMPARE(everyFigure().mid(4), before.mid(4));
        group()->applyFeetChoice(false);
        // Turning feet off restores the values without feet exactly, again without any file.
        QCOMPARE(everyFigure(), before);
    }

    void theTankEndWithoutFeetComesFromSectionB()
    {
        writeTables();
        // Another motor of the table has no v7 of its own in Dimw.ini.
        writeTable("Dimw.ini", dimw + "[13]\r\nwm=1\r\n");
        group()->refreshDimensions(13, 7);
        QCOMPARE(small("Label25"), QStringLiteral("504"));
        QCOMPARE(large("Label25"), QStringLiteral("504"));
        group()->refreshDimensions(12, 7);
        // Motor 12 also gets 504 from section b, not the 599 written under its own section.
        QCOMPARE(small("Label25"), QStringLiteral("504"));
    }

    void aTableEditedWhileRunningCountsAtTheNextRefresh()
    {
        writeTables();
        group()->refreshDimensions(12, 7);
        // The new Dims.ini holds only a7, so after the next refresh b7 has no entry.
        writeTable("Dims.ini", "[12]\r\na7=777\r\n");
        // The labels keep the old figure until refreshDimensions reads the table again.
        QCOMPARE(small("Label27"), QStringLiteral("401"));
        group()->refreshDimensions(12, 7);
        QCOMPARE(small("Label27"), QStringLiteral("777"));
        QCOMPARE(large("Label1"), QStringLiteral("777"));
        // b7 is missing from the edited table, so its label reads 0 instead of keeping the earlier
        // 402.
        QCOMPARE(small("Label28"), QStringLiteral("0"));
    }

    // A table saved by a Windows tool, with a carriage return alone at each
    // line end and quoted values, gives its figures for the motor and the
    // tank the user picks.
    void aTableWithCarriageReturnLineEndsGivesItsFigures()
    {
        writeTables();
        // Every line ends with a lone carriage return, and b10 and h10 are quoted in two styles.
        // The figures stand under section 1 with suffix 10, so the picks below must lead to those
        // keys. Section 2's a10=1 would show if the wrong section were read.
        writeTable("Dims.ini", "[1]\ra10=411\rb10=\"412\"\rc10=413\rh10='414'\r\r[2]\ra10=1\r");
        pick(fixture->find<LookupList>(QStringLiteral("DBLookupComboboxEh2")), QStringLiteral("АИР71А4 0,55 кВт 1400"));
        pick(fixture->find<LookupList>(QStringLiteral("DBLookupComboboxEh8")), QStringLiteral("Бак 10 л"));
        const QList<std::pair<Place, int>> places = {{{"Label27", "Label1"}, 411}, {{"Label28", "Label2"}, 412},
                                                     {{"Label29", "Label3"}, 413}, {{"Label30", "Label4"}, 414}};
        for (const auto &[place, value] : places) {
            QCOMPARE(small(place.small), QString::number(value));
            QCOMPARE(large(place.large), QString::number(value));
        }
    }

    // An empty optional stands for a list with no choice. Each row leaves the motor, the tank or
    // both unset.
    void anEmptyMotorOrTankListGivesZeroEverywhere_data()
    {
        QTest::addColumn<std::optional<int>>("motor");
        QTest::addColumn<std::optional<int>>("tank");
        QTest::newRow("no tank") << std::optional<int>(12) << std::optional<int>();
        QTest::newRow("no motor") << std::optional<int>() << std::optional<int>(7);
        QTest::newRow("neither") << std::optional<int>() << std::optional<int>();
    }

    void anEmptyMotorOrTankListGivesZeroEverywhere()
    {
        QFETCH(std::optional<int>, motor);
        QFETCH(std::optional<int>, tank);
        writeTables();
        // Feet on and a good refresh first, so every figure is non-zero before the empty refresh
        // and the zeros cannot be left over from the start.
        group()->applyFeetChoice(true);
        group()->refreshDimensions(12, 7);
        group()->refreshDimensions(motor, tank);
        QStringList figures = everyFigure();
        // The two fixed figures stay at 124 even when nothing is chosen.
        QCOMPARE(figures.count(QStringLiteral("124")), 2);
        figures.removeAll(QStringLiteral("124"));
        QCOMPARE(figures, QStringList(figures.size(), QStringLiteral("0")));
    }

    void brokenTablesReadAsZero_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("sA");

        // 64 KiB of random bytes. The fixed seed makes every run write the same bytes, so a
        // failure can be repeated.
        QByteArray garbage(64 * 1024, '\0');
        QRandomGenerator random(20261212);
        for (char &byte : garbage)
            byte = char(random.bounded(256));
        QTest::newRow("binary garbage") << garbage << 0;
        // The good section sits between random bytes, with no line end before the first garbage
        // byte, and a7 of section 12 must still be found.
        QTest::newRow("garbage around a good section")
            << garbage + "\r\n[12]\r\na7=401\r\n" + garbage.left(100) << 401;
        // A value of four million nines cannot fit in an int, so the figure reads 0.
        QTest::newRow("very long line") << QByteArray("[12]\r\na7=") + QByteArray(4 * 1024 * 1024, '9') + "\r\n" << 0;
        QTest::newRow("very long key line before")
            << QByteArray("[12]\r\n") + QByteArray(1024 * 1024, 'x') + "\r\na7=401\r\n" << 401;
        // 2147483648 is one past the largest 32-bit int and -2147483649 is one below the smallest.
        // Both read 0 instead of wrapping around. 2147483647 itself is kept.
        QTest::newRow("above 32 bits") << QByteArray("[12]\r\na7=2147483648\r\n") << 0;
        QTest::newRow("below 32 bits") << QByteArray("[12]\r\na7=-2147483649\r\n") << 0;
        QTest::newRow("hexadecimal beyond") << QByteArray("[12]\r\na7=0x1FFFFFFFF\r\n") << 0;
        QTest::newRow("largest") << QByteArray("[12]\r\na7=2147483647\r\n") << 2147483647;
        // A trailing letter rejects the whole value, so the label reads 0, not 40.
        QTest::newRow("not a number") << QByteArray("[12]\r\na7=40l\r\n") << 0;
        QTest::newRow("empty value") << QByteArray("[12]\r\na7=\r\n") << 0;
        // Key names match without regard to case, and the blanks around key and value are ignored.
        QTest::newRow("other letter case and blanks") << QByteArray("[12]\r\n A7 = 401 \r\n") << 401;
        QTest::newRow("no section") << QByteArray("a7=401\r\n") << 0;
        QTest::newRow("other section") << QByteArray("[11]\r\na7=401\r\n") << 0;
        QTest::newRow("empty file") << QByteArray() << 0;
    }

    // Only Dims.ini is replaced. The other two tables keep the good content, so a broken table
    // must not spoil the others.
    void brokenTablesReadAsZero()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, sA);
        writeTables();
        writeTable("Dims.ini", content);
        group()->refreshDimensions(12, 7);
        QCOMPARE(small("Label27"), QString::number(sA));
        QCOMPARE(large("Label1"), QString::number(sA));
        // The other tables are read as before.
        QCOMPARE(small("Label22"), QStringLiteral("301"));
        QCOMPARE(small("Label67"), QStringLiteral("502"));
    }

    // The first refresh fills every label, so zeros after the second refresh show that missing
    // files reset the figures instead of keeping the old ones.
    void missingTablesReadAsZero()
    {
        writeTables();
        group()->refreshDimensions(12, 7);
        removeTables();
        group()->refreshDimensions(12, 7);
        QStringList figures = everyFigure();
        figures.removeAll(QStringLiteral("124"));
        QCOMPARE(figures, QStringList(figures.size(), QStringLiteral("0")));
    }

    // Label30 starts as "0" and must widen to the right to hold "404", with its top-left corner
    // fixed, while Label27 keeps its 33 by 13 box even with "401".
    void aSideFigureGrowsFromItsLeftEdge()
    {
        auto *label = group()->findChild<QLabel *>(QStringLiteral("Label30"));
        const QRect before = label->geometry();
        writeTables();
        group()->refreshDimensions(12, 7);
        QCOMPARE(label->x(), before.x());
        QCOMPARE(label->y(), before.y());
        QVERIFY(label->width() > before.width());
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(QStringLiteral("404")));
        // Fixed boxes keep their size.
        QCOMPARE(group()->findChild<QLabel *>(QStringLiteral("Label27"))->size(), QSize(33, 13));
    }

    // seenPicture is the picture expected in front and drawing names the SVG resource it should
    // match. With no keys the horizontal drawing shows. Key 7 after 5 gives the horizontal
    // drawing, like key 1.
    void theFrontPictureShowsTheDrawingOfTheTankType_data()
    {
        QTest::addColumn<QList<int>>("typeKeys");
        QTest::addColumn<QString>("seenPicture");
        QTest::addColumn<QString>("drawing");
        QTest::newRow("at start") << QList<int>{} << "Image9" << "horizontal-small";
        QTest::newRow("vertical") << QList<int>{3} << "Image10" << "vertical-small";
        QTest::newRow("without tank") << QList<int>{5} << "Image11" << "without-tank-small";
        QTest::newRow("vertical after without tank") << QList<int>{5, 3} << "Image10" << "vertical-small";
        QTest::newRow("horizontal after vertical") << QList<int>{3, 1} << "Image9" << "horizontal-small";
        QTest::newRow("horizontal after without tank") << QList<int>{5, 7} << "Image9" << "horizontal-small";
    }

    // What the page shows where the drawings lie is the chosen drawing itself,
    // pixel for pixel (the figures' labels aside), whichever drawings were
    // shown before; the pictures behind it are not painted.
    void theFrontPictureShowsTheDrawingOfTheTankType()
    {
        QFETCH(QList<int>, typeKeys);
        QFETCH(QString, seenPicture);
        QFETCH(QString, drawing);
        // Painted once as the page shows at start, then switched.
        fixture->main()->grab();
        for (int key : typeKeys)
            group()->showDrawingForTankType(key);
        auto *picture = group()->findChild<DrawingPicture *>(seenPicture);
        // The picture's rectangle in the group's coordinates, which is the area grabbed below.
        const QRect place(picture->mapTo(group(), QPoint(0, 0)), picture->size());
        // Both images are brought to the same premultiplied format, so pixelColor compares like
        // with like.
        const QImage seen = group()->grab(place).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);

        // The expected image is the SVG alone, rendered with antialiasing on a transparent image
        // of the picture's size.
        QImage expected(picture->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QSvgRenderer renderer(QStringLiteral(":/drawings/%1.svg").arg(drawing));
            QVERIFY(renderer.isValid());
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(expected.rect()));
        }
        // Every label visible within the group is turned into a rectangle in the picture's own
        // coordinates. Figures and captions are skipped, since the SVG does not contain them.
        QRegion labels;
        for (QLabel *label : group()->findChildren<QLabel *>()) {
            if (label->isVisibleTo(group()))
                labels += QRect(label->mapTo(group(), QPoint(0, 0)) - place.topLeft(), label->size());
        }
        QCOMPARE(seen.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < seen.height(); ++y) {
            for (int x = 0; x < seen.width(); ++x) {
                if (labels.contains(QPoint(x, y)))
                    continue;
                const QColor a = seen.pixelColor(x, y);
                const QColor b = expected.pixelColor(x, y);
                // Each of red, green and blue may differ by up to 2 to allow for rendering
                // rounding. Alpha is not compared.
                if (qAbs(a.red() - b.red()) > 2 || qAbs(a.green() - b.green()) > 2 || qAbs(a.blue() - b.blue()) > 2)
                    ++differing;
            }
        }
        QCOMPARE(differing, 0);
        // Front to back: those behind the seen one are covered.
        const QStringList stack = {QStringLiteral("Image9"), QStringLiteral("Image10"), QStringLiteral("Image11")};
        // A picture is covered when it stands later in the list than the seen one. For example,
        // with Image10 seen, only Image11 is covered.
        for (int i = 0; i < stack.size(); ++i)
            QCOMPARE(group()->findChild<DrawingPicture *>(stack.at(i))->isCovered(), i > stack.indexOf(seenPicture));
    }

    void aClickOnTheDrawingEnlargesItAndAClickCloses_data()
    {
        QTest::addColumn<int>("typeKey");
        QTest::addColumn<QString>("smallPicture");
        QTest::addColumn<QString>("largePicture");
        QTest::newRow("horizontal") << 1 << "Image9" << "Image1";
        QTest::newRow("vertical") << 3 << "Image10" << "Image2";
        QTest::newRow("without tank") << 5 << "Image11" << "Image3";
    }

    void aClickOnTheDrawingEnlargesItAndAClickCloses()
    {
        QFETCH(int, typeKey);
        QFETCH(QString, smallPicture);
        QFETCH(QString, largePicture);
        group()->showDrawingForTankType(typeKey);
        auto *picture = group()->findChild<DrawingPicture *>(smallPicture);
        QVERIFY(picture->isVisible());
        QCOMPARE(picture->toolTip(), QStringLiteral("Увеличить"));
        // The click at 100, 100 falls inside the small picture and opens the enlarged window.
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(100, 100));
        QVERIFY(window()->isVisible());
        QVERIFY(window()->isModal());
        // The enlarged window is modal, 928 by 653 pixels and frameless, so it can only be closed
        // through the picture.
        QCOMPARE(window()->size(), QSize(928, 653));
        QVERIFY(window()->windowFlags().testFlag(Qt::FramelessWindowHint));
        // The right button opens the context menu, it does not close.
        auto *enlarged = window()->findChild<DrawingPicture *>(largePicture);
        QVERIFY(enlarged->isVisible());
        QCOMPARE(enlarged->toolTip(), QStringLiteral("Закрыть"));
        QTest::mouseClick(enlarged, Qt::RightButton, {}, QPoint(400, 300));
        QVERIFY(window()->isVisible());
        QTest::mouseClick(enlarged, Qt::LeftButton, {}, QPoint(400, 300));
        QVERIFY(!window()->isVisible());
    }

    void theContextMenuPrintsThroughThePrintDialog_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void theContextMenuPrintsThroughThePrintDialog()
    {
        QFETCH(bool, confirm);
        // The temporary folder and the PDF in it are deleted when the test ends.
        QTemporaryDir output;
        const QString pdf = output.filePath(QStringLiteral("drawing.pdf"));
        window()->printer()->setOutputFileName(pdf);
        auto *picture = window()->findChild<DrawingPicture *>(QStringLiteral("Image1"));
        // The print action is the picture's only action, which the context menu offers.
        QCOMPARE(picture->actions().size(), 1);
        QAction *print = picture->actions().first();
        QCOMPARE(print->text(), QStringLiteral("Печать"));

        // onModal answers the print dialog as soon as it opens, so the trigger call below does not
        // wait on a user.
        const auto dialog = onModal<QPrintDialog>([&](QPrintDialog *dialog) {
            if (confirm)
                dialog->accept();
            else
                dialog->reject();
        });
        print->trigger();
        QVERIFY(dialog.seen());
        // The PDF exists only when the dialog was accepted. Cancelling writes nothing.
        QCOMPARE(QFile::exists(pdf), confirm);
        if (confirm)
            QVERIFY(QFileInfo(pdf).size() > 1000);
    }

    void aFileThatCannotBeWrittenIsReported()
    {
        QTemporaryDir output;
        // The folder does not exist inside the temporary directory, so the file cannot be created.
        const QString pdf = output.filePath(QStringLiteral("missing folder/drawing.pdf"));
        window()->printer()->setOutputFileName(pdf);
        MessageBoxWatcher watcher;
        const auto dialog = onModal<QPrintDialog>([](QPrintDialog *dialog) { dialog->accept(); });
        window()->printAction()->trigger();
        // The watcher records exactly one message box, with the path in the platform's native
        // separators.
        QCOMPARE(watcher.texts(), QStringList(QStringLiteral("Unable to write to %1.").arg(QDir::toNativeSeparators(pdf))));
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_MAIN(DrawingsTest)
#include "tst_drawings.moc"
