#include "app/configurationcommands.h"
#include "app/mainwindow.h"
#include "app/program.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogueeditor.h"
#include "catalogue/catalogueerror.h"
#include "catalogue/cataloguegrid.h"
#include "catalogue/editortablemodel.h"
#include "catalogue/filebringup.h"
#include "catalogue/lookuplist.h"
#include "catalogue/reportlines.h"
#include "config_files/configurationfile.h"
#include "specification/linedialog.h"
#include "specification/report/reportpreview.h"
#include "specification/report/reporttemplate.h"
#include "specification/specificationgrid.h"
#include "specification/specificationwindow.h"
#include "support/editorsteps.h"
#include "support/messageboxwatcher.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/programtest.h"
#include "support/testcatalogue.h"
#include "support/testfiles.h"
#include "support/userinput.h"
#include "support/valvegroupsteps.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>

using namespace kvartson;
using namespace kvartson::test;

namespace {

// What a statement gives on a connection of the test's own to a file, as
// any SQLite tool reads it.
QList<QVariantList> fileRows(const QString &path, const QString &statement)
{
    const QString name = QStringLiteral("reader-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QList<QVariantList> result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot read %s", qPrintable(path));
        result = rowsOf(db, statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

QStringList texts(const QList<QVariantList> &rows)
{
    QStringList lines;
    for (const QVariantList &row : rows) {
        QStringList values;
        for (const QVariant &value : row)
            values << (value.isNull() ? QStringLiteral("NULL") : value.toString());
        lines << values.join(QLatin1Char('|'));
    }
    return lines;
}

// The owner's tables and views as the file defines them.
QStringList definitions(const QString &path)
{
    return texts(fileRows(path, QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                               "WHERE type IN ('table', 'view') AND name <> 'schema_migrations' "
                                               "AND name NOT LIKE 'sqlite_%' ORDER BY name")));
}

QStringList tableNames(const QString &path)
{
    QStringList names;
    for (const QVariantList &row :
         fileRows(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                       "AND name <> 'schema_migrations' AND name NOT LIKE 'sqlite_%' ORDER BY name")))
        names << row.first().toString();
    return names;
}

QStringList tableText(const QString &path, const QString &table)
{
    return texts(fileRows(path, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table)));
}

QStringList indexNames(const QString &path)
{
    QStringList names;
    for (const QVariantList &row : fileRows(
             path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name")))
        names << row.first().toString();
    return names;
}

QString shippedTemplate()
{
    return QDir(qEnvironmentVariable("KVARTSON_SOURCE_DIR")).filePath(QStringLiteral("data/reports/spez.ktpl"));
}

const QStringList wholeUnitCodes{"M-055", "P-42", "B1-1", "RV-1", "C-24", "S-24", "T-10", "SF-1", "TU.12x1,5",
                                 "AD-2", "CP-1B", "A01-1", "SP-1", "V-1", "F-1", "BR-1", "PL-1", "G-1", "MN-17",
                                 "AD-1", "AD-3"};

} // namespace

// The program on a catalogue its users already have: one made by hand from
// the catalogue's table list, with the owner's own view definitions and none
// of the program's columns or indexes (tests/support/existing_catalogue.sql).
// It is brought up on its first open, keeping everything of the owner's, and
// every main path of the program runs on it as on a catalogue the program
// made; a file that cannot be brought up is refused by name and left as it
// was; the command line quotes from it without changing it.
class ExistingCatalogueTest : public ProgramTest
{
    Q_OBJECT

public:
    ExistingCatalogueTest() : ProgramTest(Start::Active, ExistingUserCatalogue{}) {}

private:
    template<typename T>
    T *find(const char *name) const { return fixture->find<T>(QLatin1String(name)); }
    LookupList *list(const char *name) const { return find<LookupList>(name); }
    SpecificationWindow *window() const { return fixture->window<SpecificationWindow>(QStringLiteral("f_report")); }
    LineDialog *lineDialog() const { return fixture->window<LineDialog>(QStringLiteral("f_ad")); }
    QList<ReportLine> stored() const { return ReportLines(fixture->main()->catalogue()->database()).all(); }

    void click(const char *checkBox) const
    {
        auto *box = find<QCheckBox>(checkBox);
        QVERIFY2(box, checkBox);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    }

    void clickIn(QWidget *parent, const char *button) const
    {
        auto *found = parent->findChild<QAbstractButton *>(QLatin1String(button));
        QVERIFY2(found, button);
        QTest::mouseClick(found, Qt::LeftButton);
    }

    // "Спецификация": the codes of the lines built, with their quantities,
    // and the messages shown on the way; the window is left open.
    QStringList build(QStringList *messages = nullptr) const
    {
        MessageBoxWatcher boxes;
        QTest::mouseClick(find<QToolButton>("SpeedButton4"), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return window()->isVisible(); }))
            return {QStringLiteral("the window did not open: ") + boxes.texts().join(QLatin1Char(' '))};
        if (messages)
            *messages = boxes.texts();
        QStringList codes;
        for (const ReportLine &line : stored())
            codes << QStringLiteral("%1 x%2").arg(line.code).arg(line.kol);
        return codes;
    }

    static QStringList codesOf(const QList<ReportLine> &lines)
    {
        QStringList codes;
        for (const ReportLine &line : lines)
            codes << line.code;
        return codes;
    }

    static void retype(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        typeText(field, text);
    }

    void finishing() override
    {
        if (lineDialog())
            lineDialog()->reject();
        if (window())
            window()->reject();
    }

private slots:
    // Indexes and the record of the schema are added; every table, view and
    // row of the owner's is as it was, but the plate and valve lists, which
    // every start empties.
    void firstOpenAddsWhatIsMissingAndKeepsWhatIsTheOwners()
    {
        QTemporaryDir neverOpened;
        const QString original = neverOpened.filePath(QStringLiteral("data.sqlite"));
        createExistingUserCatalogue(original);
        const QString opened = fixture->cataloguePath();

        QCOMPARE(indexNames(original), QStringList());
        QVERIFY(indexNames(opened).contains(QStringLiteral("motor_by_type")));
        QVERIFY(indexNames(opened).contains(QStringLiteral("valveall_by_maker")));
        QCOMPARE(texts(fileRows(opened, QStringLiteral("SELECT version FROM schema_migrations ORDER BY version"))),
                 QStringList({"1", "2", "3", "4"}));

        // The specification lines gain the mark of the lines added by hand,
        // every other definition is the owner's.
        QStringList openedDefinitions = definitions(opened);
        QStringList originalDefinitions = definitions(original);
        const auto reportDefinition = [](QStringList &list) {
            const qsizetype at = list.indexOf(QRegularExpression(QStringLiteral("^table\\|report\\|.*"),
                                                                 QRegularExpression::DotMatchesEverythingOption));
            return at < 0 ? QString() : list.takeAt(at);
        };
        const QString reportBefore = reportDefinition(originalDefinitions);
        const QString reportAfter = reportDefinition(openedDefinitions);
        QCOMPARE(openedDefinitions, originalDefinitions);
        QVERIFY2(reportAfter.startsWith(reportBefore.chopped(1)), qPrintable(reportAfter));
        QVERIFY2(reportAfter.contains(QStringLiteral("handmade INTEGER NOT NULL DEFAULT 0 CHECK (handmade IN (0, 1))")),
                 qPrintable(reportAfter));
        const QStringList tables = tableNames(original);
        QCOMPARE(tableNames(opened), tables);
        for (const QString &table : tables) {
            if (table == QLatin1String("userplate") || table == QLatin1String("uservalve"))
                QCOMPARE(tableText(opened, table), QStringList());
            else if (table != QLatin1String("report"))
                QCOMPARE(tableText(opened, table), tableText(original, table));
        }
        // The old program's lines stay until the next build, none of them
        // marked as made by hand.
        QCOMPARE(texts(fileRows(opened, QStringLiteral("SELECT n, description, code, kol, cena, summa, cenap, handmade "
                                                       "FROM report ORDER BY rowid"))),
                 QStringList(tableText(original, QStringLiteral("report"))).replaceInStrings(
                     QRegularExpression(QStringLiteral("$")), QStringLiteral("|0")));
        QCOMPARE(tableText(opened, QStringLiteral("report")).size(), 2);

        // A second start adds nothing more.
        const QStringList indexes = indexNames(opened);
        fixture.reset();
        fixture = std::make_unique<ProgramFixture>(ExistingUserCatalogue{});
        QCOMPARE(indexNames(fixture->cataloguePath()), indexes);
    }

    // Drive, tank, accessories, plates and valves picked in their lists and
    // dialogs give the status bar and the lines of a catalogue the program
    // made; the old lines go, the new ones are keyed and numbered.
    void thePagesChoicesBecomeTheSpecification()
    {
        QCOMPARE(list("DBLookupComboboxEh1")->text(), QStringLiteral("380 В"));
        pick(list("DBLookupComboboxEh2"), QStringLiteral("АИР80В4 1,5 кВт 1400"));
        pick(list("DBLookupComboboxEh5"), QStringLiteral("Насос 4,2 см3/об"));
        QCOMPARE(fixture->main()->statusPanelText(0), QStringLiteral("Подача: 5,6 л/мин"));
        QCOMPARE(fixture->main()->statusPanelText(1), QStringLiteral("Давление: 147,3 бар"));
        QCOMPARE(find<QPlainTextEdit>("DBEditEh2")->toPlainText(), QStringLiteral("Плита гр.1 с разгрузкой"));
        pick(list("DBLookupComboboxEh6"), QStringLiteral("Клапан разгрузки с электромагнитом"));
        QVERIFY(list("DBLookupComboboxEh14")->isEnabled());
        pick(list("DBLookupComboboxEh14"), QStringLiteral("Катушка 24 В"));

        // The owner's tank view sorts by itself; the list still goes by volume.
        LookupList *tank = list("DBLookupComboboxEh8");
        QCOMPARE(list("DBLookupComboboxEh7")->text(), QStringLiteral("Горизонтальный"));
        pick(tank, QStringLiteral("Бак 10 л"));
        QCOMPARE(list("DBLookupComboboxEh11")->text(), QStringLiteral("Горловина малая"));
        click("CheckBox2");
        pick(list("DBLookupComboboxEh9"), QStringLiteral("Дроссель 1"));
        click("CheckBox3");

        click("CheckBox10");
        auto *group = find<QWidget>("GroupBox8");
        QCOMPARE(group->findChild<QLineEdit *>(QStringLiteral("DBEditEh1"))->text(),
                 QStringLiteral("Плита A01 для 380/220 В"));
        addPlate(*fixture, QStringLiteral("Плита промежуточная Ду6"), QStringLiteral("2"));
        addValve(*fixture, QStringLiteral("Argo"), QStringLiteral("24 В"), QStringLiteral("V-1"), QStringLiteral("3"));

        QStringList messages;
        QCOMPARE(build(&messages),
                 QStringList({"M-150 x1", "P-42 x1", "B1-1 x1", "RV-1 x1", "C-24 x1", "S-24 x1", "T-10 x1", "SF-1 x1",
                              "TU.12x1,5 x1", "AD-2 x2", "CP-1 x1", "A01-1 x1", "SP-1 x2", "V-1 x3", "F-1 x1",
                              "BR-1 x1", "PL-1 x1", "G-1 x1", "AD-3 x2"}));
        QCOMPARE(messages, QStringList());
        QList<qint64> keys;
        for (const ReportLine &line : stored())
            keys << line.id;
        QVERIFY(std::is_sorted(keys.cbegin(), keys.cend()));
        QVERIFY(std::adjacent_find(keys.cbegin(), keys.cend()) == keys.cend());
        QCOMPARE(stored().constFirst().n, 1);
        QCOMPARE(stored().constLast().n, 19);
    }

    // In the window: a typed discount, a line added and a line edited in the
    // line dialog, each stored on the line it belongs to.
    void discountAndLineDialogChangeTheirLines()
    {
        const QStringList lines = build();
        QCOMPARE(lines.size(), 7);
        QLineEdit *discount = window()->discountField();
        discount->selectAll();
        typeText(discount, QStringLiteral("10"));
        QTest::keyClick(discount, Qt::Key_Return);
        for (const ReportLine &line : stored()) {
            QCOMPARE(QString::number(line.cena, 'f', 2), QString::number(line.cenap * 0.9, 'f', 2));
            QCOMPARE(QString::number(line.summa, 'f', 2), QString::number(line.cena * line.kol, 'f', 2));
        }

        clickIn(window(), "SpeedButton2");
        QTRY_VERIFY(lineDialog()->isVisible());
        retype(lineDialog()->findChild<QLineEdit *>(QStringLiteral("descriptionEdit")), QStringLiteral("Шланг"));
        retype(lineDialog()->findChild<QLineEdit *>(QStringLiteral("codeEdit")), QStringLiteral("SH-1"));
        retype(lineDialog()->findChild<QLineEdit *>(QStringLiteral("kolEdit")), QStringLiteral("2"));
        retype(lineDialog()->findChild<QLineEdit *>(QStringLiteral("cenaEdit")), QStringLiteral("4.5"));
        clickIn(lineDialog(), "okButton");
        QTRY_VERIFY(!lineDialog()->isVisible());
        QCOMPARE(stored().size(), 8);
        QCOMPARE(stored().constLast().code, QStringLiteral("SH-1"));
        QCOMPARE(stored().constLast().n, 8);
        // The price typed is the list price; the line is discounted like the others.
        QCOMPARE(stored().constLast().cenap, 4.5);
        QCOMPARE(QString::number(stored().constLast().summa, 'f', 2), QStringLiteral("8.10"));
        QVERIFY(stored().constLast().handmade);

        // The grid is on the new, last line: edit the one above it.
        QTest::keyClick(window()->grid(), Qt::Key_Up);
        clickIn(window(), "SpeedButton3");
        QTRY_VERIFY(lineDialog()->isVisible());
        retype(lineDialog()->findChild<QLineEdit *>(QStringLiteral("kolEdit")), QStringLiteral("5"));
        clickIn(lineDialog(), "okButton");
        QTRY_VERIFY(!lineDialog()->isVisible());
        const QList<ReportLine> after = stored();
        QCOMPARE(after.at(6).code, lines.at(6).section(QLatin1Char(' '), 0, 0));
        QCOMPARE(after.at(6).kol, 5);
        QCOMPARE(QString::number(after.at(6).summa, 'f', 2), QString::number(after.at(6).cena * 5, 'f', 2));
        QCOMPARE(after.at(7).kol, 2);
    }

    // The print button's preview lays the lines out; exported, a reader we
    // did not write finds them.
    void previewAndExportShowTheLines()
    {
        QVERIFY(QFile::copy(shippedTemplate(), report::templateRelativePath()));
        build();
        const QString pdf = QDir::current().filePath(QStringLiteral("quote.pdf"));
        MessageBoxWatcher boxes;
        bool exported = false;
        const auto preview = onModal<report::ReportPreview>([&](report::ReportPreview *preview) {
            exported = preview->exportTo(report::ReportPreview::Export::Pdf, pdf);
            preview->reject();
        });
        clickIn(window(), "SpeedButton1");
        QTRY_VERIFY(preview.seen());
        QVERIFY(exported);
        QCOMPARE(boxes.texts(), QStringList());
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString read = QString::fromUtf8(text.readAllStandardOutput());
        for (const char *code : {"B1-1", "T-05", "SF-1", "PL-1", "G-1"})
            QVERIFY2(read.contains(QLatin1String(code)), code);
    }

    // A configuration saved and opened again sets the same lists and gives
    // the same lines.
    void configurationFileSavedAndOpened()
    {
        ConfigurationCommands *commands = fixture->main()->configurationCommands();
        const QString unit = QDir::current().filePath(QStringLiteral("unit.hpk"));
        ConfigurationFile::write(unit, wholeUnit());
        MessageBoxWatcher boxes;
        commands->openFile(unit);
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(list("DBLookupComboboxEh2")->text(), QStringLiteral("АИР71А4 0,55 кВт 1400"));
        build();
        QCOMPARE(codesOf(stored()), wholeUnitCodes);
        window()->close();

        commands->saveAs(QDir::current().filePath(QStringLiteral("again")));
        const Configuration saved = ConfigurationFile::read(QDir::current().filePath(QStringLiteral("again.hpk")));
        QCOMPARE(saved.motor, 1);
        QCOMPARE(saved.plates.size(), 1);
        QCOMPARE(saved.valves.size(), 1);
        pick(list("DBLookupComboboxEh2"), QStringLiteral("АИР80В4 1,5 кВт 1400"));
        commands->openFile(QDir::current().filePath(QStringLiteral("again.hpk")));
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(list("DBLookupComboboxEh2")->text(), QStringLiteral("АИР71А4 0,55 кВт 1400"));
        build();
        QCOMPARE(codesOf(stored()), wholeUnitCodes);
    }

    // A quote made on the users' catalogue, a discount and a line added by
    // hand, is saved with its configuration; opened again after other work,
    // the first "Спецификация" gives back the same lines at the same prices.
    void quoteWithAHandMadeLineSavedAndOpened()
    {
        ConfigurationCommands *commands = fixture->main()->configurationCommands();
        const QString unit = QDir::current().filePath(QStringLiteral("unit.hpk"));
        ConfigurationFile::write(unit, wholeUnit());
        MessageBoxWatcher boxes;
        commands->openFile(unit);
        build();
        QLineEdit *discount = window()->discountField();
        discount->setFocus();
        discount->selectAll();
        typeText(discount, QStringLiteral("7,5"));
        QTest::keyClick(discount, Qt::Key_Return);
        clickIn(window(), "SpeedButton2");
        QTRY_VERIFY(lineDialog()->isVisible());
        retype(lineDialog()->descriptionField(), QStringLiteral("Шланг РВД Ø12"));
        retype(lineDialog()->codeField(), QStringLiteral("HS-12"));
        retype(lineDialog()->quantityField(), QStringLiteral("2"));
        retype(lineDialog()->priceField(), QStringLiteral("38,4"));
        clickIn(lineDialog(), "okButton");
        QTRY_VERIFY(!lineDialog()->isVisible());
        const QList<ReportLine> made = stored();
        QCOMPARE(codesOf(made), wholeUnitCodes + QStringList{"HS-12"});
        QCOMPARE(made.constLast().cena, 35.52);
        // The mark is in the owner's file, on the line made by hand alone.
        QStringList marks(wholeUnitCodes.size(), QStringLiteral("0"));
        marks << QStringLiteral("1");
        QCOMPARE(texts(fileRows(fixture->cataloguePath(), QStringLiteral("SELECT handmade FROM report ORDER BY rowid"))),
                 marks);
        window()->close();
        commands->saveAs(QDir::current().filePath(QStringLiteral("quoted")));

        // Other work: another motor, a build without the line, no discount.
        pick(list("DBLookupComboboxEh2"), QStringLiteral("АИР80В4 1,5 кВт 1400"));
        build();
        discount->setFocus();
        discount->selectAll();
        typeText(discount, QStringLiteral("0"));
        QTest::keyClick(discount, Qt::Key_Return);
        QVERIFY(!codesOf(stored()).contains(QStringLiteral("HS-12")));
        window()->close();

        commands->openFile(QDir::current().filePath(QStringLiteral("quoted.hpk")));
        build();
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(window()->discountField()->text(), QStringLiteral("7,5"));
        const QList<ReportLine> reopened = stored();
        QCOMPARE(reopened.size(), made.size());
        for (qsizetype i = 0; i < made.size(); ++i) {
            QCOMPARE(reopened.at(i).description, made.at(i).description);
            QCOMPARE(reopened.at(i).code, made.at(i).code);
            QCOMPARE(reopened.at(i).kol, made.at(i).kol);
            QCOMPARE(reopened.at(i).cena, made.at(i).cena);
            QCOMPARE(reopened.at(i).summa, made.at(i).summa);
            QCOMPARE(reopened.at(i).handmade, made.at(i).handmade);
        }
    }

    // The editor opens the owner's tables, the plates' own table behind the
    // owner's views among them, and stores an edited price in the file.
    void catalogueEditorEditsTheOwnersTables()
    {
        MessageBoxWatcher boxes;
        for (const char *entry : {"N5", "N6", "N20", "N19"}) {
            bool opened = false;
            chooseEntry(*fixture, QLatin1String(entry), QLatin1String(MainWindow::CataloguePassword),
                        [&](CatalogueEditor *editor) {
                            opened = editor->findChild<CatalogueGrid *>(QStringLiteral("DBGridEh1"))->model()->rowCount() > 0;
                        });
            QVERIFY2(opened, entry);
        }
        chooseEntry(*fixture, QStringLiteral("N3"), QLatin1String(MainWindow::CataloguePassword),
                    [&](CatalogueEditor *editor) {
                        auto *grid = editor->findChild<CatalogueGrid *>(QStringLiteral("DBGridEh1"));
                        const QModelIndex price = grid->model()->index(0, EditorTableModel::Euro);
                        QCOMPARE(price.data().toString(), QStringLiteral("80,50"));
                        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(price).center());
                        QTest::keyClick(grid, Qt::Key_F2);
                        QLineEdit *field = nullptr;
                        for (QLineEdit *candidate : grid->viewport()->findChildren<QLineEdit *>()) {
                            if (candidate->isVisible())
                                field = candidate;
                        }
                        QVERIFY(field);
                        field->selectAll();
                        typeText(field, QStringLiteral("81"));
                        QTest::keyClick(field, Qt::Key_Down);
                        QVERIFY(!editor->tableModel()->isEditing());
                    });
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(texts(fileRows(fixture->cataloguePath(), QStringLiteral("SELECT euro FROM motor WHERE id = 1"))),
                 QStringList{"81"});
    }

    // `kvartson --specification` on a copy of the file that no program ever
    // opened, closed for writing: the same lines as the window's, and not a
    // byte of the file changed.
    void commandLineQuotesFromAFileNeverBroughtUp()
    {
        const QString unit = QDir::current().filePath(QStringLiteral("unit.hpk"));
        ConfigurationFile::write(unit, wholeUnit());
        fixture->main()->configurationCommands()->openFile(unit);
        build();
        const QList<ReportLine> windowLines = stored();
        QCOMPARE(codesOf(windowLines), wholeUnitCodes);

        QTemporaryDir other;
        const QDir dir(other.path());
        QVERIFY(dir.mkpath(QStringLiteral("Data")) && dir.mkpath(QStringLiteral("Reports")));
        const QString catalogue = dir.filePath(QStringLiteral("Data/data.sqlite"));
        createExistingUserCatalogue(catalogue);
        QVERIFY(QFile::copy(shippedTemplate(), dir.filePath(report::templateRelativePath())));
        QVERIFY(QFile::copy(unit, dir.filePath(QStringLiteral("unit.hpk"))));
        QVERIFY(QFile::setPermissions(catalogue, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        const QByteArray before = bytesOf(catalogue);

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QLatin1String(name));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(other.path());
        process.start(qEnvironmentVariable("KVARTSON_EXECUTABLE"),
                      {QStringLiteral("--specification"), QStringLiteral("unit.hpk"), QStringLiteral("--output"),
                       QStringLiteral("quote.csv")});
        QVERIFY(process.waitForFinished(180000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitCode() == 0, qPrintable(errors));
        QCOMPARE(errors, QString());
        const QStringList records = QString::fromUtf8(bytesOf(dir.filePath(QStringLiteral("quote.csv"))))
                                        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(records.size(), windowLines.size() + 1);
        for (qsizetype i = 0; i < windowLines.size(); ++i)
            QVERIFY2(records.at(i + 1).contains(windowLines.at(i).code), qPrintable(records.at(i + 1)));
        QCOMPARE(bytesOf(catalogue), before);
        QVERIFY(!QFileInfo::exists(catalogue + QStringLiteral("-journal")));
    }

    // A file that an older build of this program opened is recorded at the
    // latest version it knew without the indexes or the columns added since:
    // it is brought up all the same by what it has, and its specification
    // works, with a line made by hand.
    void fileAnOlderBuildRecordedIsBroughtUp_data()
    {
        const QString record = QStringLiteral(
            "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL);\n"
            "INSERT INTO schema_migrations (version, name) VALUES (1, 'schema'), (2, 'session_lists')");
        QTest::addColumn<QString>("sql");
        QTest::newRow("recorded before the mark of hand-made lines") << record + QStringLiteral(";\n");
        QTest::newRow("recorded at the latest version, without the mark")
            << record + QStringLiteral(", (3, 'row_owners'), (4, 'handmade_lines');\n");
        QTest::newRow("the mark the owner added, no record")
            << QStringLiteral("ALTER TABLE report ADD COLUMN handmade INTEGER NOT NULL DEFAULT 0;\n");
        // A table another tool made through a module of its own, which no
        // statement over all tables can read here; the program reads none.
        QTest::newRow("a table of a module this program lacks")
            << QStringLiteral("PRAGMA writable_schema = ON;\n"
                              "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES ('table', "
                              "'notes_index', 'notes_index', 0, 'CREATE VIRTUAL TABLE notes_index USING notes_module(body)');\n"
                              "PRAGMA writable_schema = OFF;\n");
    }

    void fileAnOlderBuildRecordedIsBroughtUp()
    {
        QFETCH(QString, sql);
        fixture.reset();
        fixture = std::make_unique<ProgramFixture>(ExistingUserCatalogue{sql});
        QVERIFY(fixture->activate());
        QVERIFY(indexNames(fixture->cataloguePath()).contains(QStringLiteral("motor_by_type")));
        QCOMPARE(texts(fileRows(fixture->cataloguePath(),
                                QStringLiteral("SELECT version FROM schema_migrations ORDER BY version"))),
                 QStringList({"1", "2", "3", "4"}));
        QCOMPARE(texts(fileRows(fixture->cataloguePath(),
                                QStringLiteral("SELECT count(*) FROM pragma_table_info('report') WHERE name = 'handmade'"))),
                 QStringList{"1"});
        QStringList messages;
        QCOMPARE(build(&messages).size(), 7);
        QCOMPARE(messages, QStringList());
        clickIn(window(), "SpeedButton2");
        QTRY_VERIFY(lineDialog()->isVisible());
        retype(lineDialog()->descriptionField(), QStringLiteral("Шланг"));
        retype(lineDialog()->priceField(), QStringLiteral("4,5"));
        clickIn(lineDialog(), "okButton");
        QTRY_VERIFY(!lineDialog()->isVisible());
        QCOMPARE(texts(fileRows(fixture->cataloguePath(), QStringLiteral("SELECT handmade FROM report ORDER BY rowid"))),
                 QStringList({"0", "0", "0", "0", "0", "0", "0", "1"}));
    }

    // An index of the owner's own that serves the same reads is enough; a
    // name the owner used for something else is left to the owner.
    void indexesTheOwnerHasAreNotMadeTwice()
    {
        fixture.reset();
        fixture = std::make_unique<ProgramFixture>(ExistingUserCatalogue{QStringLiteral(
            "CREATE INDEX motoren ON motor (id_type, stock DESC, rpm);\n"
            "CREATE INDEX pump_by_type ON coil (volt);\n")});
        const QStringList indexes = indexNames(fixture->cataloguePath());
        QVERIFY(!indexes.contains(QStringLiteral("motor_by_type")));
        QVERIFY(indexes.contains(QStringLiteral("motoren")));
        QVERIFY(indexes.contains(QStringLiteral("pump_by_type_2")));
        QCOMPARE(texts(fileRows(fixture->cataloguePath(),
                                QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE name = 'pump_by_type'"))),
                 QStringList{"coil"});
    }

    // A file the program cannot bring up is refused at start with the file's
    // name and what it lacks, and not a byte of it changes.
    void fileThatCannotBeBroughtUpIsRefusedByName_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("closed for writing") << QString() << true << QStringList{"закрыт для записи", "индексы"};
        QTest::newRow("no specification lines") << "DROP TABLE report;\n" << false << QStringList{"нет таблицы report"};
        QTest::newRow("no plate list, no valve voltage")
            << "DROP TABLE userplate;\nDROP VIEW valve;\nDROP TABLE vv_volt;\n" << false
            << QStringList{"нет таблиц", "userplate", "vv_volt", "valve"};
        QTest::newRow("a column fewer") << "ALTER TABLE pump DROP COLUMN vol;\n" << false
                                        << QStringList{"в таблице pump нет столбца vol"};
        QTest::newRow("a view over a table the file lacks") << "DROP TABLE poppetall;\n" << false
                                                           << QStringList{"poppet не читается", "poppetall"};
        QTest::newRow("specification lines as a view")
            << "ALTER TABLE report RENAME TO old_report;\nCREATE VIEW report AS SELECT * FROM old_report;\n" << false
            << QStringList{"report — представление"};
    }

    void fileThatCannotBeBroughtUpIsRefusedByName()
    {
        QFETCH(QString, sql);
        QFETCH(bool, readOnly);
        QFETCH(QStringList, named);
        fixture.reset();
        WorkingDirectory dir(ExistingUserCatalogue{sql});
        if (readOnly)
            QVERIFY(QFile::setPermissions(dir.cataloguePath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        const QByteArray before = bytesOf(dir.cataloguePath());
        MessageBoxWatcher boxes;
        {
            Program program;
            program.start();
            QTRY_COMPARE(boxes.texts().size(), 1);
            const QString text = boxes.texts().constFirst();
            QVERIFY2(text.contains(QDir::toNativeSeparators(dir.cataloguePath())), qPrintable(text));
            for (const QString &part : named)
                QVERIFY2(text.contains(part), qPrintable(text));
            QCOMPARE(program.mainWindow()->windowTitle(), QStringLiteral("Кварцон"));
        }
        QCOMPARE(bytesOf(dir.cataloguePath()), before);
        QVERIFY(!QFileInfo::exists(dir.cataloguePath() + QStringLiteral("-journal")));
    }
};

QTEST_MAIN(ExistingCatalogueTest)
#include "tst_existingcatalogue.moc"
