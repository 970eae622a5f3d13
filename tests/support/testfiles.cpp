/*
 * File helpers for tests: TestFiles hands out numbered paths in its own temporary folder, and free
 * functions read files, find source files and capture another program's output.
 */
#include "support/testfiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace kvartson::test {

TestFiles::TestFiles(const QString &nameTemplate)
    : m_nameTemplate(nameTemplate)
{
}

QString TestFiles::newPath(const QString &nameTemplate)
{
    // Prefix increment numbers the first file 1: "out%1.rtf" gives out1.rtf, then out2.rtf; both
    // overloads share the counter.
    return m_dir.filePath(nameTemplate.arg(++m_number));
}

QString TestFiles::fileWith(const QByteArray &bytes)
{
    const QString path = newPath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
    return path;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString sourceFile(const QString &relative)
{
    return QDir(qEnvironmentVariable("KVARTSON_SOURCE_DIR")).filePath(relative);
}

QString outputOf(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to 60 seconds; on a timeout or non-zero exit, standard error is logged and whatever
    // output arrived is still returned.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning() << program << arguments << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace kvartson::test
