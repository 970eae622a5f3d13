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

SpecificationBuild SpecificationBuilder::build(const Configuration &configuration) const
{
    SpecificationBuild result;
    std::exception_ptr failure;
    try {
        collect(configuration, result);
    } catch (...) {
        failure = std::current_exception();
    }
    ReportLines(m_db).replaceAll(result.lines);
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

} // namespace kvartson
