#pragma once

#include "catalogue/datagrid.h"

class QBoxLayout;
class QScrollBar;

namespace kvartson {

class ReportLinesModel;
class GridFooter;

// The specification window's grid: read-only, whole rows selected, columns
// the user may resize and move, and one footer row under the table that holds
// "Итого, евро" under cena and the total of summa under summa. The footer and
// the horizontal scroll bar below it are widgets of their own that the window
// places right under the grid (addFooterTo), so that the footer stays between
// the rows and the scroll bar. The description takes the free width; cut texts
// show whole in their tooltips (DataGrid).
class SpecificationGrid : public DataGrid
{
    Q_OBJECT

public:
    explicit SpecificationGrid(QWidget *parent = nullptr);

    void setLinesModel(ReportLinesModel *model);
    ReportLinesModel *linesModel() const { return m_model; }
    GridFooter *footer() const { return m_footer; }
    QScrollBar *footerScrollBar() const { return m_scrollBar; }
    // Puts the footer and the scroll bar into the layout, after the grid.
    void addFooterTo(QBoxLayout *layout);

private:
    ReportLinesModel *m_model = nullptr;
    GridFooter *m_footer = nullptr;
    QScrollBar *m_scrollBar = nullptr;
};

// The footer row: cells under the grid's columns, following them when they
// are resized, moved or scrolled.
class GridFooter : public QWidget
{
    Q_OBJECT

public:
    explicit GridFooter(SpecificationGrid *grid);

    // The text shown under a column of the model ("" for none).
    QString text(int column) const;
    // Where the cell under a column is, in the footer's coordinates.
    QRect cellRect(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SpecificationGrid *m_grid;
};

} // namespace kvartson
