#pragma once

#include "specification/report/reportlayout.h"

#include <QWidget>

#include <set>

namespace kvartson::report {

// The pages of a prepared report one below the other, as they will be printed,
// at a zoom where 1 is the paper's real size on the screen.
class ReportPageView : public QWidget
{
    Q_OBJECT

public:
    explicit ReportPageView(QWidget *parent = nullptr);

    void setReport(const PreparedReport *report);
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Marks one text of one page, as found by the search; page -1 clears.
    void setHighlight(int page, size_t item);
    int highlightedPage() const { return m_highlightPage; }
    size_t highlightedItem() const { return m_highlightItem; }

    // Pixels per millimetre at zoom 1 on this screen.
    double screenPixelsPerMm() const;
    int pageTop(int page) const;
    int pageAt(int y) const;
    QSize pagePixels() const;
    QSize sizeHint() const override;

    static constexpr int gap = 16;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const PreparedReport *m_report = nullptr;
    double m_zoom = 1.0;
    int m_highlightPage = -1;
    size_t m_highlightItem = 0;
};

} // namespace kvartson::report
