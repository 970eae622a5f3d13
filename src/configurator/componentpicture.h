#pragma once

#include <QString>

class QLabel;

namespace kvartson {

// The picture file of a catalogue item in the Images folder: the name (a
// plate's code, a valve's scheme code) followed by ".bmp". Names come from
// catalogue rows; one that is empty, holds a path separator or "..", or would
// lead out of the folder has no picture, so a catalogue value can never make
// the program read elsewhere. Returns an empty path then.
QString componentPictureFile(const QString &imagesFolder, const QString &name);

// The file of one of the pictures that come with the catalogue's data and
// stand beside the page's groups: Images/components/<name>.png.
QString fixedPictureFile(const QString &name);

// Shows that picture in the label; a missing or unreadable file leaves the
// label as its form made it.
void showFixedPicture(QLabel *label, const QString &name);

// Shows the picture file in the label, or hides the label when the file is
// missing or cannot be read; no message either way.
void showComponentPicture(QLabel *label, const QString &file, bool keepAspectRatio);

} // namespace kvartson
