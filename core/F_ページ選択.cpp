/*
 * Asks which pages of a report to print and leaves the answer in the shared state returned by G().
 * PageFrom and PageTo must be set before the dialog is constructed, because the constructor takes
 * them both as the limits and as the first values of the two number boxes. Display then runs the
 * dialog and returns PageDlgResult, which onOK sets to 0 and the cancel button to 1.
 */
#include "core/F_ページ選択.h"
#include "core/AppState.h"
#include "core/F_日付選択.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/WindowFrame.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

F_ページ選択::F_ページ選択(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_ページ選択"));
    setWindowTitle(QStringLiteral("　印刷"));
    setWindowFrame(this, {});
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *v = new QVBoxLayout(this);
    Frame1 = new QGroupBox(QStringLiteral("印刷範囲"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *g = new QGridLayout(Frame1);
    Option1_0 = new QRadioButton(QStringLiteral("すべて"), Frame1);
    Option1_0->setObjectName(QStringLiteral("Option1_0"));
    Option1_1 = new QRadioButton(QStringLiteral("範囲指定"), Frame1);
    Option1_1->setObjectName(QStringLiteral("Option1_1"));
    Pstart = new NumberBox(Frame1, QStringLiteral("###0"));
    Pstart->setObjectName(QStringLiteral("Pstart"));
    Label1 = new QLabel(QStringLiteral("ページ目から"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Pend = new NumberBox(Frame1, QStringLiteral("###0"));
    Pend->setObjectName(QStringLiteral("Pend"));
    Label2 = new QLabel(QStringLiteral("ページ目まで"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    g->addWidget(Option1_0, 0, 0, 1, 3);
    g->addWidget(Option1_1, 1, 0);
    g->addWidget(Pstart, 1, 1);
    g->addWidget(Label1, 1, 2);
    g->addWidget(Pend, 2, 1);
    g->addWidget(Label2, 2, 2);
    v->addWidget(Frame1);
    // This call assigns OKButton and CancelButton, so it has to come before the connections that
    // use them.
    v->addLayout(printDialogButtons(this, OKButton, CancelButton));

    AppState &s = G();
    s.PageAll = true;
    for (NumberBox *b : {Pstart, Pend}) {
        b->setAllowEmpty(false);
        // Both boxes get the whole preset as their range. With pages 1 to 12 the start may
        // therefore be set above the end, which onOK puts right.
        b->setRange(double(s.PageFrom), double(s.PageTo));
        // すべて is checked at the start, so the boxes stay disabled until 範囲指定 is toggled on.
        b->setEnabled(false);
    }
    Pstart->setValue(qlonglong(s.PageFrom));
    Pend->setValue(qlonglong(s.PageTo));
    Option1_0->setChecked(true);
    connect(Option1_1, &QRadioButton::toggled, this, [this](bool range) {
        Pstart->setEnabled(range);
        Pend->setEnabled(range);
    });
    connect(OKButton, &QPushButton::clicked, this, &F_ページ選択::onOK);
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        G().PageDlgResult = 1;
        reject();
    });
}

std::uint8_t F_ページ選択::Display() {
    Modal::exec(*this);
    return G().PageDlgResult;
}

void F_ページ選択::onOK() {
    AppState &s = G();
    // With すべて chosen this is skipped and the preset range stays in place. With 範囲指定, entries of 8
    // and 3 are stored as 3 and 8.
    if (Option1_1->isChecked()) {
        // reversed entries print the same range
        const long a = long(Pstart->value().toDouble());
        const long b = long(Pend->value().toDouble());
        s.PageFrom = qMin(a, b);
        s.PageTo = qMax(a, b);
    }
    s.PageDlgResult = 0;
    s.PageAll = false;
    accept();
}
