// Saved prepared reports: the laid-out pages as they stand, so a report opened
// again shows, prints and exports exactly what was saved.
#include "specification/report/reportlayout.h"

#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace kvartson::report {

namespace {

const QString preparedFormat = QStringLiteral("kvartson-prepared-report");
constexpr int preparedVersion = 1;

QString number(double value)
{
    return QString::number(value, 'g', 12);
}

} // namespace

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
            xml.writeAttribute(QStringLiteral("style"), QString::number(int(item.font.bold) | int(item.font.italic) << 1));
            xml.writeAttribute(QStringLiteral("align"), QString::number(int(item.hAlign)) + QLatin1Char(' ')
                                                            + QString::number(int(item.vAlign)));
            xml.writeAttribute(QStringLiteral("frame"), QString::number(int(item.frame.left) | int(item.frame.top) << 1
                                                                        | int(item.frame.right) << 2
                                                                        | int(item.frame.bottom) << 3));
            xml.writeAttribute(QStringLiteral("frameWidth"), number(item.frame.width));
            if (item.fill.isValid())
                xml.writeAttribute(QStringLiteral("fill"), item.fill.name());
            xml.writeAttribute(QStringLiteral("colour"), item.colour.name());
            if (item.number)
                xml.writeAttribute(QStringLiteral("number"), number(*item.number));
            if (!item.format.isEmpty())
                xml.writeAttribute(QStringLiteral("format"), item.format);
            xml.writeAttribute(QStringLiteral("band"), QString::number(int(item.band)));
            for (const QString &line : item.lines)
                xml.writeTextElement(QStringLiteral("line"), line);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

PreparedReport PreparedReport::fromXml(const QByteArray &data, const QString &fileName)
{
    QXmlStreamReader xml(data);
    auto fail = [&](const QString &fault) {
        throw ReportError(QStringLiteral("Файл «%1» не является подготовленным отчетом: строка %2: %3")
                                .arg(QDir::toNativeSeparators(fileName)).arg(xml.lineNumber()).arg(fault));
    };
    auto numbers = [&](const QString &name, int count) {
        const QStringList parts = xml.attributes().value(name).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QList<double> values;
        for (const QString &part : parts) {
            bool ok = false;
            values << part.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("атрибут %1 не является числом").arg(name));
        }
        if (values.size() != count)
            fail(QStringLiteral("в атрибуте %1 нужно чисел: %2").arg(name).arg(count));
        return values;
    };
    PreparedReport report;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("preparedReport")
        || xml.attributes().value(QLatin1String("format")) != preparedFormat)
        fail(xml.hasError() ? xml.errorString() : QStringLiteral("неизвестный формат"));
    if (xml.attributes().value(QLatin1String("version")).toInt() != preparedVersion)
        fail(QStringLiteral("версия формата не поддерживается"));
    report.title = xml.attributes().value(QLatin1String("title")).toString();
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("page")) {
            report.page.size = {numbers(QStringLiteral("width"), 1)[0], numbers(QStringLiteral("height"), 1)[0]};
            report.page.landscape = xml.attributes().value(QLatin1String("landscape")) == QLatin1String("1");
            const QList<double> m = numbers(QStringLiteral("margins"), 4);
            report.page.margins = {m[0], m[1], m[2], m[3]};
            xml.skipCurrentElement();
        } else if (xml.name() == QLatin1String("sheet")) {
            LaidPage page;
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("item"))
                    fail(QStringLiteral("неизвестный элемент <%1>").arg(xml.name()));
                LaidText item;
                const QList<double> r = numbers(QStringLiteral("rect"), 4);
                item.rect = QRectF(r[0], r[1], r[2], r[3]);
                const auto attributes = xml.attributes();
                item.font.family = attributes.value(QLatin1String("font")).toString();
                item.font.size = numbers(QStringLiteral("size"), 1)[0];
                const int style = attributes.value(QLatin1String("style")).toInt();
                item.font.bold = style & 1;
                item.font.italic = style & 2;
                const QList<double> align = numbers(QStringLiteral("align"), 2);
                item.hAlign = HAlign(std::clamp(int(align[0]), 0, 2));
                item.vAlign = VAlign(std::clamp(int(align[1]), 0, 2));
                const int frame = attributes.value(QLatin1String("frame")).toInt();
                item.frame.left = frame & 1;
                item.frame.top = frame & 2;
                item.frame.right = frame & 4;
                item.frame.bottom = frame & 8;
                item.frame.width = numbers(QStringLiteral("frameWidth"), 1)[0];
                if (attributes.hasAttribute(QLatin1String("fill")))
                    item.fill = QColor::fromString(attributes.value(QLatin1String("fill")).toString());
                item.colour = QColor::fromString(attributes.value(QLatin1String("colour")).toString());
                if (attributes.hasAttribute(QLatin1String("number")))
                    item.number = numbers(QStringLiteral("number"), 1)[0];
                item.format = attributes.value(QLatin1String("format")).toString();
                item.band = BandKind(std::clamp(attributes.value(QLatin1String("band")).toInt(), 0, 5));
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
    if (xml.hasError())
        fail(xml.errorString());
    if (report.pages.empty())
        fail(QStringLiteral("в отчете нет страниц"));
    return report;
}

} // namespace kvartson::report
