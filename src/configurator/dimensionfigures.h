#pragma once

#include <QString>

#include <array>

namespace kvartson {

// The twelve overall dimensions shown on the three outline drawings. They are
// not computed: the dimension tables Data/Dimr.ini, Dims.ini and Dimw.ini
// below the working directory hold them by the motor's dimension key (the
// section) and the tank's (part of the key name). Whatever is missing or not
// an integer reads as 0, so a half-filled catalogue still shows its drawings.
struct DimensionFigures
{
    // Horizontal unit (Dimr.ini), heights with feet.
    int rWidth = 0;
    int rMotorHeight = 0;
    int rLength = 0;
    int rTankHeight = 0;
    // Vertical unit (Dims.ini).
    int sA = 0;
    int sB = 0;
    int sC = 0;
    int sH = 0;
    // Unit without tank (Dimw.ini); the motor height and the tank height from
    // section b are also the horizontal unit's heights without feet.
    int wMotorHeight = 0;
    int wLength = 0;
    int wWidth = 0;
    int wTankHeight = 0;

    // Opens the three tables afresh and reads the figures in their fixed
    // order: Dimr.ini, then Dims.ini, then Dimw.ini.
    static DimensionFigures read(const QString &workingDirectory, int motorDimId, int tankDimId);

    // The two end heights of the horizontal unit follow the feet choice.
    int motorEndHeight(bool feet) const { return feet ? rMotorHeight : wMotorHeight; }
    int tankEndHeight(bool feet) const { return feet ? rTankHeight : wTankHeight; }

    // In the order of the tables, for comparing and storing.
    std::array<int, 12> values() const;

    bool operator==(const DimensionFigures &) const = default;
};

} // namespace kvartson

namespace kvartson {

// The three outline drawings; the tank type decides which one is seen.
enum class OutlineDrawing { Horizontal, Vertical, WithoutTank };

// Tank type 5 is a unit without tank, 3 a vertical tank; every other type,
// and no type at all, a horizontal tank beside motor and pump.
constexpr OutlineDrawing drawingForTankType(int typeKey)
{
    switch (typeKey) {
    case 5:
        return OutlineDrawing::WithoutTank;
    case 3:
        return OutlineDrawing::Vertical;
    default:
        return OutlineDrawing::Horizontal;
    }
}

} // namespace kvartson
