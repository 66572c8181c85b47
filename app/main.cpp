#include "core/F_Login.h"
#include "core/SignalQuit.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QRTYV"));
    QApplication::setQuitOnLastWindowClosed(true);

    // A second running instance ends before any window shows.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    QLockFile single(runtime + QStringLiteral("/QRTYV.lock"));
    if (!single.tryLock(0))
        return 0;

    quitOnTerminationSignals();

    QFont f = app.font();
    f.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"), f.family()});
    app.setFont(f);

    auto *login = new F_Login;
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    return app.exec();
}
