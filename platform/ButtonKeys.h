#pragma once

class QObject;
class QWidget;

// Enter on a focused push button presses it, as Space does, in every window
// of the program. Installed on the application as it starts.
void installButtonEnter();

// Installs the filter made by `make` on the application, once per name
// (program-wide key and focus rules, installed as the application starts).
void installAppFilter(const char *name, QObject *(*make)(QObject *app));
template <class Filter>
void installAppFilter(const char *name) {
    installAppFilter(name, [](QObject *app) -> QObject * { return new Filter(app); });
}

// Esc leaves the window as it is: for windows whose input only the close
// box may throw away (a dialog would otherwise reject on Esc).
void keepOnEscape(QWidget *window);
