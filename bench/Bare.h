#pragma once
// The bare statements the benchmarks measure the program against, written
// by hand in the fastest form each engine takes.
#include <QString>
#include <QVariantList>
#include <vector>

class Db;

namespace Bare {
// Every value of a project's rows in a table, read to the end.
std::vector<QVariantList> projectRows(Db &db, const QString &table, const QString &kojiNo);
// Rows of every column in table order, inserted in the engine's fastest
// form: on a server one array a column for many rows a statement, on
// SQLite one prepared row at a time. In the caller's transaction.
void insertRows(Db &db, const QString &table, const std::vector<QVariantList> &rows);
// The project's rows of a table deleted, on the index of the trimmed number.
void deleteRows(Db &db, const QString &table, const QString &kojiNo);
}  // namespace Bare
