#pragma once

#include <QList>
#include <QString>

namespace kvartson {

// What the user made of a specification beyond what a build gives: the
// discount in force and the lines added through the line dialog. A
// configuration file carries it beside the configuration, so that a file
// opened again gives back the same quote; the first build after the opening
// appends the lines after the built ones and puts the discount in force.
struct Quote
{
    // A line added through the line dialog, at its list price.
    struct Line
    {
        QString description;
        QString code;
        int quantity = 1;
        double listPrice = 0.0; // euro, before the discount
        friend bool operator==(const Line &, const Line &) = default;
    };

    double discount = 0.0; // percent
    QList<Line> lines;

    friend bool operator==(const Quote &, const Quote &) = default;
};

} // namespace kvartson
