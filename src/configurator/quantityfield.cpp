#include "configurator/quantityfield.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace kvartson {

namespace {

// Refuses typed characters that cannot be part of a whole number, with a beep;
// where a sign or digit goes is left to the validator.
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
                    if (!(character.isDigit() && character.unicode() < 128) && character != QLatin1Char('+')
                        && character != QLatin1Char('-')) {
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

void makeQuantityField(QLineEdit *field)
{
    // Nine digits at most: every quantity fits the table's integer column.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[+-]?[0-9]{0,9}")), field));
    field->installEventFilter(new QuantityKeyFilter(field));
}

} // namespace kvartson
