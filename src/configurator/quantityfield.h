#pragma once

class QLineEdit;

namespace kvartson {

// A quantity field takes whole numbers only: digits with a sign in front. Any
// other key is refused with a beep. An empty field is no quantity.
void makeQuantityField(QLineEdit *field);

} // namespace kvartson
