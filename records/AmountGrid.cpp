/*
 * Turns a run of sheet rows into AmountRow records, the caller's column map telling where each
 * field sits.
 */
#include "records/AmountGrid.h"
#include "platform/Spread.h"

// Both row bounds are included; a lastRow below firstRow gives an empty list.
std::vector<AmountRow> readAmountRows(const Spread &s, const AmountColumns &c, int firstRow, int lastRow) {
    std::vector<AmountRow> rows;
    for (int r = firstRow; r <= lastRow; ++r) {
        AmountRow a;
        a.no = s.text(c.no, r);
        a.level = s.text(c.level, r);
        a.parent = s.text(c.parent, r);
        a.name = s.text(c.name, r);
        a.amount = s.text(c.amount, r);
        a.unit = s.text(c.unit, r);
        a.share = s.text(c.share, r);
        if (c.id)
            a.id = s.text(c.id, r);
        a.hasChildren = s.isLocked(c.parentLock, r);
        rows.push_back(a);
    }
    return rows;
}
