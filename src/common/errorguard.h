#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace kvartson {

// No exception may cross Qt's event loop: every handler body runs inside
// guarded(), which shows a failure in the program's error box and returns.
// A nested handler has its own guard, so its failure stops only itself.
void showError(QWidget *parent, const QString &message);
void showCurrentException(QWidget *parent);

// Where failures go instead of the error box: a run without a screen (the
// command line) has nobody to close a box, so it collects them itself. The
// reporter gets the message as the box would show it. Returns the previous
// one; an empty one brings the box back.
using ErrorReporter = std::function<void(const QString &message)>;
ErrorReporter setErrorReporter(ErrorReporter reporter);

template<typename Body>
bool guarded(QWidget *parent, Body &&body)
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        showCurrentException(parent);
        return false;
    }
}

} // namespace kvartson
