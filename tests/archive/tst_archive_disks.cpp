/*
 * Splits an archive into numbered parts over several disks, joins them back, and tests the helpers
 * around that: part numbers and counts, file names, errno mapping, the drive list and the work
 * folder. Rig gives the copy and join code a single drive path, a link whose target changes when a
 * disk is "put in". The responder set by script() records each box in the TestEnv and may swap
 * that link before it answers, so the code under test finds the new disk when the box returns. A
 * test therefore builds its TestEnv and Rig first, installs the script, and only then calls
 * File_Copy or File_Joint.
 */
#include "TestSupport.h"
#include "UserWords.h"
#include "archive/M_FDD分割結合.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "platform/Drives.h"
#include "platform/QrtError.h"
#include "platform/Settings.h"
#include "platform/Lzh.h"
#include "platform/Utf8.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <cerrno>
#include <functional>

// Splitting an archive over disks and joining it back: temporary folders
// stand in for the disks, a link `drive` for the drive they are put into,
// and the prompts are answered by a script.
class TstArchiveDisks : public QObject {
    Q_OBJECT

    // n bytes that begin as an archive does (a join checks that), then noise.
    static QByteArray noise(int n) {
        // Random content makes parts joined in the wrong order, or one part read twice, show up in
        // a byte comparison. The buffer starts uninitialised, so the loop has to write every byte.
        QByteArray b(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            b[i] = char(QRandomGenerator::global()->bounded(256));
        // A real one-entry archive is built only for its first bytes. They overwrite as many bytes
        // of noise, so the length stays n unless n is smaller than the head, when the whole head
        // is the result.
        const QByteArray head = Lzh::build({{QStringLiteral("a"), QByteArray(40, 'x'), {}}}).left(Lzh::HeaderBytes);
        b.replace(0, head.size(), head);
        return b;
    }
    static void writeBytes(const QString &path, const QByteArray &b) {
        // QVERIFY and QCOMPARE return from this helper only: on a failure the calling test is
        // marked failed but runs on. The file is flushed and closed when f goes out of scope,
        // before the caller continues.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(b), b.size());
    }
    static QByteArray readBytes(const QString &path) {
        // A file that cannot be opened reads as empty, so comparing it with non-empty content
        // fails without a separate check for existence.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Disks d1, d2 … under a folder; `drive` links to the one put in.
    struct Rig {
        // Disks, work folder and link all live below this folder, which is deleted with the Rig,
        // so no test cleans up after itself.
        QTemporaryDir dir;
        QString work;
        // Starts with disk 1 in the drive; a test that wants an empty drive calls insert(0)
        // afterwards.
        Rig() {
            for (int k = 1; k <= 4; ++k)
                QDir(dir.path()).mkdir(QStringLiteral("d%1").arg(k));
            QDir(dir.path()).mkdir(QStringLiteral("work"));
            work = dir.path() + QStringLiteral("/work");
            insert(1);
        }
        QString disk(int k) const { return dir.path() + QStringLiteral("/d%1").arg(k); }
        QString drive() const { return dir.path() + QStringLiteral("/drive"); }
        // The old link goes first, because QFile::link does not replace an existing name; removing
        // it leaves the disk folder behind it untouched. After insert(2) a write to drive/P.002
        // lands in d2/P.002. With k = 0 the link points to "none", which is never made, so the
        // drive path leads nowhere, as with no disk in.
        void insert(int k) const {
            QFile::remove(drive());
            QFile::link(k > 0 ? disk(k) : dir.path() + QStringLiteral("/none"), drive());
        }
        Drives::Disk asDisk() const { return {drive(), drive(), false}; }
    };

    // Answers every box; `act` runs first and may give an answer (0: the default).
    static void script(TestEnv &env, std::function<int(const MsgBox::Box &)> act) {
        // The box is recorded before act runs, so a box is in env.boxes even when act cancels. env
        // is held by reference and so are the locals that act captures: they must outlive every
        // box shown while this responder is set.
        MsgBox::setResponder([&env, act](const MsgBox::Box &b) {
            env.boxes.append(b);
            MsgBox::Response r;
            // 0 stands for "no opinion" and becomes Yes for a Yes/No box and Ok for others, so a
            // script returns a value only for the boxes it cares about.
            r.answer = act(b);
            if (r.answer == 0)
                r.answer = b.buttons == MsgBox::Buttons::YesNo ? MsgBox::Yes : MsgBox::Ok;
            return r;
        });
    }
    // The disk number a prompt asks for, 0 for other boxes.
    static int diskPrompt(const MsgBox::Box &b) {
        // The number is the text before the marker: "2 枚目のフロッピーディスク…" gives 2. Text without the
        // marker, or with nothing before it, gives 0, which script callers use as "not a disk
        // prompt".
        const int at = b.text.indexOf(u(" 枚目のフロッピーディスク"));
        return at > 0 ? b.text.left(at).toInt() : 0;
    }

private slots:
    void partNumbers_data() {
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("number");
        QTest::newRow("project 1") << 1 << "000" << "001";
        QTest::newRow("project 12") << 12 << "000" << "012";
        QTest::newRow("project 1000") << 1000 << "000" << "1000";
        QTest::newRow("masters 1") << 1 << "100" << "101";
        QTest::newRow("masters 12") << 12 << "100" << "112";
        // The format is not an offset to add to: 100 + 100 would be 200. The leading 1 stays in
        // front and k follows it with at least two digits, so 1 gives 101, 12 gives 112 and 100
        // gives 1100.
        QTest::newRow("masters 100") << 100 << "100" << "1100";
    }
    void partNumbers() {
        QFETCH(int, k);
        QFETCH(QString, format);
        QFETCH(QString, number);
        QCOMPARE(Fdd::partNumber(k, format), number);
    }

    // The count rounds up, and the rows pin the part size to 1,400,000 bytes: that length still
    // fits one part, one byte more needs two. An empty archive has no parts at all.
    void partCounts_data() {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("parts");
        QTest::newRow("empty") << qint64(0) << 0;
        QTest::newRow("one byte") << qint64(1) << 1;
        QTest::newRow("one whole part") << qint64(1400000) << 1;
        QTest::newRow("one byte more") << qint64(1400001) << 2;
        QTest::newRow("two whole parts") << qint64(2800000) << 2;
    }
    void partCounts() {
        QFETCH(qint64, length);
        QFETCH(int, parts);
        QCOMPARE(Fdd::partCount(length, Fdd::PartSize), parts);
    }

    // Names from the project reach the disk only through one sanitiser.
    void safeNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::newRow("plain") << u("新宿ビル①髙") << u("新宿ビル①髙");
        QTest::newRow("half-width kana") << u("ﾃｽﾄ棟 A") << u("ﾃｽﾄ棟 A");
        QTest::newRow("separators") << u("A/B\\C") << u("A_B_C");
        // Each ".." and each "/" becomes one underscore, so "../../etc/x" gives four of them
        // before "etc". A single dot inside a name is kept, as the next row shows with "No.1".
        QTest::newRow("climbing") << u("../../etc/x") << u("____etc_x");
        QTest::newRow("dots inside") << u("No.1..2") << u("No.1_2");
        QTest::newRow("FAT refused") << u("a:b*c?d\"e<f>g|h") << u("a_b_c_d_e_f_g_h");
        QTest::newRow("control") << u("a\tb\nc") << u("a_b_c");
        QTest::newRow("not CP932") << u("a😀b") << u("a_b");
        // Dots and blanks are trimmed at both ends, the ideographic space included. A name of
        // which nothing usable remains becomes "_", so the base name is never empty.
        QTest::newRow("ends") << u(" .名前. 　") << u("名前");
        QTest::newRow("device") << u("con") << u("con_");
        QTest::newRow("nothing left") << u(" ... ") << u("_");
        QTest::newRow("long") << QString(40, QChar(0x3042)) << QString(32, QChar(0x3042));
    }
    void safeNames() {
        QFETCH(QString, name);
        QFETCH(QString, base);
        QCOMPARE(Fdd::safeBaseName(name), base);
        // The fault text and the sanitiser must agree: a name is reported exactly when
        // safeBaseName would change it.
        QCOMPARE(Fdd::baseNameFault(name).isEmpty(), name == base);
    }

    void errnoKinds_data() {
        QTest::addColumn<int>("err");
        QTest::addColumn<long>("number");
        QTest::newRow("no file") << ENOENT << long(Drives::NotFound);
        QTest::newRow("i/o") << EIO << long(Drives::DeviceIO);
        QTest::newRow("no medium") << ENOMEDIUM << long(Drives::Unavailable);
        QTest::newRow("read-only") << EROFS << long(Drives::WriteProtected);
        QTest::newRow("busy") << EBUSY << long(Drives::NotReady);
        QTest::newRow("full") << ENOSPC << long(Drives::DiskFull);
        QTest::newRow("other") << EINVAL << long(Drives::Other);
    }
    void errnoKinds() {
        QFETCH(int, err);
        QFETCH(long, number);
        QCOMPARE(Drives::errorNumber(err), number);
        // Among these rows only a full disk and an unclassified error rule out a retry; the others
        // can be cured by changing or reinserting the disk.
        QCOMPARE(Drives::retryable(number), number != Drives::DiskFull && number != Drives::Other);
    }

    // A disk failure the program has no words of its own for (a loop of
    // links) is told in Japanese with the system's number, not its English.
    void unknownCauseInJapanese() {
        // a points to b and b back to a, so resolving a path through either never ends and the
        // system reports an error. If fileSize threw nothing, text would stay empty and the first
        // check below would fail.
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
        QVERIFY(QFile::link(b, a) && QFile::link(a, b));
        QString text;
        try {
            Drives::fileSize(a + QStringLiteral("/x.001"));
        } catch (const QrtError &e) {
            text = e.description();
        }
        QVERIFY2(text.contains(QStringLiteral("システムのエラー番号")), qPrintable(text));
        QVERIFY2(!UserWords::english(text), qPrintable(text));
    }

    // Removable volumes from the mount table and /sys, then the exchange
    // folders; the fixed disks apart.
    void driveList() {
        // A made-up /sys tree and mount table replace the machine's own, so the result does not
        // depend on what is plugged in.
        QTemporaryDir sys;
        auto mk = [&](const QString &rel, const QByteArray &removable) {
            QDir(sys.path()).mkpath(rel);
            // A null array means "write no removable file", as for a partition: the flag for sdb1
            // stands one level up, in sdb.
            if (!removable.isNull())
                writeBytes(sys.path() + u'/' + rel + QStringLiteral("/removable"), removable + '\n');
        };
        mk(u("devices/sda"), "0");
        mk(u("devices/sda/sda1"), QByteArray());
        writeBytes(sys.path() + u("/devices/sda/sda1/partition"), "1\n");
        mk(u("devices/sdb"), "1");
        mk(u("devices/sdb/sdb1"), QByteArray());
        writeBytes(sys.path() + u("/devices/sdb/sdb1/partition"), "1\n");
        mk(u("devices/sdc"), "0");
        QDir(sys.path()).mkpath(u("class/block"));
        // As in the real /sys, class/block holds flat links into the device tree: section() takes
        // the last piece, so "sdb/sdb1" is linked as "sdb1". Following the link is what leads from
        // a partition to its parent disk.
        for (const char *d : {"sda/sda1", "sdb/sdb1", "sdc"})
            QFile::link(sys.path() + u("/devices/") + u(d),
                        sys.path() + u("/class/block/") + u(d).section(u'/', -1));
        // "\040" is how a mount table writes a space, expected back as "USB STICK". sdc has the
        // removable flag 0 but is mounted below /media, and is still expected in the list.
        const QByteArray mounts = "proc /proc proc rw 0 0\n"
                                  "/dev/sda1 / ext4 rw 0 0\n"
                                  "/dev/sdb1 /mnt/USB\\040STICK vfat rw 0 0\n"
                                  "/dev/sdc /media/user/DATA exfat rw 0 0\n"
                                  "tmpfs /tmp tmpfs rw 0 0\n";
        // The same exchange folder is given twice, once with a trailing slash, along with an empty
        // entry: only one disk may come of the three.
        const std::vector<Drives::Disk> disks =
            Drives::list({u("/srv/exchange/"), u(""), u("/srv/exchange")}, mounts, sys.path());
        QCOMPARE(int(disks.size()), 3);
        QCOMPARE(disks[0].root, u("/mnt/USB STICK"));
        QCOMPARE(disks[0].label, u("USB STICK (/mnt/USB STICK)"));
        QVERIFY(disks[0].removable);
        QCOMPARE(disks[1].root, u("/media/user/DATA"));
        QCOMPARE(disks[2].root, u("/srv/exchange"));
        QVERIFY(!disks[2].removable);
        QCOMPARE(Drives::fixedFolders(mounts, sys.path()), QStringList({u("/")}));
    }

    // Three disks: every part flushed to its own disk, joined back whole.
    void splitAndJoin() {
        TestEnv env;
        Rig rig;
        // 2500 bytes in parts of 1000 make three parts, the last of only 500. That short part is
        // what marks the end of the set in the join below.
        const QByteArray archive = noise(2500);
        writeBytes(rig.work + u("/物件A.lzh"), archive);
        QStringList status;
        script(env, [&](const MsgBox::Box &b) {
            // The disk is changed while the prompt is still open, so the link already points to
            // disk k when File_Copy goes on to write part k.
            if (const int k = diskPrompt(b))
                rig.insert(k);
            return 0;
        });
        const Fdd::CopyResult r = Fdd::File_Copy(rig.work + u("/物件A.lzh"), rig.asDisk(), 1000, Fdd::ProjectFormat,
                                                 [&](bool writing) { status << (writing ? u("W") : u("-")); });
        QCOMPARE(int(r), int(Fdd::CopyResult::Done));
        QCOMPARE(env.texts(), (QStringList{u("1 枚目のフロッピーディスクをＦＤＤに入れてください。"),
                                           u("2 枚目のフロッピーディスクをＦＤＤに入れてください。"),
                                           u("3 枚目のフロッピーディスクをＦＤＤに入れてください。"),
                                           u("ＦＤの保存が終了しました。")}));
        QCOMPARE(env.boxes[0].title, u("確認"));
        QCOMPARE(env.boxes[0].buttons, MsgBox::Buttons::OkCancel);
        // The callback reports false at the start and after each part, true while one is written:
        // three W for three parts, ending on "-" so that the status display is not left on.
        QCOMPARE(status.join(QString()), u("-W-W-W-"));
        QCOMPARE(readBytes(rig.disk(1) + u("/物件A.001")), archive.left(1000));
        QCOMPARE(readBytes(rig.disk(2) + u("/物件A.002")), archive.mid(1000, 1000));
        QCOMPARE(readBytes(rig.disk(3) + u("/物件A.003")), archive.mid(2000));
        QCOMPARE(QDir(rig.disk(1)).entryList(QDir::Files), QStringList{u("物件A.001")});

        env.boxes.clear();
        QTemporaryDir into;
        // The copy left disk 3 in the drive, but a join starts from part 001.
        rig.insert(1);
        int asked = 0;
        script(env, [&](const MsgBox::Box &b) {
            if (!b.text.startsWith(u("継続する場合は、")))
                return 0;
            // The question comes after each part read. The first puts in disk 2, the second disk
            // 3, and the third, after the short part, is answered No to end the join.
            ++asked;
            if (asked == 3)
                return int(MsgBox::No);
            rig.insert(asked + 1);
            return int(MsgBox::Yes);
        });
        const Fdd::JoinResult j = Fdd::File_Joint(rig.drive() + u("/物件A.001"), into.path() + QLatin1Char('/'),
                                                  Fdd::ProjectFormat, 1000);
        QVERIFY(j.ok);
        QCOMPARE(j.parts, 3);
        QVERIFY(!j.lastWhole);
        QCOMPARE(j.joined, into.path() + u("/物件A.lzh"));
        QCOMPARE(readBytes(j.joined), archive);
        QCOMPARE(env.boxes[0].text, u("継続する場合は、") + rig.drive() + u("/物件A.002の存在するフロッピーに入替えて’はい’を、\n"
                                                                    "そうでなければ､ 'いいえ’を選択してください。"));
        QCOMPARE(env.boxes[0].defaultAnswer, MsgBox::No);
    }

    // Cancel at the first disk writes nothing; at a later disk the user is
    // told that the disks hold an incomplete set.
    void cancelAtDisk_data() {
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("first") << 1;
        QTest::newRow("second") << 2;
    }
    void cancelAtDisk() {
        QFETCH(int, cancelAt);
        TestEnv env;
        Rig rig;
        writeBytes(rig.work + u("/M.lzh"), noise(2500));
        // Cancel is checked before insert, so the refused disk never reaches the drive. cancelAt
        // is at least 1, so boxes that are no disk prompt, with k = 0, are not cancelled.
        script(env, [&](const MsgBox::Box &b) {
            const int k = diskPrompt(b);
            if (k == cancelAt)
                return int(MsgBox::Cancel);
            if (k)
                rig.insert(k);
            return 0;
        });
        QCOMPARE(int(Fdd::File_Copy(rig.work + u("/M.lzh"), rig.asDisk(), 1000, Fdd::MasterFormat)),
                 int(Fdd::CopyResult::Cancelled));
        if (cancelAt == 1) {
            QCOMPARE(env.boxes.size(), 1);
            QVERIFY(QDir(rig.disk(1)).isEmpty());
        } else {
            // Prompt for disk 1, prompt for disk 2, then the warning. MasterFormat numbers the one
            // part written 101.
            QCOMPARE(env.boxes.size(), 3);
            QCOMPARE(env.lastText(), u("保存を中止しました。\nディスクには全 3 枚のうち 1 枚しか書き込まれていないため、"
                                       "この組は読み込めません。"));
            QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Exclamation);
            QCOMPARE(QDir(rig.disk(1)).entryList(QDir::Files), QStringList{u("M.101")});
        }
        QVERIFY(QDir(rig.disk(2)).isEmpty());
        QVERIFY(QFile::exists(rig.work + u("/M.lzh")));   // the archive itself is left alone
    }

    // An old part: No asks for the same disk again, Yes replaces it.
    void overwriteQuestion() {
        TestEnv env;
        Rig rig;
        const QByteArray archive = noise(700);
        writeBytes(rig.work + u("/P.lzh"), archive);
        writeBytes(rig.disk(1) + u("/P.001"), "old part");
        // One answer per box, in order: disk prompt, overwrite No, the same prompt again,
        // overwrite Yes, and the closing message. An additional box would take from an empty list,
        // so a change in the number of boxes has to be matched here.
        QList<int> answers{MsgBox::Ok, MsgBox::No, MsgBox::Ok, MsgBox::Yes, MsgBox::Ok};
        script(env, [&](const MsgBox::Box &) { return answers.takeFirst(); });
        QCOMPARE(int(Fdd::File_Copy(rig.work + u("/P.lzh"), rig.asDisk(), 1000, Fdd::ProjectFormat)),
                 int(Fdd::CopyResult::Done));
        QCOMPARE(env.boxes.size(), 5);
        const QString made = Drives::created(rig.disk(1) + u("/P.001")).toString(u("yyyy/MM/dd  H:mm:ss"));
        QVERIFY(env.boxes[1].text.startsWith(rig.drive() + u("/P.001が既に存在しています。\n      作成日時 ")));
        QVERIFY(env.boxes[1].text.endsWith(u("\n 上書きしてもよろしいですか？")));
        QCOMPARE(env.boxes[1].buttons, MsgBox::Buttons::YesNo);
        QCOMPARE(env.boxes[1].defaultAnswer, MsgBox::No);
        QCOMPARE(env.boxes[2].text, u("1 枚目のフロッピーディスクをＦＤＤに入れてください。"));
        QCOMPARE(readBytes(rig.disk(1) + u("/P.001")), archive);
        Q_UNUSED(made);
    }

    // No disk in the drive: the error question; OK once it is in goes on,
    // Cancel gives up.
    void diskMissing_data() {
        QTest::addColumn<bool>("retry");
        QTest::newRow("retry") << true;
        QTest::newRow("give up") << false;
    }
    void diskMissing() {
        QFETCH(bool, retry);
        TestEnv env;
        Rig rig;
        // The script lets the ordinary prompt for disk 1 pass without putting a disk in, so the
        // error question is the second box, boxes[1].
        rig.insert(0);
        writeBytes(rig.work + u("/P.lzh"), noise(10));
        script(env, [&](const MsgBox::Box &b) {
            if (b.text.startsWith(u("ドライブの準備ができていません"))) {
                if (!retry)
                    return int(MsgBox::Cancel);
                rig.insert(1);
            }
            return 0;
        });
        const Fdd::CopyResult r = Fdd::File_Copy(rig.work + u("/P.lzh"), rig.asDisk(), 1000, Fdd::ProjectFormat);
        QCOMPARE(env.boxes[1].text, u("ドライブの準備ができていません フロッピーをセットして下さい\n"
                                      "続ける時は､フロッピーをセットし<OK>(Enter)を選んで下さい\n"
                                      "処理を中止する時は、<ｷｬﾝｾﾙ>(Esc)を選んで下さい"));
        QCOMPARE(env.boxes[1].icon, MsgBox::Icon::Information);
        // Giving up at the error question yields Failed, whereas Cancel at the disk prompt yields
        // Cancelled; callers can tell the two apart.
        QCOMPARE(int(r), int(retry ? Fdd::CopyResult::Done : Fdd::CopyResult::Failed));
        QCOMPARE(QFile::exists(rig.disk(1) + u("/P.001")), retry);
    }

    // A part that is not on the disk is asked for again; a join the user
    // ends after a whole part names the part still missing.
    void joinMissingPart() {
        TestEnv env;
        Rig rig;
        const QByteArray archive = noise(2000);
        writeBytes(rig.disk(1) + u("/P.001"), archive.left(1000));
        writeBytes(rig.disk(2) + u("/P.002"), archive.mid(1000));
        // Yes goes on to part 002, but disk 1 is still in the drive, so the "not there" box
        // follows and gets Ok; the repeated question gets No. Disk 2 is never put in.
        QList<int> answers{MsgBox::Yes, MsgBox::Ok, MsgBox::No};
        script(env, [&](const MsgBox::Box &) { return answers.takeFirst(); });
        // The target folder is given without a trailing slash here and with one in splitAndJoin;
        // both forms have to work.
        const Fdd::JoinResult j =
            Fdd::File_Joint(rig.drive() + u("/P.001"), rig.work, Fdd::ProjectFormat, 1000);
        QVERIFY(j.ok);
        QCOMPARE(env.boxes.size(), 3);
        QCOMPARE(env.boxes[1].text, rig.drive() + u("/P.002が存在しませんＦＤＤを確認してください"));
        QCOMPARE(env.boxes[1].icon, MsgBox::Icon::Exclamation);
        QVERIFY(env.boxes[2].text.startsWith(u("継続する場合は、") + rig.drive() + u("/P.002")));
        // ok is true although a part is missing: it does not say that the set is complete. The
        // only part read fills its 1000 bytes, so lastWhole is true, the sign that more may
        // follow, and missingPartText names the next part.
        QCOMPARE(j.parts, 1);
        QVERIFY(j.lastWhole);
        QCOMPARE(readBytes(j.joined), archive.left(1000));
        QCOMPARE(Fdd::missingPartText(j), u("読み込んだファイルは途中で終わっています。\n") + rig.drive() +
                                              u("/P.002 がまだ読み込まれていません。\n全てのフロッピーを順に読み込んで下さい。"));
    }

    // A later part larger than a part can be is refused before it is read,
    // with its name and size; what was joined is not taken for whole.
    void oversizedLaterPartRefused() {
        TestEnv env;
        Rig rig;
        const QByteArray archive = noise(1000);
        writeBytes(rig.disk(1) + u("/P.001"), archive);
        writeBytes(rig.disk(1) + u("/P.002"), QByteArray());
        // Resizing gives the file its length without writing data, so it takes hardly any room.
        // The size does not fit in 32 bits, so the message also shows that it is carried in full.
        QVERIFY(QFile::resize(rig.disk(1) + u("/P.002"), 5000000000));   // sparse
        rig.insert(1);
        script(env, [&](const MsgBox::Box &) { return int(MsgBox::Yes); });
        const Fdd::JoinResult j = Fdd::File_Joint(rig.drive() + u("/P.001"), rig.work, Fdd::ProjectFormat, 1000);
        QVERIFY(!j.ok);
        // The question whether to go on and then the refusal: unlike a missing part, an oversized
        // one ends the join at once instead of being asked for again.
        QCOMPARE(env.boxes.size(), 2);
        QCOMPARE(env.boxes[1].text, rig.drive() + u("/P.002 は 5,000,000,000 バイトあり、分割書庫の一枚分の 1,000 バイトを超えています。"));
        QCOMPARE(env.boxes[1].title, u("確認"));
    }

    // The work folder is the user's alone, and clearing it leaves nothing.
    void workFolder() {
        TestEnv env;
        const QString work = Fdd::workFolder();
        // The mask keeps the group and other bits of QFileDevice's permissions and leaves out
        // those of the owner and current user; none of the kept bits may be set.
        QCOMPARE(QFile::permissions(work) & 0x0077, QFileDevice::Permissions());
        writeBytes(work + u("/DEDAVAZ.CSV"), "stale");
        Fdd::clearWorkFolder();
        QVERIFY(QDir(work).isEmpty());
    }

    // The folders come back in the order of their numbered keys. TestEnv keeps the settings in a
    // temporary folder, so the user's own are not changed.
    void exchangeFoldersFromSettings() {
        TestEnv env;
        Settings::set(AppKey, Keys::ExchangeSection, u("Folder1"), u("/srv/a"));
        Settings::set(AppKey, Keys::ExchangeSection, u("Folder2"), u("/srv/b"));
        QCOMPARE(Fdd::exchangeFolders(), (QStringList{u("/srv/a"), u("/srv/b")}));
    }
};

// Each private slot runs as a test, once per row where a slot of the same name ending in _data
// supplies rows. Because the Q_OBJECT class is defined in a .cpp, its moc output has to be
// included below it.
QTEST_MAIN(TstArchiveDisks)
#include "tst_archive_disks.moc"
