/*
 * Loads picture files as pixmaps, either directly or from a batch decoded on a background thread.
 * readPictureFilesAhead starts a batch. readPictureFile takes a finished image of that name from
 * the batch, waiting for the batch if the file is in it, and otherwise reads the file itself.
 */
#include "common/picturefile.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QList>

#include <future>

namespace kvartson {

namespace {

QImage readImage(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return QImage();
    // The lower-case suffix chooses the reader and auto-detection is off, so no other format is
    // tried; if that read fails, the plain reader below detects the format.
    QImageReader named(file, info.suffix().toLower().toLatin1());
    named.setAutoDetectImageFormat(false);
    QImage image = named.read();
    if (image.isNull())
        image = QImageReader(file).read();
    return image;
}

// The pictures being read ahead, and those read and not yet taken. Used from
// the window's thread only; the reading thread sees just its own list.
class ReadAhead
{
public:
    void start(const QStringList &files)
    {
        // A batch that is still running is waited for, and its images are kept before the new
        // batch replaces it.
        collect();
        m_files = files;
        m_reading = std::async(std::launch::async, [files] {
            QList<QImage> images;
            for (const QString &file : files)
                images.append(readImage(file));
            return images;
        });
    }

    std::optional<QImage> take(const QString &file)
    {
        if (m_files.contains(file))
            collect();
        const auto read = m_read.constFind(file);
        if (read == m_read.cend())
            return std::nullopt;
        QImage image = *read;
        m_read.erase(read);
        return image;
    }

private:
    void collect()
    {
        if (!m_reading.valid())
            return;
        const QList<QImage> images = m_reading.get();
        // The images line up with m_files by index, because readImage adds exactly one image per
        // file, a null image included.
        for (qsizetype i = 0; i < m_files.size(); ++i)
            m_read.insert(m_files.at(i), images.at(i));
        m_files.clear();
    }

    QStringList m_files;
    std::future<QList<QImage>> m_reading;
    QHash<QString, QImage> m_read;
};

ReadAhead &readAhead()
{
    static ReadAhead ahead;
    return ahead;
}

} // namespace

QPixmap readPictureFile(const QString &file)
{
    std::optional<QImage> image = readAhead().take(file);
    return QPixmap::fromImage(image ? std::move(*image) : readImage(file));
}

void readPictureFilesAhead(const QStringList &files)
{
    readAhead().start(files);
}

} // namespace kvartson
