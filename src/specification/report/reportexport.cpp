#include "specification/report/reportexport.h"

#include "specification/report/reportcircuit.h"
#include "specification/report/reportrender.h"

#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

namespace kvartson::report {

namespace {

constexpr double edgeTolerance = 0.3; // millimetres

[[noreturn]] void cannotWrite(const QString &path, const QString &fault)
{
    throw ReportError(QStringLiteral("Не удалось записать файл «%1»: %2.")
                          .arg(QDir::toNativeSeparators(path), fault));
}

// libxlsxwriter writes every number, cell values and widths alike, with
// printf; a file must hold "172.05" whatever locale the caller's C library is
// in, so this thread writes in the "C" numeric locale while the object lives.
class CNumericLocale
{
public:
    CNumericLocale()
    {
        const locale_t current = duplocale(uselocale(locale_t(nullptr)));
        m_c = current ? newlocale(LC_NUMERIC_MASK, "C", current) : locale_t(nullptr);
        if (!m_c && current)
            freelocale(current);
        if (m_c)
            m_previous = uselocale(m_c);
    }
    ~CNumericLocale()
    {
        if (!m_c)
            return;
        uselocale(m_previous);
        freelocale(m_c);
    }
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    locale_t m_c = nullptr;
    locale_t m_previous = nullptr;
};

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

void replace(const QString &temporary, const QString &target)
{
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (error) {
        QFile::remove(temporary);
        cannotWrite(target, QString::fromLocal8Bit(error.message()));
    }
}

// Runs write on temporary names beside the targets, then puts every file in
// place; write throws or returns false with a fault to give up.
void writeReplacing(const QStringList &targets, const std::function<void(const QStringList &)> &write)
{
    QStringList temporaries;
    for (const QString &target : targets)
        temporaries << temporaryBeside(target);
    try {
        write(temporaries);
    } catch (...) {
        for (const QString &temporary : temporaries)
            QFile::remove(temporary);
        throw;
    }
    for (qsizetype i = 0; i < targets.size(); ++i)
        replace(temporaries[i], targets[i]);
}

QPageSize pageSize(const PreparedReport &report)
{
    return QPageSize(report.page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

QString xlsxFormat(const QString &format)
{
    return format.isEmpty() ? QStringLiteral("General") : format;
}

} // namespace

QString producerName()
{
    return QStringLiteral("Кварцон " KVARTSON_FILE_VERSION);
}

void exportPdf(const PreparedReport &report, const QString &path)
{
    writeReplacing({path}, [&](const QStringList &files) {
        {
            QPdfWriter writer(files[0]);
            writer.setResolution(1200);
            writer.setCreator(producerName());
            writer.setTitle(report.title);
            writer.setPageSize(pageSize(report));
            writer.setPageOrientation(report.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
            QPainter painter;
            if (!painter.begin(&writer))
                cannotWrite(path, QStringLiteral("файл не создается"));
            const double pixelsPerMm = writer.resolution() / 25.4;
            for (size_t i = 0; i < report.pages.size(); ++i) {
                if (i > 0)
                    writer.newPage();
                paintPage(painter, report.pages[i], pixelsPerMm);
            }
            if (!painter.end())
                cannotWrite(path, QStringLiteral("запись прервана"));
        }
        const QFileInfo written(files[0]);
        if (!written.exists() || written.size() == 0)
            cannotWrite(path, QStringLiteral("файл не создается"));
    });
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

QStringList exportJpeg(const PreparedReport &report, const QString &path, int dotsPerInch)
{
    const QStringList targets = jpegPageFiles(path, int(report.pages.size()));
    writeReplacing(targets, [&](const QStringList &files) {
        const double pixelsPerMm = dotsPerInch / 25.4;
        const QSizeF size = report.page.orientedSize();
        for (size_t i = 0; i < report.pages.size(); ++i) {
            QImage image(int(std::lround(size.width() * pixelsPerMm)), int(std::lround(size.height() * pixelsPerMm)),
                         QImage::Format_RGB32);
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
    });
    return targets;
}

ReportGrid makeGrid(const PreparedReport &report)
{
    ReportGrid grid;
    std::vector<double> edges;
    for (const LaidPage &page : report.pages)
        for (const LaidText &item : page.items) {
            edges.push_back(item.rect.left());
            edges.push_back(item.rect.right());
        }
    std::sort(edges.begin(), edges.end());
    for (double edge : edges)
        if (grid.edges.empty() || edge - grid.edges.back() > edgeTolerance)
            grid.edges.push_back(edge);
    auto nearestEdge = [&](double x) {
        const auto it = std::lower_bound(grid.edges.begin(), grid.edges.end(), x - edgeTolerance);
        return int(std::min<ptrdiff_t>(it - grid.edges.begin(), ptrdiff_t(grid.edges.size()) - 1));
    };

    for (const LaidPage &page : report.pages) {
        std::vector<const LaidText *> items;
        for (const LaidText &item : page.items)
            items.push_back(&item);
        std::stable_sort(items.begin(), items.end(), [](const LaidText *a, const LaidText *b) {
            return a->rect.top() < b->rect.top() - edgeTolerance
                   || (std::abs(a->rect.top() - b->rect.top()) <= edgeTolerance && a->rect.left() < b->rect.left());
        });
        bool firstOfPage = true;
        double previousBottom = report.page.margins.top();
        for (size_t i = 0; i < items.size();) {
            const double top = items[i]->rect.top();
            GridRow row;
            std::vector<bool> taken(grid.edges.size(), false);
            for (; i < items.size() && items[i]->rect.top() - top <= edgeTolerance; ++i) {
                const LaidText *item = items[i];
                const int first = nearestEdge(item->rect.left());
                const int last = std::max(first + 1, nearestEdge(item->rect.right()));
                bool free = true;
                for (int c = first; c < last; ++c)
                    free = free && !taken[size_t(c)];
                if (!free)
                    continue; // overlapping texts: the table formats keep the first
                for (int c = first; c < last; ++c)
                    taken[size_t(c)] = true;
                row.cells.push_back({item, first, last - first});
                row.height = std::max(row.height, item->rect.height());
            }
            // Blank space between bands stays, so each page keeps its look.
            const double gap = top - previousBottom;
            if (gap >= 2.0) {
                GridRow spacer;
                spacer.height = gap * 0.8;
                spacer.startsPage = firstOfPage;
                firstOfPage = false;
                grid.rows.push_back(spacer);
            }
            row.startsPage = firstOfPage;
            firstOfPage = false;
            previousBottom = std::max(previousBottom, top + row.height);
            grid.rows.push_back(std::move(row));
        }
        if (firstOfPage) {
            GridRow empty;
            empty.height = 5;
            empty.startsPage = true;
            grid.rows.push_back(empty);
        }
    }
    return grid;
}

void exportXlsx(const PreparedReport &report, const QString &path)
{
    writeReplacing({path}, [&](const QStringList &files) {
        const CNumericLocale cNumbers;
        const ReportGrid grid = makeGrid(report);
        const QByteArray fileName = QFile::encodeName(files[0]);
        lxw_workbook *workbook = workbook_new(fileName.constData());
        if (!workbook)
            cannotWrite(path, QStringLiteral("файл не создается"));
        const QByteArray title = report.title.toUtf8();
        const QByteArray author = producerName().toUtf8();
        lxw_doc_properties properties {};
        properties.title = const_cast<char *>(title.constData());
        properties.author = const_cast<char *>(author.constData());
        workbook_set_properties(workbook, &properties);
        const QByteArray sheetName = (report.title.isEmpty() ? QStringLiteral("Отчет") : report.title.left(31)).toUtf8();
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName.constData());

        worksheet_set_paper(sheet, 9); // A4
        if (report.page.landscape)
            worksheet_set_landscape(sheet);
        else
            worksheet_set_portrait(sheet);
        const QMarginsF &m = report.page.margins;
        worksheet_set_margins(sheet, m.left() / 25.4, m.right() / 25.4, m.top() / 25.4, m.bottom() / 25.4);
        worksheet_fit_to_pages(sheet, 1, 0);
        worksheet_gridlines(sheet, LXW_HIDE_ALL_GRIDLINES);

        for (size_t c = 0; c + 1 < grid.edges.size(); ++c) {
            const double pixels = (grid.edges[c + 1] - grid.edges[c]) * 96 / 25.4;
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(0.5, (pixels - 5) / 7), nullptr);
        }

        std::map<QString, lxw_format *> formats;
        std::vector<QByteArray> keep; // texts libxlsxwriter reads at the end
        auto formatFor = [&](const LaidText &item) {
            const QString key = QStringList{item.font.family, QString::number(item.font.size),
                                            QString::number(item.font.bold), QString::number(item.font.italic),
                                            QString::number(int(item.hAlign)), QString::number(int(item.vAlign)),
                                            QString::number(item.frame.left), QString::number(item.frame.top),
                                            QString::number(item.frame.right), QString::number(item.frame.bottom),
                                            item.fill.isValid() ? item.fill.name() : QString(), item.colour.name(),
                                            item.number ? xlsxFormat(item.format) : QString(),
                                            QString::number(item.lines.size() > 1)}
                                    .join(QLatin1Char('|'));
            auto found = formats.find(key);
            if (found != formats.end())
                return found->second;
            lxw_format *format = workbook_add_format(workbook);
            keep.push_back(item.font.family.toUtf8());
            format_set_font_name(format, keep.back().constData());
            format_set_font_size(format, item.font.size);
            if (item.font.bold)
                format_set_bold(format);
            if (item.font.italic)
                format_set_italic(format);
            format_set_align(format, item.hAlign == HAlign::Left     ? LXW_ALIGN_LEFT
                                     : item.hAlign == HAlign::Center ? LXW_ALIGN_CENTER
                                                                     : LXW_ALIGN_RIGHT);
            format_set_align(format, item.vAlign == VAlign::Top      ? LXW_ALIGN_VERTICAL_TOP
                                     : item.vAlign == VAlign::Center ? LXW_ALIGN_VERTICAL_CENTER
                                                                     : LXW_ALIGN_VERTICAL_BOTTOM);
            const uint8_t border = item.frame.width >= 1.0 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
            if (item.frame.left)
                format_set_left(format, border);
            if (item.frame.top)
                format_set_top(format, border);
            if (item.frame.right)
                format_set_right(format, border);
            if (item.frame.bottom)
                format_set_bottom(format, border);
            if (item.fill.isValid())
                format_set_bg_color(format, lxw_color_t(item.fill.rgb() & 0xFFFFFF));
            format_set_font_color(format, lxw_color_t(item.colour.rgb() & 0xFFFFFF));
            if (item.number) {
                keep.push_back(xlsxFormat(item.format).toUtf8());
                format_set_num_format(format, keep.back().constData());
            }
            if (item.lines.size() > 1)
                format_set_text_wrap(format);
            formats.emplace(key, format);
            return format;
        };

        std::vector<lxw_row_t> breaks;
        for (size_t r = 0; r < grid.rows.size(); ++r) {
            const GridRow &row = grid.rows[r];
            const lxw_row_t rowIndex = lxw_row_t(r);
            if (row.startsPage && r > 0)
                breaks.push_back(rowIndex);
            worksheet_set_row(sheet, rowIndex, std::max(1.0, row.height * 72 / 25.4), nullptr);
            for (const GridCell &cell : row.cells) {
                const LaidText &item = *cell.item;
                lxw_format *format = formatFor(item);
                const lxw_col_t first = lxw_col_t(cell.column);
                const lxw_col_t last = lxw_col_t(cell.column + cell.span - 1);
                const QByteArray text = item.text().toUtf8();
                if (last > first)
                    worksheet_merge_range(sheet, rowIndex, first, rowIndex, last, "", format);
                if (item.number)
                    worksheet_write_number(sheet, rowIndex, first, *item.number, format);
                else if (!text.isEmpty())
                    worksheet_write_string(sheet, rowIndex, first, text.constData(), format);
                else
                    worksheet_write_blank(sheet, rowIndex, first, format);
            }
        }
        breaks.push_back(0);
        if (breaks.size() > 1)
            worksheet_set_h_pagebreaks(sheet, breaks.data());
        std::vector<QByteArray> pictures;
        addPictureSheets(workbook, report, pictures);
        const lxw_error error = workbook_close(workbook);
        if (error != LXW_NO_ERROR)
            cannotWrite(path, QString::fromUtf8(lxw_strerror(error)));
    });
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

} // namespace

void exportRtf(const PreparedReport &report, const QString &path)
{
    const ReportGrid grid = makeGrid(report);
    QStringList fonts;
    QList<QColor> colours {Qt::black};
    for (const LaidPage &page : report.pages)
        for (const LaidText &item : page.items) {
            if (!fonts.contains(item.font.family))
                fonts << item.font.family;
            if (!colours.contains(item.colour))
                colours << item.colour;
            if (item.fill.isValid() && !colours.contains(item.fill))
                colours << item.fill;
        }
    if (fonts.isEmpty())
        fonts << QStringLiteral("Arial");

    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl");
    for (qsizetype i = 0; i < fonts.size(); ++i)
        rtf += QStringLiteral("{\\f%1\\fswiss\\fcharset204 %2;}").arg(i).arg(rtfText(fonts[i]));
    rtf += QStringLiteral("}\n{\\colortbl;");
    for (const QColor &colour : colours)
        rtf += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(colour.red()).arg(colour.green()).arg(colour.blue());
    rtf += QStringLiteral("}\n{\\info{\\title %1}{\\author %2}{\\doccomm %2}}\n")
               .arg(rtfText(report.title), rtfText(producerName()));
    const QSizeF size = report.page.orientedSize();
    const QMarginsF &m = report.page.margins;
    rtf += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6%7\n")
               .arg(twips(size.width())).arg(twips(size.height()))
               .arg(twips(m.left())).arg(twips(m.right())).arg(twips(m.top())).arg(twips(m.bottom()))
               .arg(report.page.landscape ? QStringLiteral("\\landscape") : QString());
    const double left = report.page.margins.left();
    auto colourIndex = [&](const QColor &colour) { return colours.indexOf(colour) + 1; };
    for (size_t r = 0; r < grid.rows.size(); ++r) {
        const GridRow &row = grid.rows[r];
        if (row.startsPage && r > 0)
            rtf += QStringLiteral("\\pard\\plain\\fs2\\page\\par\n");
        rtf += QStringLiteral("\\trowd\\trgaph0\\trleft0\\trrh%1").arg(twips(row.height));
        // Cells: the row's texts, with blank cells over the gaps between them.
        struct Cell { const LaidText *item; double right; };
        std::vector<Cell> cells;
        double x = left;
        for (const GridCell &cell : row.cells) {
            const double cellLeft = grid.edges[size_t(cell.column)];
            if (cellLeft - x > edgeTolerance)
                cells.push_back({nullptr, cellLeft});
            x = grid.edges[size_t(cell.column + cell.span)];
            cells.push_back({cell.item, x});
        }
        if (cells.empty())
            cells.push_back({nullptr, left + report.page.printableWidth()});
        for (const Cell &cell : cells) {
            if (const LaidText *item = cell.item) {
                const QString border = QStringLiteral("\\brdrs\\brdrw%1").arg(std::max(1, int(std::lround(item->frame.width * 20))));
                if (item->frame.top)
                    rtf += QStringLiteral("\\clbrdrt") + border;
                if (item->frame.left)
                    rtf += QStringLiteral("\\clbrdrl") + border;
                if (item->frame.bottom)
                    rtf += QStringLiteral("\\clbrdrb") + border;
                if (item->frame.right)
                    rtf += QStringLiteral("\\clbrdrr") + border;
                if (item->fill.isValid())
                    rtf += QStringLiteral("\\clcbpat%1").arg(colourIndex(item->fill));
                rtf += item->vAlign == VAlign::Top      ? QStringLiteral("\\clvertalt")
                       : item->vAlign == VAlign::Center ? QStringLiteral("\\clvertalc")
                                                        : QStringLiteral("\\clvertalb");
            }
            rtf += QStringLiteral("\\cellx%1").arg(twips(cell.right - left));
        }
        rtf += QLatin1Char('\n');
        for (const Cell &cell : cells) {
            rtf += QStringLiteral("\\pard\\intbl");
            if (const LaidText *item = cell.item) {
                rtf += item->hAlign == HAlign::Left     ? QStringLiteral("\\ql")
                       : item->hAlign == HAlign::Center ? QStringLiteral("\\qc")
                                                        : QStringLiteral("\\qr");
                rtf += QStringLiteral("\\li%1\\ri%1{\\f%2\\fs%3\\cf%4%5%6 %7}")
                           .arg(twips(1.0))
                           .arg(fonts.indexOf(item->font.family))
                           .arg(int(std::lround(item->font.size * 2)))
                           .arg(colourIndex(item->colour))
                           .arg(item->font.bold ? QStringLiteral("\\b") : QString())
                           .arg(item->font.italic ? QStringLiteral("\\i") : QString())
                           .arg(rtfText(item->text()));
            }
            rtf += QStringLiteral("\\cell\n");
        }
        rtf += QStringLiteral("\\row\n");
    }
    rtf += rtfPictures(report);
    rtf += QStringLiteral("\\pard\\plain\\fs2\\par\n}\n");

    writeReplacing({path}, [&](const QStringList &files) {
        QFile file(files[0]);
        if (!file.open(QIODevice::WriteOnly) || file.write(rtf.toLatin1()) < 0 || !file.flush())
            cannotWrite(path, file.errorString());
    });
}

void savePrepared(const PreparedReport &report, const QString &path)
{
    writeReplacing({path}, [&](const QStringList &files) {
        QFile file(files[0]);
        if (!file.open(QIODevice::WriteOnly) || file.write(report.toXml()) < 0 || !file.flush())
            cannotWrite(path, file.errorString());
    });
}

PreparedReport openPrepared(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Не удалось открыть файл «%1»: %2.")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    return PreparedReport::fromXml(file.readAll(), path);
}

} // namespace kvartson::report
