#include "specification/report/reportfonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>
#include <utility>
#include <vector>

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

} // namespace

LayoutFont layoutFontOf(const FontSpec &spec)
{
    // A report has a handful of fonts over thousands of texts, and finding
    // the family and its metrics costs more than breaking a text: each is
    // made once per thread (fonts belong to the thread that made them).
    thread_local std::vector<std::pair<FontSpec, LayoutFont>> fonts;
    thread_local size_t lastFound = 0;
    if (lastFound < fonts.size() && fonts[lastFound].first == spec)
        return fonts[lastFound].second;
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].first == spec) {
            lastFound = i;
            return fonts[i].second;
        }
    LayoutFont made;
    made.font = newLayoutFont(spec);
    const QFontMetricsF metrics(made.font);
    made.lineSpacing = metrics.lineSpacing();
    made.ascent = metrics.ascent();
    lastFound = fonts.size();
    fonts.emplace_back(spec, made);
    return made;
}

QFont layoutFont(const FontSpec &spec)
{
    return layoutFontOf(spec).font;
}

double lineHeight(const FontSpec &spec)
{
    return layoutFontOf(spec).lineSpacing / unitsPerMm;
}

QStringList breakLines(const QString &text, const FontSpec &spec, double width)
{
    const QFont font = layoutFont(spec);
    const double limit = std::max(1.0, width * unitsPerMm);
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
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
