#include "platform/Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void centerOnScreen(QWidget *w, const QWidget *reference) {
    QScreen *s = (reference ? reference : w)->screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (s)
        w->move(s->availableGeometry().center() - w->rect().center());
}
