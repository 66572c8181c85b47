#include "core/SheetKeys.h"
#include "core/AppState.h"
#include "platform/Spread.h"

#include <QGuiApplication>

void installEnterWalk(Spread *s, EnterWalk) {
    QObject::connect(s, &Spread::keyDown, s, [s](int key, Qt::KeyboardModifiers mods, bool *handled) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return;
        *handled = true;
        const bool shift = mods & Qt::ShiftModifier;
        G().KeyState[16] = shift ? 0x80 : 0;
        const int row = s->activeRow(), col = s->activeCol();
        if (shift) {
            if (row > 1)
                s->setActiveCell(col, row - 1);
        } else if (row < s->maxRows()) {
            s->setActiveCell(col, row + 1);
        }
    });
}
