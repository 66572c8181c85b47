// Sorting a grid's rows, and where a row goes among sorted ones.
#include "platform/Spread.h"

#include <algorithm>
#include <vector>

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
