#pragma once

#include "catalogue/reportlines.h"

namespace kvartson::Pricing {

// Money is rounded as an accountant rounds it: to the cent, half away from
// zero, on the decimal value the figure stands for rather than on the binary
// double nearest to it (55.00 less 7.5 % is 50.875 on paper and 50.88 here,
// although the double computed for it lies just below 50.875). The decimal
// value is the figure to 15 significant digits, which is all a double holds
// of a decimal. The one rule for prices and sums in the window, the builder,
// the command line and every export; the calculator keeps its own rounding.
double money(long double value);

// Prices are euro to the cent: a discounted price and every line sum are
// rounded to the cent, so that the total is the sum of the sums a reader sees.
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
// or none, and returns them as stored then. `known`, when given, are the
// lines as last read or written: where the lines are the connection's own
// (see ReportLines::linesAreOwn) they are not read again first. Throws
// CatalogueError.
QList<ReportLine> applyDiscount(ReportLines &lines, double percent, const QList<ReportLine> *known = nullptr);

} // namespace kvartson::Pricing
