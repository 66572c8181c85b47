/*
 * Takes Enter away from the sheet before the step runs; the walk built on that moves the active
 * cell one row within its column and stays put at firstRow and at the last row.
 */
#include "core/SheetKeys.h"
#include "core/AppState.h"
#include "platform/Spread.h"

#include <QGuiApplication>

void onEnter(Spread *s, std::function<void(bool shift)> step) {
    QObject::connect(s, &Spread::keyDown, s, [step = std::move(step)](int key, Qt::KeyboardModifiers mods, bool *handled) {
        if (!isEnterKey(key))
            return;
        *handled = true;
        step(mods & Qt::ShiftModifier);
    });
}

void installEnterWalk(Spread *s, EnterWalk, int firstRow) {
    onEnter(s, [s, firstRow](bool shift) {
        // Set before the cell moves, so code run by the move already reads this Shift state.
        G().KeyState[16] = shift ? 0x80 : 0;
        const int row = s->activeRow(), col = s->activeCol();
        if (shift) {
            if (row > firstRow)
                s->setActiveCell(col, row - 1);
        } else if (row < s->maxRows()) {
            s->setActiveCell(col, row + 1);
        }
    });
}
