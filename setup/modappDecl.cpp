#include "setup/modappDecl.h"

#include "platform/Drives.h"
#include "platform/ErrorText.h"
#include "platform/Lzh.h"
#include "platform/PrivateFiles.h"
#include "platform/QrtError.h"
#include "platform/Settings.h"
#include "platform/Sjis.h"
#include "platform/Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Setup {

namespace {

QByteArray native(const QString &path) { return QFile::encodeName(path); }

[[noreturn]] void refuse(const QString &why) { throw QrtError(QrtError::BadFile, why, QStringLiteral("セットアップ")); }

// What could not be done to which file, and why, in the user's words.
QString failure(int err, const QString &path, const QString &doing) {
    QString why = ErrorText::cause(err, path);
    if (why.isEmpty())
        why = u("システムのエラー番号 %1 です。").arg(err);
    return u("「%1」%2。%3").arg(QDir::toNativeSeparators(path), doing, why);
}
[[noreturn]] void failed(int err, const QString &path, const QString &doing) {
    throw QrtError(Drives::errorNumber(err), failure(err, path, doing), QStringLiteral("セットアップ"));
}
const QString CannotRead = QStringLiteral("を読めません");
const QString CannotWrite = QStringLiteral("に書き込めません");

// A name that stays in the folder it is given to.
bool plainName(const QString &name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

// The list's folder, written from the root and beginning with "\", as its
// parts; false for anything else (a drive, an absolute path, "..").
bool folderParts(QString folder, QStringList *parts) {
    if (folder.startsWith(u'\\'))
        folder.remove(0, 1);
    parts->clear();
    if (folder.isEmpty())
        return true;
    for (const QString &part : folder.split(u'\\')) {
        if (!plainName(part) || part.contains(u':'))
            return false;
        *parts << part;
    }
    return true;
}

// The fields of one line as sequential input reads them: blanks before a
// field skipped, a field may stand in double quotes. False for a quote
// that is not closed.
bool fields(const QString &line, QStringList *out) {
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
        QString value;
        if (i < n && line[i] == u'"') {
            const qsizetype end = line.indexOf(u'"', i + 1);
            if (end < 0)
                return false;
            value = line.mid(i + 1, end - i - 1);
            i = end + 1;
            while (i < n && line[i] != u',') {
                if (line[i] != u' ' && line[i] != u'\t')
                    return false;
                ++i;
            }
        } else {
            qsizetype end = line.indexOf(u',', i);
            if (end < 0)
                end = n;
            value = line.mid(i, end - i);
            while (!value.isEmpty() && (value.back() == u' ' || value.back() == u'\t'))
                value.chop(1);
            i = end;
        }
        *out << value;
        if (i >= n)
            return true;
        ++i;   // the comma
    }
}

// lstat's view of a path: 0 when missing.
mode_t kind(const QString &path) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0) {
        if (errno == ENOENT)
            return 0;
        failed(errno, path, u("を調べられません"));
    }
    return st.st_mode & S_IFMT;
}

// The folder of the parts under the root, every step a real folder (a
// symbolic link is never followed).
QString realFolder(const QString &root, const QStringList &parts, const QString &written) {
    QString path = root;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        const mode_t k = kind(path);
        if (k == 0)
            refuse(u("フォルダ %1 がありません。").arg(written));
        if (k != S_IFDIR)
            refuse(u("フォルダ %1 は使えません（%2 がフォルダではありません）。").arg(written, path));
    }
    return path;
}

QString written(const Record &r) {
    return QLatin1Char('\\') + r.folder.join(QLatin1Char('\\'));
}

void syncFolder(const QString &folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A name beside the target that nothing holds yet.
QString freeName(const QString &folder, const QString &name) {
    for (;;) {
        const QString path = QStringLiteral("%1/.%2.old-%3").arg(folder, name).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (kind(path) == 0)
            return path;
    }
}

// Why install() could not put a file at the target, or 0: it writes a new
// file in the target's folder and renames it over the target, so the
// folder must take new names, and a file it replaces must be one that may
// be renamed (not immutable or append-only; in a folder with the sticky bit,
// the user's own). Asked of every target before the user is.
int unwritable(const Item &item) {
    const QString folder = QFileInfo(item.target).absolutePath();
    if (::faccessat(AT_FDCWD, native(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    if (!item.replaces)
        return 0;
    const int fd = ::open(native(item.target).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        int flags = 0;
        const bool fixed = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
        ::close(fd);
        if (fixed)
            return EPERM;
    }
    struct stat dir {}, file {};
    if (::geteuid() != 0 && ::stat(native(folder).constData(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 &&
        ::lstat(native(item.target).constData(), &file) == 0 && file.st_uid != ::geteuid() && dir.st_uid != ::geteuid())
        return EPERM;
    return 0;
}

void removeWorkCopies(const Plan &plan) {
    for (const Item &item : plan.items)
        QFile::remove(item.source);
    QFile::remove(plan.work + QLatin1Char('/') + WorkArchive);
    QFile::remove(plan.work + QLatin1Char('/') + ListName);
}

// Copies the correction into the work folder, checks it and extracts the
// listed files there.
void stage(Plan &plan, const QString &sourceFolder) {
    const QString archive = plan.work + QLatin1Char('/') + WorkArchive, list = plan.work + QLatin1Char('/') + ListName;
    Drives::copySynced(sourceFolder + QLatin1Char('/') + ArchiveName, archive);
    if (const qint64 size = Drives::fileSize(sourceFolder + QLatin1Char('/') + ListName); size > MaxListBytes)
        refuse(u("%1 は %2 バイトあり、一覧として大きすぎます。").arg(ListName, Lzh::sizeText(size)));
    Drives::copySynced(sourceFolder + QLatin1Char('/') + ListName, list);

    const std::vector<Lzh::Info> entries = Lzh::list(archive, MaxFileBytes, MaxTotalBytes);
    for (const Lzh::Info &e : entries)
        if (!plainName(Lzh::baseName(e.name)))
            refuse(u("書庫の格納名 %1 は使えません。").arg(e.name));
    for (const Record &r : readList(Drives::read(list))) {
        const QString at = u("%1 の %2 行目: ").arg(ListName).arg(r.line);
        Item item;
        item.record = r;
        for (const Lzh::Info &e : entries)
            if (Lzh::baseName(e.name).compare(r.name, Qt::CaseInsensitive) == 0)
                item.source = plan.work + QLatin1Char('/') + Lzh::baseName(e.name);
        if (item.source.isEmpty())
            refuse(at + u("%1 が %2 にありません。").arg(r.name, ArchiveName));
        item.target = realFolder(plan.root, r.folder, written(r)) + QLatin1Char('/') + r.name;
        const mode_t k = kind(item.target);
        if (k != 0 && k != S_IFREG)
            refuse(at + u("%1 はファイルではないため置き換えられません。").arg(item.target));
        item.replaces = k == S_IFREG;
        if (const int err = unwritable(item))
            refuse(at + failure(err, item.target, item.replaces ? u("を置き換えられません") : u("を作れません")));
        plan.items.push_back(item);
    }
    // the listed entries, by their names alone, as the archiver's "e" puts
    // them, each decoded straight to its file; the rest are never written
    Lzh::extractAll(archive, plan.work, MaxFileBytes, MaxTotalBytes, [&](const QString &name) {
        for (const Item &item : plan.items)
            if (QFileInfo(item.source).fileName() == name)
                return true;
        return false;
    });
}

}  // namespace

QStringList installRoots() {
    QStringList out;
    auto add = [&](const QString &folder) {
        const QString path = QDir::cleanPath(folder.trimmed());
        if (!folder.trimmed().isEmpty() && !out.contains(path))
            out << path;
    };
    add(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    for (const auto &kv : Settings::entries(SettingsKey, RootsSection))
        add(kv.second);
    for (const QString &mount : Drives::fixedFolders())
        add(mount);
    return out;
}

bool hasProgram(const QString &root) {
    return QFileInfo(root + QLatin1Char('/') + ProgramPath).isFile();
}

QStringList Plan::targets(bool replaced) const {
    QStringList out;
    for (const Item &item : items)
        if (item.replaces == replaced)
            out << item.target;
    return out;
}

std::vector<Record> readList(const QByteArray &bytes) {
    std::vector<Record> out;
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray raw = lines[i];
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString at = u("%1 の %2 行目: ").arg(ListName).arg(i + 1);
        QString line;
        if (!Sjis::decodeStrict(raw, &line))
            refuse(at + u("Shift-JIS の文字ではありません。"));
        if (line.trimmed().isEmpty())
            continue;
        QStringList f;
        if (!fields(line, &f) || f.size() != 2)
            refuse(at + u("フォルダとファイル名の二つの項目ではありません。"));
        Record r;
        r.line = i + 1;
        if (!folderParts(f[0], &r.folder))
            refuse(at + u("フォルダ %1 は使えません。").arg(f[0]));
        if (!plainName(f[1]))
            refuse(at + u("ファイル名 %1 は使えません。").arg(f[1]));
        r.name = f[1];
        // a file is taken from the work folder once
        for (const Record &o : out)
            if (o.name.compare(r.name, Qt::CaseInsensitive) == 0)
                refuse(at + u("%1 は %2 行目にもあります。").arg(r.name).arg(o.line));
        out.push_back(r);
    }
    if (out.empty())
        refuse(u("%1 にファイルがありません。").arg(ListName));
    return out;
}

Plan prepare(const QString &root, const QString &sourceFolder) {
    Plan plan;
    plan.root = QDir::cleanPath(root);
    plan.work = plan.root + QLatin1Char('/') + WorkPath;
    if (!PrivateFiles::makePath(plan.work))
        failed(errno ? errno : EACCES, plan.work, u("を作れません"));
    realFolder(plan.root, WorkPath.split(u'/'), plan.work);
    // a refused correction leaves nothing of itself in the work folder
    try {
        stage(plan, sourceFolder);
    } catch (...) {
        removeWorkCopies(plan);
        throw;
    }
    return plan;
}

void install(const Plan &plan) {
    struct Done {
        QString target, backup;   // no backup: the file is new
    };
    std::vector<Done> done;
    try {
        for (const Item &item : plan.items) {
            QFile source(item.source);
            if (!source.open(QIODevice::ReadOnly))
                failed(errno ? errno : ENOENT, item.source, CannotRead);
            const QString folder = QFileInfo(item.target).absolutePath();
            QTemporaryFile next(QStringLiteral("%1/.%2.XXXXXX").arg(folder, item.record.name));
            if (!next.open())
                failed(errno ? errno : EIO, item.target, CannotWrite);
            // a piece at a time: a file may be large
            for (;;) {
                const QByteArray piece = source.read(1 << 20);
                if (source.error() != QFileDevice::NoError)
                    failed(errno ? errno : EIO, item.source, CannotRead);
                if (piece.isEmpty())
                    break;
                if (next.write(piece) != piece.size())
                    failed(errno ? errno : EIO, item.target, CannotWrite);
            }
            if (!next.flush() || ::fsync(next.handle()) != 0)
                failed(errno ? errno : EIO, item.target, CannotWrite);
            // the mode of the file it replaces, writable by its owner; a
            // running program keeps its old file, since nothing is
            // overwritten in place
            const QFile::Permissions mode = item.replaces ? QFile::permissions(item.target) | QFile::WriteOwner
                                                          : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
            if (!next.setPermissions(mode))
                failed(EACCES, next.fileName(), u("の属性を設定できません"));
            Done d{item.target, {}};
            if (item.replaces) {
                d.backup = freeName(folder, item.record.name);
                // a second name for the old file, or failing that a new one
                if (::link(native(item.target).constData(), native(d.backup).constData()) != 0 &&
                    ::rename(native(item.target).constData(), native(d.backup).constData()) != 0)
                    failed(errno, item.target, u("を置き換えられません"));
            }
            done.push_back(d);
            if (::rename(native(next.fileName()).constData(), native(item.target).constData()) != 0)
                failed(errno, item.target, CannotWrite);
            next.setAutoRemove(false);
        }
    } catch (...) {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            if (it->backup.isEmpty()) {
                QFile::remove(it->target);
            } else {
                ::rename(native(it->backup).constData(), native(it->target).constData());
                QFile::remove(it->backup);   // still there when it was a second name
            }
        }
        removeWorkCopies(plan);
        throw;
    }
    QStringList folders;
    for (const Done &d : done) {
        if (!d.backup.isEmpty())
            QFile::remove(d.backup);
        const QString folder = QFileInfo(d.target).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    for (const QString &folder : folders)
        syncFolder(folder);
    removeWorkCopies(plan);
}

void discard(const Plan &plan) {
    removeWorkCopies(plan);
}

}  // namespace Setup
