#include "config_files/configurationfile.h"

#include "common/usererror.h"
#include "config_files/inifile.h"

#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>

#include <cmath>

namespace kvartson {

const QString ConfigurationFile::extension = QStringLiteral(".hpk");
const QString ConfigurationFile::dialogFilter = QStringLiteral("Кварцон Велтарис *.hpk (*.hpk)");

namespace {

const QStringList configurationSections = {
    "motor", "pump", "block", "tank", "filter", "coupling", "flow",
    "bracket", "sapun", "manometr", "control", "v&p", "p", "v"};

int flag(bool checked)
{
    return checked ? 1 : 0;
}

// The row numbers n of the keys <prefix><n> that the section really holds, in
// ascending order and up to count: a count of two thousand million in a file
// of ten lines costs ten look-ups, not a loop of two thousand million.
QList<int> rowNumbers(const IniFile &file, const QString &section, const QString &prefix, int count)
{
    const QRegularExpression rowKey(
        QStringLiteral("^%1([1-9][0-9]{0,9})$").arg(QRegularExpression::escape(prefix)),
        QRegularExpression::CaseInsensitiveOption);
    QMap<int, bool> numbers;
    for (const QString &key : file.keys(section)) {
        const QRegularExpressionMatch match = rowKey.match(key.trimmed());
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 n = match.captured(1).toLongLong(&ok);
        if (ok && n <= count)
            numbers.insert(int(n), true);
    }
    return numbers.keys();
}

// The rows of a section numbered by any of the prefixes.
QList<int> rowNumbers(const IniFile &file, const QString &section, const QStringList &prefixes, int count)
{
    QMap<int, bool> numbers;
    for (const QString &prefix : prefixes) {
        for (int n : rowNumbers(file, section, prefix, count))
            numbers.insert(n, true);
    }
    return numbers.keys();
}

const QString quoteSection = QStringLiteral("quote");

// Reals of the quote are written without the locale ("7.5"), so that a file
// reads the same on every machine; a comma from a hand edit is read too.
QString realText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> realOf(QString text)
{
    text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool fitsCodePage(QChar character)
{
    return IniFile::decode(IniFile::encode(QString(character))) == QString(character);
}

void writeQuote(IniFile &file, const Quote &quote)
{
    file.clearSection(quoteSection);
    file.writeString(quoteSection, QStringLiteral("discount"), realText(quote.discount));
    file.writeInteger(quoteSection, QStringLiteral("count"), int(quote.lines.size()));
    for (qsizetype i = 0; i < quote.lines.size(); ++i) {
        const Quote::Line &line = quote.lines.at(i);
        const QString n = QString::number(i + 1);
        file.writeString(quoteSection, QLatin1Char('d') + n, ConfigurationFile::escapedText(line.description));
        file.writeString(quoteSection, QLatin1Char('c') + n, ConfigurationFile::escapedText(line.code));
        file.writeInteger(quoteSection, QLatin1Char('k') + n, line.quantity);
        file.writeString(quoteSection, QLatin1Char('p') + n, realText(line.listPrice));
    }
}

Quote readQuote(const IniFile &file)
{
    Quote quote;
    // A discount that is no number, or more than everything off, is none.
    const std::optional<double> discount = realOf(file.readString(quoteSection, QStringLiteral("discount")));
    quote.discount = discount && *discount <= 100.0 ? *discount : 0.0;
    const int count = file.readInteger(quoteSection, QStringLiteral("count"));
    for (int n : rowNumbers(file, quoteSection, {"d", "c", "k", "p"}, count)) {
        const QString number = QString::number(n);
        Quote::Line line;
        line.description = ConfigurationFile::unescapedText(file.readString(quoteSection, QLatin1Char('d') + number));
        line.code = ConfigurationFile::unescapedText(file.readString(quoteSection, QLatin1Char('c') + number));
        // Kept as written: a quantity below 1 is named when the file is
        // opened and left out of the specification.
        line.quantity = file.readInteger(quoteSection, QLatin1Char('k') + number);
        line.listPrice = realOf(file.readString(quoteSection, QLatin1Char('p') + number)).value_or(0.0);
        quote.lines.append(line);
    }
    return quote;
}

} // namespace

QString ConfigurationFile::escapedText(const QString &text)
{
    QString written;
    written.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        const bool atAnEnd = i == 0 || i == text.size() - 1;
        if (character == QLatin1Char('\\')) {
            written += QStringLiteral("\\\\");
        } else if (character.unicode() < 0x20 || character.unicode() == 0x7f || (atAnEnd && character.isSpace())
                   || character.isSurrogate() || !fitsCodePage(character)) {
            written += QStringLiteral("\\u%1").arg(QString::number(character.unicode(), 16).toUpper(), 4, QLatin1Char('0'));
        } else {
            written += character;
        }
    }
    return written;
}

QString ConfigurationFile::unescapedText(const QString &written)
{
    QString text;
    text.reserve(written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        const QChar character = written.at(i);
        if (character == QLatin1Char('\\') && i + 1 < written.size()) {
            if (written.at(i + 1) == QLatin1Char('\\')) {
                text += character;
                ++i;
                continue;
            }
            const QString digits = written.mid(i + 2, 4);
            static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{4}$"));
            if (written.at(i + 1) == QLatin1Char('u') && hex.match(digits).hasMatch()) {
                text += QChar(digits.toUShort(nullptr, 16));
                i += 5;
                continue;
            }
        }
        // Anything else, a backslash of a hand edit among it, stands for itself.
        text += character;
    }
    return text;
}

QString ConfigurationFile::withExtension(const QString &chosenName)
{
    if (chosenName.endsWith(extension, Qt::CaseInsensitive))
        return chosenName;
    return chosenName + extension;
}

void ConfigurationFile::write(const QString &filePath, const Configuration &c, const std::optional<Quote> &quote)
{
    IniFile file(filePath);

    file.writeInteger("motor", "volt", c.motorType);
    file.writeInteger("motor", "type", c.motor);
    file.writeInteger("motor", "starter", c.starter);
    file.writeInteger("pump", "gr", c.pumpGroup);
    file.writeInteger("pump", "type", c.pump);
    file.writeInteger("block", "type", flag(c.unloading));
    if (c.unloading) {
        file.writeInteger("block", "poppet", c.reliefValve);
        file.writeInteger("block", "coil", c.reliefValve != 0 && c.coil != 0 ? c.coil : 0);
    }
    file.writeInteger("tank", "type", c.tankType);
    file.writeInteger("tank", "volume", c.tank);
    file.writeInteger("filter", "enable", flag(c.suctionFilter));
    file.writeInteger("coupling", "type", c.coupling);
    file.writeInteger("flow", "enable", flag(c.throttle.checked));
    file.writeInteger("flow", "type", c.throttle.key);
    file.writeInteger("bracket", "enable", flag(c.feet));
    file.writeInteger("sapun", "enable", flag(c.fillerCap.checked));
    file.writeInteger("sapun", "type", c.fillerCap.key);
    file.writeInteger("manometr", "enable", flag(c.gauge.checked));
    file.writeInteger("manometr", "type", c.gauge.key);
    file.writeInteger("control", "enable", flag(c.remoteControl.checked));
    file.writeInteger("control", "type", c.remoteControl.key);
    file.writeInteger("v&p", "enable", flag(c.valvesAndPlates));

    // The plate and valve lists are open only while their group is on.
    const auto plates = c.valvesAndPlates ? c.plates : QList<Configuration::PlateRow>();
    const auto valves = c.valvesAndPlates ? c.valves : QList<Configuration::ValveRow>();
    file.writeInteger("p", "count", int(plates.size()));
    file.writeInteger("v", "count", int(valves.size()));
    for (qsizetype i = 0; i < plates.size(); ++i) {
        const QString n = QString::number(i + 1);
        file.writeInteger("p", "p" + n, plates.at(i).id);
        file.writeInteger("p", "pk" + n, plates.at(i).quantity);
    }
    for (qsizetype i = 0; i < valves.size(); ++i) {
        const QString n = QString::number(i + 1);
        file.writeInteger("v", "v" + n, valves.at(i).id);
        file.writeInteger("v", "vk" + n, valves.at(i).quantity);
        file.writeString("v", "vv" + n, valves.at(i).voltage);
    }
    // After the configuration's sections, which older programs read alone.
    if (quote)
        writeQuote(file, *quote);

    file.save();
}

Configuration ConfigurationFile::read(const QString &filePath, std::optional<Quote> *quote)
{
    const QFileInfo info(filePath);
    const QString fullName = info.absoluteFilePath();
    if (!info.exists())
        throw UserError(QStringLiteral("Файл %1 не найден").arg(fullName));
    const IniFile file(filePath);
    if (!file.existed())
        throw UserError(QStringLiteral("Не удалось прочитать файл %1").arg(fullName));
    const bool isConfiguration = std::any_of(configurationSections.cbegin(), configurationSections.cend(),
                                             [&](const QString &section) { return file.hasSection(section); });
    if (!isConfiguration)
        throw UserError(QStringLiteral("Файл %1 не является файлом конфигурации").arg(fullName));

    // The motor, starter and pump count as nothing chosen below 1; every
    // other key only at exactly 0, so a negative key stays a key that matches
    // no catalogue row.
    const auto positiveOrNothing = [](int key) { return key < 1 ? 0 : key; };

    Configuration c;
    c.motorType = file.readInteger("motor", "volt");
    c.motor = positiveOrNothing(file.readInteger("motor", "type"));
    c.starter = positiveOrNothing(file.readInteger("motor", "starter"));
    c.pumpGroup = file.readInteger("pump", "gr");
    c.pump = positiveOrNothing(file.readInteger("pump", "type"));
    c.unloading = file.readInteger("block", "type") != 0;
    if (c.unloading) {
        c.reliefValve = file.readInteger("block", "poppet");
        // A coil belongs to a relief valve: without one it is written as 0,
        // and read so, whatever a hand-edited file says.
        c.coil = c.reliefValve != 0 ? file.readInteger("block", "coil") : 0;
    }
    c.tankType = file.readInteger("tank", "type");
    c.tank = file.readInteger("tank", "volume");
    c.suctionFilter = file.readInteger("filter", "enable") != 0;
    c.coupling = file.readInteger("coupling", "type");
    c.throttle = {file.readInteger("flow", "enable") != 0, file.readInteger("flow", "type")};
    c.feet = file.readInteger("bracket", "enable") != 0;
    c.fillerCap = {file.readInteger("sapun", "enable") != 0, file.readInteger("sapun", "type")};
    c.gauge = {file.readInteger("manometr", "enable") != 0, file.readInteger("manometr", "type")};
    c.remoteControl = {file.readInteger("control", "enable") != 0, file.readInteger("control", "type")};
    c.valvesAndPlates = file.readInteger("v&p", "enable") != 0;

    if (c.valvesAndPlates) {
        // Rows are read only as far as the section holds them: a missing row
        // key is no row, never a row filled from elsewhere.
        for (int n : rowNumbers(file, "p", "p", file.readInteger("p", "count"))) {
            const QString number = QString::number(n);
            c.plates.append({file.readInteger("p", "p" + number), file.readInteger("p", "pk" + number)});
        }
        for (int n : rowNumbers(file, "v", "v", file.readInteger("v", "count"))) {
            const QString number = QString::number(n);
            c.valves.append({file.readInteger("v", "v" + number), file.readInteger("v", "vk" + number),
                             file.readString("v", "vv" + number)});
        }
    }
    if (quote)
        *quote = file.hasSection(quoteSection) ? std::optional<Quote>(readQuote(file)) : std::nullopt;
    return c;
}

} // namespace kvartson
