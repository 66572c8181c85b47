/*
 * Shows and edits a project's borings on two grids that act as one table: the upper holds what
 * belongs to a whole boring, the lower its layers. Construction builds the widgets, fills in start
 * values and then lays the stored borings over them. From then on the grids hold the working data;
 * saving reads the cells back and printing is given the grids. Enter and sideways scrolling pass
 * from one grid to the other, so their column arithmetic must stay in step.
 */
#include "records/F_Gaiyo_Bowling.h"
#include "core/SheetKeys.h"
#include "core/AppState.h"
#include "core/FormParts.h"
#include "core/PrintReport.h"
#include "core/M_DB_Open.h"
#include "core/SheetEditMenu.h"
#include "platform/InputBoxes.h"
#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "records/A_ボーリング柱状図.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace {
const bool registered = RecordSheets::registerSheet(QStringLiteral("F_Gaiyo_Bowling"), [] { return new F_Gaiyo_Bowling; },
                                                    Haita::Bowling, {"menu_ment_BOWLING", "Command8"});

const QColor Navy(0, 0, 128), Blue(0, 0, 255), Silver(0xC0, 0xC0, 0xC0);
// Row 1 of Spread_B holds captions, so 20 layers need 21 rows and layer l sits in row l + 1.
constexpr int ARows = 6, BRows = 1 + BoringLayers, ACols = 1 + BoringCount, BCols = 1 + 3 * BoringCount;

Spread::CellType levelType() {
    Spread::CellType t = Spread::numberType(2, -999.99, 999.99);
    t.align = Qt::AlignRight | Qt::AlignVCenter;
    return t;
}

QPushButton *stripButton(QWidget *parent, const char *name, const QString &caption, const char *color) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    // With autoDefault on, a dialog lets Enter press the button, while Enter here has to walk the
    // cells.
    b->setAutoDefault(false);
    b->setFixedSize(64, 25);
    b->setStyleSheet(QStringLiteral("background-color: %1").arg(QString::fromUtf8(color)));
    return b;
}

// The cell gets a plain type of its own in place of the column's, so captions can stand above
// figures. With navy false the colours stay unchanged.
void heading(Spread *s, int col, int row, const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
             bool navy = true) {
    s->setText(col, row, text);
    Spread::CellType t;
    t.align = align;
    s->setCellType(col, row, t);
    s->setLocked(col, row, true);
    if (navy) {
        s->setBackColor(col, row, Navy);
        s->setForeColor(col, row, Qt::white);
    }
}
}  // namespace

F_Gaiyo_Bowling::F_Gaiyo_Bowling(QWidget *parent) : RecordSheet(QStringLiteral("F_Gaiyo_Bowling"), parent) {
    Q_UNUSED(registered);
    setWindowTitle(QStringLiteral("ﾎﾞｰﾘﾝｸﾞ柱状図"));
    // by objectName: a selector by class name never matches a class without Q_OBJECT
    setStyleSheet(QStringLiteral("QDialog#F_Gaiyo_Bowling { background-color: #FFFFC0 }"));
    build();
    WaitCursor busy;
    loadShowingError([this] { load(); });
}

void F_Gaiyo_Bowling::build() {
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    addBackMenu(bar);
    buildEditMenu(bar);
    buildHeader(bar, outer);

    Spread_A = new Spread(this);
    Spread_A->setObjectName(QStringLiteral("Spread_A"));
    Spread_B = new Spread(this);
    Spread_B->setObjectName(QStringLiteral("Spread_B"));
    outer->addWidget(Spread_A, 1785);
    outer->addWidget(Spread_B, 6285);
    buildBoringSheet();
    buildLayerSheet();
    connectSheets();
}

void F_Gaiyo_Bowling::buildEditMenu(QMenuBar *bar) {
    // the edit menu: no row commands; a locked block is left alone
    EditMenuDef def;
    def.menuObjectName = QStringLiteral("mnu_edit");
    def.items = EditMenuDef::cellItems({QStringLiteral("mnu_edit_Cut"), QStringLiteral("menu_edit_Copy"), QStringLiteral("mnu_edit_Put"),
                                        QStringLiteral("mnu_edit_Clear")},
                                       [this] { clearCmd(); });
    // Looked up at each use, which matters because the grids are created after this menu. Spread_B
    // is the answer whenever Spread_A lacks the focus.
    def.target = [this] { return Spread_A->hasFocus() ? Spread_A : Spread_B; };
    // The menu's own Delete handling is off because connectSheets() handles the key, after
    // checking that the cursor is off the captions.
    def.deleteKeyClears = false;
    def.mayClear = [](Spread *g, int col, int row) { return !g->isLocked(col, row); };
    def.allowPopup = [](Spread *g, int col, int row) { return col >= 1 && row >= 1 && !g->isLocked(col, row); };
    editMenu = new SheetEditMenu(this, bar, def);
}

void F_Gaiyo_Bowling::buildHeader(QMenuBar *bar, QVBoxLayout *outer) {
    auto *top = new QHBoxLayout;
    Text1 = new QLineEdit(QStringLiteral("　ﾎﾞｰﾘﾝｸﾞ柱状図"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    lockBox(Text1);
    Text1->setMaximumWidth(180);
    Text1->setStyleSheet(QStringLiteral("color: #C0FFFF; background-color: #0000FF"));
    top->addWidget(Text1);
    static const Navigation nav{"Hyouji",
                                "　表示(&H)",
                                {{"F_工事概要", "Hyouji_Gaiyo", "Command1", "概 要"},
                                 {"F_Gaiyo_Bowling", "Hyouji_bowling", nullptr},
                                 {"F_躯体数量", "Hyouji_Kutai", "Command4"},
                                 {"F_仕上数量", "Hyouji_Siage", "Command7"},
                                 {"F_見積金額", "Hyouji_Mitumori", "Command5"}},
                                64};
    buildNavigation(bar, top, nav);
    Command1 = navButton("Command1");
    Command4 = navButton("Command4");
    Command7 = navButton("Command7");
    Command5 = navButton("Command5");
    addProjectBoxes(this, top, &T_001, &T_002);
    Command2 = stripButton(this, "Command2", QStringLiteral("印刷"), "#FFC0C0");
    connect(Command2, &QPushButton::clicked, this, &F_Gaiyo_Bowling::print);
    top->addWidget(Command2);
    outer->addLayout(top);
}

void F_Gaiyo_Bowling::buildBoringSheet() {
    // Spread_A: captions in column 1, boring k in column k + 1
    Spread *a = Spread_A;
    std::vector<Spread::ColumnDef> aCols{{QString(), 10, {}, true, false}};
    Spread::CellType place;
    place.maxLength = BoringPlaceLength;
    place.align = Qt::AlignHCenter | Qt::AlignVCenter;
    for (int k = 1; k <= BoringCount; ++k)
        aCols.push_back({QString(), 20.7, place, false, false});
    a->setSheetLayout(aCols, ARows);
    a->horizontalHeader()->hide();
    a->verticalHeader()->hide();
    static const char *const captions[] = {"NO", "場所", "N値深度(m)", "常水位(m)", "渇水期(m)", "満水期(m)"};
    for (int r = 1; r <= ARows; ++r)
        heading(a, 1, r, QString::fromUtf8(captions[r - 1]));
    for (int k = 1; k <= BoringCount; ++k) {
        const int c = k + 1;
        heading(a, c, 1, QString::number(k), Qt::AlignCenter);
        a->setRightBorder(c, 1, Qt::white);
        // Row 2 keeps the column's text type for the place; rows 3 to 6 hold the depth and water
        // levels and take figures from -999.99 to 999.99.
        for (int r = 2; r <= ARows; ++r) {
            if (r >= 3)
                a->setCellType(c, r, levelType());
            a->setRightBorder(c, r, Blue);
        }
    }
}

void F_Gaiyo_Bowling::buildLayerSheet() {
    // Spread_B: layer numbers in column 1, three columns a boring
    Spread *a = Spread_A;
    Spread *b = Spread_B;
    std::vector<Spread::ColumnDef> bCols{{QString(), 10, {}, true, false}};
    Spread::CellType layerFigure = Spread::numberType(2, 0, 999.99);
    layerFigure.align = Qt::AlignRight | Qt::AlignVCenter;
    // Three columns are added per boring in the order depth, N value, soil. depthCol(), nCol() and
    // soilCol() rely on this: boring 1 gets columns 2, 3, 4 and boring 2 gets 5, 6, 7.
    for (int k = 1; k <= BoringCount; ++k) {
        bCols.push_back({QString(), 5, layerFigure, false, false});
        bCols.push_back({QString(), 5, layerFigure, false, false});
        bCols.push_back({QString(), 10.5, {}, false, false});
    }
    // Has to come before the widths are read below. Those width calls count columns from 0, unlike
    // the cell calls: boring 1 in Spread_A, index 1, takes the sum of indexes 1, 2 and 3 here.
    b->setSheetLayout(bCols, BRows);
    b->horizontalHeader()->hide();
    b->verticalHeader()->hide();
    // each boring column of Spread_A stands over its three columns of Spread_B
    for (int k = 1; k <= BoringCount; ++k)
        a->setColumnWidth(k, b->columnWidth(depthCol(k) - 1) + b->columnWidth(nCol(k) - 1) + b->columnWidth(soilCol(k) - 1));
    a->setColumnWidth(0, b->columnWidth(0));
    heading(b, 1, 1, QStringLiteral("深度NO"));
    for (int r = 2; r <= BRows; ++r)
        heading(b, 1, r, QString::number(r - 1), Qt::AlignCenter);
}

void F_Gaiyo_Bowling::connectSheets() {
    Spread *a = Spread_A;
    Spread *b = Spread_B;
    onEnter(a, [this](bool shift) { enterWalkA(shift); });
    onEnter(b, [this](bool shift) { enterWalkB(shift); });
    // Delete outside the captions clears the selection; Delete on a caption does nothing
    for (Spread *g : {a, b})
        connect(g, &Spread::keyDown, this, [this, g](int key, Qt::KeyboardModifiers, bool *handled) {
            // During editing the key stays with the cell's editor, where it deletes text.
            if (key == Qt::Key_Delete && !g->isEditing() && g->activeRow() > 1 && g->activeCol() > 1) {
                *handled = true;
                clearCmd();
            }
        });
    // With per-item scrolling a scroll value is a column index; snapScroll() computes with it as
    // such and would go wrong with pixel values.
    a->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    b->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(b->horizontalScrollBar(), &QScrollBar::valueChanged, this, &F_Gaiyo_Bowling::snapScroll);
    editMenu->attach(a);
    editMenu->attach(b);
}

QString F_Gaiyo_Bowling::kojiNo() const { return T_001->text(); }

void F_Gaiyo_Bowling::load() {
    resize(1017, 733);
    centerOnScreen(this);
    Spread *b = Spread_B;
    Spread::CellType soil;
    soil.kind = Spread::Kind::Combo;
    // Read before redraw is switched off, so a database error here does not leave the grid frozen.
    soil.items = Boring_SoilList(dbMaster());
    b->setRedraw(false);
    for (int k = 1; k <= BoringCount; ++k) {
        static const char *const heads[] = {"深度", "N値", "土質"};
        for (int i = 0; i < 3; ++i) {
            heading(b, depthCol(k) + i, 1, QString::fromUtf8(heads[i]), Qt::AlignCenter, false);
        }
        b->setRightBorder(nCol(k), 1, Qt::white);
        b->setRightBorder(soilCol(k), 1, Qt::white);
        for (int r = 1; r <= BRows; ++r)
            b->setRightBorder(depthCol(k), r, Silver);
        for (int r = 2; r <= BRows; ++r) {
            b->setCellType(soilCol(k), r, soil);
            b->setRightBorder(nCol(k), r, Silver);
            b->setRightBorder(soilCol(k), r, Blue);
            b->setText(depthCol(k), r, QStringLiteral("0.00"));
            b->setText(nCol(k), r, QStringLiteral("0.00"));
        }
    }
    b->setRedraw(true);
    showProjectOfState(T_001, T_002);
    // kojiNo() reads T_001, so showProjectOfState() must have filled that box first.
    showBorings(Boring_Read(dbData(), kojiNo()));
    Spread_A->setActiveCell(2, 2);
    Spread_B->setActiveCell(2, 2);
    Spread_A->setFocus();
}

// Cells are copied as text without checks. Boring k is column k + 1 of Spread_A; the depth of
// boring 2 at layer 5 comes from Spread_B column 5, row 6. showBorings() uses the same mapping in
// reverse, so change both together.
Borings F_Gaiyo_Bowling::borings(const Spread &a, const Spread &b) {
    Borings out;
    for (int k = 1; k <= BoringCount; ++k) {
        Boring &x = out[size_t(k - 1)];
        x.place = a.text(k + 1, 2);
        for (int i = 0; i < 4; ++i)
            x.levels[size_t(i)] = a.text(k + 1, 3 + i);
        for (int l = 1; l <= BoringLayers; ++l) {
            x.depth[size_t(l - 1)] = b.text(depthCol(k), l + 1);
            x.nValue[size_t(l - 1)] = b.text(nCol(k), l + 1);
            x.soil[size_t(l - 1)] = b.text(soilCol(k), l + 1);
        }
    }
    return out;
}

void F_Gaiyo_Bowling::showBorings(const Borings &bs) {
    Spread_A->setRedraw(false);
    Spread_B->setRedraw(false);
    for (int k = 1; k <= BoringCount; ++k) {
        const Boring &x = bs[size_t(k - 1)];
        if (!x.hasValue() && x.depth[0].isEmpty())
            continue;   // not stored: the sheet's own start values stay
        Spread_A->setText(k + 1, 2, x.place);
        for (int i = 0; i < 4; ++i)
            Spread_A->setText(k + 1, 3 + i, x.levels[size_t(i)]);
        for (int l = 1; l <= BoringLayers; ++l) {
            Spread_B->setText(depthCol(k), l + 1, x.depth[size_t(l - 1)]);
            Spread_B->setText(nCol(k), l + 1, x.nValue[size_t(l - 1)]);
            Spread_B->setText(soilCol(k), l + 1, x.soil[size_t(l - 1)]);
        }
    }
    Spread_A->setRedraw(true);
    Spread_B->setRedraw(true);
}

bool F_Gaiyo_Bowling::Data_Save() {
    try {
        Boring_Save(dbData(), kojiNo(), visitKojiMeisyo(), borings());
        return true;
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return false;
    }
}

bool F_Gaiyo_Bowling::saveForMove(const QString &) { return Data_Save(); }

// The order of the tests matters. Outside edit mode nothing is saved and leaving is allowed; in
// edit mode leaveUnsaved() is reached only when the save failed, and its answer decides.
bool F_Gaiyo_Bowling::saveForBack() { return G().Edit_Mode != EditMode::Edit || Data_Save() || leaveUnsaved(); }

void F_Gaiyo_Bowling::print() {
    if (!PrintReport::askPrintDate(this))
        return;
    try {
        A_ボーリング柱状図 report(*Spread_A, *Spread_B, T_002->text());
        report.Display();
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
}

// Enter runs down a boring's column, then to its first depth in Spread_B; Shift+Enter goes
// backwards. From boring 3, column 4, the last row leads to column 8, row 2. Going back from row 2
// leads to the last soil cell of boring 2, column 7, row 21. In boring 1 the cursor stays there.
void F_Gaiyo_Bowling::enterWalkA(bool shift) {
    const int col = Spread_A->activeCol(), row = Spread_A->activeRow();
    if (col <= 1)
        return;
    const int k = col - 1;
    if (!shift) {
        if (row < ARows) {
            Spread_A->setActiveCell(col, row + 1);
        } else {
            Spread_B->setActiveCell(depthCol(k), 2);
            Spread_B->setFocus();
        }
    } else if (row > 2) {
        Spread_A->setActiveCell(col, row - 1);
    } else if (k >= 2) {
        Spread_B->setActiveCell(soilCol(k - 1), BRows);
        Spread_B->setFocus();
    }
}

// Enter goes through depth, N value and soil, then to the next layer. After the last layer it
// moves to the next boring's place in Spread_A; after the last boring it stays. Shift+Enter
// reverses this and leaves the first depth for the boring's last level row.
void F_Gaiyo_Bowling::enterWalkB(bool shift) {
    const int col = Spread_B->activeCol(), row = Spread_B->activeRow();
    if (col <= 1)
        return;
    // Integer division maps three columns to one boring: columns 5, 6 and 7 give 6 / 3, 7 / 3 and
    // 8 / 3, all 2. Column 1 would give boring 0, hence the return before this.
    const int k = (col + 1) / 3;
    const int at = col - depthCol(k);   // 0 depth, 1 N value, 2 soil
    if (!shift) {
        if (at < 2) {
            Spread_B->setActiveCell(col + 1, row);
        } else if (row < BRows) {
            Spread_B->setActiveCell(col - 2, row + 1);
        } else if (k < BoringCount) {
            Spread_A->setActiveCell(k + 2, 2);
            Spread_A->setFocus();
        }
    } else if (at > 0) {
        Spread_B->setActiveCell(col - 1, row);
    } else if (row > 2) {
        Spread_B->setActiveCell(col + 2, row - 1);
    } else {
        Spread_A->setActiveCell(k + 1, ARows);
        Spread_A->setFocus();
    }
}

// Shared by the menu's clear command and the Delete key. A locked first cell stops the whole
// command, even if later cells of the block are open.
void F_Gaiyo_Bowling::clearCmd() {
    Spread *g = editMenu->target();
    const Spread::Block b = g->selectedBlock();
    if (b.col < 1 || b.row < 1 || g->isLocked(b.col, b.row))
        return;
    editMenu->clear();
}

void F_Gaiyo_Bowling::snapScroll(int value) {
    // setValue() on the same bar emits valueChanged and would enter this slot again; the flag ends
    // the nested call.
    if (m_snapping)
        return;
    m_snapping = true;
    // scrolling sideways stops on whole borings: the left column is a depth column
    QScrollBar *bar = Spread_B->horizontalScrollBar();
    const int left = value + 1;
    int snapped = left;
    if (left > 1) {
        const int at = (left + 1) % 3;   // 0 depth, 1 N value, 2 soil
        // A stop inside a boring moves on in the direction of travel, judged from the last
        // position. With column 6 at the left, scrolling right goes to column 8 and scrolling left
        // goes back to 5.
        if (at != 0)
            snapped = value >= m_lastScroll ? left + (3 - at) : left - at;
    }
    // Near the right end the next depth column may lie beyond the scroll range, so the target is
    // held to the last reachable column.
    snapped = std::clamp(snapped, 1, bar->maximum() + 1);
    // Both grids are repainted together after the move. Spread_A is placed by rounding snapped / 3
    // + 1: depth column 5 gives 2.67, rounded to 3, so scroll value 2, which is boring 2's column.
    // Column 1 gives scroll value 0.
    Spread_A->setRedraw(false);
    Spread_B->setRedraw(false);
    if (snapped != left)
        bar->setValue(snapped - 1);
    // Spread_A follows: its left boring is the boring at the left of Spread_B
    Spread_A->horizontalScrollBar()->setValue(int(std::lround(double(snapped) / 3.0 + 1)) - 1);
    Spread_A->setRedraw(true);
    Spread_B->setRedraw(true);
    m_lastScroll = bar->value();
    m_snapping = false;
}
