#pragma once
// The two archive texts: the project text "DEDAVAZ.CSV" (one line a row of
// the twelve project tables, 118 fields a line) and the master text
// "DEDAVAZ_MST.CSV" (one line a row of the chosen masters, 57 fields).
// Each record kind is one field layout; the writer and the reader both
// follow it. Texts travel between double quotes with no escape, so a text
// holding a double quote or a line break cannot be written and is refused.
#include "platform/Drives.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class Db;

namespace Fdd {

inline const QString ProjectText = QStringLiteral("DEDAVAZ.CSV");
inline const QString MasterText = QStringLiteral("DEDAVAZ_MST.CSV");
inline const QString EndMessage = QStringLiteral("ＦＤＤ読み込みが終了しました。");
inline const QString TableOpenFailed = QStringLiteral("ﾃｰﾌﾞﾙｵｰﾌﾟﾝに失敗しました．");
constexpr int ProjectFields = 118;
constexpr int MasterFields = 57;
// The largest archive text a load takes: beyond any real project (one of
// 100,000 rows writes about 47 MB), small enough that a hostile archive
// cannot fill the memory or the work folder.
constexpr qint64 MaxTextBytes = 64 * 1024 * 1024;
// The largest take-off database file a load takes, and all of them together.
constexpr qint64 MaxDbFileBytes = 256 * 1024 * 1024;
constexpr qint64 MaxDbFilesBytes = 1024 * 1024 * 1024;

enum class Form {
    Quoted,     // "text" (a number column in quotes for some kinds)
    Bare,       // a number without quotes; empty reads back as Null
    BareZero,   // a number without quotes; empty reads back as 0
};

struct Field {
    QString column;   // the column as the schema spells it
    Form form;
};

struct Layout {
    QString tag;                 // field 1
    QString table;
    std::vector<Field> fields;   // field 2 onwards (a column may repeat)
    int width = 0;               // fields a line, padding included
};

// Index 0 is table number 1 (the dump's order); kinds 0 to 14 of the masters.
const std::vector<Layout> &projectLayouts();
const std::vector<Layout> &masterLayouts();

// One line (without its end) for a row given by column name. Throws
// QrtError naming the column for a text that the format cannot carry.
QString CSV_Line(int tableNo, const QVariantMap &row);
QString CSV_MST_Line(int kind, const QVariantMap &row);

// Step shown while a dump runs: the table (1-based) and rows done of rows.
using Progress = std::function<void(int table, int done, int rows)>;

// The whole text in CP932 with CR LF. Throws QrtError naming the table,
// the row and the column when a text cannot be written, and one numbered
// NoTable when a table cannot be read, even half-way: TableOpenFailed and
// the database's reason on the next line (its source names the table).
QByteArray Koji_Dump(Db &db, const QString &kojiNo, const Progress &progress = {});
QByteArray Mst_Dump(Db &db, const std::vector<int> &kinds, const Progress &progress = {});

struct Record {
    int kind = 0;      // index into the layouts
    int line = 0;      // 1-based
    QVariantList row;  // one value a column of the kind's table, in its order, ready to bind
                       // (Null for a column the format does not carry)
};

// Checks the whole text (line ends, CP932, field counts, tags, numbers,
// widths, one construction number) and returns its records; throws
// QrtError naming the line at the first fault.
struct ProjectFile {
    QString kojiNo;
    std::vector<Record> records;
};
ProjectFile readProject(const QByteArray &bytes);
std::vector<Record> readMasters(const QByteArray &bytes);

// Made when a load starts writing and kept until the write ends: the
// caller's progress display, which the write's steps (Busy) reach.
using WriteWatch = std::function<std::shared_ptr<void>()>;

// Loads a checked text: asks the overwrite question, then replaces the
// project (or writes the masters) in one transaction and shows the end
// message. Returns false when the user cancelled. Throws QrtError for a
// faulty file or a refused write; the database is then unchanged.
bool CSV_IN(Db &db, const QString &path, const WriteWatch &whileWriting = {});
bool CSV_MST_IN(Db &db, const QString &path);

// Moving the take-off program's RC master databases between installations
// as files. Nothing in the program calls these. The take-off server here is
// a folder of SQLite files: "<database>.db" stands for the server's data
// file (.mdf) and log file (.ldf) together, and attaching a database is
// placing its file in the server folder under its name.
inline const QString DbFileExt = QStringLiteral(".db");
// The master databases a load accepts.
const QStringList &rcMasterDatabases();

// A name from an archive or a folder listing as a file name: its base name
// when that is fit to become a path in a folder (no separators, no "..",
// no control characters, nothing a file name cannot hold); empty otherwise.
QString checkedFileName(const QString &name);

// The load's private sub-folder of the work folder, and its removal
// (the files in it, then the folder).
QString lzhFolder();
void Lzh_Folder_Del();

// The name (without ".db") of the database file in the server folder whose
// name equals `fileName` without regard to letter case and character width;
// empty when there is none. The server keeps its master and data databases
// in one folder, so both look there. Symbolic links are not followed.
QString Find_MstMDF(const QString &serverFolder, const QString &fileName);
QString Find_DataMDF(const QString &serverFolder, const QString &fileName);

// Folder kinds "0" (data), "1" (masters) and "2" (temporary) are the server
// folder, "3" the work folder. 0 when the database file there is a sound
// database; -1 after the message when it is not, -1 at once for another kind.
int DB_Attach(const QString &name, const QString &kind, const QString &serverFolder);
// Nothing to do for a database that is a file: always 0.
int DB_Detach(const QString &name);

// Copies the databases' files from the server folder, packs them into
// `name` + ".LZH" and splits that over the disks ("100" parts). `name` is
// the typed name and comes back as used. True when the dialog is to close.
bool RC_MstDB_Save(const QStringList &databases, QString &name, const QString &serverFolder,
                   const Drives::Disk *disk);
// Joins the parts from `firstPart` on, unpacks them and places each
// accepted database file in the server folder, asking before one is
// replaced. True when the dialog is to close.
bool RC_MstDB_Load(const QString &firstPart, const QString &serverFolder);

}  // namespace Fdd
