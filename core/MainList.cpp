/*
 * Keeps the live lists in creation order so that static callers reach the newest, and turns
 * SIGTERM and SIGHUP into an ordinary close. When the newest list is destroyed, current() falls
 * back to the one before it. The signal handler only writes a byte to a socket pair; a notifier on
 * the other end reads it in the event loop and closes the windows there. The QApplication must
 * exist before quitOnTerminationSignals runs, as the notifier belongs to qApp.
 */
#include "core/MainList.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The newest list is the one shown; tests may hold several at once.
std::vector<MainList *> &lists() {
    static std::vector<MainList *> v;
    return v;
}
}  // namespace

MainList::MainList() { lists().push_back(this); }

MainList::~MainList() { std::erase(lists(), this); }

MainList *MainList::current() { return lists().empty() ? nullptr : lists().back(); }

void MainList::showProjectChanged(const QString &kojiNo, const QString &was) {
    MainList *list = current();
    if (!list)
        return;
    try {
        list->projectChanged(kojiNo, was);
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
}

// ------------------------------------------------ the end on a termination signal

namespace {
int pipeEnds[2] = {-1, -1};

// Only async-signal-safe work here: the byte wakes the event loop, which
// does the closing.
extern "C" void onSignal(int) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[0], &b, 1);
}

void quitCleanly() {
    if (MainList *m = MainList::current())
        m->window()->close();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}
}  // namespace

void quitOnTerminationSignals() {
    // A second call finds the descriptors set and adds no second notifier.
    if (pipeEnds[0] >= 0)
        return;
    // The pair is made before the handlers are installed, so onSignal has a descriptor to write
    // to.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0)
        return;
    auto *n = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, qApp);
    QObject::connect(n, &QSocketNotifier::activated, qApp, [] {
        char b[16];
        [[maybe_unused]] const ssize_t r = ::read(pipeEnds[1], b, sizeof b);
        quitCleanly();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // System calls that a signal interrupts resume where they can instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}
