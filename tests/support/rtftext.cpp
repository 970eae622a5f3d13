/*
 * Turns RTF bytes into plain text in one pass, tracking brace depth, the depth of the group being
 * skipped and the code page named by \ansicpg for \'hh escapes.
 */
#include "support/rtftext.h"

#include <QStringDecoder>

#include <cctype>

namespace kvartson::test {

QString rtfText(const QByteArray &rtf)
{
    // \'hh is a byte in the code page \ansicpgN names; Windows-1252 when none.
    QByteArray codePage = "windows-1252";
    QString text;
    // -1 while nothing is skipped; otherwise the depth of the outermost font, colour or info
    // group. For "{\rtf1{\fonttbl{\f0 Arial;}}Hi}" it becomes 2 at the table, the inner } only
    // lowers depth from 3, and the table's own } resets it, so only "Hi" is kept.
    int skipGroupDepth = -1;
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (c == '{') {
            ++depth;
            const QByteArray ahead = rtf.mid(i + 1, 10);
            if (skipGroupDepth < 0
                && (ahead.startsWith("\\fonttbl") || ahead.startsWith("\\colortbl") || ahead.startsWith("\\info")))
                skipGroupDepth = depth;
            continue;
        }
        if (c == '}') {
            if (depth == skipGroupDepth)
                skipGroupDepth = -1;
            --depth;
            continue;
        }
        if (c == '\\' && i + 1 < rtf.size()) {
            const char next = rtf.at(i + 1);
            if (next == '\\' || next == '{' || next == '}') {
                if (skipGroupDepth < 0)
                    text += QLatin1Char(next);
                ++i;
                continue;
            }
            if (next == '~') {
                if (skipGroupDepth < 0)
                    text += QChar(0x00A0);
                ++i;
                continue;
            }
            if (next == '\'') {
                if (skipGroupDepth < 0) {
                    QStringDecoder decoder(codePage.constData());
                    text += decoder.isValid() ? decoder(QByteArray::fromHex(rtf.mid(i + 2, 2)))
                                              : QString(QChar(rtf.mid(i + 2, 2).toInt(nullptr, 16)));
                }
                // Leaves i on the second hex digit; the loop's ++i steps past it.
                i += 3;
                continue;
            }
            qsizetype j = i + 1;
            while (j < rtf.size() && std::isalpha(uchar(rtf.at(j))))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            qsizetype k = j;
            if (k < rtf.size() && (rtf.at(k) == '-' || std::isdigit(uchar(rtf.at(k)))))
                ++k;
            while (k < rtf.size() && std::isdigit(uchar(rtf.at(k))))
                ++k;
            const QByteArray parameter = rtf.mid(j, k - j);
            if (k < rtf.size() && rtf.at(k) == ' ')
                ++k;
            // A control word ends after its letters, an optional sign or digit, more digits and
            // one delimiting space; i is left just before the next character.
            i = k - 1;
            // Read even inside a skipped group, so \ansicpg1251 sets "windows-1251" for later
            // escapes.
            if (word == "ansicpg")
                codePage = "windows-" + parameter;
            if (skipGroupDepth >= 0)
                continue;
            if (word == "u") {
                text += QChar(ushort(qint16(parameter.toInt())));
                if (i + 1 < rtf.size() && rtf.at(i + 1) == '?')
                    ++i;
            } else if (word == "cell") {
                text += QLatin1Char('\t');
            } else if (word == "row" || word == "par" || word == "line") {
                text += QLatin1Char('\n');
            }
            continue;
        }
        // Line breaks in the RTF source are not part of the text.
        if (skipGroupDepth < 0 && c != '\n' && c != '\r')
            text += QLatin1Char(c);
    }
    return text;
}

} // namespace kvartson::test
