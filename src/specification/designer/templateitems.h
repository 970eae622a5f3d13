#pragma once

#include "specification/designer/templatedocument.h"

#include <QGraphicsItem>

#include <array>

namespace kvartson::designer {

class TemplateScene;
class TextItem;

// A grip on a side or corner of the selected object: dragging it moves that
// edge, snapped to the grid. It keeps its size on the screen at every zoom.
class HandleItem : public QGraphicsItem
{
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };
    HandleItem(int edges, TextItem *parent);

    int edges() const { return m_edges; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;

private:
    int m_edges;
};

// A text object on its band, drawn by the report's own painter so that it
// looks as it will print; the text shows its expressions as written.
class TextItem : public QGraphicsItem
{
public:
    TextItem(const ObjectRef &ref, const TextObject &object, QGraphicsItem *parent);

    const ObjectRef &ref() const { return m_ref; }
    const TextObject &object() const { return m_object; }
    void setObject(const TextObject &object);
    // Where the item stands now, band millimetres: differs from the object's
    // rectangle while the mouse moves or resizes it.
    QRectF currentRect() const { return {pos(), m_size}; }
    void setCurrentRect(const QRectF &rect);
    bool hasError() const { return m_hasError; }
    void showHandles(bool shown);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void placeHandles();
    TemplateScene *templateScene() const;

    ObjectRef m_ref;
    TextObject m_object;
    QSizeF m_size;
    bool m_hasError = false;
    bool m_placing = false;
    std::array<HandleItem *, 8> m_handles{};
};

// A band: its caption strip above and its area, as wide as the page's
// printable width; its lower edge drags its height.
class BandItem : public QGraphicsItem
{
public:
    BandItem(const Band &band, double width, double marginLeft, double pageWidth);

    BandKind kind() const { return m_kind; }
    double height() const { return m_height; }
    void setPreviewHeight(double height);
    double width() const { return m_width; }
    QRectF areaRect() const { return {0, 0, m_width, m_height}; }
    void setCurrent(bool current);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    static QString caption(BandKind kind);

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool onLowerEdge(const QPointF &point) const;

    BandKind m_kind;
    double m_height;
    double m_originalHeight;
    double m_width;
    double m_marginLeft;
    double m_pageWidth;
    bool m_current = false;
    bool m_resizing = false;
};

} // namespace kvartson::designer
