/*
 * Builds the steel-by-floor view in its constructor, using the shared frame and steel sheet of
 * KutaiSheets. The sums are read once for the given project, and a failure is reported and kept in
 * m_loadedOk for the caller to ask.
 */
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
    const KutaiSheets::ViewFrame f = KutaiSheets::buildView(this, QStringLiteral("F_鉄骨階別"), QStringLiteral("鉄骨階別"),
                                                            QStringLiteral("Text_KAI"), kojiNo);
    T_001 = f.no;
    Text_KAI = f.title;
    Text_KAI->setText(QStringLiteral("鉄骨階別"));
    Text_KAI->setReadOnly(true);
    Command1 = f.close;
    QVBoxLayout *v = f.layout;

    Spread_TE_KAI = new Spread(this);
    Spread_TE_KAI->setObjectName(QStringLiteral("Spread_TE_KAI"));
    KutaiSheets::setupSteel(Spread_TE_KAI, QStringLiteral("階"));
    v->addWidget(Spread_TE_KAI, 1);
    try {
        // fillSteel sizes the sheet itself, so the number of floors need not be known beforehand.
        KutaiSheets::fillSteel(Spread_TE_KAI, Sum_Steel_ByFloor(dbData(), kojiNo));
    } catch (const QrtError &e) {
        MsgBox::error(e);
        m_loadedOk = false;
    }
    // Room for the vertical scroll bar is included, because the window has a fixed starting height
    // and many floors will scroll.
    int width = 2 * Spread_TE_KAI->frameWidth() + Spread_TE_KAI->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < Spread_TE_KAI->maxCols(); ++c)
        width += Spread_TE_KAI->columnWidth(c);
    Spread_TE_KAI->setMinimumWidth(width);
    resize(width + 30, 560);
    centerOnScreen(this);
}
