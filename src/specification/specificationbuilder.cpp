/*
 * Builds the specification in two steps: collect lets SpecificationOrder fill the ordered items
 * and, through a scope guard, prices them into numbered lines; build then appends a saved quote's
 * lines and stores everything with ReportLines::replaceAll. A read failure is held back until the
 * lines made so far are stored, then rethrown.
 */
#include "specification/specificationbuilder.h"

#include "specification/pricing.h"

#include <QScopeGuard>

#include <exception>

namespace kvartson {

SpecificationBuilder::SpecificationBuilder(const QSqlDatabase &db)
    : m_db(db)
{
}

void SpecificationBuilder::collect(const Configuration &configuration, SpecificationBuild &into) const
{
    // Prices what the order made, also when a read fails half-way.
    const auto price = qScopeGuard([&into] {
        // Starts at the first ordered item without a line, so lines and ordered stay index-aligned
        // and item i becomes line number i + 1.
        for (qsizetype i = into.lines.size(); i < into.ordered.size(); ++i) {
            const OrderedLine &item = into.ordered[i];
            ReportLine line;
            line.n = int(i) + 1;
            line.description = item.description;
            line.code = item.code;
            line.kol = item.kol;
            line.cenap = item.euro;
            line.cena = item.euro;
            line.summa = Pricing::lineSum(item.kol, item.euro);
            into.lines << line;
        }
    });
    SpecificationOrder(m_db).collect(configuration, into);
}

SpecificationBuild SpecificationBuilder::build(const Configuration &configuration, const Quote *savedQuote) const
{
    SpecificationBuild result;
    std::exception_ptr failure;
    // Catches everything so the store below runs on failure too.
    try {
        collect(configuration, result);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && savedQuote) {
        for (const Quote::Line &saved : savedQuote->lines) {
            // A quantity of 0 or less is reported in leftOut and gets no line or number.
            if (saved.quantity < 1) {
                result.leftOut.append({QStringLiteral("Строка спецификации"),
                                       QStringLiteral("«%1»: количество %2").arg(saved.description).arg(saved.quantity)});
                continue;
            }
            ReportLine line;
            line.n = int(result.lines.size()) + 1;
            line.description = saved.description;
            line.code = saved.code;
            line.kol = saved.quantity;
            line.cenap = saved.listPrice;
            line.cena = saved.listPrice;
            line.summa = Pricing::lineSum(line.kol, line.cena);
            line.handmade = true;
            result.lines << line;
        }
    }
    ReportLines(m_db).replaceAll(result.lines);
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

} // namespace kvartson
