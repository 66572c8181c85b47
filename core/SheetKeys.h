#pragma once

#include <Qt>
#include <functional>
#include <vector>

class QObject;
class QWidget;
class Spread;

inline bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Enter (or Shift+Enter) on the sheet ends cell editing and runs step(shift) instead of the
// sheet's own move; other keys are left to the sheet.
void onEnter(Spread *s, std::function<void(bool shift)> step);

// Enter ends cell editing and moves on, Shift+Enter moves back, not above firstRow.
enum class EnterWalk { Rows };
void installEnterWalk(Spread *s, EnterWalk walk, int firstRow = 1);

// The box after (Shift: before) from in a circular field order; nullptr when from is not in it.
template <class W>
W *cyclicStep(const std::vector<W *> &order, const QObject *from, bool shift) {
    for (size_t i = 0, n = order.size(); i < n; ++i)
        if (static_cast<const QObject *>(order[i]) == from)
            return order[shift ? (i + n - 1) % n : (i + 1) % n];
    return nullptr;
}
