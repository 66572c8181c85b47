/*
 * Packs database files from a server folder into one LZH archive split over disks, and brings such
 * an archive back into the folder. A save copies each file to the work folder, packs the copies
 * and hands the archive to File_Copy. A load joins the parts in a private sub-folder, unpacks them
 * there and passes the database files one at a time to placeMasterFile. Helpers report trouble by
 * throwing QrtError; the save and the load catch it, show a message and clear their work files.
 * Their boolean result steers the dialog and does not tell success from failure.
 */
#include "archive/TakeoffDbFiles.h"
#include "archive/M_FDD分割結合.h"

#include "platform/Drives.h"
#include "platform/ErrorText.h"
#include "platform/Lzh.h"
#include "platform/MsgBox.h"
#include "platform/PrivateFiles.h"
#include "platform/QrtError.h"
#include "platform/SourceDb.h"
#include "platform/SqliteFile.h"
#include "platform/Utf8.h"
#include "platform/WaitCursor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QScopeGuard>

namespace Fdd {

namespace {

const QString Confirm = QStringLiteral("確認");
const QString BadDatabase = QStringLiteral("データベースが不正です。修復して下さい。");
const QString Retry = QStringLiteral("処理に異常が発生しました。最初からやり直してください");

QString inFolder(const QString &folder, const QString &name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The database files directly in a folder, by name; links are not followed.
QStringList dbFiles(const QString &folder) {
    QDir dir(folder);
    // A missing folder is an error of its own, because entryList would return an empty list for it
    // and look like a folder without databases.
    if (!dir.exists())
        throw QrtError(Drives::NotFound, folder + u(" がありません。"), QStringLiteral("データベースファイル"));
    return dir.entryList({u("*") + DbFileExt}, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
}

// The comparison covers the whole file name, so the wanted name must carry its extension; only the
// result has it cut off. Names unfit for a path are passed over, and the first match in name order
// wins.
QString findDb(const QString &folder, const QString &fileName) {
    const QString want = SourceDb::nameKey(fileName).toUpper();
    for (const QString &f : dbFiles(folder)) {
        const QString name = checkedFileName(f);
        if (!name.isEmpty() && SourceDb::nameKey(name).toUpper() == want)
            return name.chopped(DbFileExt.size());
    }
    return {};
}

// Writes bytes to a file through a temporary one renamed at the end.
void writeWhole(const QString &path, const QByteArray &bytes, const QDateTime &modified = {}) {
    // Until commit succeeds the target keeps its old contents, so a full disk or a short write
    // leaves the previous file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        // The folder is tested, not the file, since the temporary file is created beside the
        // target. The number matters: RC_MstDB_Load shows a different message for WriteProtected.
        const bool denied = !QFileInfo(QFileInfo(path).absolutePath()).isWritable();
        throw QrtError(denied ? Drives::WriteProtected : Drives::Other, ErrorText::file(path, QStringLiteral("に書き込めません"), f),
                       QStringLiteral("ファイル書込"));
    }
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw QrtError(Drives::Other, ErrorText::file(path, QStringLiteral("に書き込めません"), f), QStringLiteral("ファイル書込"));
    if (modified.isValid()) {
        QFile done(path);
        if (done.open(QIODevice::ReadWrite))
            done.setFileTime(modified, QFileDevice::FileModificationTime);
    }
}

// A file that is already gone counts as removed; one that stays throws, so no caller goes on
// believing it has been deleted.
void removeFile(const QString &path) {
    QFile f(path);
    if (f.exists() && !f.remove())
        throw QrtError(Drives::WriteProtected, ErrorText::file(path, QStringLiteral("を削除できません"), f), QStringLiteral("ファイル削除"));
}

bool isDbFile(const QString &name) { return name.endsWith(DbFileExt, Qt::CaseInsensitive); }

}  // namespace

const QStringList &rcMasterDatabases() {
    static const QStringList names = [] {
        QStringList out;
        for (const char *n : {"ＲＣフックマスター", "ＲＣロス率マスター", "ＲＣ構造マスター", "ＲＣ単重マスター",
                              "ＲＣ定尺マスター", "ＲＣ定着マスター", "ＲＣ部位別基準マスター", "ＲＣ名称マスター",
                              "ＲＣ用途マスター"})
            out << u("R30_") + u(n);
        return out;
    }();
    return names;
}

// A name is refused, not repaired: if safeBaseName would change anything the result is empty.
// Folders are dropped first, so "a\b/c.db" gives "c.db" and "x/.." gives an empty string. Callers
// that compare the result with their input therefore refuse names with a folder part as well.
QString checkedFileName(const QString &name) {
    const QString base = QString(name).replace(u'\\', u'/').section(u'/', -1);
    if (base.isEmpty() || base == u(".") || base == u(".."))
        return {};
    return safeBaseName(base) == base ? base : QString();
}

QString lzhFolder() { return workFolder() + u("/LZH"); }

void Lzh_Folder_Del() {
    const QString folder = lzhFolder();
    QDir dir(folder);
    if (!dir.exists())
        return;
    // Just the files directly in the folder are deleted. rmdir takes away an empty folder only, so
    // a sub-folder would keep it in place without an error.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        removeFile(inFolder(folder, name));
    dir.rmdir(folder);
}

QString Find_MstMDF(const QString &serverFolder, const QString &fileName) { return findDb(serverFolder, fileName); }

QString Find_DataMDF(const QString &serverFolder, const QString &fileName) { return findDb(serverFolder, fileName); }

int DB_Attach(const QString &name, const QString &kind, const QString &serverFolder) {
    QString folder;
    if (kind == u("0") || kind == u("1") || kind == u("2"))
        folder = serverFolder;
    else if (kind == u("3"))
        folder = workFolder();
    else
        return -1;
    QString why;
    const QString file = name + DbFileExt;
    // The name is checked before it becomes part of a path; either this test or the database check
    // fills in the reason shown below.
    if (checkedFileName(file) != file)
        why = u("名前が使えません。");
    else if (SqliteFile::sound(inFolder(folder, file), &why))
        return 0;
    MsgBox::show(name + u("のアタッチに失敗しました\n") + why, MsgBox::Icon::Critical);
    return -1;
}

int DB_Detach(const QString &) { return 0; }

bool RC_MstDB_Save(const QStringList &databases, QString &name, const QString &serverFolder,
                   const Drives::Disk *disk) {
    QString n = name.trimmed();
    // The cut is at the first period: "Abc.mdf" becomes "Abc", while ".MDF" leaves nothing and
    // falls back to the default name below. Any other period is refused next.
    if (n.contains(u(".MDF"), Qt::CaseInsensitive))
        n = n.left(n.indexOf(u'.'));
    if (n.contains(u'.')) {
        MsgBox::show(u("ファイル名にピリオド(.)は使えません。"), MsgBox::Icon::Critical);
        return false;
    }
    if (n.isEmpty())
        n = u("ZORIR");
    // Handed back before the last check, so the caller sees the trimmed or default name even when
    // baseNameFault refuses it.
    name = n;
    if (const QString fault = baseNameFault(n); !fault.isEmpty()) {
        MsgBox::show(fault, MsgBox::Icon::Exclamation);
        return false;
    }
    QStringList copies;
    QString archive;
    // Captures by reference, so it covers copies added later. Failures to remove are ignored, as
    // it also runs while another error is being handled.
    auto removeCopies = [&] {
        for (const QString &c : copies)
            QFile::remove(c);
    };
    try {
        for (const QString &db : databases) {
            if (DB_Detach(db) != 0) {
                MsgBox::show(BadDatabase, MsgBox::Icon::Exclamation, MsgBox::Buttons::Ok, Confirm);
                return false;
            }
        }
        const QString work = workFolder();
        archive = inFolder(work, (n + u(".LZH")).toUpper());
        {
            WaitCursor wait;
            for (const QString &db : databases) {
                const QString file = checkedFileName(db + DbFileExt);
                if (file.isEmpty())
                    throw QrtError(Drives::Other, db + u(" は使えない名前です。"), QStringLiteral("FDD保存"));
                // Listed before the copying starts, so that a copy broken off half-way is removed
                // too.
                copies << inFolder(work, file);
                SqliteFile::copy(inFolder(serverFolder, file), copies.last());
            }
        }
        // The server's own files are checked here, not the copies. DB_Attach has already shown its
        // reason when this message follows, and no archive has been built yet.
        for (const QString &db : databases) {
            if (DB_Attach(db, u("1"), serverFolder) != 0) {
                MsgBox::show(BadDatabase, MsgBox::Icon::Exclamation, MsgBox::Buttons::Ok, Confirm);
                removeCopies();
                return true;
            }
        }
        // Packing has its own handler so that its failure gets its own message and returns true;
        // errors from the other steps reach the outer handler, which returns false.
        try {
            std::vector<Lzh::Entry> entries;
            for (const QString &c : copies) {
                QFile f(c);
                if (!f.open(QIODevice::ReadOnly))
                    throw QrtError(Drives::Other, ErrorText::file(c, QStringLiteral("を開けません"), f), QStringLiteral("FDD保存"));
                // Each file is held whole in memory until the archive is built, so the databases
                // together must fit.
                entries.push_back({QFileInfo(c).fileName(), f.readAll(), QFileInfo(c).lastModified()});
            }
            // a fresh archive: nothing of an earlier save travels along
            writeWhole(archive, Lzh::build(entries));
        } catch (const QrtError &) {
            MsgBox::show(u("ファイルの圧縮中にエラーが発生しました。最初からやり直してください"));
            QFile::remove(archive);
            removeCopies();
            return true;
        }
        if (!disk || disk->root.isEmpty()) {
            MsgBox::show(u("保存先ドライブ名不正(") + (disk ? disk->label : QString()) + u(")"),
                         MsgBox::Icon::Exclamation);
            QFile::remove(archive);
            removeCopies();
            return true;
        }
        // MasterFormat is also what RC_MstDB_Load passes to File_Joint; the two must stay the same
        // for a saved set to be joined again.
        const CopyResult r = File_Copy(archive, *disk, PartSize, MasterFormat);
        QFile::remove(archive);
        if (r == CopyResult::Failed)
            MsgBox::show(Retry);
        removeCopies();
        return true;
    } catch (const QrtError &) {
        // The path is still empty when the failure came before the archive was named.
        if (!archive.isEmpty())
            QFile::remove(archive);
        removeCopies();
        MsgBox::show(u("ファイルコピーが失敗しました。はじめからやり直してください"));
        return false;
    }
}

namespace {
// One master file of the archive put in place of the server's own: asked
// before an older one is replaced, never when the file is damaged.
void placeMasterFile(const QString &name, const QString &base, const QString &unpacked, const QString &serverFolder,
                     const QMap<QString, QDateTime> &made) {
    // The match is exact, in letter case and character width, unlike the search in the server
    // folder below.
    if (!rcMasterDatabases().contains(base)) {
        MsgBox::show(u("｢") + base + u("」は、ＱＲＴ/ＲＣ のマスタデータではありません．"),
                     MsgBox::Icon::Exclamation);
    } else {
        bool place = true;
        // The result has no extension and may be spelled differently from the archive's name, so
        // the existing file and the target can be two different paths.
        const QString found = Find_MstMDF(serverFolder, name);
        const QString target = inFolder(serverFolder, name);
        if (!found.isEmpty()) {
            const QString onServer = inFolder(serverFolder, found + DbFileExt);
            const QString format = QStringLiteral("yyyy/MM/dd  H:mm:ss");
            // The time recorded in the archive is preferred; the unpacked file's own time stands
            // in when the archive's list has no entry under this name.
            const QDateTime source = made.value(name, QFileInfo(unpacked).lastModified());
            place = MsgBox::show(target + u("が既に存在しています。\n      コピー先ファイル  作成日時  ") +
                                     Drives::created(onServer).toString(format) +
                                     u("\n      コピー元ファイル  作成日時  ") + source.toString(format) +
                                     u("\n 上書きしてもよろしいですか？"),
                                 MsgBox::Icon::Question, MsgBox::Buttons::YesNo, MsgBox::AppTitle,
                                 MsgBox::No) == MsgBox::Yes;
            if (place)
                DB_Detach(base);
        }
        if (place) {
            // a damaged file never takes the place of the server's own
            if (!SqliteFile::sound(unpacked)) {
                MsgBox::show(BadDatabase, MsgBox::Icon::Exclamation, MsgBox::Buttons::Ok, Confirm);
            } else {
                QFile in(unpacked);
                if (!in.open(QIODevice::ReadOnly))
                    throw QrtError(Drives::NotFound, ErrorText::file(unpacked, QStringLiteral("を開けません"), in));
                const QByteArray bytes = in.readAll();
                in.close();
                // the old log belongs to the old file
                SqliteFile::removeSideFiles(target);
                writeWhole(target, bytes);
                // An old file under another spelling would remain as a second match for the same
                // master. It goes only after the new file is completely written.
                if (!found.isEmpty() && found + DbFileExt != name) {
                    const QString old = inFolder(serverFolder, found + DbFileExt);
                    SqliteFile::removeSideFiles(old);
                    removeFile(old);
                }
                if (DB_Attach(base, u("1"), serverFolder) != 0)
                    MsgBox::show(BadDatabase, MsgBox::Icon::Exclamation, MsgBox::Buttons::Ok, Confirm);
            }
        }
    }
}
}  // namespace

bool RC_MstDB_Load(const QString &firstPart, const QString &serverFolder) {
    // Declared outside the try block so that the handler can name the master being placed when the
    // write failed.
    QString base;
    // whichever way the load ends, what it joined and unpacked in the work
    // folder goes with the folder
    const auto tidy = qScopeGuard([] {
        // The guard runs in a destructor, where an escaping exception would end the program.
        try {
            Lzh_Folder_Del();
        } catch (const QrtError &) {
        }
    });
    try {
        const QString partName = checkedFileName(firstPart);
        if (partName.isEmpty())
            throw QrtError(Drives::NotFound, firstPart + u(" は使えない名前です。"), QStringLiteral("FDD読込"));
        // Leftovers of an earlier load must go first, because the loop below takes every database
        // file it finds in this folder.
        Lzh_Folder_Del();
        const QString lzh = lzhFolder();
        if (!PrivateFiles::makePath(lzh))
            throw QrtError(Drives::WriteProtected, lzh + u(" を作成できません。"), QStringLiteral("FDD読込"));
        const JoinResult joined = File_Joint(inFolder(QFileInfo(firstPart).absolutePath(), partName), lzh, MasterFormat);
        if (!joined.ok) {
            MsgBox::show(Retry, MsgBox::Icon::Exclamation);
            return true;
        }
        // the whole archive is checked before any entry takes its name;
        // a name unfit for a path is never written
        std::vector<Lzh::Info> entries;
        try {
            entries = Lzh::extractAll(joined.joined, lzh, MaxDbFileBytes, MaxDbFilesBytes,
                                      [](const QString &base) { return checkedFileName(base) == base; });
        } catch (const QrtError &) {
            MsgBox::show(Retry, MsgBox::Icon::Exclamation);
            return true;
        }
        QFile::remove(joined.joined);
        QMap<QString, QDateTime> made;
        QString name;
        for (const Lzh::Info &e : entries) {
            made.insert(e.name, e.modified);
            if (isDbFile(e.name))
                name = e.name;   // the last one wins
        }
        if (name.isEmpty()) {
            MsgBox::show(u("ＱＲＴ／ＲＣ Ｖｅｒ．３ のマスタデータではありません。"), MsgBox::Icon::Exclamation);
            return false;
        }
        // The first pass takes the archive's last database entry, later ones the first remaining
        // file by name: entries A, C, B are placed as B, A, C. Each pass deletes its file, placed
        // or not, and removeFile throws if it cannot, so the same file never comes round again.
        while (!name.isEmpty()) {
            base = name.chopped(DbFileExt.size());
            const QString unpacked = inFolder(lzh, name);
            placeMasterFile(name, base, unpacked, serverFolder, made);
            removeFile(unpacked);
            SqliteFile::removeSideFiles(unpacked);
            name.clear();
            for (const QString &f : dbFiles(lzh)) {
                name = checkedFileName(f);
                if (!name.isEmpty())
                    break;
                removeFile(inFolder(lzh, f));
            }
        }
        // Done before the end message, so a failed removal is reported as an error instead; the
        // guard then finds nothing left to do.
        Lzh_Folder_Del();
        MsgBox::show(EndMessage);
        return false;
    } catch (const QrtError &e) {
        if (e.number() == Drives::WriteProtected) {
            MsgBox::show(u("「") + base + u("」が、サーバーに書き込み出来ません。"), MsgBox::Icon::Critical);
        } else {
            MsgBox::show(u("更新するマスターファイルが見つかりません。"), MsgBox::Icon::Critical);
        }
        return false;
    }
}

}  // namespace Fdd
