#pragma once

#include "catalogue/reportlines.h"

namespace kvartson::Pricing {

// Prices are euro to the cent: a discounted price and every line sum are
// rounded to two places (ties to even), so that the total is the sum of the
// sums a reader sees.
double lineSum(int kol, double cena);

// The discount in percent that a text of the discount field means: 0 for an
// empty text, otherwise the text read as a locale number. Throws UserError
// for a text that is not a number and for a discount above 100.
double discountOf(const QString &text);

// The line priced from its list price: with a positive percent
// cena = cenap x (100 - percent) / 100 to the cent, otherwise cena = cenap;
// summa = kol x cena.
ReportLine discounted(ReportLine line, double percent);

// Prices every stored line from its list price with the discount, all lines
// or none. Throws CatalogueError.
void applyDiscount(ReportLines &lines, double percent);

} // namespace kvartson::Pricing
