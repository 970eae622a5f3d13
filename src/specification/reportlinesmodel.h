#pragma once

#include "catalogue/reportlines.h"

#include <QAbstractTableModel>
#include <QList>
#include <QLocale>

namespace kvartson {

// A price as the specification shows it: two decimals with the locale's
// separator and no group separators ("0.00").
QString priceText(double value, const QLocale &locale = QLocale());

// The specification lines as the grid shows them: n, description, code, kol,
// cena ("0.00"), summa ("0.00 " with its trailing blank); every cell of a line
// whose cena is 0 in red. Read-only: lines change through ReportLines and come
// back with setLines(), which redraws the grid once.
class ReportLinesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { N, Description, Code, Kol, Cena, Summa, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setLines(const QList<ReportLine> &lines);
    const QList<ReportLine> &lines() const { return m_lines; }
    // Sum of summa over all lines, as the footer shows it.
    double total() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ReportLine> m_lines;
};

} // namespace kvartson
