#include "specification/pricing.h"

#include "common/numbers.h"
#include "common/usererror.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kvartson::Pricing {

double money(long double value)
{
    if (!std::isfinite(value))
        return static_cast<double>(value);
    // Figures of a trillion euro and more have no cents worth keeping apart.
    if (std::fabs(value) >= 1e13L)
        return static_cast<double>(value);
    // The decimal value: 15 significant digits as d.dddddddddddddde+x,
    // written without the C library's locale.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view text(buffer, size_t(written.ptr - buffer));
    const bool negative = text.front() == '-';
    const size_t first = negative ? 1 : 0;
    const size_t e = text.find('e');
    std::int64_t mantissa = 0; // the 15 digits as an integer
    for (size_t i = first; i < e; ++i)
        if (text[i] != '.')
            mantissa = mantissa * 10 + (text[i] - '0');
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    // value = mantissa x 10^(exponent - 14); in cents: x 10^(exponent - 12).
    const int shift = 12 - exponent;
    std::int64_t cents = 0;
    if (shift <= 0) {
        cents = mantissa;
        for (int i = 0; i < -shift; ++i)
            cents *= 10;
    } else if (shift <= 15) {
        std::int64_t divisor = 1;
        for (int i = 0; i < shift; ++i)
            divisor *= 10;
        cents = mantissa / divisor;
        if (2 * (mantissa % divisor) >= divisor)
            ++cents; // half away from zero: the sign is put back below
    }
    // Both operands are exact, so the quotient is the double nearest the cents.
    const double rounded = static_cast<double>(cents) / 100.0;
    return negative && cents != 0 ? -rounded : rounded;
}

double lineSum(int kol, double cena)
{
    return money(static_cast<long double>(kol) * cena);
}

double discountOf(const QString &text)
{
    if (text.isEmpty())
        return 0.0;
    const double percent = Numbers::read(text);
    // More than everything off would turn prices and sums negative.
    if (percent > 100.0)
        throw UserError(QStringLiteral("Скидка не может быть больше 100 %"));
    return percent;
}

ReportLine discounted(ReportLine line, double percent)
{
    if (percent > 0.0)
        line.cena = money(static_cast<long double>(line.cenap) * ((100.0L - percent) / 100.0L));
    else
        line.cena = line.cenap;
    line.summa = lineSum(line.kol, line.cena);
    return line;
}

} // namespace kvartson::Pricing
