#pragma once

#include <QSqlDatabase>

// Grows a catalogue that holds the demo's rows into a large one, the size of a
// big manufacturer's catalogue, for measuring the program's speed: motors,
// pumps, central plates, tanks, filler caps, couplings, throttles, remote
// controls, subplates and directional valves get `rows` rows each, spread over
// a few dozen motor types, pump groups and tank types. The first type or group
// of each table (the one the program opens on) holds most of them; the others
// hold a few dozen each. Every new row copies a demo row of its group (so the
// dimension keys, filler-cap groups and valve makers it names exist) under a
// code and description of its own, with its own price and a mixed stock flag.
// The same rows come out on every run.
void growCatalogue(QSqlDatabase db, int rows);
