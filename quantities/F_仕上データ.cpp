/*
 * Shows a project's finishing take-off on three tabs: outer rooms, inner rooms and fittings. Each
 * sheet is built from a SheetDef with its captions in the first two rows, then filled from a
 * single read of the database. The edit menu works on the inner and fittings sheets together: each
 * command is rerouted through onBoth(), which names the current sheet in m_current for the menu to
 * act on. A double click on an outer room opens that room's own window.
 */
#include "quantities/F_仕上データ.h"
#include "core/AppState.h"
#include "core/FormParts.h"
#include "core/M_A002.h"
#include "core/M_DB_Open.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/WindowFrame.h"
#include "quantities/F_外部仕上.h"
#include "quantities/M_仕上数量.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Two caption rows and 500 for data; fill() adds more when needed.
constexpr int SheetRows = 502;
constexpr int FirstDataRow = 3;

// A take-off sheet: two caption rows, then the data; numbers with 2 decimals.
struct SheetDef {
    // `widths`, `row1` and `row2` need one entry for each column, as makeSheet() reads all three
    // by the same index. `textCols` counts from 1.
    std::vector<double> widths;
    std::vector<int> textCols;   // the columns holding texts
    std::vector<const char *> row1, row2;
};

const SheetDef Outer{{6, 16, 5, 9, 9, 9}, {1, 2}, {"", "", "", "床面積（S）", "周長（L）", "壁面積（M）"},
                     {"部屋NO", "部　屋　名　称", "個所", "㎡", "m", "㎡"}};
const SheetDef Inner{{4, 6, 14, 5, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
                     {1, 2, 3},
                     {"", "", "", "", "床面積（S）", "周長（L）", "壁面積（M）", "床", "", "巾", "木", "天", "井", "", "壁", "", "廻",
                      "縁", ""},
                     {"階", "部屋NO", "部 屋 名 称", "個所", "㎡", "m", "㎡", "数量　㎡", "床面積当り", "数量　m", "周長当り", "数量　㎡",
                      "床面積当り", "数量　㎡", "壁面積当り", "床面積当り", "数量", "周長当り", "その他"}};
const SheetDef Fittings{{6, 14, 6, 9, 9, 9, 9, 9, 9, 9},
                        {1, 2},
                        {"", "", "", "", "", "", "", "", "", ""},
                        {"内外", "建  具  記  号", "個所", "建具面積", "塗装", "ガラス", "モルタル", "コーキング", "金物", "その他"}};

Spread *makeSheet(QWidget *parent, const char *name, const SheetDef &def) {
    auto *s = new Spread(parent);
    s->setObjectName(QString::fromUtf8(name));
    std::vector<Spread::ColumnDef> cols;
    for (size_t i = 0; i < def.widths.size(); ++i) {
        // Columns not listed as text take numbers.
        const bool text = std::find(def.textCols.begin(), def.textCols.end(), int(i) + 1) != def.textCols.end();
        cols.push_back({QString(), def.widths[i], text ? Spread::CellType{} : Spread::numberType(2, -1e12, 1e12), false, false});
    }
    s->setSheetLayout(cols, SheetRows);
    s->verticalHeader()->hide();
    s->horizontalHeader()->hide();
    // The caption rows are texts, centred; a word written one character a
    // column (巾 木, 天 井, 廻 縁) closes up on the line between its columns.
    const size_t n = def.widths.size();
    // Counts characters after decoding, since one of these takes three bytes in UTF-8. The bound
    // on `i` lets the last column ask about the one after it.
    auto single = [&def, n](size_t i) { return i < n && QString::fromUtf8(def.row1[i]).size() == 1; };
    for (size_t i = 0; i < n; ++i) {
        Spread::CellType caption;
        caption.align = Qt::AlignCenter;
        Spread::CellType first = caption, second = caption;
        first.align = Qt::AlignRight | Qt::AlignVCenter;
        second.align = Qt::AlignLeft | Qt::AlignVCenter;
        // On the inner sheet 巾 in column 10 goes right and 木 in column 11 goes left, so they meet.
        // 床 in column 8 has an empty neighbour and stays centred.
        if (single(i) && single(i + 1)) {
            s->setCellType(int(i) + 1, 1, first);
            s->setCellType(int(i) + 2, 1, second);
            s->setCellType(int(i) + 1, 2, caption);
            s->setCellType(int(i) + 2, 2, caption);
            // Skips the partner as well. Otherwise 木 would pair again with the 天 that follows it
            // and lose its place beside 巾.
            ++i;
            continue;
        }
        s->setCellType(int(i) + 1, 1, caption);
        s->setCellType(int(i) + 1, 2, caption);
    }
    for (size_t i = 0; i < n; ++i) {
        s->setText(int(i) + 1, 1, QString::fromUtf8(def.row1[i]));
        s->setText(int(i) + 1, 2, QString::fromUtf8(def.row2[i]));
        for (int r = 1; r < FirstDataRow; ++r)
            s->setBackColor(int(i) + 1, r, QColor(0xE0, 0xE0, 0xE0));
    }
    return s;
}

// Puts the first entry in row 3 and only ever adds rows: 600 entries need 602. Redrawing is off
// while the texts go in.
void fill(Spread *s, const std::vector<QStringList> &rows) {
    s->setRedraw(false);
    if (int(rows.size()) + FirstDataRow - 1 > s->maxRows())
        s->setMaxRows(int(rows.size()) + FirstDataRow - 1);
    int r = FirstDataRow;
    for (const QStringList &cells : rows) {
        // An empty entry still takes up its row, which leaves a gap on the sheet.
        if (!cells.isEmpty())
            s->setRowTexts(r, 1, cells);
        ++r;
    }
    s->setRedraw(true);
}
}  // namespace

std::vector<EditMenuDef::Item> fullWidthEditItems(bool lowerNames) {
    std::vector<EditMenuDef::Item> items = EditMenuDef::referenceItems();
    static const char *const captions[] = {"切り取り（&T）", "ｺﾋﾟｰ（&C）", "貼り付け（&P）", "行挿入（空白）（&H）",
                                           "行挿入（ｺﾋﾟｰ）（&I）", "ｸﾘｱ（&K）", "行削除（&D）"};
    // Captions go by position, so referenceItems() must keep this order and return no more than
    // these seven.
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].caption = QString::fromUtf8(captions[i]);
        if (lowerNames)
            items[i].objectName.replace(QStringLiteral("mnu_Edit_"), QStringLiteral("mnu_edit_"));
    }
    return items;
}

F_仕上データ::F_仕上データ(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_仕上データ"));
    setWindowTitle(QStringLiteral("仕上データ"));
    setWindowFrame(this, {});
    setModal(true);

    auto *v = new QVBoxLayout(this);
    QMenuBar *bar = nullptr;
    // Also sets `bar`, to which the edit menu is added further down.
    QAction *close = addBackMenu(this, v, &bar, QStringLiteral("　戻る（&B）"), QStringLiteral("menu_Close"));
    // the close box does the same: the finishing sheet shows again once this is gone
    connect(close, &QAction::triggered, this, &QDialog::accept);

    Tab_仕上データ = new QTabWidget(this);
    Tab_仕上データ->setObjectName(QStringLiteral("Tab_仕上データ"));
    ss1 = makeSheet(this, "ss1", Outer);
    ss2 = makeSheet(this, "ss2", Inner);
    ss3 = makeSheet(this, "ss3", Fittings);
    Tab_仕上データ->addTab(ss1, QStringLiteral("外　部　仕　上"));
    Tab_仕上データ->addTab(ss2, QStringLiteral("内　部　仕　上"));
    Tab_仕上データ->addTab(ss3, QStringLiteral("建　　具"));
    v->addWidget(Tab_仕上データ, 1);
    connect(ss1, &Spread::cellDoubleClicked, this, [this](int, int row) { openRoom(row); });

    EditMenuDef def;
    def.menuObjectName = QStringLiteral("mnu_edit");
    def.menuCaption = QStringLiteral("　編集（&E）");
    def.items = fullWidthEditItems(true);
    for (EditMenuDef::Item &item : def.items) {
        // Kept by value, because the next line overwrites the item's command with Extra so that
        // the menu calls the function given here.
        const EditCommand c = item.command;
        item.command = EditCommand::Extra;
        item.extra = [this, c] {
            onBoth([this, c] {
                switch (c) {
                case EditCommand::Cut: editMenu->cut(); break;
                case EditCommand::Copy: editMenu->copy(); break;
                case EditCommand::Paste: editMenu->paste(); break;
                case EditCommand::InsertBlank: editMenu->insertBlank(); break;
                case EditCommand::InsertCopied: editMenu->insertCopied(); break;
                case EditCommand::Clear: editMenu->clear(); break;
                case EditCommand::DeleteRows: editMenu->deleteRows(); break;
                // Extra does nothing here, so a rerouted item cannot call itself.
                case EditCommand::Extra: break;
                }
            });
        };
    }
    // Null except while onBoth() runs a command.
    def.target = [this] { return m_current; };
    def.deleteKeyClears = false;
    def.deleteRowsAnySelection = true;
    // the deleted rows leave the grid: its row count drops by their number
    def.beforeDeleteRows = [this](Spread *, int first, int last) {
        // Both ends count: rows 5 to 7 make 3, and a grid of 502 rows ends with 499.
        m_dropRows = last - first + 1;
        return true;
    };
    // Insertions leave m_dropRows at 0 and so keep the row count. Clearing it afterwards stops the
    // next change, on the other sheet perhaps, from shrinking the grid again.
    def.afterRowsChanged = [this](Spread *g) {
        if (m_dropRows > 0)
            g->setMaxRows(std::max(0, g->maxRows() - m_dropRows));
        m_dropRows = 0;
    };
    // The items read `editMenu` only when triggered, so they could be built before it was set.
    editMenu = new SheetEditMenu(this, bar, std::move(def));
    editMenu->attach(ss2);
    editMenu->attach(ss3);

    // Sized to the inner sheet, which has the most columns, but no wider than 1340.
    int width = 0;
    for (int c = 0; c < ss2->maxCols(); ++c)
        width += ss2->columnWidth(c);
    resize(std::min(width + 60, 1340), 640);

    WaitCursor wait;
    try {
        Set_ss();
    } catch (const QrtError &e) {
        MsgBox::error(e);
        // The window is still completed after a failed load; this flag records the failure.
        m_loadedOk = false;
    }
    // In this mode the captions are locked against typing; the data rows keep their columns'
    // setting.
    if (G().Edit_Mode == EditMode::Edit)
        for (Spread *s : {ss1, ss2, ss3})
            for (int r = 1; r < FirstDataRow; ++r)
                for (int c = 1; c <= s->maxCols(); ++c)
                    s->setLocked(c, r, true);
}

// Everything is read before the first sheet is filled, so a failed read leaves all three without
// data instead of some filled and some not.
void F_仕上データ::Set_ss() {
    const Takeoff t = Takeoff_Read(dbData());
    fill(ss1, t.outerRooms);
    fill(ss2, t.innerRooms);
    fill(ss3, t.fittings);
}

// Runs the command once for each sheet, inner first, with m_current set for that run alone.
void F_仕上データ::onBoth(const std::function<void()> &command) {
    for (Spread *s : {ss2, ss3}) {
        m_current = s;
        command();
    }
    m_current = nullptr;
}

void F_仕上データ::openRoom(int row) {
    // Caption rows and rows without a room number open nothing.
    if (row < FirstDataRow || trimBlanks(ss1->text(1, row)).isEmpty())
        return;
    // Set before the room window is built, so the name is already in place when its constructor
    // runs.
    G().Cur_HeyaMeisyo = ss1->text(2, row);
    F_外部仕上 room(this);
    Modal::exec(room);
}
