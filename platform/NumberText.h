#pragma once
#include <QString>

// The text side of number, date and code inputs, apart from the boxes, so
// that modules read numbers without a widget header. Implemented with the
// boxes in platform/InputBoxes.cpp.

// Half-width text: full-width digits, letters, signs and points (pasted,
// typed with a full-width layout, committed by an input method) are taken
// as their half-width forms.
namespace HalfWidth {
QString fold(const QString &text);
}

// Number texts as the boxes and the grid show and read them.
namespace NumberText {
// Fixed decimals, with or without the thousands separator ("1,234.50");
// a value that rounds to zero shows no sign.
QString format(double value, int decimals, bool separator);
// The value a number cell of `decimals` shows: the same rounding as
// format's, so a figure stored from a cell is the figure the cell showed.
double shown(double value, int decimals);
// Accepts separators, blanks and full-width digits; false for anything
// that is not one number (an empty text included).
bool parse(const QString &text, double *value);
}
