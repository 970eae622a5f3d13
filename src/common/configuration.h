#pragma once

#include <QList>
#include <QString>

namespace kvartson {

// The unit chosen on the "Конфигуратор" page as a plain value: which catalogue
// row each list holds, which box is checked, and the plate and valve rows
// with their quantities. The page produces it and applies it (running its
// rules as a user's own choices would), the configuration files are written
// from it and read into it, and the specification builder turns it into
// lines. None of them needs a widget or a query to understand it.
//
// A key is the catalogue `id` of the chosen row; 0 means that the list shows
// no choice, whether it is empty or shows typed text that matches no row.
// A key read from a file may match no catalogue row; whoever applies it
// treats it as no choice.
struct Configuration
{
    // A box of the accessories group with the list it switches on.
    struct Accessory
    {
        bool checked = false;
        int key = 0;
        friend bool operator==(const Accessory &, const Accessory &) = default;
    };

    // One row of the subplate list (`userplate`).
    struct PlateRow
    {
        int id = 0;        // `subplateall` id
        int quantity = 0;  // `kol`; an empty quantity is 0
        friend bool operator==(const PlateRow &, const PlateRow &) = default;
    };

    // One row of the directional-valve list (`uservalve`).
    struct ValveRow
    {
        int id = 0;        // `valveall` id
        int quantity = 0;  // `kol`; an empty quantity is 0
        QString voltage;   // `volt`: the voltage text as the valve dialog shows it
        friend bool operator==(const ValveRow &, const ValveRow &) = default;
    };

    // Drive group.
    int motorType = 0;         // `motortype` id, list "Питание"
    int motor = 0;             // `motor` id
    int starter = 0;           // `starter` id
    int pumpGroup = 0;         // `pumptype` id
    int pump = 0;              // `pump` id
    bool unloading = false;    // "С разгрузкой"
    int reliefValve = 0;       // `poppet` id; 0 whenever unloading is off
    int coil = 0;              // `coil` id; 0 whenever unloading is off or no relief valve is chosen

    // Follow from the choices above (the central plate and the A01 plate
    // shown on the page); the builder reads them, files do not store them
    // and applying ignores them.
    int centralPlate = 0;      // `block` id shown in the central-plate field
    int firstPlate = 0;        // `a1plate` id shown in the first-plate field

    // Tank, suction filter and coupling.
    int tankType = 0;          // `tanktype` id
    int tank = 0;              // `tank` id
    bool suctionFilter = false;  // "Всасывающий фильтр"
    int coupling = 0;          // `coupling` id

    // Accessories.
    Accessory throttle;        // "Дроссель", `flow` id
    bool feet = false;         // "Лапы"
    Accessory fillerCap;       // "Заливная горловина", `gorl` id
    Accessory gauge;           // "Манометр", `manometr` id
    Accessory remoteControl;   // "Пульт выносной", `control` id

    // Valves and plates.
    bool valvesAndPlates = false;  // "Распределители и плиты"
    QList<PlateRow> plates;        // in list order
    QList<ValveRow> valves;        // in list order

    // A list showing a choice that gives no line: typed text that matches no
    // catalogue row, or a row that another choice rules out. Its key is 0,
    // and the builder tells the user that it was left out. Files neither
    // store nor read it; applying ignores it.
    struct UnmatchedList
    {
        QString list;    // the list's caption on the page, "Электродвигатель"
        QString text;    // what it shows
        QString reason;  // why it gives no line; empty: its text matches no row
        friend bool operator==(const UnmatchedList &, const UnmatchedList &) = default;
    };
    QList<UnmatchedList> unmatched;

    friend bool operator==(const Configuration &, const Configuration &) = default;
};

} // namespace kvartson
