/*
 * Lays out, colours and fills the RC and steel sheets shared by the structure summary and its
 * views. A sheet is set up once with setupRc or setupSteel and can then be filled repeatedly; the
 * fill functions depend on the column order fixed there. Cell calls count rows and columns from 1,
 * while Qt's own table calls count from 0. buildView supplies the common window frame, whose
 * widgets belong to the dialog.
 */
#include "quantities/KutaiSheets.h"
#include "core/FormParts.h"
#include "platform/InputBoxes.h"
#include "platform/Spread.h"
#include "platform/WindowFrame.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace KutaiSheets {

namespace {
Spread::ColumnDef number(double width, int decimals) {
    return {QString(), width, Spread::numberType(decimals, -999999999.999, 999999999.999), true, false};
}
Spread::ColumnDef name(double width) { return {QString(), width, {}, true, false}; }
Spread::ColumnDef hidden() { return {QString(), 0, {}, true, true}; }

// A caption that spans `span` columns from `col`.
struct Cap {
    int col;
    const char *text;
    int span = 1;
};

// Styles the whole row first, so columns without a text get the caption colours too. setSpan
// counts from 0: the entry at column 8 with span 3 in row 1 becomes setSpan(0, 7, 1, 3) and covers
// columns 8 to 10.
void captions(Spread *s, int row, const std::vector<Cap> &texts) {
    Spread::CellType caption;
    caption.align = Qt::AlignCenter | Qt::AlignVCenter;
    for (int c = 1; c <= s->maxCols(); ++c) {
        s->setCellType(c, row, caption);
        s->setBackColor(c, row, Navy);
        s->setForeColor(c, row, Qt::white);
    }
    for (const Cap &c : texts) {
        s->setText(c.col, row, QString::fromUtf8(c.text));
        if (c.span > 1)
            s->setSpan(row - 1, c.col - 1, 1, c.span);
    }
}

void bareGrid(Spread *s) {
    s->horizontalHeader()->hide();
    s->verticalHeader()->hide();
}
}  // namespace

// A missing figure gives an empty text, while a real zero gives "0". Fifteen significant digits
// hide binary rounding remains: 0.1 + 0.2 becomes 0.3.
QString numText(const Num &v) { return v ? QString::number(*v, 'g', 15) : QString(); }

void setupRc(Spread *s, int dataRows, bool captionRows) {
    std::vector<Spread::ColumnDef> cols = {name(7.5),     number(8, 2), number(5, 1), number(8, 2), number(5, 1),
                                           number(8, 2),  number(5, 1), number(5, 3), number(5, 3), number(5, 1),
                                           number(5, 3),  number(5, 3), number(5, 2), number(5, 2), number(5, 1),
                                           number(6, 1),  number(5, 1), hidden(),     hidden(),     hidden()};
    // Number of the first data row. With captions and 13 data rows the sheet gets 4 - 1 + 13 = 16
    // rows; without captions it gets just dataRows.
    const int first = captionRows ? 4 : 1;
    s->setSheetLayout(cols, first - 1 + dataRows);
    bareGrid(s);
    if (captionRows) {
        captions(s, 1, {{2, "ｺ ﾝ ｸ ﾘ ｰ ﾄ", 2}, {4, "型　　枠", 2}, {6, "鉄　　筋", 2}, {8, "延床面積比", 3},
                        {11, "延容積比", 3}, {14, "ｺﾝｸﾘｰﾄ当り", 2}, {16, "圧　　接", 2}});
        captions(s, 2, {{2, "Ｃ"}, {4, "Ｋ"}, {6, "Ｔ"}, {8, "C/S"}, {9, "K/S"}, {10, "T/S"}, {11, "C/V"}, {12, "K/V"},
                        {13, "T/V"}, {14, "K/C"}, {15, "T/C"}, {16, "N"}, {17, "N/T"}});
        captions(s, 3, {{2, "(ｍ3)"}, {3, "%"}, {4, "(㎡)"}, {5, "%"}, {6, "(t)"}, {7, "%"}, {8, "(ｍ3)"}, {9, "(㎡)"},
                        {10, "(kg)"}, {11, "(ｍ3)"}, {12, "(㎡)"}, {13, "(kg)"}, {14, "(㎡)"}, {15, "(kg)"}, {16, "(ヵ所)"},
                        {17, "(ヵ所)"}});
    }
    // Paints the data rows as ordinary ones; a caller that wants a total row paints it afterwards.
    for (int r = first; r <= s->maxRows(); ++r)
        paintRcRow(s, r, false);
}

// The text colour is set for totals only, so painting a former total row as an ordinary one leaves
// its text blue.
void paintRcRow(Spread *s, int row, bool total) {
    for (int c = 1; c <= s->maxCols(); ++c) {
        s->setBackColor(c, row, total ? Total : (c == 1 ? Caption : Data));
        if (total)
            s->setForeColor(c, row, Blue);
    }
}

// The order of cells is the column order from column 2 on. Name and figures make 17 texts for
// columns 1 to 17; withDivisors adds code, S and V for the hidden columns 18 to 20. A code of 0 is
// written as an empty text.
void fillRc(Spread *s, int row, const RcFigures &f, bool withDivisors) {
    const Num cells[] = {f.C,  f.shareC, f.K,  f.shareK, f.T,  f.shareT, f.CS, f.KS,
                         f.TS, f.CV,     f.KV, f.TV,     f.KC, f.TC,     f.N,  f.NT};
    QStringList texts{f.name};
    for (const Num &n : cells)
        texts << numText(n);
    if (withDivisors)
        texts << (f.code ? QString::number(f.code) : QString()) << numText(f.S) << numText(f.V);
    s->setRowTexts(row, 1, texts);
}

// Creates 18 columns, the last three hidden, and four rows: three captions and the total. Rows for
// parts or floors are added by fillSteel.
void setupSteel(Spread *s, const QString &firstCaption) {
    s->setSheetLayout({name(12), number(9.5, 3), number(5.5, 2), number(9.5, 3), number(5.5, 2), number(8.5, 2),
                       number(5.5, 2), number(7.5, 2), number(7.5, 2), number(5, 2), number(7, 2), number(6, 2),
                       number(7.5, 2), number(6, 2), number(8, 2), hidden(), hidden(), hidden()},
                      4);
    bareGrid(s);
    captions(s, 1, {{2, "鋼 　材", 2}, {4, "ボ　ル　ト", 2}, {6, "溶 　接", 2}, {8, "延 床 面 積 比", 2}, {10, "ボルト"},
                    {11, "ボルト"}, {12, "溶 接 比 率", 2}});
    captions(s, 2, {{8, "鋼材"}, {9, "鋼材+ﾎﾞﾙﾄ"}, {10, "重量比"}, {11, "本数比"}, {12, "鋼材"}, {13, "鋼材+ﾎﾞﾙﾄ"}, {14, "塗装"},
                    {15, "耐火被覆"}});
    s->setText(1, 2, firstCaption);
    captions(s, 3, {{2, "t"}, {3, "%"}, {4, "t"}, {5, "%"}, {6, "ｍ"}, {7, "%"}, {8, "kg/㎡"}, {9, "kg/㎡"}, {10, "%"},
                    {11, "個/t"}, {12, "ｍ/t"}, {13, "ｍ/t"}, {14, "㎡"}, {15, "㎡"}});
    // The RC painter also suits this sheet, as it takes the number of columns from the sheet.
    paintRcRow(s, 4, true);
    s->setText(1, 4, QStringLiteral("合計"));
}

void fillSteel(Spread *s, const SteelTable &t) {
    // sized to the data; the row count is set anew before each fill
    s->setMaxRows(4 + int(t.rows.size()));
    // Builds one row in column order: the name, 14 figures, then code, an empty text and the bolt
    // count for hidden columns 16 to 18.
    auto texts = [](const SteelFigures &f) {
        const Num cells[] = {f.steel,        f.shareSteel,    f.bolts,        f.shareBolts,        f.welding,
                             f.shareWelding, f.steelPerArea,  f.steelBoltsPerArea, f.boltWeightPct, f.boltsPerTon,
                             f.weldPerSteel, f.weldPerSteelBolts, f.painting,  f.fire};
        QStringList l{f.name};
        for (const Num &n : cells)
            l << numText(n);
        l << QString::number(f.code) << QString() << numText(f.boltCount);
        return l;
    };
    QStringList total = texts(t.total);
    // Index 15 counts from 0 and so means column 16, the code.
    total[15] = QString();   // the total row carries no code
    s->setRowTexts(4, 1, total);
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const int row = 5 + int(i);
        // Rows from 5 on may be new since the last fill, so they are coloured each time; row 4
        // keeps the total colours from setupSteel.
        for (int c = 1; c <= s->maxCols(); ++c)
            s->setBackColor(c, row, c == 1 ? Caption : Data);
        s->setRowTexts(row, 1, texts(t.rows[i]));
    }
}

// Prepares the window up to its top line and returns pointers; the caller sets the title text and
// adds its sheet to the layout. The widgets are children of w, so Qt deletes them with it.
ViewFrame buildView(QDialog *w, const QString &formName, const QString &caption, const QString &titleName,
                    const QString &kojiNo) {
    w->setObjectName(formName);
    w->setWindowTitle(caption);
    setWindowFrame(w, {});
    w->setModal(true);
    ViewFrame f;
    f.layout = new QVBoxLayout(w);
    // Back menu and close button both end in accept, so the result does not tell which one was
    // used.
    QObject::connect(addBackMenu(w, f.layout), &QAction::triggered, w, &QDialog::accept);
    auto *top = new QHBoxLayout;
    f.title = new QLineEdit(w);
    f.title->setObjectName(titleName);
    f.title->setMaximumWidth(160);
    top->addWidget(f.title);
    // The null argument takes the place of the second project box, so these views get only the
    // number.
    addProjectBoxes(w, top, &f.no, nullptr);
    f.no->setValue(kojiNo);
    top->addStretch();
    f.close = new QPushButton(QStringLiteral("閉じる"), w);
    f.close->setObjectName(QStringLiteral("Command1"));
    f.close->setAutoDefault(false);
    QObject::connect(f.close, &QPushButton::clicked, w, &QDialog::accept);
    top->addWidget(f.close);
    f.layout->addLayout(top);
    return f;
}

// length adds up the row heights even though the header itself is hidden. The height is fixed, so
// this has to be called again when rows are added or removed. Before the window is shown isVisible
// is false, and the horizontal scroll bar then adds nothing.
void fitHeight(Spread *s) {
    const int h = s->verticalHeader()->length() + 2 * s->frameWidth() +
                  (s->horizontalScrollBar()->isVisible() ? s->horizontalScrollBar()->height() : 0);
    s->setFixedHeight(h);
}

}  // namespace KutaiSheets
