#include "support/testfiles.h"

#include <QFile>

namespace kvartson::test {

TestFiles::TestFiles(const QString &nameTemplate)
    : m_nameTemplate(nameTemplate)
{
}

QString TestFiles::newPath(const QString &nameTemplate)
{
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

} // namespace kvartson::test
