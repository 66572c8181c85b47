#include "platform/Modal.h"

#include <QCoreApplication>

namespace Modal {
namespace {
Handler &handler() {
    static Handler h;
    return h;
}
}  // namespace

void setHandler(Handler h) { handler() = std::move(h); }

int exec(QDialog &dlg) {
    if (!handler())
        return dlg.exec();
    dlg.setResult(QDialog::Rejected);
    dlg.show();
    QCoreApplication::processEvents();
    // the handler may itself open nested modals; it sees the innermost first
    Handler h = handler();
    h(dlg);
    dlg.hide();
    return dlg.result();
}
}  // namespace Modal
