#pragma once
#include <QVariant>

// Empty, Null and values the way the routines of the program see them:
// an invalid QVariant is Empty, a valid null one (a database NULL, or
// vNull()) is Null.
inline QVariant vNull() { return QVariant::fromValue(nullptr); }
inline bool isVNull(const QVariant &v) { return v.isValid() && v.isNull(); }
inline bool isVEmpty(const QVariant &v) { return !v.isValid(); }

// A value's text as the program joins it with "" (Null and Empty give "").
inline QString vText(const QVariant &v) { return (v.isValid() && !v.isNull()) ? v.toString() : QString(); }
