// The cells behind a grid: texts plus per-column and per-cell attributes.
#include "platform/Spread.h"
#include "platform/InputBoxes.h"

#include <QFont>
#include <QThreadPool>
#include <algorithm>

SpreadModel::SpreadModel(QObject *parent) : QAbstractTableModel(parent) {}

int SpreadModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows; }
int SpreadModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(cols.size()); }

// A cell's own lock wins over its column's: 0 leaves it to the column, 1 locks, and other values
// unlock even in a locked column. Cells lie row after row, so with 4 columns the cell in column 2
// of row 3 (both 0-based) is entry 3 * 4 + 2 = 14. No bounds are checked.
bool SpreadModel::locked(int c, int r) const {
    const quint8 s = lockState[size_t(r) * cols.size() + size_t(c)];
    return s == 0 ? cols[size_t(c)].locked : s == 1;
}

// The reference points into the map or the column itself, so it must not be kept across a change
// of types or columns.
const Spread::CellType &SpreadModel::typeOf(int c, int r) const {
    // A grid with no types of its own skips the lookup, which is otherwise made for each cell
    // painted.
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
    // A check cell shows its box through CheckStateRole, so its "0" or "1" must not appear as
    // text. An empty number cell stays blank instead of showing a zero.
    if (t.kind != Spread::Kind::Number || s.isEmpty())
        return t.kind == Spread::Kind::Check ? QString() : s;
    bool ok = false;
    const double v = s.toDouble(&ok);
    // Text that does not read as a number is shown as it was stored, not hidden or turned into 0.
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
        // An invalid value, unlike Unchecked, makes the view draw no box at all.
        return {};
    case Qt::TextAlignmentRole: {
        const Spread::CellType &t = typeOf(c, r);
        // Numbers go to the right when their type says left and vertically centred; another
        // alignment, such as centred, is kept.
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
    // Storing the same text succeeds but sends no signal, so an edit that changes nothing does not
    // reach the listeners of changed().
    if (at(c, r) == v)
        return true;
    at(c, r) = v;
    emit dataChanged(index, index);
    // Listeners count columns and rows from 1, the model from 0: the cell at index (0, 0) is
    // announced as 1, 1.
    if (auto *s = qobject_cast<Spread *>(QObject::parent()))
        emit s->changed(c + 1, r + 1);
    return true;
}

Qt::ItemFlags SpreadModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int c = index.column(), r = index.row();
    // A check cell is toggled and never opened in an editor, hence one flag or the other; a locked
    // cell gets neither but can still be selected.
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
    // Without a row and a column there is no last cell, and index() would give an invalid one.
    if (rows > 0 && !cols.empty())
        emit dataChanged(index(0, 0), index(rows - 1, int(cols.size()) - 1));
}

// A new column count moves nearly every cell in the row-by-row storage, so it rebuilds all of it
// under a model reset; a change of rows alone avoids that. Negative sizes count as 0.
void SpreadModel::resize(int newCols, int newRows) {
    newCols = std::max(newCols, 0);
    newRows = std::max(newRows, 0);
    if (newCols == int(cols.size()) && newRows == rows)
        return;
    // rows only: grow or shrink at the end, so the active cell and the
    // selection survive
    if (newCols == int(cols.size()) && !cols.empty()) {
        // Equal sizes have already returned, so the other branch has at least one row to remove.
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
            // From 3 to 4 columns, the cell in column 1 of row 2 moves from entry 2 * 3 + 1 = 7 to
            // 2 * 4 + 1 = 9. Cells outside the kept corner are dropped.
            nc[size_t(r) * size_t(newCols) + size_t(c)] = std::move(at(c, r));
            nl[size_t(r) * size_t(newCols) + size_t(c)] = lockState[size_t(r) * cols.size() + size_t(c)];
        }
    // Only now may the columns change: the loop above finds the old cells by the old column count.
    cols.resize(size_t(newCols));
    rows = newRows;
    cells = std::move(nc);
    lockState = std::move(nl);
    endResetModel();
}

// Takes texts row after row and makes the row count fit them. An incomplete last row is dropped:
// 10 texts in 4 columns give 2 rows and 8 texts. Only rows added or removed are signalled here,
// not new texts in rows that stay.
void SpreadModel::replaceTexts(std::vector<QString> texts) {
    const size_t nc = cols.size();
    if (nc == 0)
        return;
    const int newRows = int(texts.size() / nc);
    texts.resize(size_t(newRows) * nc);
    // the rows come and go at the end, as resize() does, without first
    // making empty cells that the new texts replace
    const bool more = newRows > rows, fewer = newRows < rows;
    // Qt wants the range, both ends included, before the data changes: from 5 rows to 8 it is 5 to
    // 7.
    if (more)
        beginInsertRows({}, rows, newRows - 1);
    else if (fewer)
        beginRemoveRows({}, newRows, rows - 1);
    // From here `texts` holds the old texts, which the end of the method disposes of.
    cells.swap(texts);
    // Rows that stay keep their locks by position; new ones start at 0 and follow their column.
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
        // The shared pointer lets the pool copy the task without copying the texts.
        auto old = std::make_shared<std::vector<QString>>(std::move(texts));
        QThreadPool::globalInstance()->start([old] { old->clear(); });
    }
}

// Expects `count` of at least 1 and `r0` from 0 to the row count, which appends. With 4 columns, 3
// rows at row 2 put 12 empty cells in at entry 8. Texts and locks must grow together, as both are
// found by the same position.
void SpreadModel::insertRowsAt(int r0, int count) {
    const size_t nc = cols.size();
    beginInsertRows({}, r0, r0 + count - 1);
    cells.insert(cells.begin() + qsizetype(size_t(r0) * nc), size_t(count) * nc, QString());
    lockState.insert(lockState.begin() + qsizetype(size_t(r0) * nc), size_t(count) * nc, 0);
    rows += count;
    endInsertRows();
}

// The whole range must exist, since the iterators are not checked.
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
