#include "specification/pricing.h"

// Apart from the money rules themselves, which the report readers use
// without the catalogue layer.
namespace kvartson::Pricing {

QList<ReportLine> applyDiscount(ReportLines &lines, double percent, const QList<ReportLine> *known)
{
    QList<ReportLine> all = known && lines.linesAreOwn() ? *known : lines.all();
    for (ReportLine &line : all)
        line = discounted(line, percent);
    return lines.updatePrices(all);
}

} // namespace kvartson::Pricing
