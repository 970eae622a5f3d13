/*
 * holdsOnEveryInput_data makes one row per input file of each of the five targets, found by
 * addInputs under the source tree named by KVARTSON_SOURCE_DIR. holdsOnEveryInput reads each file
 * and hands its bytes to faultOf, which picks the check by the target's name. An empty fault
 * string counts as a pass. Any other string fails that row, with the fault as the message.
 */
#include "support/fuzzchecks.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace kvartson;

// Every seed of the fuzz targets and every input they ever found, run through
// the same checks as the fuzzers: a fault once found and fixed stays fixed,
// and the normal build catches a regression without clang.
class FuzzInputsTest : public QObject
{
    Q_OBJECT

private:
    // The target names here must match the folder names under corpus and found, and the list in
    // holdsOnEveryInput_data.
    static QString faultOf(const QString &target, const QByteArray &bytes)
    {
        if (target == u"inifile")
            return fuzz::checkIniFile(bytes);
        if (target == u"configurationfile")
            return fuzz::checkConfigurationFile(bytes);
        if (target == u"numbers")
            return fuzz::checkNumbers(bytes);
        if (target == u"reporttemplate")
            return fuzz::checkReportTemplate(bytes);
        if (target == u"preparedreport")
            return fuzz::checkPreparedReport(bytes);
        // An unknown target stops the whole run rather than failing one row.
        qFatal("no check for the fuzz target %s", qPrintable(target));
    }

    static void addInputs(const QString &target)
    {
        // If KVARTSON_SOURCE_DIR is unset, the root becomes "/tests/fuzz", which normally holds
        // nothing, so the zero-count check below stops the run.
        const QDir root(qEnvironmentVariable("KVARTSON_SOURCE_DIR") + QStringLiteral("/tests/fuzz"));
        int count = 0;
        for (const QString &kind : {QStringLiteral("corpus"), QStringLiteral("found")}) {
            QDirIterator files(root.filePath(kind + QLatin1Char('/') + target), QDir::Files);
            while (files.hasNext()) {
                const QString path = files.next();
                // The kind leads the row name, so files of the same name in corpus and found still
                // give distinct rows, such as "corpus/numbers/a" and "found/numbers/a".
                const QString name = kind + QLatin1Char('/') + target + QLatin1Char('/') + files.fileName();
                QTest::newRow(qPrintable(name)) << target << path;
                ++count;
            }
        }
        // A wrong path or an empty target would otherwise pass with no rows at all.
        if (count == 0)
            qFatal("no seed inputs for %s below %s", qPrintable(target), qPrintable(root.path()));
    }

private slots:
    void holdsOnEveryInput_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        for (const char *target : {"inifile", "configurationfile", "numbers", "reporttemplate",
                                   "preparedreport"})
            addInputs(QString::fromLatin1(target));
    }

    void holdsOnEveryInput()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFile file(path);
        // A file that cannot be opened fails its row, with the file's path as the message.
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString fault = faultOf(target, file.readAll());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

QTEST_GUILESS_MAIN(FuzzInputsTest)
#include "tst_fuzzinputs.moc"
