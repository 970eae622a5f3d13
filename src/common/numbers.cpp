#include "common/numbers.h"

#include "common/usererror.h"

#include <QLocale>
#include <QRegularExpression>

#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>

namespace kvartson::Numbers {

namespace {

QString notANumber(const QString &text)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

QChar decimalSeparatorOf(const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

long double roundedAt(long double value, double step)
{
    const long double stored = static_cast<double>(value);
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double whole = std::nearbyintl(stored / static_cast<long double>(step));
    std::fesetround(previous);
    return whole * static_cast<long double>(step);
}

} // namespace

double read(const QString &text)
{
    return read(text, QLocale());
}

double read(const QString &text, const QLocale &locale)
{
    const QChar separator = decimalSeparatorOf(locale);
    const QString trimmed = text.trimmed();
    // Digits with at most one decimal separator, then an optional exponent.
    static const QString pattern = QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?$");
    const QRegularExpression shape(pattern.arg(QRegularExpression::escape(QString(separator))));
    if (trimmed.isEmpty() || !shape.match(trimmed).hasMatch())
        throw UserError(notANumber(text));
    QString cLocaleText = trimmed;
    cLocaleText.replace(separator, QLatin1Char('.'));
    bool ok = false;
    const double value = cLocaleText.toDouble(&ok);
    if (ok && std::isfinite(value))
        return value;
    // Shown with 15 digits, the largest doubles round above the largest
    // double ("1,79769313486232E308"); such a text reads as the largest double,
    // so that whatever a field shows reads back.
    const QByteArray digits = cLocaleText.toLatin1();
    const char *begin = digits.constData() + (digits.startsWith('+') ? 1 : 0);
    long double wide = 0;
    const auto [end, error] = std::from_chars(begin, digits.constData() + digits.size(), wide);
    constexpr long double largestShown = 1.79769313486232e308L;
    if (error == std::errc() && std::fabs(wide) > std::numeric_limits<double>::max()
        && std::fabs(wide) <= largestShown)
        return std::copysign(std::numeric_limits<double>::max(), double(wide));
    throw UserError(notANumber(text));
}

QString show(long double value)
{
    return show(value, QLocale());
}

QString show(long double value, const QLocale &locale)
{
    if (value == 0)
        return QStringLiteral("0");
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // to_chars ignores every locale, so the digits and their point are the
    // same whatever the C library was told; only the separator shown below
    // follows the user's settings.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    Q_ASSERT(error == std::errc());
    // buffer: [-]d.dddddddddddddde[+-]xx — 15 significant digits.
    QString text = QString::fromLatin1(buffer, end - buffer);
    const int ePos = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(ePos);
    const int exponent = text.mid(ePos + 1).toInt();
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    QString digits = mantissa;
    digits.remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    const QChar separator = decimalSeparatorOf(locale);
    QString result;
    // Decided on the rounded digits, as for 10^15, so that a value that rounds
    // to 0.00001 shows like 0.00001 itself.
    if (exponent < -5 || exponent >= 15) {
        result = digits.left(1);
        if (digits.size() > 1)
            result += separator + digits.mid(1);
        result += QStringLiteral("E") + QString::number(exponent);
    } else if (exponent < 0) {
        result = QStringLiteral("0") + separator + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (digits.size() <= exponent + 1) {
        result = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    } else {
        result = digits.left(exponent + 1) + separator + digits.mid(exponent + 1);
    }
    return negative ? QLatin1Char('-') + result : result;
}

double twoPlaces(long double value)
{
    return static_cast<double>(roundedAt(value, 0.01));
}

double onePlace(long double value)
{
    return static_cast<double>(roundedAt(value, 0.1));
}

} // namespace kvartson::Numbers
