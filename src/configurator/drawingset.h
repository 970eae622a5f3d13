#pragma once

#include "configurator/dimensionfigures.h"

#include <QList>

class QLabel;
class QWidget;

namespace kvartson {

// One set of the three stacked drawings, small on the page or large in the
// drawing window: the two front panels that hide the ones behind them, and the
// labels that carry the figures. Both sets are written by the same code, so
// they can never show different figures or drawings.
struct DrawingSet
{
    QWidget *horizontalPanel = nullptr;  // in front
    QWidget *verticalPanel = nullptr;    // behind it; the panel without tank is never hidden

    QLabel *rWidth = nullptr;
    QLabel *rLength = nullptr;
    QLabel *motorEndHeight = nullptr;
    QLabel *tankEndHeight = nullptr;
    QLabel *sA = nullptr;
    QLabel *sB = nullptr;
    QLabel *sC = nullptr;
    QLabel *sH = nullptr;
    QLabel *wMotorHeight = nullptr;
    QLabel *wLength = nullptr;
    QLabel *wWidth = nullptr;

    // Labels at the side of a drawing grow to their text from their left edge.
    QList<QLabel *> sizedToText;

    // White figures, as on the paper of the drawing.
    void prepareLabels(const QList<QLabel *> &labels) const;
    void showFigures(const DimensionFigures &figures, bool feet) const;
    void showFeetHeights(const DimensionFigures &figures, bool feet) const;
    void showDrawing(OutlineDrawing drawing) const;

private:
    void write(QLabel *label, int value) const;
};

} // namespace kvartson
