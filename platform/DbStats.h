#pragma once
#include <QtGlobal>

// Statements run through Db on every connection since the start: the
// benchmarks count what a routine runs.
quint64 dbStatementsRun();
