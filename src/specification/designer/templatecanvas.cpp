/*
 * Shows the template scene, whose units are millimetres, at a scale of logical pixels per
 * millimetre times the zoom, so zoom 1 is the paper's real size. Every zoom change goes through
 * applyZoom, which clamps the zoom to 0.25–8 and sets the view transform. Fit-width mode stays on
 * across resizes and recomputes the zoom from the scene's width each time, until setZoom switches
 * it off.
 */
#include "specification/designer/templatecanvas.h"

#include <QResizeEvent>
#include <QWheelEvent>

namespace kvartson::designer {

TemplateCanvas::TemplateCanvas(QWidget *parent)
    : QGraphicsView(parent)
{
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setZoom(1.0);
}

double TemplateCanvas::pixelsPerMm() const
{
    // At 96 dpi and zoom 1 this is 96 / 25.4 ≈ 3.78 pixels per millimetre.
    return logicalDpiX() / 25.4 * m_zoom;
}

void TemplateCanvas::setZoom(double zoom)
{
    m_fitWidth = false;
    applyZoom(zoom);
}

void TemplateCanvas::fitWidth()
{
    m_fitWidth = true;
    if (!scene())
        return;
    // This is the scene's width in pixels at zoom 1. A 210 mm page at 96 dpi is about 794 px, so a
    // viewport 798 px wide (794 once 4 px are taken off) gets zoom 1.
    const double width = scene()->sceneRect().width() * logicalDpiX() / 25.4;
    const int room = viewport()->width() - 4;
    // With no scene width or no room, the zoom is left as it is, but the mode stays on for the
    // next resize.
    if (width > 0 && room > 0)
        applyZoom(room / width);
}

void TemplateCanvas::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    if (m_fitWidth)
        fitWidth();
}

void TemplateCanvas::applyZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.25, 8.0);
    const double scale = logicalDpiX() / 25.4 * m_zoom;
    setTransform(QTransform::fromScale(scale, scale));
}

void TemplateCanvas::wheelEvent(QWheelEvent *event)
{
    // Ctrl and the wheel zoom, as in the preview and most editors.
    if (event->modifiers() & Qt::ControlModifier) {
        // Each notch up multiplies the zoom by 1.25 and each notch down by 0.8. Going through
        // setZoom leaves fit-width mode.
        setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

} // namespace kvartson::designer
