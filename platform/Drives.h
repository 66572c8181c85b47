#pragma once
// The "disks" an archive is split over: mounted removable volumes and the
// exchange folders the user named. Every file operation reports a failure
// as a QrtError whose number tells the disk-error kind (see Error).
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Drives {

struct Disk {
    QString label;           // what the drive lists show
    QString root;            // the folder the parts are written to and read from
    bool removable = false;  // a mounted removable volume; else an exchange folder
};

// The mounted removable volumes (from the mount table, removable by /sys or
// mounted under the desktop's media folders), then each exchange folder once.
std::vector<Disk> list(const QStringList &exchangeFolders);
// The same from a mount table's text and a /sys tree (tests).
std::vector<Disk> list(const QStringList &exchangeFolders, const QByteArray &mountTable, const QString &sysRoot);

// Tests put a mount table of their own in place of the machine's, so that
// what they see does not hang on the disks mounted there; nullopt gives the
// machine's back.
void setMountTable(std::optional<QByteArray> table);

// The mount points of the fixed (not removable) block devices, in the
// mount table's order; the second form for tests.
QStringList fixedFolders();
QStringList fixedFolders(const QByteArray &mountTable, const QString &sysRoot);

// Error numbers of the disk operations; any other number is unexpected.
enum Error : long {
    NotFound = 53,       // no such file or folder
    DeviceIO = 57,       // the medium cannot be read or written
    Unavailable = 68,    // no medium, or the device is gone
    WriteProtected = 70, // read-only medium or no permission
    NotReady = 71,       // the device is busy
    DiskFull = 61,
    Other = 75,          // any other failure of a file operation
};
// The number for an errno value.
long errorNumber(int err);
// True for the kinds a user can put right at the drive and retry.
bool retryable(long number);

// Checks that the disk is there: its root exists and, for a removable
// volume, is still mounted. Throws QrtError (Unavailable) otherwise.
void touch(const Disk &disk);
// Free bytes of the folder's file system for this user. Throws QrtError.
qint64 freeBytes(const QString &root);
// Whether a file exists there (a missing folder is an error). Throws QrtError.
bool fileExists(const QString &path);
qint64 fileSize(const QString &path);
// When the file was made (its birth time where the file system keeps one,
// else its last change). Throws QrtError.
QDateTime created(const QString &path);
QDateTime modified(const QString &path);
// The names of the plain files directly in a folder. Throws QrtError.
QStringList files(const QString &folder);
void remove(const QString &path);
// Reads `length` bytes at `offset` (all when length < 0). Throws QrtError.
QByteArray read(const QString &path, qint64 offset = 0, qint64 length = -1);
// Creates or replaces the file with the bytes and flushes it, and its
// folder entry, to the medium before returning. A symbolic link in the
// file's place is refused, never followed. Throws QrtError.
void writeSynced(const QString &path, const QByteArray &bytes);
// Throws QrtError when a symbolic link stands at the path.
void refuseLink(const QString &path);
// The same with the bytes of another file, read a piece at a time.
void copySynced(const QString &from, const QString &to);

}  // namespace Drives
