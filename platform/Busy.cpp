#include "platform/Busy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace Busy {

namespace {
Watch::Fn g_watch;
bool g_modal = false;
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
    QCoreApplication::processEvents(g_modal ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

Watch::Watch(Fn fn, bool modal) : m_previous(std::move(g_watch)), m_previousModal(g_modal) {
    g_watch = std::move(fn);
    g_modal = modal;
    g_last.invalidate();
}

Watch::~Watch() {
    g_watch = std::move(m_previous);
    g_modal = m_previousModal;
}

}  // namespace Busy
