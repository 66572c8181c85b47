#pragma once

class QPoint;
class QWidget;

// Centres a window on the screen it is on (or that `reference` is on). A
// window not sized yet first takes the size its layout asks for.
void centerOnScreen(QWidget *w, const QWidget *reference = nullptr);

// Puts the window's outer frame, title bar included, at `topLeft` (the
// place a window's design gives): now, and again once it is first shown,
// since a window manager may put an ordinary window's inside there instead.
void placeFrame(QWidget *w, const QPoint &topLeft);

// For windows of many input rows that must fit a small screen: every text
// and combo box of `w` as tall as its text needs, `spacing` pixels between
// the rows of its grids.
void packRows(QWidget *w, int spacing = 1);

// Mode 1 keeps the window above all others, mode 0 puts it back among the
// ordinary windows; either keeps its place and size and shows it. Returns 1,
// or 0 (doing nothing) for any other mode.
int Set_TopMost(QWidget *form, int mode);
