#pragma once

#include "specification/report/reportdata.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace kvartson::report {

// A text object's text split into literal parts and bracketed expressions.
// Expressions: [frxDBDataset2.<field>], [SUM(frxDBDataset2.<field>)] for a
// numeric field, [DATE], [PAGE], [PAGES], [DISCOUNT] (the percent the lines
// carry) and [LISTTOTAL] (their total at list prices). "[[" stands for a
// literal "[".
struct Expression
{
    enum class Kind { Literal, Field, Sum, Date, Page, Pages, Discount, ListTotal };
    struct Part
    {
        Kind kind = Kind::Literal;
        QString text; // the literal, or the field's name
    };
    std::vector<Part> parts;

    // Throws ReportError (message without a file name) for an unknown
    // dataset, field or function, or an unclosed bracket.
    static Expression parse(const QString &text);
    bool uses(Kind kind) const;
    // True when the whole text is one numeric value, which exports keep a number.
    bool isSingleNumber() const;
};

// What an expression is evaluated against.
struct EvaluationContext
{
    const ReportRows *rows = nullptr;
    const ReportRow *row = nullptr; // the data line being laid out, if any
    QDate date;
    int page = 0;
    int pages = 0;
    // Shown for [PAGES] while the number of pages is not yet known, and for
    // [PAGE] when page is 0 and this is not empty.
    QString pagesPlaceholder;
    QString pagePlaceholder;
};

struct Evaluated
{
    QString text;
    std::optional<double> number; // set when the text is one numeric value
};

Evaluated evaluate(const Expression &expression, const EvaluationContext &context,
                   const QString &format);

// "0.00" style formats: digits after the point as many as zeros there, a comma
// in the integer part groups thousands; the Russian separators are used.
QString formatNumber(double value, const QString &format);

} // namespace kvartson::report
