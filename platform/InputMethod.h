#pragma once
#include <Qt>

class QLineEdit;

// What number, date and code inputs take: half-width text (HalfWidth::fold
// in platform/NumberText.h). The input method stays off in them (no
// composition).
namespace HalfWidth {
// Turns the input method off in `edit` and keeps compositions out of it;
// `hints` tell on-screen keyboards what it takes.
void noComposition(QLineEdit *edit, Qt::InputMethodHints hints = Qt::ImhPreferLatin);
}

// The word an input method is composing in the focus widget, not yet
// committed (it shows in the box, the box does not hold it yet).
namespace Composition {
// Commits it, as Enter in the input method would: what leaving a window,
// a menu and an accelerator do first, so that nothing being typed is lost.
void commit();
}
