/*
 * Key presses in a numeric field either reach it unchanged, are resent as other characters, or are
 * swallowed. AnyText fields only get the separator replacement; fields for whole or real numbers
 * also drop printable characters that accepts() refuses.
 */
#include "common/numberkeyfilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace kvartson {

void NumberKeyFilter::install(QLineEdit *field, Accept accept)
{
    // The field becomes the filter's parent, so Qt deletes the filter together with the field.
    field->installEventFilter(new NumberKeyFilter(accept, field));
}

NumberKeyFilter::NumberKeyFilter(Accept accept, QObject *parent)
    : QObject(parent), m_accept(accept)
{
}

bool NumberKeyFilter::accepts(QChar typed) const
{
    if (typed.isDigit() || typed == QLatin1Char('-') || typed == QLatin1Char('+'))
        return true;
    if (m_accept == Accept::WholeNumber)
        return false;
    // Real numbers also allow an exponent letter and the locale's separator; signs pass anywhere
    // because only single characters are checked.
    const QString separator = QLocale().decimalPoint();
    return typed == QLatin1Char('e') || typed == QLatin1Char('E') || separator.contains(typed);
}

bool NumberKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Shortcuts and control keys (Backspace, arrows, Ctrl+V) are not typing.
    if (text.isEmpty() || !text.at(0).isPrint()
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return QObject::eventFilter(watched, event);

    const QString separator = QLocale().decimalPoint();
    if (text == QLatin1String(".") && separator != QLatin1String(".") && m_accept != Accept::WholeNumber) {
        // With a comma as the separator, a typed '.' is resent as Key_Comma with the text ','.
        // Returning true then drops the original press.
        QKeyEvent replaced(QEvent::KeyPress, separator == QLatin1String(",") ? Qt::Key_Comma : Qt::Key_unknown,
                           key->modifiers(), separator, key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(watched, &replaced);
        return true;
    }
    if (m_accept != Accept::AnyText) {
        for (const QChar typed : text) {
            if (!accepts(typed))
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kvartson
