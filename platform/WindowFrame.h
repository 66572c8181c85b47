#pragma once

class QWidget;

// How a window's frame is drawn: its border and the boxes on its title bar.
// Each window declares its own where it is built:
//   setWindowFrame(this, {.border = WindowFrame::Fixed});
struct WindowFrame {
    enum Border {
        Sizable,    // the user may resize it
        Fixed,      // it keeps the size it first shows with
        Untitled,   // a fixed window without a title bar: no caption, no box
    };
    Border border = Sizable;
    bool closeBox = true;
    bool minButton = false;
    bool maxButton = false;
};

// Gives the window the hints a window manager draws its frame from (under
// X11 the window's _MOTIF_WM_HINTS and, for a fixed border, equal least and
// greatest sizes, so that the manager offers neither resizing nor
// maximising). Some managers draw boxes all the same: openbox keeps
// minimise and close on every titled window. A window minimised or
// maximised without the box for it is put back at once; a close without a
// close box is the window's own to answer (its closeEvent or reject).
// Keeps the window's type and its stay-on-top hint.
void setWindowFrame(QWidget *w, const WindowFrame &frame);
