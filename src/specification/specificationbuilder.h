#pragma once

#include "catalogue/reportlines.h"
#include "common/configuration.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace kvartson {

// What a build made of a configuration.
struct SpecificationBuild
{
    // A list or row that gave no line although something was chosen, and why.
    struct LeftOut
    {
        QString list;
        QString reason;
        friend bool operator==(const LeftOut &, const LeftOut &) = default;
    };

    QList<ReportLine> lines;      // numbered 1..N, cena = cenap, summa = kol x cena
    // The gauge kind the gauge list offers after the build ("id_type=1" or
    // "id_type=4"), empty when the build did not look at the gauge.
    QString gaugeFilter;
    // Whether the chosen gauge is among the rows of gaugeFilter; when not,
    // the gauge list shows no choice after the build.
    bool gaugeKept = true;
    // The last accessory kind the build walked ("id_type=2", "id_type=0",
    // "id_type=3"), empty when none.
    QString adapterFilter;
    QList<LeftOut> leftOut;

    int nextLineNumber() const { return int(lines.size()) + 1; }
    // One message naming every left-out list with its reason; empty when none.
    QString leftOutMessage() const;
};

// Turns a configuration, with the catalogue, into the priced lines of the
// specification in their fixed order: motor, starter and its cable, pump,
// central plate, relief valve, coil and its socket, tank, suction filter with
// its tube and accessories, coupling, A01 plate, plates, valves, throttle,
// feet, return pipe, filler cap, gauge with its accessories, subplate
// accessories, remote control. Needs no widget.
class SpecificationBuilder
{
public:
    explicit SpecificationBuilder(const QSqlDatabase &db);

    // The lines the configuration gives, without storing them. A failing
    // read throws; `into` then holds the lines made before it.
    void collect(const Configuration &configuration, SpecificationBuild &into) const;

    // Replaces the lines of report with the configuration's lines in one
    // transaction. When a read or a write fails, the lines before it stay in
    // report and the failure is thrown.
    SpecificationBuild build(const Configuration &configuration) const;

    // The gauge kind the gauge list offers for a tank type.
    static int gaugeKindFor(int tankType);
    // The filter that offers the gauges of a kind, for the kinds the gauge
    // list offers (plain and level gauges); empty for any other kind.
    static QString gaugeListFilterOfKind(int kind);

private:
    QSqlDatabase m_db;
};

} // namespace kvartson
