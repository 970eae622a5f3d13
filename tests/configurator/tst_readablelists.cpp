#include "catalogue/datagrid.h"
#include "catalogue/dataset.h"
#include "catalogue/lookuplist.h"
#include "support/programfixture.h"
#include "support/valvegroupsteps.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <functional>

using namespace kvartson;
using namespace kvartson::test;

namespace {

const QChar ellipsis(0x2026);

// Calls the action once for every view a detail dataset can show: once for
// each row of its master, of the master's master, and so on.
void forEachView(Dataset *dataset, const std::function<void()> &action)
{
    Dataset *master = dataset->master();
    if (!master) {
        action();
        return;
    }
    forEachView(master, [&] {
        for (int row = 0; row < master->count(); ++row) {
            master->setCurrentRow(row);
            action();
        }
    });
}

} // namespace

// Every list of the first page and the calculator on the demo catalogue, read
// as a user reads it: each drop-down row whole, each closed list showing its
// text whole, or its beginning cut with an ellipsis and the whole text in the
// tooltip, measured with the platform's font. On a 1920 x 1080 screen, with
// the window maximised, every list of the first page shows its text whole.
// The valve and plate grids show codes whole and descriptions in the rest of
// their width, a cut one whole in its tooltip.
class ReadableListsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> fixture;

    LookupList *showList(const QString &name)
    {
        // The calculator's page is made when it is first shown.
        auto *pages = fixture->find<QTabWidget>(QStringLiteral("PageControl1"));
        if (pages)
            pages->setCurrentWidget(name == QLatin1String("DBLookupComboboxEh15") ? pages->widget(1) : pages->widget(0));
        return fixture->find<LookupList>(name);
    }

private slots:
    bool wideScreen() const { return fixture->main()->screen()->availableGeometry().width() >= 1920; }

    void initTestCase()
    {
        prepareApplication();
        fixture = std::make_unique<ProgramFixture>(demoDirectory());
        // Where the window opens at its given size, the user maximises it.
        if (wideScreen())
            fixture->main()->showMaximized();
        QVERIFY(fixture->activate());
        QTRY_COMPARE(fixture->main()->frameGeometry(), fixture->main()->screen()->availableGeometry());
    }

    void cleanupTestCase() { fixture.reset(); }

    void lists_data()
    {
        QTest::addColumn<QString>("name");
        // The lists whose every text the closed list shows whole: the type
        // lists, and those whose items differ at the end of long texts and
        // whose group has room for them.
        QTest::addColumn<bool>("alwaysWhole");
        QTest::newRow("motor type") << "DBLookupComboboxEh1" << true;
        QTest::newRow("motor") << "DBLookupComboboxEh2" << false;
        QTest::newRow("starter") << "DBLookupComboboxEh3" << false;
        QTest::newRow("pump group") << "DBLookupComboboxEh4" << true;
        QTest::newRow("pump") << "DBLookupComboboxEh5" << false;
        QTest::newRow("relief valve") << "DBLookupComboboxEh6" << false;
        QTest::newRow("coil") << "DBLookupComboboxEh14" << false;
        QTest::newRow("tank type") << "DBLookupComboboxEh7" << true;
        QTest::newRow("tank") << "DBLookupComboboxEh8" << false;
        QTest::newRow("throttle") << "DBLookupComboboxEh9" << false;
        QTest::newRow("gauge") << "DBLookupComboboxEh10" << false;
        QTest::newRow("filler cap") << "DBLookupComboboxEh11" << true;
        QTest::newRow("coupling") << "DBLookupComboboxEh12" << true;
        QTest::newRow("remote control") << "DBLookupComboboxEh13" << true;
        QTest::newRow("calculator motor") << "DBLookupComboboxEh15" << false;
    }

    void lists()
    {
        QFETCH(QString, name);
        QFETCH(bool, alwaysWhole);
        // The calculator's page keeps its given layout.
        if (wideScreen() && name != QLatin1String("DBLookupComboboxEh15"))
            alwaysWhole = true;
        LookupList *list = showList(name);
        QVERIFY(list);
        Dataset *dataset = list->dataset();
        QVERIFY(dataset && dataset->isOpen());
        const bool wasEnabled = list->isEnabled();
        list->setListEnabled(true);
        int rowsSeen = 0;
        forEachView(dataset, [&] {
            // The drop-down: every row whole.
            list->showPopup();
            QTableView *view = list->dropDownView();
            const int column = dataset->columnIndex(list->listColumn());
            const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QString text = view->model()->index(row, column).data().toString();
                QVERIFY2(view->fontMetrics().horizontalAdvance(text) + margin <= view->columnWidth(column),
                         qPrintable(QStringLiteral("drop-down cuts '%1'").arg(text)));
            }
            list->hidePopup();

            // The closed list, with each row chosen.
            QLineEdit *field = list->lineEdit();
            QLabel *cover = list->shownTextLabel();
            for (int row = 0; row < dataset->count(); ++row) {
                const QString text = dataset->valueAt(row, list->listColumn()).toString();
                list->setKey(dataset->valueAt(row, list->keyColumn()));
                QCOMPARE(list->text(), text);
                QCOMPARE(list->toolTip(), text);
                ++rowsSeen;
                if (!cover->isVisibleTo(list)) {
                    // The field shows the text itself, whole.
                    const int room = field->width() - field->textMargins().left() - field->textMargins().right() - 4;
                    QVERIFY2(field->fontMetrics().horizontalAdvance(text) <= room,
                             qPrintable(QStringLiteral("field cuts '%1'").arg(text)));
                    continue;
                }
                QString shown = cover->text();
                shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
                if (alwaysWhole || !shown.endsWith(ellipsis)) {
                    // A line may break after a full stop as well as at a
                    // blank ("гр." / "0,5"): the lines join without it there.
                    if (shown != text) {
                        QString joined = cover->text();
                        joined.remove(QLatin1Char('\n'));
                        QString unbroken = text;
                        unbroken.remove(QLatin1Char(' '));
                        joined.remove(QLatin1Char(' '));
                        QCOMPARE(joined, unbroken);
                        QVERIFY(!cover->text().endsWith(ellipsis));
                    }
                } else {
                    shown.chop(1);
                    QVERIFY2(text.startsWith(shown), qPrintable(shown));
                    QVERIFY2(shown.size() >= 8, qPrintable(QStringLiteral("only '%1' of '%2'").arg(shown, text)));
                }
                // Each line of the cover fits it.
                for (const QString &line : cover->text().split(QLatin1Char('\n')))
                    QVERIFY2(cover->fontMetrics().horizontalAdvance(line) <= cover->contentsRect().width(),
                             qPrintable(line));
                QVERIFY(cover->text().count(QLatin1Char('\n')) < list->textLines());
            }
        });
        QVERIFY(rowsSeen > 0);
        list->setListEnabled(wasEnabled);
    }

    // Two valves of the demo that differ only at the end of their codes, and
    // descriptions longer than the grid.
    void gridsShowCodesWholeAndCutDescriptionsInTooltips()
    {
        auto *pages = fixture->find<QTabWidget>(QStringLiteral("PageControl1"));
        pages->setCurrentIndex(0);
        auto *groupSwitch = fixture->find<QCheckBox>(QStringLiteral("CheckBox10"));
        QTest::mouseClick(groupSwitch, Qt::LeftButton, {}, QPoint(8, groupSwitch->height() / 2));
        QVERIFY(groupSwitch->isChecked());
        for (const char *code : {"HT-DS3-S1-12DC", "HT-DS3-S2-12DC"})
            addValve(*fixture, QStringLiteral("Гидротех"), QStringLiteral("12 В DC"), QLatin1String(code),
                     QStringLiteral("1"));
        auto *grid = fixture->find<DataGrid>(QStringLiteral("DBGridEh2"));
        QVERIFY(grid);
        QCOMPARE(grid->model()->rowCount(), 2);
        int code = -1;
        int description = -1;
        int shownWidth = 0;
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            if (grid->isColumnHidden(column))
                continue;
            shownWidth += grid->columnWidth(column);
            const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
            if (title == QStringLiteral("Код"))
                code = column;
            else if (title == QStringLiteral("Описание"))
                description = column;
        }
        // The columns fill the grid: nothing to scroll sideways.
        QCOMPARE(grid->fillColumn(), description);
        QTRY_COMPARE(shownWidth, grid->viewport()->width());
        for (int row = 0; row < 2; ++row) {
            const QModelIndex codeCell = grid->model()->index(row, code);
            QVERIFY2(!grid->isCut(codeCell), qPrintable(grid->shownText(codeCell)));
            const QModelIndex descriptionCell = grid->model()->index(row, description);
            QVERIFY(grid->isCut(descriptionCell));
            // The tooltip where the user rests the mouse on the cut cell.
            QToolTip::hideText();
            const QPoint over = grid->visualRect(descriptionCell).center();
            QHelpEvent rest(QEvent::ToolTip, over, grid->viewport()->mapToGlobal(over));
            QApplication::sendEvent(grid->viewport(), &rest);
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), descriptionCell.data().toString());
            QVERIFY(QToolTip::text().startsWith(QStringLiteral("Распределитель Ду6 CETOP 3 4/3")));
        }
        // A whole text has no tooltip.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        const QPoint overCode = grid->visualRect(grid->model()->index(0, code)).center();
        QHelpEvent rest(QEvent::ToolTip, overCode, grid->viewport()->mapToGlobal(overCode));
        QApplication::sendEvent(grid->viewport(), &rest);
        QVERIFY(!QToolTip::isVisible());
    }
};

QTEST_MAIN(ReadableListsTest)
#include "tst_readablelists.moc"
