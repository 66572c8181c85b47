#pragma once
// Lets the screen catch up before work that holds the event loop: a window
// just shown is on the screen and painted, and a box just closed leaves no
// picture of itself behind on the windows beneath.
class QWidget;

namespace Repaint {

// Shows `w` and waits (a second at most) until it is on the screen, then paints it.
void shown(QWidget *w);
// After a box closed: the windows beneath get their repaint.
void settle();

}  // namespace Repaint
