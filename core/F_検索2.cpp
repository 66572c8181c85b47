/*
 * Shows a table of project counts, uses down the side and client classes across the top, and lists
 * the projects behind a chosen cell in the main list. Data_Display() lays out the sheet with its
 * headings, and fillCounts() then finds the cell for each count by comparing those headings. A
 * double click or 表示 leads to listCell(), which queries, fills the list and closes the window.
 * Every opening builds a new window; only the active cell is carried over, in two static members.
 */
#include "core/F_検索2.h"
#include "core/M_DB_Open.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/F_検索.h"
#include "core/FormParts.h"
#include "core/M_マスタメンテ.h"
#include "core/M_検索.h"
#include "platform/Db.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/Placement.h"
#include "platform/WindowFrame.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

// Sheet cells count from 1, so 0 means that no cell has been remembered yet. They are static
// because the window itself does not outlive open().
int F_検索2::Search2_Col = 0;
int F_検索2::Search2_Row = 0;

namespace {
// Nine classes and 99 uses as designed; more when the masters hold more.
constexpr int DesignClasses = 9, DesignUses = 99;

// Headings are trimmed here, and fillCounts() compares them exactly with the names in the counts.
std::vector<QString> trimmedNames(const QString &table) {
    std::vector<QString> out;
    for (const MasterRow &r : readMaster(dbMaster(), table))
        out.push_back(r.name.trimmed());
    return out;
}
}  // namespace

F_検索2::F_検索2(MainList &main) : QDialog(main.window()), m_main(main) {
    setObjectName(QStringLiteral("F_検索2"));
    setWindowTitle(QStringLiteral("工事検索2"));
    setWindowFrame(this, {});
    setModal(true);
    resize(900, 600);
    auto *v = new QVBoxLayout(this);
    QAction *backAction = addBackMenu(this, v);
    t_title = addTitleBox(this, v, QStringLiteral("実績ﾃﾞｰﾀ件数一覧表"));
    Spread_A = new Spread(this);
    Spread_A->setObjectName(QStringLiteral("Spread_A"));
    Spread_A->horizontalHeader()->hide();
    Spread_A->verticalHeader()->hide();
    v->addWidget(Spread_A, 1);
    auto *h = new QHBoxLayout;
    Command2 = new QPushButton(QStringLiteral("表示"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setToolTip(QStringLiteral("検索を開始します。"));
    Command1 = new QPushButton(QStringLiteral("戻る"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(QStringLiteral("何もしないで物件一覧の画面に戻ります。"));
    for (QPushButton *b : {Command2, Command1}) {
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    v->addLayout(h);
    connect(Command2, &QPushButton::clicked, this, [this] { listCell(Spread_A->activeCol(), Spread_A->activeRow()); });
    connect(Command1, &QPushButton::clicked, this, &F_検索2::back);
    connect(backAction, &QAction::triggered, this, &F_検索2::back);
    connect(Spread_A, &Spread::cellDoubleClicked, this, &F_検索2::listCell);

    centerOnScreen(this, main.window());
    try {
        // The headings must be in place before the counts: fillCounts() looks up its rows and
        // columns by their text.
        Data_Display();
        fillCounts();
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
    // Returns to the cell left last time; the first time it is the first count cell, below and to
    // the right of the headings.
    if (Search2_Col != 0 && Search2_Row != 0)
        Spread_A->setActiveCell(Search2_Col, Search2_Row);
    else
        Spread_A->setActiveCell(2, 2);
}

// The total is the last column of the layout, wherever the number of classes puts it.
int F_検索2::totalCol() const { return Spread_A->maxCols(); }

void F_検索2::Data_Display() {
    // Both masters are read before redrawing is switched off, so a failed read can't leave the
    // sheet frozen.
    const std::vector<QString> uses = trimmedNames(QStringLiteral("用途ﾏｽﾀ"));
    const std::vector<QString> classes = trimmedNames(QStringLiteral("発注者区分ﾏｽﾀ"));
    // Two columns are added for the use names and the total, one row for the headings. Nine
    // classes or fewer give 11 columns; twelve give 14, with the classes in 2 to 13 and the total
    // in 14.
    const int cols = std::max(DesignClasses, int(classes.size())) + 2;
    const int rows = std::max(DesignUses, int(uses.size())) + 1;
    const Spread::CellType count = Spread::numberType(0, 0, 99999999);
    std::vector<Spread::ColumnDef> layout;
    layout.push_back({QString(), 18, {}, true, false});
    for (int c = 2; c < cols; ++c)
        layout.push_back({QString(), 6, count, true, false});
    layout.push_back({QString(), 10, count, true, false});
    Spread_A->setRedraw(false);
    Spread_A->setSheetLayout(layout, rows);
    const QColor navy(0, 0, 128), white(255, 255, 255), cyan(191, 255, 255);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            Spread_A->setBackColor(c, r, r == 1 ? navy : cyan);
            if (r == 1)
                Spread_A->setForeColor(c, r, white);
        }
    Spread_A->setText(1, 1, QStringLiteral("用途"));
    Spread_A->setText(cols, 1, QStringLiteral("合計"));
    // Entry 0 goes to row 2, after the heading row; the classes are shifted by one column in the
    // same way.
    for (size_t i = 0; i < uses.size(); ++i)
        Spread_A->setText(1, int(i) + 2, uses[i]);
    for (size_t i = 0; i < classes.size(); ++i)
        Spread_A->setText(int(i) + 2, 1, classes[i]);
    Spread_A->setRedraw(true);
}

void F_検索2::fillCounts() {
    const int lastRow = Spread_A->dataRowCount(), lastCol = totalCol() - 1;
    for (const UseClassCount &g : useClassCounts(dbData())) {
        // an empty use or class would match an unused heading
        if (g.youto.isEmpty() || g.kubun.isEmpty())
            continue;
        int row = 0, col = 0;
        // The search stops at the first match, so when a name occurs twice in the master the upper
        // heading gets the count.
        for (int r = 2; r <= lastRow && !row; ++r)
            if (Spread_A->text(1, r) == g.youto)
                row = r;
        for (int c = 2; c <= lastCol && !col; ++c)
            if (Spread_A->text(c, 1) == g.kubun)
                col = c;
        // A use or class without a heading has no cell; its count is not shown and is missing from
        // the total too.
        if (row && col)
            Spread_A->setText(col, row, QString::number(g.count));
    }
    // Totals are added up from the sheet's own text, where a blank cell counts as 0: cells 3 and 5
    // give "8". A sum of zero leaves the total blank.
    for (int r = 2; r <= Spread_A->maxRows(); ++r) {
        long sum = 0;
        for (int c = 2; c <= lastCol; ++c)
            sum += Spread_A->text(c, r).toLong();
        Spread_A->setText(totalCol(), r, sum ? QString::number(sum) : QString());
    }
}

// Serves both the double click, with the cell clicked, and the 表示 button, with the active cell.
void F_検索2::listCell(int col, int row) {
    if (col < 1 || row < 1)
        return;
    AppState &g = G();
    const QString useText = Spread_A->text(1, row);
    try {
        // The first flag marks the heading row, the second a real class column. In an 11-column
        // sheet, row 5 of column 11 passes false and false along with the use named in row 5.
        const std::vector<QStringList> rows =
            useClassProjects(dbData(), row == 1, col != 1 && col != totalCol(), Spread_A->text(col, row),
                             Spread_A->text(col, 1), useText);
        m_main.showRows(rows);
    } catch (const QrtError &e) {
        // the list still shows the last result: its conditions stay with it
        MsgBox::error(e);
        return;
    }
    // The use is kept only for a cell below the headings that has a named use and some text;
    // otherwise it is emptied, so that no use from an earlier search remains.
    g.Search_Youto = row > 1 && !useText.isEmpty() && !Spread_A->text(col, row).isEmpty() ? useText : QString();
    Search2_Col = Spread_A->activeCol();
    Search2_Row = Spread_A->activeRow();
    g.Search_Flag = 1;
    accept();
}

// Leaves without a search but remembers the cell. The close box rejects directly and does not come
// through here, so the cell remembered before stays.
void F_検索2::back() {
    Search2_Col = Spread_A->activeCol();
    Search2_Row = Spread_A->activeRow();
    reject();
}

namespace {
const bool registered =
    Commands::add({{"menuKojiMNT2", "Command1"}, Right::None, Haita::None, [](MainList &l) { F_検索2::open(l); }});
}

void F_検索2::open(MainList &main) {
    // A window on the stack reads masters and counts anew at every opening.
    F_検索2 dlg(main);
    Modal::exec(dlg);
}
