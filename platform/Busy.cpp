#include "platform/Busy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace Busy {

namespace {
Watch::Fn g_watch;
QElapsedTimer g_last;
}  // namespace

void step(const QString &what, qint64 done, qint64 total) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    if (g_last.isValid() && g_last.elapsed() < 50)
        return;
    g_last.start();
    if (g_watch)
        g_watch(what, done, total);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

Watch::Watch(Fn fn) : m_previous(std::move(g_watch)) {
    g_watch = std::move(fn);
    g_last.invalidate();
}

Watch::~Watch() { g_watch = std::move(m_previous); }

}  // namespace Busy
