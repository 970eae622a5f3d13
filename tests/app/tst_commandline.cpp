/*
 * Runs the built program as a child process with no display and checks its output files against
 * the lines that the specification window stores for the same configuration and discount.
 * `windowLines` drives the window through the fixture's main window and reads the stored lines
 * back from the catalogue database. Each test function gets a fresh `ProgramFixture` in `init`,
 * with the shipped template copied to where the program looks for it, and `cleanup` drops it.
 * Outputs are read back by independent means: a plain CSV parser, `unzip` plus XML for xlsx,
 * openpyxl for what a spreadsheet shows, `pdftotext` for PDF and `rtfText` for RTF. Cases that
 * break a file work in a copied temporary directory, so the fixture's own files stay intact.
 */
#include "app/cataloguelock.h"
#include "app/commandline.h"
#include "app/configurationcommands.h"
#include "app/mainwindow.h"
#include "catalogue/reportlines.h"
#include "config_files/configurationfile.h"
#include "specification/report/reporttemplate.h"
#include "specification/specificationwindow.h"
#include "support/messageboxwatcher.h"
#include "support/programfixture.h"
#include "support/testserver.h"
#include "support/rtftext.h"
#include "support/testcatalogue.h"
#include "support/testfiles.h"
#include "version.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>

#include <memory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <QXmlStreamReader>

using namespace kvartson;
using namespace kvartson::test;

namespace {

// Works on the absolute value so that grouping never counts the sign, and puts the minus back at
// the end. Example: -1234567.5 gives "1234567.50", which splits into "1234567" and "50", is
// grouped to "1 234 567" and returns "-1 234 567,50" with no-break spaces.
QString money(double value)
{
    // As the report template prints prices: "#,##0.00", a comma for the
    // decimals and a no-break space between thousands.
    QString whole = QString::number(std::abs(value), 'f', 2);
    // `QString::number` ignores the locale, so the 'f' form always has a full stop and exactly two
    // digits after it. That makes both sections well defined.
    const QString fraction = whole.section(QLatin1Char('.'), 1);
    whole = whole.section(QLatin1Char('.'), 0, 0);
    // Inserts from the right in steps of three and stops before position 0, so there is never a
    // leading separator. For "123456" one space goes in at 3, giving "123 456". For "123" the loop
    // does not run at all.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QChar(0x00A0));
    return (value < 0 ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',') + fraction;
}

// A plain sum of `summa` with no rounding. Callers format it to two decimals before comparing it
// with what an output shows.
double totalOf(const QList<ReportLine> &lines)
{
    double total = 0;
    for (const ReportLine &line : lines)
        total += line.summa;
    return total;
}

// Truncates, so it replaces whatever was there. On a failed open, `QVERIFY2` returns from this
// void helper and records the failure, and nothing is written.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// RFC 4180, as a reader that knows nothing of the program would parse it.
QList<QStringList> parseCsv(const QString &text)
{
    // A state machine over characters. `quoted` is true between an opening quote and its closing
    // quote, and commas and line breaks inside that span are field text.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote, and the second character is
            // skipped. Example: the input `"b""c"` gives the field b"c.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Adds a last record that has no CR LF after it. Text that ends in CR LF leaves both `field`
    // and `record` empty here, so no empty record is added.
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field);
    return records;
}

// The filled cells of a workbook's first sheet, row by row, as a spreadsheet
// program sees them (read with openpyxl, a formula as its value): "n:" and
// the value for a numeric cell, "s:" and the text for any other.
QList<QStringList> spreadsheetRows(const QString &path)
{
    // `data_only=True` makes openpyxl return a formula cell's cached value. Python's bool is a
    // kind of int, so it is excluded before the numeric test. Empty cells are skipped, so each
    // printed row lists only filled cells, in order. Tabs and newlines inside texts become spaces
    // so the tab and newline splitting below stays unambiguous.
    static const char script[] = R"(import sys, openpyxl
sys.stdout.reconfigure(encoding="utf-8")
for row in openpyxl.load_workbook(sys.argv[1], data_only=True).active.iter_rows(values_only=True):
    cells = []
    for value in row:
        if isinstance(value, (int, float)) and not isinstance(value, bool):
            cells.append("n:%r" % value)
        elif value is not None:
            cells.append("s:" + str(value).replace("\t", " ").replace("\n", " "))
    print("\t".join(cells))
)";
    // The interpreter runs the inline script with the workbook path as `sys.argv[1]`.
    QProcess reader;
    // Debian's own Python, which python3-openpyxl installs into.
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(script), path});
    // On a timeout of 60 seconds or a nonzero exit, the script's error output is logged and an
    // empty list is returned. The caller treats an empty list as a failed read.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        qWarning() << "openpyxl:" << reader.readAllStandardError();
        return {};
    }
    QList<QStringList> rows;
    // The final newline yields one last row holding a single empty string. Lookups by code never
    // match it, so it is harmless.
    for (const QString &line : QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n')))
        rows << line.split(QLatin1Char('\t'));
    return rows;
}

// The cells of the first sheet of a workbook, row by row, shared strings
// resolved, read with unzip.
QList<QStringList> xlsxRows(const QString &path)
{
    // Extracts one zip member to standard output with `unzip -p`. Neither the exit code nor a
    // timeout is checked, so a missing member simply yields empty bytes.
    const auto member = [&path](const char *name) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QLatin1String(name)});
        unzip.waitForFinished(30000);
        return unzip.readAllStandardOutput();
    };
    QStringList shared;
    // A shared-strings entry (`si`) can hold several `t` runs. They are joined, and the entry's
    // position in `shared` is the index that sheet cells refer to.
    QXmlStreamReader strings(member("xl/sharedStrings.xml"));
    QString current;
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            current.clear();
        else if (strings.isStartElement() && strings.name() == QLatin1String("t"))
            current += strings.readElementText();
        else if (strings.isEndElement() && strings.name() == QLatin1String("si"))
            shared << current;
    }
    QList<QStringList> rows;
    QXmlStreamReader sheet(member("xl/worksheets/sheet1.xml"));
    QString type;
    // Each `row` element opens a new list, and the `t` attribute of the current `c` is remembered
    // until its `v` arrives. Cells without a `v` add nothing, so list positions count filled cells
    // only.
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("row"))
            rows.append(QStringList());
        else if (sheet.isStartElement() && sheet.name() == QLatin1String("c"))
            type = sheet.attributes().value(QLatin1String("t")).toString();
        else if (sheet.isStartElement() && sheet.name() == QLatin1String("v") && !rows.isEmpty()) {
            const QString value = sheet.readElementText();
            // When the cell type is "s", the value is an index into `shared`. `QList::value` gives
            // an empty string for an index out of range.
            rows.last() << (type == QLatin1String("s") ? shared.value(value.toInt()) : value);
        }
    }
    return rows;
}

} // namespace

// `kvartson --specification … --output …` as a script runs it on a server:
// the built program in its working directory, no screen, the catalogue
// possibly in use by the window.
class CommandLineTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> fixture;

    // Outcome of one run of the program. `status` stays -1 when the process did not finish or did
    // not exit normally.
    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };

    // Resolves a name against the fixture's working directory, which is the directory the program
    // runs in for `runHere`.
    QString path(const QString &name) const { return QDir(fixture->workingDirectory()).filePath(name); }

    // The program under test comes from the environment. `initTestCase` fails at once if it does
    // not name an executable file.
    static QString executable() { return qEnvironmentVariable("KVARTSON_EXECUTABLE"); }

    // The program without a display: no X, no Wayland, no platform chosen.
    static Run run(const QStringList &arguments, const QString &workingDirectory,
                   const QString &locale = QStringLiteral("C.UTF-8"))
    {
        // Removes display and language variables and sets `LC_ALL` to the requested locale, so the
        // same arguments can be tried under C and Russian number settings. A run that takes longer
        // than 180 seconds is killed and reported as "did not finish" with status -1.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LANG", "LANGUAGE"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("LC_ALL"), locale);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workingDirectory);
        process.start(executable(), arguments);
        Run result;
        if (!process.waitForFinished(180000)) {
            process.kill();
            process.waitForFinished();
            result.err = QStringLiteral("did not finish");
            return result;
        }
        // A crash maps to -1, which no test expects, while the exit codes 0, 1 and 2 pass through
        // unchanged.
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // `run` in the fixture's working directory, where the template copied in `init` and the
    // catalogue are found.
    Run runHere(const QStringList &arguments, const QString &locale = QStringLiteral("C.UTF-8")) const
    {
        return run(arguments, fixture->workingDirectory(), locale);
    }

    // Returns the absolute path. Some tests pass that path as the argument, while others pass the
    // bare name, which the program resolves against its working directory.
    QString writeConfiguration(const QString &name, const Configuration &configuration) const
    {
        const QString file = path(name);
        ConfigurationFile::write(file, configuration);
        return file;
    }

    // The same file opened with "Файл" → "Открыть", built with
    // "Спецификация" and discounted by typing into "Скидка".
    QList<ReportLine> windowLines(const QString &configurationFile, const QString &typedDiscount)
    {
        // The units here are whole: the window has nothing to tell.
        MessageBoxWatcher boxes;
        // The guard checks for message boxes on every return, early ones included, so an
        // unexpected box fails the test even when the window was never reached.
        const auto told = qScopeGuard([&boxes] { QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n'))); });
        MainWindow *main = fixture->main();
        main->configurationCommands()->openFile(configurationFile);
        // Without the build button or the window, the result is an empty list. Callers then fail
        // on the code list, on `!lines.isEmpty()` or on the size comparison.
        auto *build = fixture->find<QToolButton>(QStringLiteral("SpeedButton4"));
        if (!build)
            return {};
        QTest::mouseClick(build, Qt::LeftButton);
        auto *window = fixture->window<SpecificationWindow>(QStringLiteral("f_report"));
        if (!window)
            return {};
        QLineEdit *discount = window->discountField();
        // Clear, type, then Return: Return ends editing, so the window reprices its lines with the
        // typed discount. The lines are then read from the database, not from the grid model, so
        // they are exactly what is stored.
        discount->clear();
        QTest::keyClicks(discount, typedDiscount);
        QTest::keyClick(discount, Qt::Key_Return);
        const QList<ReportLine> lines = ReportLines(main->catalogue()->database()).all();
        // An empty field means a discount of 0, so this puts the window back at list prices before
        // closing. The next call to `windowLines` then starts from the same state.
        discount->clear();
        QTest::keyClick(discount, Qt::Key_Return);
        window->close();
        return lines;
    }

    static QList<ReportLine> csvLines(const QString &file)
    {
        QList<ReportLine> lines;
        const QList<QStringList> records = parseCsv(QString::fromUtf8(bytesOf(file)));
        if (records.isEmpty() || records.first().join(QLatin1Char(',')) != QLatin1String("n,description,code,kol,cena,summa,cenap"))
            return lines;
        for (const QStringList &record : records.mid(1)) {
            if (record.size() != 7)
                return {};
            ReportLine line;
            line.n = record[0].toInt();
            line.description = record[1];
            line.code = record[2];
            line.kol = record[3].toInt();
            line.cena = record[4].toDouble();
            line.summa = record[5].toDouble();
            line.cenap = record[6].toDouble();
            lines << line;
        }
        return lines;
    }

    // Prices and sums are compared as two-decimal texts, so floating-point noise passes but a
    // difference of a cent does not. For example, 9.9999999 and 10.0 both give "10.00".
    static void compareLines(const QList<ReportLine> &command, const QList<ReportLine> &window)
    {
        QCOMPARE(command.size(), window.size());
        for (qsizetype i = 0; i < window.size(); ++i) {
            QCOMPARE(command[i].n, window[i].n);
            QCOMPARE(command[i].description, window[i].description);
            QCOMPARE(command[i].code, window[i].code);
            QCOMPARE(command[i].kol, window[i].kol);
            QCOMPARE(QString::number(command[i].cena, 'f', 2), QString::number(window[i].cena, 'f', 2));
            QCOMPARE(QString::number(command[i].summa, 'f', 2), QString::number(window[i].summa, 'f', 2));
            QCOMPARE(QString::number(command[i].cenap, 'f', 2), QString::number(window[i].cenap, 'f', 2));
        }
    }

    // A copy of the working directory, for breaking one of its files.
    static void copyWorkingDirectory(const QString &from, const QString &to)
    {
        // Copies only the catalogue and the template. Each test writes its own configuration into
        // the copy, and `Images` is created empty.
        for (const char *name : {"Data/data.sqlite", "Reports/spez.ktpl"}) {
            QDir(to).mkpath(QFileInfo(QDir(to).filePath(QLatin1String(name))).path());
            QVERIFY(QFile::copy(QDir(from).filePath(QLatin1String(name)), QDir(to).filePath(QLatin1String(name))));
        }
        QDir(to).mkpath(QStringLiteral("Images"));
    }

private slots:
    void initTestCase()
    {
        // Fails the whole test case at once when the executable is missing, rather than in every
        // test function.
        prepareApplication();
        QVERIFY2(QFileInfo(executable()).isExecutable(), qPrintable(executable()));
    }

    void init()
    {
        // A fresh fixture per test function, so catalogue lines and files written by one test
        // never reach the next.
        fixture = std::make_unique<ProgramFixture>();
        const QString shipped =
            QDir(qEnvironmentVariable("KVARTSON_SOURCE_DIR")).filePath(QStringLiteral("data/reports/spez.ktpl"));
        QVERIFY(QFile::copy(shipped, path(report::templateRelativePath())));
    }

    // Dropping the fixture before the next `init` builds a new one.
    void cleanup() { fixture.reset(); }

    // `--help` must name the CSV columns in their exact order, the same header that `csvLines`
    // requires.
    void helpAndVersionAnswerAndEndWell()
    {
        const Run help = runHere({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.contains(QLatin1String("--specification")));
        QVERIFY(help.out.contains(QLatin1String("n,description,code,kol,cena,summa,cenap")));
        QVERIFY(help.err.isEmpty());
        const Run version = runHere({QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out.trimmed(), QStringLiteral("Кварцон " KVARTSON_FILE_VERSION));
    }

    // The window always gets a full stop. The command line gets a full stop or a comma under both
    // locales, which checks that `--discount` accepts either separator whatever `LC_ALL` says.
    void windowAndCommandGiveTheSameLines_data()
    {
        QTest::addColumn<QString>("typed");    // into the window's discount field
        QTest::addColumn<QString>("argument"); // --discount
        QTest::addColumn<QString>("locale");
        QTest::newRow("list prices") << "" << "" << "C.UTF-8";
        QTest::newRow("7.5 % with a full stop") << "7.5" << "7.5" << "C.UTF-8";
        QTest::newRow("7.5 % with a comma") << "7.5" << "7,5" << "C.UTF-8";
        QTest::newRow("7.5 % with a comma, Russian settings") << "7.5" << "7,5" << "ru_RU.UTF-8";
        QTest::newRow("7.5 % with a full stop, Russian settings") << "7.5" << "7.5" << "ru_RU.UTF-8";
        QTest::newRow("100 %") << "100" << "100" << "C.UTF-8";
    }

    void windowAndCommandGiveTheSameLines()
    {
        QFETCH(QString, typed);
        QFETCH(QString, argument);
        QFETCH(QString, locale);
        // The window runs first, so its stored lines are the reference that the command's CSV must
        // match.
        const QString unit = writeConfiguration(QStringLiteral("unit.hpk"), wholeUnit());
        const QList<ReportLine> window = windowLines(unit, typed);
        // Every group of the page gives its lines.
        QStringList codes;
        for (const ReportLine &line : window)
            codes << line.code;
        // Fixes both the set of codes and their order, so a missing group or a reordered group
        // fails here before any price is compared.
        QCOMPARE(codes, QStringList({"M-055", "P-42", "B1-1", "RV-1", "C-24", "S-24", "T-10", "SF-1", "TU.12x1,5",
                                     "AD-2", "CP-1B", "A01-1", "SP-1", "V-1", "F-1", "BR-1", "PL-1", "G-1", "MN-17",
                                     "AD-1", "AD-3"}));

        // Relative names, resolved in the working directory where `runHere` starts the program.
        QStringList arguments{QStringLiteral("--specification"), QStringLiteral("unit.hpk"), QStringLiteral("--output"),
                              QStringLiteral("quote.csv")};
        if (!argument.isEmpty())
            arguments << QStringLiteral("--discount") << argument;
        const Run run = runHere(arguments, locale);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        compareLines(csvLines(path(QStringLiteral("quote.csv"))), window);

        // The summary: the file, the number of lines and the total.
        QCOMPARE(run.out.count(QLatin1Char('\n')), 1);
        QVERIFY2(run.out.contains(QLatin1String("quote.csv")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("строк: %1").arg(window.size())), qPrintable(run.out));
        const QString total = QString::number(totalOf(window), 'f', 2);
        QVERIFY2(run.out.contains(total) || run.out.contains(QString(total).replace(QLatin1Char('.'), QLatin1Char(','))),
                 qPrintable(run.out));
    }

    void everyFormatReadsBackWithCodesQuantitiesPricesAndTotal_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("discount");
        // Each format runs once at list prices and once with "12,5". The window gets "12.5" for
        // the latter.
        for (const char *discount : {"", "12,5"}) {
            const QByteArray tag = *discount ? QByteArray(" with discount") : QByteArray();
            QTest::newRow(QByteArray("pdf" + tag).constData()) << "" << "quote.pdf" << discount;
            QTest::newRow(QByteArray("xlsx" + tag).constData()) << "" << "quote.xlsx" << discount;
            QTest::newRow(QByteArray("rtf" + tag).constData()) << "" << "quote.rtf" << discount;
            // The "jpeg" and "csv" rows give `--format` explicitly, because their output names end
            // in ".out" and ".txt".
            QTest::newRow(QByteArray("jpeg" + tag).constData()) << "jpeg" << "quote.jpeg.out" << discount;
            QTest::newRow(QByteArray("csv" + tag).constData()) << "csv" << "quote.txt" << discount;
        }
    }

    void everyFormatReadsBackWithCodesQuantitiesPricesAndTotal()
    {
        QFETCH(QString, format);
        QFETCH(QString, output);
        QFETCH(QString, discount);
        const QString unit = writeConfiguration(QStringLiteral("unit.hpk"), wholeUnit());
        // The reference lines and their total come from the window at the same discount.
        const QList<ReportLine> lines = windowLines(unit, QString(discount).replace(QLatin1Char(','), QLatin1Char('.')));
        QVERIFY(!lines.isEmpty());
        const double total = totalOf(lines);

        QStringList arguments{QStringLiteral("--specification"), unit, QStringLiteral("--output"), output};
        if (!format.isEmpty())
            arguments << QStringLiteral("--format") << format;
        if (!discount.isEmpty())
            arguments << QStringLiteral("--discount") << discount;
        const Run run = runHere(arguments);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QString file = path(output);
        QVERIFY(QFileInfo(file).size() > 0);

        // `-layout` keeps each table row on one text line. The row is found by its number at the
        // start and its code later on, and must end with kol, cena and summa, with prices in
        // `money` form.
        if (output.endsWith(QLatin1String(".pdf"))) {
            QProcess reader;
            reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
            QVERIFY(reader.waitForFinished(60000));
            const QStringList text = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'));
            for (const ReportLine &line : lines) {
                const QString row = text.filter(QRegularExpression(
                    QStringLiteral("^\\s*%1\\s.*\\s%2\\s").arg(line.n).arg(QRegularExpression::escape(line.code)))).value(0);
                QVERIFY2(!row.isEmpty(), qPrintable(line.code));
                const QString pattern = QStringLiteral("%1\\s+%2\\s+%3\\s*$")
                                            .arg(line.kol)
                                            .arg(QRegularExpression::escape(money(line.cena)),
                                                 QRegularExpression::escape(money(line.summa)));
                QVERIFY2(row.contains(QRegularExpression(pattern)), qPrintable(row));
            }
            // With a discount the document also states the total at list prices, above.
            QVERIFY2(text.filter(QRegularExpression(QStringLiteral("Итого(, евро| со скидкой)"))).value(0).contains(money(total)),
                     qPrintable(money(total)));
        } else if (output.endsWith(QLatin1String(".xlsx"))) {
            // Each line's row is found by its number in the first filled cell and its code
            // anywhere in the row. It must have exactly six filled cells, with kol, cena and summa
            // at positions 3, 4 and 5.
            const QList<QStringList> rows = xlsxRows(file);
            for (const ReportLine &line : lines) {
                const auto row = std::find_if(rows.begin(), rows.end(),
                                              [&](const QStringList &cells) {
                                                  return cells.value(0) == QString::number(line.n) && cells.contains(line.code);
                                              });
                QVERIFY2(row != rows.end(), qPrintable(line.code));
                const QStringList cells = *row;
                QCOMPARE(cells.size(), 6);
                QCOMPARE(cells[3].toInt(), line.kol);
                QCOMPARE(QString::number(cells[4].toDouble(), 'f', 2), QString::number(line.cena, 'f', 2));
                QCOMPARE(QString::number(cells[5].toDouble(), 'f', 2), QString::number(line.summa, 'f', 2));
            }
            // The first row with a total label must end with the total of the stored lines.
            const auto totalRow = std::find_if(rows.begin(), rows.end(), [](const QStringList &cells) {
                return !cells.filter(QRegularExpression(QStringLiteral("Итого(, евро| со скидкой)"))).isEmpty();
            });
            QVERIFY(totalRow != rows.end());
            QCOMPARE(QString::number(totalRow->last().toDouble(), 'f', 2), QString::number(total, 'f', 2));

            // A spreadsheet program finds numbers in every price and sum cell.
            const QList<QStringList> shown = spreadsheetRows(file);
            QVERIFY2(!shown.isEmpty(), "openpyxl did not read the workbook");
            const auto number = [](const QString &cell) {
                return cell.startsWith(QLatin1String("n:")) ? QString::number(cell.mid(2).toDouble(), 'f', 2) : cell;
            };
            for (const ReportLine &line : lines) {
                const auto row = std::find_if(shown.begin(), shown.end(), [&](const QStringList &cells) {
                    return cells.contains(QLatin1String("s:") + line.code);
                });
                QVERIFY2(row != shown.end(), qPrintable(line.code));
                QVERIFY2(row->size() >= 2, qPrintable(row->join(QLatin1Char('|'))));
                QCOMPARE(number(row->at(row->size() - 2)), QString::number(line.cena, 'f', 2));
                QCOMPARE(number(row->last()), QString::number(line.summa, 'f', 2));
            }
            // With a discount the total at list prices stands above the total.
            const auto shownTotal = std::find_if(shown.begin(), shown.end(), [](const QStringList &cells) {
                return !cells.filter(QStringLiteral("Итого, евро")).isEmpty();
            });
            QVERIFY(shownTotal != shown.end());
            QCOMPARE(number(shownTotal->last()), QString::number(total, 'f', 2));
        } else if (output.endsWith(QLatin1String(".rtf"))) {
            // In the RTF text, code, kol, cena and summa stand between tabs, in that order, with
            // prices in `money` form.
            const QString text = rtfText(bytesOf(file));
            QVERIFY(text.contains(QStringLiteral("Итого")));
            for (const ReportLine &line : lines) {
                const QString expected = QStringLiteral("\t%1\t%2\t%3\t%4\t")
                                             .arg(line.code).arg(line.kol).arg(money(line.cena), money(line.summa));
                QVERIFY2(text.contains(expected), qPrintable(expected));
            }
            QVERIFY2(text.contains(money(total)), qPrintable(money(total)));
        } else if (format == QLatin1String("jpeg")) {
            // Checks the file's leading bytes and also the format that `QImageReader` detects from
            // the content. The width must exceed 1000 pixels.
            QVERIFY(bytesOf(file).startsWith("\xFF\xD8\xFF"));
            QImageReader reader(file);
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            QVERIFY(reader.size().width() > 1000);
        } else {
            compareLines(csvLines(file), lines);
        }
    }

    // Lowering the template's page height to 110 spreads the unit's lines over several pages. The
    // first page keeps the given name, later pages get "-2", "-3" and so on, and there is never a
    // "-1".
    void jpegPagesAfterTheFirstGetNumberedNames()
    {
        // A short page, so that the unit's lines take three pages.
        report::ReportTemplate shortPages = report::ReportTemplate::load(path(report::templateRelativePath()));
        shortPages.page.size.setHeight(110);
        shortPages.save(path(report::templateRelativePath()));
        const QString unit = writeConfiguration(QStringLiteral("unit.hpk"), wholeUnit());
        const Run run = runHere({QStringLiteral("--specification"), unit, QStringLiteral("--output"),
                                 QStringLiteral("quote.jpg")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY(bytesOf(path(QStringLiteral("quote.jpg"))).startsWith("\xFF\xD8\xFF"));
        QVERIFY(bytesOf(path(QStringLiteral("quote-2.jpg"))).startsWith("\xFF\xD8\xFF"));
        QVERIFY2(run.out.contains(QLatin1String("quote-2.jpg")), qPrintable(run.out));
        // Counts pages by probing "quote-2.jpg", "quote-3.jpg" and onwards until a name is
        // missing. Standard output must name the last page found.
        int pages = 1;
        while (QFileInfo::exists(path(QStringLiteral("quote-%1.jpg").arg(pages + 1))))
            ++pages;
        QVERIFY(run.out.contains(QStringLiteral("quote-%1.jpg").arg(pages)));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("quote-1.jpg"))));
    }

    // The same quote from the catalogue on a server (--catalogue), with no
    // catalogue file in the working directory: as the catalogue's owner and
    // as a login that is only its user.
    void quoteFromTheServerCatalogue_data()
    {
        // "user" adds a login with only the user role, and the run then uses that login's address
        // instead of the server's own.
        QTest::addColumn<bool>("asUser");
        QTest::newRow("owner") << false;
        QTest::newRow("user") << true;
    }

    void quoteFromTheServerCatalogue()
    {
        // Skips when no database server is available for tests.
        KVARTSON_REQUIRE_SERVER();
        QFETCH(bool, asUser);
        ServerDatabase server(fixture->cataloguePath());
        std::unique_ptr<ServerLogin> login;
        if (asUser)
            login = std::make_unique<ServerLogin>(server, ServerRights::Role::User);
        const QString unit = writeConfiguration(QStringLiteral("unit.hpk"), wholeUnit());
        // The reference lines are taken at list prices from the window, which works on the
        // fixture's local catalogue.
        const QList<ReportLine> window = windowLines(unit, QString());
        QTemporaryDir work;
        copyWorkingDirectory(fixture->workingDirectory(), work.path());
        const QDir dir(work.path());
        // With the local catalogue removed, the quote can only come from `--catalogue`.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Data/data.sqlite"))));
        ConfigurationFile::write(dir.filePath(QStringLiteral("unit.hpk")), wholeUnit());
        const Run run = CommandLineTest::run({QStringLiteral("--specification"), QStringLiteral("unit.hpk"),
                                              QStringLiteral("--output"), QStringLiteral("quote.csv"),
                                              QStringLiteral("--catalogue"),
                                              login ? login->location().shown() : server.url()},
                                             work.path());
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        compareLines(csvLines(dir.filePath(QStringLiteral("quote.csv"))), window);
    }

    void badInputFailsWithOneLineAndLeavesTheOldOutput_data()
    {
        // `breakage` names the file to damage, `status` is 1 for a failing input and 2 for a wrong
        // command line, and `named` lists texts that the single error line must contain.
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("named"); // what the line names
        const QString unit = QStringLiteral("unit.hpk");
        // Builds the usual arguments plus extras. The output defaults to "quote.pdf", which holds
        // the old bytes that must survive.
        const auto with = [&](QStringList extra, const QString &output = QStringLiteral("quote.pdf")) {
            return QStringList{QStringLiteral("--specification"), unit, QStringLiteral("--output"), output} + extra;
        };
        QTest::newRow("configuration missing")
            << "" << QStringList{"--specification", "none.hpk", "--output", "quote.pdf"} << 1
            << QStringList{"none.hpk"};
        QTest::newRow("not a configuration") << "configuration" << with({}) << 1
                                             << QStringList{"unit.hpk", "не является файлом конфигурации"};
        QTest::newRow("catalogue missing") << "no catalogue" << with({}) << 1 << QStringList{"Data/data.sqlite"};
        QTest::newRow("catalogue not a database") << "catalogue" << with({}) << 1
                                                  << QStringList{"Data/data.sqlite", "not a database"};
        QTest::newRow("template missing") << "no template" << with({}) << 1
                                          << QStringList{"Reports/spez.ktpl", "ищется в папке Reports рабочей папки"};
        QTest::newRow("only the other engine's template")
            << "foreign template" << with({}) << 1
            << QStringList{"Reports/spez.ktpl", "рабочей папки", "Reports/spez.fr3", "формат эта программа не читает"};
        QTest::newRow("template malformed") << "template" << with({}) << 1 << QStringList{"Reports/spez.ktpl"};
        QTest::newRow("discount not a number") << "" << with({"--discount", "семь"}) << 2
                                               << QStringList{"--discount", "«семь» не число"};
        QTest::newRow("discount in Latin letters") << "" << with({"--discount", "abc"}) << 2
                                                   << QStringList{"--discount", "«abc» не число"};
        QTest::newRow("discount of a lone minus") << "" << with({"--discount", "-"}) << 2
                                                  << QStringList{"--discount", "«-» не число"};
        QTest::newRow("discount below 0") << "" << with({"--discount", "-5"}) << 2
                                          << QStringList{"--discount", "меньше 0"};
        QTest::newRow("discount above 100") << "" << with({"--discount", "100,01"}) << 2
                                            << QStringList{"--discount", "больше 100"};
        QTest::newRow("discount of 101") << "" << with({"--discount", "101"}) << 2
                                         << QStringList{"--discount", "больше 100"};
        QTest::newRow("unknown format") << "" << with({"--format", "doc"}) << 1 << QStringList{"--format", "doc"};
        QTest::newRow("unknown extension") << "" << with({}, QStringLiteral("quote.doc")) << 1
                                           << QStringList{"quote.doc", "--format"};
        QTest::newRow("output folder missing") << "" << with({}, QStringLiteral("nowhere/quote.pdf")) << 1
                                               << QStringList{"nowhere/quote.pdf", "nowhere"};
        QTest::newRow("no output named") << "" << QStringList{"--specification", "unit.hpk"} << 2
                                         << QStringList{"--output"};
        QTest::newRow("unknown option") << "" << with({"--colour", "red"}) << 2
                                        << QStringList{"неизвестный параметр «--colour»"};
        QTest::newRow("option without its value") << "" << QStringList{"--specification", "unit.hpk", "--output"}
                                                  << 2 << QStringList{"не указано значение параметра «--output»"};
        QTest::newRow("catalogue address wrong") << "" << with({"--catalogue", "postgresql://kvartson@/"}) << 1
                                                 << QStringList{"postgresql://kvartson@/"};
        QTest::newRow("catalogue server not there")
            << "" << with({"--catalogue", "postgresql://kvartson@127.0.0.1:1/kvartson"}) << 1
            << QStringList{"127.0.0.1:1"};
        QTest::newRow("catalogue named twice")
            << "" << with({"--catalogue", "a.sqlite", "--catalogue", "b.sqlite"}) << 2 << QStringList{"--catalogue"};
    }

    void badInputFailsWithOneLineAndLeavesTheOldOutput()
    {
        QFETCH(QString, breakage);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, named);
        // A temporary copy, so breaking the catalogue or the template never touches the fixture's
        // own files.
        QTemporaryDir work;
        copyWorkingDirectory(fixture->workingDirectory(), work.path());
        const QDir dir(work.path());
        ConfigurationFile::write(dir.filePath(QStringLiteral("unit.hpk")), wholeUnit());
        if (breakage == QLatin1String("configuration"))
            writeBytes(dir.filePath(QStringLiteral("unit.hpk")), "Коммерческое предложение\r\n");
        else if (breakage == QLatin1String("no catalogue"))
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Data/data.sqlite"))));
        else if (breakage == QLatin1String("catalogue"))
            writeBytes(dir.filePath(QStringLiteral("Data/data.sqlite")), QByteArray(4096, 'x'));
        else if (breakage == QLatin1String("no template"))
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Reports/spez.ktpl"))));
        else if (breakage == QLatin1String("foreign template")) {
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Reports/spez.ktpl"))));
            writeBytes(dir.filePath(QStringLiteral("Reports/spez.fr3")), "<?xml version=\"1.0\"?><TfrxReport/>");
        } else if (breakage == QLatin1String("template"))
            writeBytes(dir.filePath(QStringLiteral("Reports/spez.ktpl")), "<report format=\"kvartson-report\"");
        // Yesterday's quote, which a failed run must not touch.
        const QByteArray old("%PDF-1.4 yesterday's quote");
        for (const char *name : {"quote.pdf", "quote.doc"})
            writeBytes(dir.filePath(QLatin1String(name)), old);
        const QStringList before = dir.entryList(QDir::Files | QDir::Hidden);

        const Run run = CommandLineTest::run(arguments, work.path());
        QCOMPARE(run.status, status);
        QVERIFY(run.out.isEmpty());
        // Nothing on standard output and exactly one line on standard error.
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        for (const QString &name : named)
            QVERIFY2(run.err.contains(name), qPrintable(run.err));
        QCOMPARE(bytesOf(dir.filePath(QStringLiteral("quote.pdf"))), old);
        QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), before);
    }

    void entriesTheCatalogueLacksAreSkippedAndListed()
    {
        // Motor 999 and plate 998 are expected to be absent from the catalogue. The run still
        // succeeds, names each one on a line of standard error together with the file, and writes
        // a quote without the motor's line "M-055".
        Configuration unit = wholeUnit();
        unit.motor = 999;
        unit.plates = {{7, 2}, {998, 1}};
        const QString file = writeConfiguration(QStringLiteral("old.hpk"), unit);
        const Run run = runHere({QStringLiteral("--specification"), file, QStringLiteral("--output"),
                                 QStringLiteral("quote.csv")});
        QCOMPARE(run.status, 0);
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].contains(QLatin1String("old.hpk")) && lines[0].contains(QLatin1String("999")), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains(QLatin1String("old.hpk")) && lines[1].contains(QLatin1String("998")), qPrintable(lines[1]));
        const QList<ReportLine> written = csvLines(path(QStringLiteral("quote.csv")));
        QVERIFY(!written.isEmpty());
        for (const ReportLine &line : written)
            QVERIFY(line.code != QLatin1String("M-055"));
    }

    // --circuit writes the unit's diagram, alone or beside the quote, which
    // then carries it on a page of its own; a scheme without a symbol is
    // named on standard error and drawn all the same.
    void circuitAloneAndBesideTheQuote()
    {
        // `--circuit` alone writes the diagram and no quote. Valve symbols are `g` elements of
        // class "valve", and their `data-scheme` values are collected in document order.
        const QString unit = writeConfiguration(QStringLiteral("unit.hpk"), wholeUnit());
        const Run alone = runHere({QStringLiteral("--specification"), unit, QStringLiteral("--circuit"),
                                   QStringLiteral("unit.svg")});
        QVERIFY2(alone.status == 0, qPrintable(alone.err));
        QVERIFY2(alone.out.contains(QLatin1String("unit.svg")), qPrintable(alone.out));
        QVERIFY2(alone.err.contains(QStringLiteral("нет символа схемы «E»")), qPrintable(alone.err));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("quote.pdf"))));
        QFile svg(path(QStringLiteral("unit.svg")));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&svg);
        QStringList schemes;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("g")
                && xml.attributes().value(QLatin1String("class")) == QLatin1String("valve"))
                schemes << xml.attributes().value(QLatin1String("data-scheme")).toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(schemes, QStringList(3, QStringLiteral("E"))); // one row of three valves

        const Run both = runHere({QStringLiteral("--specification"), unit, QStringLiteral("--output"),
                                  QStringLiteral("quote.pdf"), QStringLiteral("--circuit"), QStringLiteral("unit.pdf")});
        QVERIFY2(both.status == 0, qPrintable(both.err));
        QVERIFY2(both.out.contains(QLatin1String("quote.pdf")) && both.out.contains(QLatin1String("unit.pdf")),
                 qPrintable(both.out));
        // Returns an empty text on timeout, which then fails the checks that follow.
        const auto pdfText = [&](const QStringList &arguments) {
            QProcess reader;
            reader.start(QStringLiteral("pdftotext"), arguments);
            return reader.waitForFinished(60000) ? QString::fromUtf8(reader.readAllStandardOutput()) : QString();
        };
        const QString diagram = pdfText({path(QStringLiteral("unit.pdf")), QStringLiteral("-")});
        for (const char *label : {"A1", "B3", "unit.hpk", "V-1"})
            QVERIFY2(diagram.contains(QLatin1String(label)), qPrintable(QLatin1String(label)));
        // The quote's last page is the diagram's: its footer and no line of the table.
        const QStringList pages = pdfText({path(QStringLiteral("quote.pdf")), QStringLiteral("-")}).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY(pages.size() >= 2);
        QVERIFY2(pages.last().contains(QStringLiteral("Страница %1 из %1").arg(pages.size())), qPrintable(pages.last()));
        QVERIFY2(!pages.last().contains(QStringLiteral("Описание")), qPrintable(pages.last()));

        // PNG is not a supported circuit format: status 1, one error line naming the file, and no
        // file written.
        const Run wrong = runHere({QStringLiteral("--specification"), unit, QStringLiteral("--circuit"),
                                   QStringLiteral("unit.png")});
        QCOMPARE(wrong.status, 1);
        QVERIFY2(wrong.err.contains(QLatin1String("unit.png")) && wrong.err.count(QLatin1Char('\n')) == 1,
                 qPrintable(wrong.err));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("unit.png"))));
    }

    void runsBesideTheProgramWithoutChangingTheCatalogue()
    {
        // The window holds the catalogue, with lines of its own in report.
        CatalogueLock lock(fixture->cataloguePath());
        QVERIFY(lock.acquire());
        Configuration small;
        small.motorType = 1;
        small.motor = 2;
        const QString windowUnit = writeConfiguration(QStringLiteral("window.hpk"), small);
        const QList<ReportLine> windowOwn = windowLines(windowUnit, QString());
        QVERIFY(!windowOwn.isEmpty());

        const QString catalogue = fixture->cataloguePath();
        // Two runs at once, each with its own unit and discount.
        const QString unit = writeConfiguration(QStringLiteral("unit.hpk"), wholeUnit());
        // The full unit is taken at 5 % and then the small unit at list prices, so the catalogue's
        // report ends up holding the small unit's lines, and the file's bytes and time are taken
        // after that.
        const QList<ReportLine> expectedFull = windowLines(unit, QStringLiteral("5"));
        const QList<ReportLine> expectedSmall = windowLines(windowUnit, QString());
        const QByteArray bytesAfterWindow = bytesOf(catalogue);
        const QDateTime modifiedAfterWindow = QFileInfo(catalogue).lastModified();

        QProcess first;
        QProcess second;
        first.setWorkingDirectory(fixture->workingDirectory());
        second.setWorkingDirectory(fixture->workingDirectory());
        // Only `DISPLAY` is removed here, unlike in `run`, and both processes run at the same time
        // in the same working directory.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        first.setProcessEnvironment(environment);
        second.setProcessEnvironment(environment);
        first.start(executable(), {QStringLiteral("--specification"), unit, QStringLiteral("--output"),
                                   QStringLiteral("full.csv"), QStringLiteral("--discount"), QStringLiteral("5")});
        second.start(executable(), {QStringLiteral("--specification"), windowUnit, QStringLiteral("--output"),
                                    QStringLiteral("small.csv")});
        QVERIFY(first.waitForFinished(180000));
        QVERIFY(second.waitForFinished(180000));
        QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        compareLines(csvLines(path(QStringLiteral("full.csv"))), expectedFull);
        compareLines(csvLines(path(QStringLiteral("small.csv"))), expectedSmall);

        // The file is as the window left it, and so are the window's lines.
        QCOMPARE(bytesOf(catalogue), bytesAfterWindow);
        // The catalogue file must be byte-for-byte as the window left it, and the window's stored
        // lines must still be the small unit's.
        QCOMPARE(QFileInfo(catalogue).lastModified(), modifiedAfterWindow);
        compareLines(ReportLines(fixture->main()->catalogue()->database()).all(), expectedSmall);
    }
};

// Creates the application object that `prepareApplication` and the fixture's widgets need, then
// runs every private slot of `CommandLineTest`.
QTEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
