#pragma once
// Moving the take-off program's RC master databases between installations
// as files. Nothing in the program calls these. The take-off server here is
// a folder of SQLite files: "<database>.db" stands for the server's data
// file (.mdf) and log file (.ldf) together, and attaching a database is
// placing its file in the server folder under its name.
#include "archive/M_FDD関係.h"
#include "platform/Drives.h"

#include <QString>
#include <QStringList>

namespace Fdd {

// The largest take-off database file a load takes, and all of them together.
constexpr qint64 MaxDbFileBytes = 256 * 1024 * 1024;
constexpr qint64 MaxDbFilesBytes = 1024 * 1024 * 1024;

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
