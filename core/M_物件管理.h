#pragma once
#include <QString>
#include <functional>
#include <vector>

class Db;

// The project set: the twelve tables of the project database that hold a
// project's rows, with the spelling of their construction-number column.
struct ProjectTable {
    QString name;
    QString noColumn;
};
const std::vector<ProjectTable> &projectTablesCopyOrder();
const std::vector<ProjectTable> &projectTablesDeleteOrder();

// Construction numbers are compared trimmed on both sides, so "A1" and
// "A1 " are one project. Each operation runs in one transaction: on a
// failure (QrtError) the tables are as they were.

// Whether 工事概要 holds a row of `no` (project or template); `stored`
// receives its number as stored, trimmed.
bool kojiNoExists(Db &db, const QString &no, QString *stored = nullptr);

// Whether `no` is a registered project (a 工事概要 row that is not a
// template).
bool projectRegistered(Db &db, const QString &no);
// Whether `no` is still the project a list or a sheet showed under the name
// `name` (工事名称, both trimmed): another user may have deleted or
// renumbered it since, and may have given the number to a new project.
bool projectStillListed(Db &db, const QString &no, const QString &name);
// What the user is told when it is not.
QString projectGoneText(const QString &no, const QString &name);
// A save's check, run inside its transaction before it writes: throws
// QrtError ProjectGone with that text when `no` is no longer the project
// named `name`, so that a save never makes rows for a project that is gone
// nor writes into another one that took its number.
constexpr long ProjectGone = 3021;
void requireProject(Db &db, const QString &no, const QString &name);

// The lock table marks the exclusive locks with the number "0" and the
// project check passes over it, so a project numbered "0" could never be
// locked. Every place that makes a construction number (new project, copy,
// renumber, imports, loads) refuses it through this check: the message to
// show, or empty when `no` may be made.
QString Chk_ReservedKojiNo(const QString &no);

// Copies every row of `source` in the twelve tables under `target`; of
// 工事概要 only the first row (the project before a template).
void copyProject(Db &db, const QString &source, const QString &target);
// Gives the rows of `oldNo` the number `newNo`; of 工事概要 only the first row.
void renumberProject(Db &db, const QString &oldNo, const QString &newNo);
// Deletes every row of `no` in the twelve tables.
void deleteProject(Db &db, const QString &no);
// The same delete inside the caller's transaction.
void deleteProjectRows(Db &db, const QString &no);

// Releases the user's exclusive locks (as a window of such a command
// closes); a failure is shown.
void releaseExclusiveLocks();
