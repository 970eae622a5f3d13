#pragma once

#include "common/configuration.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kvartson {

// A symbol of the diagram: what it stands for, the code and figure written
// beside it, and the number of its line in the specification.
struct CircuitElement
{
    enum class Kind {
        Motor, Coupling, Pump, Tank, SuctionFilter, FillerCap, ReturnPipe, CentralPlate, ReliefValve,
        Coil, Throttle, Gauge, InletPlate, Subplate, Valve, EndPlate
    };
    enum class Actuation { None, Lever, Solenoid };

    Kind kind = Kind::Motor;
    QString code;      // the catalogue's order code
    QString note;      // the figure beside the symbol: "7,5 кВт", "8 см³/об", "40 л"
    int line = 0;      // its line of the specification; 0 when it has none

    // Valve stations.
    int station = 0;                       // 1, 2, ... along the stack
    QString scheme;                        // the scheme code (`spoold`)
    Actuation actuation = Actuation::None; // also the relief valve's unloading solenoid
    QString voltage;                       // the solenoids' voltage text

    friend bool operator==(const CircuitElement &, const CircuitElement &) = default;
};

// A line between two symbols' ports (indexes into CircuitModel::elements).
struct CircuitConnection
{
    int from = 0;
    QString fromPort;
    int to = 0;
    QString toPort;
    friend bool operator==(const CircuitConnection &, const CircuitConnection &) = default;
};

// A valve symbol of the symbol set (see docs/circuit-symbols.md).
struct CircuitSymbol
{
    QByteArray svg;
    bool leftPosition = true;   // position a is drawn
    bool rightPosition = true;  // position b is drawn
};

// What the title block says.
struct CircuitTitle
{
    QString fileName;            // the configuration's file, empty when unsaved
    QDate date;
    QStringList companyHeader;   // the report template's company lines
};

// The unit's hydraulic circuit: its symbols in stack order (power section,
// then the stations and sandwich plates as they sit on the stack, then the end
// plate) and the lines between their ports. A plain value, built without any
// widget and without writing anything, so that the window, the report and the
// command line all draw the same diagram from it.
struct CircuitModel
{
    QList<CircuitElement> elements;
    QList<CircuitConnection> connections;
    QHash<QString, CircuitSymbol> symbols;  // by scheme code, those the set has
    QStringList missingSymbols;             // scheme codes drawn generically, once each
    CircuitTitle title;

    int indexOf(CircuitElement::Kind kind) const;
    const CircuitElement *find(CircuitElement::Kind kind) const;
    int count(CircuitElement::Kind kind) const;
};

// Where the symbol set lies below a working directory.
QString circuitSymbolFolder(const QString &workingDirectory); // "<dir>/Images/circuit"

// Reads a valve symbol; false when the file is missing or not an SVG.
bool readCircuitSymbol(const QString &path, CircuitSymbol &symbol);

// Builds the diagram of a configuration from the catalogue, numbering the
// symbols in the order of the specification. Throws CatalogueError when a read
// fails.
CircuitModel buildCircuit(const QSqlDatabase &db, const Configuration &configuration,
                          const QString &symbolFolder, const CircuitTitle &title);

} // namespace kvartson
