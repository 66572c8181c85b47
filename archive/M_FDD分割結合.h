#pragma once
// Cutting an archive into parts of one disk each, and joining them back.
// Parts are raw consecutive bytes named base + "." + the part number in a
// number format ("000": .001, .002 …; "100": .101, .102 …); nothing else
// about the set is stored. Questions and messages go through MsgBox.
#include "platform/Drives.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace Fdd {

constexpr qint64 PartSize = 1400000;
inline const QString ProjectFormat = QStringLiteral("000");
inline const QString MasterFormat = QStringLiteral("100");

// The base name of an archive and its parts made from a name the user gave:
// path separators, "..", control characters, the characters a FAT volume
// refuses and those CP932 cannot hold become "_"; blanks and dots at either
// end go; at most MaxBaseBytes bytes in CP932. Empty when nothing is left.
constexpr int MaxBaseBytes = 64;
QString safeBaseName(const QString &name);
// Why a typed name cannot serve as it stands, or empty when it can.
QString baseNameFault(const QString &name);

// Shown when the disks cannot be listed.
inline const QString DrivesNotReady =
    QStringLiteral("ドライブの準備ができていないか、ディスクがフォーマットされていません。\n"
                   "ドライブにディスクをセットして実行し直すか、又はディスクをフォーマットしてからやり直してください。");

// The exchange folders named in the settings.
QStringList exchangeFolders();

// The private work folder (mode 0700) where texts and archives are made and
// joined. Throws QrtError when it cannot be made.
QString workFolder();
// Removes every file in the work folder, so nothing stale is read back.
void clearWorkFolder();

// "0" places of the format hold the number with leading zeros; a number
// longer than the places puts its extra digits at the first place.
QString partNumber(int k, const QString &format);
QString partName(const QString &base, int k, const QString &format);
int partCount(qint64 length, qint64 size);

enum class CopyResult {
    Done,        // every part written and the end message shown
    Cancelled,   // the user cancelled at a disk prompt
    Failed,      // the user gave up after a disk error, or another error (shown)
};
// Writes the parts of `archive` into the root of each disk the user puts
// in, each flushed to the medium before the next prompt. `status` is told when a part is being written (true) and when
// the next prompt is up (false). A cancel after the first disk tells the
// user that the disks hold an incomplete set.
CopyResult File_Copy(const QString &archive, const Drives::Disk &disk, qint64 size, const QString &format,
                     const std::function<void(bool writing)> &status = {});

struct JoinResult {
    bool ok = false;         // false: the user gave up after a disk error, or another error (shown)
    int parts = 0;           // parts joined
    bool lastWhole = false;  // the last part joined filled a whole part, so more may follow
    QString joined;          // the joined archive
    QString nextPart;        // the part after the last one joined
};
// Joins the parts from the first part's folder, asking for each next disk,
// into folder + base + ".lzh" (an old file of that name is replaced).
JoinResult File_Joint(const QString &first, const QString &folder, const QString &format, qint64 size = PartSize);

// What a join ending early means for the user: the next part is missing.
QString missingPartText(const JoinResult &r);

}  // namespace Fdd
