#pragma once

#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "common/usererror.h"

#include <optional>
#include <vector>

namespace kvartson::report {

// The template's file name below the working directory. The extension is named
// here once; the preview, the designer and the tests all take it from here.
inline const QString templateExtension = QStringLiteral("ktpl");
QString templateRelativePath(); // "Reports/spez.ktpl"
// A template of the other report engine that users may still keep beside ours.
QString foreignTemplateRelativePath(); // "Reports/spez.fr3"
// What a user is told of the other engine's template lying where ours is
// looked for: its file and that its format is not read; empty when there is
// none.
QString foreignTemplateNote(const QString &workingDirectory);
// Where the template is looked for, when it is not there: the file, the
// working directory it lies below and the other engine's template beside it.
// One line.
QString missingTemplateMessage(const QString &workingDirectory);

// Thrown for a template that cannot be read, is malformed or names what the
// report does not know, and for an output that cannot be written; the text
// names the file and the fault, ready for the user's error box.
class ReportError : public UserError
{
public:
    using UserError::UserError;
};

// Templates and prepared reports are small: a file larger than this is not
// one, and is refused before it is read.
inline constexpr qint64 largestReportFile = 20 * 1024 * 1024;
// Throws ReportError naming the file when it is larger than largestReportFile.
void refuseLargeReportFile(const QString &path);

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool operator==(const FontSpec &) const = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// Which sides of a text object carry a line.
struct Frame
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.5; // points
    bool any() const { return left || top || right || bottom; }
    bool operator==(const Frame &) const = default;
};

// When a text is shown: always, or only when the lines carry a discount (the
// list total and the discount on a customer's quote), or only when they carry
// none.
enum class Visibility { Always, Discount, NoDiscount };

// A text on a band: literal text with bracketed expressions such as
// [frxDBDataset2.summa], [SUM(frxDBDataset2.summa)], [DATE], [PAGE], [PAGES],
// [DISCOUNT], [LISTTOTAL].
struct TextObject
{
    QString name;
    QRectF rect; // millimetres, relative to the band's top left
    QString text;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    Frame frame;
    QColor fill;   // invalid: none
    QColor colour = Qt::black;
    QString format; // number format of numeric values: "0.00", "#,##0.00"
    bool wrap = false; // long text wraps and the band grows to show it whole
    Visibility visible = Visibility::Always;
    bool operator==(const TextObject &) const = default;
};

enum class BandKind { PageHeader, ReportTitle, ColumnHeader, Data, Summary, PageFooter };
QString bandKindName(BandKind kind);

struct Band
{
    BandKind kind = BandKind::Data;
    double height = 6; // millimetres
    std::vector<TextObject> objects;
    bool operator==(const Band &) const = default;
};

struct PageSetup
{
    QSizeF size {210, 297}; // millimetres, portrait
    bool landscape = false;
    QMarginsF margins {10, 10, 10, 10}; // millimetres
    QSizeF orientedSize() const { return landscape ? size.transposed() : size; }
    double printableWidth() const { return orientedSize().width() - margins.left() - margins.right(); }
    bool operator==(const PageSetup &) const = default;
};

// The unit's circuit diagram: a page of its own after the lines, the diagram
// fitted between the margins, the page header and the page footer.
struct CircuitObject
{
    QString name = QStringLiteral("Circuit");
    bool operator==(const CircuitObject &) const = default;
};

// A report template: one page description and its bands, at most one of each
// kind, laid out in the order of BandKind, and at most one circuit diagram.
struct ReportTemplate
{
    static constexpr int formatVersion = 1;

    PageSetup page;
    QString title = QStringLiteral("Спецификация");
    std::vector<Band> bands;
    std::optional<CircuitObject> circuit;

    const Band *band(BandKind kind) const;
    Band *band(BandKind kind);
    bool operator==(const ReportTemplate &) const = default;

    // Reads and checks a template file; throws ReportError naming the file.
    static ReportTemplate load(const QString &path);
    static ReportTemplate parse(const QByteArray &xml, const QString &fileName);
    QByteArray toXml() const;
    // Writes beside the target and replaces it only when complete.
    void save(const QString &path) const;

    // Every expression names only known fields and functions; throws
    // ReportError (without a file name) otherwise.
    void validate() const;

    // The template as it is laid out for lines that carry a discount or
    // not: without the texts shown only in the other case, the rows that
    // those texts alone took in their band closed up and the band shorter by
    // as much.
    ReportTemplate shown(bool discounted) const;
};

} // namespace kvartson::report
