#pragma once

#include "circuit/circuitlayout.h"
#include "circuit/circuitmodel.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

class QPainter;

namespace kvartson {

// Draws a laid-out circuit fitted into target (the painter's coordinates),
// keeping its proportions and centred; the window, the printer, the PDF file
// and the report's pages all draw through here.
void paintCircuit(QPainter &painter, const CircuitModel &model, const CircuitLayout &layout,
                  const QRectF &target);

// The diagram as an SVG document in millimetres. Each valve station is one
// group (class "valve") holding its symbol, so that other programs find the
// stations as the stack has them.
QByteArray circuitSvg(const CircuitModel &model, const CircuitLayout &layout);

// Write the diagram beside the target and replace it only when complete;
// throw UserError naming the file otherwise.
void writeCircuitSvg(const CircuitModel &model, const QString &path);
// One page, landscape when the diagram is wider than high, the diagram fitted
// into the page within 10 mm margins.
void writeCircuitPdf(const CircuitModel &model, const QString &path);

} // namespace kvartson
