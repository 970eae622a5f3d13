/*
 * Reads, checks, writes and reshapes report templates stored as XML. Loading runs through load,
 * which refuses oversized files, then parse, which runs a Reader and prefixes any ReportError with
 * the file name; the Reader walks the root element and its page, band and circuit children,
 * checking each attribute as it reads it and failing with the line it has reached. toXml writes
 * the same format back and leaves out attributes that hold the reader's defaults. shown builds a
 * copy without the texts hidden for one discount case and closes up the vertical room they alone
 * took. The free functions build the template's relative path and the messages a user sees when it
 * is missing.
 */
#include "specification/report/reporttemplate.h"

#include "specification/report/reportexpression.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace kvartson::report {

namespace {

// An XML reader takes a carriage return in text for a line end; written as a
// character reference it reads back as itself, so a text keeps its line ends.
void writeText(QXmlStreamWriter &xml, const QString &text)
{
    // Splitting on the carriage return and writing a character reference between the pieces keeps
    // it through a read: "a\rb" is written as "a&#13;b". A text with no carriage return is one
    // piece and gets no reference.
    const QStringList pieces = text.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        xml.writeCharacters(pieces.at(i));
    }
}

// The root element's format attribute must equal this value, and toXml writes it back.
const QString formatName = QStringLiteral("kvartson-report");
// The largest length (millimetres) or size (points) a template may give.
constexpr double largestValue = 10000;

// One table serves both reading (readBand) and writing (bandKindName), so the spelling of each
// band kind lives in one place.
struct KindName
{
    BandKind kind;
    const char *name;
};
constexpr KindName kindNames[] = {
    {BandKind::PageHeader, "pageHeader"},   {BandKind::ReportTitle, "reportTitle"},
    {BandKind::ColumnHeader, "columnHeader"}, {BandKind::Data, "data"},
    {BandKind::Summary, "summary"},         {BandKind::PageFooter, "pageFooter"},
};

// Reads one template, remembering where the reader is for the messages.
class Reader
{
public:
    // read advances the stream, so each Reader reads its document once.
    explicit Reader(const QByteArray &xml) : m_xml(xml) {}

    // Walks the document in order: the root element and its format, version and title, then each
    // child, then the checks that need the whole file. Bands come back sorted by kind.
    ReportTemplate read()
    {
        ReportTemplate result;
        // False on an empty document as well as a malformed one; only the second sets an error, so
        // the empty case gets its own message.
        if (!m_xml.readNextStartElement())
            fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("файл пуст"));
        if (m_xml.name() != QLatin1String("report")
            || m_xml.attributes().value(QLatin1String("format")) != formatName)
            fail(QStringLiteral("это не шаблон отчета программы Кварцон"));
        // A missing version attribute reads as empty text, which integer refuses. With
        // formatVersion at 1, only "1" passes.
        const int version = integer(QStringLiteral("version"));
        if (version < 1 || version > ReportTemplate::formatVersion)
            fail(QStringLiteral("версия формата %1 не поддерживается (программа читает версию %2)")
                     .arg(version).arg(ReportTemplate::formatVersion));
        if (m_xml.attributes().hasAttribute(QLatin1String("title")))
            result.title = m_xml.attributes().value(QLatin1String("title")).toString();
        // The bands are only those the file lists; none are assumed.
        result.bands.clear();
        bool pageSeen = false;
        // Returns false at the end tag of the root or on an XML error, so the error is checked
        // after the loop.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("page")) {
                result.page = readPage();
                pageSeen = true;
            } else if (m_xml.name() == QLatin1String("band")) {
                Band band = readBand();
                // A second band of a kind that is already present is refused before it is added.
                if (result.band(band.kind))
                    fail(QStringLiteral("полоса «%1» встречается дважды").arg(bandKindName(band.kind)));
                result.bands.push_back(std::move(band));
            } else if (m_xml.name() == QLatin1String("circuit")) {
                if (result.circuit)
                    fail(QStringLiteral("схема <circuit> встречается дважды"));
                // Only the name attribute is taken; anything inside the circuit element is
                // skipped.
                CircuitObject circuit;
                if (m_xml.attributes().hasAttribute(QLatin1String("name")))
                    circuit.name = m_xml.attributes().value(QLatin1String("name")).toString();
                result.circuit = circuit;
                m_xml.skipCurrentElement();
            } else {
                fail(QStringLiteral("неизвестный элемент <%1>").arg(m_xml.name()));
            }
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
        if (!pageSeen)
            fail(QStringLiteral("нет описания страницы <page>"));
        if (!result.band(BandKind::Data))
            fail(QStringLiteral("нет полосы данных (band kind=\"data\")"));
        // Files may list bands in any order; afterwards they follow BandKind, from page header to
        // page footer, which is the order the header documents for laying them out.
        std::stable_sort(result.bands.begin(), result.bands.end(),
                         [](const Band &a, const Band &b) { return a.kind < b.kind; });
        return result;
    }

private:
    // The prefix is the line the reader has reached, which after reading an element's text is its
    // end tag, not its start.
    [[noreturn]] void fail(const QString &fault) const
    {
        throw ReportError(QStringLiteral("строка %1: %2").arg(m_xml.lineNumber()).arg(fault));
    }

    // A missing attribute gives the fallback; one that is present but empty gives empty text.
    QString text(const QString &name, const QString &fallback = {}) const
    {
        const auto attributes = m_xml.attributes();
        return attributes.hasAttribute(name) ? attributes.value(name).toString() : fallback;
    }

    double number(const QString &name, double fallback, bool required = false) const
    {
        if (!m_xml.attributes().hasAttribute(name)) {
            if (required)
                fail(QStringLiteral("у <%1> нет атрибута %2").arg(m_xml.name(), name));
            return fallback;
        }
        bool ok = false;
        const double value = text(name).toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < 0)
            fail(QStringLiteral("атрибут %1=\"%2\" не является числом не меньше нуля").arg(name, text(name)));
        // Beyond this a page could not be shown or printed; the pixel sizes
        // of the preview would overflow.
        if (value > largestValue)
            fail(QStringLiteral("атрибут %1=\"%2\" больше %3").arg(name, text(name)).arg(largestValue));
        return value;
    }

    // There is no fallback here: a missing attribute is empty text, and that fails.
    int integer(const QString &name) const
    {
        bool ok = false;
        const int value = text(name).toInt(&ok);
        if (!ok)
            fail(QStringLiteral("атрибут %1=\"%2\" не является целым числом").arg(name, text(name)));
        return value;
    }

    // Empty or missing gives the fallback. Only the exact lowercase words are accepted, so "True"
    // or "1" fails.
    bool flag(const QString &name, bool fallback) const
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        if (value == QLatin1String("true"))
            return true;
        if (value == QLatin1String("false"))
            return false;
        fail(QStringLiteral("атрибут %1=\"%2\": ожидается true или false").arg(name, value));
    }

    QColor colour(const QString &name, const QColor &fallback) const
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        const QColor result = QColor::fromString(value);
        if (!result.isValid())
            fail(QStringLiteral("атрибут %1=\"%2\" не является цветом").arg(name, value));
        // Eight bits a channel, as templates are written ("#rrggbb" may also
        // come as "#rrrgggbbb").
        return QColor::fromRgba(result.rgba());
    }

    // Defaults to a portrait A4 sheet (210 by 297 mm) with 10 mm margins. The checks run on the
    // oriented size, so landscape swaps width and height first. For example, a landscape A4 page
    // is 297 by 210, and left and right margins of 150 leave -3 mm, which fails.
    PageSetup readPage()
    {
        PageSetup page;
        page.size = {number(QStringLiteral("width"), 210), number(QStringLiteral("height"), 297)};
        const QString orientation = text(QStringLiteral("orientation"), QStringLiteral("portrait"));
        if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
            fail(QStringLiteral("ориентация «%1» неизвестна (portrait или landscape)").arg(orientation));
        page.landscape = orientation == QLatin1String("landscape");
        page.margins = {number(QStringLiteral("left"), 10), number(QStringLiteral("top"), 10),
                        number(QStringLiteral("right"), 10), number(QStringLiteral("bottom"), 10)};
        const QSizeF size = page.orientedSize();
        if (size.width() < 20 || size.height() < 20
            || page.printableWidth() <= 0
            || size.height() - page.margins.top() - page.margins.bottom() <= 0)
            fail(QStringLiteral("поля страницы не оставляют места для отчета"));
        // Any content of the page element is skipped.
        m_xml.skipCurrentElement();
        return page;
    }

    // A missing kind is empty text, which matches no table entry and fails. The height attribute
    // is required. Only text children are accepted.
    Band readBand()
    {
        Band band;
        const QString kind = text(QStringLiteral("kind"));
        bool known = false;
        for (const KindName &entry : kindNames)
            if (kind == QLatin1String(entry.name)) {
                band.kind = entry.kind;
                known = true;
            }
        if (!known)
            fail(QStringLiteral("неизвестный вид полосы «%1»").arg(kind));
        band.height = number(QStringLiteral("height"), 0, true);
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("text"))
                fail(QStringLiteral("неизвестный элемент <%1> в полосе").arg(m_xml.name()));
            band.objects.push_back(readText());
        }
        return band;
    }

    // All attributes are read before readElementText, because that call moves the reader to the
    // end tag, where attributes() no longer describes this element.
    TextObject readText()
    {
        TextObject object;
        object.name = text(QStringLiteral("name"));
        object.rect = QRectF(number(QStringLiteral("x"), 0), number(QStringLiteral("y"), 0),
                             number(QStringLiteral("width"), 0, true),
                             number(QStringLiteral("height"), 0, true));
        // Missing font attributes keep FontSpec's defaults (Arial, 10 points); sizes below 1 point
        // are refused.
        object.font.family = text(QStringLiteral("font"), object.font.family);
        object.font.size = number(QStringLiteral("size"), object.font.size);
        if (object.font.size < 1)
            fail(QStringLiteral("размер шрифта %1 слишком мал").arg(object.font.size));
        object.font.bold = flag(QStringLiteral("bold"), false);
        object.font.italic = flag(QStringLiteral("italic"), false);
        const QString align = text(QStringLiteral("align"), QStringLiteral("left"));
        if (align == QLatin1String("left"))
            object.hAlign = HAlign::Left;
        else if (align == QLatin1String("center"))
            object.hAlign = HAlign::Center;
        else if (align == QLatin1String("right"))
            object.hAlign = HAlign::Right;
        else
            fail(QStringLiteral("выравнивание «%1» неизвестно").arg(align));
        const QString valign = text(QStringLiteral("valign"), QStringLiteral("top"));
        if (valign == QLatin1String("top"))
            object.vAlign = VAlign::Top;
        else if (valign == QLatin1String("center"))
            object.vAlign = VAlign::Center;
        else if (valign == QLatin1String("bottom"))
            object.vAlign = VAlign::Bottom;
        else
            fail(QStringLiteral("вертикальное выравнивание «%1» неизвестно").arg(valign));
        // Space-separated sides, for example "left bottom". "all" sets all four, a repeated side
        // is harmless, and an empty or missing attribute leaves no frame.
        const QStringList sides = text(QStringLiteral("frame")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &side : sides) {
            if (side == QLatin1String("all"))
                object.frame.left = object.frame.top = object.frame.right = object.frame.bottom = true;
            else if (side == QLatin1String("left"))
                object.frame.left = true;
            else if (side == QLatin1String("top"))
                object.frame.top = true;
            else if (side == QLatin1String("right"))
                object.frame.right = true;
            else if (side == QLatin1String("bottom"))
                object.frame.bottom = true;
            else
                fail(QStringLiteral("сторона рамки «%1» неизвестна").arg(side));
        }
        object.frame.width = number(QStringLiteral("frameWidth"), object.frame.width);
        // A missing fill stays an invalid colour, which stands for no fill; a missing text colour
        // is black.
        object.fill = colour(QStringLiteral("fill"), QColor());
        object.colour = colour(QStringLiteral("colour"), Qt::black);
        object.format = text(QStringLiteral("format"));
        object.wrap = flag(QStringLiteral("wrap"), false);
        const QString visible = text(QStringLiteral("visible"), QStringLiteral("always"));
        if (visible == QLatin1String("always"))
            object.visible = Visibility::Always;
        else if (visible == QLatin1String("discount"))
            object.visible = Visibility::Discount;
        else if (visible == QLatin1String("noDiscount"))
            object.visible = Visibility::NoDiscount;
        else
            fail(QStringLiteral("видимость «%1» неизвестна (always, discount или noDiscount)").arg(visible));
        // The line is taken before the text is read, because reading moves the reader to the end
        // tag. An expression error then points at the element's start.
        const qint64 line = m_xml.lineNumber();
        // A child element inside a text is an error rather than being dropped or merged into the
        // text.
        object.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(m_xml.errorString());
        // The parse is only a check and its result is discarded. The error is rethrown directly
        // rather than through fail, so it carries the start line and the object's name.
        try {
            Expression::parse(object.text);
        } catch (const ReportError &error) {
            throw ReportError(QStringLiteral("строка %1: объект «%2»: %3")
                                    .arg(line).arg(object.name, error.message()));
        }
        return object;
    }

    QXmlStreamReader m_xml;
};

// The shortest text that reads back as the same value.
QString number(double value)
{
    // Writes the shortest text that reads back as the same double: 0.1 becomes "0.1", and 210
    // becomes "210".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString colourName(const QColor &colour)
{
    // Opaque colours are written as "#rrggbb" and translucent ones as "#aarrggbb"; colour reads
    // both forms back.
    return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

} // namespace

QString templateRelativePath()
{
    // Relative to the working directory; the result is "Reports/spez.ktpl".
    return QStringLiteral("Reports/spez.") + templateExtension;
}

QString foreignTemplateRelativePath()
{
    return QStringLiteral("Reports/spez.fr3");
}

QString foreignTemplateNote(const QString &workingDirectory)
{
    const QString foreign = QDir(workingDirectory).filePath(foreignTemplateRelativePath());
    // No note when the other engine's file is absent.
    if (!QFileInfo::exists(foreign))
        return {};
    return QStringLiteral("Файл «%1» — шаблон другой программы отчетов: его формат эта программа не читает")
        .arg(QDir::toNativeSeparators(foreign));
}

// One line: the expected path, then the working directory. When the other engine's template lies
// there, its note is appended after a semicolon, with its first letter lowered so it continues the
// sentence.
QString missingTemplateMessage(const QString &workingDirectory)
{
    const QDir dir(workingDirectory);
    QString message = QStringLiteral("Шаблон отчета «%1» не найден: он ищется в папке Reports рабочей папки «%2»")
                          .arg(QDir::toNativeSeparators(dir.filePath(templateRelativePath())),
                               QDir::toNativeSeparators(dir.absolutePath()));
    const QString note = foreignTemplateNote(workingDirectory);
    if (!note.isEmpty())
        message += QStringLiteral("; ") + note.at(0).toLower() + note.mid(1);
    return message;
}

// Linear search of kindNames; a kind not in the table gives empty text.
QString bandKindName(BandKind kind)
{
    for (const KindName &entry : kindNames)
        if (entry.kind == kind)
            return QLatin1String(entry.name);
    return {};
}

// Returns the first band of the kind, or null when the template has none; read refuses duplicates.
const Band *ReportTemplate::band(BandKind kind) const
{
    for (const Band &band : bands)
        if (band.kind == kind)
            return &band;
    return nullptr;
}

Band *ReportTemplate::band(BandKind kind)
{
    for (Band &band : bands)
        if (band.kind == kind)
            return &band;
    return nullptr;
}

// QFileInfo gives size 0 for a file that does not exist, so a missing file passes here and fails
// later at open. The message shows the size in megabytes with one decimal in the user's locale and
// the limit in whole megabytes, for example a 25 MB file against the 20 MB limit.
void refuseLargeReportFile(const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    if (size > largestReportFile)
        throw ReportError(QStringLiteral("Файл «%1» слишком велик (%2 МБ): шаблоны и подготовленные отчеты "
                                         "больше %3 МБ не открываются")
                              .arg(QDir::toNativeSeparators(path))
                              .arg(QLocale().toString(double(size) / (1024 * 1024), 'f', 1))
                              .arg(largestReportFile / (1024 * 1024)));
}

// The size check comes before opening, so an oversized file is never read into memory.
ReportTemplate ReportTemplate::load(const QString &path)
{
    refuseLargeReportFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Не удалось прочитать шаблон отчета «%1»: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    return parse(file.readAll(), path);
}

// Adds the file name, with native separators, in front of the Reader's message, which already
// starts with the line.
ReportTemplate ReportTemplate::parse(const QByteArray &xml, const QString &fileName)
{
    try {
        return Reader(xml).read();
    } catch (const ReportError &error) {
        throw ReportError(QStringLiteral("Ошибка в шаблоне отчета «%1»: %2")
                                .arg(QDir::toNativeSeparators(fileName), error.message()));
    }
}

// Works band by band. First it finds the vertical intervals of the hidden texts. Next it cuts out
// what kept texts still cover, merges what is left and moves each kept text up by the free height
// above it. For example, in a band 20 mm high with a hidden text at 10–15 and kept texts at 0–10
// and 15–20, the free interval is 10–15. The lower text then moves to 10, and the band becomes 15
// mm high.
ReportTemplate ReportTemplate::shown(bool discounted) const
{
    ReportTemplate result = *this;
    // With a discount, texts marked NoDiscount are hidden; without one, those marked Discount are.
    const Visibility hidden = discounted ? Visibility::NoDiscount : Visibility::Discount;
    for (Band &band : result.bands) {
        // The heights that only hidden texts take, as intervals of the band.
        std::vector<std::pair<double, double>> gone;
        for (const TextObject &object : band.objects)
            if (object.visible == hidden)
                gone.emplace_back(object.rect.top(), object.rect.bottom());
        // A band with nothing hidden is left exactly as it was.
        if (gone.empty())
            continue;
        std::vector<TextObject> kept;
        for (const TextObject &object : band.objects)
            if (object.visible != hidden)
                kept.push_back(object);
        // Cut what kept texts still cover out of the hidden intervals.
        std::vector<std::pair<double, double>> free;
        // Each hidden interval is cut by every kept text in turn. For example, hidden 10–20 with a
        // kept text at 12–14 leaves 10–12 and 14–20. No remaining piece overlaps any kept text.
        for (auto [top, bottom] : gone) {
            std::vector<std::pair<double, double>> pieces {{top, bottom}};
            for (const TextObject &object : kept) {
                std::vector<std::pair<double, double>> next;
                for (auto [a, b] : pieces) {
                    // Touching edges do not count as overlap, so a kept text that ends exactly
                    // where the piece starts leaves it whole.
                    if (object.rect.bottom() <= a || object.rect.top() >= b) {
                        next.emplace_back(a, b);
                        continue;
                    }
                    if (object.rect.top() > a)
                        next.emplace_back(a, object.rect.top());
                    if (object.rect.bottom() < b)
                        next.emplace_back(object.rect.bottom(), b);
                }
                pieces = std::move(next);
            }
            free.insert(free.end(), pieces.begin(), pieces.end());
        }
        // Merge overlapping pieces, then move every kept text up by the free
        // height above it.
        std::sort(free.begin(), free.end());
        std::vector<std::pair<double, double>> merged;
        for (const auto &piece : free) {
            if (!merged.empty() && piece.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, piece.second);
            else
                merged.push_back(piece);
        }
        // Adds up the merged pieces that end at or above y. The 0.001 mm tolerance lets a piece
        // that ends at a text's top count despite rounding. A kept text never lies inside a piece,
        // so every piece is wholly above or wholly below it.
        const auto freedAbove = [&](double y) {
            double height = 0;
            for (const auto &[a, b] : merged)
                if (b <= y + 0.001)
                    height += b - a;
            return height;
        };
        for (TextObject &object : kept)
            object.rect.moveTop(object.rect.top() - freedAbove(object.rect.top()));
        // The band shrinks by the free pieces that end at or above its bottom, and never below
        // zero.
        band.height = std::max(0.0, band.height - freedAbove(band.height));
        band.objects = std::move(kept);
    }
    return result;
}

// Parses every text's expressions. An error names the object but neither the file nor a line,
// unlike the reader's messages.
void ReportTemplate::validate() const
{
    for (const Band &band : bands)
        for (const TextObject &object : band.objects) {
            try {
                Expression::parse(object.text);
            } catch (const ReportError &error) {
                throw ReportError(QStringLiteral("объект «%1»: %2").arg(object.name, error.message()));
            }
        }
}

// Writes the root with format, version and title, then the page as an empty element, then the
// bands in their vector order. Name, bold, italic, align, valign, frame, fill, colour, format,
// wrap and visible are left out when they hold the values the reader assumes for a missing
// attribute. Position, size and font are always written.
QByteArray ReportTemplate::toXml() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("report"));
    xml.writeAttribute(QStringLiteral("format"), formatName);
    xml.writeAttribute(QStringLiteral("version"), QString::number(formatVersion));
    xml.writeAttribute(QStringLiteral("title"), title);
    xml.writeEmptyElement(QStringLiteral("page"));
    xml.writeAttribute(QStringLiteral("width"), number(page.size.width()));
    xml.writeAttribute(QStringLiteral("height"), number(page.size.height()));
    xml.writeAttribute(QStringLiteral("orientation"),
                       page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    xml.writeAttribute(QStringLiteral("left"), number(page.margins.left()));
    xml.writeAttribute(QStringLiteral("top"), number(page.margins.top()));
    xml.writeAttribute(QStringLiteral("right"), number(page.margins.right()));
    xml.writeAttribute(QStringLiteral("bottom"), number(page.margins.bottom()));
    for (const Band &band : bands) {
        xml.writeStartElement(QStringLiteral("band"));
        xml.writeAttribute(QStringLiteral("kind"), bandKindName(band.kind));
        xml.writeAttribute(QStringLiteral("height"), number(band.height));
        for (const TextObject &object : band.objects) {
            xml.writeStartElement(QStringLiteral("text"));
            if (!object.name.isEmpty())
                xml.writeAttribute(QStringLiteral("name"), object.name);
            xml.writeAttribute(QStringLiteral("x"), number(object.rect.x()));
            xml.writeAttribute(QStringLiteral("y"), number(object.rect.y()));
            xml.writeAttribute(QStringLiteral("width"), number(object.rect.width()));
            xml.writeAttribute(QStringLiteral("height"), number(object.rect.height()));
            xml.writeAttribute(QStringLiteral("font"), object.font.family);
            xml.writeAttribute(QStringLiteral("size"), number(object.font.size));
            if (object.font.bold)
                xml.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
            if (object.font.italic)
                xml.writeAttribute(QStringLiteral("italic"), QStringLiteral("true"));
            if (object.hAlign != HAlign::Left)
                xml.writeAttribute(QStringLiteral("align"), object.hAlign == HAlign::Center
                                                                ? QStringLiteral("center")
                                                                : QStringLiteral("right"));
            if (object.vAlign != VAlign::Top)
                xml.writeAttribute(QStringLiteral("valign"), object.vAlign == VAlign::Center
                                                                 ? QStringLiteral("center")
                                                                 : QStringLiteral("bottom"));
            if (object.frame.any()) {
                QStringList sides;
                // Four sides are written as "all"; otherwise each set side is listed.
                if (object.frame.left && object.frame.top && object.frame.right && object.frame.bottom)
                    sides << QStringLiteral("all");
                else {
                    if (object.frame.left)
                        sides << QStringLiteral("left");
                    if (object.frame.top)
                        sides << QStringLiteral("top");
                    if (object.frame.right)
                        sides << QStringLiteral("right");
                    if (object.frame.bottom)
                        sides << QStringLiteral("bottom");
                }
                xml.writeAttribute(QStringLiteral("frame"), sides.join(QLatin1Char(' ')));
            }
            // The width is also written when it differs from the default but no side is set, so
            // that width is kept.
            if (object.frame.any() || object.frame.width != Frame().width)
                xml.writeAttribute(QStringLiteral("frameWidth"), number(object.frame.width));
            if (object.fill.isValid())
                xml.writeAttribute(QStringLiteral("fill"), colourName(object.fill));
            if (object.colour != QColor(Qt::black))
                xml.writeAttribute(QStringLiteral("colour"), colourName(object.colour));
            if (!object.format.isEmpty())
                xml.writeAttribute(QStringLiteral("format"), object.format);
            if (object.wrap)
                xml.writeAttribute(QStringLiteral("wrap"), QStringLiteral("true"));
            if (object.visible != Visibility::Always)
                xml.writeAttribute(QStringLiteral("visible"), object.visible == Visibility::Discount
                                                                  ? QStringLiteral("discount")
                                                                  : QStringLiteral("noDiscount"));
            // Goes through writeText so carriage returns in the text are kept.
            writeText(xml, object.text);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    if (circuit) {
        xml.writeEmptyElement(QStringLiteral("circuit"));
        xml.writeAttribute(QStringLiteral("name"), circuit->name);
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// QSaveFile writes a temporary file and replaces the target only on commit, so a failed open,
// write or commit leaves the old template untouched. The error carries Qt's reason.
void ReportTemplate::save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toXml()) < 0 || !file.commit())
        throw ReportError(QStringLiteral("Не удалось записать шаблон отчета «%1»: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace kvartson::report
