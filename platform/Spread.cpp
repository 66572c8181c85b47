#include "platform/Spread.h"
#include "platform/ButtonKeys.h"
#include "platform/InputBoxes.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <memory>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- model

SpreadModel::SpreadModel(QObject *parent) : QAbstractTableModel(parent) {}

int SpreadModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows; }
int SpreadModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(cols.size()); }

bool SpreadModel::locked(int c, int r) const {
    const quint8 s = lockState[size_t(r) * cols.size() + size_t(c)];
    return s == 0 ? cols[size_t(c)].locked : s == 1;
}

const Spread::CellType &SpreadModel::typeOf(int c, int r) const {
    if (!cellTypes.isEmpty()) {
        const auto it = cellTypes.constFind(key(c, r));
        if (it != cellTypes.constEnd())
            return *it;
    }
    return cols[size_t(c)].type;
}

QString SpreadModel::display(int c, int r) const {
    const QString &s = at(c, r);
    const Spread::CellType &t = typeOf(c, r);
    if (t.kind != Spread::Kind::Number || s.isEmpty())
        return t.kind == Spread::Kind::Check ? QString() : s;
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok ? NumberText::format(v, t.decimals, t.separator) : s;
}

QVariant SpreadModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    const int c = index.column(), r = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return display(c, r);
    case Qt::EditRole:
        return at(c, r);
    case Qt::CheckStateRole:
        if (typeOf(c, r).kind == Spread::Kind::Check)
            return at(c, r) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: {
        const Spread::CellType &t = typeOf(c, r);
        if (t.kind == Spread::Kind::Number && t.align == (Qt::AlignLeft | Qt::AlignVCenter))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(t.align);
    }
    case Qt::BackgroundRole: {
        const auto it = back.constFind(key(c, r));
        return it == back.constEnd() ? QVariant() : QVariant(*it);
    }
    case Qt::ForegroundRole: {
        const auto it = fore.constFind(key(c, r));
        return it == fore.constEnd() ? QVariant() : QVariant(*it);
    }
    case Qt::FontRole: {
        if (!bold.contains(key(c, r)))
            return {};
        QFont f;   // only the weight: the rest is the view's
        f.setBold(true);
        return f;
    }
    default:
        return {};
    }
}

bool SpreadModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid())
        return false;
    const int c = index.column(), r = index.row();
    QString v;
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    else if (role == Qt::EditRole)
        v = value.toString();
    else
        return false;
    if (at(c, r) == v)
        return true;
    at(c, r) = v;
    emit dataChanged(index, index);
    if (auto *s = qobject_cast<Spread *>(QObject::parent()))
        emit s->changed(c + 1, r + 1);
    return true;
}

Qt::ItemFlags SpreadModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int c = index.column(), r = index.row();
    if (!locked(c, r)) {
        if (typeOf(c, r).kind == Spread::Kind::Check)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant SpreadModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Horizontal)
        return section < int(cols.size()) ? cols[size_t(section)].caption : QString();
    const auto it = rowCaptions.constFind(section);
    return it == rowCaptions.constEnd() ? QVariant(section + 1) : QVariant(*it);
}

void SpreadModel::notifyAll() {
    if (rows > 0 && !cols.empty())
        emit dataChanged(index(0, 0), index(rows - 1, int(cols.size()) - 1));
}

void SpreadModel::resize(int newCols, int newRows) {
    newCols = std::max(newCols, 0);
    newRows = std::max(newRows, 0);
    if (newCols == int(cols.size()) && newRows == rows)
        return;
    // rows only: grow or shrink at the end, so the active cell and the
    // selection survive
    if (newCols == int(cols.size()) && !cols.empty()) {
        if (newRows > rows)
            insertRowsAt(rows, newRows - rows);
        else
            removeRowsAt(newRows, rows - newRows);
        return;
    }
    beginResetModel();
    std::vector<QString> nc(size_t(newCols) * size_t(newRows));
    std::vector<quint8> nl(nc.size(), 0);
    const int keepC = std::min(newCols, int(cols.size())), keepR = std::min(newRows, rows);
    for (int r = 0; r < keepR; ++r)
        for (int c = 0; c < keepC; ++c) {
            nc[size_t(r) * size_t(newCols) + size_t(c)] = std::move(at(c, r));
            nl[size_t(r) * size_t(newCols) + size_t(c)] = lockState[size_t(r) * cols.size() + size_t(c)];
        }
    cols.resize(size_t(newCols));
    rows = newRows;
    cells = std::move(nc);
    lockState = std::move(nl);
    endResetModel();
}

void SpreadModel::replaceTexts(std::vector<QString> texts) {
    const size_t nc = cols.size();
    if (nc == 0)
        return;
    const int newRows = int(texts.size() / nc);
    texts.resize(size_t(newRows) * nc);
    // the rows come and go at the end, as resize() does, without first
    // making empty cells that the new texts replace
    const bool more = newRows > rows, fewer = newRows < rows;
    if (more)
        beginInsertRows({}, rows, newRows - 1);
    else if (fewer)
        beginRemoveRows({}, newRows, rows - 1);
    cells.swap(texts);
    lockState.resize(cells.size(), 0);
    rows = newRows;
    if (more)
        endInsertRows();
    else if (fewer)
        endRemoveRows();
    // freeing a long list's old texts takes longer than showing the new
    // ones: they are let go on a worker thread (nothing else holds them
    // but shared copies, whose counts are atomic)
    if (texts.size() >= 10000) {
        auto old = std::make_shared<std::vector<QString>>(std::move(texts));
        QThreadPool::globalInstance()->start([old] { old->clear(); });
    }
}

void SpreadModel::insertRowsAt(int r0, int count) {
    const size_t nc = cols.size();
    beginInsertRows({}, r0, r0 + count - 1);
    cells.insert(cells.begin() + qsizetype(size_t(r0) * nc), size_t(count) * nc, QString());
    lockState.insert(lockState.begin() + qsizetype(size_t(r0) * nc), size_t(count) * nc, 0);
    rows += count;
    endInsertRows();
}

void SpreadModel::removeRowsAt(int r0, int count) {
    const size_t nc = cols.size();
    beginRemoveRows({}, r0, r0 + count - 1);
    auto first = cells.begin() + qsizetype(size_t(r0) * nc);
    cells.erase(first, first + qsizetype(size_t(count) * nc));
    auto lfirst = lockState.begin() + qsizetype(size_t(r0) * nc);
    lockState.erase(lfirst, lfirst + qsizetype(size_t(count) * nc));
    rows -= count;
    endRemoveRows();
}

// ---------------------------------------------------------------- delegate

namespace {
QRegularExpression codePattern(const Spread::CellType &t) {
    return QRegularExpression(QStringLiteral("^%1*$").arg(t.chars));
}
}  // namespace

class SpreadDelegate : public QStyledItemDelegate {
public:
    explicit SpreadDelegate(Spread *s) : QStyledItemDelegate(s), m_spread(s) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override {
        const Spread::CellType &t = m_spread->sheetModel()->typeOf(idx.column(), idx.row());
        QWidget *w = nullptr;
        if (t.kind == Spread::Kind::Combo) {
            auto *cb = new QComboBox(parent);
            cb->addItems(t.items);
            cb->setEditable(t.editable);
            cb->setInsertPolicy(QComboBox::NoInsert);
            w = cb;
        } else {
            auto *le = new QLineEdit(parent);
            if (t.kind == Spread::Kind::Text && t.maxLength > 0)
                le->setMaxLength(t.maxLength);
            if (t.kind == Spread::Kind::Text && !t.chars.isEmpty()) {
                HalfWidth::noComposition(le);
                le->setValidator(new HalfWidthValidator(codePattern(t), le));
            }
            if (t.kind == Spread::Kind::Number) {
                // no composition; every text the pattern lets in can be left
                // with Enter or Tab, an empty one included. The pattern takes
                // every sign, point and digit: a key dropped here would change
                // the number typed; the commit rounds it or refuses it.
                HalfWidth::noComposition(le, Qt::ImhFormattedNumbersOnly);
                le->setValidator(new HalfWidthValidator(NumberText::typedPattern(), le));
                le->setAlignment(Qt::AlignRight);
            }
            w = le;
        }
        Q_UNUSED(opt);
        emit m_spread->editMode(idx.column() + 1, idx.row() + 1, true);
        return w;
    }
    void setEditorData(QWidget *editor, const QModelIndex &idx) const override {
        const QString v = idx.data(Qt::EditRole).toString();
        if (auto *cb = qobject_cast<QComboBox *>(editor)) {
            cb->setCurrentIndex(cb->findText(v));
            if (cb->isEditable())
                cb->setEditText(v);
        }
        else if (auto *le = qobject_cast<QLineEdit *>(editor))
            le->setText(v);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &idx) const override {
        QString v;
        if (auto *cb = qobject_cast<QComboBox *>(editor))
            v = cb->currentText();
        else if (auto *le = qobject_cast<QLineEdit *>(editor))
            v = le->text();
        // what the sheet's change handlers read meanwhile is this commit's result
        const QScopedValueRollback<bool> committing(m_spread->m_committing, true);
        const Spread::CellType &t = m_spread->sheetModel()->typeOf(idx.column(), idx.row());
        if (!Spread::holds(t, v)) {
            NumberText::sayUnreadable(m_spread);
            return;
        }
        model->setData(idx, Spread::fitToType(t, v), Qt::EditRole);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override {
        QStyledItemDelegate::paint(p, opt, idx);
        const SpreadModel *m = m_spread->sheetModel();
        const quint64 k = SpreadModel::key(idx.column(), idx.row());
        auto rule = [&](const QHash<quint64, QColor> &lines, QPoint from, QPoint to) {
            const auto it = lines.constFind(k);
            if (it == lines.constEnd())
                return;
            p->save();
            p->setPen(QPen(*it, 1));
            p->drawLine(from, to);
            p->restore();
        };
        rule(m->rightBorder, opt.rect.topRight(), opt.rect.bottomRight());
        rule(m->bottomBorder, opt.rect.bottomLeft(), opt.rect.bottomRight());
    }
    void destroyEditor(QWidget *editor, const QModelIndex &idx) const override {
        QStyledItemDelegate::destroyEditor(editor, idx);
        emit m_spread->editMode(idx.column() + 1, idx.row() + 1, false);
    }

protected:
    // Enter ends the edit at once, then acts on the grid (its Enter walk).
    // The base class would commit and close later, from the event loop; by
    // then the walk has left the cell and closed the editor, and the late
    // close names an editor the view no longer holds.
    bool eventFilter(QObject *o, QEvent *e) override {
        auto *editor = qobject_cast<QWidget *>(o);
        if (!editor || e->type() != QEvent::KeyPress)
            return QStyledItemDelegate::eventFilter(o, e);
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (!enter && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab)
            return QStyledItemDelegate::eventFilter(o, e);
        if (refused(editor)) {
            // and on as the key goes
            m_spread->keyPressEvent(k);
            return true;
        }
        if (!enter)
            return QStyledItemDelegate::eventFilter(o, e);
        emit commitData(editor);
        emit closeEditor(editor, NoHint);
        m_spread->keyPressEvent(k);
        return true;
    }

private:
    // A typed text that the cell does not hold, left by a key: the cell
    // keeps its old value, its editor closes, and the user is told at once,
    // before the sheet's own work on the move and before a later key can
    // land anywhere.
    bool refused(QWidget *editor) {
        auto *le = qobject_cast<QLineEdit *>(editor);
        const QModelIndex idx = m_spread->currentIndex();
        if (!le || !idx.isValid() || m_spread->indexWidget(idx) != editor)
            return false;
        const Spread::CellType &t = m_spread->sheetModel()->typeOf(idx.column(), idx.row());
        const QString typed = le->text();
        if (Spread::holds(t, typed))
            return false;
        le->setText(idx.data(Qt::EditRole).toString());
        emit closeEditor(editor, NoHint);
        if (Spread::readable(t, typed))
            NumberText::sayOutOfRange(t.min, t.max, t.decimals);
        else
            NumberText::sayUnreadableNow();
        return true;
    }

    Spread *m_spread;
};

// ---------------------------------------------------------------- view

Spread::Spread(QWidget *parent) : QTableView(parent), m_model(new SpreadModel(this)) {
    setModel(m_model);
    setItemDelegate(new SpreadDelegate(this));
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
    connect(verticalHeader(), &QHeaderView::sectionEntered, this, [this] { m_selKind = SelKind::Rows; });
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this] { m_selKind = SelKind::Cols; });
    connect(horizontalHeader(), &QHeaderView::sectionEntered, this, [this] { m_selKind = SelKind::Cols; });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int r) {
        emit cellClicked(0, r + 1);
        const Block b = selectedBlock();
        emit blockSelected(-1, b.row, -1, b.row2);
    });
}

void Spread::setSheetLayout(const std::vector<ColumnDef> &cols, int rows) {
    m_model->resize(int(cols.size()), rows);
    for (size_t i = 0; i < cols.size(); ++i) {
        const int c = int(i) + 1;
        m_model->cols[i].caption = cols[i].caption;
        m_model->cols[i].type = cols[i].type;
        m_model->cols[i].locked = cols[i].locked;
        setColumnWidthChars(c, cols[i].width);
        setColumnHidden(int(i), cols[i].hidden);
    }
    emit m_model->headerDataChanged(Qt::Horizontal, 0, int(cols.size()) - 1);
}

int Spread::maxCols() const { return int(m_model->cols.size()); }
int Spread::maxRows() const { return m_model->rows; }
void Spread::setMaxCols(int n) { m_model->resize(n, m_model->rows); }
void Spread::setMaxRows(int n) { m_model->resize(int(m_model->cols.size()), n); }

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
    const int n = std::min(int(texts.size()), maxCols() - fromCol + 1);
    for (int i = 0; i < n; ++i)
        m_model->at(fromCol - 1 + i, row - 1) = texts.at(i);
    if (m_redraw && n > 0)
        emit m_model->dataChanged(m_model->index(row - 1, fromCol - 1), m_model->index(row - 1, fromCol - 2 + n));
}

void Spread::setAllTexts(std::vector<QString> texts) {
    m_model->replaceTexts(std::move(texts));
    if (m_redraw)
        m_model->notifyAll();
}

QString Spread::columnCaption(int col) const {
    return (col < 1 || col > maxCols()) ? QString() : m_model->cols[size_t(col - 1)].caption;
}

void Spread::setColumnWidthChars(int col, double chars) {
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
    m_model->lockState[size_t(row - 1) * m_model->cols.size() + size_t(col - 1)] = locked ? 1 : 2;
}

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

void Spread::setActiveCell(int col, int row) {
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows())
        return;
    setCurrentIndex(m_model->index(row - 1, col - 1));
}

Spread::Block Spread::selectedBlock() const {
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    if (sel.isEmpty())
        return {activeCol(), activeRow(), activeCol(), activeRow()};
    Block b{INT_MAX, INT_MAX, 0, 0};
    for (const QModelIndex &i : sel) {
        b.col = std::min(b.col, i.column() + 1);
        b.row = std::min(b.row, i.row() + 1);
        b.col2 = std::max(b.col2, i.column() + 1);
        b.row2 = std::max(b.row2, i.row() + 1);
    }
    return b;
}

void Spread::setSelectedBlock(int col, int row, int col2, int row2) {
    if (row < 1 || row2 < row)
        return;
    // re-selecting the same extent keeps whole rows whole
    const bool wasRows = m_selKind == SelKind::Rows || m_selKind == SelKind::All;
    const bool rows = col < 1 || (col == 1 && col2 >= maxCols() && wasRows);
    const bool all = rows && row == 1 && row2 >= maxRows() && m_selKind == SelKind::All;
    const bool cols = !rows && row == 1 && row2 >= maxRows() && m_selKind == SelKind::Cols;
    if (col < 1) {
        col = 1;
        col2 = maxCols();
    }
    const QItemSelection s(m_model->index(row - 1, col - 1), m_model->index(row2 - 1, col2 - 1));
    selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
    m_selKind = all ? SelKind::All : rows ? SelKind::Rows : cols ? SelKind::Cols : SelKind::Cells;
}

void Spread::selectAll() {
    QTableView::selectAll();
    m_selKind = SelKind::All;
}

// ---------------------------------------------------------------- selection

namespace {
// Cells in the selection; ranges of a contiguous selection do not overlap.
qsizetype selectedCount(const QItemSelectionModel *sm) {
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
    return (m_selKind == SelKind::Rows || m_selKind == SelKind::All) && selectionModel()->hasSelection();
}

bool Spread::colsSelected() const {
    return (m_selKind == SelKind::Cols || m_selKind == SelKind::All) && selectionModel()->hasSelection();
}

bool Spread::allSelected() const { return m_selKind == SelKind::All && selectionModel()->hasSelection(); }

bool Spread::activeRowWhole() const { return rowsSelected() && isRowSelected(activeRow()); }

bool Spread::activeCellInside() const {
    const QModelIndex cur = currentIndex();
    return cur.isValid() && selectionModel()->isSelected(cur) && !loneActiveCell(selectionModel());
}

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
        m_selKind = SelKind::Cols;
        setSelectedBlock(col, 1, col2, maxRows());
    }
}

void Spread::setActiveCellOnly(int col, int row) {
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows())
        return;
    m_keepSelKind = true;
    selectionModel()->setCurrentIndex(m_model->index(row - 1, col - 1), QItemSelectionModel::NoUpdate);
    m_keepSelKind = false;
}

bool Spread::isEditing() const { return state() == QAbstractItemView::EditingState; }

void Spread::commitEdit() {
    if (m_committing || state() != EditingState)
        return;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return;
    const QScopedValueRollback<bool> committing(m_committing, true);
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

Spread *Spread::holding(const QObject *w) {
    // by parents, not by windows: a combo cell's list is a window of its own
    for (const QObject *o = w; o; o = o->parent())
        if (auto *s = qobject_cast<const Spread *>(o))
            return const_cast<Spread *>(s);
    return nullptr;
}

namespace {
// Commits the word being composed and then the open cell editor before the
// user's command runs: a menu opening, an accelerator or shortcut (a
// button's Alt+key too), a click on anything outside the grid (tool buttons
// and menu bars take no focus, so the editor would never hear of it), a
// window closing. Commands then read the sheet as the screen shows it.
class OpenEditCommit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        switch (e->type()) {
        case QEvent::Shortcut:
            Composition::commit();
            commitFocused([](Spread *) { return true; });
            break;
        case QEvent::Show:
            if (qobject_cast<QMenu *>(o)) {
                Composition::commit();
                commitFocused([](Spread *) { return true; });
            }
            break;
        case QEvent::MouseButtonPress:
            if (o->isWidgetType()) {
                // the box being typed in places its cursor by itself
                QWidget *focus = QApplication::focusWidget();
                if (focus && o != focus && !focus->isAncestorOf(static_cast<QWidget *>(o)))
                    Composition::commit();
                // a click inside the grid moves or keeps the edit by itself
                commitFocused([o](Spread *s) { return Spread::holding(o) != s; });
            }
            break;
        case QEvent::Close:
            if (o->isWidgetType()) {
                QWidget *focus = QApplication::focusWidget();
                if (focus && focus->window() == o)
                    Composition::commit();
                commitFocused([o](Spread *s) { return s->window() == o; });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The grid whose editor holds the focus, when `concerns` it.
    template <class F>
    static void commitFocused(F concerns) {
        Spread *s = Spread::holding(QApplication::focusWidget());
        if (s && s->isEditing() && concerns(s))
            s->commitEdit();
    }
};
}  // namespace

static void installOpenEditCommit() { installAppFilter<OpenEditCommit>("OpenEditCommit"); }

Q_COREAPP_STARTUP_FUNCTION(installOpenEditCommit)

// ---------------------------------------------------------------- clipboard

QString Spread::toClipboardText(const QList<QStringList> &rows) {
    QString out;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += QLatin1Char('\t');
            const QString &cell = row.at(i);
            // as spreadsheet programs do: quote a cell that would break the layout
            if (cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('\n')) ||
                cell.contains(QLatin1Char('\r')) || cell.startsWith(QLatin1Char('"'))) {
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
            QString q;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == QLatin1Char('"')) {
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
            if (closed && endsField(j)) {
                cell = q;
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
            if (ch == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            cell += ch;
        }
        ++i;
    }
    if (!cellStart || !cell.isEmpty() || !row.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

QString Spread::blockText(int col, int row, int col2, int row2) const {
    const_cast<Spread *>(this)->commitEdit();
    col = std::max(col, 1);
    row = std::max(row, 1);
    col2 = std::min(col2, maxCols());
    row2 = std::min(row2, maxRows());
    QList<QStringList> rows;
    for (int r = row; r <= row2; ++r) {
        QStringList line;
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

bool Spread::readable(const CellType &t, const QString &text) {
    if (t.kind == Kind::Text && !t.chars.isEmpty())
        return codePattern(t).match(HalfWidth::fold(text)).hasMatch();
    return t.kind != Kind::Number || text.trimmed().isEmpty() || NumberText::parse(text, nullptr);
}

bool Spread::holds(const CellType &t, const QString &text) {
    if (!readable(t, text))
        return false;
    double d = 0;
    if (t.kind != Kind::Number || !NumberText::parse(text, &d))
        return true;
    // outside the range the cell would have to store another number
    const double scale = std::pow(10.0, t.decimals);
    d = std::round(d * scale) / scale;
    return d >= t.min && d <= t.max;
}

QString Spread::fitToType(const CellType &t, const QString &text) {
    switch (t.kind) {
    case Kind::Number: {
        double d = 0;
        if (!NumberText::parse(text, &d))
            return QString();
        const double scale = std::pow(10.0, t.decimals);
        d = std::round(std::clamp(d, t.min, t.max) * scale) / scale;
        return QString::number(d, 'g', 15);
    }
    case Kind::Check: {
        const QString v = text.trimmed();
        if (v.isEmpty())
            return QString();
        return (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                   ? QStringLiteral("1") : QStringLiteral("0");
    }
    case Kind::Text: {
        const QString v = t.chars.isEmpty() ? text : HalfWidth::fold(text);
        return t.maxLength > 0 ? v.left(t.maxLength) : v;
    }
    case Kind::Combo:
        break;
    }
    return text;
}

Spread::Block Spread::pasteText(int col, int row, const QString &text) {
    const QList<QStringList> rows = parseClipboardText(text);
    Block reached{col, row, col - 1, row - 1};
    if (col < 1 || row < 1)
        return {};
    int unreadable = 0;
    for (qsizetype i = 0; i < rows.size() && row + i <= maxRows(); ++i) {
        const int r = row + int(i);
        const QStringList &line = rows.at(i);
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
            if (isLocked(c, r))
                continue;
            if (readable(cellType(c, r), line.at(j)))
                setText(c, r, fitToType(cellType(c, r), line.at(j)));
            else
                ++unreadable;
        }
    }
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
    for (int r = row; r <= row2; ++r)
        for (int c = col; c <= col2; ++c)
            m_model->at(c - 1, r - 1).clear();
    if (m_redraw && row <= row2 && col <= col2)
        emit m_model->dataChanged(m_model->index(row - 1, col - 1), m_model->index(row2 - 1, col2 - 1));
}

void Spread::clearAll() {
    for (QString &s : m_model->cells)
        s.clear();
    if (m_redraw)
        m_model->notifyAll();
}

void Spread::insertRows(int row, int count) {
    if (count <= 0 || row < 1 || row > maxRows() + 1)
        return;
    m_model->insertRowsAt(row - 1, count);
}

void Spread::deleteRows(int row, int count) {
    if (row < 1 || row > maxRows())
        return;
    count = std::min(count, maxRows() - row + 1);
    if (count > 0)
        m_model->removeRowsAt(row - 1, count);
}

namespace {
// A row's sort key: its text, and in a number column the number read once.
struct SortKey {
    const QString *text;
    double number;
    bool empty;
    int row;   // 0-based
};
SortKey sortKey(const QString &t, bool numeric, int row = 0) {
    return {&t, numeric && !t.isEmpty() ? t.toDouble() : 0, t.isEmpty(), row};
}
// The sort's order: empty keys first, then by number or as texts.
bool sortsBefore(const SortKey &x, const SortKey &y, bool numeric) {
    if (x.empty != y.empty)
        return x.empty;
    if (numeric)
        return x.number < y.number;
    return QString::compare(*x.text, *y.text) < 0;
}
}  // namespace

int Spread::sortedRow(int row, int row2, int keyCol, bool ascending, const QString &key) const {
    if (keyCol < 1 || keyCol > maxCols())
        return row2 + 1;
    const bool numeric = m_model->cols[size_t(keyCol - 1)].type.kind == Kind::Number;
    const SortKey k = sortKey(key, numeric);
    int lo = std::max(row, 1), hi = std::min(row2, maxRows()) + 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const SortKey t = sortKey(m_model->at(keyCol - 1, mid - 1), numeric);
        if (ascending ? sortsBefore(k, t, numeric) : sortsBefore(t, k, numeric))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void Spread::sortRows(int col, int row, int col2, int row2, int keyCol, bool ascending) {
    col = std::max(col, 1);
    row = std::max(row, 1);
    col2 = std::min(col2, maxCols());
    row2 = std::min(row2, maxRows());
    if (row >= row2 || col > col2 || keyCol < col || keyCol > col2)
        return;
    const bool numeric = m_model->cols[size_t(keyCol - 1)].type.kind == Kind::Number;
    // each row's key read once (a number column's texts parsed once), side
    // by side for the comparisons
    std::vector<SortKey> keys(size_t(row2 - row + 1));
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = sortKey(m_model->at(keyCol - 1, row - 1 + int(i)), numeric, row - 1 + int(i));
    std::stable_sort(keys.begin(), keys.end(), [&](const SortKey &a, const SortKey &b) {
        return ascending ? sortsBefore(a, b, numeric) : sortsBefore(b, a, numeric);
    });
    // the texts move into their rows' new places, not copied
    const size_t width = size_t(col2 - col + 1);
    std::vector<QString> moved(keys.size() * width);
    for (size_t i = 0; i < keys.size(); ++i)
        for (int c = col; c <= col2; ++c)
            moved[i * width + size_t(c - col)] = std::move(m_model->at(c - 1, keys[i].row));
    for (size_t i = 0; i < keys.size(); ++i)
        for (int c = col; c <= col2; ++c)
            m_model->at(c - 1, row - 1 + int(i)) = std::move(moved[i * width + size_t(c - col)]);
    if (m_redraw)
        emit m_model->dataChanged(m_model->index(row - 1, col - 1), m_model->index(row2 - 1, col2 - 1));
}

void Spread::setRedraw(bool on) {
    if (m_redraw == on)
        return;
    m_redraw = on;
    setUpdatesEnabled(on);
    if (on)
        m_model->notifyAll();
}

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
    m_selecting = true;
    QTableView::mousePressEvent(e);
    if (i.isValid())
        emit cellClicked(i.column() + 1, i.row() + 1);
}

void Spread::mouseReleaseEvent(QMouseEvent *e) {
    QTableView::mouseReleaseEvent(e);
    if (m_selecting) {
        m_selecting = false;
        emitBlockIfAny();
    }
}

void Spread::emitBlockIfAny() {
    const Block b = selectedBlock();
    if (b.col2 > b.col || b.row2 > b.row)
        emit blockSelected(b.col, b.row, b.col2, b.row2);
}

void Spread::mouseDoubleClickEvent(QMouseEvent *e) {
    const QModelIndex i = indexAt(e->position().toPoint());
    if (i.isValid())
        emit cellDoubleClicked(i.column() + 1, i.row() + 1);
    QTableView::mouseDoubleClickEvent(e);
}

bool Spread::composesIn(const QModelIndex &i) const {
    if (!i.isValid())
        return false;
    const CellType &t = m_model->typeOf(i.column(), i.row());
    return t.kind == Kind::Text && t.chars.isEmpty() && !m_model->locked(i.column(), i.row());
}

QVariant Spread::inputMethodQuery(Qt::InputMethodQuery query) const {
    // the input method is on over text cells only (an open editor answers for itself)
    if (query == Qt::ImEnabled && state() != EditingState)
        return composesIn(currentIndex());
    return QTableView::inputMethodQuery(query);
}

void Spread::inputMethodEvent(QInputMethodEvent *e) {
    if (m_handingWord) {
        // The focus moving to the editor makes the input method commit the
        // word it still holds: the word just handed over, already in the cell.
        e->accept();
        return;
    }
    if (state() == EditingState) {
        QWidget *editor = indexWidget(currentIndex());
        QWidget *target = editor && editor->focusProxy() ? editor->focusProxy() : editor;
        if (target && target->hasFocus()) {
            // A word for the cell being edited that the input method hands
            // to the grid: it is the cell's text, never a search through the
            // rows (which would move the cell and type over another row).
            QCoreApplication::sendEvent(target, e);
            return;
        }
        // The editor that a word's first letters opened: the view hands it
        // the word and the focus once the word is committed.
        QTableView::inputMethodEvent(e);
        if (target && !e->commitString().isEmpty() && indexWidget(currentIndex()) == editor && !target->hasFocus()) {
            const QScopedValueRollback<bool> handing(m_handingWord, true);
            target->setFocus();
        }
        return;
    }
    if (composesIn(currentIndex())) {
        QTableView::inputMethodEvent(e);
        return;
    }
    // no composition over number cells; a commit that still arrives is typed
    if (!e->commitString().isEmpty()) {
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, e->commitString());
        QTableView::keyPressEvent(&typed);
    }
    e->accept();
}

void Spread::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    // a header press sets the kind again right after moving the active cell
    if (!m_keepSelKind)
        m_selKind = SelKind::Cells;
    if (previous.isValid())
        emit leaveCell(previous.column() + 1, previous.row() + 1, current.isValid() ? current.column() + 1 : 0,
                       current.isValid() ? current.row() + 1 : 0);
}
