#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kvartson {

// The catalogue reads of the circuit diagram beyond the specification's
// lines: the figures written beside the symbols and each valve's scheme
// code. Every read is by key with bound values, each statement prepared once
// per source. Failures throw CatalogueError with the driver's text.
class CircuitSource
{
public:
    explicit CircuitSource(const QSqlDatabase &db);

    std::optional<double> motorPower(int motorId) const;       // kW
    std::optional<double> pumpDisplacement(int pumpId) const;  // cm³ per turn
    std::optional<int> tankVolume(int tankId) const;           // litres
    // The coil's voltage as the valve dialog names it ("24 В DC"), or its
    // number of volts when the voltage table has no text for it.
    QString coilVoltage(int coilId) const;
    QString valveScheme(int valveId) const;                    // spoold
    // The voltage texts that mean a hand lever (`v_volt` rows with volt 0).
    QStringList leverVoltages() const;

private:
    QVariant value(const QString &statement, const QVariant &key) const;

    QSqlDatabase m_db;
    mutable QHash<QString, QSqlQuery> m_statements;
};

} // namespace kvartson
