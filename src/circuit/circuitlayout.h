#pragma once

#include "circuit/circuitmodel.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

namespace kvartson {

// Where every symbol, line and text of a circuit goes, in millimetres. The
// power section stands at the left (tank at the bottom, pump and motor above
// it, the central plate's valves above the pump), the P and T lines run to the
// right through the stack, the title block sits below the stack. The painter
// only draws what this places, so the window, the report and the files show
// one picture.
struct CircuitLayout
{
    struct Symbol
    {
        int element = -1;   // index into CircuitModel::elements
        QRectF rect;
    };
    struct Text
    {
        QPointF at;         // the anchor
        QString text;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignBottom; // which side of the text the anchor is
        double size = 2.5;  // letter height, millimetres
        bool bold = false;
        bool vertical = false; // read from the bottom up
    };
    struct Balloon
    {
        QPointF centre;
        int line = 0;
        QPointF leaderTo;   // where the leader line touches the symbol
    };

    QList<Symbol> symbols;
    QList<QPolygonF> lines;        // pressure, return and suction lines
    QList<QPolygonF> pilotLines;   // dashed
    QList<QPointF> junctions;
    QList<Text> texts;
    QList<Balloon> balloons;
    QRectF titleBlock;
    QList<double> titleRows;       // y of the rules between the title block's rows
    QRectF bounds;                 // everything, with a margin

    static constexpr double balloonRadius = 3.0;
};

CircuitLayout layOutCircuit(const CircuitModel &model);

} // namespace kvartson
