#pragma once

#include <QIcon>
#include <QString>

namespace kvartson {

// An icon drawn from one of the program's square SVG pictures, rendered once
// at 16 and 32 pixels (the buttons' size, plain and at double density) rather
// than through Qt's SVG icon engine, whose plugin a start would otherwise
// load for a handful of small pictures.
QIcon svgIcon(const QString &resource);

} // namespace kvartson
