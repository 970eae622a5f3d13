/*
 * Reads the twelve outline figures from three INI tables under Data. Each table is opened in its
 * own block, so only one is open at a time. values() flattens the figures into an array in the
 * same order as the reads.
 */
#include "configurator/dimensionfigures.h"

#include "config_files/inifile.h"

#include <QDir>

namespace kvartson {

DimensionFigures DimensionFigures::read(const QString &workingDirectory, int motorDimId, int tankDimId)
{
    const QDir data(QDir(workingDirectory).filePath(QStringLiteral("Data")));
    const QString motor = QString::number(motorDimId);
    const QString tank = QString::number(tankDimId);
    // Key names join a letter with the tank's dimension key: for tank key 4, "w" becomes "w4" and
    // "v" becomes "v4".
    const auto withTank = [&tank](const char *letter) { return QLatin1String(letter) + tank; };

    DimensionFigures figures;
    {
        // Sections are the motor's dimension key written as a decimal number; motor key 12 reads
        // section "12".
        const IniFile table(data.filePath(QStringLiteral("Dimr.ini")));
        figures.rWidth = table.readInteger(motor, withTank("w"));
        // The motor height with feet does not vary with the tank, so its key name carries no tank
        // number.
        figures.rMotorHeight = table.readInteger(motor, QStringLiteral("wm"));
        figures.rLength = table.readInteger(motor, withTank("l"));
        figures.rTankHeight = table.readInteger(motor, withTank("v"));
    }
    {
        const IniFile table(data.filePath(QStringLiteral("Dims.ini")));
        figures.sA = table.readInteger(motor, withTank("a"));
        figures.sB = table.readInteger(motor, withTank("b"));
        figures.sC = table.readInteger(motor, withTank("c"));
        figures.sH = table.readInteger(motor, withTank("h"));
    }
    {
        const IniFile table(data.filePath(QStringLiteral("Dimw.ini")));
        // All three keys of this table, unlike those of the other two tables, are looked up
        // without the tank number.
        figures.wMotorHeight = table.readInteger(motor, QStringLiteral("wm"));
        figures.wLength = table.readInteger(motor, QStringLiteral("l"));
        figures.wWidth = table.readInteger(motor, QStringLiteral("w"));
        // The tank end without feet depends on the tank alone.
        figures.wTankHeight = table.readInteger(QStringLiteral("b"), withTank("v"));
    }
    return figures;
}

std::array<int, 12> DimensionFigures::values() const
{
    // Any change to this order changes what each position of the array means.
    return {rWidth, rMotorHeight, rLength, rTankHeight, sA, sB, sC, sH,
            wMotorHeight, wLength, wWidth, wTankHeight};
}

} // namespace kvartson
