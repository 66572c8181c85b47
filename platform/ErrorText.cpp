/*
 * Builds the user's sentence for a failed file operation. file() puts the path and the attempted
 * action in front of what fileCause() finds; fileCause() first turns the device's error text back
 * into an errno for cause() to word, and looks at the disk itself only when that gives nothing. No
 * state is kept, but the file system is queried while the message is built, so the answer
 * describes the disk at that moment, not at the moment of the failure.
 */
#include "platform/ErrorText.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

namespace ErrorText {
namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// The system's reason as the file told it: Qt keeps only its text.
int reasonOf(const QFileDevice &f) {
    // The comparison is by exact text, so a reason outside this list, or a text Qt wrote itself,
    // gives 0, for which cause() returns an empty string.
    const QString text = f.errorString();
    for (int e : {ENOENT, ENOTDIR, EACCES, EPERM, EROFS, ENOSPC, EDQUOT, EISDIR, EFBIG, EIO, ENAMETOOLONG, EMFILE, ENFILE,
                  ETXTBSY, ENODEV, ENXIO, ENOMEDIUM})
        if (text == qt_error_string(e))
            return e;
    return 0;
}

// A folder of the path that is not there: missing, or a file where the path
// needs a folder ("a.txt/b.csv").
QString folderFault(const QString &folder) {
    // Walks up from the deepest folder: for "/a/b.txt/c" with b.txt a file, c is not there, and
    // the next step names b.txt as the obstacle.
    for (QString f = folder; !f.isEmpty(); ) {
        const QFileInfo fi(f);
        if (fi.exists() && !fi.isDir())
            return QStringLiteral("「%1」はフォルダではなくファイルです。").arg(native(f));
        if (fi.exists())
            break;
        // The root's parent is the root itself; without the test after this the loop would not
        // end.
        const QString up = fi.dir().path();
        if (up == f || fi.isRoot())
            break;
        f = up;
    }
    return QStringLiteral("フォルダ「%1」がありません。").arg(native(folder));
}
}  // namespace

QString cause(int err, const QString &path) {
    const QString folder = QFileInfo(path).absolutePath();
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        if (!QFileInfo(folder).isDir())
            return folderFault(folder);
        return QStringLiteral("ファイルがありません。");
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        return QStringLiteral("ディスクが入っていないか、読み取れません。");
    case EACCES:
    case EPERM:
    case ETXTBSY:
        return QStringLiteral("アクセスが許可されていません。ファイルとフォルダの設定を確認してください。");
    case EROFS:
        return QStringLiteral("書き込みが禁止されています（読み取り専用）。");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("ディスクの空き容量が足りません。");
    case EISDIR:
        return QStringLiteral("同じ名前のフォルダがあります。");
    case EIO:
        return QStringLiteral("ディスクの読み書きに失敗しました（媒体を確認してください）。");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名が長すぎます。");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます。");
    default:
        return {};
    }
}

QString fileCause(const QFileDevice &f, const QString &path) {
    const QString folder = QFileInfo(path).absolutePath();
    const QString known = cause(reasonOf(f), path);
    if (!known.isEmpty())
        return known;
    // Tested ahead of the folder checks, because a directory at this path could pass them all and
    // end in the general advice.
    if (QFileInfo(path).isDir())
        return QStringLiteral("同じ名前のフォルダがあります。");
    // no reason given: what the folder shows
    if (!QFileInfo(folder).isDir())
        return folderFault(folder);
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.isReadOnly())
        return QStringLiteral("書き込みが禁止されています（読み取り専用）。");
    if (disk.isValid() && disk.bytesAvailable() < 64 * 1024)
        return QStringLiteral("ディスクの空き容量が足りません。");
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("アクセスが許可されていません。ファイルとフォルダの設定を確認してください。");
    return QStringLiteral("ファイルとディスクを確認してください。");
}

// The three-argument arg() fills the markers in one pass, so a "%2" inside a file name stays as it
// is.
QString file(const QString &path, const QString &doing, const QFileDevice &f) {
    // the cause says what the system's text says; Qt's own fallback text says nothing
    return QStringLiteral("「%1」%2。%3").arg(native(path), doing, fileCause(f, path));
}

}  // namespace ErrorText
