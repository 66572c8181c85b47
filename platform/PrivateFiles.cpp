/*
 * Wraps POSIX calls so that the access mode is given at creation, leaving no moment at which a new
 * folder or file is open to others. Failures come back as false, except in restrict(), which
 * ignores them.
 */
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

bool makePath(const QString &path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QFileInfo fi(clean);
    if (fi.isDir())
        return true;
    if (fi.exists())
        return false;
    // Parents are made first, by recursion that stops at the nearest existing folder or at the
    // root.
    const QString parent = fi.path();
    if (parent != clean && !makePath(parent))
        return false;
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) == 0)
        return true;
    return QFileInfo(clean).isDir();   // made meanwhile by someone else
}

bool createFile(const QString &path) {
    // O_EXCL joins the existence test and the creation in one step, so an existing file is never
    // opened or changed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void restrict(const QString &path) { ::chmod(QFile::encodeName(path).constData(), 0600); }

bool writable(const QString &path) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    // the owner's write bit counts even for a user the system lets write anyway
    return ::stat(p.constData(), &st) == 0 && (st.st_mode & S_IWUSR) && ::access(p.constData(), W_OK) == 0;
}

}  // namespace PrivateFiles
