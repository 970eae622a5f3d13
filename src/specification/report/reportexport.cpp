#include "specification/report/reportexport.h"

#include "specification/report/reportcircuit.h"
#include "specification/report/reportfonts.h"
#include "specification/report/reportrender.h"

#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>
#include <filesystem>
#include <functional>
#include <list>
#include <map>

namespace kvartson::report {

namespace {


[[noreturn]] void cannotWrite(const QString &path, const QString &fault)
{
    throw ReportError(QStringLiteral("Не удалось записать файл «%1»: %2.")
                          .arg(QDir::toNativeSeparators(path), fault));
}

// A name beside the target that no other file has.
QString temporaryBeside(const QString &target)
{
    const QFileInfo info(target);
    const QString dir = info.absolutePath();
    if (!QFileInfo(dir).isDir())
        cannotWrite(target, QStringLiteral("папка «%1» не существует").arg(QDir::toNativeSeparators(dir)));
    for (int i = 0;; ++i) {
        const QString candidate = QDir(dir).filePath(
            QStringLiteral(".%1.%2-%3.part").arg(info.fileName()).arg(QCoreApplication::applicationPid()).arg(i));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Runs write on temporary names beside the targets, then puts every file in
// place and removes the obsolete files; write throws to give up. The files
// that are replaced or removed are first moved aside, so that a rename that
// fails half way puts the whole old set back.
void writeReplacing(const QStringList &targets, const std::function<void(const QStringList &)> &write,
                    const QStringList &obsolete = {})
{
    QStringList temporaries;
    for (const QString &target : targets)
        temporaries << temporaryBeside(target);
    const auto removeAll = [](const QStringList &files) {
        for (const QString &file : files)
            QFile::remove(file);
    };
    try {
        write(temporaries);
    } catch (...) {
        removeAll(temporaries);
        throw;
    }
    struct Moved { QString file; QString aside; };
    std::vector<Moved> moved;
    QStringList placed;
    const auto rename = [](const QString &from, const QString &to) {
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
        return error;
    };
    const auto undo = [&](const QString &target, const std::error_code &error) {
        removeAll(placed);
        for (const Moved &entry : moved)
            rename(entry.aside, entry.file);
        removeAll(temporaries);
        cannotWrite(target, QString::fromLocal8Bit(error.message()));
    };
    for (const QString &file : targets + obsolete) {
        if (!QFileInfo::exists(file))
            continue;
        const QString aside = temporaryBeside(file);
        if (const std::error_code error = rename(file, aside))
            undo(file, error);
        moved.push_back({file, aside});
    }
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (const std::error_code error = rename(temporaries[i], targets[i]))
            undo(targets[i], error);
        placed << targets[i];
    }
    for (const Moved &entry : moved)
        QFile::remove(entry.aside);
}

// Passes every byte on to the device it stands for and remembers the first
// write that did not go through, which writers such as QPdfWriter do not
// report themselves.
class CheckedOutput : public QIODevice
{
public:
    explicit CheckedOutput(QIODevice &target) : m_target(target) { open(QIODevice::WriteOnly); }
    bool failed() const { return m_failed; }
    QString fault() const
    {
        const QString error = m_target.errorString();
        return error.isEmpty() || error == QLatin1String("Unknown error") ? QStringLiteral("запись прервана") : error;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_failed)
            return -1;
        if (m_target.write(data, size) != size) {
            m_failed = true;
            return -1;
        }
        return size;
    }

private:
    QIODevice &m_target;
    bool m_failed = false;
};

// Writes the file through a QSaveFile: the old file is replaced only when
// write returned and every byte reached the disk.
void saveThrough(const QString &path, const std::function<void(QIODevice &)> &write)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QFileInfo(dir).isDir())
        cannotWrite(path, QStringLiteral("папка «%1» не существует").arg(QDir::toNativeSeparators(dir)));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(path, file.errorString());
    write(file);
    if (!file.commit())
        cannotWrite(path, file.errorString());
}

void writeBytes(const QByteArray &bytes, QIODevice &device, const QString &fileName)
{
    if (device.write(bytes) != bytes.size())
        cannotWrite(fileName, device.errorString().isEmpty() ? QStringLiteral("запись прервана") : device.errorString());
}

QPageSize pageSize(const PreparedReport &report)
{
    return QPageSize(report.page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

} // namespace

QString producerName()
{
    return QStringLiteral("Кварцон " KVARTSON_FILE_VERSION);
}

void writePdf(const PreparedReport &report, QIODevice &device, const QString &fileName)
{
    CheckedOutput output(device);
    {
        QPdfWriter writer(&output);
        writer.setResolution(1200);
        writer.setCreator(producerName());
        writer.setTitle(report.title);
        writer.setPageSize(pageSize(report));
        writer.setPageOrientation(report.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPainter painter;
        if (!painter.begin(&writer))
            cannotWrite(fileName, output.failed() ? output.fault() : QStringLiteral("файл не создается"));
        const double pixelsPerMm = writer.resolution() / 25.4;
        for (size_t i = 0; i < report.pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            paintPage(painter, report.pages[i], pixelsPerMm);
        }
        if (!painter.end() && !output.failed())
            cannotWrite(fileName, QStringLiteral("запись прервана"));
    }
    if (output.failed())
        cannotWrite(fileName, output.fault());
}

void exportPdf(const PreparedReport &report, const QString &path)
{
    saveThrough(path, [&](QIODevice &device) { writePdf(report, device, path); });
}

QStringList jpegPageFiles(const QString &path, int pages)
{
    QStringList files {path};
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = path.left(path.size() - suffix.size());
    for (int i = 2; i <= pages; ++i)
        files << QStringLiteral("%1-%2%3").arg(base).arg(i).arg(suffix);
    return files;
}

QStringList staleJpegPageFiles(const QString &path, int pages)
{
    QStringList stale;
    for (int page = std::max(pages, 1) + 1;; ++page) {
        const QString file = jpegPageFiles(path, page).constLast();
        if (!QFileInfo::exists(file))
            return stale;
        stale << file;
    }
}

QSize jpegPageSize(const PreparedReport &report, const QString &path, int dotsPerInch)
{
    const double pixelsPerMm = dotsPerInch / 25.4;
    const QSizeF size = report.page.orientedSize();
    const double width = std::round(size.width() * pixelsPerMm);
    const double height = std::round(size.height() * pixelsPerMm);
    // JPEG holds at most 65 535 pixels a side; the picture is made whole in
    // memory first, four bytes a pixel.
    constexpr double largestSide = 65500;
    constexpr double largestBytes = 1024.0 * 1024 * 1024;
    if (width < 1 || height < 1 || width > largestSide || height > largestSide || width * height * 4 > largestBytes)
        cannotWrite(path, QStringLiteral("страница %1 × %2 мм слишком велика для рисунка JPEG при %3 dpi")
                              .arg(QLocale().toString(size.width(), 'g', 6), QLocale().toString(size.height(), 'g', 6))
                              .arg(dotsPerInch));
    return QSize(int(width), int(height));
}

QStringList exportJpeg(const PreparedReport &report, const QString &path, int dotsPerInch)
{
    const QStringList targets = jpegPageFiles(path, int(report.pages.size()));
    const QSize pixels = jpegPageSize(report, path, dotsPerInch);
    writeReplacing(targets, [&](const QStringList &files) {
        const double pixelsPerMm = dotsPerInch / 25.4;
        for (size_t i = 0; i < report.pages.size(); ++i) {
            QImage image(pixels, QImage::Format_RGB32);
            if (image.isNull())
                cannotWrite(targets[qsizetype(i)], QStringLiteral("не хватает памяти для страницы"));
            image.setDotsPerMeterX(int(std::lround(pixelsPerMm * 1000)));
            image.setDotsPerMeterY(int(std::lround(pixelsPerMm * 1000)));
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                paintPage(painter, report.pages[i], pixelsPerMm);
            }
            QImageWriter writer(files[qsizetype(i)], "jpeg");
            writer.setQuality(92);
            writer.setText(QStringLiteral("Software"), producerName());
            if (!writer.write(image))
                cannotWrite(targets[qsizetype(i)], writer.errorString());
        }
    }, staleJpegPageFiles(path, int(report.pages.size())));
    return targets;
}

void writeFileReplacing(const QString &path, const std::function<void(const QString &temporary)> &write)
{
    writeReplacing({path}, [&](const QStringList &files) { write(files[0]); });
}

void exportXlsx(const PreparedReport &report, const QString &path)
{
    exportXlsx(ReportSheet::of(report), path);
}

namespace {

QString rtfText(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\line ");
        else if (code == 0x00A0)
            out += QStringLiteral("\\~");
        else if (c == pageNumberMark)
            out += QStringLiteral("{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}");
        else if (c == pageCountMark)
            out += QStringLiteral("{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}");
        else if (code < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(int(qint16(code)));
    }
    return out;
}

int twips(double mm)
{
    return int(std::lround(mm * 1440 / 25.4));
}

// One band placed on a page: its texts and the room it takes.
struct BandInstance
{
    BandKind kind = BandKind::Data;
    double top = 0;
    double height = 0;
    std::vector<const LaidText *> items;
};

// The bands of a page in the order they were placed.
std::vector<BandInstance> bandsOf(const LaidPage &page)
{
    std::vector<BandInstance> bands;
    for (const LaidText &item : page.items) {
        double top = item.bandTop;
        double height = item.bandHeight;
        if (height <= 0) { // a report saved before bands were recorded: the texts' own extent
            top = item.rect.top();
            height = item.rect.height();
        }
        BandInstance *band = nullptr;
        for (BandInstance &candidate : bands)
            if (candidate.kind == item.band
                && (item.bandHeight > 0 ? std::abs(candidate.top - top) < 0.01
                                        : top < candidate.top + candidate.height - 0.01 && top + height > candidate.top + 0.01))
                band = &candidate;
        if (!band) {
            bands.push_back({item.band, top, height, {}});
            band = &bands.back();
        } else if (item.bandHeight <= 0) {
            const double bottom = std::max(band->top + band->height, top + height);
            band->top = std::min(band->top, top);
            band->height = bottom - band->top;
        }
        band->items.push_back(&item);
    }
    std::stable_sort(bands.begin(), bands.end(), [](const BandInstance &a, const BandInstance &b) { return a.top < b.top; });
    return bands;
}

// Writes a report as a word processor's document that paginates as the
// report does, rather than as pictures of its pages: the page header and
// footer are the document's own (the page number a field), the report's
// title stands above one table whose first rows are the column header,
// repeated on every page, followed by a row per line and the summary.
// Rows have the laid-out height, exact where no text wraps and at least that
// where one does; texts keep the layout's line breaks and line height; no
// page break is forced, so the word processor breaks where the report did.
class RtfWriter
{
public:
    explicit RtfWriter(const PreparedReport &report) : m_report(report)
    {
        for (const LaidPage &page : report.pages)
            for (const LaidText &item : page.items) {
                if (!m_fonts.contains(item.font.family))
                    m_fonts << item.font.family;
                if (!m_colours.contains(item.colour))
                    m_colours << item.colour;
                if (item.fill.isValid() && !m_colours.contains(item.fill))
                    m_colours << item.fill;
            }
        if (m_fonts.isEmpty())
            m_fonts << QStringLiteral("Arial");
        m_left = report.page.margins.left();
        m_bodyHeight = report.page.orientedSize().height() - report.page.margins.top() - report.page.margins.bottom();
    }

    QByteArray write()
    {
        std::vector<std::vector<BandInstance>> pages;
        for (const LaidPage &page : m_report.pages)
            pages.push_back(bandsOf(page));
        double headerHeight = 0;
        double footerHeight = 0;
        const BandInstance *header = nullptr;
        const BandInstance *footer = nullptr;
        if (!pages.empty())
            for (const BandInstance &band : pages.front()) {
                if (band.kind == BandKind::PageHeader) {
                    header = &band;
                    headerHeight = band.height;
                } else if (band.kind == BandKind::PageFooter) {
                    footer = &band;
                    footerHeight = band.height;
                }
            }
        m_bodyHeight -= headerHeight + footerHeight;

        m_out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl");
        for (qsizetype i = 0; i < m_fonts.size(); ++i)
            m_out += QStringLiteral("{\\f%1\\fswiss\\fcharset204 %2;}").arg(i).arg(rtfText(m_fonts[i]));
        m_out += QStringLiteral("}\n{\\colortbl;");
        for (const QColor &colour : m_colours)
            m_out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(colour.red()).arg(colour.green()).arg(colour.blue());
        m_out += QStringLiteral("}\n{\\info{\\title %1}{\\author %2}{\\doccomm %2}}\n")
                     .arg(rtfText(m_report.title), rtfText(producerName()));
        const QSizeF size = m_report.page.orientedSize();
        const QMarginsF &m = m_report.page.margins;
        m_out += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6\\headery%7\\footery%8%9\n")
                     .arg(twips(size.width())).arg(twips(size.height()))
                     .arg(twips(m.left())).arg(twips(m.right()))
                     .arg(twips(m.top() + headerHeight)).arg(twips(m.bottom() + footerHeight))
                     .arg(twips(m.top())).arg(twips(m.bottom()))
                     .arg(m_report.page.landscape ? QStringLiteral("\\landscape") : QString());
        m_out += QStringLiteral("\\sectd\\pgwsxn%1\\pghsxn%2\\marglsxn%3\\margrsxn%4\\margtsxn%5\\margbsxn%6"
                                "\\headery%7\\footery%8%9\n")
                     .arg(twips(size.width())).arg(twips(size.height()))
                     .arg(twips(m.left())).arg(twips(m.right()))
                     .arg(twips(m.top() + headerHeight)).arg(twips(m.bottom() + footerHeight))
                     .arg(twips(m.top())).arg(twips(m.bottom()))
                     .arg(m_report.page.landscape ? QStringLiteral("\\lndscpsxn") : QString());
        if (header) {
            m_out += QStringLiteral("{\\header ");
            writeBand(*header, {});
            m_out += QStringLiteral("\\pard\\plain\\sl-2\\slmult0\\fs2\\par}\n");
        }
        if (footer) {
            m_out += QStringLiteral("{\\footer ");
            writeBand(*footer, {});
            m_out += QStringLiteral("\\pard\\plain\\sl-2\\slmult0\\fs2\\par}\n");
        }

        // The title, then the one table: header, lines, summary.
        std::vector<BandInstance> table;
        bool headerTaken = false;
        for (size_t p = 0; p < pages.size(); ++p)
            for (const BandInstance &band : pages[p]) {
                switch (band.kind) {
                case BandKind::ReportTitle:
                    writeBand(band, {});
                    m_out += QStringLiteral("\\pard\\plain\\sl-2\\slmult0\\fs2\\par\n");
                    break;
                case BandKind::ColumnHeader:
                    if (!headerTaken)
                        table.push_back(band);
                    headerTaken = true;
                    break;
                case BandKind::Data:
                    if (p > 0 && isContinuation(band) && !table.empty() && table.back().kind == BandKind::Data)
                        join(table.back(), band);
                    else
                        table.push_back(band);
                    break;
                case BandKind::Summary:
                    table.push_back(band);
                    break;
                case BandKind::PageHeader:
                case BandKind::PageFooter:
                    break;
                }
            }
        for (size_t i = 0; i < table.size(); ++i) {
            RowKind kind;
            kind.repeated = table[i].kind == BandKind::ColumnHeader;
            // The summary goes whole to the next page when it does not fit, as in the report.
            kind.keepWithNext = table[i].kind == BandKind::Summary && i + 1 < table.size();
            writeBand(table[i], kind);
        }
        m_out += rtfPictures(picturesOf(m_report));
        m_out += QStringLiteral("\\pard\\plain\\sl-2\\slmult0\\fs2\\par\n}\n");
        return m_out.toLatin1();
    }

private:
    struct RowKind
    {
        bool repeated = false;
        bool keepWithNext = false;
    };

    // The rest of a line that went on over a page: only its wrapped texts.
    static bool isContinuation(const BandInstance &band)
    {
        for (const LaidText *item : band.items)
            if (!item->wrap && !item->text().isEmpty())
                return false;
        return true;
    }

    // Joins the rest of a split line to its start, so the word processor
    // breaks the one row where it needs to.
    void join(BandInstance &start, const BandInstance &rest)
    {
        for (const LaidText *item : rest.items) {
            for (const LaidText *&first : start.items) {
                if (std::abs(first->rect.left() - item->rect.left()) < 0.01 && !item->text().isEmpty()) {
                    m_joined.push_back(*first);
                    m_joined.back().lines += item->lines;
                    m_joined.back().rect.setHeight(first->rect.height() + item->rect.height());
                    first = &m_joined.back();
                }
            }
        }
        start.height += rest.height;
    }

    int colourIndex(const QColor &colour) const { return int(m_colours.indexOf(colour)) + 1; }

    QString border(const LaidText &item, const char *prefix) const
    {
        const QString line = QStringLiteral("\\brdrs\\brdrw%1").arg(std::max(1, int(std::lround(item.frame.width * 20))));
        QString out;
        const QString p = QLatin1String(prefix);
        if (item.frame.top)
            out += p + QStringLiteral("t") + line;
        if (item.frame.left)
            out += p + QStringLiteral("l") + line;
        if (item.frame.bottom)
            out += p + QStringLiteral("b") + line;
        if (item.frame.right)
            out += p + QStringLiteral("r") + line;
        return out;
    }

    // A band as table rows: a row for each strip of the band that no text
    // crosses, in it a cell for each group of texts side by side.
    void writeBand(const BandInstance &band, RowKind kind)
    {
        std::vector<const LaidText *> items = band.items;
        std::stable_sort(items.begin(), items.end(),
                         [](const LaidText *a, const LaidText *b) { return a->rect.top() < b->rect.top(); });
        struct Strip { double top; double bottom; std::vector<const LaidText *> items; };
        std::vector<Strip> strips;
        for (const LaidText *item : items) {
            if (strips.empty() || item->rect.top() >= strips.back().bottom - 0.01)
                strips.push_back({strips.empty() ? band.top : item->rect.top(), item->rect.bottom(), {}});
            strips.back().bottom = std::max(strips.back().bottom, item->rect.bottom());
            strips.back().items.push_back(item);
        }
        for (size_t i = 0; i < strips.size(); ++i) {
            const double end = i + 1 < strips.size() ? strips[i + 1].top : band.top + band.height;
            RowKind rowKind = kind;
            rowKind.keepWithNext = kind.keepWithNext || i + 1 < strips.size();
            writeRow(strips[i].items, strips[i].top, std::max(end - strips[i].top, 0.1), rowKind);
        }
    }

    void writeRow(std::vector<const LaidText *> items, double top, double height, RowKind kind)
    {
        std::stable_sort(items.begin(), items.end(),
                         [](const LaidText *a, const LaidText *b) { return a->rect.left() < b->rect.left(); });
        struct Cell { double left; double right; std::vector<const LaidText *> items; };
        std::vector<Cell> cells;
        double x = m_left;
        for (const LaidText *item : items) {
            if (!cells.empty() && item->rect.left() < cells.back().right - 0.3) {
                cells.back().right = std::max(cells.back().right, item->rect.right());
                cells.back().items.push_back(item);
                continue;
            }
            if (item->rect.left() - x > 0.3)
                cells.push_back({x, item->rect.left(), {}});
            cells.push_back({std::max(x, item->rect.left()), item->rect.right(), {item}});
            x = item->rect.right();
        }
        if (cells.empty())
            cells.push_back({m_left, m_left + m_report.page.printableWidth(), {}});
        bool wraps = false;
        for (const LaidText *item : items)
            wraps = wraps || item->wrap;

        // The texts come with the layout's line breaks; half the right padding
        // spare keeps a word processor measuring a hair wider from breaking
        // a line once more.
        const int padX = twips(paddingX);
        const int padY = twips(paddingY);
        m_out += QStringLiteral("\\trowd\\trgaph0\\trleft%1\\trpaddl%2\\trpaddr%3\\trpaddt%4\\trpaddb%4"
                                "\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3\\trrh%5")
                     .arg(twips(cells.front().left - m_left)).arg(padX).arg(padX / 2).arg(padY)
                     .arg(wraps ? twips(height) : -twips(height));
        if (kind.repeated)
            m_out += QStringLiteral("\\trhdr");
        if (height < m_bodyHeight)
            m_out += QStringLiteral("\\trkeep");
        if (kind.keepWithNext)
            m_out += QStringLiteral("\\trkeepfollow");
        for (const Cell &cell : cells) {
            if (cell.items.size() == 1) {
                const LaidText &item = *cell.items.front();
                const bool fills = std::abs(item.rect.top() - top) < 0.05 && std::abs(item.rect.height() - height) < 0.05;
                if (fills)
                    m_out += border(item, "\\clbrdr");
                if (item.fill.isValid() && fills)
                    m_out += QStringLiteral("\\clcbpat%1").arg(colourIndex(item.fill));
                m_out += !fills || item.vAlign == VAlign::Top ? QStringLiteral("\\clvertalt")
                         : item.vAlign == VAlign::Center      ? QStringLiteral("\\clvertalc")
                                                              : QStringLiteral("\\clvertalb");
            }
            m_out += QStringLiteral("\\cellx%1").arg(twips(cell.right - m_left));
        }
        m_out += QLatin1Char('\n');
        for (const Cell &cell : cells) {
            if (cell.items.empty())
                m_out += QStringLiteral("\\pard\\intbl\\plain\\sl-2\\slmult0\\fs2");
            double cursor = top + paddingY;
            const bool single = cell.items.size() == 1
                                && std::abs(cell.items.front()->rect.top() - top) < 0.05
                                && std::abs(cell.items.front()->rect.height() - height) < 0.05;
            for (size_t i = 0; i < cell.items.size(); ++i) {
                const LaidText &item = *cell.items[i];
                if (i > 0)
                    m_out += QStringLiteral("\\par\n");
                const double lh = lineHeight(item.font);
                const double before = single ? 0 : std::max(0.0, item.rect.top() + paddingY - cursor);
                cursor += before + lh * std::max<qsizetype>(1, item.lines.size());
                m_out += QStringLiteral("\\pard\\intbl\\plain");
                m_out += item.hAlign == HAlign::Left     ? QStringLiteral("\\ql")
                         : item.hAlign == HAlign::Center ? QStringLiteral("\\qc")
                                                         : QStringLiteral("\\qr");
                m_out += QStringLiteral("\\sb%1\\sa0\\sl-%2\\slmult0").arg(twips(before)).arg(twips(lh));
                if (!single)
                    m_out += border(item, "\\brdr");
                if (kind.keepWithNext)
                    m_out += QStringLiteral("\\keepn");
                const QString text = item.pageFields.isEmpty() ? item.text() : item.pageFields;
                m_out += QStringLiteral("{\\f%1\\fs%2\\cf%3%4%5 %6}")
                             .arg(m_fonts.indexOf(item.font.family))
                             .arg(int(std::lround(item.font.size * 2)))
                             .arg(colourIndex(item.colour))
                             .arg(item.font.bold ? QStringLiteral("\\b") : QString())
                             .arg(item.font.italic ? QStringLiteral("\\i") : QString())
                             .arg(rtfText(text));
            }
            m_out += QStringLiteral("\\cell\n");
        }
        m_out += QStringLiteral("\\row\n");
    }

    const PreparedReport &m_report;
    QStringList m_fonts;
    QList<QColor> m_colours {Qt::black};
    std::list<LaidText> m_joined; // split lines joined again
    double m_left = 0;
    double m_bodyHeight = 0;
    QString m_out;
};

} // namespace

void writeRtf(const PreparedReport &report, QIODevice &device, const QString &fileName)
{
    writeBytes(RtfWriter(report).write(), device, fileName);
}

void exportRtf(const PreparedReport &report, const QString &path)
{
    saveThrough(path, [&](QIODevice &device) { writeRtf(report, device, path); });
}

void writePrepared(const PreparedReport &report, QIODevice &device, const QString &fileName)
{
    writeBytes(report.toXml(), device, fileName);
}

void savePrepared(const PreparedReport &report, const QString &path)
{
    saveThrough(path, [&](QIODevice &device) { writePrepared(report, device, path); });
}

PreparedReport openPrepared(const QString &path)
{
    refuseLargeReportFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Не удалось открыть файл «%1»: %2.")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    return PreparedReport::fromXml(file.readAll(), path);
}

} // namespace kvartson::report
