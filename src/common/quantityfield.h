#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;

namespace kvartson {

// The quantity of a line a user enters (plates, valves, hand-made lines): a
// whole number of pieces, so that no customer's document says "0 ×" or
// "−5 ×". Quantities read from older files may lie outside; they are kept as
// they are and asked for again when their row is edited.
namespace Quantity {

constexpr int minimum = 1;
constexpr int maximum = 9999;

// The quantity a field's text means; nothing for a text that is no whole
// number from minimum to maximum.
std::optional<int> of(const QString &text);
bool isValid(int quantity);
// What the hint beside a field says: "Количество — целое число от 1 до 9 999".
QString rule();

} // namespace Quantity

// A quantity field: digits only (anything else is refused with a beep), and
// a hint beside it that says the rule while the text is no valid quantity.
// The dialog keeps its ОК disabled while isValid() is false.
class QuantityField : public QObject
{
    Q_OBJECT

public:
    // Owned by the field.
    static QuantityField *attach(QLineEdit *field, QLabel *hint);

    bool isValid() const;
    std::optional<int> quantity() const;

signals:
    void validityChanged(bool valid);

private:
    QuantityField(QLineEdit *field, QLabel *hint);
    void check();

    QLineEdit *m_field;
    QLabel *m_hint;
    bool m_valid = false;
};

} // namespace kvartson
