#pragma once
// The grid's cell editors: a line edit or a list for each cell type, and the
// Enter and Tab that end an edit. Used by Spread alone.
#include "platform/Spread.h"

#include <QRegularExpression>

class QAbstractItemDelegate;

// What a code cell takes: its characters, any number of them.
QRegularExpression spreadCodePattern(const Spread::CellType &t);
// The editors of `s`'s cells.
QAbstractItemDelegate *makeSpreadDelegate(Spread *s);
