/*
 * Writes report rows as comma-separated text. field quotes a text only when it has to, csvNumber
 * rounds each amount to the cent with Pricing::money, toCsv joins a header line and one line for
 * each row, and exportCsv writes the bytes through a QSaveFile.
 */
#include "specification/report/reportcsv.h"

#include "specification/report/reporttemplate.h"
#include "specification/pricing.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kvartson::report {

namespace {

QString field(const QString &text)
{
    // For example, a,"b" becomes "a,""b""" while plain text stays as it is.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

[[noreturn]] void cannotWrite(const QString &path, const QString &fault)
{
    throw ReportError(QStringLiteral("Не удалось записать файл «%1»: %2.").arg(QDir::toNativeSeparators(path), fault));
}

} // namespace

QString csvNumber(double euro)
{
    // Not the locale's text: machines read a full stop, and a zero is never "-0.00".
    const QString text = QString::number(Pricing::money(euro), 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

QByteArray toCsv(const ReportRows &rows)
{
    QString text = fieldNames().join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const ReportRow &row : rows) {
        const QStringList fields{QString::number(row.n), field(row.description), field(row.code),
                                 QString::number(row.kol), csvNumber(row.cena), csvNumber(row.summa),
                                 csvNumber(row.cenap)};
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

void exportCsv(const ReportRows &rows, const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // A missing folder is reported by name before any file is opened.
    if (!QFileInfo(folder).isDir())
        cannotWrite(path, QStringLiteral("папка «%1» не существует").arg(QDir::toNativeSeparators(folder)));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(path, file.errorString());
    const QByteArray bytes = toCsv(rows);
    if (file.write(bytes) != bytes.size())
        cannotWrite(path, file.errorString());
    // Only commit replaces the target; after a throw before it, QSaveFile discards the partly
    // written copy.
    if (!file.commit())
        cannotWrite(path, file.errorString());
}

} // namespace kvartson::report
