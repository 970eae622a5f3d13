/*
 * Every failure shown to the user goes through showError, which ends the message with a full stop
 * and gives it to the reporter if one is set, otherwise to an error box.
 */
#include "common/errorguard.h"

#include "common/usererror.h"

#include <QMessageBox>

namespace kvartson {

namespace {

ErrorReporter &currentReporter()
{
    // A function-local static that starts empty, so errors go to the box until a reporter is set.
    static ErrorReporter reporter;
    return reporter;
}

} // namespace

ErrorReporter setErrorReporter(ErrorReporter reporter)
{
    return std::exchange(currentReporter(), std::move(reporter));
}

void showError(QWidget *parent, const QString &message)
{
    QString text = message;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    if (const ErrorReporter &reporter = currentReporter()) {
        reporter(text);
        return;
    }
    QMessageBox::critical(parent, QStringLiteral("Кварцон"), text);
}

void showCurrentException(QWidget *parent)
{
    try {
        // Must run inside a catch block: rethrowing the active exception lets the handlers sort it
        // by type.
        throw;
    } catch (const UserError &error) {
        showError(parent, error.message());
    } catch (const std::exception &error) {
        showError(parent, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showError(parent, QStringLiteral("Неизвестная ошибка"));
    }
}

} // namespace kvartson
