#include "configurator/drawingpicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

// The drawings are compiled into the program's library; a static library needs
// its resources registered by name, outside any namespace.
static void registerDrawings()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(drawings);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace kvartson {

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
    m_loaded = false;
    update();
}

QSvgRenderer *DrawingPicture::renderer() const
{
    if (!m_loaded) {
        m_loaded = true;
        m_renderer->load(QStringLiteral(":/drawings/%1.svg").arg(m_name));
    }
    return m_renderer;
}

bool DrawingPicture::hasDrawing() const
{
    return renderer()->isValid();
}

QRectF DrawingPicture::drawingRect() const
{
    QSizeF size = renderer()->defaultSize();
    if (size.isEmpty())
        return rect();
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void DrawingPicture::paintDrawing(QPainter *painter, const QRectF &widgetRect) const
{
    if (!renderer()->isValid())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    m_renderer->render(painter, drawingRect().translated(widgetRect.topLeft()));
    painter->restore();
}

void DrawingPicture::setCovered(bool covered)
{
    if (m_covered == covered)
        return;
    m_covered = covered;
    if (!covered)
        update();
}

void DrawingPicture::paintEvent(QPaintEvent *)
{
    if (m_covered)
        return;
    QPainter painter(this);
    paintDrawing(&painter, rect());
}

void DrawingPicture::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void DrawingPicture::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

} // namespace kvartson
