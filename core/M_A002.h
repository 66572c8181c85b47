#pragma once
#include "platform/Currency.h"
#include <QString>
#include <QVariant>

// Rounding, date and text routines shared by every window. Variants follow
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
// Round_Cur and Round_Dbl work on the signed value: halves go towards plus
// infinity, mode 2 towards minus infinity. Round_Cur scales exactly.
QVariant Round_Cur(Currency value, int digits, int mode);
QVariant Round_Dbl(double value, int digits, int mode);

QString Del_Quote(const QString &text);
QString Get_Youbi(const QVariant &value);   // "月曜日" …; empty when no date

// Dates from fixed positions: "yyyymmdd" from "20240105", or from an era year
// "R060105" (M 1868, T 1912, S 1926, H 1989, R 2019: year 1 of the era is its
// start year). A text starting with a digit needs 8 characters (6 for
// Chg_DateYM). Empty when the parts make no date.
QString Chg_DateYMD(const QString &text);
QString Chg_DateYMD2(const QString &text);
QString Chg_DateYM(const QString &text);      // "yyyymm"

QVariant Zero_Blank(const QVariant &value);   // "" for a numeric 0 (and Empty); anything else unchanged
QVariant Blank_To(const QVariant &value, const QVariant &other);
QVariant Num_Only(const QString &text);       // digits, and "-" when it is the first character
QVariant Num_OnlyDec(const QString &text);    // also "."
// The argument becomes Num_Only (Num_OnlyDec) of its text; the result is the
// number its leading part reads as, 0 when none. Out of range throws Overflow.
int Val_Long(QVariant &value);
Currency Val_Cur(QVariant &value);

// Hours written h.mm to minutes and back (1.30 <-> 90), sign kept; Null and
// Empty give 0; a text that is no number throws QrtError(TypeMismatch).
Currency HM_To_Min(const QVariant &hm);
Currency Min_To_HM(const QVariant &minutes);

// Number patterns: "0" and "#" digit places, "," between them groups
// thousands, "." the decimal point, other characters literal; halves round
// away from zero. A value that is not numeric gives its text, Null and Empty
// give "".
QString Format_Zero(const QVariant &value, int digits);
QString Format_Right(Currency value, const QString &pattern);   // left-filled with blanks to the pattern's length
QString PadB(const QString &text, int width);   // trimmed; a trimmed text already wider is not cut

QString Date_To_YMD(const QVariant &value);     // "yyyymmdd"; empty when no date
QString YMD_To_Date(const QVariant &value);     // "yyyy/mm/dd" from bytes 1-4, 5-6, 7-8; empty when no date
// Years + months / 100 from `from` to `to` (3 years 5 months = 3.05); 0 when
// either is no date.
Currency Get_YearMonth(const QVariant &from, const QVariant &to);
QVariant Del_ZenSpace(const QString &text);

// The window routines of this family (focus colours, progress, status bar,
// help, sheet sort) are in core/FormParts.h: a module carries no widget.
