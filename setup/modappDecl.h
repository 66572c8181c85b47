#pragma once
// The setup program's work: installs a correction, the archive "Data.001"
// and its list "Data.lst" found beside the program, into the folder tree of
// an installed QRTYV under an install root.
//
// Everything is checked before the first file is touched: the archive as a
// whole, every record of the list (plain names, folders under the root
// made of plain parts, no symbolic links on the way), every listed file
// present in the archive, and every target writable where it stands. Each
// file is then written under a temporary name in its folder and renamed
// into place; a failure puts back the files already replaced.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace Setup {

inline const QString Title = QStringLiteral("QRTYV 修正情報");
inline const QString ArchiveName = QStringLiteral("Data.001");
inline const QString ListName = QStringLiteral("Data.lst");
inline const QString WorkArchive = QStringLiteral("Data.lzh");
// the installed program, and the work folder, under a root
inline const QString ProgramPath = QStringLiteral("QRT3/YV/SYSTEM/QRTYV");
inline const QString WorkPath = QStringLiteral("QRT3/YV/TEMP");
// the settings section naming further roots, one folder a key, in the
// settings file QRTYV keeps under its application key
inline const QString SettingsKey = QStringLiteral("QRT3\\YV");
inline const QString RootsSection = QStringLiteral("Install Roots");

// The largest file a correction may carry, all its files together, and
// the largest list: far beyond the program and its libraries, small enough
// that a hostile archive cannot fill the memory or the disk.
constexpr qint64 MaxFileBytes = 256 * 1024 * 1024;
constexpr qint64 MaxTotalBytes = 1024 * 1024 * 1024;
constexpr qint64 MaxListBytes = 1024 * 1024;

// Where a correction may go: the user's data folder (where QRTYV keeps
// its QRT3/YV folder), the roots named in the settings, then the mount
// points of the fixed disks; each once.
QStringList installRoots();
// Whether the QRTYV program is installed under the root.
bool hasProgram(const QString &root);

struct Record {
    QStringList folder;   // the parts of the folder under the root
    QString name;
    int line = 0;
};
// Reads and checks the list (CP932, one record a line: folder, file name,
// each field may stand in double quotes). Throws QrtError naming the line.
std::vector<Record> readList(const QByteArray &bytes);

struct Item {
    Record record;
    QString source;    // the extracted file in the work folder
    QString target;
    bool replaces = false;
};

struct Plan {
    QString root, work;
    std::vector<Item> items;
    // The files that will be written, as the user sees them.
    QStringList targets(bool replaced) const;
};

// Copies the archive and the list into the work folder (made, private,
// when missing), checks both and every target (a folder that takes no new
// file, or a file that may not be renamed, is refused), and extracts the
// listed files there. Throws QrtError before anything outside the work folder
// changes, and then takes its copies out of the work folder again.
Plan prepare(const QString &root, const QString &sourceFolder);

// Installs every file of the plan, or none: on a failure the files already
// replaced are put back, and a QrtError is thrown. Either way the work
// copies are removed.
void install(const Plan &plan);

// Removes the work files of a plan that is not installed.
void discard(const Plan &plan);

}  // namespace Setup
