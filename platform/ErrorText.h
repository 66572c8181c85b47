#pragma once
#include <QString>

class QFileDevice;
class QSqlError;

// Failures told in the user's words: what could not be done to which file,
// database or table, and why; the system's or the engine's own text may
// follow on a second line. Every layer that turns an outside failure into a
// QrtError words it here.
namespace ErrorText {

// The system's reason `err` (errno) for `path` in the user's words; "" for
// a reason without them.
QString cause(int err, const QString &path);
// Why `f` (for `path`) failed: from the system's reason where it gives one,
// else from what the file's folder shows (missing, read-only, full).
QString fileCause(const QFileDevice &f, const QString &path);
// "「path」<doing>。<cause>"; `doing` as "を開けません", "に書き込めません",
// "を読めません".
QString file(const QString &path, const QString &doing, const QFileDevice &f);

// A database statement or connection that failed: the database (and the
// table or value the engine names) and the cause, the engine's text after.
QString sql(const QSqlError &e, const QString &database, const QString &file = QString());
// Whether the engine refused the values of the statement (constraints,
// lengths, ranges, types) rather than failing for another reason.
bool valueRefused(const QSqlError &e);
// A connection the server refused or could not make.
QString connection(const QString &server, const QString &database, const QString &engineText);
// A connection to a running server that broke under a statement, and what
// became of the work: the server and database, what happened, the engine's
// first line after it.
enum class Lost {
    NoReconnect,   // it could not be made again: the server is gone
    Undone,        // made again; the statement or its transaction did not happen
    Unsure,        // made again; a write outside a transaction may have happened
    Read,          // a read stopped half-way; the next statement makes it again
};
QString lost(const QString &server, const QString &database, Lost what, const QString &engineText);

}  // namespace ErrorText
