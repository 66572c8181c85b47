#include "platform/QtJapanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installQtJapanese() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    if (app->findChild<QTranslator *>(QStringLiteral("QtJapanese"), Qt::FindDirectChildrenOnly))
        return true;
    // and Qt's own names of things (a file's type in the file dialogs) too
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto *t = new QTranslator(app);
    t->setObjectName(QStringLiteral("QtJapanese"));
    // the program speaks Japanese whatever the desktop's language
    if (!t->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    return QCoreApplication::installTranslator(t);
}

namespace {
void startup() { installQtJapanese(); }
}  // namespace

// every program that links the core (QRTYV, setup, the tests) gets it with its application
Q_COREAPP_STARTUP_FUNCTION(startup)
