#include "quantities/F_部位別.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "platform/InputBoxes.h"
#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/Variant.h"
#include "quantities/KutaiSheets.h"
#include "quantities/M_数量集計.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

F_部位別::F_部位別(const QString &kojiNo, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_部位別"));
    setWindowTitle(QStringLiteral("部位別"));
    setModal(true);
    auto *v = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    v->setMenuBar(bar);
    QAction *back = bar->addAction(QStringLiteral("　戻る(&B)"));
    back->setObjectName(QStringLiteral("Back"));
    connect(back, &QAction::triggered, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    T_001 = new TextBox(this, 12);
    T_001->setObjectName(QStringLiteral("T_001"));
    T_001->setReadOnly(true);
    T_001->setValue(kojiNo);
    T_001->setMaximumWidth(120);
    Text_KAIKUBUN = new QLineEdit(this);
    Text_KAIKUBUN->setObjectName(QStringLiteral("Text_KAIKUBUN"));
    Text_KAIKUBUN->setMaximumWidth(160);
    Command1 = new QPushButton(QStringLiteral("閉じる"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    top->addWidget(new QLabel(QStringLiteral("工事ＮＯ"), this));
    top->addWidget(T_001);
    top->addWidget(Text_KAIKUBUN);
    top->addStretch();
    top->addWidget(Command1);
    v->addLayout(top);

    Spread_A3 = new Spread(this);
    Spread_A3->setObjectName(QStringLiteral("Spread_A3"));
    KutaiSheets::setupRc(Spread_A3, 13, true);
    KutaiSheets::paintRcRow(Spread_A3, 16, true);
    v->addWidget(Spread_A3, 1);

    const AppState &g = G();
    try {
        RcPartTable t;
        if (g.Bui_Mode == 1) {
            static const char *const names[] = {"基礎階計", "地下階計", "地上階計", "合計"};
            const int row = std::clamp(int(g.Bui_Row), 4, 7);
            Text_KAIKUBUN->setText(QString::fromUtf8(names[row - 4]));
            t = Sum_RC_ByPart_Kubun(dbData(), kojiNo, row - 4);
        } else {
            Text_KAIKUBUN->setText(QStringLiteral(" ") + vText(g.Bui_KaiName) + QStringLiteral("階"));
            t = Sum_RC_ByPart_Floor(dbData(), kojiNo, vText(g.Bui_KaiCode).toInt());
        }
        for (int i = 0; i < 12; ++i)
            KutaiSheets::fillRc(Spread_A3, 4 + i, t.parts[size_t(i)], true);
        KutaiSheets::fillRc(Spread_A3, 16, t.total, true);
    } catch (const QrtError &e) {
        MsgBox::error(e);
        m_loadedOk = false;
    }
    Text_KAIKUBUN->setReadOnly(true);
    KutaiSheets::fitHeight(Spread_A3);
    int width = 2 * Spread_A3->frameWidth();
    for (int c = 0; c < Spread_A3->maxCols(); ++c)
        width += Spread_A3->columnWidth(c);
    Spread_A3->setMinimumWidth(width);
    adjustSize();
    centerOnScreen(this);
}
