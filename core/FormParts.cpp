#include "core/FormParts.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QVBoxLayout>

QAction *addBackMenu(QWidget *window, QVBoxLayout *layout, QMenuBar **bar, const QString &caption, const QString &name) {
    auto *b = new QMenuBar(window);
    QAction *back = b->addAction(caption);
    back->setObjectName(name);
    layout->setMenuBar(b);
    if (bar)
        *bar = b;
    return back;
}

QLineEdit *addTitleBox(QWidget *window, QVBoxLayout *layout, const QString &text) {
    auto *t = new QLineEdit(text, window);
    t->setObjectName(QStringLiteral("t_title"));
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
    t->setAlignment(Qt::AlignCenter);
    layout->addWidget(t);
    return t;
}
