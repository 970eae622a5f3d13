#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace kvartson::report {

// Templates name their data only through this dataset and its seven fields,
// so a template made for the specification reads any list of such rows.
inline const QString datasetName = QStringLiteral("frxDBDataset2");

// One specification line as the report reads it: plain values, so the layout
// needs no catalogue and tests can feed it any lines.
struct ReportRow
{
    int n = 0;
    QString description;
    QString code;
    int kol = 0;
    double cena = 0;
    double summa = 0;
    double cenap = 0;
};

using ReportRows = std::vector<ReportRow>;

// The discount in percent that the lines carry: the simplest percent (fewest
// decimals) that gives every line with a list price its price to the cent;
// 0 when the lines are at list prices. Lines priced by different discounts
// carry the share their total lies below the list total, to 0.01 %.
double carriedDiscount(const ReportRows &rows);
// The lines' total at list prices: the sum of quantity x list price, each to the cent.
double listTotal(const ReportRows &rows);

// The dataset's fields in the order of the table.
QStringList fieldNames();
bool isField(const QString &name);
bool isNumericField(const QString &name);
// The field's value; an invalid QVariant for a name that is not a field.
QVariant fieldValue(const ReportRow &row, const QString &name);

} // namespace kvartson::report
