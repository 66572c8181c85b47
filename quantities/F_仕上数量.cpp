/*
 * Shows and edits one project's finishing quantities in four grids, inside and outside parts above
 * inside and outside fittings. The constructor builds the controls first and then loads; Set_ss
 * fills the grids from the database and sheetData gathers them again for Save_Data. A changed
 * quantity reaches recompute through sheetChanged or, after an edit command, through
 * recomputeSelection, and both rest on the divisors read last. Going to another sheet, back in
 * edit mode, or to the take-off view passes through checkSaveOrAsk. m_focus remembers the grid
 * last entered, so that menu commands still have a target once the focus is elsewhere.
 */
#include "quantities/F_仕上数量.h"
#include "core/SheetKeys.h"
#include "core/AppState.h"
#include "core/FormParts.h"
#include "core/M_DB_Open.h"
#include "core/SheetEditMenu.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "quantities/F_仕上データ.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// Runs during static initialisation and exists for its side effect: the sheet's name is tied to a
// function that creates it.
const bool registered = RecordSheets::registerSheet(QStringLiteral("F_仕上数量"), [] { return new F_仕上数量; }, Haita::Siage,
                                                    {"Hyouji_Siage", "Command12"});

constexpr int PartRows = 500;
constexpr int FittingRows = 5;

// The column order is a contract: code 1, name 2, quantity 3, ratios 4 and 5. Set_ss, sheetData,
// recompute and keyDown address the cells by these numbers, counted from 1, so a column moved here
// has to move there too. Inside and outside differ in the last column alone, with three decimals
// inside and two outside.
std::vector<Spread::ColumnDef> partLayout(bool outer) {
    const Spread::CellType code = Spread::codeType(3, QStringLiteral("[0-9]"));
    Spread::CellType name;
    name.maxLength = 40;
    return {
        {QStringLiteral("コード"), 4.5, code, false, false},
        {QStringLiteral("部  位  名  称"), 26.62, name, false, false},
        {QStringLiteral("数量"), 8.38, Spread::numberType(2, -99999999.99, 99999999.99), false, false},
        // the ratios are computed from the quantity
        {QStringLiteral("延床当り"), 6.87, Spread::numberType(2, -999999.99, 999999.99), true, false},
        outer ? Spread::ColumnDef{QStringLiteral("外壁面積当り"), 9.38, Spread::numberType(2, -99999999.99, 99999999.99), true, false}
              : Spread::ColumnDef{QStringLiteral("延容積当り"), 9.13, Spread::numberType(3, -99999999.999, 99999999.999), true,
                                  false},
    };
}

std::vector<Spread::ColumnDef> fittingLayout(bool outer) {
    std::vector<Spread::ColumnDef> cols = {
        {QStringLiteral("名      称"), 10, {}, true, false},
        {QStringLiteral("数量"), 10, Spread::numberType(2, -99999999.99, 99999999.99), false, false},
        {QStringLiteral("個所"), 6, Spread::numberType(0, -999, 999), false, false},
        {QStringLiteral("延床当り"), 8, Spread::numberType(2, -999999.99, 999999.99), true, false},
    };
    // Only the outside fittings have a fifth column. Set_ss, sheetData and recompute therefore
    // test maxCols() before they touch column 5.
    if (outer)
        cols.push_back({QStringLiteral("外壁面積当り"), 10, Spread::numberType(2, -99999999.99, 99999999.99), true, false});
    return cols;
}

// Row r of a fittings grid shows entry r - 1 here and holds qty[r - 1] of SiageFittings. Changing
// the order would put stored quantities under other names.
const char *const FittingNames[FittingRows] = {"建具", "塗装", "ガラス", "モルタル", "コーキング"};

QLineEdit *captionBox(QWidget *parent, const char *name, const QString &text) {
    auto *t = new QLineEdit(text, parent);
    t->setObjectName(QString::fromUtf8(name));
    lockBox(t);
    return t;
}

// The height of a grid that shows its caption row and `rows` rows.
int gridHeight(Spread *s, int rows) {
    return s->horizontalHeader()->sizeHint().height() + rows * s->verticalHeader()->defaultSectionSize() + 2 * s->frameWidth() + 2;
}
}  // namespace

F_仕上数量::F_仕上数量(QWidget *parent) : RecordSheet(QStringLiteral("F_仕上数量"), parent) {
    Q_UNUSED(registered);
    setWindowTitle(QStringLiteral("仕上数量"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xFF, 0xC0));
    setPalette(pal);
    setAutoFillBackground(true);
    build();
    // Has to follow build(), because load() writes into the boxes and grids created there.
    loadShowingError([this] { load(); });
}

// The edit menu comes after the grids, since it attaches itself to each entry of ss and takes
// ss[0] as the first target.
void F_仕上数量::build() {
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    addBackMenu(bar);
    buildTop(bar, outer);
    buildGrids(outer);
    buildEditMenu(bar);
    resize(1060, 700);
}

// The title, the other sheets' buttons and menu, the project and 仕上データ.
void F_仕上数量::buildTop(QMenuBar *bar, QVBoxLayout *outer) {
    static const Navigation nav{"Hyouji",
                                "　表示（&H）",
                                {{"F_工事概要", "Hyouji_Gaiyo", "Command1", "概　要", "概要"},
                                 {"F_Gaiyo_Bowling", "Hyouji_bowling", "Command4"},
                                 {"F_躯体数量", "Hyouji_Kutai", "Command2"},
                                 {"F_仕上数量", "Hyouji_Siage", nullptr},
                                 {"F_見積金額", "Hyouji_Mitumori", "Command5"}},
                                66};

    auto *top = new QHBoxLayout;
    Text1 = captionBox(this, "Text1", QStringLiteral("　仕　上　数　量"));
    Text1->setMaximumWidth(160);
    top->addWidget(Text1);
    QMenu *hyouji = buildNavigation(bar, top, nav);
    // The names are those given in nav, so these lookups work only after buildNavigation has run.
    // The entry for this sheet has no button name and so no lookup.
    Command1 = navButton("Command1");
    Command2 = navButton("Command2");
    Command4 = navButton("Command4");
    Command5 = navButton("Command5");
    // The separator and the menu entry stay hidden; the visible way to the take-off view is
    // Command3, which is connected to the same slot.
    QAction *line = hyouji->addSeparator();
    line->setObjectName(QStringLiteral("区分線"));
    line->setVisible(false);
    QAction *siageData = hyouji->addAction(QStringLiteral("仕上データ（&S）"));
    siageData->setObjectName(QStringLiteral("menu_SiageData"));
    siageData->setVisible(false);
    connect(siageData, &QAction::triggered, this, &F_仕上数量::showSiageData);

    top->addSpacing(12);
    addProjectBoxes(this, top, &T_001, &T_002);
    Command3 = new QPushButton(QStringLiteral("仕上データ"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setAutoDefault(false);
    Command3->setFixedSize(80, 25);
    Command3->setStyleSheet(QStringLiteral("background-color: #FFFFC0"));
    top->addWidget(Command3);
    connect(Command3, &QPushButton::clicked, this, &F_仕上数量::showSiageData);
    outer->addLayout(top);

}

// The part grids (inside, outside) and the fittings grids below them.
void F_仕上数量::buildGrids(QVBoxLayout *outer) {
    auto *grids = new QGridLayout;
    Text2 = captionBox(this, "Text2", QStringLiteral("　内　部　仕　上"));
    Text3 = captionBox(this, "Text3", QStringLiteral("　外　部　仕　上"));
    Text4 = captionBox(this, "Text4", QStringLiteral("　内　部　建　具"));
    Text5 = captionBox(this, "Text5", QStringLiteral("　外　部　建　具"));
    for (int i = 0; i < 4; ++i) {
        auto *s = new Spread(this);
        s->setObjectName(QStringLiteral("ss(%1)").arg(i + 1));
        ss[size_t(i)] = s;
        s->installEventFilter(this);
        // The grid number i is captured by value, so each handler keeps its own: 0 and 1 are the
        // part grids, 2 and 3 the fittings. The tests grid < 2 further down rest on this order.
        connect(s, &Spread::changed, this, [this, i](int col, int row) { sheetChanged(i, col, row); });
        connect(s, &Spread::keyDown, this,
                [this, i](int key, Qt::KeyboardModifiers mods, bool *handled) { keyDown(i, key, mods, handled); });
    }
    ss[0]->setSheetLayout(partLayout(false), PartRows);
    ss[1]->setSheetLayout(partLayout(true), PartRows);
    for (int i = 2; i < 4; ++i) {
        Spread *s = ss[size_t(i)];
        s->setSheetLayout(fittingLayout(i == 3), FittingRows);
        for (int r = 1; r <= FittingRows; ++r)
            s->setText(1, r, QString::fromUtf8(FittingNames[r - 1]));
        // rows 2-5 hold a quantity only: the rest is greyed and takes nothing
        for (int r = 2; r <= FittingRows; ++r)
            for (int c = 3; c <= s->maxCols(); ++c) {
                // Applies to columns 3 and up in rows 2 to 5, so the count and the ratios can be
                // held in row 1 only. The lock also counts later: mayClear refuses locked cells of
                // a fittings grid.
                s->setLocked(c, r, true);
                s->setBackColor(c, r, QColor(0xC0, 0xC0, 0xC0));
            }
        // every row and column in view: the fittings grids never scroll
        s->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        s->setFixedHeight(gridHeight(s, FittingRows));
        // With both scroll bars off, the width is made up of the frame, the row header and the
        // columns. columnWidth counts columns from 0, unlike setText and setLocked, which count
        // from 1.
        int width = 2 * s->frameWidth() + s->verticalHeader()->sizeHint().width() + 2;
        for (int c = 0; c < s->maxCols(); ++c)
            width += s->columnWidth(c);
        s->setFixedWidth(width);
    }
    // the part grids show every column side by side
    for (int i = 0; i < 2; ++i) {
        Spread *s = ss[size_t(i)];
        // Unlike the fittings grids, these can scroll down, so the width includes room for the
        // vertical scroll bar. It is a minimum, and the grids may grow with the window.
        int width = 2 * s->frameWidth() + s->verticalScrollBar()->sizeHint().width() + s->verticalHeader()->sizeHint().width() + 8;
        for (int c = 0; c < s->maxCols(); ++c)
            width += s->columnWidth(c);
        s->setMinimumWidth(width);
    }
    grids->addWidget(Text2, 0, 0);
    grids->addWidget(Text3, 0, 1);
    grids->addWidget(ss[0], 1, 0);
    grids->addWidget(ss[1], 1, 1);
    grids->addWidget(Text4, 2, 0);
    grids->addWidget(Text5, 2, 1);
    grids->addWidget(ss[2], 3, 0, Qt::AlignLeft);
    grids->addWidget(ss[3], 3, 1, Qt::AlignLeft);
    grids->setRowStretch(1, 1);
    outer->addLayout(grids, 1);

}

void F_仕上数量::buildEditMenu(QMenuBar *bar) {
    EditMenuDef def;
    def.menuObjectName = QStringLiteral("mnu_Edit");
    def.menuCaption = QStringLiteral("　編集（&E）");
    def.items = fullWidthEditItems(false);
    // the commands that change a quantity are followed by its ratios; the
    // row commands act on the part grids only: the fittings rows are fixed
    for (EditMenuDef::Item &item : def.items) {
        // The original command is kept in c before it is overwritten with Extra, so that each
        // entry runs the function below and that function still knows what to do. editMenu is read
        // when the command runs, which is why it may be assigned further down.
        const EditCommand c = item.command;
        item.command = EditCommand::Extra;
        item.extra = [this, c] {
            Spread *g = editMenu->target();
            const bool rowCommand = c == EditCommand::InsertBlank || c == EditCommand::InsertCopied || c == EditCommand::DeleteRows;
            if (!g || (rowCommand && !isPartGrid(g)))
                return;
            // Cases that break go on to recomputeSelection; those that return leave no ratio to
            // renew. Copy changes nothing, a blank row has no quantity yet, and a deleted row
            // takes its ratios with it.
            switch (c) {
            case EditCommand::Cut: editMenu->cut(); break;
            case EditCommand::Copy: editMenu->copy(); return;
            case EditCommand::Paste: editMenu->paste(); break;
            case EditCommand::InsertBlank: editMenu->insertBlank(); return;
            case EditCommand::InsertCopied: editMenu->insertCopied(); break;
            case EditCommand::Clear: editMenu->clear(); break;
            case EditCommand::DeleteRows: editMenu->deleteRows(); return;
            case EditCommand::Extra: return;
            }
            recomputeSelection();
        };
    }
    // Added after the loop on purpose: inside it, the entry's own function would be replaced by
    // the wrapper, whose Extra case just returns, and no rows would be added.
    def.items.push_back({EditCommand::Extra, QStringLiteral("mnu_edit_Plus"), QStringLiteral("行追加"), true, [this] { addRows(); }});
    def.target = [this] { return focusGrid(); };
    def.deleteKeyClears = false;   // the sheet's own Delete rules (keyDown)
    // the fixed names and greyed cells of the fittings are never emptied
    def.mayClear = [this](Spread *g, int col, int row) { return isPartGrid(g) || !g->isLocked(col, row); };
    def.allowPopup = [this](Spread *g, int, int) {
        if (!isPartGrid(g))
            return false;
        g->setFocus();   // the commands act on the grid clicked
        // Set directly as well, because setFocus may not take effect at once, for instance in a
        // window that is not active. focusGrid would then fall back on the grid used before.
        m_focus = g;
        return true;
    };
    def.beforePopup = [this] {
        Spread *g = focusGrid();
        const bool rows = g->rowsSelected();
        // Cell commands need whole rows or an active cell in the columns typed by hand. With the
        // cursor in ratio column 4 and no rows selected they are disabled, and the row commands
        // are too.
        const bool cells = rows || (g->activeCol() >= 1 && g->activeCol() <= 3);
        for (const char *name : {"mnu_Edit_Cut", "mnu_Edit_Copy", "mnu_Edit_Put", "mnu_Edit_Clear"})
            editMenu->action(QString::fromUtf8(name))->setEnabled(cells);
        for (const char *name : {"mnu_edit_G_In", "mnu_edit_G_In_Cp", "mnu_Edit_Delete"})
            editMenu->action(QString::fromUtf8(name))->setEnabled(rows);
    };
    editMenu = new SheetEditMenu(this, bar, std::move(def));
    for (Spread *s : ss)
        editMenu->attach(s);
    // Gives focusGrid an answer before any grid has had the focus.
    m_focus = ss[0];

}

QString F_仕上数量::kojiNo() const { return T_001->text(); }

void F_仕上数量::load() {
    WaitCursor wait;
    // The project boxes come first, because Set_ss reads the project number from T_001 through
    // kojiNo().
    showProjectOfState(T_001, T_002);
    Set_ss();
    // each part grid has exactly its loaded rows; 行追加 and the inserts add more
    for (int i = 0; i < 2; ++i)
        ss[size_t(i)]->setMaxRows(std::max(1, ss[size_t(i)]->dataRowCount()));
    // Column 2 is the first one that can be edited in a fittings grid, as column 1 holds the fixed
    // names.
    ss[2]->setActiveCell(2, 1);
    ss[3]->setActiveCell(2, 1);
    ss[0]->setActiveCell(1, 1);
}

void F_仕上数量::Set_ss() {
    divisors = Siage_Divisors(dbData(), kojiNo());
    const SiageSheet data = Siage_Read(dbData(), kojiNo());
    const std::pair<const std::vector<SiagePart> *, Spread *> parts[] = {{&data.inner, ss[0]}, {&data.outer, ss[1]}};
    for (const auto &[rows, s] : parts) {
        s->setRedraw(false);
        // Makes room for the longer of PartRows and the data: 30 parts give 500 rows, 620 parts
        // give 620. load() then cuts the grid down to the rows in use, with one row left when
        // there are none; another caller of Set_ss keeps the full size.
        s->setMaxRows(std::max<int>(PartRows, int(rows->size())));
        s->clearAll();
        int r = 1;
        for (const SiagePart &p : *rows)
            s->setRowTexts(r++, 1, {p.code, p.name, p.qty, p.ratio1, p.ratio2});
        s->setRedraw(true);
    }
    const std::pair<const SiageFittings *, Spread *> fittings[] = {{&data.in, ss[2]}, {&data.out, ss[3]}};
    for (const auto &[f, s] : fittings) {
        for (int r = 1; r <= FittingRows; ++r)
            s->setText(2, r, f->qty[size_t(r - 1)]);
        s->setText(3, 1, f->count);
        s->setText(4, 1, f->ratio1);
        if (s->maxCols() >= 5)
            s->setText(5, 1, f->ratio2);
    }
}

// The counterpart of Set_ss: both must pair the same columns with the same fields, or values
// change place on saving. Part rows are taken up to dataRowCount() just as they stand, ratios
// included. The inside fittings have no fifth column, so their ratio2 keeps its initial value.
SiageSheet F_仕上数量::sheetData() const {
    SiageSheet d;
    const std::pair<std::vector<SiagePart> *, Spread *> parts[] = {{&d.inner, ss[0]}, {&d.outer, ss[1]}};
    for (const auto &[rows, s] : parts)
        for (int r = 1; r <= s->dataRowCount(); ++r)
            rows->push_back({s->text(1, r), s->text(2, r), s->text(3, r), s->text(4, r), s->text(5, r)});
    const std::pair<SiageFittings *, Spread *> fittings[] = {{&d.in, ss[2]}, {&d.out, ss[3]}};
    for (const auto &[f, s] : fittings) {
        for (int r = 1; r <= FittingRows; ++r)
            f->qty[size_t(r - 1)] = s->text(2, r);
        f->count = s->text(3, 1);
        f->ratio1 = s->text(4, 1);
        if (s->maxCols() >= 5)
            f->ratio2 = s->text(5, 1);
    }
    return d;
}

bool F_仕上数量::Check_Code() {
    QStringList codes[2];
    for (int i = 0; i < 2; ++i)
        for (int r = 1; r <= ss[size_t(i)]->dataRowCount(); ++r)
            codes[i] << ss[size_t(i)]->text(1, r);
    // The leading :: is needed, since the member of the same name hides the free function. The
    // codes are listed by row, blank ones included, so entry 0 is row 1. The word and message are
    // stored whatever the result, and checkSaveOrAsk reads them right after a failed check.
    const CodeCheck c = ::Check_Code(codes[0], codes[1]);
    checkWord = c.sheetWord;
    checkMessage = c.message;
    return c.ok;
}

bool F_仕上数量::Save_Data() {
    WaitCursor wait;
    try {
        Siage_Save(dbData(), kojiNo(), visitKojiMeisyo(), sheetData());
        return true;
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return false;
    }
}

// True means the caller may leave the sheet. If the codes pass, the sheet is saved, and a failed
// save blocks the move unless leaving is set and leaveUnsaved() agrees. If they fail, nothing is
// written and the user decides: OK goes on without saving, Cancel stays. The text is built from
// the sheet word if wanted, the message and the question, each on its own line.
bool F_仕上数量::checkSaveOrAsk(const QString &question, bool withWord, bool leaving) {
    if (Check_Code())
        return Save_Data() || (leaving && leaveUnsaved());
    const QString text = (withWord ? checkWord + QLatin1Char('\r') : QString()) + checkMessage + QLatin1Char('\r') + question;
    return MsgBox::show(text, MsgBox::Icon::Question, MsgBox::Buttons::OkCancel) == MsgBox::Ok;
}

bool F_仕上数量::saveForMove(const QString &target) {
    static const std::pair<const char *, const char *> questions[] = {
        {"F_工事概要", "保存しないで概要を表示しますか？"},
        {"F_躯体数量", "保存しないで躯体数量を表示しますか？"},
        {"F_Gaiyo_Bowling", "保存しないでﾎﾞｰﾘﾝｸﾞを表示しますか？"},
        {"F_見積金額", "保存しないで工事金額を表示しますか？"}};
    QString question;
    // The names must match the sheet names in the navigation table. The question is shown only
    // when the code check fails; otherwise the move saves without asking.
    for (const auto &[name, text] : questions)
        if (target == QString::fromUtf8(name))
            question = QString::fromUtf8(text);
    return checkSaveOrAsk(question, true);
}

bool F_仕上数量::saveForBack() {
    // Outside edit mode the sheet closes with neither a check nor a save.
    if (G().Edit_Mode != EditMode::Edit)
        return true;
    return checkSaveOrAsk(QStringLiteral("保存しないで終了しますか？"), true, true);
}

void F_仕上数量::showSiageData() {
    if (!checkSaveOrAsk(QStringLiteral("保存しないで仕上データを表示しますか？"), false))
        return;
    hide();
    {
        // The inner block destroys the view before the sheet is shown again. A view that failed to
        // load is never run, and control goes straight back to the sheet.
        F_仕上データ view(this);
        if (view.loadedOk())
            Modal::exec(view);
    }
    // back on the sheet, whichever way the view was closed
    RecordSheets::showModal(this);
}

void F_仕上数量::addRows() {
    Spread *g = focusGrid();
    if (isPartGrid(g))
        g->setMaxRows(g->maxRows() + 10);
}

int F_仕上数量::gridIndex(const Spread *s) const {
    for (int i = 0; i < 4; ++i)
        if (ss[size_t(i)] == s)
            return i;
    return -1;
}

// A grid that has the focus now wins. Otherwise, as when a cell editor or a menu holds it, the
// grid last entered is used.
Spread *F_仕上数量::focusGrid() const {
    for (Spread *s : ss)
        if (s->hasFocus())
            return s;
    return m_focus;
}

bool F_仕上数量::eventFilter(QObject *o, QEvent *e) {
    // Only takes note of the grid; the event itself still goes on to the base class.
    if (e->type() == QEvent::FocusIn) {
        const int i = gridIndex(qobject_cast<Spread *>(o));
        if (i >= 0)
            m_focus = ss[size_t(i)];
    }
    return RecordSheet::eventFilter(o, e);
}

// Renews the ratios of one row from its quantity. In the fittings only row 1 has ratios, so other
// rows end here.
void F_仕上数量::recompute(int grid, int row) {
    Spread *s = ss[size_t(grid)];
    const bool part = grid < 2;
    const int qtyCol = part ? 3 : 2;
    if (!part && row != 1)
        return;
    const QString q = s->text(qtyCol, row);
    const std::pair<int, double> ratios[] = {{4, divisors.volume}, {5, divisors.floorArea}};
    for (const auto &[col, divisor] : ratios) {
        if (col > s->maxCols())
            continue;
        // An empty quantity blanks its ratios, whereas a typed 0 is still passed to Siage_Ratio.
        // If that gives no value, the cell keeps its text.
        if (q.isEmpty()) {
            s->setText(col, row, QString());
        } else if (const std::optional<double> v = Siage_Ratio(q, divisor)) {
            // Seventeen significant digits carry a double without loss, so the cell type alone
            // decides the decimals: 2 / 3 is passed on as 0.66666666666666663 and then fitted to
            // the column.
            s->setText(col, row, Spread::fitToType(s->cellType(col, row), QString::number(*v, 'g', 17)));
        }
    }
}

void F_仕上数量::refreshFromSiblings() {
    // the ratios rest on the overview's volume and floor area
    divisors = Siage_Divisors(dbData(), kojiNo());
    // Runs over all rows up to maxRows(), as the new divisors affect each ratio. Blank rows merely
    // get blank ratios.
    for (int grid = 0; grid < 4; ++grid)
        for (int r = 1; r <= ss[size_t(grid)]->maxRows(); ++r)
            recompute(grid, r);
}

void F_仕上数量::sheetChanged(int grid, int col, int row) {
    // Ratio columns 4 and 5 are not matched, so the texts written by recompute cannot start
    // another round.
    if ((grid < 2 && col == 3) || (grid >= 2 && col == 2 && row == 1))
        recompute(grid, row);
}

void F_仕上数量::recomputeSelection() {
    Spread *g = editMenu->target();
    const int grid = gridIndex(g);
    if (grid < 0)
        return;
    const Spread::Block b = g->selectedBlock();
    const int qtyCol = grid < 2 ? 3 : 2;
    // Leaves the ratios alone when the block misses the quantity column. In a part grid, columns 1
    // to 2 end here because 3 > 2, while columns 2 to 4 go on. With b.col at 0 or less, the column
    // test is skipped and each row of the block is recomputed.
    if (b.row < 1 || (b.col > 0 && (qtyCol < b.col || qtyCol > b.col2)))
        return;
    for (int r = b.row; r <= std::min(b.row2, g->maxRows()); ++r)
        recompute(grid, r);
}

void F_仕上数量::keyDown(int grid, int key, Qt::KeyboardModifiers mods, bool *handled) {
    Spread *s = ss[size_t(grid)];
    const int col = s->activeCol(), row = s->activeRow();
    const bool part = grid < 2;
    if (isEnterKey(key)) {
        *handled = true;
        const bool shift = mods & Qt::ShiftModifier;
        G().KeyState[16] = shift ? 0x80 : 0;
        // In a part grid, Enter runs through columns 1 to 3 and on to the next row: from column 3
        // of row 4 to column 1 of row 5. Shift goes the same way back. At the first and last cell
        // the cursor stays put.
        if (part) {
            if (!shift) {
                if (col < 3)
                    s->setActiveCell(col + 1, row);
                else if (row < s->maxRows())
                    s->setActiveCell(1, row + 1);
            } else if (col > 1) {
                s->setActiveCell(col - 1, row);
            } else if (row > 1) {
                s->setActiveCell(3, row - 1);
            }
        } else if (!shift) {
            // The fittings path is quantity 1, count 1, then quantities 2 to 5, where it stops.
            // With Shift it runs backwards, so from quantity 2 the cursor goes to the count and
            // then to quantity 1, never onto a grey cell.
            if (col == 2 && row == 1)
                s->setActiveCell(3, 1);
            else if (row < FittingRows)
                s->setActiveCell(2, row + 1);
        } else if (row == 1) {
            if (col == 3)
                s->setActiveCell(2, 1);
        } else if (col == 2 && row == 2) {
            s->setActiveCell(3, 1);
        } else {
            s->setActiveCell(2, row - 1);
        }
        return;
    }
    // Delete inside an open cell editor is left to the editor. Otherwise the key is taken even
    // where nothing may be cleared, so ratios, names and grey cells are not emptied.
    if (key == Qt::Key_Delete && !s->isEditing()) {
        *handled = true;
        const bool clears = part ? (col >= 1 && col <= 3) : (col == 2 || (col == 3 && row == 1));
        if (clears) {
            editMenu->clear();
            recomputeSelection();
        }
        return;
    }
    // a part code takes no sign and no decimal point
    if (part && col == 1 && (key == Qt::Key_Minus || key == Qt::Key_Period))
        *handled = true;
}
