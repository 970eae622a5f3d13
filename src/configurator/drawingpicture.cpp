/*
 * Draws one SVG outline drawing from the program's resources in one of two ways. It can paint
 * straight from the widget's own renderer, which loads lazily. Or it can copy an image that
 * std::async rendered on a worker thread. Each rendered image is keyed by drawing name, size and
 * pixel ratio; paintEvent uses it only while that key still matches what the widget shows, and
 * otherwise paints the vectors. setDrawing drops both the loaded drawing and any image. Press and
 * release are paired, so a click counts only when both use the left button.
 */
#include "configurator/drawingpicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

// The drawings are compiled into the program's library; a static library needs
// its resources registered by name, outside any namespace.
static void registerDrawings()
{
    // The static local's initializer runs once, on the first construction, so the resource is
    // registered once however many pictures are made.
    static const bool registered = [] {
        Q_INIT_RESOURCE(drawings);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace kvartson {

namespace {

QString resourceOf(const QString &name)
{
    return QStringLiteral(":/drawings/%1.svg").arg(name);
}

// The rectangle a drawing of that size covers in the widget: the widget's
// own, shrunk along one side where the proportions differ.
QRectF fittedRect(QSizeF drawing, const QSize &widget)
{
    // A drawing with no default size is stretched over the whole widget.
    if (drawing.isEmpty())
        return QRectF(QPointF(0, 0), QSizeF(widget));
    drawing.scale(QSizeF(widget), Qt::KeepAspectRatio);
    // Centred along the shorter side: a 200x100 drawing in a 300x300 widget scales to 300x150 and
    // is placed at (0, 75).
    return QRectF(QPointF((widget.width() - drawing.width()) / 2, (widget.height() - drawing.height()) / 2), drawing);
}

// The one way a drawing is drawn: on the screen, ahead into an image, on paper.
void drawWith(QSvgRenderer &renderer, QPainter *painter, const QRectF &widgetRect)
{
    // Saving and restoring keeps the antialiasing hint from staying on the caller's painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The fit is computed at the origin, then moved to the target rectangle's corner, so a
    // rectangle placed elsewhere on a page gets the drawing in the same place.
    renderer.render(painter, fittedRect(renderer.defaultSize(), widgetRect.size().toSize()).translated(widgetRect.topLeft()));
    painter->restore();
}

// Runs on a thread of its own, with a renderer of its own.
QImage renderDrawing(const QString &name, const QSize &size, qreal ratio)
{
    QSvgRenderer renderer(resourceOf(name));
    if (!renderer.isValid())
        return QImage();
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    // The image is sized in device pixels: 400x300 at ratio 1.5 gives 600x450, and
    // setDevicePixelRatio makes it paint back at 400x300 logical pixels.
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A transparent fill leaves whatever is behind visible where the drawing paints nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawWith(renderer, &painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace

DrawingPicture::DrawingPicture(QWidget *parent)
    : QWidget(parent), m_renderer(new QSvgRenderer(this))
{
    registerDrawings();
    m_renderer->setAspectRatioMode(Qt::KeepAspectRatio);
}

DrawingPicture::~DrawingPicture() = default;

void DrawingPicture::setDrawing(const QString &name)
{
    m_name = name;
    // Marks the renderer for reloading and drops the image and its key, so a paint can no longer
    // show the previous drawing.
    m_loaded = false;
    m_drawn = QImage();
    m_drawnFor = Drawn();
    update();
}

QSvgRenderer *DrawingPicture::renderer() const
{
    // m_loaded starts true, so a widget never given a drawing never tries to load one.
    if (!m_loaded) {
        // Set before loading, so a failed load is not retried at every paint; the renderer then
        // stays invalid and nothing is painted.
        m_loaded = true;
        m_renderer->load(resourceOf(m_name));
    }
    return m_renderer;
}

bool DrawingPicture::hasDrawing() const
{
    return renderer()->isValid();
}

QRectF DrawingPicture::drawingRect() const
{
    return fittedRect(renderer()->defaultSize(), size());
}

void DrawingPicture::paintDrawing(QPainter *painter, const QRectF &widgetRect) const
{
    if (!renderer()->isValid())
        return;
    drawWith(*m_renderer, painter, widgetRect);
}

void DrawingPicture::setCovered(bool covered)
{
    if (m_covered == covered)
        return;
    m_covered = covered;
    // Covering does not repaint; the next paint simply draws nothing.
    if (!covered)
        update();
}

void DrawingPicture::drawAhead()
{
    const Drawn wanted{m_name, size(), devicePixelRatioF()};
    // Nothing starts for no drawing, an empty size, a key whose image is already kept, or a key
    // being drawn now.
    if (m_name.isEmpty() || wanted.size.isEmpty() || wanted == m_drawnFor || (m_drawing.valid() && wanted == m_drawingFor))
        return;
    // An earlier render for another key is waited for, which blocks this thread until it ends; its
    // image is then discarded.
    if (m_drawing.valid())
        m_drawing.wait();
    m_drawingFor = wanted;
    m_drawing = std::async(std::launch::async, renderDrawing, wanted.name, wanted.size, wanted.ratio);
}

const QImage *DrawingPicture::drawnImage()
{
    const Drawn now{m_name, size(), devicePixelRatioF()};
    // get() blocks until the render ends and empties the future, so each result is taken once; a
    // render started for another key stays pending.
    if (m_drawing.valid() && m_drawingFor == now) {
        m_drawn = m_drawing.get();
        m_drawnFor = now;
    }
    // Null for a stale key or a failed render, for example after a resize, which sends the paint
    // back to vector drawing.
    return m_drawnFor == now && !m_drawn.isNull() ? &m_drawn : nullptr;
}

void DrawingPicture::paintEvent(QPaintEvent *)
{
    if (m_covered)
        return;
    QPainter painter(this);
    if (const QImage *drawn = drawnImage()) {
        painter.drawImage(QPointF(0, 0), *drawn);
        return;
    }
    paintDrawing(&painter, rect());
}

void DrawingPicture::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void DrawingPicture::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left press followed by a left release inside the widget counts, so moving out before
    // releasing cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

} // namespace kvartson
