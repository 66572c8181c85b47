/*
 * Runs the entry dialog for quantity rows, with one spreadsheet per tab as the Design describes
 * it. The constructor builds the sheets without data; init() then reads the lists and the stored
 * rows into them. A hidden mark in the last column ties each sheet row to its stored row while the
 * user edits. Leaving through back() collects the sheets again, checks the numbers and hands them
 * to Entry_Save together with the data kept from the load.
 */
#include "quantities/QuantityEntryWindow.h"
#include "core/SheetKeys.h"
#include "core/AppState.h"
#include "core/FormParts.h"
#include "core/ProgressWindow.h"
#include "core/RecordSheets.h"
#include "platform/WaitCursor.h"
#include "core/M_DB_Open.h"
#include "core/SheetEditMenu.h"
#include "platform/InputBoxes.h"
#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/QrtError.h"
#include "platform/WindowFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>

namespace {
// The hidden last column: the stored row a sheet row was loaded from, or
// "G" for a gap in the stored numbering. Locked, so that cut and paste pass
// it by and it moves only with its row.
const QString GapMark = QStringLiteral("G");
// A save of fewer rows is over in a blink: no 処理中 window for it.
constexpr size_t ProgressRows = 10000;
}  // namespace

QuantityEntryWindow::QuantityEntryWindow(Design design, QWidget *parent) : QDialog(parent), m_design(std::move(design)) {
    setObjectName(m_design.formName);
    setWindowTitle(m_design.caption);
    setWindowFrame(this, {.closeBox = false});
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_design.background);
    setPalette(pal);

    auto *v = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    v->setMenuBar(bar);
    QAction *backAction = bar->addAction(QStringLiteral("　戻る(&B)"));
    backAction->setObjectName(m_design.backName);
    connect(backAction, &QAction::triggered, this, &QuantityEntryWindow::back);

    auto *top = new QHBoxLayout;
    Text1 = new QLineEdit(m_design.title, this);
    Text1->setObjectName(QStringLiteral("Text1"));
    lockBox(Text1);
    Text1->setFixedWidth(Text1->fontMetrics().horizontalAdvance(m_design.title) + 16);
    top->addWidget(Text1);
    top->addSpacing(20);
    addProjectBoxes(this, top, &T_001, &T_002);
    v->addLayout(top);

    tabs = new QTabWidget(this);
    tabs->setObjectName(m_design.tabName);
    v->addWidget(tabs, 1);
    for (size_t t = 0; t < m_design.sheets.size(); ++t) {
        const Sheet &def = m_design.sheets[t];
        auto *s = new Spread(tabs);
        s->setObjectName(QStringLiteral("Spread_A%1").arg(m_design.firstSheetIndex + int(t)));
        std::vector<Spread::ColumnDef> cols = def.columns;
        cols.push_back({QString(), 0, {}, true, true});
        s->setSheetLayout(cols, 1000);
        tabs->addTab(s, def.caption);
        m_sheets.push_back(s);
        const int last = def.lastWalkCol;
        onEnter(s, [this, s, last](bool shift) { enterWalk(s, last, shift); });
    }
    // Connected after the tabs were added, since adding the first one already emits
    // currentChanged. The index is -1 when no tab is current.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i < 0)
            return;
        Spread *s = sheet(i);
        s->setActiveCell(1, 1);
        s->setFocus();
    });

    EditMenuDef menuDef;
    menuDef.items = EditMenuDef::referenceItems();
    menuDef.target = [this] { return currentSheet(); };
    // Refuses to clear the mark column: a row without its mark would be saved as a new one and
    // lose the stored values the sheet does not show.
    menuDef.mayClear = [this](Spread *s, int col, int) {
        for (size_t t = 0; t < m_sheets.size(); ++t)
            if (m_sheets[t] == s)
                return col != idCol(int(t));
        return true;
    };
    editMenu = new SheetEditMenu(this, bar, menuDef);
    for (Spread *s : m_sheets)
        editMenu->attach(s);

    resize(1033, 733);
}

Spread *QuantityEntryWindow::currentSheet() const {
    const int i = tabs->currentIndex();
    return i < 0 ? nullptr : m_sheets[size_t(i)];
}

// The order matters: the project number box must be filled before the lists are read by it, and
// Load_Data needs m_lists to turn codes into names. A QrtError is shown and leaves m_loadedOk
// false.
void QuantityEntryWindow::init() {
    showProjectOfState(T_001, T_002);
    try {
        WaitCursor wait;
        m_lists = Set_Combo(T_001->text());
        Load_Data();
    } catch (const QrtError &e) {
        MsgBox::error(e);
        m_loadedOk = false;
        return;
    }
    centerOnScreen(this);
    sheet(0)->setActiveCell(1, 1);
    sheet(0)->setFocus();
}

void QuantityEntryWindow::setListColumn(int tab, int col, const QStringList &items, Qt::Alignment align) {
    Spread::CellType t;
    t.kind = Spread::Kind::Combo;
    t.items = items;
    t.align = align | Qt::AlignVCenter;
    sheet(tab)->setColumnType(col, t);
}

void QuantityEntryWindow::Load_Data() {
    m_loaded = Entry_Load(dbData(), m_design.entry, m_lists, T_001->text());
    for (size_t t = 0; t < m_sheets.size(); ++t) {
        Spread *s = m_sheets[t];
        const std::vector<EntryRow> &rows = m_loaded.tabs[t];
        // the sheet's texts made at once, row after row
        const size_t cols = size_t(s->maxCols()), id = size_t(idCol(int(t)));
        // One flat buffer, row after row, with at least the 1000 rows of the sheet layout. With 5
        // columns, the third row starts at index 10 and its mark in column 5 lands at 14.
        std::vector<QString> texts(cols * std::max<size_t>(1000, rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) {
            QString *row = texts.data() + r * cols;
            // The limit keeps a row with more texts than columns from running into the next row of
            // the buffer.
            const size_t n = std::min(size_t(rows[r].texts.size()), cols);
            for (size_t c = 0; c < n; ++c)
                row[c] = rows[r].texts.at(qsizetype(c));
            row[id - 1] = rows[r].gap ? GapMark : rows[r].stored >= 0 ? QString::number(rows[r].stored) : QString();
        }
        s->setAllTexts(std::move(texts));
    }
}

std::vector<std::vector<EntryRow>> QuantityEntryWindow::sheetRows() const {
    std::vector<std::vector<EntryRow>> out(m_sheets.size());
    for (size_t t = 0; t < m_sheets.size(); ++t) {
        const Spread *s = m_sheets[t];
        const int id = idCol(int(t)), last = s->dataRowCount();
        out[t].resize(size_t(last));
        for (int r = 1; r <= last; ++r) {
            EntryRow &row = out[t][size_t(r - 1)];
            for (int c = 1; c < id; ++c)
                row.texts << s->text(c, r);
            const QString mark = s->text(id, r);
            row.gap = mark == GapMark;
            bool ok = false;
            // "12" gives stored row 12; "G" and an empty mark do not parse and give -1, so both
            // count as having no stored row.
            const int stored = mark.toInt(&ok);
            row.stored = ok ? stored : -1;
        }
    }
    return out;
}

// Returns true once Entry_Save has finished without a QrtError. Numbers are checked first, so a
// bad cell is reported before the database is touched. The marks in rows are indexes into
// m_loaded, which must still be the data that filled the sheets.
bool QuantityEntryWindow::Save_Data() {
    const std::vector<std::vector<EntryRow>> rows = sheetRows();
    QStringList captions;
    for (const Sheet &s : m_design.sheets)
        captions << s.caption;
    const QString wrong = Entry_CheckNumbers(m_design.entry, rows, captions);
    if (!wrong.isEmpty()) {
        MsgBox::show(wrong, MsgBox::Icon::Critical);
        return false;
    }
    size_t count = 0;
    for (const std::vector<EntryRow> &tab : rows)
        count += tab.size();
    try {
        // gone before a failure is shown
        std::optional<ProgressWindow> progress;
        if (count >= ProgressRows)
            progress.emplace(this, QStringLiteral("保存中"));
        Entry_Save(dbData(), m_design.entry, m_lists, T_001->text(), RecordSheets::visitKojiMeisyo(), m_loaded, rows);
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return false;
    }
    return true;
}

void QuantityEntryWindow::back() {
    bool saved = false;
    {
        // The block ends the wait cursor before leaveUnsaved() asks its question.
        WaitCursor wait;
        saved = Save_Data();
    }
    // a save that failed (a full disk, a server gone) keeps the window,
    // unless the user chooses to leave without saving; Enter keeps the edits
    if (!saved && !leaveUnsaved())
        return;
    afterBack();
    accept();
}

// QDialog calls this on Escape; doing nothing keeps that key from closing the window and dropping
// the edits.
void QuantityEntryWindow::reject() {}

void QuantityEntryWindow::closeEvent(QCloseEvent *e) {
    // The window asks for no close box; a window manager that shows one all
    // the same gets 戻る from it. Closing from the program (its end) goes on.
    if (e->spontaneous()) {
        // Ignored first, because back() closes the window itself through accept(), and does so
        // only after a save or the user's choice to leave.
        e->ignore();
        back();
        return;
    }
    QDialog::closeEvent(e);
}

// Enter goes right up to lastCol and then to the next row; Shift reverses it. With lastCol 4,
// Enter in column 4 of row 7 leads to column 1 of row 8, and Shift leads back. At the first cell
// and at the end of the last row the cursor stays.
void QuantityEntryWindow::enterWalk(Spread *s, int lastCol, bool shift) {
    const int col = s->activeCol(), row = s->activeRow();
    if (shift) {
        if (col > 1)
            s->setActiveCell(col - 1, row);
        else if (row > 1)
            s->setActiveCell(lastCol, row - 1);
    } else if (col < lastCol) {
        s->setActiveCell(col + 1, row);
    } else if (row < s->maxRows()) {
        s->setActiveCell(1, row + 1);
    }
}
