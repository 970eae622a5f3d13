/*
 * Writes figures and chooses which drawing is seen in one set of drawing widgets. showFigures and
 * showFeetHeights both go through write, so a label in sizedToText is fitted again whenever its
 * text changes.
 */
#include "configurator/drawingset.h"

#include <QLabel>

namespace kvartson {

void DrawingSet::prepareLabels(const QList<QLabel *> &labels) const
{
    for (QLabel *label : labels) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        label->setAutoFillBackground(true);
        label->setAlignment(Qt::AlignCenter);
        // Only the width follows the text; the height stays as the form set it, and resizing keeps
        // the label's left edge in place.
        if (sizedToText.contains(label))
            label->resize(label->sizeHint().width(), label->height());
    }
}

void DrawingSet::showFigures(const DimensionFigures &figures, bool feet) const
{
    write(rWidth, figures.rWidth);
    write(rLength, figures.rLength);
    // The two end heights go through showFeetHeights, so they follow the feet choice exactly as
    // they do when only the feet change.
    showFeetHeights(figures, feet);
    write(sA, figures.sA);
    write(sB, figures.sB);
    write(sC, figures.sC);
    write(sH, figures.sH);
    write(wMotorHeight, figures.wMotorHeight);
    write(wLength, figures.wLength);
    write(wWidth, figures.wWidth);
}

void DrawingSet::showFeetHeights(const DimensionFigures &figures, bool feet) const
{
    write(motorEndHeight, figures.motorEndHeight(feet));
    write(tankEndHeight, figures.tankEndHeight(feet));
}

void DrawingSet::showDrawing(OutlineDrawing drawing) const
{
    // The panels are stacked: Horizontal shows both front panels, Vertical hides only the front
    // one, and WithoutTank hides both, leaving the panel without tank in view.
    horizontalPanel->setVisible(drawing == OutlineDrawing::Horizontal);
    verticalPanel->setVisible(drawing != OutlineDrawing::WithoutTank);
}

void DrawingSet::write(QLabel *label, int value) const
{
    label->setText(QString::number(value));
    if (sizedToText.contains(label))
        label->resize(label->sizeHint().width(), label->height());
}

} // namespace kvartson
