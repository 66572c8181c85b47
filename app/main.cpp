/*
 * Starts the program under a single-instance lock, opens the login window and runs the event loop
 * until the last window closes.
 */
#include "core/F_Login.h"
#include "core/MainList.h"
#include "core/SingleInstance.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QRTYV"));
    QApplication::setQuitOnLastWindowClosed(true);

    // A second running instance ends before any window shows.
    const std::unique_ptr<QLockFile> single = takeSingleInstance();
    if (!single)
        return 0;

    quitOnTerminationSignals();

    QFont f = app.font();
    f.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"), f.family()});
    app.setFont(f);

    // Allocated on the heap because WA_DeleteOnClose deletes the window when it closes.
    auto *login = new F_Login;
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    return app.exec();
}
