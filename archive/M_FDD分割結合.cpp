/*
 * Cuts an archive into disk-sized parts and joins such parts into one archive again, talking to
 * the user through message boxes as it goes. Both directions build part names with partName, so
 * the number format given when joining must be the one used when cutting. Disk work runs through
 * attempt, which turns a disk error into a question and repeats the step. Nothing records how many
 * parts a set has, so a join ends when the user says so, and JoinResult carries what a caller
 * needs to judge whether the set was complete. The name and work folder helpers prepare the names
 * and the place that archives are made under.
 */
#include "archive/M_FDD分割結合.h"
#include "core/M_DB_Open.h"
#include "platform/Db.h"
#include "platform/Lzh.h"
#include "platform/ErrorText.h"
#include "platform/MsgBox.h"
#include "platform/PrivateFiles.h"
#include "platform/QrtError.h"
#include "platform/Repaint.h"
#include "platform/Settings.h"
#include "platform/Sjis.h"
#include "platform/Utf8.h"
#include "platform/WaitCursor.h"

#include <QFile>
#include <QFileInfo>

namespace Fdd {

namespace {

const QString Title = QStringLiteral("確認");

// Works on whole code points, so a character outside the BMP is judged once and not as two
// surrogates.
bool refusedChar(char32_t c) {
    if (c < 0x20 || c == 0x7f)
        return true;
    switch (c) {
    case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
        return true;
    default:
        break;
    }
    const QString s = QString::fromUcs4(&c, 1);
    // a character CP932 writes as the byte of "\" would be a separator there
    return !Sjis::encodable(s) || Sjis::encode(s) == "\\";
}

// Names a FAT volume (and the programs that read it) keep for devices.
bool deviceName(const QString &base) {
    // The fixed names are compared whole and without regard to case: "con" matches, "CONTROL" does
    // not.
    static const QStringList fixed{u("CON"), u("PRN"), u("AUX"), u("NUL")};
    const QString up = base.toUpper();
    if (fixed.contains(up))
        return true;
    // A port name is exactly four characters ending in 1 to 9, so "lpt1" is caught while "COM0"
    // and "COM10" pass.
    return up.size() == 4 && (up.startsWith(u("COM")) || up.startsWith(u("LPT"))) && up[3] >= u'1' && up[3] <= u'9';
}

// The wording depends on the direction for a missing file only. A number without a case of its own
// gets the "disk not ready" text, so a newly retryable error needs a case here to be described
// properly.
QString diskErrorText(long number, bool joining) {
    const QString again = u("続ける時は､フロッピーをセットし<OK>(Enter)を選んで下さい");
    QString lines;
    switch (number) {
    case Drives::NotFound:
        lines = (joining ? u("対照ファイルがありません内容を確認して下さい") : u("対象ファイルがありません内容を確認して下さい")) +
                u("\n") + again;
        break;
    case Drives::DeviceIO:
        lines = u("フロッピーのフォーマットが違います\nフロッピーディスクを確認して下さい\n") +
                u("処理を続ける時は､フロッピーをセットし<OK>(Enter)を選んで下さい");
        break;
    case Drives::Unavailable:
        lines = u("ドライブの準備ができていません フロッピーをセットして下さい\n") + again;
        break;
    case Drives::WriteProtected:
        lines = u("フロッピーがライトプロテクト状態です。\n") + again;
        break;
    default:   // NotReady
        lines = u("ディスクの準備ができていません フロッピーをセットして下さい\n") + again;
        break;
    }
    return lines + u("\n処理を中止する時は、<ｷｬﾝｾﾙ>(Esc)を選んで下さい");
}

// Runs a disk step until it succeeds. A disk error asks whether to try
// again (OK) or stop (Cancel); any other error is shown. False when the
// operation is to stop.
template <typename Step>
bool attempt(Step step, bool joining) {
    // The step may run many times, so it must be repeatable from its start and set its results
    // afresh on each run. Only QrtError is caught; other exceptions leave the loop.
    for (;;) {
        try {
            step();
            return true;
        } catch (const QrtError &e) {
            // Joining only reads the disks, so a write protection error there is not something a
            // disk change is asked for; it is shown as an ordinary error and ends the operation.
            const bool known = Drives::retryable(e.number()) && !(joining && e.number() == Drives::WriteProtected);
            if (!known) {
                MsgBox::error(e);
                return false;
            }
            if (MsgBox::show(diskErrorText(e.number(), joining), MsgBox::Icon::Information, MsgBox::Buttons::OkCancel,
                             Title) != MsgBox::Ok)
                return false;
        }
    }
}

void letRepaint() { Repaint::settle(); }

// A disk's root may already end in a slash, and adding another would double it in the path shown
// to the user.
QString inFolder(const QString &folder, const QString &name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

}  // namespace

// The order matters: characters are replaced first, then "..", then the ends are trimmed and the
// length cut, and device names are checked last, on the name as it will really be used.
QString safeBaseName(const QString &name) {
    QString out;
    for (const char32_t c : name.toUcs4())
        out += refusedChar(c) ? QStringLiteral("_") : QString::fromUcs4(&c, 1);
    // ".." never survives, even where it would not climb
    while (out.contains(u("..")))
        out.replace(u(".."), u("_"));
    // Ideographic spaces (U+3000) count as blanks here, beside the ordinary space and the dot.
    auto trimEnds = [](QString s) {
        while (!s.isEmpty() && (s.front() == u' ' || s.front() == u'.' || s.front() == QChar(0x3000)))
            s.remove(0, 1);
        while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'.' || s.back() == QChar(0x3000)))
            s.chop(1);
        return s;
    };
    // Trimming comes before the cut so that leading blanks use up none of the 64 bytes, and again
    // after it because the cut can leave a blank or dot at the new end.
    out = trimEnds(Sjis::cutB(trimEnds(out), MaxBaseBytes));
    // The underscore is added after the cut without breaking the limit, since a device name has at
    // most four characters: "CON" becomes "CON_".
    if (deviceName(out))
        out += u'_';
    return out;
}

// A name is accepted exactly when safeBaseName leaves it unchanged, so the two cannot disagree
// about what is allowed.
QString baseNameFault(const QString &name) {
    if (name.trimmed().isEmpty())
        return u("保存ファイル名を入力して下さい。");
    const QString safe = safeBaseName(name);
    if (safe == name)
        return {};
    // Reached by a name such as ".", which is not blank but has nothing left once its ends are
    // trimmed; there is then no replacement to suggest.
    if (safe.isEmpty())
        return u("保存ファイル名「") + name + u("」はファイル名に使えません。別の名前を入力して下さい。");
    return u("保存ファイル名「") + name + u("」には、ファイル名に使えない文字や長さがあります。\n「") + safe +
           u("」のように変更して下さい。");
}

QStringList exchangeFolders() {
    QStringList out;
    for (const auto &kv : Settings::entries(AppKey, Keys::ExchangeSection))
        out << kv.second;
    return out;
}

// The permissions are set on every call, whether or not the folder was there before. A failure to
// set them is not reported, unlike a failure to make the folder.
QString workFolder() {
    const QString folder = Db::localFolder() + QStringLiteral("/TEMP");
    if (!PrivateFiles::makePath(folder))
        throw QrtError(Drives::Other, folder + u(" を作成できません。"), QStringLiteral("作業フォルダ"));
    // an older folder may have been made with looser rights
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

void clearWorkFolder() {
    const QString folder = workFolder();
    for (const QString &name : Drives::files(folder))
        Drives::remove(folder + u'/' + name);
}

// The zeros of the format are places and its other characters are copied. With "100" there are two
// places: 2 is padded to "02" and gives "102", while 100 has three digits, so the first place
// takes "10" and the second "0", giving "1100".
QString partNumber(int k, const QString &format) {
    const int places = int(format.count(u'0'));
    QString digits = QString::number(k).rightJustified(places, u'0');
    QString out;
    qsizetype next = 0;
    for (const QChar c : format) {
        if (c != u'0') {
            out += c;
            continue;
        }
        // the first place takes every digit the places cannot hold
        const qsizetype take = next == 0 ? digits.size() - places + 1 : 1;
        out += digits.mid(next, take);
        next += take;
    }
    return out;
}

QString partName(const QString &base, int k, const QString &format) {
    return base + u'.' + partNumber(k, format);
}

// Rounds up: 3,000,000 bytes in parts of 1,400,000 make 3. An empty archive, or a size of zero or
// less, makes 0.
int partCount(qint64 length, qint64 size) { return size <= 0 ? 0 : int((length + size - 1) / size); }

CopyResult File_Copy(const QString &archive, const Drives::Disk &disk, qint64 size, const QString &format,
                     const std::function<void(bool)> &status) {
    auto showStatus = [&](bool writing) {
        if (status)
            status(writing);
        letRepaint();
    };
    try {
        const qint64 length = Drives::fileSize(archive);
        const int parts = partCount(length, size);
        // Drops the last four characters, so the archive's name must end in a three-letter
        // extension such as ".lzh".
        const QString base = QFileInfo(archive).fileName().chopped(4);
        for (int k = 1; k <= parts; ++k) {
            // The last part takes the remainder: 3,000,000 bytes leave 200,000 for part 3. An
            // exact multiple leaves a full part, not an empty one.
            const qint64 bytes = k < parts ? size : length - size * (parts - 1);
            const QString path = inFolder(disk.root, partName(base, k, format));
            // One turn is one try at the same part. Too little room or a declined overwrite goes
            // back to the disk prompt, and only a finished write breaks out to the next part.
            for (;;) {
                showStatus(false);
                if (MsgBox::show(QString::number(k) + u(" 枚目のフロッピーディスクをＦＤＤに入れてください。"),
                                 MsgBox::Icon::None, MsgBox::Buttons::OkCancel, Title) != MsgBox::Ok) {
                    if (k > 1)
                        MsgBox::show(u("保存を中止しました。\nディスクには全 %1 枚のうち %2 枚しか書き込まれていないため、"
                                       "この組は読み込めません。")
                                         .arg(parts)
                                         .arg(k - 1),
                                     MsgBox::Icon::Exclamation, MsgBox::Buttons::Ok, Title);
                    return CopyResult::Cancelled;
                }
                showStatus(true);
                qint64 room = 0;
                bool exists = false;
                QDateTime made;
                // Everything learned about the disk is gathered in one step, so a retry after a
                // disk change measures the new disk from the start; room is assigned before the
                // old part's size is added to it.
                if (!attempt(
                        [&] {
                            Drives::touch(disk);
                            // a link planted in the part's place is never written through
                            Drives::refuseLink(path);
                            room = Drives::freeBytes(disk.root);
                            exists = Drives::fileExists(path);
                            if (exists) {
                                room += Drives::fileSize(path);   // it will be replaced
                                made = Drives::created(path);
                            }
                        },
                        false))
                    return CopyResult::Failed;
                // The shortage is shown zero-padded to seven digits: 1,400,000 bytes against
                // 1,000,000 free shows 0400000.
                if (bytes > room) {
                    MsgBox::show(QStringLiteral("%1").arg(bytes - room, 7, 10, QLatin1Char('0')) +
                                     u(" バイト容量が不足しています。\nこのﾌﾛｯﾋﾟｰﾃﾞｨｽｸには保存できません。\n"
                                       "別のﾌﾛｯﾋﾟｰﾃﾞｨｽｸに交換して下さい。"),
                                 MsgBox::Icon::None, MsgBox::Buttons::Ok, Title);
                    continue;
                }
                if (exists) {
                    if (MsgBox::show(path + u("が既に存在しています。\n      作成日時 ") +
                                         made.toString(QStringLiteral("yyyy/MM/dd  H:mm:ss")) +
                                         u("\n 上書きしてもよろしいですか？"),
                                     MsgBox::Icon::None, MsgBox::Buttons::YesNo, Title, MsgBox::No) != MsgBox::Yes)
                        continue;
                    // The old part is deleted before the new one is written because the room check
                    // above has already counted its bytes as free.
                    if (!attempt([&] { Drives::remove(path); }, false))
                        return CopyResult::Failed;
                }
                // Only the current part is held in memory. Part k starts at size * (k - 1), so
                // part 3 starts at byte 2,800,000 for parts of 1,400,000.
                const QByteArray part = Drives::read(archive, size * (k - 1), bytes);
                if (part.size() != bytes)
                    throw QrtError(Drives::Other, archive + u(" が途中で変わりました。"), QStringLiteral("FDD保存"));
                // The wait cursor lives inside the step, so it is gone before attempt puts up a
                // question about a failed write.
                if (!attempt(
                        [&] {
                            WaitCursor wait;
                            Drives::writeSynced(path, part);
                        },
                        false))
                    return CopyResult::Failed;
                break;
            }
        }
        showStatus(false);
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return CopyResult::Failed;
    }
    MsgBox::show(u("ＦＤの保存が終了しました。"), MsgBox::Icon::None, MsgBox::Buttons::Ok, Title);
    return CopyResult::Done;
}

// The ok flag stays false until the final flush succeeds, so each early return reports failure by
// itself. The joined file can then hold some of the parts, and a caller must test ok before using
// it.
JoinResult File_Joint(const QString &first, const QString &folder, const QString &format, qint64 size) {
    JoinResult r;
    const QFileInfo firstInfo(first);
    const QString base = firstInfo.fileName().chopped(4);
    const QString from = firstInfo.absolutePath();
    r.joined = inFolder(folder, base + u(".lzh"));
    QFile out(r.joined);
    if (out.exists() && !out.remove()) {
        MsgBox::error(QrtError(Drives::Other, ErrorText::file(r.joined, QStringLiteral("を削除できません"), out), QStringLiteral("FDD読込")));
        return r;
    }
    if (!out.open(QIODevice::WriteOnly)) {
        MsgBox::error(QrtError(Drives::Other, ErrorText::file(r.joined, QStringLiteral("に書き込めません"), out), QStringLiteral("FDD読込")));
        return r;
    }
    // Checks and adds one part, reporting its own failures; r.parts being 0 marks the first part,
    // the only one that must begin like an archive. The counters change only after the bytes are
    // written.
    auto append = [&](const QString &path) {
        // the size, and the first part's header, are checked before a part
        // is read: a large foreign file is refused at once
        QByteArray bytes;
        qint64 length = 0;
        if (!attempt(
                [&] {
                    WaitCursor wait;
                    length = Drives::fileSize(path);
                    // The first part is read only as far as its header at this point. Later parts
                    // are read whole with one byte more than allowed, so that a file growing after
                    // the size check shows up below.
                    if (length <= size)
                        bytes = Drives::read(path, 0, r.parts == 0 ? Lzh::HeaderBytes : size + 1);
                },
                true))
            return false;
        QString why;
        if (length > size)
            why = u("%1 は %2 バイトあり、分割書庫の一枚分の %3 バイトを超えています。")
                      .arg(path, Lzh::sizeText(length), Lzh::sizeText(size));
        else if (r.parts == 0 && !Lzh::startsArchive(bytes))
            why = u("%1 は LZH 形式の書庫の始まりではありません。").arg(path);
        if (!why.isEmpty()) {
            MsgBox::show(why, MsgBox::Icon::Exclamation, MsgBox::Buttons::Ok, Title);
            return false;
        }
        // The header was accepted, so the first part is now read again from its beginning,
        // replacing the header bytes.
        if (r.parts == 0 && !attempt([&] { bytes = Drives::read(path, 0, size + 1); }, true))
            return false;
        if (bytes.size() > size) {
            MsgBox::show(u("%1 が読み込み中に変わりました。").arg(path), MsgBox::Icon::Exclamation, MsgBox::Buttons::Ok, Title);
            return false;
        }
        if (out.write(bytes) != bytes.size()) {
            MsgBox::error(QrtError(Drives::Other, ErrorText::file(r.joined, QStringLiteral("に書き込めません"), out), QStringLiteral("FDD読込")));
            return false;
        }
        ++r.parts;
        // A part of exactly the full size cannot tell whether another follows: 2,800,000 bytes cut
        // at 1,400,000 end on a full part.
        r.lastWhole = bytes.size() == size;
        return true;
    };
    if (!append(first)) {
        out.remove();   // nothing of a refused first part is left behind
        return r;
    }
    // The number moves on only after a part is added, so a missing file asks for the same part
    // again.
    for (int k = 2;;) {
        const QString next = inFolder(from, partName(base, k, format));
        r.nextPart = next;
        // Answering No, the default, is the normal end of a join and leads to the flush below. The
        // part just asked for stays in nextPart, where missingPartText finds it.
        if (MsgBox::show(u("継続する場合は、") + next + u("の存在するフロッピーに入替えて’はい’を、\n") +
                             u("そうでなければ､ 'いいえ’を選択してください。"),
                         MsgBox::Icon::None, MsgBox::Buttons::YesNo, Title, MsgBox::No) != MsgBox::Yes) {
            letRepaint();   // what follows holds the screen for a while
            break;
        }
        letRepaint();
        bool exists = false;
        if (!attempt([&] { exists = Drives::fileExists(next); }, true))
            return r;
        if (!exists) {
            MsgBox::show(next + u("が存在しませんＦＤＤを確認してください"), MsgBox::Icon::Exclamation,
                         MsgBox::Buttons::Ok, Title);
            continue;
        }
        if (!append(next))
            return r;
        ++k;
    }
    // Written bytes may still sit in the file's buffer, so a full disk can first show here;
    // success is not reported before this.
    if (!out.flush()) {
        MsgBox::error(QrtError(Drives::Other, ErrorText::file(r.joined, QStringLiteral("に書き込めません"), out), QStringLiteral("FDD読込")));
        return r;
    }
    r.ok = true;
    return r;
}

QString missingPartText(const JoinResult &r) {
    return u("読み込んだファイルは途中で終わっています。\n") + r.nextPart +
           u(" がまだ読み込まれていません。\n全てのフロッピーを順に読み込んで下さい。");
}

}  // namespace Fdd
