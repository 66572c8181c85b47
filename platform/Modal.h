#pragma once
#include <QDialog>
#include <functional>

// Every modal window is shown through here, so that a test can drive it
// without blocking: the test's handler gets the dialog (already shown),
// acts on its widgets and returns; the dialog's result is then read.
namespace Modal {
using Handler = std::function<void(QDialog &)>;
void setHandler(Handler h);        // tests; an empty handler restores exec()
int exec(QDialog &dlg);
}
