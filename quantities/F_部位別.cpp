/*
 * Loads and shows the part breakdown entirely within the constructor. The shared AppState says
 * what to sum: mode 1 takes a floor class from Bui_Row, any other mode a floor from Bui_KaiCode.
 * The caller must therefore set these fields first and ask loadedOk before showing the window.
 */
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
    const KutaiSheets::ViewFrame f = KutaiSheets::buildView(this, QStringLiteral("F_部位別"), QStringLiteral("部位別"),
                                                            QStringLiteral("Text_KAIKUBUN"), kojiNo);
    T_001 = f.no;
    Text_KAIKUBUN = f.title;
    Command1 = f.close;
    QVBoxLayout *v = f.layout;

    Spread_A3 = new Spread(this);
    Spread_A3->setObjectName(QStringLiteral("Spread_A3"));
    // Thirteen data rows below three captions: the twelve parts in rows 4 to 15 and the total in
    // row 16.
    KutaiSheets::setupRc(Spread_A3, 13, true);
    KutaiSheets::paintRcRow(Spread_A3, 16, true);
    v->addWidget(Spread_A3, 1);

    const AppState &g = G();
    try {
        RcPartTable t;
        if (g.Bui_Mode == 1) {
            static const char *const names[] = {"基礎階計", "地下階計", "地上階計", "合計"};
            // Bui_Row is a sheet row; the clamp keeps row - 4 within 0 to 3, the valid indexes of
            // names.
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
        // The window is still laid out to the end, with the sheet unfilled; the caller sees the
        // failure through loadedOk.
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
