#pragma once

class QWidget;

// Centres a window on the screen it is on (or that `reference` is on). A
// window not sized yet first takes the size its layout asks for.
void centerOnScreen(QWidget *w, const QWidget *reference = nullptr);

// For windows of many input rows that must fit a small screen: every text
// and combo box of `w` as tall as its text needs, `spacing` pixels between
// the rows of its grids.
void packRows(QWidget *w, int spacing = 1);
