#include "platform/Modal.h"

#include <QApplication>
#include <QPointer>

namespace Modal {
namespace {
Handler &handler() {
    static Handler h;
    return h;
}
}  // namespace

void setHandler(Handler h) { handler() = std::move(h); }

int exec(QDialog &dlg) {
    if (!handler()) {
        // typed keys go back to the window the dialog came from
        QPointer<QWidget> back = dlg.parentWidget() ? dlg.parentWidget()->window() : QApplication::activeWindow();
        const int r = dlg.exec();
        QWidget *modal = QApplication::activeModalWidget();
        if (back && back->isVisible() && (!modal || modal == back))
            back->activateWindow();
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
