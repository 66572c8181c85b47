#include "core/DlgMsg.h"
#include "platform/Placement.h"
#include "platform/WindowFrame.h"

#include <QGuiApplication>
#include <QLabel>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

DlgMsg::DlgMsg(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgMsg"));
    setWindowTitle(QStringLiteral("処理中"));
    // a title but no close, minimise or maximise button; it grows with the
    // step texts and the bar shown while it is up
    setWindowFrame(this, {.closeBox = false});
    auto *v = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("作業所ﾃﾞｰﾀ更新中"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont big;
    big.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    big.setPointSizeF(15.75);
    big.setBold(true);
    Label1->setFont(big);
    PrBar1 = new QProgressBar(this);
    PrBar1->setObjectName(QStringLiteral("PrBar1"));
    PrBar1->setTextVisible(false);
    PrBar1->setVisible(false);   // the job shows it when it knows its count
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = font();
    small.setPointSizeF(9.75);
    Label2->setFont(small);
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdCancel->setVisible(false);
    v->addWidget(Label1);
    v->addWidget(PrBar1);
    v->addWidget(Label2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    v->addLayout(buttons);

    // about 5415 x 1995 twips, in the middle of the screen
    const double px = logicalDpiX() / 1440.0;
    resize(qRound(5415 * px), qRound(1995 * px));
    centerOnScreen(this);
}
