#pragma once

#include "catalogue/reportlines.h"

namespace kvartson::Pricing {

// Prices are euro to the cent: a discounted price and every line sum are
// rounded to two places (ties to even), so that the total is the sum of the
// sums a reader sees.
double lineSum(int kol, double cena);

// The line priced from its list price: with a positive percent
// cena = cenap x (100 - percent) / 100 to the cent, otherwise cena = cenap;
// summa = kol x cena.
ReportLine discounted(ReportLine line, double percent);

} // namespace kvartson::Pricing
