/*
 * Runs a test's steps on the next matching modal window: a watcher polls every 20 ms for the
 * active modal widget. It acts once a visible match has been found on enough consecutive looks.
 * Polling happens from timer events, so it runs inside the window's own event loop. The watcher
 * lives on the heap, so moving the handle leaves the timer and its connection on the same object.
 */
#include "support/modalsteps.h"

#include <QApplication>
#include <QDialog>

namespace kvartson::test {

class ModalSteps::Watch : public QObject
{
public:
    Watch(Match match, Steps steps, ModalOptions options)
        : m_match(std::move(match)), m_steps(std::move(steps)), m_options(std::move(options))
    {
        connect(&m_timer, &QTimer::timeout, this, &Watch::look);
        m_timer.start(20);
    }

    bool seen = false;

private:
    void look()
    {
        QWidget *window = QApplication::activeModalWidget();
        if (!window || !window->isVisible() || !m_match(window)
            || (!m_options.objectName.isEmpty() && window->objectName() != m_options.objectName)) {
            // The count restarts whenever no window matches, so the looks must be consecutive.
            m_looks = 0;
            return;
        }
        // A different matching window restarts the count: with looks = 2, the same window must be
        // found on two ticks in a row, about 40 ms.
        if (window != m_lastSeen) {
            m_lastSeen = window;
            m_looks = 0;
        }
        if (++m_looks < m_options.looks)
            return;
        // Stopped before the steps, so no later tick runs them a second time.
        m_timer.stop();
        seen = true;
        // The steps may close and delete the window; the guard then reads null, and nothing is
        // closed.
        const QPointer<QWidget> guard(window);
        m_steps(window);
        if (!m_options.closeLeftOpen || !guard || !guard->isVisible())
            return;
        // done() rather than reject(), which a window may turn into a question.
        if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
            dialog->done(QDialog::Rejected);
        else
            guard->close();
    }

    Match m_match;
    Steps m_steps;
    ModalOptions m_options;
    QTimer m_timer;
    QPointer<QWidget> m_lastSeen;
    int m_looks = 0;
};

ModalSteps::ModalSteps(Match match, Steps steps, ModalOptions options)
    : m_watch(std::make_unique<Watch>(std::move(match), std::move(steps), std::move(options)))
{
}

ModalSteps::ModalSteps(ModalSteps &&) noexcept = default;
ModalSteps &ModalSteps::operator=(ModalSteps &&) noexcept = default;
ModalSteps::~ModalSteps() = default;

bool ModalSteps::seen() const
{
    return m_watch && m_watch->seen;
}

} // namespace kvartson::test
