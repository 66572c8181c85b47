/*
 * Finds the drives and folders that data can be exchanged through, and reads and writes files on
 * them so that a removed or failing medium is noticed. list and fixedFolders sort the mount
 * table's block devices into removable and fixed; touch then checks that a chosen disk is really
 * there. The file functions use system calls directly, and fail turns their errno into a QrtError
 * whose number retryable can judge. Writing goes through writePieces, which returns only after the
 * file and its folder entry are synced. The one shared state is the replaceable mount table.
 */
#include "platform/Drives.h"
#include "platform/ErrorText.h"
#include "platform/QrtError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Drives {

namespace {

// Takes the error number as an argument because errno may change with any later call, including
// those that build the message.
[[noreturn]] void fail(int err, const QString &path) {
    // a cause without words of ours gives the system's number, never its English text
    QString why = ErrorText::cause(err, path);
    if (why.isEmpty())
        why = QStringLiteral("（システムのエラー番号 %1）").arg(err);
    throw QrtError(errorNumber(err), QStringLiteral("「%1」を使えません。%2").arg(QDir::toNativeSeparators(path), why),
                   QStringLiteral("ドライブ"));
}

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// The mount table escapes blanks, tabs, line ends and backslashes as \ooo.
QString unescape(const QByteArray &field) {
    // Collected as bytes and decoded only at the end, because one character of a name may be
    // spread over several escapes.
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The three digits must lie within the field. In "MY\040DISK" they read as octal 40, which
        // is 32, a blank. A backslash without a number behind it is kept.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(c);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QFile::decodeName(out);
}

// A file that cannot be opened gives an empty text, which removableDevice reads as not removable.
QString readText(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).trimmed();
}

// Whether the block device (a disk or one of its partitions) is removable.
bool removableDevice(const QString &device, const QString &sysRoot) {
    const QFileInfo dev(device);
    // The table may name a link such as one under /dev/disk; only the device it leads to has an
    // entry of that name in sysfs.
    const QString name = QFileInfo(dev.exists() ? dev.canonicalFilePath() : device).fileName();
    if (name.isEmpty())
        return false;
    const QFileInfo block(sysRoot + QStringLiteral("/class/block/") + name);
    if (!block.exists())
        return false;
    QString dir = block.canonicalFilePath();
    // The removable flag belongs to the whole disk. For sdb1 the resolved folder ends in sdb/sdb1
    // and holds a file "partition", so its parent sdb is asked.
    if (QFileInfo::exists(dir + QStringLiteral("/partition")))
        dir = QFileInfo(dir).absolutePath();
    return readText(dir + QStringLiteral("/removable")) == QLatin1String("1");
}

// Where the desktop mounts media it found.
bool mediaFolder(const QString &mountPoint) {
    // Also catches media whose device does not call itself removable, as many external hard disks
    // do not. The closing slash leaves out /media itself.
    return mountPoint.startsWith(QLatin1String("/media/")) || mountPoint.startsWith(QLatin1String("/run/media/"));
}

// Makes the path absolute and drops "..", doubled and trailing slashes, so that equal folders
// compare equal. Links are not resolved.
QString cleanFolder(const QString &folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

}  // namespace

// Groups the system's errors into the few numbers callers work with. Codes not listed become
// Other, which retryable refuses.
long errorNumber(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return NotFound;
    case EIO:
        return DeviceIO;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
    case ESTALE:
        return Unavailable;
    case EROFS:
    case EACCES:
    case EPERM:
        return WriteProtected;
    case EBUSY:
    case EAGAIN:
    case EMEDIUMTYPE:
        return NotReady;
    case ENOSPC:
    case EDQUOT:
        return DiskFull;
    default:
        return Other;
    }
}

// Says whether trying again may help once the user has put in, unlocked or changed the medium.
// DiskFull and Other give false.
bool retryable(long number) {
    return number == NotFound || number == DeviceIO || number == Unavailable || number == WriteProtected ||
           number == NotReady;
}

namespace {

struct Mount {
    QString device, mountPoint;
    bool removable;
};

// The block devices of the mount table, each mount point once.
std::vector<Mount> mounts(const QByteArray &mountTable, const QString &sysRoot) {
    std::vector<Mount> out;
    QStringList seen;
    for (const QByteArray &line : mountTable.split('\n')) {
        // Splitting before unescaping keeps a mount point with blanks in one field, since its
        // blanks are still written as \040.
        const QList<QByteArray> f = line.simplified().split(' ');
        // Entries whose source is not under /dev/, such as tmpfs or network shares, are passed
        // over.
        if (f.size() < 3 || !f[0].startsWith("/dev/"))
            continue;
        const QString device = unescape(f[0]);
        const QString mountPoint = unescape(f[1]);
        if (seen.contains(mountPoint))
            continue;
        seen << mountPoint;
        out.push_back({device, mountPoint, removableDevice(device, sysRoot) || mediaFolder(mountPoint)});
    }
    return out;
}

// Replaces the system's table while it holds a value. An empty array counts as a value and means
// no mounts at all; only nullopt goes back to /proc. No lock guards it.
std::optional<QByteArray> g_mountTable;

QByteArray mountTable() {
    if (g_mountTable)
        return *g_mountTable;
    QFile f(QStringLiteral("/proc/self/mounts"));
    // An unreadable table gives no drives rather than an error, so the exchange folders can still
    // be listed.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

std::vector<Disk> list(const QStringList &exchangeFolders, const QByteArray &mountTable, const QString &sysRoot) {
    std::vector<Disk> out;
    QStringList seen;
    // Media come first: an exchange folder that is itself a mounted medium is then dropped as
    // seen, and the entry keeps the removable mark that touch relies on.
    for (const Mount &m : mounts(mountTable, sysRoot)) {
        if (!m.removable)
            continue;
        seen << m.mountPoint;
        const QString name = QFileInfo(m.mountPoint).fileName();
        // A medium at /media/u/USB shows as "USB (/media/u/USB)". The root directory has no last
        // name, so its device stands in.
        out.push_back({QStringLiteral("%1 (%2)").arg(name.isEmpty() ? m.device : name, m.mountPoint), m.mountPoint, true});
    }
    for (const QString &folder : exchangeFolders) {
        if (folder.trimmed().isEmpty())
            continue;
        const QString root = cleanFolder(folder.trimmed());
        if (seen.contains(root))
            continue;
        seen << root;
        out.push_back({root, root, false});
    }
    return out;
}

void setMountTable(std::optional<QByteArray> table) {
    g_mountTable = std::move(table);
}

std::vector<Disk> list(const QStringList &exchangeFolders) {
    return list(exchangeFolders, mountTable(), QStringLiteral("/sys"));
}

QStringList fixedFolders(const QByteArray &mountTable, const QString &sysRoot) {
    QStringList out;
    // A single file can be a mount point too, as in containers, so only directories are kept.
    for (const Mount &m : mounts(mountTable, sysRoot))
        if (!m.removable && QFileInfo(m.mountPoint).isDir())
            out << m.mountPoint;
    return out;
}

QStringList fixedFolders() {
    return fixedFolders(mountTable(), QStringLiteral("/sys"));
}

// Throws unless the disk can be used now; call it before working on a disk, since the list may be
// out of date.
void touch(const Disk &disk) {
    struct stat st {};
    if (::stat(native(disk.root).constData(), &st) != 0) {
        const int err = errno;
        // A missing root means that the medium is gone, so it is reported as Unavailable and not
        // as a file that was not found.
        fail(err == ENOENT ? ENODEV : err, disk.root);
    }
    if (!S_ISDIR(st.st_mode))
        fail(ENOTDIR, disk.root);
    // The root directory is its own parent, so the comparison below would always refuse it.
    if (!disk.removable || disk.root == QLatin1String("/"))
        return;
    // a mount point left behind by a removed medium is a plain folder of
    // the parent file system: nothing may be written into it
    struct stat parent {};
    // A mounted medium has a device number different from its parent folder's; the same number
    // means that nothing is mounted there.
    if (::stat(native(QFileInfo(disk.root).absolutePath()).constData(), &parent) != 0 || parent.st_dev == st.st_dev)
        fail(ENOMEDIUM, disk.root);
}

qint64 freeBytes(const QString &root) {
    struct statvfs s {};
    if (::statvfs(native(root).constData(), &s) != 0)
        fail(errno, root);
    // f_bavail leaves out the blocks reserved for the superuser, and is counted in units of
    // f_frsize: 1000 blocks of 4096 bytes give 4096000. Both are widened first so that the product
    // does not overflow.
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

namespace {
struct stat statOf(const QString &path) {
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0)
        fail(errno, path);
    return st;
}
}  // namespace

// True only for a regular file, after following links; a folder of that name gives false. Errors
// other than a missing file are thrown, so false is a real answer.
bool fileExists(const QString &path) {
    struct stat st {};
    if (::stat(native(path).constData(), &st) == 0)
        return S_ISREG(st.st_mode);
    if (errno == ENOENT) {
        // a missing file is an answer; a missing folder (medium gone) is not
        const QString folder = QFileInfo(path).absolutePath();
        // Called only for its exception: it throws when the folder cannot be reached either.
        statOf(folder);
        return false;
    }
    fail(errno, path);
}

qint64 fileSize(const QString &path) { return qint64(statOf(path).st_size); }

QDateTime modified(const QString &path) {
    return QDateTime::fromSecsSinceEpoch(statOf(path).st_mtime);
}

QDateTime created(const QString &path) {
    // Asked first so that a missing file throws here; birthTime would only give an invalid time.
    // File systems that record no creation time get the time of the last change.
    const QDateTime changed = modified(path);
    const QDateTime birth = QFileInfo(path).birthTime();
    return birth.isValid() ? birth : changed;
}

// Gives the names of the regular files without their folder, in the order the directory returns
// them, which is not sorted.
QStringList files(const QString &folder) {
    DIR *d = ::opendir(native(folder).constData());
    if (!d)
        fail(errno, folder);
    QStringList out;
    // readdir returns null both at the end and on an error, and only errno tells them apart. It
    // must be 0 before each call, hence again at the end of the loop, as stat may have set it.
    errno = 0;
    while (dirent *e = ::readdir(d)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        struct stat st {};
        // An entry that vanished since it was read, or a link that leads nowhere, is left out
        // rather than failing the whole list.
        if (::stat(native(folder + QLatin1Char('/') + name).constData(), &st) == 0 && S_ISREG(st.st_mode))
            out << name;
        errno = 0;
    }
    // Saved before closedir, which may change it.
    const int err = errno;
    ::closedir(d);
    if (err != 0)
        fail(err, folder);
    return out;
}

// Removes a link itself, not its target. A file that is already missing counts as a failure.
void remove(const QString &path) {
    if (::unlink(native(path).constData()) != 0)
        fail(errno, path);
}

// Reads length bytes from offset, or the rest of the file for a negative length. The result is
// shorter when the file ends first, so callers needing an exact amount must check its size.
QByteArray read(const QString &path, qint64 offset, qint64 length) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(errno, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        fail(err, path);
    }
    // An offset past the end gives 0 and so an empty result, not a negative size.
    if (length < 0)
        length = qMax<qint64>(0, qint64(st.st_size) - offset);
    QByteArray out(length, Qt::Uninitialized);
    qint64 done = 0;
    // pread may return less than was asked, so it is repeated from where it stopped; an
    // interrupting signal is no failure.
    while (done < length) {
        const ssize_t n = ::pread(fd, out.data() + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            fail(err, path);
        }
        if (n == 0)
            break;
        done += n;
    }
    ::close(fd);
    // The buffer was not initialised, so the part that was not filled must not get out.
    out.truncate(done);
    return out;
}

// Throws when the path itself is a link. A missing path or an ordinary file passes, as lstat looks
// at the entry without following it.
void refuseLink(const QString &path) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        throw QrtError(Other, QStringLiteral("%1: シンボリックリンクが置かれているため書き込めません。").arg(path),
                       QStringLiteral("ドライブ"));
}

namespace {

// Opens the file for writing without following a link in its place.
int createFile(const QString &path) {
    // An existing file is emptied right here, before the first piece is written.
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0)
        return fd;
    const int err = errno;
    // O_NOFOLLOW reports a link as ELOOP, and refuseLink then gives the clearer message. It
    // returns if the path is no link, for example when the loop lies in a parent folder, and fail
    // reports that.
    if (err == ELOOP)
        refuseLink(path);
    fail(err, path);
}

// Writes the pieces `next` gives (an empty piece ends) to a new file, then
// flushes it and its folder entry to the medium.
template <typename Next>
void writePieces(const QString &path, Next next) {
    const int fd = createFile(path);
    // The error is passed by value, so the close inside cannot overwrite it. The part already
    // written stays in place after a failure.
    auto failClosed = [&](int err) {
        ::close(fd);
        fail(err, path);
    };
    for (;;) {
        QByteArray bytes;
        try {
            // next may throw, as copySynced's does when its source fails, and the descriptor must
            // be closed on that way out too.
            bytes = next();
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (bytes.isEmpty())
            break;
        qint64 done = 0;
        while (done < bytes.size()) {
            // write may take only part of the bytes, so the rest is sent again from done.
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failClosed(errno);
            done += n;
        }
    }
    // on the medium before the user is asked for the next disk
    if (::fsync(fd) != 0)
        failClosed(errno);
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0)
        fail(errno, path);
    // Syncing a file does not promise that its name in the folder is stored, so the folder is
    // synced as well.
    const QString folder = QFileInfo(path).absolutePath();
    const int dfd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        fail(errno, folder);
    const int r = ::fsync(dfd);
    // Kept before close can change it; it is looked at only if the sync failed.
    const int err = errno;
    ::close(dfd);
    if (r != 0 && err != EINVAL)   // some file systems cannot sync a folder
        fail(err, folder);
}

}  // namespace

// Gives the bytes as one piece, then an empty one to end. Empty bytes end at once and leave an
// empty file.
void writeSynced(const QString &path, const QByteArray &bytes) {
    bool given = false;
    writePieces(path, [&] {
        const QByteArray out = given ? QByteArray() : bytes;
        given = true;
        return out;
    });
}

// Copies piece by piece, so a large file is never held in memory whole. The two paths must not
// name the same file, since opening the target empties it.
void copySynced(const QString &from, const QString &to) {
    constexpr qint64 Piece = 1 << 20;
    // Taken before the target is created, so a missing source leaves nothing behind. Bytes added
    // to the source later are not copied.
    const qint64 size = fileSize(from);
    qint64 offset = 0;
    writePieces(to, [&] {
        if (offset >= size)
            return QByteArray();
        // With pieces of 1 MiB, a file of 2.5 MiB gives two full pieces and one of 524288 bytes.
        const QByteArray piece = read(from, offset, std::min(Piece, size - offset));
        // Nothing read before the expected size means that the source has shrunk. Returned as it
        // is, the empty piece would end the copy as if it were complete.
        if (piece.isEmpty())
            throw QrtError(Other, QStringLiteral("%1 が途中で変わりました。").arg(from), QStringLiteral("ドライブ"));
        offset += piece.size();
        return piece;
    });
}

}  // namespace Drives
