#include "platform/Modal.h"

#include <QApplication>
#include <QPointer>

namespace Modal {
namespace {
Handler &handler() {
    static Handler h;
    return h;
}

// The application's windows that are up (no menus, tooltips or the like).
QWidgetList shownWindows() {
    QWidgetList out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            out << w;
    return out;
}
}  // namespace

void setHandler(Handler h) { handler() = std::move(h); }

int exec(QDialog &dlg) {
    if (!handler()) {
        // Typed keys go back to the window the dialog came from, or to a
        // window the dialog opened for the user to go on in (a new
        // project's sheet), which would otherwise stay behind.
        QPointer<QWidget> back = dlg.parentWidget() ? dlg.parentWidget()->window() : QApplication::activeWindow();
        const QWidgetList before = shownWindows();
        const int r = dlg.exec();
        for (QWidget *w : shownWindows())
            if (w != &dlg && !before.contains(w))
                back = w;
        QWidget *modal = QApplication::activeModalWidget();
        if (back && back->isVisible() && (!modal || modal == back)) {
            back->raise();
            back->activateWindow();
        }
        return r;
    }
    dlg.setResult(QDialog::Rejected);
    dlg.show();
    QApplication::processEvents();
    // the handler may itself open nested modals; it sees the innermost first
    Handler h = handler();
    h(dlg);
    dlg.hide();
    return dlg.result();
}
}  // namespace Modal
