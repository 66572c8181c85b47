#pragma once

#include <QString>

// Sources are UTF-8: a Japanese literal becomes a QString through u("...").
inline QString u(const char *s) { return QString::fromUtf8(s); }
