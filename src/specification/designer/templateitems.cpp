/*
 * Provides the canvas items of the template designer: a band item per band with a caption strip
 * and a draggable lower edge, text items placed inside it in band millimetres, and eight resize
 * handles on each text item. Text items paint through the report's own layout and painter, so the
 * canvas matches the printed page, and outline objects that have an expression fault or no frame.
 * Dragging a text item, one of its handles or a band's lower edge changes only what the item shows
 * (its current rectangle or preview height), snapped by the TemplateScene. None of these items
 * edits the TemplateDocument itself.
 */
#include "specification/designer/templateitems.h"

#include "specification/designer/templatescene.h"
#include "specification/report/reportfonts.h"
#include "specification/report/reportlayout.h"
#include "specification/report/reportrender.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace kvartson::designer {

namespace {

// Smallest width and height a handle drag leaves an object, and smallest height a band drag leaves
// a band.
constexpr double minimumSize = 1.0;    // mm
// Screen pixels, not millimetres, because handles ignore the view's transformations.
constexpr double handlePixels = 7.0;   // a handle's side on the screen
// How far from a band's lower edge, above or below, the mouse still grips it.
constexpr double edgeGrip = 1.2;       // mm either side of a band's lower edge

// Scene units are millimetres, so a plain pen of width 1 would draw 1 mm lines that grow with
// zoom; a cosmetic pen keeps its width in pixels.
QPen cosmeticPen(const QColor &colour, Qt::PenStyle style = Qt::SolidLine, double width = 1.0)
{
    QPen pen(colour, width, style);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

HandleItem::HandleItem(int edges, TextItem *parent)
    : QGraphicsItem(parent), m_edges(edges)
{
    // The handle keeps its pixel size at every zoom while its position still follows the text
    // item; z 10 puts it above text items at z 1.
    setFlag(ItemIgnoresTransformations);
    setZValue(10);
    // Corner handles get a diagonal cursor, top-left and bottom-right one way and the other two
    // corners the other way; side handles get a horizontal or vertical cursor.
    const bool horizontal = edges & (Left | Right);
    const bool vertical = edges & (Top | Bottom);
    if (horizontal && vertical)
        setCursor((edges == (Left | Top) || edges == (Right | Bottom)) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    else
        setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

QRectF HandleItem::boundingRect() const
{
    // One pixel larger on every side than the square that paint draws, so the square's outline
    // stays inside the area that is repainted.
    return {-handlePixels / 2 - 1, -handlePixels / 2 - 1, handlePixels + 2, handlePixels + 2};
}

void HandleItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 1));
    painter->setBrush(Qt::white);
    painter->drawRect(QRectF(-handlePixels / 2, -handlePixels / 2, handlePixels, handlePixels));
}

void HandleItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Accepting the press makes the handle the mouse grabber, so the following moves come here and
    // do not drag the movable text item beneath.
    event->accept();
}

void HandleItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    auto *text = static_cast<TextItem *>(parentItem());
    auto *scene = static_cast<TemplateScene *>(this->scene());
    // The mouse is mapped into the text item's parent, where the item's rectangle lives, then
    // snapped and kept at 0 or more so no edge goes above or left of the band.
    const QPointF point = text->parentItem()->mapFromScene(event->scenePos());
    const double x = std::max(0.0, scene->snap(point.x()));
    const double y = std::max(0.0, scene->snap(point.y()));
    QRectF rect = text->currentRect();
    // Only the edges this handle holds move, and each stays at least minimumSize from its opposite
    // edge: with left 20, dragging the right handle to 15 sets right to max(15, 21) = 21.
    if (m_edges & Left)
        rect.setLeft(std::min(x, rect.right() - minimumSize));
    if (m_edges & Right)
        rect.setRight(std::max(x, rect.left() + minimumSize));
    if (m_edges & Top)
        rect.setTop(std::min(y, rect.bottom() - minimumSize));
    if (m_edges & Bottom)
        rect.setBottom(std::max(y, rect.top() + minimumSize));
    text->setCurrentRect(rect);
}

TextItem::TextItem(const ObjectRef &ref, const TextObject &object, QGraphicsItem *parent)
    : QGraphicsItem(parent), m_ref(ref)
{
    // ItemSendsGeometryChanges is what makes itemChange receive ItemPositionChange, where mouse
    // moves are snapped.
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setZValue(1);
    // Handle edges in the same order as the points in placeHandles: clockwise from the top-left
    // corner.
    const int edges[8] = {
        HandleItem::Left | HandleItem::Top,    HandleItem::Top,    HandleItem::Right | HandleItem::Top,
        HandleItem::Right,                     HandleItem::Right | HandleItem::Bottom,
        HandleItem::Bottom,                    HandleItem::Left | HandleItem::Bottom, HandleItem::Left,
    };
    for (size_t i = 0; i < m_handles.size(); ++i) {
        m_handles[i] = new HandleItem(edges[i], this);
        // Handles stay hidden until showHandles turns them on.
        m_handles[i]->setVisible(false);
    }
    setObject(object);
}

TemplateScene *TextItem::templateScene() const
{
    return static_cast<TemplateScene *>(scene());
}

void TextItem::setObject(const TextObject &object)
{
    m_object = object;
    // A non-empty fault from expressionError marks the item red in paint, and the tooltip shows
    // that fault instead of the object's name.
    m_hasError = !TemplateDocument::expressionError(object.text).isEmpty();
    setToolTip(m_hasError ? TemplateDocument::expressionError(object.text) : object.name);
    setCurrentRect(object.rect);
    update();
}

void TextItem::setCurrentRect(const QRectF &rect)
{
    prepareGeometryChange();
    // m_placing tells itemChange that this move comes from code, so an off-grid rectangle keeps
    // its exact position instead of being snapped.
    m_placing = true;
    setPos(rect.topLeft());
    m_placing = false;
    // boundingRect depends on m_size, which is why prepareGeometryChange runs before it changes.
    m_size = rect.size();
    placeHandles();
    update();
}

void TextItem::showHandles(bool shown)
{
    for (HandleItem *handle : m_handles)
        handle->setVisible(shown);
}

void TextItem::placeHandles()
{
    const double w = m_size.width();
    const double h = m_size.height();
    const QPointF points[8] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
    for (size_t i = 0; i < m_handles.size(); ++i)
        m_handles[i]->setPos(points[i]);
}

QRectF TextItem::boundingRect() const
{
    // Half a unit wider on each side so lines drawn on the rectangle's edges stay inside the
    // repainted area.
    return QRectF(QPointF(0, 0), m_size).adjusted(-0.5, -0.5, 0.5, 0.5);
}

void TextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    // Drawn as the report draws it, at the size it has now (while a handle
    // drags it, not yet the object's own).
    TextObject shown = m_object;
    // The painter is already in item coordinates, so the copy is laid out at the origin with the
    // size shown now.
    shown.rect = QRectF(QPointF(0, 0), m_size);
    report::LaidPage page;
    page.items.push_back(report::laidObject(shown, report::objectLines(shown, shown.text), shown.rect));
    report::paintPage(*painter, page, 1.0);

    const QRectF rect(QPointF(0, 0), m_size);
    painter->setBrush(Qt::NoBrush);
    // A fault outline takes the place of the dotted outline that lets an object without any frame
    // line be seen; the selection outline is drawn over either.
    if (m_hasError) {
        painter->setPen(cosmeticPen(QColor(0xd0, 0x10, 0x10), Qt::SolidLine, 2));
        painter->drawRect(rect);
    } else if (!m_object.frame.any()) {
        painter->setPen(cosmeticPen(QColor(0xa0, 0xa8, 0xb0), Qt::DotLine));
        painter->drawRect(rect);
    }
    if (option->state & QStyle::State_Selected) {
        painter->setPen(cosmeticPen(QColor(0x1f, 0x5f, 0xbf), Qt::DashLine));
        painter->drawRect(rect);
    }
}

QVariant TextItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Only moves made by the mouse are snapped, and only while the item is in a TemplateScene;
    // moves from setCurrentRect pass unchanged.
    if (change == ItemPositionChange && !m_placing && templateScene()) {
        // The mouse moves the object in the grid's steps, never above or left of its band.
        const QPointF point = value.toPointF();
        return QPointF(std::max(0.0, templateScene()->snap(point.x())), std::max(0.0, templateScene()->snap(point.y())));
    }
    return QGraphicsItem::itemChange(change, value);
}

BandItem::BandItem(const Band &band, double width, double marginLeft, double pageWidth)
    : m_kind(band.kind), m_height(band.height), m_originalHeight(band.height), m_width(width),
      m_marginLeft(marginLeft), m_pageWidth(pageWidth)
{
    // Hover events let the cursor change over the lower edge before any button is pressed.
    setAcceptHoverEvents(true);
}

QString BandItem::caption(BandKind kind)
{
    switch (kind) {
    case BandKind::PageHeader:
        return QStringLiteral("Заголовок страницы");
    case BandKind::ReportTitle:
        return QStringLiteral("Заголовок отчета");
    case BandKind::ColumnHeader:
        return QStringLiteral("Заголовок колонок");
    case BandKind::Data:
        return QStringLiteral("Данные: frxDBDataset2");
    case BandKind::Summary:
        return QStringLiteral("Подвал отчета");
    case BandKind::PageFooter:
        return QStringLiteral("Подвал страницы");
    }
    // Reached only for a value outside the listed kinds; the caption is then empty.
    return {};
}

void BandItem::setPreviewHeight(double height)
{
    // boundingRect depends on m_height, so the scene is told before it changes.
    prepareGeometryChange();
    m_height = height;
    update();
}

void BandItem::setCurrent(bool current)
{
    m_current = current;
    update();
}

QRectF BandItem::boundingRect() const
{
    // The band's origin is at the left margin, so the caption and edge span the whole page width
    // from minus the margin; edgeGrip below the lower edge lets hover and presses there reach the
    // band.
    return {-m_marginLeft, -TemplateScene::captionHeight, m_pageWidth, TemplateScene::captionHeight + m_height + edgeGrip};
}

void BandItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF captionRect(-m_marginLeft, -TemplateScene::captionHeight, m_pageWidth, TemplateScene::captionHeight);
    painter->fillRect(captionRect, m_current ? QColor(0xc6, 0xd8, 0xf0) : QColor(0xe4, 0xe8, 0xee));
    painter->setPen(cosmeticPen(QColor(0x8a, 0x96, 0xa6)));
    painter->drawLine(captionRect.bottomLeft(), captionRect.bottomRight());
    painter->save();
    // Font pixel sizes are whole numbers, so the caption text is drawn where 0.01 scale makes 300
    // pixels 3 units tall, with the caption rectangle multiplied by 100 and inset 150 at the left.
    painter->scale(0.01, 0.01);
    QFont font(report::platformFamily(QStringLiteral("Arial")));
    font.setPixelSize(300);
    font.setBold(m_current);
    painter->setFont(font);
    painter->setPen(QColor(0x30, 0x3a, 0x48));
    painter->drawText(QRectF(captionRect.left() * 100 + 150, captionRect.top() * 100, captionRect.width() * 100 - 300,
                             captionRect.height() * 100),
                      Qt::AlignVCenter | Qt::AlignLeft,
                      QStringLiteral("%1   ·   %2 мм").arg(caption(m_kind), QLocale().toString(m_height, 'g', 4)));
    painter->restore();
    painter->setPen(cosmeticPen(QColor(0x8a, 0x96, 0xa6), Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(areaRect());
    // The lower edge is drawn twice as thick while it is being dragged.
    painter->setPen(cosmeticPen(QColor(0x5a, 0x66, 0x76), Qt::SolidLine, m_resizing ? 2 : 1));
    painter->drawLine(QPointF(-m_marginLeft, m_height), QPointF(m_pageWidth - m_marginLeft, m_height));
}

bool BandItem::onLowerEdge(const QPointF &point) const
{
    // In band coordinates: with height 20 the grip runs from y 18.8 to 21.2, across the full page
    // width.
    return std::abs(point.y() - m_height) <= edgeGrip && point.x() >= -m_marginLeft
           && point.x() <= m_pageWidth - m_marginLeft;
}

void BandItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (onLowerEdge(event->pos()))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void BandItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Only the lower edge belongs to the band; elsewhere a drag selects objects.
    if (event->button() == Qt::LeftButton && onLowerEdge(event->pos())) {
        m_resizing = true;
        m_originalHeight = m_height;
        event->accept();
        return;
    }
    // Ignored presses go on to what lies below, so a drag in the band area can select objects.
    event->ignore();
}

void BandItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_resizing)
        return;
    auto *scene = static_cast<TemplateScene *>(this->scene());
    // The edge follows the mouse in grid steps and never goes below minimumSize; only the preview
    // height changes here.
    setPreviewHeight(std::max(minimumSize, scene->snap(event->pos().y())));
}

void BandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    // The scene commits the new height once the event is over.
    m_resizing = false;
    // Repaints so the lower edge drops back to its normal width.
    update();
}

} // namespace kvartson::designer
