/*
 * Shows and edits a sheet of texts whose callers count columns and rows from 1, while the model
 * below counts from 0; 0 in a signal stands for a header or for no cell. Writes go straight into
 * the model's cells and are announced by dataChanged unless redraw is off, in which case
 * setRedraw(true) announces them together. text(), dataRowCount() and blockText() commit an open
 * editor before they read. m_selKind remembers whether rows, columns, everything or mere cells
 * were selected, which Qt's selection alone does not tell. Pasting runs from parseClipboardText()
 * through readable() and fitToType() to setText().
 */
#include "platform/Spread.h"
#include "platform/SpreadDelegate.h"
#include "platform/InputBoxes.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <memory>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- view

Spread::Spread(QWidget *parent) : QTableView(parent), m_model(new SpreadModel(this)) {
    setModel(m_model);
    setItemDelegate(makeSpreadDelegate(this));
    // The selection stays one rectangle, so the bounding box taken by selectedBlock() is the
    // selection itself.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(true);
    setWordWrap(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { emit cellClicked(c + 1, 0); });
    // QTableView's own header connections run first: they make the selection
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this] { m_selKind = SelKind::Rows; });
    // A drag over the headers moves from section to section and may move the active cell, which
    // resets the kind to Cells in currentChanged(); so the kind is set again at each section
    // entered.
    connect(verticalHeader(), &QHeaderView::sectionEntered, this, [this] { m_selKind = SelKind::Rows; });
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this] { m_selKind = SelKind::Cols; });
    connect(horizontalHeader(), &QHeaderView::sectionEntered, this, [this] { m_selKind = SelKind::Cols; });
    // A row header click is reported twice: as a click in column 0, then as a block whose columns
    // are -1, meaning whole rows.
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int r) {
        emit cellClicked(0, r + 1);
        const Block b = selectedBlock();
        emit blockSelected(-1, b.row, -1, b.row2);
    });
}

void Spread::setSheetLayout(const std::vector<ColumnDef> &cols, int rows) {
    // Resized first, because the loop writes into m_model->cols by index.
    m_model->resize(int(cols.size()), rows);
    for (size_t i = 0; i < cols.size(); ++i) {
        const int c = int(i) + 1;
        m_model->cols[i].caption = cols[i].caption;
        m_model->cols[i].type = cols[i].type;
        m_model->cols[i].locked = cols[i].locked;
        setColumnWidthChars(c, cols[i].width);
        setColumnHidden(int(i), cols[i].hidden);
    }
    // The captions were written directly into the model, so the header has to be told.
    emit m_model->headerDataChanged(Qt::Horizontal, 0, int(cols.size()) - 1);
}

int Spread::maxCols() const { return int(m_model->cols.size()); }
int Spread::maxRows() const { return m_model->rows; }
void Spread::setMaxCols(int n) { m_model->resize(n, m_model->rows); }
void Spread::setMaxRows(int n) { m_model->resize(int(m_model->cols.size()), n); }

// Scans upward from the last row and stops at the first one holding any text. With texts only in
// rows 1 and 4 of 10 the result is 4, so blank rows in between are counted; an empty sheet gives
// 0. The cells lie row by row: with 5 columns, r = 2 and c = 3 is cell 13.
int Spread::dataRowCount() const {
    const_cast<Spread *>(this)->commitEdit();
    const size_t nc = m_model->cols.size();
    for (int r = m_model->rows - 1; r >= 0; --r)
        for (size_t c = 0; c < nc; ++c)
            if (!m_model->cells[size_t(r) * nc + c].isEmpty())
                return r + 1;
    return 0;
}

QString Spread::text(int col, int row) const {
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows())
        return QString();
    // a reader never sees the cell as it was before what is being typed
    const_cast<Spread *>(this)->commitEdit();
    return m_model->at(col - 1, row - 1);
}

void Spread::setText(int col, int row, const QString &text) {
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows())
        return;
    QString &cell = m_model->at(col - 1, row - 1);
    // An unchanged text raises no signal. The lock is not consulted here: it is up to the caller
    // to test isLocked(), as pasteText() does.
    if (cell == text)
        return;
    cell = text;
    if (m_redraw) {
        const QModelIndex i = m_model->index(row - 1, col - 1);
        emit m_model->dataChanged(i, i);
    }
}

void Spread::setRowTexts(int row, int fromCol, const QStringList &texts) {
    if (row < 1 || row > maxRows())
        return;
    // Texts beyond the last column are dropped: with 6 columns and fromCol 4, five texts give
    // min(5, 3) = 3, and the signal ends at index 4 - 2 + 3 = 5, the sixth column. fromCol has to
    // be 1 or more.
    const int n = std::min(int(texts.size()), maxCols() - fromCol + 1);
    for (int i = 0; i < n; ++i)
        m_model->at(fromCol - 1 + i, row - 1) = texts.at(i);
    if (m_redraw && n > 0)
        emit m_model->dataChanged(m_model->index(row - 1, fromCol - 1), m_model->index(row - 1, fromCol - 2 + n));
}

void Spread::setAllTexts(std::vector<QString> texts) {
    // The whole sheet is handed over by move and announced once, instead of a signal for each
    // cell.
    m_model->replaceTexts(std::move(texts));
    if (m_redraw)
        m_model->notifyAll();
}

QString Spread::columnCaption(int col) const {
    return (col < 1 || col > maxCols()) ? QString() : m_model->cols[size_t(col - 1)].caption;
}

void Spread::setColumnWidthChars(int col, double chars) {
    // Widths follow the current font: 8 characters with a 7 pixel "0" give 8 * 7 * 1.15 + 8 =
    // 72.4, cut to 72.
    const int px = int(chars * fontMetrics().horizontalAdvance(QLatin1Char('0')) * 1.15 + 8);
    setColumnWidth(col - 1, px);
}

void Spread::setColumnType(int col, const CellType &t) {
    if (col >= 1 && col <= maxCols())
        m_model->cols[size_t(col - 1)].type = t;
}

void Spread::setCellType(int col, int row, const CellType &t) { m_model->cellTypes.insert(SpreadModel::key(col - 1, row - 1), t); }

const Spread::CellType &Spread::cellType(int col, int row) const { return m_model->typeOf(col - 1, row - 1); }

void Spread::setColumnLocked(int col, bool locked) {
    if (col >= 1 && col <= maxCols())
        m_model->cols[size_t(col - 1)].locked = locked;
}

void Spread::setLocked(int col, int row, bool locked) {
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows())
        return;
    // Both answers are stored as values, 1 for locked and 2 for unlocked, so an unlocked cell
    // differs from one that was never set.
    m_model->lockState[size_t(row - 1) * m_model->cols.size() + size_t(col - 1)] = locked ? 1 : 2;
}

// A position outside the sheet counts as locked, so a caller that tests this first will not write
// there.
bool Spread::isLocked(int col, int row) const {
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows())
        return true;
    return m_model->locked(col - 1, row - 1);
}

void Spread::setRightBorder(int col, int row, const QColor &c) {
    m_model->rightBorder.insert(SpreadModel::key(col - 1, row - 1), c);
}

void Spread::setBottomBorder(int col, int row, const QColor &c) {
    m_model->bottomBorder.insert(SpreadModel::key(col - 1, row - 1), c);
}

void Spread::setBold(int col, int row, bool bold) {
    if (bold)
        m_model->bold.insert(SpreadModel::key(col - 1, row - 1));
    else
        m_model->bold.remove(SpreadModel::key(col - 1, row - 1));
}

void Spread::setRowCaption(int row, const QString &caption) {
    m_model->rowCaptions.insert(row - 1, caption);
    emit m_model->headerDataChanged(Qt::Vertical, row - 1, row - 1);
}

void Spread::setBackColor(int col, int row, const QColor &c) { m_model->back.insert(SpreadModel::key(col - 1, row - 1), c); }
void Spread::setForeColor(int col, int row, const QColor &c) { m_model->fore.insert(SpreadModel::key(col - 1, row - 1), c); }

int Spread::activeCol() const { return currentIndex().isValid() ? currentIndex().column() + 1 : 0; }
int Spread::activeRow() const { return currentIndex().isValid() ? currentIndex().row() + 1 : 0; }

// Moves the active cell as a user would, so the selection follows it; setActiveCellOnly() leaves
// the selection alone.
void Spread::setActiveCell(int col, int row) {
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows())
        return;
    setCurrentIndex(m_model->index(row - 1, col - 1));
}

// The smallest rectangle around the selected cells. Without a selection it is the active cell as a
// block of one, or all zeros when there is no active cell either.
Spread::Block Spread::selectedBlock() const {
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    if (sel.isEmpty())
        return {activeCol(), activeRow(), activeCol(), activeRow()};
    // The start values are turned inside out so that the first cell sets all four edges.
    Block b{INT_MAX, INT_MAX, 0, 0};
    for (const QModelIndex &i : sel) {
        b.col = std::min(b.col, i.column() + 1);
        b.row = std::min(b.row, i.row() + 1);
        b.col2 = std::max(b.col2, i.column() + 1);
        b.row2 = std::max(b.row2, i.row() + 1);
    }
    return b;
}

// A col below 1 asks for whole rows. In a sheet of 5 columns, (-1, 3, -1, 6) selects columns 1 to
// 5 of rows 3 to 6 as Rows. Passing (1, 3, 5, 6) afterwards keeps Rows, but after a plain cell
// selection the same call gives Cells.
void Spread::setSelectedBlock(int col, int row, int col2, int row2) {
    if (row < 1 || row2 < row)
        return;
    // re-selecting the same extent keeps whole rows whole
    const bool wasRows = m_selKind == SelKind::Rows || m_selKind == SelKind::All;
    // Worked out before col and col2 are replaced below, since a col below 1 is the sign for whole
    // rows.
    const bool rows = col < 1 || (col == 1 && col2 >= maxCols() && wasRows);
    const bool all = rows && row == 1 && row2 >= maxRows() && m_selKind == SelKind::All;
    const bool cols = !rows && row == 1 && row2 >= maxRows() && m_selKind == SelKind::Cols;
    if (col < 1) {
        col = 1;
        col2 = maxCols();
    }
    const QItemSelection s(m_model->index(row - 1, col - 1), m_model->index(row2 - 1, col2 - 1));
    selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
    // All is tested before Rows because it is a case of it: whenever all is true, rows is true as
    // well.
    m_selKind = all ? SelKind::All : rows ? SelKind::Rows : cols ? SelKind::Cols : SelKind::Cells;
}

void Spread::selectAll() {
    // The base call comes first, since a move of the active cell within it would set the kind back
    // to Cells.
    QTableView::selectAll();
    m_selKind = SelKind::All;
}

// ---------------------------------------------------------------- selection

namespace {
// Cells in the selection; ranges of a contiguous selection do not overlap.
qsizetype selectedCount(const QItemSelectionModel *sm) {
    // Adds up the areas of the ranges instead of listing every index, which keeps a whole-sheet
    // selection cheap; a range 3 wide and 2 high counts 6.
    qsizetype n = 0;
    for (const QItemSelectionRange &r : sm->selection())
        n += qsizetype(r.width()) * r.height();
    return n;
}
}

bool Spread::isRowSelected(int row) const {
    return row >= 1 && row <= maxRows() && maxCols() > 0 && selectionModel()->isRowSelected(row - 1, QModelIndex());
}

// A plain click selects the clicked cell alone: the grid treats that as
// no selection at all.
static bool loneActiveCell(const QItemSelectionModel *sm) {
    return selectedCount(sm) == 1 && sm->isSelected(sm->currentIndex());
}

bool Spread::rowsSelected() const {
    // The kind outlives a selection that was cleared, so it counts only while something is
    // selected. All answers yes both here and in colsSelected().
    return (m_selKind == SelKind::Rows || m_selKind == SelKind::All) && selectionModel()->hasSelection();
}

bool Spread::colsSelected() const {
    return (m_selKind == SelKind::Cols || m_selKind == SelKind::All) && selectionModel()->hasSelection();
}

bool Spread::allSelected() const { return m_selKind == SelKind::All && selectionModel()->hasSelection(); }

// Without an active cell activeRow() is 0, which isRowSelected() refuses.
bool Spread::activeRowWhole() const { return rowsSelected() && isRowSelected(activeRow()); }

// True only when the active cell belongs to a real selection; the single cell left by a plain
// click does not count.
bool Spread::activeCellInside() const {
    const QModelIndex cur = currentIndex();
    return cur.isValid() && selectionModel()->isSelected(cur) && !loneActiveCell(selectionModel());
}

// The range is cut to the sheet: rows 0 to 50 of a 20-row sheet become 1 to 20. A range that lies
// wholly outside leaves the selection as it was.
void Spread::selectRows(int row, int row2) {
    row = std::max(row, 1);
    row2 = std::min(row2, maxRows());
    if (row <= row2 && maxCols() > 0)
        setSelectedBlock(-1, row, -1, row2);
}

void Spread::selectCols(int col, int col2) {
    col = std::max(col, 1);
    col2 = std::min(col2, maxCols());
    if (col <= col2 && maxRows() > 0) {
        // Has to be set before the call: setSelectedBlock() keeps Cols for a full-height block
        // only if that is already the kind, and would otherwise mark it Cells.
        m_selKind = SelKind::Cols;
        setSelectedBlock(col, 1, col2, maxRows());
    }
}

void Spread::setActiveCellOnly(int col, int row) {
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows())
        return;
    // setCurrentIndex() calls currentChanged() before it returns, and that would reset the kind to
    // Cells although NoUpdate leaves the selection in place.
    m_keepSelKind = true;
    selectionModel()->setCurrentIndex(m_model->index(row - 1, col - 1), QItemSelectionModel::NoUpdate);
    m_keepSelKind = false;
}

bool Spread::isEditing() const { return state() == QAbstractItemView::EditingState; }

// Writes what is being typed into the model and closes the editor; does nothing when no cell is
// being edited.
void Spread::commitEdit() {
    if (m_committing || state() != EditingState)
        return;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return;
    // The view still counts as editing while commitData() runs, so a listener that reads text()
    // would come back in here; the flag ends that recursion and is restored on every way out.
    const QScopedValueRollback<bool> committing(m_committing, true);
    // The data goes first, because closing the editor alone would drop the typed text. NoHint
    // keeps the view from opening a neighbouring cell.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Finds the sheet that w is or sits in, nearest first; null when there is none or w itself is
// null.
Spread *Spread::holding(const QObject *w) {
    // by parents, not by windows: a combo cell's list is a window of its own
    for (const QObject *o = w; o; o = o->parent())
        if (auto *s = qobject_cast<const Spread *>(o))
            return const_cast<Spread *>(s);
    return nullptr;
}

// ---------------------------------------------------------------- clipboard

QString Spread::toClipboardText(const QList<QStringList> &rows) {
    // Each row ends in CR LF, the last one too; parseClipboardText() does not read that final line
    // end as another row.
    QString out;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += QLatin1Char('\t');
            const QString &cell = row.at(i);
            // as spreadsheet programs do: quote a cell that would break the layout
            if (cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('\n')) ||
                cell.contains(QLatin1Char('\r')) || cell.startsWith(QLatin1Char('"'))) {
                // Quotes inside are doubled and the whole is wrapped: "x" becomes """x""". A quote
                // further in, as in 5"a, needs no wrapping, since the parser looks for an opening
                // quote only at the start of a cell.
                QString q = cell;
                q.replace(QLatin1String("\""), QLatin1String("\"\""));
                out += QLatin1Char('"') + q + QLatin1Char('"');
            } else {
                out += cell;
            }
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

// Splits tab-separated text into rows and cells, undoing the quoting of toClipboardText().
// cellStart is true only before the first character of a cell; cell and row collect what is not
// yet finished. Rows may differ in length, and an empty text gives no rows.
QList<QStringList> Spread::parseClipboardText(const QString &text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool cellStart = true;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto endsField = [&](qsizetype j) {
        return j == n || text[j] == QLatin1Char('\t') || text[j] == QLatin1Char('\r') || text[j] == QLatin1Char('\n');
    };
    while (i < n) {
        const QChar ch = text[i];
        if (cellStart && ch == QLatin1Char('"')) {
            // Reads ahead with j and leaves i in place, so that a quote that turns out to be plain
            // text can be read again as such.
            QString q;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == QLatin1Char('"')) {
                    // A doubled quote is one quote of the content: "a""b" reads as a"b.
                    if (j + 1 < n && text[j + 1] == QLatin1Char('"')) {
                        q += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                q += text[j++];
            }
            // The closing quote must be the end of the cell. "ab"c is not a quoted cell and keeps
            // all its characters, as does a text whose quote is never closed.
            if (closed && endsField(j)) {
                cell = q;
                // i now stands on the separator or at the end, and the next round finishes the
                // cell. cellStart goes false so that a quoted empty cell at the very end still
                // counts as a cell below.
                i = j;
                cellStart = false;
                continue;
            }
            // not a quoted cell: the quote is text
        }
        cellStart = false;
        if (ch == QLatin1Char('\t')) {
            row << cell;
            cell.clear();
            cellStart = true;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            cellStart = true;
            // CR LF is one line end; a lone CR or a lone LF ends a row as well.
            if (ch == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            cell += ch;
        }
        ++i;
    }
    // Picks up a last row without a line end. After "a" and a tab, row is not empty, so a second,
    // empty cell is added; after a final CR LF nothing is pending and no row appears.
    if (!cellStart || !cell.isEmpty() || !row.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

QString Spread::blockText(int col, int row, int col2, int row2) const {
    // The cells are read straight from the model below, so an open editor has to be committed
    // first.
    const_cast<Spread *>(this)->commitEdit();
    col = std::max(col, 1);
    row = std::max(row, 1);
    col2 = std::min(col2, maxCols());
    row2 = std::min(row2, maxRows());
    QList<QStringList> rows;
    for (int r = row; r <= row2; ++r) {
        QStringList line;
        // Hidden columns are left out, and pasteText() passes over them too, so a copied block
        // lands on the columns the user sees.
        for (int c = col; c <= col2; ++c)
            if (!isColumnHidden(c - 1))
                line << m_model->at(c - 1, r - 1);
        rows << line;
    }
    return toClipboardText(rows);
}

void Spread::copyBlock(int col, int row, int col2, int row2) const {
    QGuiApplication::clipboard()->setText(blockText(col, row, col2, row2));
}

// Whether fitToType() can take the text without losing its meaning. A text type with a set of
// permitted characters is matched after folding; a number must parse or be blank; other kinds
// accept whatever they get.
bool Spread::readable(const CellType &t, const QString &text) {
    if (t.kind == Kind::Text && !t.chars.isEmpty())
        return spreadCodePattern(t).match(HalfWidth::fold(text)).hasMatch();
    return t.kind != Kind::Number || text.trimmed().isEmpty() || NumberText::parse(text, nullptr);
}

bool Spread::holds(const CellType &t, const QString &text) {
    if (!readable(t, text))
        return false;
    // A blank number passes here, as readable() let it through and it does not parse: an empty
    // cell is allowed whatever the range.
    double d = 0;
    if (t.kind != Kind::Number || !NumberText::parse(text, &d))
        return true;
    // outside the range the cell would have to store another number
    const double scale = std::pow(10.0, t.decimals);
    // Rounded before the comparison, as the cell would store it: with one decimal and a maximum of
    // 10, 10.04 becomes 10 and fits, while 10.06 becomes 10.1 and does not.
    d = std::round(d * scale) / scale;
    return d >= t.min && d <= t.max;
}

// Turns a text into what a cell of this type stores, changing it where needed; holds() instead
// reports whether a number would stay within the range.
QString Spread::fitToType(const CellType &t, const QString &text) {
    switch (t.kind) {
    case Kind::Number: {
        double d = 0;
        if (!NumberText::parse(text, &d))
            return QString();
        const double scale = std::pow(10.0, t.decimals);
        // With two decimals and a range of 0 to 100, 12.346 becomes 12.35 and 123.456 becomes 100.
        // A text that does not parse, a blank one included, has already given an empty cell.
        d = std::round(std::clamp(d, t.min, t.max) * scale) / scale;
        return QString::number(d, 'g', 15);
    }
    case Kind::Check: {
        const QString v = text.trimmed();
        // Blank stays blank, apart from 0, so an unset check is not turned into a cleared one.
        if (v.isEmpty())
            return QString();
        return (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                   ? QStringLiteral("1") : QStringLiteral("0");
    }
    case Kind::Text: {
        // Folded before it is cut, so maxLength counts the characters that are stored. A maxLength
        // of 0 sets no limit.
        const QString v = t.chars.isEmpty() ? text : HalfWidth::fold(text);
        return t.maxLength > 0 ? v.left(t.maxLength) : v;
    }
    case Kind::Combo:
        break;
    }
    return text;
}

// Writes the parsed cells from (col, row) on and returns the block they reached, cut at the
// sheet's last row and column. Locked and unreadable cells keep their text but still belong to
// that block. A default Block comes back when nothing was reached.
Spread::Block Spread::pasteText(int col, int row, const QString &text) {
    const QList<QStringList> rows = parseClipboardText(text);
    // Starts as an empty block, one short in both directions, so the test at the end can tell
    // whether a cell was reached.
    Block reached{col, row, col - 1, row - 1};
    if (col < 1 || row < 1)
        return {};
    int unreadable = 0;
    for (qsizetype i = 0; i < rows.size() && row + i <= maxRows(); ++i) {
        const int r = row + int(i);
        const QStringList &line = rows.at(i);
        // One before the first column, because the loop steps before it looks. With column 3
        // hidden, two cells pasted at column 2 go to 2 and 4.
        int c = col - 1;
        for (qsizetype j = 0; j < line.size(); ++j) {
            // the cells go to the columns the user sees, as they were copied
            do
                ++c;
            while (c <= maxCols() && isColumnHidden(c - 1));
            if (c > maxCols())
                break;
            reached.col2 = std::max(reached.col2, c);
            reached.row2 = r;
            // The pasted text for a locked cell is dropped, not moved on to the next one, so the
            // columns stay aligned.
            if (isLocked(c, r))
                continue;
            if (readable(cellType(c, r), line.at(j)))
                setText(c, r, fitToType(cellType(c, r), line.at(j)));
            else
                ++unreadable;
        }
    }
    // Told once after the loop, however many cells were refused.
    if (unreadable > 0)
        MsgBox::show(QStringLiteral("数値として読めない値は貼り付けず、元の値のままにしました。"), MsgBox::Icon::Exclamation);
    return reached.row2 >= reached.row ? reached : Block{};
}

Spread::Block Spread::pasteClipboard(int col, int row) {
    return pasteText(col, row, QGuiApplication::clipboard()->text());
}

void Spread::clearRange(int col, int row, int col2, int row2) {
    col = std::max(col, 1);
    row = std::max(row, 1);
    col2 = std::min(col2, maxCols());
    row2 = std::min(row2, maxRows());
    // Locked cells are cleared too, and the loop raises no signals; a single one for the whole
    // range follows.
    for (int r = row; r <= row2; ++r)
        for (int c = col; c <= col2; ++c)
            m_model->at(c - 1, r - 1).clear();
    if (m_redraw && row <= row2 && col <= col2)
        emit m_model->dataChanged(m_model->index(row - 1, col - 1), m_model->index(row2 - 1, col2 - 1));
}

// Empties the texts only; cell types, locks, colours and borders stay as they are.
void Spread::clearAll() {
    for (QString &s : m_model->cells)
        s.clear();
    if (m_redraw)
        m_model->notifyAll();
}

void Spread::insertRows(int row, int count) {
    // One row past the end is allowed and appends: in a sheet of 10 rows, row 11 inserts after the
    // last.
    if (count <= 0 || row < 1 || row > maxRows() + 1)
        return;
    m_model->insertRowsAt(row - 1, count);
}

void Spread::deleteRows(int row, int count) {
    if (row < 1 || row > maxRows())
        return;
    // Cut to the rows that exist: from row 9 of 10, a count of 5 becomes min(5, 2) = 2. A count of
    // 0 or less removes nothing.
    count = std::min(count, maxRows() - row + 1);
    if (count > 0)
        m_model->removeRowsAt(row - 1, count);
}

// Brackets a bulk fill: while off, writes are stored without signals, and switching on announces
// the whole sheet once. Calls are not counted, so a single setRedraw(true) ends any number of
// earlier offs.
void Spread::setRedraw(bool on) {
    if (m_redraw == on)
        return;
    m_redraw = on;
    setUpdatesEnabled(on);
    if (on)
        m_model->notifyAll();
}

// Listeners see the key before the table does and can keep it by setting handled. That flag lives
// on this stack, so they have to be connected directly, not queued.
void Spread::keyPressEvent(QKeyEvent *e) {
    bool handled = false;
    emit keyDown(e->key(), e->modifiers(), &handled);
    if (!handled)
        QTableView::keyPressEvent(e);
}

void Spread::mousePressEvent(QMouseEvent *e) {
    const QModelIndex i = indexAt(e->position().toPoint());
    if (e->button() == Qt::RightButton) {
        // the click leaves the active cell and the selection as they are
        emit rightClicked(i.isValid() ? i.column() + 1 : 0, i.isValid() ? i.row() + 1 : 0,
                          e->globalPosition().toPoint());
        return;
    }
    // Lets the release know that it ends a press that went to the table, and not a right click.
    m_selecting = true;
    QTableView::mousePressEvent(e);
    // Sent after the base call, so a listener already finds the clicked cell active. A click
    // beside the cells is not reported.
    if (i.isValid())
        emit cellClicked(i.column() + 1, i.row() + 1);
}

void Spread::mouseReleaseEvent(QMouseEvent *e) {
    QTableView::mouseReleaseEvent(e);
    if (m_selecting) {
        // Cleared before the signal, so a release that arrives while a listener runs does not
        // report the block again.
        m_selecting = false;
        emitBlockIfAny();
    }
}

void Spread::emitBlockIfAny() {
    const Block b = selectedBlock();
    // A single cell is no block; at least two columns or two rows are needed.
    if (b.col2 > b.col || b.row2 > b.row)
        emit blockSelected(b.col, b.row, b.col2, b.row2);
}

void Spread::mouseDoubleClickEvent(QMouseEvent *e) {
    const QModelIndex i = indexAt(e->position().toPoint());
    // Sent before the base call, which may open the editor, so a listener acts on the cell while
    // that editor is not yet there.
    if (i.isValid())
        emit cellDoubleClicked(i.column() + 1, i.row() + 1);
    QTableView::mouseDoubleClickEvent(e);
}

void Spread::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    // Whether typing is accepted can change from cell to cell, so the input method is made to ask
    // again.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    // a header press sets the kind again right after moving the active cell
    if (!m_keepSelKind)
        m_selKind = SelKind::Cells;
    // Comes last, with the new cell active and the kind settled. The first cell to become active
    // leaves none behind and sends nothing; 0, 0 as the target means that no cell is active now.
    if (previous.isValid())
        emit leaveCell(previous.column() + 1, previous.row() + 1, current.isValid() ? current.column() + 1 : 0,
                       current.isValid() ? current.row() + 1 : 0);
}
