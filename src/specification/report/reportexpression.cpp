/*
 * Splits a text object's text into literal runs and bracketed tags, then evaluates those parts
 * against report rows. Expression::parse walks the text once, gathering literal characters and
 * handing each bracketed tag to parseTag. parseTag recognises the keyword tags and resolves
 * everything else through fieldOf, which checks the dataset prefix and the field name. Any failure
 * throws ReportError. evaluate joins each part's text, formats numbers through formatNumber, and
 * keeps a numeric result only when the whole expression is one numeric value.
 */
#include "specification/report/reportexpression.h"

#include "specification/report/reporttemplate.h"
#include "specification/pricing.h"

#include <QRegularExpression>

#include <cmath>

namespace kvartson::report {

namespace {

// A field reference must begin with the dataset name and a dot; anything else is rejected by
// fieldOf.
const QString fieldPrefix = datasetName + QLatin1Char('.');

QString fieldOf(const QString &reference, const QString &whole)
{
    // A dot after some text names another dataset, so the error names that dataset. With no dot,
    // or a dot in first place, the whole tag is reported as unknown.
    if (!reference.startsWith(fieldPrefix)) {
        const int dot = reference.indexOf(QLatin1Char('.'));
        if (dot > 0)
            throw ReportError(QStringLiteral("неизвестный набор данных «%1» в выражении [%2]")
                                    .arg(reference.left(dot), whole));
        throw ReportError(QStringLiteral("неизвестное выражение [%1]").arg(whole));
    }
    QString field = reference.mid(fieldPrefix.size()).trimmed();
    // A quoted name loses its quotes. The size check stops a lone quote from counting as both the
    // opening and the closing one.
    if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
        field = field.mid(1, field.size() - 2);
    if (!isField(field))
        throw ReportError(QStringLiteral("неизвестное поле «%1» в выражении [%2]").arg(field, whole));
    return field;
}

Expression::Part parseTag(const QString &tag)
{
    const QString content = tag.trimmed();
    // Keywords match in any case. Only the upper-case copy is compared; content keeps the original
    // case for the field lookup.
    const QString upper = content.toUpper();
    if (upper == QLatin1String("DATE"))
        return {Expression::Kind::Date, {}};
    if (upper == QLatin1String("PAGE"))
        return {Expression::Kind::Page, {}};
    if (upper == QLatin1String("PAGES"))
        return {Expression::Kind::Pages, {}};
    if (upper == QLatin1String("DISCOUNT"))
        return {Expression::Kind::Discount, {}};
    if (upper == QLatin1String("LISTTOTAL"))
        return {Expression::Kind::ListTotal, {}};
    if (upper.startsWith(QLatin1String("SUM(")) && upper.endsWith(QLatin1Char(')'))) {
        // mid(4, size - 5) takes what lies between "SUM(" and the closing ")". Errors quote the
        // whole tag, and only numeric fields may be summed.
        const QString field = fieldOf(content.mid(4, content.size() - 5).trimmed(), content);
        if (!isNumericField(field))
            throw ReportError(QStringLiteral("поле «%1» не числовое: [%2]").arg(field, content));
        return {Expression::Kind::Sum, field};
    }
    // Any tag that is not a keyword or SUM must be a plain field reference.
    return {Expression::Kind::Field, fieldOf(content, content)};
}

} // namespace

Expression Expression::parse(const QString &text)
{
    Expression expression;
    QString literal;
    // A literal part is pushed only when it is non-empty, so adjacent characters form one Literal
    // part.
    auto flush = [&] {
        if (!literal.isEmpty())
            expression.parts.push_back({Kind::Literal, literal});
        literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        // "[[" keeps one "[" as a literal and skips the second. There is no escape for "]", which
        // outside a tag is an ordinary character.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // A tag ends at the first "]" after its "[". For example, "a[DATE]b" gives Literal "a",
        // Date, Literal "b".
        const qsizetype end = text.indexOf(QLatin1Char(']'), i + 1);
        if (end < 0)
            throw ReportError(QStringLiteral("не закрыта скобка «[» в тексте «%1»").arg(text));
        // The pending literal is flushed before the tag so that the parts keep their order in the
        // text.
        flush();
        expression.parts.push_back(parseTag(text.mid(i + 1, end - i - 1)));
        // The loop's ++i then moves past the "]".
        i = end;
    }
    flush();
    return expression;
}

bool Expression::uses(Kind kind) const
{
    for (const Part &part : parts)
        if (part.kind == kind)
            return true;
    return false;
}

// A single Sum, Discount, ListTotal or numeric Field qualifies. Any literal beside it, as in
// "Total: [SUM(...)]", makes the result plain text.
bool Expression::isSingleNumber() const
{
    if (parts.size() != 1)
        return false;
    const Part &part = parts.front();
    return part.kind == Kind::Sum || part.kind == Kind::Discount || part.kind == Kind::ListTotal
           || (part.kind == Kind::Field && isNumericField(part.text));
}

QString formatNumber(double value, const QString &format)
{
    // decimals counts the zeros directly after the point: "0.00" gives 2, and "0.0#" gives 1.
    // Grouping is on when a comma appears before the point, or anywhere in the format if it has no
    // point.
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (point >= 0)
        for (qsizetype i = point + 1; i < format.size() && format.at(i) == QLatin1Char('0'); ++i)
            ++decimals;
    const bool grouped = format.left(point < 0 ? format.size() : point).contains(QLatin1Char(','));
    if (format.isEmpty()) {
        // No format: the shortest text that reads back as the value.
        QString text = QString::number(value, 'g', 15);
        // With no format, up to 15 significant digits are shown, with a comma as the decimal
        // separator.
        return text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    // Two decimals are money, rounded as an accountant rounds it.
    QString text = QString::number(std::abs(decimals == 2 ? Pricing::money(value) : value), 'f', decimals);
    QString integer = text.section(QLatin1Char('.'), 0, 0);
    const QString fraction = text.section(QLatin1Char('.'), 1);
    if (grouped)
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, QChar(0x00A0));
    // The minus appears only when a non-zero digit survives rounding, so a tiny negative value
    // formatted with "0.00" shows as "0,00".
    const bool negative = value < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative ? QStringLiteral("-") : QString()) + integer
           + (fraction.isEmpty() ? QString() : QLatin1Char(',') + fraction);
}

Evaluated evaluate(const Expression &expression, const EvaluationContext &context,
                   const QString &format)
{
    Evaluated result;
    for (const Expression::Part &part : expression.parts) {
        switch (part.kind) {
        case Expression::Kind::Literal:
            result.text += part.text;
            break;
        case Expression::Kind::Field: {
            // Without a current row, as in a column header, a field part adds nothing and sets no
            // number.
            if (!context.row)
                break;
            const QVariant value = fieldValue(*context.row, part.text);
            if (isNumericField(part.text)) {
                const double number = value.toDouble();
                result.number = number;
                // Whole-number fields show as whole numbers unless a format asks otherwise.
                result.text += value.typeId() == QMetaType::Int && format.isEmpty()
                                   ? QString::number(value.toInt())
                                   : formatNumber(number, format);
            } else {
                result.text += value.toString();
            }
            break;
        }
        case Expression::Kind::Sum: {
            // SUM always totals every row in context.rows, whichever row is current; with no rows
            // it gives 0.
            double sum = 0;
            if (context.rows)
                for (const ReportRow &row : *context.rows)
                    sum += fieldValue(row, part.text).toDouble();
            // A total of cents is cents, not 965.4300000000001.
            if (part.text != QLatin1String("n") && part.text != QLatin1String("kol"))
                sum = Pricing::money(sum);
            result.number = sum;
            result.text += formatNumber(sum, format);
            break;
        }
        case Expression::Kind::Discount: {
            // Discount and list total are computed from all rows, and are 0 when there are none.
            const double percent = context.rows ? carriedDiscount(*context.rows) : 0.0;
            result.number = percent;
            result.text += formatNumber(percent, format);
            break;
        }
        case Expression::Kind::ListTotal: {
            const double total = context.rows ? listTotal(*context.rows) : 0.0;
            result.number = total;
            result.text += formatNumber(total, format);
            break;
        }
        case Expression::Kind::Date:
            result.text += context.date.toString(QStringLiteral("dd.MM.yyyy"));
            break;
        case Expression::Kind::Page:
            // The placeholder replaces the page number only when the page is 0 or less and a
            // placeholder is set; otherwise the number is printed, even 0.
            result.text += context.page <= 0 && !context.pagePlaceholder.isEmpty() ? context.pagePlaceholder
                                                                                   : QString::number(context.page);
            break;
        case Expression::Kind::Pages:
            // Unlike [PAGE], the placeholder is used whenever the page count is not positive, even
            // when the placeholder is empty.
            result.text += context.pages > 0 ? QString::number(context.pages) : context.pagesPlaceholder;
            break;
        }
    }
    // Numeric parts set number as they go. It is cleared unless the whole expression is one
    // number, so "[SUM(...)] pcs" yields text only.
    if (!expression.isSingleNumber())
        result.number.reset();
    return result;
}

} // namespace kvartson::report
