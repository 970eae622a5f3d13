/*
 * Keeps one chosen column filling the viewport's free width, and shows the whole text of an elided
 * cell in a tooltip. fitFillColumn recomputes that column's width from the other visible sections
 * whenever a section is resized, the section count changes, the model resets or the viewport is
 * resized; m_fitting keeps its own resizeSection from running it again through sectionResized.
 * isCut rebuilds the style option a cell is painted with and measures its text against the style's
 * text rectangle, and viewportEvent uses it for tooltip events on cells that have no tooltip of
 * their own.
 */
#include "catalogue/datagrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace kvartson {

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
{
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &DataGrid::onSectionResized);
    connect(horizontalHeader(), &QHeaderView::sectionCountChanged, this, &DataGrid::fitFillColumn);
}

void DataGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    // A reset can change the columns, so the fill column is fitted again after it.
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::fitFillColumn);
    fitFillColumn();
}

void DataGrid::setFillColumn(int column, int minimum)
{
    m_fillColumn = column;
    // Example: minimum -1 with column 3 now 120 px wide gives a minimum of 120; column -1 gives 0.
    m_fillMinimum = minimum >= 0 ? minimum : column >= 0 ? horizontalHeader()->sectionSize(column) : 0;
    fitFillColumn();
}

void DataGrid::onSectionResized(int logical, int, int newSize)
{
    if (m_fitting)
        return;
    // A drag of the fill column makes its new width the minimum, so refitting never narrows it
    // below that.
    if (logical == m_fillColumn)
        m_fillMinimum = newSize;
    fitFillColumn();
}

void DataGrid::fitFillColumn()
{
    QHeaderView *header = horizontalHeader();
    if (m_fitting || m_fillColumn < 0 || m_fillColumn >= header->count() || header->isSectionHidden(m_fillColumn))
        return;
    int others = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (section != m_fillColumn && !header->isSectionHidden(section))
            others += header->sectionSize(section);
    }
    // Example: viewport 800, other visible sections 500, minimum 200 gives 300; with 700 in the
    // others it stays at 200 and the grid scrolls sideways.
    const int width = qMax(m_fillMinimum, viewport()->width() - others);
    if (header->sectionSize(m_fillColumn) == width)
        return;
    m_fitting = true;
    header->resizeSection(m_fillColumn, width);
    m_fitting = false;
}

QString DataGrid::shownText(const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    if (!value.isValid())
        return QString();
    const auto *delegate = qobject_cast<const QStyledItemDelegate *>(itemDelegateForIndex(index));
    // The delegate's displayText gives the text as painted, with locale formatting, so the measure
    // and the tooltip match the cell.
    return delegate ? delegate->displayText(value, locale()) : value.toString();
}

bool DataGrid::isCut(const QModelIndex &index) const
{
    if (!index.isValid() || !index.data(Qt::DisplayRole).isValid())
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.index = index;
    option.text = shownText(index);
    option.features |= QStyleOptionViewItem::HasDisplay;
    // A model font changes the text's width, so the metrics are rebuilt from it.
    if (const QVariant font = index.data(Qt::FontRole); font.isValid()) {
        option.font = qvariant_cast<QFont>(font).resolve(option.font);
        option.fontMetrics = QFontMetrics(option.font);
    }
    if (index.data(Qt::CheckStateRole).isValid())
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
    if (index.data(Qt::DecorationRole).isValid())
        option.features |= QStyleOptionViewItem::HasDecoration;
    const QRect textArea = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    // A focus-frame margin plus one pixel is taken off each side of the text rectangle before
    // comparing widths.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return option.fontMetrics.horizontalAdvance(option.text) > textArea.width() - 2 * margin;
}

bool DataGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        // A cell whose model gives a tooltip is left to the base class.
        if (index.isValid() && index.data(Qt::ToolTipRole).isNull()) {
            if (isCut(index))
                QToolTip::showText(help->globalPos(), shownText(index), viewport(),
                                   visualRect(index));
            else
                QToolTip::hideText();
            // Handled either way, so the base class shows no other tooltip for this cell.
            return true;
        }
    }
    const bool handled = QTableView::viewportEvent(event);
    // The viewport narrows when a vertical scroll bar appears.
    if (event->type() == QEvent::Resize)
        fitFillColumn();
    return handled;
}

} // namespace kvartson
