#pragma once

#include "specification/report/reportdata.h"
#include "specification/report/reporttemplate.h"

#include <QByteArray>
#include <QDate>
#include <QRectF>
#include <QStringList>

#include <optional>
#include <vector>

namespace kvartson::report {

// A text placed on a page, already broken into lines: what every output draws.
struct LaidText
{
    QRectF rect; // millimetres from the page's top left corner
    QStringList lines;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    Frame frame;
    QColor fill;
    QColor colour = Qt::black;
    std::optional<double> number; // the value when the text is one number
    QString format;
    BandKind band = BandKind::Data;
    bool wrap = false; // the text wraps at its width: its lines are the layout's, not its own
    // Where the band instance that holds the text lies on its page
    // (millimetres); a height of 0 when not known, as in older saved reports.
    double bandTop = 0;
    double bandHeight = 0;
    // Page header and footer texts with a page number: the text with
    // pageNumberMark and pageCountMark where the numbers stand, so that a word
    // processor can number its own pages. Empty for every other text.
    QString pageFields;
    QString text() const { return lines.join(QLatin1Char('\n')); }
    bool operator==(const LaidText &) const = default;
};

// A picture placed on a page: an SVG drawing fitted into rect.
struct LaidPicture
{
    QRectF rect; // millimetres from the page's top left corner
    QByteArray svg;
    bool operator==(const LaidPicture &) const = default;
};

inline constexpr QChar pageNumberMark = QChar(0xE001);
inline constexpr QChar pageCountMark = QChar(0xE002);

struct LaidPage
{
    std::vector<LaidText> items;
    std::vector<LaidPicture> pictures;
    QString text() const; // every item's text, for finding
    bool operator==(const LaidPage &) const = default;
};

// A report laid out into pages: the preview shows it, the printer prints it,
// the exporters write it, and it can be saved and opened again as it stands.
struct PreparedReport
{
    QString title;
    PageSetup page;
    std::vector<LaidPage> pages;
    bool operator==(const PreparedReport &) const = default;

    // Saved reports: a versioned XML file of their own.
    static inline const QString fileExtension = QStringLiteral("kprep");
    QByteArray toXml() const;
    static PreparedReport fromXml(const QByteArray &xml, const QString &fileName);
};

// A template object's text broken into lines as every output shows it: at
// the object's width when the object wraps, at the text's own line breaks
// otherwise. The layout and the designer both break through here.
QStringList objectLines(const TextObject &object, const QString &text);
// A template object drawn at rect (page or band millimetres) with these
// lines and the object's own font, alignment, frame, colours and format.
LaidText laidObject(const TextObject &object, const QStringList &lines, const QRectF &rect);

// Lays the template out with the given lines and, where the template places
// it, the circuit diagram (an SVG document; none when empty). Throws
// ReportError for a template whose expressions the report does not know.
PreparedReport layOut(const ReportTemplate &reportTemplate, const ReportRows &rows,
                      const QDate &date = QDate::currentDate(), const QByteArray &circuit = {});

} // namespace kvartson::report
