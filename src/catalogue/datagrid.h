#pragma once

#include <QTableView>

namespace kvartson {

// What every data grid of the program shares, so that a mend reaches them
// all: one column (the description, as a rule) takes the grid's free width,
// keeping its given width as a minimum, and a cell whose text does not fit
// ends with an ellipsis and shows the whole text in its tooltip.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);

    // The model column that takes the free width; -1 for none. Its minimum
    // is the one given, else its width now; the width the user drags it to
    // becomes its minimum.
    void setFillColumn(int column, int minimum = -1);
    int fillColumn() const { return m_fillColumn; }

    // Whether the cell's text is cut in its cell.
    bool isCut(const QModelIndex &index) const;
    // The cell's text as the grid shows it (and its tooltip, when cut).
    QString shownText(const QModelIndex &index) const;

    void setModel(QAbstractItemModel *model) override;

protected:
    bool viewportEvent(QEvent *event) override;

private:
    void fitFillColumn();
    void onSectionResized(int logical, int oldSize, int newSize);

    int m_fillColumn = -1;
    int m_fillMinimum = 0;
    bool m_fitting = false;
};

} // namespace kvartson
