#pragma once

#include "specification/report/reportlayout.h"

#include <QPointF>

#include <set>

class QPainter;

namespace kvartson::report {

// Draws one laid-out page with its top left corner at origin, pixelsPerMm
// device pixels to the millimetre: the preview, the printer, PDF and JPEG all
// draw through here. Items in highlighted get a marker behind their text.
void paintPage(QPainter &painter, const LaidPage &page, double pixelsPerMm,
               const QPointF &origin = {}, const std::set<size_t> &highlighted = {});

} // namespace kvartson::report
