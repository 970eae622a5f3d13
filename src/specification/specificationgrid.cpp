/*
 * Sets up a read-only table showing ReportLinesModel with a totals footer and its own horizontal
 * scroll bar below it. The grid's built-in bar is hidden and mirrored both ways with the outer
 * one, so scrolling sits under the footer; addFooterTo places both widgets after the grid in its
 * layout, which the grid must already be in. GridFooter paints a caption under Cena and the total
 * under Summa at the header sections' viewport positions, repainted whenever sections resize or
 * move, the grid scrolls or the lines change.
 */
#include "specification/specificationgrid.h"

#include "specification/reportlinesmodel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace kvartson {

namespace {

const QColor footerBackground(255, 255, 234);
// Pixel widths in the order of the Column enum, applied when a model is set.
const int columnWidths[ReportLinesModel::ColumnCount] = {38, 270, 221, 39, 101, 99};

} // namespace

SpecificationGrid::SpecificationGrid(QWidget *parent)
    : DataGrid(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One line of text per row, as a data grid shows it.
    verticalHeader()->setMinimumSectionSize(0);
    // Rows are the font's height plus 6 pixels; the footer takes the same height.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);

    m_footer = new GridFooter(this);
    m_scrollBar = new QScrollBar(Qt::Horizontal);
    m_scrollBar->setObjectName(QStringLiteral("DBGridEh1ScrollBar"));
    m_scrollBar->hide();
    // The grid's own bar stays hidden and drives the one under the footer.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar *own = horizontalScrollBar();
    connect(own, &QScrollBar::rangeChanged, m_scrollBar, [this, own](int minimum, int maximum) {
        m_scrollBar->setRange(minimum, maximum);
        m_scrollBar->setPageStep(own->pageStep());
        m_scrollBar->setSingleStep(own->singleStep());
        // Shown only when there is something to scroll: a range of 0 to 0 hides it.
        m_scrollBar->setVisible(maximum > minimum);
    });
    connect(own, &QScrollBar::valueChanged, m_scrollBar, &QScrollBar::setValue);
    // The two-way link does not loop, because setting a slider to its current value emits nothing.
    connect(m_scrollBar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);

    const auto repaintFooter = [this] { m_footer->update(); };
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, repaintFooter);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, repaintFooter);
    connect(horizontalHeader(), &QHeaderView::geometriesChanged, this, repaintFooter);
    connect(own, &QScrollBar::valueChanged, this, repaintFooter);
}

void SpecificationGrid::addFooterTo(QBoxLayout *layout)
{
    const int at = layout->indexOf(this);
    layout->insertWidget(at + 1, m_footer);
    layout->insertWidget(at + 2, m_scrollBar);
}

void SpecificationGrid::setLinesModel(ReportLinesModel *model)
{
    m_model = model;
    setModel(model);
    for (int column = 0; column < ReportLinesModel::ColumnCount; ++column)
        horizontalHeader()->resizeSection(column, columnWidths[column]);
    setFillColumn(ReportLinesModel::Description);
    const auto repaintFooter = [this] { m_footer->update(); };
    // The total under Summa changes whenever lines are reset or edited.
    connect(model, &QAbstractItemModel::modelReset, this, repaintFooter);
    connect(model, &QAbstractItemModel::dataChanged, this, repaintFooter);
}

GridFooter::GridFooter(SpecificationGrid *grid)
    : QWidget(nullptr), m_grid(grid)
{
    setObjectName(QStringLiteral("DBGridEh1Footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // One grid row high plus 1 for the line drawn across its top.
    setFixedHeight(m_grid->verticalHeader()->defaultSectionSize() + 1);
}

QString GridFooter::text(int column) const
{
    const ReportLinesModel *model = m_grid->linesModel();
    if (!model)
        return {};
    if (column == ReportLinesModel::Cena)
        return QStringLiteral("Итого, евро");
    if (column == ReportLinesModel::Summa)
        return priceText(model->total());
    return {};
}

QRect GridFooter::cellRect(int column) const
{
    // Under the grid's cell: the grid and the footer share a parent.
    const QHeaderView *header = m_grid->horizontalHeader();
    // Grid x plus viewport offset, minus the footer's x, plus the section's scrolled position:
    // grid at 10, viewport at 1, footer at 10, section at 38 gives 39.
    const int left = m_grid->x() + m_grid->viewport()->x() - x() + header->sectionViewportPosition(column);
    return QRect(left, 0, header->sectionSize(column), height());
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), footerBackground);
    const QColor gridLine = m_grid->palette().color(QPalette::Mid);
    painter.setPen(gridLine);
    painter.drawLine(0, 0, width(), 0);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Columns scrolled out of the grid are out of the footer too.
    const int viewportLeft = m_grid->x() + m_grid->viewport()->x() - x();
    // Clipped to the viewport's span so nothing is drawn over the grid's frame either.
    painter.setClipRect(QRect(viewportLeft, 0, m_grid->viewport()->width(), height()));
    for (int column = 0; column < ReportLinesModel::ColumnCount; ++column) {
        if (m_grid->isColumnHidden(column))
            continue;
        const QRect cell = cellRect(column);
        painter.setPen(gridLine);
        // Every visible column gets its right grid line, even one with no text.
        painter.drawLine(cell.right(), 0, cell.right(), height());
        const QString shown = text(column);
        if (shown.isEmpty())
            continue;
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect inner = cell.adjusted(margin, 0, -margin - 1, 0);
        // Text too long for the cell is cut with an ellipsis.
        painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(shown, Qt::ElideRight, inner.width()));
    }
}

} // namespace kvartson
