#include "specification/pricing.h"

#include "common/numbers.h"
#include "common/usererror.h"

namespace kvartson::Pricing {

double lineSum(int kol, double cena)
{
    return Numbers::twoPlaces(static_cast<long double>(kol) * cena);
}

double discountOf(const QString &text)
{
    if (text.isEmpty())
        return 0.0;
    const double percent = Numbers::read(text);
    // More than everything off would turn prices and sums negative.
    if (percent > 100.0)
        throw UserError(QStringLiteral("Скидка не может быть больше 100 %"));
    return percent;
}

ReportLine discounted(ReportLine line, double percent)
{
    if (percent > 0.0)
        line.cena = Numbers::twoPlaces(static_cast<long double>(line.cenap) * ((100.0L - percent) / 100.0L));
    else
        line.cena = line.cenap;
    line.summa = lineSum(line.kol, line.cena);
    return line;
}

void applyDiscount(ReportLines &lines, double percent)
{
    QList<ReportLine> all = lines.all();
    for (ReportLine &line : all)
        line = discounted(line, percent);
    lines.updatePrices(all);
}

} // namespace kvartson::Pricing
