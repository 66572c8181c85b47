#pragma once
#include <QString>

// Whole SQLite database files, as files: a consistent copy of one that may
// be in use, a check that one is a sound database, and its side files.
namespace SqliteFile {

// Writes a consistent copy of the database `from` (what its write-ahead log
// holds included) to `to`, through a temporary file in the folder of `to`
// renamed at the end; an old `to` is replaced. Throws QrtError.
void copy(const QString &from, const QString &to);

// Whether the file is a whole SQLite database: its header, and SQLite's own
// quick check of the main file, read-only and leaving no file beside it.
// `why` receives the fault.
bool sound(const QString &path, QString *why = nullptr);

// Removes the file's write-ahead log, shared-memory and rollback-journal
// files, which belong to the file they lie beside. Throws QrtError.
void removeSideFiles(const QString &path);

}  // namespace SqliteFile
