/*
 * Keeps the window alive during long work by reporting progress and processing events at limited
 * intervals. step and tick share one timer, and Watch and Stretch swap the shared state below and
 * put it back when destroyed, so they must end in reverse order of creation.
 */
#include "platform/Busy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace Busy {

namespace {
Watch::Fn g_watch;
bool g_modal = false;
bool g_cancelled = false;
QElapsedTimer g_last;
bool g_inStretch = false;
qint64 g_stretchBefore = 0, g_stretchTotal = 0;

// Only on the user-interface thread, at most every 50 ms.
bool due() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    // An invalid timer counts as due, which lets the first step after a new Watch show at once.
    if (g_last.isValid() && g_last.elapsed() < 50)
        return false;
    g_last.start();
    return true;
}

void letEventsThrough() {
    QCoreApplication::processEvents(g_modal ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}
}  // namespace

void step(const QString &what, qint64 done, qint64 total) {
    if (!due())
        return;
    // The caller's own total is ignored inside a stretch: step 30 of 100 in Stretch(200, 1000) is
    // reported as 230 of 1000.
    if (g_inStretch) {
        done += g_stretchBefore;
        total = g_stretchTotal;
    }
    if (g_watch)
        g_watch(what, done, total);
    letEventsThrough();
}

void tick() {
    if (due())
        letEventsThrough();
}

bool cancelled() { return g_cancelled; }

void cancel() { g_cancelled = true; }

Stretch::Stretch(qint64 before, qint64 total)
    : m_previousIn(g_inStretch), m_previousBefore(g_stretchBefore), m_previousTotal(g_stretchTotal) {
    g_inStretch = true;
    g_stretchBefore = before;
    g_stretchTotal = total;
}

Stretch::~Stretch() {
    g_inStretch = m_previousIn;
    g_stretchBefore = m_previousBefore;
    g_stretchTotal = m_previousTotal;
}

Watch::Watch(Fn fn, bool modal)
    : m_previous(std::move(g_watch)), m_previousModal(g_modal), m_previousCancelled(g_cancelled) {
    g_watch = std::move(fn);
    g_modal = modal;
    // A new watcher starts uncancelled; the outer one's cancel request is saved and comes back in
    // the destructor.
    g_cancelled = false;
    g_last.invalidate();
}

Watch::~Watch() {
    g_watch = std::move(m_previous);
    g_modal = m_previousModal;
    g_cancelled = m_previousCancelled;
}

}  // namespace Busy
