#include "quantities/F_鉄骨階別.h"
#include "core/M_DB_Open.h"
#include "platform/InputBoxes.h"
#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "quantities/KutaiSheets.h"
#include "quantities/M_数量集計.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

F_鉄骨階別::F_鉄骨階別(const QString &kojiNo, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_鉄骨階別"));
    setWindowTitle(QStringLiteral("鉄骨階別"));
    setModal(true);
    auto *v = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    v->setMenuBar(bar);
    QAction *back = bar->addAction(QStringLiteral("　戻る(&B)"));
    back->setObjectName(QStringLiteral("Back"));
    connect(back, &QAction::triggered, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    Text_KAI = new QLineEdit(QStringLiteral("鉄骨階別"), this);
    Text_KAI->setObjectName(QStringLiteral("Text_KAI"));
    Text_KAI->setReadOnly(true);
    Text_KAI->setMaximumWidth(160);
    T_001 = new TextBox(this, 12);
    T_001->setObjectName(QStringLiteral("T_001"));
    T_001->setReadOnly(true);
    T_001->setValue(kojiNo);
    T_001->setMaximumWidth(120);
    Command1 = new QPushButton(QStringLiteral("閉じる"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    top->addWidget(Text_KAI);
    top->addWidget(new QLabel(QStringLiteral("工事ＮＯ"), this));
    top->addWidget(T_001);
    top->addStretch();
    top->addWidget(Command1);
    v->addLayout(top);

    Spread_TE_KAI = new Spread(this);
    Spread_TE_KAI->setObjectName(QStringLiteral("Spread_TE_KAI"));
    KutaiSheets::setupSteel(Spread_TE_KAI, QStringLiteral("階"));
    v->addWidget(Spread_TE_KAI, 1);
    try {
        KutaiSheets::fillSteel(Spread_TE_KAI, Sum_Steel_ByFloor(dbData(), kojiNo));
    } catch (const QrtError &e) {
        MsgBox::error(e);
        m_loadedOk = false;
    }
    int width = 2 * Spread_TE_KAI->frameWidth() + Spread_TE_KAI->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < Spread_TE_KAI->maxCols(); ++c)
        width += Spread_TE_KAI->columnWidth(c);
    Spread_TE_KAI->setMinimumWidth(width);
    resize(width + 30, 560);
    centerOnScreen(this);
}
