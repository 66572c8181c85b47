#include "platform/ButtonKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {
class ButtonEnter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || (k->modifiers() & ~Qt::KeypadModifier))
            return false;
        // Qt presses only a dialog's default button on Enter; buttons that
        // are no default (and those of main windows) would ignore it
        auto *b = qobject_cast<QPushButton *>(o);
        if (!b || !b->hasFocus() || !b->isEnabled())
            return false;
        b->click();
        return true;
    }
};
}  // namespace

void installButtonEnter() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<QObject *>(QStringLiteral("ButtonEnter"), Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new ButtonEnter(app);
    filter->setObjectName(QStringLiteral("ButtonEnter"));
    app->installEventFilter(filter);
}

// every program and test that links the core gets it with its application
Q_COREAPP_STARTUP_FUNCTION(installButtonEnter)
