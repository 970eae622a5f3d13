#pragma once

#include <QGraphicsView>

namespace kvartson::designer {

// The view on the template scene at a zoom where 1 is the paper's real size on
// the screen; a drag on empty space selects the objects it covers.
class TemplateCanvas : public QGraphicsView
{
    Q_OBJECT

public:
    explicit TemplateCanvas(QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Zooms so that the page's whole width shows, and keeps it so as the view resizes.
    void fitWidth();
    bool fitsWidth() const { return m_fitWidth; }
    double pixelsPerMm() const;
    // Where a point in scene millimetres lies in the viewport's pixels.
    QPoint viewportPoint(const QPointF &scenePoint) const { return mapFromScene(scenePoint); }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyZoom(double zoom);

    double m_zoom = 1.0;
    bool m_fitWidth = false;
};

} // namespace kvartson::designer
