/*
 * Turns the SVG drawings placed in a report into output: circuitTitle gathers the file name, the
 * date and the template's company lines for the title block, fittedPicture sizes a drawing for its
 * room, paintPicture draws it as vectors, and pictureImage rasterises it. picturesOf collects the
 * pictures of all pages, and workbookPictures and rtfPictures encode each one as a PNG at 250 dots
 * per inch for XLSX and RTF. The functions share no state, and every call parses the SVG again
 * with a fresh QSvgRenderer.
 */
#include "specification/report/reportcircuit.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>


namespace kvartson::report {

QStringList companyHeader(const ReportTemplate &reportTemplate)
{
    QStringList lines;
    for (const Band &band : reportTemplate.bands) {
        for (const TextObject &object : band.objects) {
            // Names are matched by prefix and case-sensitively. Texts that are empty once trimmed
            // are skipped, and kept texts are trimmed, so "  Ltd  " gives "Ltd".
            if (object.name.startsWith(QLatin1String("Company")) && !object.text.trimmed().isEmpty())
                lines << object.text.trimmed();
        }
    }
    return lines;
}

CircuitTitle circuitTitle(const QString &workingDirectory, const QString &fileName, const QDate &date)
{
    CircuitTitle title;
    // The directory part is dropped, so "/a/b/plan.kvs" gives "plan.kvs".
    title.fileName = fileName.isEmpty() ? QString() : QFileInfo(fileName).fileName();
    title.date = date;
    const QString path = QDir(workingDirectory).filePath(templateRelativePath());
    if (QFileInfo::exists(path)) {
        try {
            title.companyHeader = companyHeader(ReportTemplate::load(path));
        } catch (const ReportError &) {
            // The preview reports a broken template; the diagram goes without a header.
        }
    }
    return title;
}

QRectF fittedPicture(const QByteArray &svg, const QRectF &room)
{
    const QSvgRenderer renderer(svg);
    QSizeF size = renderer.viewBoxF().size();
    // An unreadable SVG, or one whose view box has no area, gets the whole room.
    if (!renderer.isValid() || size.isEmpty())
        return room;
    // A 200×100 view box in a 180×180 room becomes 180×90 at the room's left edge; a 100×200 box
    // becomes 90×180, shifted (180 − 90) / 2 = 45 to the right.
    size.scale(room.size(), Qt::KeepAspectRatio);
    return QRectF(room.left() + (room.width() - size.width()) / 2, room.top(), size.width(), size.height());
}

void paintPicture(QPainter &painter, const LaidPicture &picture, double unitsPerMm)
{
    QSvgRenderer renderer(picture.svg);
    const QRectF &r = picture.rect;
    renderer.render(&painter, QRectF(r.x() * unitsPerMm, r.y() * unitsPerMm, r.width() * unitsPerMm,
                                     r.height() * unitsPerMm));
}

QImage pictureImage(const LaidPicture &picture, int dotsPerInch)
{
    // At 250 dots per inch this is about 9.84 pixels a millimetre, so a picture 100 mm wide
    // becomes 984 pixels wide.
    const double pixelsPerMm = dotsPerInch / 25.4;
    QImage image(qMax(1, qRound(picture.rect.width() * pixelsPerMm)), qMax(1, qRound(picture.rect.height() * pixelsPerMm)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(pixelsPerMm * 1000));
    image.setDotsPerMeterY(qRound(pixelsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(picture.svg).render(&painter, QRectF(image.rect()));
    painter.end();
    return image;
}

namespace {

constexpr int pictureDotsPerInch = 250;

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

std::vector<LaidPicture> picturesOf(const PreparedReport &report)
{
    std::vector<LaidPicture> pictures;
    for (const LaidPage &page : report.pages)
        pictures.insert(pictures.end(), page.pictures.begin(), page.pictures.end());
    return pictures;
}

std::vector<WorkbookPicture> workbookPictures(const std::vector<LaidPicture> &pictures)
{
    std::vector<WorkbookPicture> sheets;
    for (const LaidPicture &picture : pictures)
        // Shown at its size on paper: Excel takes 96 pixels to the inch.
        sheets.push_back({png(pictureImage(picture, pictureDotsPerInch)), picture.rect.width() > picture.rect.height(),
                          96.0 / pictureDotsPerInch});
    return sheets;
}

QString rtfPictures(const std::vector<LaidPicture> &pictures)
{
    QString rtf;
    for (const LaidPicture &picture : pictures) {
        const QImage image = pictureImage(picture, pictureDotsPerInch);
        // 1440 twips make an inch, so 100 mm is 5669 twips.
        const auto twips = [](double mm) { return qRound(mm * 1440 / 25.4); };
        rtf += QStringLiteral("\\pard\\plain\\fs2\\page\\par\n\\pard\\qc{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4\n")
                   .arg(image.width()).arg(image.height()).arg(twips(picture.rect.width())).arg(twips(picture.rect.height()));
        const QByteArray hex = png(image).toHex();
        for (qsizetype i = 0; i < hex.size(); i += 128)
            rtf += QString::fromLatin1(hex.mid(i, 128)) + QLatin1Char('\n');
        rtf += QStringLiteral("}\\par\n");
    }
    return rtf;
}

} // namespace kvartson::report
