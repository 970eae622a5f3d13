#include "catalogue/dataset.h"
#include "catalogue/lookuplist.h"
#include "support/programfixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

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
// tooltip, measured with the platform's font.
class ReadableListsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> fixture;

    LookupList *showList(const QString &name)
    {
        auto *pages = fixture->find<QTabWidget>(QStringLiteral("PageControl1"));
        LookupList *list = fixture->find<LookupList>(name);
        if (pages && list)
            pages->setCurrentWidget(name == QLatin1String("DBLookupComboboxEh15") ? pages->widget(1) : pages->widget(0));
        return list;
    }

private slots:
    void initTestCase()
    {
        prepareApplication();
        fixture = std::make_unique<ProgramFixture>(demoDirectory());
        QVERIFY(fixture->activate());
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
                    QCOMPARE(shown, text);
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
};

QTEST_MAIN(ReadableListsTest)
#include "tst_readablelists.moc"
