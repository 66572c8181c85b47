#include "platform/WindowFrame.h"

#include <QEvent>
#include <QWidget>

namespace {
// Holds a window to its frame: out of the states it has no box for, and a
// fixed one at the size it shows with.
class FrameKeeper : public QObject {
public:
    FrameKeeper(QWidget *w, const WindowFrame &frame) : QObject(w), m_frame(frame) { w->installEventFilter(this); }
    void setFrame(const WindowFrame &frame) { m_frame = frame; }

    bool eventFilter(QObject *o, QEvent *e) override {
        auto *w = static_cast<QWidget *>(o);
        // the show event comes before the window is mapped, so the manager
        // finds the sizes fixed when it first frames the window
        if (e->type() == QEvent::Show && m_frame.border != WindowFrame::Sizable) {
            w->setFixedSize(w->size());
        } else if (e->type() == QEvent::WindowStateChange) {
            Qt::WindowStates refused;
            if (!m_frame.minButton)
                refused |= Qt::WindowMinimized;
            if (!m_frame.maxButton)
                refused |= Qt::WindowMaximized | Qt::WindowFullScreen;
            // at once: the manager has told the state but not yet resized
            if (w->windowState() & refused)
                w->setWindowState(w->windowState() & ~refused);
        }
        return false;
    }

private:
    WindowFrame m_frame;
};
}  // namespace

void setWindowFrame(QWidget *w, const WindowFrame &frame) {
    Qt::WindowFlags f = (w->windowFlags() & (Qt::WindowType_Mask | Qt::WindowStaysOnTopHint)) | Qt::CustomizeWindowHint;
    if (frame.border != WindowFrame::Untitled) {
        f |= Qt::WindowTitleHint;
        if (frame.closeBox)
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (frame.minButton)
            f |= Qt::WindowMinimizeButtonHint;
        if (frame.maxButton)
            f |= Qt::WindowMaximizeButtonHint;
    }
    w->setWindowFlags(f);
    for (QObject *c : w->children())
        if (auto *keeper = dynamic_cast<FrameKeeper *>(c)) {
            keeper->setFrame(frame);
            return;
        }
    new FrameKeeper(w, frame);
}
