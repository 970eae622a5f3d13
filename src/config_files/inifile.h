#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kvartson {

// An INI file read and written the way the users' existing files expect:
// Windows private-profile rules. Section and key names are compared without
// letter case, values are trimmed and one pair of matching quotes around them
// is taken off, integers are decimal or hexadecimal and 32-bit, text is
// Windows-1251, a line ends at CR LF, LF or CR alone and is written with
// CR LF. Writing goes key by key,
// so that every line this program does not write stays exactly as it was,
// byte for byte, and a changed file replaces the old one only when it is
// complete. No widget is involved, so the dimension tables, the configuration
// files and the tests all use it directly.
class IniFile
{
public:
    // Reads the file now if it exists; a missing or unreadable file is empty.
    explicit IniFile(const QString &filePath);

    QString filePath() const { return m_filePath; }
    bool existed() const { return m_existed; }

    bool hasSection(const QString &section) const;
    // Section names in file order, each once, spelled as in the file.
    QStringList sections() const;
    // Key names of a section in file order, each once, spelled as in the file.
    QStringList keys(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = {}) const;
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    // Removes every line of the section but its header, which keeps its
    // place: a section written whole again holds no key of an earlier, longer
    // write. A missing section is left missing.
    void clearSection(const QString &section);

    // Writes the file when something changed. Throws UserError
    // "Unable to write to <full name>" when the file may not be written; the
    // old file is then left as it was.
    void save();

    // The reading rule for integers on its own: blanks around, an optional
    // sign, decimal digits or "0x", "0X", "$" and hexadecimal digits, 32 bits;
    // anything else gives no value.
    static std::optional<int> parseInteger(const QString &text);

    static QByteArray encode(const QString &text);
    static QString decode(const QByteArray &bytes);

private:
    struct Section
    {
        QString name;                  // as spelled in the file; empty for lines before the first section
        QList<QByteArray> lines;       // raw lines without their line end, header included
        QHash<QString, int> keyLines;  // folded key name -> index in lines of its first occurrence
        QStringList keyOrder;          // key names in file order, each once
    };

    // Files parsed before, by full name, with the bytes they were parsed
    // from: the dimension tables are read on every refresh of the drawings.
    struct Parsed;
    static QHash<QString, Parsed> &cache();

    void parse(const QByteArray &content);
    void indexLine(Section &section, int lineIndex);
    const Section *findSection(const QString &section) const;
    Section *findSection(const QString &section);
    std::optional<QString> rawValue(const QString &section, const QString &key) const;
    QByteArray content() const;
    [[noreturn]] void failToWrite() const;

    QString m_filePath;
    bool m_existed = false;
    bool m_changed = false;
    QList<Section> m_sections;  // the first one holds the lines before any section header
    QHash<QString, int> m_sectionIndex;
};

} // namespace kvartson
