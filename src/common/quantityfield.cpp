#include "common/quantityfield.h"

#include "common/fieldhint.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>

namespace kvartson {

namespace Quantity {

std::optional<int> of(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int value = text.toInt();
    return isValid(value) ? std::optional<int>(value) : std::nullopt;
}

bool isValid(int quantity)
{
    return quantity >= minimum && quantity <= maximum;
}

QString rule()
{
    const QLocale locale;
    return QStringLiteral("Количество — целое число от %1 до %2")
        .arg(locale.toString(minimum), locale.toString(maximum));
}

} // namespace Quantity

namespace {

// Refuses typed characters that cannot be part of a quantity, with a beep;
// how many digits go in is left to the validator.
class QuantityKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString text = key->text();
            if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                for (const QChar character : text) {
                    if (!(character.isDigit() && character.unicode() < 128)) {
                        QApplication::beep();
                        return true;
                    }
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QuantityField *QuantityField::attach(QLineEdit *field, QLabel *hint)
{
    return new QuantityField(field, hint);
}

QuantityField::QuantityField(QLineEdit *field, QLabel *hint)
    : QObject(field), m_field(field), m_hint(hint)
{
    // Four digits hold every valid quantity; a stored one outside the range
    // is shown as it is until the user types.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), field));
    field->installEventFilter(new QuantityKeyFilter(field));
    FieldHint::setUp(hint);
    // Bound fields are set by their mapper without textEdited: textChanged
    // sees both the user's typing and the stored value.
    connect(field, &QLineEdit::textChanged, this, &QuantityField::check);
    check();
}

bool QuantityField::isValid() const
{
    return m_valid;
}

std::optional<int> QuantityField::quantity() const
{
    return Quantity::of(m_field->text());
}

void QuantityField::check()
{
    const bool valid = quantity().has_value();
    FieldHint::show(m_hint, valid ? QString() : Quantity::rule());
    if (valid != m_valid) {
        m_valid = valid;
        emit validityChanged(valid);
    }
}

} // namespace kvartson
