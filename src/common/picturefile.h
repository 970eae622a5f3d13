#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

namespace kvartson {

// A picture file of the working directory (Images/…), read by the format its
// name gives with Qt's own PNG or BMP reader. Left to find the reader, Qt
// first loads every image format plugin (GIF, ICO, JPEG and SVG, with
// libjpeg) to ask each of them, which a start would pay for a few small PNGs.
// A file whose name does not tell its format (a JPEG saved as .bmp) is then
// read as Qt finds best. A missing or unreadable file gives a null pixmap.
// A file read ahead is taken from there, once.
QPixmap readPictureFile(const QString &file);

// Starts reading the files on a thread of their own, so that a window can be
// built meanwhile and take each picture when it places it. Decoding is most
// of the cost of a small PNG, and a start shows several.
void readPictureFilesAhead(const QStringList &files);

} // namespace kvartson
