#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <future>

class QPainter;
class QSvgRenderer;

namespace kvartson {

// One outline drawing on screen: the vector drawing stretched over the widget
// with its proportions kept, so that it stays sharp at any size and on paper.
// A left click is reported as clicked(); the right button is left to the
// widget's context menu.
class DrawingPicture : public QWidget
{
    Q_OBJECT

public:
    explicit DrawingPicture(QWidget *parent = nullptr);
    ~DrawingPicture() override;

    // A drawing of the program's own resources ("horizontal-small" and so on).
    void setDrawing(const QString &name);
    QString drawing() const { return m_name; }
    bool hasDrawing() const;
    // The rectangle the drawing covers: the widget's own, shrunk along one
    // side where the proportions differ.
    QRectF drawingRect() const;
    // Paints the drawing as vectors, placed as on the widget, for a printer.
    void paintDrawing(QPainter *painter, const QRectF &widgetRect) const;
    // A picture lying exactly behind another drawing's picture cannot be
    // seen: the drawings' white paper covers the whole picture. A covered
    // picture paints nothing and reads no drawing until it is uncovered.
    void setCovered(bool covered);
    bool isCovered() const { return m_covered; }

    // Starts drawing the picture at its present size on a thread of its own,
    // so that its paints only copy the drawn image: a start has the rest of
    // the window to build and lay out meanwhile. A paint at another size or
    // of another drawing draws the vectors itself, as before.
    void drawAhead();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The drawing is read when it is first painted or measured: windows not
    // shown yet and drawings replaced before a paint cost nothing.
    QSvgRenderer *renderer() const;
    // The image drawn ahead for what the widget shows now, or null.
    const QImage *drawnImage();

    QSvgRenderer *m_renderer;
    QString m_name;
    mutable bool m_loaded = true;
    bool m_covered = false;
    bool m_pressed = false;
    struct Drawn
    {
        QString name;
        QSize size;
        qreal ratio = 0;
        bool operator==(const Drawn &) const = default;
    };
    Drawn m_drawingFor;
    std::future<QImage> m_drawing;
    Drawn m_drawnFor;
    QImage m_drawn;
};

} // namespace kvartson
