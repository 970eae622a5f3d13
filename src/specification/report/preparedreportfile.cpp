// Saved prepared reports: the laid-out pages as they stand, so a report opened
// again shows, prints and exports exactly what was saved.
#include "specification/report/reportlayout.h"

#include <QDir>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace kvartson::report {

namespace {

// The root's format attribute; fromXml refuses any file whose root carries another value before it
// reads anything further.
const QString preparedFormat = QStringLiteral("kvartson-prepared-report");
// Checked right after the format, so a file of another version is refused rather than read as this
// one.
constexpr int preparedVersion = 1;

// The shortest text that reads back as the same value, so that a report
// opened again is the report that was saved.
QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Opaque colours are written as "#rrggbb" and others as "#aarrggbb", and fromXml's colour reader
// accepts both.
QString colourName(const QColor &colour)
{
    return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

// The largest length (millimetres) or size (points) a page or text may have;
// beyond it the preview's pixel sizes would overflow.
constexpr double largestLength = 10000;

} // namespace

// Writes the root element with format, version and title, then one empty page element (size,
// orientation, and margins as left, top, right, bottom), then one sheet for each laid page holding
// its text items and then its pictures. The optional attributes fill, number, format, wrap,
// bandRect and pageFields are left out when they hold nothing, and fromXml leaves the matching
// fields untouched when they are absent.
QByteArray PreparedReport::toXml() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("preparedReport"));
    xml.writeAttribute(QStringLiteral("format"), preparedFormat);
    xml.writeAttribute(QStringLiteral("version"), QString::number(preparedVersion));
    xml.writeAttribute(QStringLiteral("title"), title);
    xml.writeEmptyElement(QStringLiteral("page"));
    xml.writeAttribute(QStringLiteral("width"), number(page.size.width()));
    xml.writeAttribute(QStringLiteral("height"), number(page.size.height()));
    xml.writeAttribute(QStringLiteral("landscape"), page.landscape ? QStringLiteral("1") : QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("margins"), QStringList{number(page.margins.left()), number(page.margins.top()),
                                                             number(page.margins.right()), number(page.margins.bottom())}
                                                      .join(QLatin1Char(' ')));
    for (const LaidPage &laidPage : pages) {
        xml.writeStartElement(QStringLiteral("sheet"));
        for (const LaidText &item : laidPage.items) {
            xml.writeStartElement(QStringLiteral("item"));
            xml.writeAttribute(QStringLiteral("rect"), QStringList{number(item.rect.x()), number(item.rect.y()),
                                                                   number(item.rect.width()), number(item.rect.height())}
                                                           .join(QLatin1Char(' ')));
            xml.writeAttribute(QStringLiteral("font"), item.font.family);
            xml.writeAttribute(QStringLiteral("size"), number(item.font.size));
            // Bold is bit 0 and italic bit 1, so bold italic is 3 and italic alone is 2; fromXml
            // accepts only 0 to 3 and unpacks the same bits.
            xml.writeAttribute(QStringLiteral("style"), QString::number(int(item.font.bold) | int(item.font.italic) << 1));
            // Horizontal, then vertical alignment, as integers separated by a space; fromXml reads
            // them back as two whole numbers from 0 to 2.
            xml.writeAttribute(QStringLiteral("align"), QString::number(int(item.hAlign)) + QLatin1Char(' ')
                                                            + QString::number(int(item.vAlign)));
            // One bit for each side: left 1, top 2, right 4, bottom 8. A box on all four sides is
            // 15, the largest value fromXml accepts.
            xml.writeAttribute(QStringLiteral("frame"), QString::number(int(item.frame.left) | int(item.frame.top) << 1
                                                                        | int(item.frame.right) << 2
                                                                        | int(item.frame.bottom) << 3));
            xml.writeAttribute(QStringLiteral("frameWidth"), number(item.frame.width));
            // An invalid fill colour means no fill, so no attribute is written.
            if (item.fill.isValid())
                xml.writeAttribute(QStringLiteral("fill"), colourName(item.fill));
            xml.writeAttribute(QStringLiteral("colour"), colourName(item.colour));
            if (item.number)
                xml.writeAttribute(QStringLiteral("number"), number(*item.number));
            if (!item.format.isEmpty())
                xml.writeAttribute(QStringLiteral("format"), item.format);
            xml.writeAttribute(QStringLiteral("band"), QString::number(int(item.band)));
            if (item.wrap)
                xml.writeAttribute(QStringLiteral("wrap"), QStringLiteral("1"));
            // Band top, then band height. When both are zero nothing is written, and fromXml then
            // leaves both fields as a new LaidText has them.
            if (item.bandHeight != 0 || item.bandTop != 0)
                xml.writeAttribute(QStringLiteral("bandRect"), number(item.bandTop) + QLatin1Char(' ') + number(item.bandHeight));
            if (!item.pageFields.isEmpty())
                xml.writeAttribute(QStringLiteral("pageFields"), item.pageFields);
            // Each text line becomes a line element of its own, in order, so a line's text needs
            // no separator.
            for (const QString &line : item.lines)
                xml.writeTextElement(QStringLiteral("line"), line);
            xml.writeEndElement();
        }
        for (const LaidPicture &picture : laidPage.pictures) {
            xml.writeStartElement(QStringLiteral("picture"));
            xml.writeAttribute(QStringLiteral("rect"), QStringList{number(picture.rect.x()), number(picture.rect.y()),
                                                                   number(picture.rect.width()), number(picture.rect.height())}
                                                           .join(QLatin1Char(' ')));
            // The picture bytes go as base64 character data, so the SVG's own markup never mixes
            // with the report's elements.
            xml.writeCharacters(QString::fromLatin1(picture.svg.toBase64()));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Reads the file with QXmlStreamReader and throws ReportError at the first fault, giving the file
// name and the reader's current line; no partial report is ever returned. The page and sheet
// elements may come in any order, and a later page element replaces an earlier one. Each sheet
// becomes one LaidPage, and each item or picture inside it becomes one LaidText or LaidPicture.
PreparedReport PreparedReport::fromXml(const QByteArray &data, const QString &fileName)
{
    QXmlStreamReader xml(data);
    // fail always throws, so no caller goes on with a value it has just rejected.
    auto fail = [&](const QString &fault) {
        throw ReportError(QStringLiteral("Файл «%1» не является подготовленным отчетом: строка %2: %3")
                                .arg(QDir::toNativeSeparators(fileName)).arg(xml.lineNumber()).arg(fault));
    };
    // Lengths and sizes: finite, and no larger than a page could be.
    auto numbers = [&](const QString &name, int count, double least = -largestLength,
                       double largest = largestLength) {
        // Empty parts are skipped, so doubled spaces do no harm. A missing attribute yields no
        // parts and so fails the count check: a rect that holds only three numbers fails with
        // "need 4".
        const QStringList parts = xml.attributes().value(name).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QList<double> values;
        for (const QString &part : parts) {
            bool ok = false;
            values << part.toDouble(&ok);
            // Text that does parse is still refused when its value is not finite.
            if (!ok || !std::isfinite(values.last()))
                fail(QStringLiteral("атрибут %1 не является числом").arg(name));
            if (values.last() < least || values.last() > largest)
                fail(QStringLiteral("атрибут %1: число %2 вне пределов от %3 до %4")
                         .arg(name, part).arg(least).arg(largest));
        }
        // Every part is checked before the count, so a value out of range is reported ahead of a
        // wrong number of values.
        if (values.size() != count)
            fail(QStringLiteral("в атрибуте %1 нужно чисел: %2").arg(name).arg(count));
        return values;
    };
    auto colour = [&](const QString &name) {
        // A missing attribute reads as an empty string, which is no valid colour, so colour is
        // required on every item while fill is optional.
        const QColor result = QColor::fromString(xml.attributes().value(name).toString());
        if (!result.isValid())
            fail(QStringLiteral("атрибут %1 не является цветом").arg(name));
        // Eight bits a channel, as the file is written ("#rrggbb" may also
        // come as "#rrrgggbbb").
        return QColor::fromRgba(result.rgba());
    };
    // Small whole numbers that pick one of a few choices.
    auto choice = [&](const QString &name, int largest) {
        bool ok = false;
        // A missing or non-numeric attribute leaves ok false, so every choice attribute is
        // required; for example, style "4" fails because its largest value is 3.
        const int value = xml.attributes().value(name).toInt(&ok);
        if (!ok || value < 0 || value > largest)
            fail(QStringLiteral("атрибут %1 вне пределов от 0 до %2").arg(name).arg(largest));
        return value;
    };
    PreparedReport report;
    // When the data is not XML at all, the reader's own error message is reported instead of
    // "unknown format".
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("preparedReport")
        || xml.attributes().value(QLatin1String("format")) != preparedFormat)
        fail(xml.hasError() ? xml.errorString() : QStringLiteral("неизвестный формат"));
    // A missing version reads as 0 and is refused.
    if (xml.attributes().value(QLatin1String("version")).toInt() != preparedVersion)
        fail(QStringLiteral("версия формата не поддерживается"));
    report.title = xml.attributes().value(QLatin1String("title")).toString();
    // The loop ends at the root's end tag or at a reader error; errors are checked after the loop.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("page")) {
            // Width and height must each lie between 1 and 10000.
            report.page.size = {numbers(QStringLiteral("width"), 1, 1)[0], numbers(QStringLiteral("height"), 1, 1)[0]};
            report.page.landscape = choice(QStringLiteral("landscape"), 1) == 1;
            // Four margins, each between 0 and 10000, in the order they were written: left, top,
            // right, bottom.
            const QList<double> m = numbers(QStringLiteral("margins"), 4, 0);
            report.page.margins = {m[0], m[1], m[2], m[3]};
            // Moves past the page element so that the next read finds its next sibling.
            xml.skipCurrentElement();
        } else if (xml.name() == QLatin1String("sheet")) {
            LaidPage page;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("picture")) {
                    // An SVG drawing, base64; the painters read it as they draw.
                    const QList<double> r = numbers(QStringLiteral("rect"), 4);
                    LaidPicture picture;
                    picture.rect = QRectF(r[0], r[1], r[2], r[3]);
                    // readElementText reads through the closing tag, so the continue goes straight
                    // to the next child of the sheet.
                    picture.svg = QByteArray::fromBase64(xml.readElementText().toLatin1());
                    page.pictures.push_back(std::move(picture));
                    continue;
                }
                if (xml.name() != QLatin1String("item"))
                    fail(QStringLiteral("неизвестный элемент <%1>").arg(xml.name()));
                LaidText item;
                const QList<double> r = numbers(QStringLiteral("rect"), 4);
                item.rect = QRectF(r[0], r[1], r[2], r[3]);
                const auto attributes = xml.attributes();
                item.font.family = attributes.value(QLatin1String("font")).toString();
                // The font size must be at least 1.
                item.font.size = numbers(QStringLiteral("size"), 1, 1)[0];
                const int style = choice(QStringLiteral("style"), 3);
                item.font.bold = style & 1;
                item.font.italic = style & 2;
                // The values are read as doubles between 0 and 2, so "1.5" passes the range and is
                // then caught by the whole-number check; "1 2" gives hAlign 1 and vAlign 2.
                const QList<double> align = numbers(QStringLiteral("align"), 2, 0, 2);
                if (align[0] != std::trunc(align[0]) || align[1] != std::trunc(align[1]))
                    fail(QStringLiteral("атрибут align не является парой целых чисел"));
                item.hAlign = HAlign(int(align[0]));
                item.vAlign = VAlign(int(align[1]));
                const int frame = choice(QStringLiteral("frame"), 15);
                item.frame.left = frame & 1;
                item.frame.top = frame & 2;
                item.frame.right = frame & 4;
                item.frame.bottom = frame & 8;
                // The frame width may be zero but not negative.
                item.frame.width = numbers(QStringLiteral("frameWidth"), 1, 0)[0];
                if (attributes.hasAttribute(QLatin1String("fill")))
                    item.fill = colour(QStringLiteral("fill"));
                item.colour = colour(QStringLiteral("colour"));
                // The number is a value, not a length, so the whole double range is accepted; only
                // non-numbers and non-finite values fail.
                if (attributes.hasAttribute(QLatin1String("number")))
                    item.number = numbers(QStringLiteral("number"), 1, -std::numeric_limits<double>::max(),
                                          std::numeric_limits<double>::max())[0];
                item.format = attributes.value(QLatin1String("format")).toString();
                // The band must be a whole number from 0 to the value of BandKind::PageFooter.
                item.band = BandKind(choice(QStringLiteral("band"), int(BandKind::PageFooter)));
                // Written since reports are exported page-faithfully to word
                // processors; older files have neither.
                if (attributes.hasAttribute(QLatin1String("wrap")))
                    item.wrap = choice(QStringLiteral("wrap"), 1) == 1;
                item.pageFields = attributes.value(QLatin1String("pageFields")).toString();
                if (attributes.hasAttribute(QLatin1String("bandRect"))) {
                    // Two numbers, each from 0 to 10000: the band's top, then its height.
                    const QList<double> band = numbers(QStringLiteral("bandRect"), 2, 0);
                    item.bandTop = band[0];
                    item.bandHeight = band[1];
                }
                // An item's children must all be line elements; an item with none keeps an empty
                // list of lines.
                while (xml.readNextStartElement()) {
                    if (xml.name() != QLatin1String("line"))
                        fail(QStringLiteral("неизвестный элемент <%1>").arg(xml.name()));
                    item.lines << xml.readElementText();
                }
                page.items.push_back(std::move(item));
            }
            report.pages.push_back(std::move(page));
        } else {
            fail(QStringLiteral("неизвестный элемент <%1>").arg(xml.name()));
        }
    }
    // Malformed XML inside the loop, such as an unclosed tag, ends readNextStartElement with
    // false; it is caught here.
    if (xml.hasError())
        fail(xml.errorString());
    // A page element alone is not enough: at least one sheet is required.
    if (report.pages.empty())
        fail(QStringLiteral("в отчете нет страниц"));
    return report;
}

} // namespace kvartson::report
