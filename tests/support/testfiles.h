#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kvartson::test {

// Files a test writes byte by byte and reads back, each under a new numbered
// name in a temporary folder that goes with the test.
class TestFiles
{
public:
    // The name of each file: a template whose %1 is the file's number.
    explicit TestFiles(const QString &nameTemplate);

    QString newPath() { return newPath(m_nameTemplate); }
    QString newPath(const QString &nameTemplate);
    // A new file holding exactly these bytes.
    QString fileWith(const QByteArray &bytes);
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_nameTemplate;
    int m_number = 0;
};

// A file's bytes; none when it cannot be read.
QByteArray bytesOf(const QString &path);

// A file of the source tree (KVARTSON_SOURCE_DIR), such as the shipped template.
QString sourceFile(const QString &relative);

// What another program (pdftotext, unzip …) writes to its standard output,
// as UTF-8; a failure is logged and leaves what it wrote.
QString outputOf(const QString &program, const QStringList &arguments);

} // namespace kvartson::test
