#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kvartson::test {

// Which modal window to wait for, and what to do with it afterwards.
struct ModalOptions
{
    // Only a window of this objectName; any name when empty.
    QString objectName;
    // Close the window after the steps when they leave it open, so that a
    // failing step never leaves the test waiting in the window's event loop.
    // Steps that only queue their answer (an accept posted to the window)
    // keep it open.
    bool closeLeftOpen = true;
    // How many looks, 20 ms apart, find the window up before the steps run.
    // A file dialog selects the file it opened on a little after showing
    // itself; answering on the second look keeps that from coming between
    // the steps' own choice and the accept.
    int looks = 1;
};

// Waits, while it lives, for the next modal window that matches and runs
// steps on it once, from inside the window's own event loop, as a user acts
// on a window that a click or a menu command opened. Keep it alive across the
// command that opens the window; seen() tells whether the window came.
class ModalSteps
{
public:
    using Match = std::function<bool(QWidget *)>;
    using Steps = std::function<void(QWidget *)>;

    ModalSteps(Match match, Steps steps, ModalOptions options);
    ModalSteps(ModalSteps &&) noexcept;
    ModalSteps &operator=(ModalSteps &&) noexcept;
    ~ModalSteps();

    bool seen() const;

private:
    class Watch;
    std::unique_ptr<Watch> m_watch;
};

// The next modal window of type T (a QMessageBox, a QFileDialog, one of the
// program's dialogs), with the steps to run on it:
//
//     auto box = test::onModal<QMessageBox>([&](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
//     action->trigger();
//     QVERIFY(box.seen());
template<typename T>
[[nodiscard]] ModalSteps onModal(std::function<void(T *)> steps, ModalOptions options = {})
{
    return ModalSteps([](QWidget *window) { return qobject_cast<T *>(window) != nullptr; },
                      [steps = std::move(steps)](QWidget *window) { steps(static_cast<T *>(window)); },
                      std::move(options));
}

} // namespace kvartson::test
