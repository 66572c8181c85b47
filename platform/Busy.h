#pragma once
#include <QString>
#include <functional>

// Long work on the user-interface thread (an import of many rows) calls
// Busy::step() as it goes. It is cheap: at most every 50 ms it tells the
// watcher in force, if any (a progress window), and lets the window
// system's events through (repaints, the window manager's pings), so the
// program answers throughout and nothing else starts meanwhile: the
// user's input waits for the work to end, or, while the watcher's window
// is modal, goes to that window (the others drop it).
namespace Busy {

// `what` the stage, `done` the count so far, `total` in all (0: not known).
void step(const QString &what, qint64 done, qint64 total);
// The same for work that waits on another process: the events go through,
// with nothing to tell the watcher.
void tick();

// Whether the user asked the watcher's window to stop the work (its
// ｷｬﾝｾﾙ); work that can stop asks between its steps and ends, leaving
// nothing half done. False again once that watcher is gone.
bool cancelled();
void cancel();

// While a Stretch lives, the steps of the work done inside it count on from
// `before`, of `total` in all: work done in pieces shows as one.
class Stretch {
public:
    Stretch(qint64 before, qint64 total);
    ~Stretch();
    Stretch(const Stretch &) = delete;
    Stretch &operator=(const Stretch &) = delete;

private:
    bool m_previousIn;
    qint64 m_previousBefore, m_previousTotal;
};

// While a Watch lives, steps go to its function.
class Watch {
public:
    using Fn = std::function<void(const QString &what, qint64 done, qint64 total)>;
    explicit Watch(Fn fn, bool modal = false);
    ~Watch();
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

private:
    Fn m_previous;
    bool m_previousModal;
    bool m_previousCancelled;
};

}  // namespace Busy
