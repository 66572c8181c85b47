#pragma once

class QWidget;

// Centres a window on the screen it is on (or that `reference` is on).
void centerOnScreen(QWidget *w, const QWidget *reference = nullptr);
