#include "specification/report/reportfonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <deque>

namespace kvartson::report {

QString platformFamily(const QString &family)
{
    static const QStringList families = QFontDatabase::families();
    if (families.contains(family, Qt::CaseInsensitive))
        return family;
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0
        && families.contains(QLatin1String("Liberation Sans")))
        return QStringLiteral("Liberation Sans");
    if (family.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0
        && families.contains(QLatin1String("Liberation Serif")))
        return QStringLiteral("Liberation Serif");
    if (family.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0
        && families.contains(QLatin1String("Liberation Mono")))
        return QStringLiteral("Liberation Mono");
    return family;
}

namespace {

QFont newLayoutFont(const FontSpec &spec)
{
    QFont font(platformFamily(spec.family));
    font.setPixelSize(std::max(1, int(std::lround(spec.size * 25.4 / 72.0 * unitsPerMm))));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// A report has a handful of fonts over thousands of texts, and finding the
// family and its metrics costs more than breaking a text: each is made once
// per thread (fonts belong to the thread that made them).
struct CachedFont
{
    FontSpec spec;
    LayoutFont font;
    QFontMetricsF metrics;
    QHash<QString, double> widths;
};

CachedFont &cachedFont(const FontSpec &spec)
{
    // Entries stay where they are made: a caller may hold one while asking for another.
    thread_local std::deque<CachedFont> fonts;
    thread_local CachedFont *lastFound = nullptr;
    if (lastFound && lastFound->spec == spec)
        return *lastFound;
    for (CachedFont &cached : fonts)
        if (cached.spec == spec)
            return *(lastFound = &cached);
    QFont font = newLayoutFont(spec);
    const QFontMetricsF metrics(font);
    LayoutFont made{font, metrics.lineSpacing(), metrics.ascent(), metrics.averageCharWidth()};
    return *(lastFound = &fonts.emplace_back(CachedFont{spec, made, metrics, {}}));
}

} // namespace

LayoutFont layoutFontOf(const FontSpec &spec)
{
    return cachedFont(spec).font;
}

double textWidth(const FontSpec &spec, const QString &text)
{
    CachedFont &cached = cachedFont(spec);
    // Unbounded, a long session of reports would keep every number it ever showed.
    constexpr qsizetype kept = 20000;
    const auto found = cached.widths.constFind(text);
    if (found != cached.widths.constEnd())
        return *found;
    if (cached.widths.size() >= kept)
        cached.widths.clear();
    const double width = cached.metrics.horizontalAdvance(text);
    cached.widths.insert(text, width);
    return width;
}

QFont layoutFont(const FontSpec &spec)
{
    return layoutFontOf(spec).font;
}

double lineHeight(const FontSpec &spec)
{
    return layoutFontOf(spec).lineSpacing / unitsPerMm;
}

namespace {

// Whether a paragraph stands on one line at the width limit (units) without
// breaking it: what the line breaker would give, found by one measure. Texts
// with characters the breaker treats apart (tabs, forced line breaks, soft
// hyphens), and texts near the limit, go through the breaker; so do texts
// longer than the limit at the font's average character width, which a
// measure would mostly only confirm (a wrapped description, measured in
// vain, would be shaped once more).
bool visiblyFits(const QString &paragraph, const FontSpec &spec, double limit)
{
    constexpr double margin = 1; // a hundredth of a millimetre off the breaker's fixed-point rounding
    if (paragraph.size() * layoutFontOf(spec).averageCharWidth > limit)
        return false;
    for (const QChar c : paragraph)
        if (c.unicode() < 0x20 || c.unicode() == 0x00AD || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter)
            return false;
    return textWidth(spec, paragraph) <= limit - margin;
}

} // namespace

QStringList breakLines(const QString &text, const FontSpec &spec, double width)
{
    const QFont font = layoutFont(spec);
    const double limit = std::max(1.0, width * unitsPerMm);
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        if (visiblyFits(paragraph, spec, limit)) {
            lines << paragraph.trimmed();
            continue;
        }
        const qsizetype before = lines.size();
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(limit);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (lines.size() == before)
            lines << QString();
    }
    return lines;
}

} // namespace kvartson::report
