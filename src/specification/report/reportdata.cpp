#include "specification/report/reportdata.h"

#include "specification/pricing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvartson::report {

double carriedDiscount(const ReportRows &rows)
{
    // The percents that give each line its price to the cent form an
    // interval; the lines carry one discount when the intervals meet.
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    bool any = false;
    for (const ReportRow &row : rows) {
        if (row.cenap == 0)
            continue;
        any = true;
        // cena = cenap x (100 - p) / 100 within half a cent either side.
        const double a = 100.0 * (1.0 - (row.cena + 0.005) / row.cenap);
        const double b = 100.0 * (1.0 - (row.cena - 0.005) / row.cenap);
        low = std::max(low, std::min(a, b) - 1e-9);
        high = std::min(high, std::max(a, b) + 1e-9);
    }
    if (!any)
        return 0.0;
    if (low <= high) {
        if (low <= 0 && high >= 0)
            return 0.0;
        for (int decimals = 0; decimals <= 6; ++decimals) {
            const double step = std::pow(10.0, -decimals);
            const double middle = std::round((low + high) / 2 / step) * step;
            for (double candidate : {middle, std::ceil(low / step) * step})
                if (candidate >= low && candidate <= high)
                    return std::round(candidate / step) * step;
        }
        return (low + high) / 2;
    }
    const double list = listTotal(rows);
    if (list == 0)
        return 0.0;
    double total = 0;
    for (const ReportRow &row : rows)
        total += row.summa;
    return std::round(10000.0 * (1.0 - Pricing::money(total) / list)) / 100.0;
}

double listTotal(const ReportRows &rows)
{
    long double total = 0;
    for (const ReportRow &row : rows)
        total += Pricing::lineSum(row.kol, row.cenap);
    return Pricing::money(total);
}

QStringList fieldNames()
{
    return {QStringLiteral("n"), QStringLiteral("description"), QStringLiteral("code"),
            QStringLiteral("kol"), QStringLiteral("cena"), QStringLiteral("summa"),
            QStringLiteral("cenap")};
}

bool isField(const QString &name)
{
    // Asked for every text of every line: the list is made once.
    static const QStringList names = fieldNames();
    return names.contains(name);
}

bool isNumericField(const QString &name)
{
    return isField(name) && name != QLatin1String("description") && name != QLatin1String("code");
}

QVariant fieldValue(const ReportRow &row, const QString &name)
{
    if (name == QLatin1String("n"))
        return row.n;
    if (name == QLatin1String("description"))
        return row.description;
    if (name == QLatin1String("code"))
        return row.code;
    if (name == QLatin1String("kol"))
        return row.kol;
    if (name == QLatin1String("cena"))
        return row.cena;
    if (name == QLatin1String("summa"))
        return row.summa;
    if (name == QLatin1String("cenap"))
        return row.cenap;
    return {};
}

} // namespace kvartson::report
