#include "core/FormParts.h"

#include "core/AppState.h"
#include "platform/InputBoxes.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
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

void addProjectBoxes(QWidget *window, QBoxLayout *row, TextBox **no, TextBox **name) {
    *no = new TextBox(window, 12);
    (*no)->setObjectName(QStringLiteral("T_001"));
    (*no)->setMaximumWidth(120);
    row->addWidget(new QLabel(QStringLiteral("工事ＮＯ"), window));
    row->addWidget(*no);
    QList<TextBox *> boxes{*no};
    if (name) {
        *name = new TextBox(window);
        (*name)->setObjectName(QStringLiteral("T_002"));
        row->addWidget(new QLabel(QStringLiteral("工事名称"), window));
        row->addWidget(*name, 1);
        boxes << *name;
    }
    for (TextBox *t : boxes) {
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
    }
}

bool showProjectOfState(TextBox *no, TextBox *name) {
    AppState &g = G();
    const bool isNew = g.Open_State == 2;
    if (!isNew)
        g.Open_State = 1;
    no->setValue(isNew ? g.New_KojiNO : g.Cur_KojiNO);
    name->setValue(isNew ? g.New_KojiMeisyo : g.Cur_KojiMeisyo);
    return isNew;
}

