/*
 * Draws the pages of a PreparedReport one below another, with gap pixels before, between and after
 * them, and maps between pixels and pages for the preview. Each page's pixel size comes from its
 * paper size in millimetres, times the screen's pixels per millimetre, times the zoom. Changing
 * the report or the zoom resizes the widget to its new size hint, so the scroll area holding it
 * follows.
 */
#include "specification/report/reportpageview.h"

#include "specification/report/reportrender.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace kvartson::report {

ReportPageView::ReportPageView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x8a, 0x90, 0x98));
    setPalette(palette);
}

void ReportPageView::setReport(const PreparedReport *report)
{
    m_report = report;
    // A highlight is an item index into the old report, so it is dropped along with that report.
    m_highlightPage = -1;
    resize(sizeHint());
    updateGeometry();
    update();
}

void ReportPageView::setZoom(double zoom)
{
    m_zoom = zoom;
    resize(sizeHint());
    updateGeometry();
    update();
}

void ReportPageView::setHighlight(int page, size_t item)
{
    m_highlightPage = page;
    m_highlightItem = item;
    update();
}

double ReportPageView::screenPixelsPerMm() const
{
    return logicalDpiX() / 25.4;
}

QSize ReportPageView::pagePixels() const
{
    if (!m_report)
        return {};
    // Example: a 210 mm wide page at 96 dpi (about 3.78 pixels per mm) and zoom 1 gives
    // lround(793.7), which is 794 pixels.
    const QSizeF size = m_report->page.orientedSize() * screenPixelsPerMm() * m_zoom;
    return {int(std::lround(size.width())), int(std::lround(size.height()))};
}

int ReportPageView::pageTop(int page) const
{
    return gap + page * (pagePixels().height() + gap);
}

int ReportPageView::pageAt(int y) const
{
    if (!m_report || m_report->pages.empty())
        return 0;
    const int step = pagePixels().height() + gap;
    // Taking off half a gap puts a y in the gap above a page onto that page. The clamp maps points
    // before the first page or after the last page onto those pages.
    return std::clamp((y - gap / 2) / std::max(1, step), 0, int(m_report->pages.size()) - 1);
}

QSize ReportPageView::sizeHint() const
{
    if (!m_report)
        return {400, 300};
    const QSize page = pagePixels();
    return {page.width() + 2 * gap, gap + int(m_report->pages.size()) * (page.height() + gap)};
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    if (!m_report)
        return;
    QPainter painter(this);
    const QSize page = pagePixels();
    const int left = std::max(gap, (width() - page.width()) / 2);
    for (int i = 0; i < int(m_report->pages.size()); ++i) {
        const QRect rect(left, pageTop(i), page.width(), page.height());
        // The test rectangle is grown by 4 pixels to take in the shadow drawn 3 pixels lower
        // right. Pages outside the repainted area are skipped.
        if (!event->rect().intersects(rect.adjusted(0, 0, 4, 4)))
            continue;
        painter.fillRect(rect.translated(3, 3), QColor(0, 0, 0, 70));
        painter.fillRect(rect, Qt::white);
        std::set<size_t> highlighted;
        if (i == m_highlightPage)
            highlighted.insert(m_highlightItem);
        paintPage(painter, m_report->pages[size_t(i)], screenPixelsPerMm() * m_zoom, rect.topLeft(), highlighted);
    }
}

} // namespace kvartson::report
