/*
 * Draws the template as a scene and turns the user's gestures into commands of the document.
 * Structural changes of the document rebuild every band and text item, and a change to one object
 * updates only its item. Mouse releases and arrow or Delete keys become commands, and the
 * document's signals then redraw the result. Because a rebuild deletes all items, the selection is
 * kept as ObjectRefs and restored afterwards. The current band follows the last click on empty
 * space or the first selected item.
 */
#include "specification/designer/templatescene.h"

#include "specification/designer/templateitems.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>

#include <set>

namespace kvartson::designer {

TemplateScene::TemplateScene(TemplateDocument *document, QObject *parent)
    : QGraphicsScene(parent), m_document(document)
{
    connect(document, &TemplateDocument::structureChanged, this, &TemplateScene::rebuild);
    connect(document, &TemplateDocument::objectChanged, this, &TemplateScene::onObjectChanged);
    // Handles are shown only when exactly one item is selected, and selecting an item also makes
    // its band the current one.
    connect(this, &QGraphicsScene::selectionChanged, this, [this] {
        const auto selected = selectedItems();
        for (QGraphicsItem *item : items())
            if (auto *text = dynamic_cast<TextItem *>(item))
                text->showHandles(selected.size() == 1 && selected.constFirst() == item);
        if (!selected.isEmpty())
            if (auto *text = dynamic_cast<TextItem *>(selected.constFirst()))
                setCurrentBand(text->ref().band);
    });
    rebuild();
}

void TemplateScene::setGridStep(double step)
{
    m_gridStep = step;
    // The grid is drawn in drawBackground, so a new step needs a repaint.
    update();
}

void TemplateScene::rebuild()
{
    // The selection is saved as refs before clear() deletes the items; the blocker keeps the
    // half-torn scene from emitting selectionChanged.
    const std::vector<ObjectRef> selected = selectedObjects();
    const QSignalBlocker blocker(this);
    clear();
    m_bands.clear();
    const ReportTemplate &reportTemplate = m_document->reportTemplate();
    const report::PageSetup &page = reportTemplate.page;
    const double pageWidth = page.orientedSize().width();
    // Bands are stacked from the top margin, each under its caption strip. For example, with a top
    // margin of 10 and a band height of 20, the caption spans 10–15, the band 15–35, and the next
    // caption starts at 37.
    double y = page.margins.top();
    for (const Band &band : reportTemplate.bands) {
        y += captionHeight;
        auto *bandItem = new BandItem(band, page.printableWidth(), page.margins.left(), pageWidth);
        bandItem->setPos(page.margins.left(), y);
        bandItem->setCurrent(m_currentBand == band.kind);
        addItem(bandItem);
        m_bands[band.kind] = bandItem;
        // Text items are children of their band, so their positions are band-local, and the ref's
        // index is the object's place in band.objects.
        for (size_t i = 0; i < band.objects.size(); ++i)
            new TextItem({band.kind, int(i)}, band.objects[i], bandItem);
        y += band.height + bandGap;
    }
    y += page.margins.bottom();
    // The page is at least 40 mm tall even with no bands, and the scene rect leaves 8 mm of grey
    // around it.
    m_pageRect = QRectF(0, 0, pageWidth, std::max(y, 40.0));
    setSceneRect(m_pageRect.adjusted(-8, -8, 8, 8));
    // A current band that no longer exists in the template is forgotten.
    if (m_currentBand && !m_bands.count(*m_currentBand))
        m_currentBand.reset();
    selectObjects(selected);
    update();
    emit selectionChanged();
}

std::vector<ObjectRef> TemplateScene::selectedObjects() const
{
    std::vector<ObjectRef> refs;
    for (QGraphicsItem *item : selectedItems())
        if (auto *text = dynamic_cast<TextItem *>(item))
            refs.push_back(text->ref());
    std::sort(refs.begin(), refs.end());
    return refs;
}

void TemplateScene::selectObjects(const std::vector<ObjectRef> &refs)
{
    {
        // Blocking stops one signal per item; a single selectionChanged follows.
        const QSignalBlocker blocker(this);
        clearSelection();
        for (const ObjectRef &ref : refs)
            if (TextItem *text = item(ref))
                text->setSelected(true);
    }
    emit selectionChanged();
}

TextItem *TemplateScene::item(const ObjectRef &ref) const
{
    BandItem *band = bandItem(ref.band);
    if (!band)
        return nullptr;
    // Linear search over the band's children, comparing refs.
    for (QGraphicsItem *child : band->childItems())
        if (auto *text = dynamic_cast<TextItem *>(child); text && text->ref() == ref)
            return text;
    return nullptr;
}

BandItem *TemplateScene::bandItem(BandKind kind) const
{
    const auto it = m_bands.find(kind);
    return it == m_bands.end() ? nullptr : it->second;
}

void TemplateScene::setCurrentBand(std::optional<BandKind> band)
{
    // Setting the same band again emits nothing.
    if (band == m_currentBand)
        return;
    m_currentBand = band;
    for (const auto &[kind, item] : m_bands)
        item->setCurrent(kind == band);
    emit currentBandChanged();
}

std::optional<BandKind> TemplateScene::bandAt(const QPointF &scenePoint, bool areaOnly) const
{
    // Bands are tried in BandKind order, and the first hit wins.
    for (const auto &[kind, item] : m_bands) {
        const QPointF point = item->mapFromScene(scenePoint);
        const double top = areaOnly ? 0.0 : -captionHeight;
        // Outside areaOnly, the hit zone runs across the whole page width, from the caption strip
        // above the band to the gap below it. With a left margin of 20 and a page width of 210, x
        // runs from -20 to 190 in band coordinates, which is the page's 0 to 210 in the scene.
        const double left = areaOnly ? 0.0 : -m_document->reportTemplate().page.margins.left();
        const double right = areaOnly ? item->width() : m_pageRect.width() + left;
        if (point.y() >= top && point.y() < item->height() + (areaOnly ? 0.0 : bandGap) && point.x() >= left
            && point.x() <= right)
            return kind;
    }
    return std::nullopt;
}

void TemplateScene::onObjectChanged(const ObjectRef &ref)
{
    if (TextItem *text = item(ref))
        text->setObject(*m_document->object(ref));
}

void TemplateScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The base class updates the selection first, so only a click that leaves nothing selected
    // changes the current band; a click outside all bands clears it.
    QGraphicsScene::mousePressEvent(event);
    if (selectedItems().isEmpty())
        setCurrentBand(bandAt(event->scenePos()));
}

void TemplateScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseMoveEvent(event);
    // Only the band's own area counts here, not its caption or gap; coordinates are shown in the
    // user's locale with one decimal.
    const std::optional<BandKind> band = bandAt(event->scenePos(), true);
    if (!band) {
        emit pointerMoved({});
        return;
    }
    const QPointF point = bandItem(*band)->mapFromScene(event->scenePos());
    const QLocale locale;
    emit pointerMoved(QStringLiteral("%1: X %2 мм, Y %3 мм")
                          .arg(BandItem::caption(*band), locale.toString(point.x(), 'f', 1),
                               locale.toString(point.y(), 'f', 1)));
}

void TemplateScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    // Every release commits, even a plain click; commitGeometry finds nothing changed and issues
    // no object command.
    commitGeometry();
}

void TemplateScene::commitGeometry()
{
    // Everything is read before the first command: a command lays the
    // scene out anew and takes these items away.
    struct Moved
    {
        ObjectRef ref;
        TextObject after;
        std::optional<BandKind> target;
        QPointF targetPosition;
    };
    std::vector<Moved> moved;
    bool resized = false;
    for (const auto &[kind, band] : m_bands)
        for (QGraphicsItem *child : band->childItems()) {
            auto *text = dynamic_cast<TextItem *>(child);
            // Only items whose shown rect differs from their object's rect are committed.
            if (!text || text->currentRect() == text->object().rect)
                continue;
            TextObject after = text->object();
            // Once any item has changed size, that item and all later ones stay in their own band.
            resized = resized || text->currentRect().size() != after.rect.size();
            after.rect = text->currentRect();
            Moved entry{text->ref(), after, std::nullopt, {}};
            // An object dropped with its top left corner on another band goes there.
            const QPointF corner = band->mapToScene(after.rect.topLeft());
            const std::optional<BandKind> target = bandAt(corner, true);
            if (!resized && target && *target != kind) {
                entry.target = target;
                const QPointF inTarget = bandItem(*target)->mapFromScene(corner);
                // The place in the target band is snapped to the grid and kept at or above zero on
                // both axes.
                entry.targetPosition = QPointF(std::max(0.0, snap(inTarget.x())), std::max(0.0, snap(inTarget.y())));
            }
            moved.push_back(entry);
        }
    std::optional<std::pair<BandKind, double>> newHeight;
    // If several bands differ, the last in BandKind order wins; its height becomes its own
    // command, issued before the macro.
    for (const auto &[kind, band] : m_bands)
        if (const Band *model = m_document->band(kind); model && model->height != band->height())
            newHeight = std::make_pair(kind, band->height());

    if (newHeight)
        m_document->setBandHeight(newHeight->first, newHeight->second);
    if (moved.empty())
        return;
    std::vector<std::pair<ObjectRef, TextObject>> inPlace;
    std::vector<Moved> toOtherBands;
    for (const Moved &entry : moved) {
        if (entry.target)
            toOtherBands.push_back(entry);
        else
            inPlace.push_back({entry.ref, entry.after});
    }
    QUndoStack *undo = m_document->undoStack();
    // The in-place changes and the band moves are grouped into one undo step, labelled as a resize
    // if any size changed.
    undo->beginMacro(resized ? QStringLiteral("Изменение размера") : QStringLiteral("Перемещение"));
    m_document->changeObjects(resized ? QStringLiteral("Изменение размера") : QStringLiteral("Перемещение"), inPlace);
    // From the last one, so the places of the others in their band hold.
    std::sort(toOtherBands.begin(), toOtherBands.end(),
              [](const Moved &a, const Moved &b) { return b.ref < a.ref; });
    std::vector<ObjectRef> landed;
    for (const Moved &entry : toOtherBands)
        landed.push_back(m_document->moveToBand(entry.ref, *entry.target, entry.targetPosition));
    undo->endMacro();
    // The objects that changed band stay selected at their new places.
    if (!landed.empty())
        selectObjects(landed);
}

void TemplateScene::moveSelection(double dx, double dy)
{
    std::vector<std::pair<ObjectRef, TextObject>> changes;
    for (const ObjectRef &ref : selectedObjects()) {
        TextObject object = *m_document->object(ref);
        // Positions are kept at zero or more, so nudging cannot push an object above or left of
        // its band's origin.
        object.rect.moveTopLeft(QPointF(std::max(0.0, object.rect.x() + dx), std::max(0.0, object.rect.y() + dy)));
        changes.push_back({ref, object});
    }
    // The last argument is a merge id; with QUndoStack, commands sharing an id may combine, so a
    // run of arrow presses can become one step.
    m_document->changeObjects(QStringLiteral("Перемещение"), changes, 1);
}

void TemplateScene::keyPressEvent(QKeyEvent *event)
{
    // With snapping on and a 1 mm grid, an arrow moves 1 mm; with Shift held or snapping off, it
    // moves 0.1 mm.
    const double step = (event->modifiers() & Qt::ShiftModifier) || !m_snapping ? 0.1 : m_gridStep;
    switch (event->key()) {
    case Qt::Key_Delete:
        m_document->deleteObjects(selectedObjects());
        return;
    case Qt::Key_Left:
        moveSelection(-step, 0);
        return;
    case Qt::Key_Right:
        moveSelection(step, 0);
        return;
    case Qt::Key_Up:
        moveSelection(0, -step);
        return;
    case Qt::Key_Down:
        moveSelection(0, step);
        return;
    default:
        QGraphicsScene::keyPressEvent(event);
    }
}

void TemplateScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, QColor(0x8a, 0x90, 0x98));
    // A translucent copy offset 0.8 mm gives the page a shadow.
    painter->fillRect(m_pageRect.translated(0.8, 0.8), QColor(0, 0, 0, 70));
    painter->fillRect(m_pageRect, Qt::white);
    const report::PageSetup &page = m_document->reportTemplate().page;
    QPen margin(QColor(0xc8, 0xd0, 0xdc), 1, Qt::DashLine);
    // Cosmetic pens stay one pixel wide at any zoom.
    margin.setCosmetic(true);
    painter->setPen(margin);
    const double left = page.margins.left();
    const double right = m_pageRect.width() - page.margins.right();
    painter->drawLine(QPointF(left, m_pageRect.top()), QPointF(left, m_pageRect.bottom()));
    painter->drawLine(QPointF(right, m_pageRect.top()), QPointF(right, m_pageRect.bottom()));

    // Grid points inside the bands, where there are not too many to see.
    if (m_gridStep <= 0)
        return;
    // m11 is the view's horizontal scale, so this is screen pixels per grid step. At 4 px/mm, a 1
    // mm grid gives 4 and is skipped, while a 5 mm grid gives 20 and is drawn.
    const double pixelsPerStep = painter->transform().m11() * m_gridStep;
    if (pixelsPerStep < 6)
        return;
    QPen dot(QColor(0xb4, 0xbc, 0xc8), 1);
    dot.setCosmetic(true);
    painter->setPen(dot);
    for (const auto &[kind, band] : m_bands) {
        // Only the part of each band's area inside the exposed rect is filled with dots.
        const QRectF area = band->mapRectToScene(band->areaRect()).intersected(rect);
        if (area.isEmpty())
            continue;
        const QPointF origin = band->scenePos();
        QList<QPointF> points;
        // The first row is the first grid line at or below the area's top, counted from the band's
        // origin. For example, an origin of 15, an area top of 17.3 and a step of 1 give ceil(2.3)
        // = 3, so the first row is y = 18.
        for (double y = origin.y() + std::ceil((area.top() - origin.y()) / m_gridStep) * m_gridStep; y <= area.bottom();
             y += m_gridStep)
            for (double x = origin.x() + std::ceil((area.left() - origin.x()) / m_gridStep) * m_gridStep;
                 x <= area.right(); x += m_gridStep)
                points << QPointF(x, y);
        painter->drawPoints(points.constData(), int(points.size()));
    }
}

} // namespace kvartson::designer
