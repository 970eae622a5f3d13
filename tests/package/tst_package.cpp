/*
 * initTestCase must run first. It packs the build tree with scripts/package.sh into a temporary
 * folder, unpacks the .deb with dpkg-deb, and keeps the package path in m_package and the unpack
 * root in m_root. Every later slot reads from these two: path() resolves files inside the unpacked
 * tree, and field() asks dpkg-deb for control fields. Each external program, including the
 * unpacked kvartson, runs through run(), which returns its exit status with stdout and stderr.
 * startFromTheMenu adds the offscreen platform and the userhand plugin, so the GUI runs headless
 * and reports what it showed on stdout.
 */
#include "config_files/configurationfile.h"
#include "version.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kvartson;

namespace {

// This path is relative to the unpack root. It names the only shared object that
// dependsOnDebiansLibrariesAndBundlesNone tolerates, and holdsTheListedFiles requires it.
const char workbookModule[] = "usr/lib/kvartson/libkvartson_workbook.so";

// status stays -1 when the process crashed or did not finish in time, so a check for 0 means a
// normal exit with code 0.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// A tool or the unpacked program, with the environment given on top of the
// test's own, minus what would hand it a display or a data folder.
Run run(const QString &program, const QStringList &arguments, const QString &workingDirectory,
        const QHash<QString, QString> &extra = {}, int seconds = 600)
{
    // Keys in extra are inserted after the removals, so a caller can set HOME or the display
    // platform itself, as startFromTheMenu does.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.remove(QLatin1String(name));
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    Run result;
    // The timeout is in seconds, so the default 600 waits 600000 ms. On timeout the process is
    // killed and waited for before QProcess goes out of scope, and out stays empty.
    if (!process.waitForFinished(seconds * 1000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("%1 did not finish").arg(program);
        return result;
    }
    // A crash reports -1, the same as a timeout, rather than whatever exitCode() holds.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// An unreadable file gives an empty string, so the contains() checks on it fail instead of
// stopping the test.
QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The Debian package as a user gets it: scripts/package.sh packs this build
// tree (the checkers must find no error), the package is unpacked into a
// folder of its own, and the unpacked program is started from there as the
// menu entry starts it, in a home that has never seen it: it asks how to set
// up its working directory, takes the demo, and then makes a quote there
// from the command line. Nothing is installed on the machine.
class PackageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        const QString tree = qEnvironmentVariable("KVARTSON_BUILD_DIR");
        const QString source = qEnvironmentVariable("KVARTSON_SOURCE_DIR");
        // Without both folders neither the script nor the tree to pack can be found.
        QVERIFY2(!tree.isEmpty() && !source.isEmpty(), "KVARTSON_BUILD_DIR and KVARTSON_SOURCE_DIR are set by CTest");
        const QString output = m_work.filePath(QStringLiteral("out"));
        // The script runs from the source folder with the build tree and the output folder as
        // arguments.
        const Run packed = run(QStringLiteral("bash"),
                               {QDir(source).filePath(QStringLiteral("scripts/package.sh")), QStringLiteral("--tree"),
                                tree, QStringLiteral("--output"), output},
                               source);
        QVERIFY2(packed.status == 0, qPrintable(packed.out + packed.err));
        // The package path is taken as the last line of the trimmed stdout, so the script must
        // print it last. For example, "warning: ...\n/…/out/kvartson_V_amd64.deb" yields the .deb
        // path.
        m_package = packed.out.trimmed().section(QLatin1Char('\n'), -1);
        // The checkers' warnings, for the log.
        qInfo().noquote() << packed.out;
        m_root = m_work.filePath(QStringLiteral("root"));
        // dpkg-deb -x only extracts the files into m_root, with no maintainer scripts and no
        // installation.
        const Run unpacked = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_package, m_root}, m_work.path());
        QVERIFY2(unpacked.status == 0, qPrintable(unpacked.err));
    }

    void namedByTheProgramsVersion()
    {
        // The file name, both control fields, the metainfo release and the program's --version
        // output are all compared with KVARTSON_FILE_VERSION, so all of them must agree.
        QCOMPARE(QFileInfo(m_package).fileName(), QStringLiteral("kvartson_%1_amd64.deb").arg(QLatin1String(KVARTSON_FILE_VERSION)));
        QCOMPARE(field(QStringLiteral("Package")), QStringLiteral("kvartson"));
        QCOMPARE(field(QStringLiteral("Version")), QLatin1String(KVARTSON_FILE_VERSION));
        QVERIFY(fileText(path("usr/share/metainfo/ru.kvartson.Kvartson.metainfo.xml"))
                    .contains(QStringLiteral("<release version=\"%1\"").arg(QLatin1String(KVARTSON_FILE_VERSION))));
        const Run version = run(path("usr/bin/kvartson"), {QStringLiteral("--version")}, m_work.path());
        // --version separates name and version with one space, while the window titles compared
        // later use two.
        QCOMPARE(version.out.trimmed(), QStringLiteral("Кварцон " KVARTSON_FILE_VERSION));
    }

    void dependsOnDebiansLibrariesAndBundlesNone()
    {
        // Depends is split on ", ", so each entry is one package, possibly followed by a space and
        // a version constraint.
        const QStringList depends = field(QStringLiteral("Depends")).split(QStringLiteral(", "));
        // named accepts an exact entry or one that continues with a space. An entry of
        // alternatives joined by " | " therefore matches only by its first name.
        const auto named = [&depends](const QString &package) {
            return std::any_of(depends.cbegin(), depends.cend(), [&package](const QString &entry) {
                return entry == package || entry.startsWith(package + QLatin1Char(' '));
            });
        };
        // dpkg-shlibdeps: what the linker saw.
        for (const char *library : {"libqt6widgets6", "libqt6sql6", "libqt6svg6", "libqt6printsupport6",
                                    "libsqlite3-0", "libxlsxwriter4", "libc6", "libstdc++6"})
            QVERIFY2(named(QLatin1String(library)), qPrintable(QStringLiteral("%1 not in %2").arg(QLatin1String(library), depends.join(u','))));
        // Loaded at run time, named by hand.
        for (const char *package : {"libqt6sql6-sqlite", "libqt6sql6-psql", "libpq5", "qt6-qpa-plugins",
                                    "qt6-translations-l10n", "fonts-liberation"})
            QVERIFY2(named(QLatin1String(package)), package);
        // The one library in the package is the program's own XLSX writer.
        QDirIterator files(m_root, QDir::Files, QDirIterator::Subdirectories);
        // Every other file under usr/lib, or with ".so" anywhere in its name, fails with its path.
        while (files.hasNext()) {
            const QString file = QDir(m_root).relativeFilePath(files.next());
            if (file == QLatin1String(workbookModule))
                continue;
            QVERIFY2(!file.startsWith(QLatin1String("usr/lib")) && !file.contains(QLatin1String(".so")), qPrintable(file));
        }
    }

    void holdsTheListedFiles_data()
    {
        QTest::addColumn<QString>("file");
        // Each entry becomes its own row, named by the path, so a missing file is reported by
        // name.
        for (const char *file :
             {"usr/bin/kvartson", "usr/bin/kvartson-catalogue", workbookModule, "usr/share/kvartson/demo/Data/data.sqlite",
              "usr/share/kvartson/demo/Data/Dimr.ini", "usr/share/kvartson/demo/Data/Dims.ini",
              "usr/share/kvartson/demo/Data/Dimw.ini", "usr/share/kvartson/demo/Reports/spez.ktpl",
              "usr/share/kvartson/demo/Images/components/motor.png", "usr/share/kvartson/demo/Images/SP3-2-G38.bmp",
              "usr/share/applications/ru.kvartson.Kvartson.desktop",
              "usr/share/metainfo/ru.kvartson.Kvartson.metainfo.xml", "usr/share/mime/packages/kvartson.xml",
              "usr/share/icons/hicolor/scalable/apps/kvartson.svg", "usr/share/man/man1/kvartson.1.gz",
              "usr/share/man/man1/kvartson-catalogue.1.gz", "usr/share/doc/kvartson/copyright",
              "usr/share/doc/kvartson/changelog.gz", "usr/share/doc/kvartson/examples/catalogue/10_motors.sql"})
            QTest::newRow(file) << QString::fromLatin1(file);
    }

    void holdsTheListedFiles()
    {
        QFETCH(QString, file);
        // The path must exist as a regular file and not be empty.
        QVERIFY2(QFileInfo(path(file)).isFile(), qPrintable(file));
        QVERIFY2(QFileInfo(path(file)).size() > 0, qPrintable(file));
    }

    void iconInEverySize_data()
    {
        QTest::addColumn<int>("size");
        // One row per hicolor size folder that must hold a PNG icon.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }

    void iconInEverySize()
    {
        QFETCH(int, size);
        QImageReader picture(path(QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/kvartson.png").arg(size)));
        // format() looks at the file's contents, so a renamed non-PNG fails here.
        QCOMPARE(picture.format(), QByteArray("png"));
        // The picture must match its folder, for example 48x48 pixels in 48x48/apps.
        QCOMPARE(picture.size(), QSize(size, size));
    }

    void menuEntryStartsTheDesktopWorkingDirectoryAndOpensConfigurations()
    {
        const QString entry = fileText(path("usr/share/applications/ru.kvartson.Kvartson.desktop"));
        // These are substring checks, so a line that continues past the expected text still
        // passes.
        for (const char *line : {"Name=Kvartson", "Name[ru]=Кварцон", "Exec=kvartson --desktop %f", "Icon=kvartson",
                                 "Categories=Office;", "MimeType=application/x-kvartson-configuration;"})
            QVERIFY2(entry.contains(QString::fromUtf8(line)), line);
        // The leading newline requires each key to begin a line.
        QVERIFY(entry.contains(QLatin1String("\nKeywords=")));
        QVERIFY(entry.contains(QLatin1String("\nKeywords[ru]=")));
        const QString mime = fileText(path("usr/share/mime/packages/kvartson.xml"));
        QVERIFY(mime.contains(QLatin1String("type=\"application/x-kvartson-configuration\"")));
        // The *.hpk glob covers unit.hpk, which firstStartFromTheMenuThenAQuote later opens
        // through the menu command.
        QVERIFY(mime.contains(QLatin1String("<glob pattern=\"*.hpk\"/>")));
    }

    // The menu entry's start in a new home: f_firststart, the demo copied,
    // the window on it; then a quote from the command line in that folder.
    void firstStartFromTheMenuThenAQuote()
    {
        // A fresh home, so the program finds no earlier setup and asks the first-start question.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString folder = QDir(home.path()).filePath(QStringLiteral(".local/share/kvartson"));
        const QStringList started = startFromTheMenu(home.path(), {});
        // Each reported line is a tab-separated key and value, in this order. The motor line has
        // an empty value on the first start.
        QCOMPARE(started, (QStringList{QStringLiteral("dialog\tf_firststart"),
                                       QStringLiteral("window\tКварцон  " KVARTSON_FILE_VERSION),
                                       QStringLiteral("folder\t") + folder, QStringLiteral("motor\t")}));
        // The demo files must have been copied into the folder the program reported.
        for (const char *file : {"Data/data.sqlite", "Data/Dimr.ini", "Reports/spez.ktpl", "Images/components/motor.png"})
            QVERIFY2(QFileInfo::exists(QDir(folder).filePath(QLatin1String(file))), file);

        // Every choice is set to id 1, written as the .hpk file that the command-line quote then
        // reads.
        Configuration unit;
        unit.motorType = 1;
        unit.motor = 1;
        unit.pumpGroup = 1;
        unit.pump = 1;
        unit.tankType = 1;
        unit.tank = 1;
        const QString configuration = QDir(home.path()).filePath(QStringLiteral("unit.hpk"));
        ConfigurationFile::write(configuration, unit);
        const QString quote = QDir(home.path()).filePath(QStringLiteral("quote.csv"));
        // The quote runs in the working folder the first start made, with the same HOME, and has
        // 180 seconds.
        const Run quoted = run(path("usr/bin/kvartson"),
                               {QStringLiteral("--specification"), configuration, QStringLiteral("--output"), quote},
                               folder, {{QStringLiteral("HOME"), home.path()}}, 180);
        QVERIFY2(quoted.status == 0, qPrintable(quoted.err));
        // Anything on stderr fails too, not only a non-zero exit.
        QVERIFY2(quoted.err.isEmpty(), qPrintable(quoted.err));
        // The CSV is split on CRLF with empty lines dropped: the header first, then one line per
        // row.
        const QStringList lines = fileText(quote).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("n,description,code,kol,cena,summa,cenap"));
        QVERIFY2(lines.size() >= 4, qPrintable(lines.join(u'\n'))); // motor, pump, tank at least

        // The same quote as a workbook: the installed program finds its XLSX
        // writer in its own library folder; openpyxl reads the lines back.
        const QString workbook = QDir(home.path()).filePath(QStringLiteral("quote.xlsx"));
        // Only the output name differs from the CSV run.
        const Run written = run(path("usr/bin/kvartson"),
                                {QStringLiteral("--specification"), configuration, QStringLiteral("--output"), workbook},
                                folder, {{QStringLiteral("HOME"), home.path()}}, 180);
        QVERIFY2(written.status == 0, qPrintable(written.err));
        QVERIFY2(written.err.isEmpty(), qPrintable(written.err));
        // This needs python3 with openpyxl on the test machine.
        const Run read = run(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"),
                              QStringLiteral("import csv, sys, openpyxl\n"
                                             "codes = [row['code'] for row in csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8'))]\n"
                                             "cells = {str(v).strip() for row in openpyxl.load_workbook(sys.argv[2]).active"
                                             ".iter_rows(values_only=True) for v in row if v is not None}\n"
                                             "print(len(codes), sum(code in cells for code in codes))"),
                              quote, workbook},
                             home.path());
        QVERIFY2(read.status == 0, qPrintable(read.err));
        // Every code of the CSV quote stands in a cell of the workbook.
        QCOMPARE(read.out.trimmed(), QStringLiteral("%1 %1").arg(lines.size() - 1));

        // A double click on the saved configuration: the menu entry's command
        // with the file, no question now, the file open on the page: its name
        // in the title, without the "*" of unsaved work.
        const QStringList opened = startFromTheMenu(home.path(), {configuration});
        // With the folder already set up, there is no dialog line. The title carries " -
        // unit.hpk".
        QCOMPARE(opened.mid(0, 2), (QStringList{QStringLiteral("window\tКварцон  " KVARTSON_FILE_VERSION " - unit.hpk"),
                                                QStringLiteral("folder\t") + folder}));
        // Unlike the first start, the motor line now has a value after the tab.
        QVERIFY2(opened.value(2).size() > QStringLiteral("motor\t").size(), qPrintable(opened.join(u'\n')));
        // Exactly three lines, so no extra question or message was reported.
        QCOMPARE(opened.size(), 3);
    }

    void manualPagesRead()
    {
        // 2>&1 sends groff's warnings to stdout, where an empty result is required. -z discards
        // the formatted text and -ww enables all warnings.
        for (const char *page : {"usr/share/man/man1/kvartson.1.gz", "usr/share/man/man1/kvartson-catalogue.1.gz"}) {
            const Run shown = run(QStringLiteral("sh"),
                                  {QStringLiteral("-c"), QStringLiteral("zcat '%1' | groff -k -man -Tutf8 -ww -z 2>&1").arg(path(page))},
                                  m_work.path());
            // The pipeline's status is groff's, as the last command.
            QCOMPARE(shown.status, 0);
            QVERIFY2(shown.out.isEmpty(), qPrintable(shown.out));
        }
        const Run tool = run(path("usr/bin/kvartson-catalogue"), {QStringLiteral("--help")}, m_work.path());
        QCOMPARE(tool.status, 0);
        // The help text must start with the usage line.
        QVERIFY2(tool.out.startsWith(QLatin1String("usage: kvartson-catalogue ")), qPrintable(tool.out));
    }

private:
    // `kvartson --desktop [file]` from the unpacked package, in a home of its
    // own, with the user's hand inside (tests/userhand): what it said.
    QStringList startFromTheMenu(const QString &home, const QStringList &files)
    {
        // The program starts from the home folder, like a menu entry. The KVARTSON_HAND_* values
        // go to the kvartsonuserhand generic plugin, which is loaded from the folder in
        // KVARTSON_TEST_PLUGINS.
        const Run started = run(path("usr/bin/kvartson"), QStringList{QStringLiteral("--desktop")} + files, home,
                                {{QStringLiteral("HOME"), home},
                                 {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                                 {QStringLiteral("QT_PLUGIN_PATH"), qEnvironmentVariable("KVARTSON_TEST_PLUGINS")},
                                 {QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("kvartsonuserhand")},
                                 {QStringLiteral("KVARTSON_HAND_CHOICE"), QStringLiteral("demoChoice")},
                                 {QStringLiteral("KVARTSON_HAND_PAGE"), QStringLiteral("1")},
                                 {QStringLiteral("KVARTSON_HAND_QUIT"), QStringLiteral("1")}},
                                180);
        // The lines are returned even when the exit was not clean, so the caller's QCOMPARE shows
        // what was reported.
        const QStringList said = started.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (started.status != 0)
            qWarning().noquote() << "the program ended with" << started.status << said << started.err;
        return said;
    }

    // Paths are resolved inside the unpacked tree, never on the machine itself.
    QString path(const QString &relative) const { return QDir(m_root).filePath(relative); }
    QString path(const char *relative) const { return path(QLatin1String(relative)); }

    QString field(const QString &name) const
    {
        // An unknown field or a failed dpkg-deb gives an empty string, which fails the
        // comparisons.
        return run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_package, name}, m_work.path()).out.trimmed();
    }

    // Holds out and root for the whole run, and is removed when the test object is destroyed.
    QTemporaryDir m_work;
    // Absolute path of the .deb, read from the script's last output line.
    QString m_package;
    // The folder the package was unpacked into. All path() calls resolve against it.
    QString m_root;
};

QTEST_GUILESS_MAIN(PackageTest)
#include "tst_package.moc"
