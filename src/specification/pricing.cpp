#include "specification/pricing.h"

#include "common/numbers.h"

namespace kvartson::Pricing {

double lineSum(int kol, double cena)
{
    return Numbers::twoPlaces(static_cast<long double>(kol) * cena);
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

} // namespace kvartson::Pricing
