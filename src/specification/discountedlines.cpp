#include "specification/pricing.h"

// Apart from the money rules themselves, which the report readers use
// without the catalogue layer.
namespace kvartson::Pricing {

void applyDiscount(ReportLines &lines, double percent)
{
    QList<ReportLine> all = lines.all();
    for (ReportLine &line : all)
        line = discounted(line, percent);
    lines.updatePrices(all);
}

} // namespace kvartson::Pricing
