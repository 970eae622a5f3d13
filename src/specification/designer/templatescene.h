#pragma once

#include "specification/designer/templatedocument.h"

#include <QGraphicsScene>

#include <map>
#include <optional>

namespace kvartson::designer {

class BandItem;
class TextItem;

// The template drawn at scale for designing: one scene unit is a millimetre.
// The bands lie one below the other across the page's printable width, each
// under a caption strip; their text objects are movable, resizable items.
// The scene only shows the document: a finished drag or resize, a key or a
// band's new height becomes one command of the document, and the document's
// signals redraw what changed.
class TemplateScene : public QGraphicsScene
{
    Q_OBJECT

public:
    // Height of a band's caption strip and the gap below each band, mm.
    static constexpr double captionHeight = 5.0;
    static constexpr double bandGap = 2.0;

    explicit TemplateScene(TemplateDocument *document, QObject *parent = nullptr);

    TemplateDocument *document() const { return m_document; }

    double gridStep() const { return m_gridStep; }
    void setGridStep(double step);
    bool snapping() const { return m_snapping; }
    void setSnapping(bool on) { m_snapping = on; }
    double snap(double value) const { return m_snapping ? snapToGrid(value, m_gridStep) : value; }

    // The selected objects in template order.
    std::vector<ObjectRef> selectedObjects() const;
    void selectObjects(const std::vector<ObjectRef> &refs);
    TextItem *item(const ObjectRef &ref) const;
    BandItem *bandItem(BandKind kind) const;

    // The band last clicked, or the band of the selected object.
    std::optional<BandKind> currentBand() const { return m_currentBand; }
    void setCurrentBand(std::optional<BandKind> band);
    // The band whose caption or area holds the scene point.
    std::optional<BandKind> bandAt(const QPointF &scenePoint, bool areaOnly = false) const;

    // Lays every band and object out anew from the document.
    void rebuild();

    // Commits items moved or resized by the mouse as one command.
    void commitGeometry();

signals:
    void currentBandChanged();
    // Where the pointer is, in millimetres from the top left of the band
    // under it; no band: an empty text.
    void pointerMoved(const QString &where);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    void onObjectChanged(const ObjectRef &ref);
    void moveSelection(double dx, double dy);

    TemplateDocument *m_document;
    std::map<BandKind, BandItem *> m_bands;
    std::optional<BandKind> m_currentBand;
    double m_gridStep = 1.0;
    bool m_snapping = true;
    QRectF m_pageRect;
};

} // namespace kvartson::designer
