#pragma once

#include <QString>

class QLabel;

namespace kvartson {

// A line beside a field that says what is wrong with its text, in the
// window itself rather than in a box that takes the keyboard away: shown
// only while something is wrong, in dark red, broken into lines when long.
namespace FieldHint {

void setUp(QLabel *hint);
// An empty text hides the hint.
void show(QLabel *hint, const QString &text);

} // namespace FieldHint

} // namespace kvartson
