/*
 * Presents the specification lines as a read-only, flat table model: setLines swaps the whole list
 * under a model reset, and data() formats each line's fields per column, prices going through
 * priceText. total() sums the summa fields for the footer, and headerData gives the column
 * captions.
 */
#include "specification/reportlinesmodel.h"

#include "specification/pricing.h"

#include <QBrush>
#include <QColor>

namespace kvartson {

QString priceText(double value, const QLocale &locale)
{
    // A copy, so the caller's locale keeps its group separator; 1234.5 becomes "1234.50" in an
    // English locale and "1234,50" in a Russian one.
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(Pricing::money(value), 'f', 2);
    // A tiny negative value rounds to zero: "0,00", never "-0,00".
    const QString zero = plain.toString(0.0, 'f', 2);
    // Compared as text, so any value that formats as the negative sign followed by the zero text
    // is caught.
    if (text == plain.negativeSign() + zero)
        text = zero;
    return text;
}

void ReportLinesModel::setLines(const QList<ReportLine> &lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

double ReportLinesModel::total() const
{
    double sum = 0.0;
    for (const ReportLine &line : m_lines)
        sum += line.summa;
    // Rounded through Pricing::money once, after adding, not line by line.
    return Pricing::money(sum);
}

int ReportLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int ReportLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReportLinesModel::data(const QModelIndex &index, int role) const
{
    // The row check keeps a stale index from reading past the list.
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const ReportLine &line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case N: return QString::number(line.n);
        case Description: return line.description;
        case Code: return line.code;
        case Kol: return QString::number(line.kol);
        case Cena: return priceText(line.cena);
        case Summa: return priceText(line.summa) + QLatin1Char(' ');
        }
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == Description || index.column() == Code)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Exact comparison: only a cena of exactly 0 paints every column of its line red.
        if (line.cena == 0.0)
            return QBrush(Qt::red);
        break;
    default:
        break;
    }
    return {};
}

QVariant ReportLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case N: return QStringLiteral("№");
    case Description: return QStringLiteral("Описание");
    case Code: return QStringLiteral("Код");
    case Kol: return QStringLiteral("К-во");
    case Cena: return QStringLiteral("Цена, евро");
    case Summa: return QStringLiteral("Сумма, евро");
    }
    return {};
}

} // namespace kvartson
