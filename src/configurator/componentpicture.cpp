/*
 * Turns catalogue names into picture file paths and shows pictures in labels. The two path
 * functions only build paths. The two show functions read the file through readPictureFile and
 * differ in what the label does when nothing can be read: it is either left as it was or cleared
 * and hidden.
 */
#include "configurator/componentpicture.h"

#include "common/picturefile.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

namespace kvartson {

QString componentPictureFile(const QString &imagesFolder, const QString &name)
{
    if (name.isEmpty() || imagesFolder.isEmpty() || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")) || name.contains(QLatin1Char(':'))
        || QDir::isAbsolutePath(name))
        return QString();
    // Both paths are cleaned and made absolute, so the check below passes only when the file lies
    // directly in the folder, not in a subfolder or anywhere else.
    const QString folder = QDir::cleanPath(QDir(imagesFolder).absolutePath());
    const QString file = QDir::cleanPath(QDir(folder).filePath(name + QStringLiteral(".bmp")));
    if (QFileInfo(file).absolutePath() != folder)
        return QString();
    return file;
}

QString fixedPictureFile(const QString &name)
{
    // Resolved against the process's current directory, not an images folder passed in, so the
    // result depends on where the program was started.
    return QDir::current().filePath(QStringLiteral("Images/components/%1.png").arg(name));
}

void showFixedPicture(QLabel *label, const QString &name)
{
    const QPixmap picture = readPictureFile(fixedPictureFile(name));
    if (!picture.isNull())
        label->setPixmap(picture);
}

void showComponentPicture(QLabel *label, const QString &file, bool keepAspectRatio)
{
    const QPixmap picture = readPictureFile(file);
    if (picture.isNull()) {
        label->clear();
        label->hide();
        return;
    }
    if (keepAspectRatio) {
        label->setScaledContents(false);
        // Scaled once, to the label's present size; a later resize of the label does not rescale
        // this pixmap.
        label->setPixmap(picture.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        label->setScaledContents(true);
        label->setPixmap(picture);
    }
    label->show();
}

} // namespace kvartson
