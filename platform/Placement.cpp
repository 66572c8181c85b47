/*
 * Positions and sizes windows around the frame that the window manager adds late. centerOnScreen()
 * computes one position with an allowance for that frame. placeFrame() moves at once and, for a
 * hidden window, leaves the wanted point in a property of the widget, which a one-shot event
 * filter applies when the window is first exposed. Set_TopMost() and packRows() work directly on
 * the widgets and share nothing with that mechanism.
 */
#include "platform/Placement.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

void centerOnScreen(QWidget *w, const QWidget *reference) {
    // WA_Resized marks a window given an explicit size, which adjustSize() would throw away.
    if (!w->testAttribute(Qt::WA_Resized) && w->layout())
        w->adjustSize();
    QScreen *s = (reference ? reference : w)->screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    // move() places the frame, which the window manager adds only as the
    // window shows: allow for a title bar and borders, so the frame fits too
    const int frame = w->isVisible() ? w->frameGeometry().height() - w->height()
                                     : w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w) + 8;
    const QRect avail = s->availableGeometry();
    QRect r(QPoint(), QSize(w->width(), w->height() + frame));
    r.moveCenter(avail.center());
    // A window larger than the free area would start outside it: a 1130-pixel frame centred on
    // 1040 pixels begins about 45 above the top. Clamping left and top keeps the title bar
    // reachable and lets the excess run off the far side.
    w->move(std::max(r.left(), avail.left()), std::max(r.top(), avail.top()));
}

namespace {
const char *const FramePos = "qrtyv_framePos";   // where placeFrame put the frame last

// Moves the window to its place once its frame is known: at the first
// exposure after a show.
class FramePlacer : public QObject {
public:
    explicit FramePlacer(QWidget *w) : QObject(w), m_w(w) { w->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override {
        QWindow *handle = m_w->windowHandle();
        // The native window may not exist until the widget is shown, so the filter reaches it in
        // two steps: the widget's Show event, then the handle's Expose event.
        if (o == m_w && e->type() == QEvent::Show && handle) {
            handle->installEventFilter(this);
        } else if (o == handle && e->type() == QEvent::Expose && handle->isExposed()) {
            m_w->move(m_w->property(FramePos).toPoint());
            handle->removeEventFilter(this);
            m_w->removeEventFilter(this);
            m_w->setProperty(FramePos, QVariant());
            // The object is still inside its own event filter here, so it must not be deleted
            // directly.
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_w;
};
}  // namespace

void placeFrame(QWidget *w, const QPoint &topLeft) {
    w->move(topLeft);
    if (w->isVisible())
        return;
    // A valid property means a placer is already waiting; a second call before the show just
    // replaces the point it will read.
    const bool waiting = w->property(FramePos).isValid();
    w->setProperty(FramePos, topLeft);
    if (!waiting)
        new FramePlacer(w);
}

void packRows(QWidget *w, int spacing) {
    const int h = w->fontMetrics().height() + 5;
    for (QWidget *c : w->findChildren<QWidget *>()) {
        // The edit field inside an editable combo box is left out, because the combo box sizes it
        // itself.
        if (qobject_cast<QComboBox *>(c) || (qobject_cast<QLineEdit *>(c) && !qobject_cast<QComboBox *>(c->parentWidget())))
            c->setFixedHeight(h);
    }
    for (QGridLayout *g : w->findChildren<QGridLayout *>())
        g->setVerticalSpacing(spacing);
}

int Set_TopMost(QWidget *form, int mode) {
    if (!form || (mode != 0 && mode != 1))
        return 0;
    const QRect place = form->geometry();
    form->setWindowFlag(Qt::WindowStaysOnTopHint, mode == 1);
    form->setGeometry(place);
    // Changing a window flag hides the widget, so it must be shown again, after its geometry is
    // restored.
    form->show();
    return 1;
}
