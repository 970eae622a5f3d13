/*
 * A pass-through proxy that gives every cell of a row whose stock column holds zero the chosen
 * foreground colour, and every other row no foreground. All other roles, and every role while the
 * colour is invalid, come from the source unchanged.
 */
#include "catalogue/stockcolourmodel.h"

#include "catalogue/dataset.h"

namespace kvartson {

void StockColourModel::setOutOfStockColour(const QColor &colour)
{
    // A reset makes views read every row again, because a new colour can change the foreground of
    // any row.
    beginResetModel();
    m_colour = colour;
    endResetModel();
}

QVariant StockColourModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::ForegroundRole && m_colour.isValid() && index.isValid()) {
        const auto *rows = qobject_cast<const DatasetModel *>(sourceModel());
        const int stockColumn = rows ? rows->columnIndex(QStringLiteral("stock")) : -1;
        if (stockColumn >= 0) {
            const QVariant stock = rows->index(index.row(), stockColumn).data();
            // A null stock is not zero: only a stored 0 marks a row.
            if (!stock.isNull() && stock.toInt() == 0)
                return m_colour;
        }
        return QVariant();
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace kvartson
