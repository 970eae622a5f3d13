#pragma once

#include "specification/report/reporttemplate.h"

#include <QFont>
#include <QStringList>

namespace kvartson::report {

// The layout measures and every output draws text in one unit, a hundredth of
// a millimetre, with a font of a pixel size in that unit and no hinting, so the
// line breaks found once hold on the screen, the printer and in every file.
inline constexpr double unitsPerMm = 100.0;

// Inner distance between a text object's frame and its text, millimetres.
inline constexpr double paddingX = 1.0;
inline constexpr double paddingY = 0.4;

// The platform's font for a template font: Liberation Sans where Arial is
// asked for and missing, as on every machine without Microsoft's fonts.
QString platformFamily(const QString &family);
QFont layoutFont(const FontSpec &spec);
// The layout font with the metrics every output places its lines by (units).
struct LayoutFont
{
    QFont font;
    double lineSpacing = 0;
    double ascent = 0;
    double averageCharWidth = 0;
};
LayoutFont layoutFontOf(const FontSpec &spec);
// The advance of a one-line text in the layout font (units): the same figure
// QFontMetricsF gives, remembered, as a report repeats its codes, quantities
// and prices many times over.
double textWidth(const FontSpec &spec, const QString &text);
double lineHeight(const FontSpec &spec); // millimetres
// Breaks a text into lines no wider than width millimetres: at blanks where it
// can, inside a word only when the word alone is wider.
QStringList breakLines(const QString &text, const FontSpec &spec, double width);

} // namespace kvartson::report
