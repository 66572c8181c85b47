#include "platform/ButtonKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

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

class EscapeKeeps : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        // an open cell editor or a popup has had its Esc before it gets here
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        return k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier;
    }
};
}  // namespace

void keepOnEscape(QWidget *window) { window->installEventFilter(new EscapeKeeps(window)); }

void installAppFilter(const char *name, QObject *(*make)(QObject *app)) {
    QCoreApplication *app = QCoreApplication::instance();
    const QString objectName = QString::fromLatin1(name);
    if (!app || app->findChild<QObject *>(objectName, Qt::FindDirectChildrenOnly))
        return;
    QObject *filter = make(app);
    filter->setObjectName(objectName);
    app->installEventFilter(filter);
}

void installButtonEnter() { installAppFilter<ButtonEnter>("ButtonEnter"); }

// every program and test that links the core gets it with its application
Q_COREAPP_STARTUP_FUNCTION(installButtonEnter)
