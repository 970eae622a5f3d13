#pragma once

#include "catalogue/reportlines.h"
#include "catalogue/specificationorder.h"
#include "common/configuration.h"
#include "common/quote.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace kvartson {

// What a build made of a configuration: the ordered lines priced.
struct SpecificationBuild : LineOrder
{
    QList<ReportLine> lines;      // numbered 1..N, cena = cenap, summa = kol x cena

    int nextLineNumber() const { return int(lines.size()) + 1; }
};

// Turns a configuration, with the catalogue, into the priced lines of the
// specification in the fixed order of SpecificationOrder. Needs no widget.
class SpecificationBuilder
{
public:
    explicit SpecificationBuilder(const QSqlDatabase &db);

    // The lines the configuration gives, without storing them. A failing
    // read throws; `into` then holds the lines made before it.
    void collect(const Configuration &configuration, SpecificationBuild &into) const;

    // Replaces the lines of report with the configuration's lines in one
    // transaction, followed by the hand-made lines of a saved quote (marked
    // handmade; one whose quantity is below 1 is left out and named). When a
    // read or a write fails, the lines before it stay in report and the
    // failure is thrown.
    SpecificationBuild build(const Configuration &configuration, const Quote *savedQuote = nullptr) const;

    static int gaugeKindFor(int tankType) { return SpecificationOrder::gaugeKindFor(tankType); }
    static QString gaugeListFilterOfKind(int kind) { return SpecificationOrder::gaugeListFilterOfKind(kind); }

private:
    QSqlDatabase m_db;
};

} // namespace kvartson
