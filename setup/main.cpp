// The setup program: installs the correction beside it into an installed QRTYV.
#include "platform/QtJapanese.h"
#include "setup/dlgSetupForm.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QRTYV"));
    installQtJapanese();
    dlgSetupForm form(QCoreApplication::applicationDirPath());
    // the program ends with its window
    QObject::connect(&form, &QDialog::finished, &app, &QCoreApplication::quit);
    form.show();
    return app.exec();
}
