#include "platform/Repaint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace Repaint {

namespace {
// Nothing is mapped there, so nothing is waited for.
bool offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

template <typename Done>
void pump(int ms, Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    QCoreApplication::processEvents();
}
}  // namespace

void shown(QWidget *w) {
    w->show();
    // the window manager maps it a moment later; a paint before that is lost
    pump(offscreen() ? 0 : 1000, [w] { return w->windowHandle() && w->windowHandle()->isExposed(); });
    w->repaint();
}

void settle() {
    QGuiApplication::sync();
    // the window manager takes the box's frame away after the box is gone
    pump(offscreen() ? 0 : 150, [] { return false; });
}

}  // namespace Repaint
