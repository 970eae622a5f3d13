#include "config_files/inifile.h"

#include "common/usererror.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringConverter>

namespace kvartson {

namespace {

QString folded(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

bool isBlankLine(const QByteArray &line)
{
    return line.trimmed().isEmpty();
}

// The section name of a header line "[name]", or nothing for any other line.
std::optional<QByteArray> headerName(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith('['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(']');
    const QByteArray name = close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1);
    return name.trimmed();
}

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

// The lines of a file as Windows reads them: a line ends at CR LF, at LF or
// at CR alone (as old Mac and some Windows tools write), and the end of the
// last line starts no new one.
QList<QByteArray> splitLines(const QByteArray &content)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < content.size(); ++at) {
        const char c = content.at(at);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(content.mid(start, at - start));
        if (c == '\r' && at + 1 < content.size() && content.at(at + 1) == '\n')
            ++at;
        start = at + 1;
    }
    if (start < content.size())
        lines.append(content.mid(start));
    return lines;
}

// One pair of matching quotes around a value is not part of it, as for
// GetPrivateProfileString: "text" and 'text' read as text, blanks inside kept.
QByteArray unquoted(const QByteArray &value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

struct IniFile::Parsed
{
    QByteArray content;
    QList<Section> sections;
    QHash<QString, int> sectionIndex;
};

QHash<QString, IniFile::Parsed> &IniFile::cache()
{
    static QHash<QString, Parsed> files;
    return files;
}

IniFile::IniFile(const QString &filePath)
    : m_filePath(filePath)
{
    m_sections.append(Section{});  // the lines before the first header
    QFile file(filePath);
    if (QFileInfo(filePath).isFile() && file.open(QIODevice::ReadOnly)) {
        m_existed = true;
        const QByteArray content = file.readAll();
        // The file is read every time; only its parsing is spared when its
        // bytes are those parsed before.
        const QString key = QFileInfo(filePath).absoluteFilePath();
        const auto found = cache().constFind(key);
        if (found != cache().constEnd() && found->content == content) {
            m_sections = found->sections;
            m_sectionIndex = found->sectionIndex;
            return;
        }
        parse(content);
        // A few files are read again and again; configuration files come and go.
        constexpr qsizetype Kept = 8;
        if (cache().size() >= Kept)
            cache().clear();
        cache().insert(key, Parsed{content, m_sections, m_sectionIndex});
    }
}

void IniFile::parse(const QByteArray &content)
{
    for (const QByteArray &line : splitLines(content)) {
        if (const auto name = headerName(line)) {
            Section section;
            section.name = decode(*name);
            section.lines.append(line);
            const QString key = folded(section.name);
            if (!m_sectionIndex.contains(key))
                m_sectionIndex.insert(key, int(m_sections.size()));
            m_sections.append(section);
            continue;
        }
        Section &section = m_sections.last();
        section.lines.append(line);
        if (m_sections.size() > 1)
            indexLine(section, int(section.lines.size() - 1));
    }
}

void IniFile::indexLine(Section &section, int lineIndex)
{
    const QByteArray &line = section.lines.at(lineIndex);
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return;
    const QString name = decode(line.left(equals).trimmed());
    const QString key = folded(name);
    if (key.isEmpty() || section.keyLines.contains(key))
        return;  // the first of two equal keys is the one read and written
    section.keyLines.insert(key, lineIndex);
    section.keyOrder.append(name);
}

const IniFile::Section *IniFile::findSection(const QString &section) const
{
    const auto found = m_sectionIndex.constFind(folded(section));
    return found == m_sectionIndex.cend() ? nullptr : &m_sections.at(*found);
}

IniFile::Section *IniFile::findSection(const QString &section)
{
    const auto found = m_sectionIndex.constFind(folded(section));
    return found == m_sectionIndex.cend() ? nullptr : &m_sections[*found];
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (qsizetype i = 1; i < m_sections.size(); ++i) {
        if (m_sectionIndex.value(folded(m_sections.at(i).name)) == i)
            names.append(m_sections.at(i).name);
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    const Section *found = findSection(section);
    return found ? found->keyOrder : QStringList();
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const Section *found = findSection(section);
    return found && found->keyLines.contains(folded(key));
}

std::optional<QString> IniFile::rawValue(const QString &section, const QString &key) const
{
    const Section *found = findSection(section);
    if (!found)
        return std::nullopt;
    const auto line = found->keyLines.constFind(folded(key));
    if (line == found->keyLines.cend())
        return std::nullopt;
    const QByteArray &text = found->lines.at(*line);
    return decode(unquoted(text.mid(text.indexOf('=') + 1).trimmed()));
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    return rawValue(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto text = rawValue(section, key);
    if (!text)
        return defaultValue;
    return parseInteger(*text).value_or(defaultValue);
}

std::optional<int> IniFile::parseInteger(const QString &text)
{
    const QString number = text.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < number.size() && (number.at(at) == u'-' || number.at(at) == u'+')) {
        negative = number.at(at) == u'-';
        ++at;
    }
    bool hex = false;
    if (number.mid(at, 2).compare(u"0x", Qt::CaseInsensitive) == 0) {
        hex = true;
        at += 2;
    } else if (at < number.size() && number.at(at) == u'$') {
        hex = true;
        at += 1;
    }
    if (at >= number.size())
        return std::nullopt;

    // Hexadecimal is a 32-bit pattern ("$FFFFFFFF" is -1), decimal a value.
    const qint64 limit = hex ? 0xFFFFFFFFLL : 0x80000000LL;
    qint64 magnitude = 0;
    for (; at < number.size(); ++at) {
        const int digit = hex ? hexDigit(number.at(at)) : (number.at(at).isDigit() && number.at(at).unicode() < 128 ? number.at(at).unicode() - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    qint64 value = hex ? qint64(qint32(quint32(magnitude))) : magnitude;
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return int(value);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A line end inside a value would split it into lines of its own.
    QString oneLine = value;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    const QByteArray encodedValue = encode(oneLine);

    Section *target = findSection(section);
    if (!target) {
        Section added;
        added.name = section.trimmed();
        added.lines.append('[' + encode(added.name) + ']');
        m_sectionIndex.insert(folded(section), int(m_sections.size()));
        m_sections.append(added);
        target = &m_sections.last();
        m_changed = true;
    }

    const auto existing = target->keyLines.constFind(folded(key));
    if (existing != target->keyLines.cend()) {
        QByteArray &line = target->lines[*existing];
        const QByteArray replaced = line.left(line.indexOf('=')).trimmed() + '=' + encodedValue;
        if (replaced != line) {
            line = replaced;
            m_changed = true;
        }
        return;
    }

    // A new key goes after the section's last entry, before any blank lines
    // that separate it from the next section.
    qsizetype at = target->lines.size();
    while (at > 1 && isBlankLine(target->lines.at(at - 1)))
        --at;
    target->lines.insert(at, encode(key.trimmed()) + '=' + encodedValue);
    indexLine(*target, int(at));
    m_changed = true;
}

void IniFile::clearSection(const QString &section)
{
    Section *target = findSection(section);
    if (!target || target->name.isEmpty())
        return;
    // Blank lines that part it from the next section stay.
    qsizetype end = target->lines.size();
    while (end > 1 && isBlankLine(target->lines.at(end - 1)))
        --end;
    if (end <= 1)
        return;
    target->lines.remove(1, end - 1);
    target->keyLines.clear();
    target->keyOrder.clear();
    m_changed = true;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

QByteArray IniFile::content() const
{
    QByteArray bytes;
    for (const Section &section : m_sections) {
        for (const QByteArray &line : section.lines) {
            bytes += line;
            bytes += "\r\n";
        }
    }
    return bytes;
}

void IniFile::failToWrite() const
{
    throw UserError(QStringLiteral("Unable to write to %1")
                        .arg(QFileInfo(m_filePath).absoluteFilePath()));
}

void IniFile::save()
{
    // A read-only file is refused, never replaced by a new one. Its mode bits
    // are checked as well as access(), which grants everything to root.
    const QFileInfo info(m_filePath);
    if (info.exists()) {
        // (WriteUser is left out: it asks access() too.)
        const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup
                               | QFileDevice::WriteOther;
        if (!info.isFile() || !info.isWritable() || !(info.permissions() & writeBits))
            failToWrite();
    }
    if (!m_changed)
        return;

    QSaveFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly))
        failToWrite();
    const QByteArray bytes = content();
    if (file.write(bytes) != bytes.size() || !file.commit())
        failToWrite();
    m_existed = true;
    m_changed = false;
}

QByteArray IniFile::encode(const QString &text)
{
    thread_local QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return text.toLatin1();
    return encoder.encode(text);
}

QString IniFile::decode(const QByteArray &bytes)
{
    thread_local QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

} // namespace kvartson
