#include "firstpaint.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

int mappedLibraryCount()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    // A line ends with the mapped file's path; a library is a path whose name
    // holds ".so" (libfoo.so.6, ld-linux-x86-64.so.2, a Qt plugin), mapped
    // in several pieces but counted once.
    QSet<QByteArray> libraries;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf('/');
        if (path < 0)
            continue;
        const QByteArray file = line.mid(path).trimmed();
        const QByteArray name = file.mid(file.lastIndexOf('/') + 1);
        if (name.contains(".so"))
            libraries.insert(file);
    }
    return int(libraries.size());
}

namespace {

// Ends the process once the first paint is done: painting waits for the
// event loop, so a filter installed before exec() is in time.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::printf("libraries %d\n", mappedLibraryCount());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int runToFirstPaint(QWidget *window)
{
    static FirstPaint firstPaint;
    window->installEventFilter(&firstPaint);
    QTimer::singleShot(60000, [] { std::_Exit(3); });
    return QApplication::exec();
}
