#pragma once

#include <QByteArray>
#include <QString>

namespace kvartson::test {

// The text of an RTF document as a reader that knows nothing of the program
// sees it: the font, colour and information groups left out, escapes resolved
// (\uN, \'hh in the document's code page, \~), control words dropped, a tab
// after each table cell and a line break for each row, paragraph and line.
QString rtfText(const QByteArray &rtf);

} // namespace kvartson::test
