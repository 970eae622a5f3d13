// The XLSX writer: the one part of the program that links libxlsxwriter, built
// as a module that the program loads when it first writes a workbook.
#include "specification/report/workbookwriter.h"

#include <QFile>
#include <QStringList>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <locale.h>
#include <map>

namespace kvartson::report {

namespace {

// An empty number format becomes "General", the spreadsheet's default; the cache key and the
// format set both go through this, so they always agree.
QString xlsxFormat(const QString &format)
{
    return format.isEmpty() ? QStringLiteral("General") : format;
}

// The paper sizes a spreadsheet names by number; others print on A4, fitted.
int paperOf(const PageSetup &page)
{
    // Width, height and paper number per row; a page matches when both dimensions, compared as
    // given and not swapped, differ by less than 1, so 210.4 by 297.3 gives 9.
    const struct { double width, height; int paper; } sizes[] = {
        {210, 297, 9}, {297, 420, 8}, {148, 210, 11}, {215.9, 279.4, 1}, {215.9, 355.6, 5},
    };
    for (const auto &size : sizes)
        if (std::abs(page.size.width() - size.width) < 1 && std::abs(page.size.height() - size.height) < 1)
            return size.paper;
    // No match falls back to 9, the same A4 number the picture sheets use, and the fit-to-pages
    // setting then scales the table onto it.
    return 9;
}

// libxlsxwriter writes every number, cell values and widths alike, with
// printf; a file must hold "172.05" whatever locale the caller's C library is
// in, so this thread writes in the "C" numeric locale while the object lives.
class CNumericLocale
{
public:
    CNumericLocale()
    {
        // uselocale with a null argument only reports the thread's locale; the duplicate is the
        // base newlocale builds on, so only the numeric category becomes "C" and every other
        // category stays.
        const locale_t current = duplocale(uselocale(locale_t(nullptr)));
        m_c = current ? newlocale(LC_NUMERIC_MASK, "C", current) : locale_t(nullptr);
        // On success newlocale takes over the duplicate; only when it fails is the duplicate still
        // ours to free.
        if (!m_c && current)
            freelocale(current);
        // If either step failed, the thread keeps its locale and the destructor does nothing.
        if (m_c)
            m_previous = uselocale(m_c);
    }
    ~CNumericLocale()
    {
        if (!m_c)
            return;
        // Restore before freeing, so the thread never uses a locale object that no longer exists.
        uselocale(m_previous);
        freelocale(m_c);
    }
    // Copies would each restore and free the same locale in their destructors.
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    locale_t m_c = nullptr;
    locale_t m_previous = nullptr;
};

// Each picture on a worksheet of its own after the table, named after the
// diagram; the workbook reads their PNG data when it closes.
void addPictureSheets(lxw_workbook *workbook, const std::vector<WorkbookPicture> &pictures)
{
    // The first sheet is "Схема", later ones "Схема 2", "Схема 3" and so on, which keeps worksheet
    // names unique.
    int sheet = 0;
    for (const WorkbookPicture &picture : pictures) {
        ++sheet;
        const QString name = sheet == 1 ? QStringLiteral("Схема") : QStringLiteral("Схема %1").arg(sheet);
        lxw_worksheet *worksheet = workbook_add_worksheet(workbook, name.toUtf8().constData());
        worksheet_set_paper(worksheet, 9); // A4
        if (picture.landscape)
            worksheet_set_landscape(worksheet);
        // Zero-initialised so unset options keep the library's defaults; the image goes at the
        // top-left cell, scaled equally both ways.
        lxw_image_options options {};
        options.x_scale = picture.scale;
        options.y_scale = picture.scale;
        options.description = const_cast<char *>("Схема гидравлическая принципиальная");
        worksheet_insert_image_buffer_opt(worksheet, 0, 0, reinterpret_cast<const unsigned char *>(picture.png.constData()),
                                          size_t(picture.png.size()), &options);
    }
}

bool writeWorkbook(const ReportSheet &sheet, const std::vector<WorkbookPicture> &pictures, const QString &file,
                   const QString &producer, QString &error)
{
    // Made first so the "C" numeric locale holds until the function returns, which covers
    // workbook_close, where the file is written.
    const CNumericLocale cNumbers;
    // The library opens the file by name, so the name goes through Qt's file-name encoding.
    const QByteArray encoded = QFile::encodeName(file);
    lxw_workbook *workbook = workbook_new(encoded.constData());
    if (!workbook) {
        error = QStringLiteral("файл не создается");
        return false;
    }
    // These arrays own the UTF-8 texts the properties point into and live until after
    // workbook_close.
    const QByteArray title = sheet.title.toUtf8();
    const QByteArray author = producer.toUtf8();
    const QByteArray comments = QStringLiteral("Создано программой %1").arg(producer).toUtf8();
    lxw_doc_properties properties {};
    properties.title = const_cast<char *>(title.constData());
    properties.author = const_cast<char *>(author.constData());
    properties.comments = const_cast<char *>(comments.constData());
    workbook_set_properties(workbook, &properties);
    // The application's own name in the file's extended properties is the
    // library's fixed text; the program names itself in a custom property.
    const QByteArray programKey = QStringLiteral("Программа").toUtf8();
    workbook_set_custom_property_string(workbook, programKey.constData(), author.constData());
    // A sheet name is capped at 31 characters, so a long title is cut there; an empty title
    // becomes "Отчет".
    const QByteArray sheetName = (sheet.title.isEmpty() ? QStringLiteral("Отчет") : sheet.title.left(31)).toUtf8();
    lxw_worksheet *worksheet = workbook_add_worksheet(workbook, sheetName.constData());

    worksheet_set_paper(worksheet, uint8_t(paperOf(sheet.page)));
    if (sheet.page.landscape)
        worksheet_set_landscape(worksheet);
    else
        worksheet_set_portrait(worksheet);
    const QMarginsF &m = sheet.page.margins;
    // Margins come in millimetres and the library takes inches: 25.4 mm becomes 1.0.
    worksheet_set_margins(worksheet, m.left() / 25.4, m.right() / 25.4, m.top() / 25.4, m.bottom() / 25.4);
    // One page wide and, with 0 for the height, as many pages tall as the rows need.
    worksheet_fit_to_pages(worksheet, 1, 0);
    worksheet_gridlines(worksheet, LXW_HIDE_ALL_GRIDLINES);
    const QByteArray header = sheet.pageHeader.toUtf8();
    const QByteArray footer = sheet.pageFooter.toUtf8();
    if (!header.isEmpty())
        worksheet_set_header(worksheet, header.constData());
    if (!footer.isEmpty())
        worksheet_set_footer(worksheet, footer.constData());
    // A negative headerRow means no header, so neither repeated rows nor a filter are set.
    if (sheet.headerRow >= 0) {
        // With headerRow 2 and headerRows 2, rows 2 and 3 repeat on every printed page.
        worksheet_repeat_rows(worksheet, lxw_row_t(sheet.headerRow), lxw_row_t(sheet.headerRow + sheet.headerRows - 1));
        if (sheet.dataRows > 0)
            worksheet_autofilter(worksheet, lxw_row_t(sheet.headerRow + sheet.headerRows - 1), 0,
                                 lxw_row_t(sheet.firstDataRow + sheet.dataRows - 1),
                                 lxw_col_t(std::max<size_t>(sheet.columnWidths.size(), 1) - 1));
    }

    for (size_t c = 0; c < sheet.columnWidths.size(); ++c) {
        // Millimetres to pixels at 96 per inch, then to character widths: 25.4 mm is 96 pixels and
        // (96 − 5) / 7 = 13; a narrow column keeps at least 0.5.
        const double pixels = sheet.columnWidths[c] * 96 / 25.4;
        worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c), std::max(0.5, (pixels - 5) / 7), nullptr);
    }

    // A cell's look as far as the workbook's formats tell looks apart. A
    // table has a handful of looks over thousands of cells: they are compared
    // field by field, the one found last first.
    struct FormatKey
    {
        FontSpec font;
        HAlign hAlign;
        VAlign vAlign;
        // thick records a frame width of at least 1, which picks a medium rather than a thin
        // border.
        bool left, top, right, bottom, thick;
        bool filled;
        // Colours without alpha; fill is 0 without a valid fill, and filled tells that apart from
        // a real black fill.
        QRgb fill, colour;
        // Empty for cells without a number and never empty for cells with one, so text and number
        // cells never share a format.
        QString numberFormat;
        bool wrap;
        bool operator==(const FormatKey &) const = default;
    };
    std::vector<std::pair<FormatKey, lxw_format *>> formats;
    // Index of the last key matched or added, tried before the linear scan so a run of equal looks
    // costs one comparison per cell.
    size_t lastFound = 0;
    std::vector<QByteArray> keep; // texts libxlsxwriter reads at the end
    auto formatFor = [&](const SheetCell &cell) {
        const LaidText &look = cell.look;
        const FormatKey key{look.font, look.hAlign, look.vAlign,
                            look.frame.left, look.frame.top, look.frame.right, look.frame.bottom,
                            look.frame.width >= 1.0, look.fill.isValid(),
                            look.fill.isValid() ? look.fill.rgb() & 0xFFFFFF : 0, look.colour.rgb() & 0xFFFFFF,
                            cell.number ? xlsxFormat(look.format) : QString(), look.wrap};
        if (lastFound < formats.size() && formats[lastFound].first == key)
            return formats[lastFound].second;
        for (size_t i = 0; i < formats.size(); ++i)
            if (formats[i].first == key) {
                lastFound = i;
                return formats[i].second;
            }
        // A new look: its font name goes into keep so the pointer handed to the library outlives
        // this call.
        lxw_format *format = workbook_add_format(workbook);
        keep.push_back(look.font.family.toUtf8());
        format_set_font_name(format, keep.back().constData());
        format_set_font_size(format, look.font.size);
        if (look.font.bold)
            format_set_bold(format);
        if (look.font.italic)
            format_set_italic(format);
        format_set_align(format, look.hAlign == HAlign::Left     ? LXW_ALIGN_LEFT
                                 : look.hAlign == HAlign::Center ? LXW_ALIGN_CENTER
                                                                 : LXW_ALIGN_RIGHT);
        format_set_align(format, look.vAlign == VAlign::Top      ? LXW_ALIGN_VERTICAL_TOP
                                 : look.vAlign == VAlign::Center ? LXW_ALIGN_VERTICAL_CENTER
                                                                 : LXW_ALIGN_VERTICAL_BOTTOM);
        const uint8_t border = look.frame.width >= 1.0 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
        if (look.frame.left)
            format_set_left(format, border);
        if (look.frame.top)
            format_set_top(format, border);
        if (look.frame.right)
            format_set_right(format, border);
        if (look.frame.bottom)
            format_set_bottom(format, border);
        // A valid but fully transparent fill gets its own key yet sets no background.
        if (look.fill.isValid() && look.fill.alpha() > 0)
            format_set_bg_color(format, lxw_color_t(look.fill.rgb() & 0xFFFFFF));
        format_set_font_color(format, lxw_color_t(look.colour.rgb() & 0xFFFFFF));
        if (cell.number) {
            keep.push_back(xlsxFormat(look.format).toUtf8());
            format_set_num_format(format, keep.back().constData());
        }
        if (look.wrap)
            format_set_text_wrap(format);
        lastFound = formats.size();
        formats.emplace_back(key, format);
        return format;
    };

    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const SheetRow &row = sheet.rows[r];
        const lxw_row_t rowIndex = lxw_row_t(r);
        // Only rows with a height of their own are set, never below 1.
        if (row.height)
            worksheet_set_row(worksheet, rowIndex, std::max(1.0, *row.height), nullptr);
        for (const SheetCell &cell : row.cells) {
            lxw_format *format = formatFor(cell);
            const lxw_col_t first = lxw_col_t(cell.column);
            const lxw_col_t last = lxw_col_t(cell.column + cell.span - 1);
            // A span of 1 merges nothing; a span of 3 from column 2 merges columns 2 to 4, and the
            // value written next replaces the merge's empty first cell.
            if (last > first)
                worksheet_merge_range(worksheet, rowIndex, first, rowIndex, last, "", format);
            // A formula wins, with the number as its stored result (0 when absent); then a number,
            // then non-empty text, and otherwise a blank so the cell's format still shows.
            if (!cell.formula.isEmpty()) {
                const QByteArray formula = cell.formula.toUtf8();
                worksheet_write_formula_num(worksheet, rowIndex, first, formula.constData(), format,
                                            cell.number.value_or(0));
            } else if (cell.number) {
                worksheet_write_number(worksheet, rowIndex, first, *cell.number, format);
            } else if (!cell.text.isEmpty()) {
                const QByteArray text = cell.text.toUtf8();
                worksheet_write_string(worksheet, rowIndex, first, text.constData(), format);
            } else {
                worksheet_write_blank(worksheet, rowIndex, first, format);
            }
        }
    }
    addPictureSheets(workbook, pictures);
    // The file is only written here, so write errors surface now as the library's message.
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        error = QString::fromUtf8(lxw_strerror(closed));
        return false;
    }
    return true;
}

} // namespace

} // namespace kvartson::report

// Exported unmangled and visible so the loader finds it by writeWorkbookSymbol.
extern "C" __attribute__((visibility("default"))) bool kvartson_write_workbook(
    const kvartson::report::ReportSheet &sheet, const std::vector<kvartson::report::WorkbookPicture> &pictures,
    const QString &file, const QString &producer, QString &error)
{
    // A fault inside must not cross into the program as an unknown exception.
    try {
        return kvartson::report::writeWorkbook(sheet, pictures, file, producer, error);
    } catch (const std::exception &fault) {
        // what() is decoded as local 8-bit text, and false is returned below.
        error = QString::fromLocal8Bit(fault.what());
    }
    return false;
}

// The loader checks the signature it expects against this one.
static_assert(std::is_same_v<decltype(&kvartson_write_workbook), kvartson::report::WriteWorkbook>);
