#pragma once
#include "platform/Currency.h"
#include <QString>
#include <QVariant>

// Rounding and text routines shared by every window. Variants follow
// platform/Variant.h: an invalid QVariant is Empty, a valid null one is Null.

// Numeric in the old platform's sense: numbers, Booleans (True = -1), Currency,
// Empty (as 0), and texts that read as a decimal number ("1,234.5", " -2 ",
// "1e3"). Null, dates and other texts are not. `number` receives the value.
bool isVNumeric(const QVariant &value, double *number = nullptr);

// Blanks (half- and full-width) removed at both ends, as the platform's Trim
// did in a Japanese setting.
QString trimBlanks(const QString &text);

// Rounding. Int(x) converts x to Currency (four decimals, ties to even) and
// takes the floor; a scaled value outside the Currency range throws
// QrtError(Overflow). Mode 0: half up, 1: up, 2: down, 3 (Round_Var only):
// up from six tenths; any other mode gives Empty.
// Results are a QVariant holding a double.
//
// Round_Var works on the absolute value and restores the sign (halves go
// away from zero). A value that is not numeric (Null, "abc") comes back
// unchanged; Empty counts as 0.
QVariant Round_Var(const QVariant &value, int digits, int mode);
// Round_Cur works on the signed value, scaled exactly: halves go towards
// plus infinity, mode 2 towards minus infinity.
QVariant Round_Cur(Currency value, int digits, int mode);

// Number patterns: "0" and "#" digit places, "," between them groups
// thousands, "." the decimal point, other characters literal; halves round
// away from zero. A value that is not numeric gives its text, Null and Empty
// give "".
QString Format_Zero(const QVariant &value, int digits);
QString Format_Right(Currency value, const QString &pattern);   // left-filled with blanks to the pattern's length
// A Double printed "as it comes": its fifteen significant digits in plain
// decimals, never in exponent form ("-4e-07"), at most ten after the point
// (a sum's floating-point noise lies below them); a value that shows as zero
// shows no sign. Not a number gives "".
QString plainNumber(double value);

// The window routines of this family (focus colours, progress, status bar,
// help, sheet sort) are in core/FormParts.h: a module carries no widget.
