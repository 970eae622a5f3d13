#include "support/fuzzchecks.h"

#include "common/usererror.h"
#include "config_files/configurationfile.h"
#include "config_files/inifile.h"
#include "common/numbers.h"
#include "specification/report/reportlayout.h"
#include "specification/report/reporttemplate.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <exception>

namespace kvartson::fuzz {

namespace {

// One folder for the whole run: a fuzzer calls a check many thousand times.
QString scratchPath(const QString &name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A value that both begins and ends with the same quote, or with a blank,
// does not read back as it was written: it is written as it is, as Windows
// writes it, and reading trims the blanks and takes one pair of matching
// quotes off. The round trips hold for every other value.
bool changesOnReading(const QString &value)
{
    if (value.isEmpty())
        return false;
    const QChar first = value.front();
    const QChar last = value.back();
    if (value.size() >= 2 && (first == u'"' || first == u'\'') && last == first)
        return true;
    return first.isSpace() || last.isSpace();
}

// Every value of the file, as "section/key" -> text, in file order.
QList<std::pair<QString, QString>> valuesOf(const IniFile &ini)
{
    QList<std::pair<QString, QString>> values;
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section)) {
            values.append({section + QLatin1Char('/') + key, ini.readString(section, key)});
            ini.readInteger(section, key);
        }
    }
    return values;
}

QString iniFileFault(const QByteArray &bytes)
{
    const QString path = scratchPath(QStringLiteral("input.ini"));
    if (!writeFile(path, bytes))
        return QStringLiteral("cannot write the input file");
    IniFile ini(path);
    const auto before = valuesOf(ini);
    const QStringList sections = ini.sections();
    if (sections.isEmpty())
        return {};

    // Writing the first key of the first section (or a new key there) must
    // change that one value and leave every other one as it read.
    const QString section = sections.first();
    const QStringList keys = ini.keys(section);
    const QString key = keys.isEmpty() ? QStringLiteral("FuzzKey") : keys.first();

    // The first value, written back as it reads, reads the same.
    if (!keys.isEmpty() && !changesOnReading(ini.readString(section, key))) {
        const QString value = ini.readString(section, key);
        IniFile same(path);
        same.writeString(section, key, value);
        same.save();
        if (IniFile(path).readString(section, key) != value)
            return QStringLiteral("wrote back %1 to %2/%3, read back %4")
                .arg(quoted(value), section, key, quoted(IniFile(path).readString(section, key)));
    }

    const QString written = QStringLiteral("12,5 new");
    ini.writeString(section, key, written);
    ini.save();

    IniFile again(path);
    if (again.readString(section, key) != written)
        return QStringLiteral("wrote %1 to %2/%3, read back %4")
            .arg(quoted(written), section, key, quoted(again.readString(section, key)));
    auto expected = before;
    const QString writtenName = section + QLatin1Char('/') + key;
    bool found = false;
    for (auto &value : expected) {
        if (value.first == writtenName && !found) {
            value.second = written;
            found = true;
        }
    }
    if (!found)
        expected.append({writtenName, written});
    // A new key may stand elsewhere in the order; its neighbours must not change.
    auto after = valuesOf(again);
    std::sort(expected.begin(), expected.end());
    std::sort(after.begin(), after.end());
    if (after != expected) {
        QStringList lines;
        for (const auto &value : expected)
            lines << QStringLiteral("expected %1=%2").arg(value.first, quoted(value.second));
        for (const auto &value : after)
            lines << QStringLiteral("read     %1=%2").arg(value.first, quoted(value.second));
        return QStringLiteral("writing one key changed others:\n") + lines.join(QLatin1Char('\n'));
    }
    return {};
}

QString describe(const Configuration &c)
{
    QStringList parts = {QString::number(c.motorType), QString::number(c.motor),
                         QString::number(c.starter), QString::number(c.pumpGroup),
                         QString::number(c.pump), QString::number(c.unloading),
                         QString::number(c.reliefValve), QString::number(c.coil),
                         QString::number(c.tankType), QString::number(c.tank),
                         QString::number(c.suctionFilter), QString::number(c.coupling)};
    for (const auto &a : {c.throttle, c.fillerCap, c.gauge, c.remoteControl})
        parts << QStringLiteral("%1:%2").arg(a.checked).arg(a.key);
    parts << QString::number(c.feet) << QString::number(c.valvesAndPlates);
    for (const auto &row : c.plates)
        parts << QStringLiteral("p%1x%2").arg(row.id).arg(row.quantity);
    for (const auto &row : c.valves)
        parts << QStringLiteral("v%1x%2@%3").arg(row.id).arg(row.quantity).arg(quoted(row.voltage));
    return parts.join(QLatin1Char(' '));
}

QString configurationFileFault(const QByteArray &bytes)
{
    const QString input = scratchPath(QStringLiteral("input.hpk"));
    if (!writeFile(input, bytes))
        return QStringLiteral("cannot write the input file");
    Configuration read;
    std::optional<Quote> quote;
    try {
        read = ConfigurationFile::read(input, &quote);
    } catch (const UserError &) {
        return {};  // not a configuration: refusing it is right
    }
    for (const Configuration::ValveRow &row : read.valves) {
        if (changesOnReading(row.voltage))
            return {};
    }

    // Written to a new file, and over the file it came from (keeping the
    // lines the writer does not own), it reads back as the same value, its
    // quote too.
    const QString fresh = scratchPath(QStringLiteral("fresh.hpk"));
    QFile::remove(fresh);
    for (const QString &path : {fresh, input}) {
        ConfigurationFile::write(path, read, quote);
        std::optional<Quote> quoteAgain;
        const Configuration again = ConfigurationFile::read(path, &quoteAgain);
        if (!(again == read))
            return QStringLiteral("read %1\nwritten to %2 it reads %3")
                .arg(describe(read), path == fresh ? QStringLiteral("a new file") : QStringLiteral("its own file"),
                     describe(again));
        if (quoteAgain != quote)
            return QStringLiteral("its quote written to %1 reads back otherwise")
                .arg(path == fresh ? QStringLiteral("a new file") : QStringLiteral("its own file"));
    }
    return {};
}

QString numbersFault(const QString &text, const QLocale &locale)
{
    double value = 0;
    try {
        value = Numbers::read(text, locale);
    } catch (const UserError &) {
        return {};  // not a number: refusing it is right
    }
    const QString shown = Numbers::show(value, locale);
    double again = 0;
    try {
        again = Numbers::read(shown, locale);
    } catch (const UserError &error) {
        return QStringLiteral("%1 reads as %2, shown as %3, which does not read: %4")
            .arg(quoted(text), QString::number(value, 'g', 17), quoted(shown), error.message());
    }
    const QString shownAgain = Numbers::show(again, locale);
    if (shownAgain != shown)
        return QStringLiteral("%1 shows as %2, read back it shows as %3")
            .arg(quoted(text), quoted(shown), quoted(shownAgain));
    return {};
}

QString numbersFault(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    for (const QLocale &locale : {QLocale(QLocale::Russian, QLocale::Russia), QLocale::c()}) {
        const QString fault = numbersFault(text, locale);
        if (!fault.isEmpty())
            return locale.name() + QStringLiteral(": ") + fault;
    }
    return {};
}

QString reportTemplateFault(const QByteArray &bytes)
{
    using report::ReportTemplate;
    const QString name = QStringLiteral("fuzz.ktpl");
    ReportTemplate read;
    try {
        read = ReportTemplate::parse(bytes, name);
    } catch (const report::ReportError &) {
        return {};  // not a template of ours: refusing it with a message is right
    }
    try {
        read.validate();
    } catch (const report::ReportError &error) {
        return QStringLiteral("a read template fails its own check: ") + error.message();
    }

    // Written and read again, it is the same template, and writing that one
    // gives the same bytes.
    const QByteArray written = read.toXml();
    ReportTemplate again;
    try {
        again = ReportTemplate::parse(written, name);
    } catch (const report::ReportError &error) {
        return QStringLiteral("the written template does not read: %1\n%2")
            .arg(error.message(), QString::fromUtf8(written));
    }
    if (!(again == read))
        return QStringLiteral("written and read again it is another template:\n%1\nreads back as\n%2")
            .arg(QString::fromUtf8(written), QString::fromUtf8(again.toXml()));
    if (again.toXml() != written)
        return QStringLiteral("written twice it gives other bytes:\n%1\n%2")
            .arg(QString::fromUtf8(written), QString::fromUtf8(again.toXml()));
    return {};
}

QString preparedReportFault(const QByteArray &bytes)
{
    using report::PreparedReport;
    const QString name = QStringLiteral("fuzz.kprep");
    PreparedReport read;
    try {
        read = PreparedReport::fromXml(bytes, name);
    } catch (const report::ReportError &) {
        return {};  // not a saved report: refusing it with a message is right
    }
    const QByteArray written = read.toXml();
    PreparedReport again;
    try {
        again = PreparedReport::fromXml(written, name);
    } catch (const report::ReportError &error) {
        return QStringLiteral("the saved report does not open: %1\n%2")
            .arg(error.message(), QString::fromUtf8(written));
    }
    if (!(again == read))
        return QStringLiteral("saved and opened again it is another report:\n%1\nopens as\n%2")
            .arg(QString::fromUtf8(written), QString::fromUtf8(again.toXml()));
    return {};
}

// Runs a check so that no exception leaves it: UserError out of the check is
// a refusal the user would see; anything else is a fault.
template<typename Check>
QString guarded(Check check, const QByteArray &bytes, bool userErrorIsFault)
{
    try {
        return check(bytes);
    } catch (const UserError &error) {
        return userErrorIsFault ? QStringLiteral("unexpected error: ") + error.message() : QString();
    } catch (const std::exception &error) {
        return QStringLiteral("exception escaped: ") + QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("unknown exception escaped");
    }
}

} // namespace

QString checkIniFile(const QByteArray &bytes)
{
    // The scratch file is writable, so saving must not fail.
    return guarded(iniFileFault, bytes, true);
}

QString checkConfigurationFile(const QByteArray &bytes)
{
    return guarded(configurationFileFault, bytes, true);
}

QString checkNumbers(const QByteArray &bytes)
{
    return guarded(static_cast<QString (*)(const QByteArray &)>(numbersFault), bytes, true);
}

QString checkReportTemplate(const QByteArray &bytes)
{
    return guarded(reportTemplateFault, bytes, true);
}

QString checkPreparedReport(const QByteArray &bytes)
{
    return guarded(preparedReportFault, bytes, true);
}

} // namespace kvartson::fuzz
