#pragma once
// The amount rows a sheet shows, read back from its grid: the amount sheet
// and the unit-price template lay them out in columns of their own.
#include "records/M_見積金額.h"

#include <vector>

class Spread;

struct AmountColumns {
    int no, level, parent, name, amount, unit, share;
    int id = 0;       // 0: the sheet keeps no id
    int parentLock;   // the column whose lock marks a row with children
};

std::vector<AmountRow> readAmountRows(const Spread &s, const AmountColumns &c, int firstRow, int lastRow);
