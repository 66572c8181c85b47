/*
 * Checks the LZH reader and writer against themselves, against outside programs and against
 * libarchive. Texts are generated from fixed seeds, packed with build or pack, then read back and
 * compared byte by byte; oursRead and libarchiveRead bring both readers to the same list of name
 * and content, so one comparison covers names, bytes and order. Damaged or crafted archives go the
 * other way: they have to end in a QrtError and leave no file behind. Tests that need jlha, bsdtar
 * or lhasa skip when these are not installed. Files live in temporary folders, and the tests share
 * no state beyond the constants and helpers at the top.
 */
#include "platform/Lzh.h"
#include "platform/QrtError.h"
#include "platform/Sjis.h"
#include "LzhFixtures.h"
#include "../fuzz/GuardedBytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

using namespace LzhFixtures;

namespace {

// The most an entry may decode to in these tests.
constexpr qint64 Limit = 64 * 1024 * 1024;

// Lines like the project text: quoted Japanese, numbers, CR LF, in CP932.
QByteArray projectLikeText(int bytes, quint32 seed) {
    // The generator is seeded, so the same size and seed give the same bytes on every run, and a
    // failure can be repeated.
    QRandomGenerator rng(seed);
    const QStringList words = {QStringLiteral("躯体"), QStringLiteral("ｺﾝｸﾘｰﾄ"), QStringLiteral("型枠"),
                               QStringLiteral("鉄筋"), QStringLiteral("①髙橋"), QStringLiteral("表ソ能")};
    QByteArray out;
    while (out.size() < bytes) {
        QString line = QStringLiteral("\"%1\",\"%2\",%3,%4.%5,\"%6\"")
                           .arg(rng.bounded(1, 13))
                           .arg(words[int(rng.bounded(words.size()))])
                           .arg(rng.bounded(100000))
                           .arg(rng.bounded(1000))
                           .arg(rng.bounded(100))
                           .arg(words[int(rng.bounded(words.size()))]);
        out += Sjis::encode(line) + "\r\n";
    }
    // The loop stops at the first line that reaches the size, so the surplus is cut here. The last
    // line may end in the middle of a field or of a two-byte character; the result is bytes, not
    // decodable text.
    out.truncate(bytes);
    return out;
}

// Bytes without repeats worth packing, which the writer stores as they are. A seed fixes the
// content, so a second call can rebuild the same block.
QByteArray randomBytes(int bytes, quint32 seed) {
    QRandomGenerator rng(seed);
    QByteArray out(bytes, '\0');
    for (char &c : out)
        c = char(rng.bounded(256));
    return out;
}

// A failed check in here returns from this helper only: the test is marked as failed, but its next
// lines still run. The file is closed when f goes out of scope, so other programs can open it once
// the call is over.
void writeFile(const QString &path, const QByteArray &data) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(data), data.size());
}

// A file that cannot be opened gives an empty array, the same as an empty file, so comparing with
// expected content that is not empty also shows that the file exists.
QByteArray readFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A peer program, or empty when it is not installed.
QString peer(const QString &name) {
    return QStandardPaths::findExecutable(name);
}

// The code stays -1 unless the program ended by itself, so comparing it with 0 also catches a
// program that did not start, crashed or ran too long.
struct Run {
    int code = -1;
    QByteArray out;
};

Run run(const QString &program, const QStringList &args, const QString &folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    Run r;
    // False when the program did not start or needed more than two minutes. The output is then
    // left empty, and the QProcess destructor ends what still runs.
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    return r;
}

// A fixed time keeps the archives the same from run to run. Its seconds are even, because MS-DOS
// times count in steps of two seconds and an odd value would come back changed.
Lzh::Entry entry(const QString &name, const QByteArray &data) {
    Lzh::Entry e;
    e.name = name;
    e.data = data;
    e.modified = QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30));
    return e;
}

// The texts the round trips and the comparisons with libarchive go over.
QList<std::pair<QString, QByteArray>> sampleTexts() {
    // 7 is odd, so i * 7 modulo 256 takes each value once in a run of 256 bytes. Each of the 40
    // runs is shifted by k: run 0 starts 0, 7, 14 and run 1 starts 1, 8, 15. Together they make
    // 10,240 bytes in which all values are equally frequent.
    QByteArray byteValues;
    for (int k = 0; k < 40; ++k)
        for (int i = 0; i < 256; ++i)
            byteValues.append(char((i * 7 + k) & 0xFF));
    const QByteArray head = randomBytes(300, 11);
    // With d = 2, two bytes are repeated 350 times, with d = 9, nine bytes 77 times. A match then
    // overlaps the bytes it is still writing, which a decoder has to copy one after another. The
    // 50 random bytes keep one period from running into the next.
    QByteArray periods;   // matches closer than their length, 2 to 9 bytes back
    for (int d = 2; d <= 9; ++d)
        periods += randomBytes(d, quint32(d)).repeated(700 / d) + randomBytes(50, quint32(100 + d));
    // In the window edge text the first copy of head starts at 0 and the second at 300 + 7,891 =
    // 8,191, just inside the 8,192-byte window of -lh5-. The third stands 5,300 bytes behind the
    // second. An error of one in the window arithmetic would show there. The empty and one-byte
    // texts are the smallest an entry can hold.
    return {{QStringLiteral("empty"), QByteArray()},
            {QStringLiteral("one byte"), QByteArray("x")},
            {QStringLiteral("project text, several blocks"), projectLikeText(1500000, 7)},
            {QStringLiteral("random bytes (stored)"), randomBytes(70000, 3)},
            {QStringLiteral("one byte repeated"), QByteArray(300000, '\0')},
            {QStringLiteral("all byte values"), byteValues},
            {QStringLiteral("window edge"), head + randomBytes(8191 - 300, 12) + head + randomBytes(5000, 13) + head},
            {QStringLiteral("short periods"), periods},
            {QStringLiteral("CP932 text"), projectLikeText(20000, 9)}};
}

// What libarchive reads from an archive: every file entry, or where it refused.
struct PeerRead {
    // Header means the archive or an entry's header was refused, Data that the content of an entry
    // was. The values also serve as indexes into the counters of damageFoundAsLibarchiveFinds.
    // Entries read before a refusal stay in files, so how has to be looked at first.
    enum How { Read, Header, Data } how = Read;
    std::vector<std::pair<QString, QByteArray>> files;
};

PeerRead libarchiveRead(const QByteArray &archive) {
    PeerRead out;
    // The parameter named archive hides libarchive's type of that name, so the type has to be
    // written with struct. The deleter frees the reader on each of the returns below.
    std::unique_ptr<struct archive, int (*)(struct archive *)> a(archive_read_new(), archive_read_free);
    // Only the LHA format is switched on, so damaged bytes cannot be taken for some other kind of
    // archive.
    archive_read_support_format_lha(a.get());
    // LHA headers do not say in which code page the name is; without this option names such as
    // 表.CSV would not come out as Unicode.
    archive_read_set_options(a.get(), "lha:hdrcharset=CP932");
    if (archive_read_open_memory(a.get(), archive.constData(), size_t(archive.size())) != ARCHIVE_OK) {
        out.how = PeerRead::Header;
        return out;
    }
    for (;;) {
        struct archive_entry *e = nullptr;
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF)
            break;
        // Anything but ARCHIVE_OK counts as refused, warnings included, so Read means that
        // libarchive had nothing to object to.
        if (r != ARCHIVE_OK) {
            out.how = PeerRead::Header;
            return out;
        }
        // Folders are left out because Lzh::read passes over them too; otherwise the two lists
        // could not be compared.
        if (archive_entry_filetype(e) == AE_IFDIR)
            continue;
        QByteArray data;
        for (;;) {
            const void *block = nullptr;
            size_t n = 0;
            la_int64_t offset = 0;
            // The block belongs to libarchive and holds only until the next call on the reader, so
            // its bytes are appended at once.
            const int got = archive_read_data_block(a.get(), &block, &n, &offset);
            if (got == ARCHIVE_EOF)
                break;
            // A wrong checksum is reported here, after the bytes have been handed out; that is why
            // the whole entry has to be read before it counts as good.
            if (got != ARCHIVE_OK) {
                out.how = PeerRead::Data;
                return out;
            }
            data.append(static_cast<const char *>(block), qsizetype(n));
        }
        // The name is null when it cannot be turned into UTF-8, and it is then listed as empty.
        const char *name = archive_entry_pathname_utf8(e);
        out.files.push_back({QString::fromUtf8(name ? name : ""), data});
    }
    return out;
}

// Ours, the same way; refused when it throws.
std::optional<std::vector<std::pair<QString, QByteArray>>> oursRead(const QByteArray &archive) {
    // The vector returned by read lives until the loop ends, so the contents can be moved out of
    // it instead of copied. Only QrtError counts as a refusal; another exception goes on to the
    // test and fails it.
    try {
        std::vector<std::pair<QString, QByteArray>> files;
        for (Lzh::Entry &e : Lzh::read(archive, Limit))
            files.push_back({e.name, std::move(e.data)});
        return files;
    } catch (const QrtError &) {
        return std::nullopt;
    }
}

}  // namespace

// Qt Test calls the private slots one after the other. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row and takes its columns with QFETCH.
class TestLzh : public QObject {
    Q_OBJECT

private slots:
    void crc16();
    void roundTrip_data();
    void roundTrip();
    void matchesUpToTheLastByte();
    void ourHeader();
    void packReplacesTheEntryOfItsName();
    void unwritableNamesRefused_data();
    void unwritableNamesRefused();
    void peerArchivesRead_data();
    void peerArchivesRead();
    void oursReadByPeers_data();
    void oursReadByPeers();
    void damagedOrHostileRefused_data();
    void damagedOrHostileRefused();
    void foldersPassedOver();
    void extractAllBounded();
    void extractTakesTheBaseName();
    void sameBytesAsLibarchive();
    void damageFoundAsLibarchiveFinds();
    void matchBeforeTheStartGivesSpaces();
    void headerLevels_data();
    void headerLevels();
    void headersCutShortReadNoFurther();
};

void TestLzh::crc16() {
    // the archive CRC (reflected 0x8005, start 0) of the usual check text
    QCOMPARE(Lzh::crc16("123456789"), quint16(0xBB3D));
    // No bytes leave the start value as it is, which is what makes it possible to carry a CRC on
    // from piece to piece, as the next check does.
    QCOMPARE(Lzh::crc16(""), quint16(0));
    QCOMPARE(Lzh::crc16("56789", Lzh::crc16("1234")), quint16(0xBB3D));
    // long runs go another way than short ones: every length against the
    // CRC taken a bit at a time, from a CRC carried on
    auto bitwise = [](const QByteArray &d, quint16 crc) {
        // The reference works from the lowest bit up, so it shifts to the right and uses 0xA001,
        // which is 0x8005 with its sixteen bits in reverse order.
        for (char c : d) {
            crc ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
        }
        return crc;
    };
    const QByteArray bytes = randomBytes(1 << 20, 17);
    QRandomGenerator rng(5);
    // The offset is below 1,000 and the length below 1,200, so mid stays well inside the 1 MiB
    // block and always returns the full n bytes. n = 0 checks that the start value comes back.
    for (int n = 0; n < 1200; ++n) {
        const QByteArray d = bytes.mid(qsizetype(rng.bounded(1000)), n);
        const quint16 start = quint16(rng.bounded(65536));
        QCOMPARE(Lzh::crc16(d, start), bitwise(d, start));
    }
    // One length far above those of the loop, for the path that long runs take.
    QCOMPARE(Lzh::crc16(bytes, 0x1234), bitwise(bytes, 0x1234));
}

void TestLzh::roundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    // In CP932 the second byte of 表, ソ and 能 is 0x5C, the backslash. Code that looked for a path
    // separator byte by byte would cut this name in the middle of a character.
    for (const auto &[what, data] : sampleTexts())
        QTest::newRow(qPrintable(what)) << (what == QStringLiteral("CP932 text") ? QStringLiteral("表ソ能①髙.CSV") : QStringLiteral("a.txt"))
                                        << data;
}

void TestLzh::roundTrip() {
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    // The second entry shows that the reader ends the first at the right byte, also when that one
    // is empty or stored: one byte off, and the next header would not be found.
    const QByteArray archive = Lzh::build({entry(name, data), entry(QStringLiteral("second.txt"), "second")});
    const std::vector<Lzh::Entry> back = Lzh::read(archive, Limit);
    QCOMPARE(int(back.size()), 2);
    QCOMPARE(back[0].name, name);
    QVERIFY(back[0].data == data);
    QCOMPARE(back[0].modified, entry(name, data).modified);
    QCOMPARE(back[1].data, QByteArray("second"));
}

// Matches of three, four and more bytes that end at the last byte, and
// texts shorter than a match: each comes back as it was.
void TestLzh::matchesUpToTheLastByte() {
    const QByteArray body = randomBytes(3000, 31);
    for (int n = 0; n <= 12; ++n) {
        // Up to n = 4 there is nothing to match. With n = 7 the text is abcdabc, and its last
        // three bytes are a match four back that ends exactly with the text; with n = 5 and 6 the
        // repeated part is shorter than a match.
        const QByteArray periodic = QByteArray("abcd").repeated(4).left(n);
        QVERIFY2(Lzh::read(Lzh::build({entry(QStringLiteral("p.txt"), periodic)}), Limit)[0].data == periodic, qPrintable(QString::number(n)));
        // With tail = 3 the last three bytes start at 3,006. The same bytes stand at 3,000, six
        // back, and at 0, a full 3,006 back, so the packer has a near and a far candidate for a
        // match that ends the text.
        for (int tail = 3; tail <= 5; ++tail) {
            // the tail stands near by and again far back, past where a match of three pays
            const QByteArray text = body.right(tail) + body + body.mid(1000, tail) + body.right(tail);
            QVERIFY2(Lzh::read(Lzh::build({entry(QStringLiteral("t.txt"), text)}), Limit)[0].data == text,
                     qPrintable(QStringLiteral("%1 %2").arg(n).arg(tail)));
        }
    }
}

void TestLzh::ourHeader() {
    const QByteArray text = projectLikeText(50000, 1);
    const QByteArray a = Lzh::build({entry(QStringLiteral("表.CSV"), text)});
    // The method stands at bytes 2 to 6, after the header size and the header sum.
    QCOMPARE(a.mid(2, 5), QByteArray("-lh5-"));
    QCOMPARE(int(quint8(a[19])), 0x20);   // archive attribute
    QCOMPARE(int(quint8(a[20])), 1);      // header level
    // Byte 21 is the length of the name in bytes and the name starts at 22. 表.CSV takes six, since
    // 表 is two bytes in CP932.
    QCOMPARE(a.mid(22, int(quint8(a[21]))), QByteArray("\x95\x5C.CSV"));
    QVERIFY(a.size() < text.size() / 2);
    // The archive ends with a zero byte: where the next header would give its size, 0 says that
    // none follows.
    QCOMPARE(a.back(), '\0');
    // what packing cannot shrink is stored
    QCOMPARE(Lzh::build({entry(QStringLiteral("r"), randomBytes(1000, 2))}).mid(2, 5), QByteArray("-lh0-"));
}

void TestLzh::packReplacesTheEntryOfItsName() {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("物件 A.lzh"));
    // The entry to be replaced differs in case from the file packed later, so the test shows that
    // names are matched without regard to case and that the new spelling is kept.
    writeFile(archive, Lzh::build({entry(QStringLiteral("other.txt"), "keep"), entry(QStringLiteral("dedavaz.csv"), "old")}));
    const QString file = dir.filePath(QStringLiteral("DEDAVAZ.CSV"));
    writeFile(file, "new text");
    Lzh::pack(file, archive, Limit);
    const std::vector<Lzh::Entry> back = Lzh::read(readFile(archive), Limit);
    QCOMPARE(int(back.size()), 2);
    QCOMPARE(back[0].name, QStringLiteral("other.txt"));
    QCOMPARE(back[0].data, QByteArray("keep"));
    QCOMPARE(back[1].name, QStringLiteral("DEDAVAZ.CSV"));
    QCOMPARE(back[1].data, QByteArray("new text"));

    // a damaged archive of that name is left as it was
    QByteArray damaged = readFile(archive);
    // Three bytes are the end mark and the last two bytes of the last entry, so the archive can no
    // longer be read as a whole.
    damaged.chop(3);
    writeFile(archive, damaged);
    QVERIFY_THROWS_EXCEPTION(QrtError, Lzh::pack(file, archive, Limit));
    // Comparing the bytes shows that pack reads the existing archive before it writes anything in
    // its place.
    QCOMPARE(readFile(archive), damaged);
}

void TestLzh::unwritableNamesRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("not in CP932") << QStringLiteral("한국.csv");
    // 150 characters of two bytes each are 300 bytes, while the length of the name is held in a
    // single byte and cannot go above 255.
    QTest::newRow("longer than a header holds") << QString(150, QChar(u'表'));
}

void TestLzh::unwritableNamesRefused() {
    QFETCH(QString, name);
    // A name that cannot be written as it stands has to stop the build; writing it shortened or
    // with replacement characters would give an entry nobody finds by its name.
    QVERIFY_THROWS_EXCEPTION(QrtError, Lzh::build({entry(name, "x")}));
}

void TestLzh::peerArchivesRead_data() {
    QTest::addColumn<QString>("options");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("level");
    // Level 1 with method 5 makes the options a1o5y; storing at level 1 makes a1zy. Each pair of
    // level and method gets a row of its own, so a failure names the combination.
    for (int level = 0; level <= 2; ++level) {
        for (const char *m : {"5", "6", "7"})
            QTest::addRow("lh%s level %d", m, level)
                << QStringLiteral("a%1o%2y").arg(level).arg(QLatin1String(m)) << QByteArray("-lh") + m + "-" << level;
        QTest::addRow("lh0 level %d", level) << QStringLiteral("a%1zy").arg(level) << QByteArray("-lh0-") << level;
    }
}

// Archives made by jlha (Debian jlha-utils) read by ours.
void TestLzh::peerArchivesRead() {
    QFETCH(QString, options);
    QFETCH(QByteArray, method);
    QFETCH(int, level);
    const QString jlha = peer(QStringLiteral("jlha"));
    if (jlha.isEmpty())
        QSKIP("jlha is not installed");
    QTemporaryDir dir;
    const QByteArray text = projectLikeText(300000, 5), bin = randomBytes(40000, 6);
    const QString jname = QStringLiteral("表ソ能.CSV");
    writeFile(dir.filePath(QStringLiteral("DEDAVAZ.CSV")), text);
    writeFile(dir.filePath(QStringLiteral("bin.dat")), bin);
    writeFile(dir.filePath(jname), "ja");
    const Run r = run(jlha, {options, QStringLiteral("peer.lzh"), QStringLiteral("DEDAVAZ.CSV"), QStringLiteral("bin.dat"), jname},
                      dir.path());
    QCOMPARE(r.code, 0);
    const QByteArray archive = readFile(dir.filePath(QStringLiteral("peer.lzh")));
    // Only the first entry is checked for its method. It is large and packs well, while a text of
    // two bytes such as "ja" may be stored whatever the options ask for.
    QCOMPARE(archive.mid(2, 5), method);
    // The level stands at byte 20 in each of the three header levels, so it can be read before
    // knowing the rest of the layout.
    QCOMPARE(int(quint8(archive[20])), level);

    const std::vector<Lzh::Entry> entries = Lzh::read(archive, Limit);
    QCOMPARE(int(entries.size()), 3);
    QCOMPARE(entries[0].name, QStringLiteral("DEDAVAZ.CSV"));
    QVERIFY(entries[0].data == text);
    QCOMPARE(entries[1].name, QStringLiteral("bin.dat"));
    QVERIFY(entries[1].data == bin);
    QCOMPARE(entries[2].name, jname);
    QCOMPARE(entries[2].data, QByteArray("ja"));

    QTemporaryDir out;
    // The entry is DEDAVAZ.CSV, but it is asked for in lower case. It is found all the same, and
    // the file gets the name that was asked for, not the one in the archive.
    Lzh::extractOne(dir.filePath(QStringLiteral("peer.lzh")), QStringLiteral("dedavaz.csv"), out.path(), Limit);
    QVERIFY(readFile(out.filePath(QStringLiteral("dedavaz.csv"))) == text);
}

void TestLzh::oursReadByPeers_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << "DEDAVAZ.CSV" << QByteArray();
    QTest::newRow("project text") << "DEDAVAZ.CSV" << projectLikeText(800000, 21);
    QTest::newRow("random bytes") << "bin.dat" << randomBytes(50000, 22);
    QTest::newRow("long runs") << "runs.bin" << QByteArray(100000, 'a') + randomBytes(100, 1) + QByteArray(100000, 'b');
    QTest::newRow("CP932 name") << "表ソ能①髙 工事.CSV" << projectLikeText(30000, 23);
}

// Ours read by bsdtar (libarchive) and tested by lhasa.
void TestLzh::oursReadByPeers() {
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    const QString bsdtar = peer(QStringLiteral("bsdtar")), lhasa = peer(QStringLiteral("lhasa"));
    if (bsdtar.isEmpty() || lhasa.isEmpty())
        QSKIP("bsdtar or lhasa is not installed");
    QTemporaryDir dir;
    writeFile(dir.filePath(name), data);
    // The archive does not exist yet, so this also covers pack making a new one.
    Lzh::pack(dir.filePath(name), dir.filePath(QStringLiteral("ours.lzh")), Limit);

    const Run list = run(bsdtar, {QStringLiteral("--options"), QStringLiteral("hdrcharset=CP932"), QStringLiteral("-tf"),
                                  QStringLiteral("ours.lzh")},
                         dir.path());
    QCOMPARE(list.code, 0);
    // The listing ends with a line break, which trimmed takes off. It is read as UTF-8, so the row
    // with the Japanese name needs a locale in which bsdtar prints UTF-8.
    QCOMPARE(QString::fromUtf8(list.out).trimmed(), name);
    // With -O the content goes to standard output and no file is written, so it cannot be confused
    // with the source file of the same name in this folder.
    const Run content = run(bsdtar, {QStringLiteral("--options"), QStringLiteral("hdrcharset=CP932"), QStringLiteral("-xOf"),
                                     QStringLiteral("ours.lzh")},
                            dir.path());
    QCOMPARE(content.code, 0);
    QVERIFY(content.out == data);

    const Run test = run(lhasa, {QStringLiteral("t"), QStringLiteral("ours.lzh")}, dir.path());
    QCOMPARE(test.code, 0);
    // The exit code alone is not relied on: the text has to say that the entry was tested and
    // mention no error.
    QVERIFY2(test.out.contains("Tested") && !test.out.contains("error"), test.out.constData());
    // lhasa's own decoder gives the same bytes
    const Run printed = run(lhasa, {QStringLiteral("pq"), QStringLiteral("ours.lzh")}, dir.path());
    QCOMPARE(printed.code, 0);
    QVERIFY(printed.out == data);
}

void TestLzh::damagedOrHostileRefused_data() {
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("why");
    const QByteArray end(1, '\0');
    // Part of the message for a name that may not be used; the rows with such names share it.
    const QString named = QStringLiteral("は使えません");
    const QByteArray text = projectLikeText(60000, 31);
    const QByteArray good = Lzh::build({entry(QStringLiteral("DEDAVAZ.CSV"), text)});
    const QByteArray two = Lzh::build({entry(QStringLiteral("DEDAVAZ.CSV"), text), entry(QStringLiteral("b.txt"), "b")});
    // The size in byte 0 leaves out itself and the sum in byte 1, hence the + 2. The packed text
    // starts at this offset.
    const int headerSize = quint8(good[0]) + 2;
    QTest::newRow("cut in the packed text") << good.left(good.size() / 2) << QStringLiteral("DEDAVAZ.CSV が壊れています。途中で切れています");
    // 15 bytes end before the name length at byte 21, so there is not even one header to go by.
    QTest::newRow("cut in the header") << good.left(15) << QStringLiteral("LZH 形式の書庫ではありません");
    QTest::newRow("cut before the end mark") << good.left(good.size() - 1) << QStringLiteral("書庫が途中で切れています");
    // The first entry has the same length in both archives, good.size() - 1, so this cut falls
    // exactly between two entries. No entry is damaged, and only the absent end mark gives the cut
    // away.
    QTest::newRow("cut after a whole entry") << two.left(good.size() - 1) << QStringLiteral("書庫が途中で切れています");
    QByteArray crc = good;
    // The CRC of the text follows the name, low byte first. Flipping the lowest bit of an even
    // byte adds one to it, 0x3C becoming 0x3D, and the header sum one line below grows by the same
    // one. The header then passes its check and the error is found only after decoding.
    const int crcAt = 22 + quint8(good[21]);
    crc[crcAt] = char(crc[crcAt] ^ 0x01);
    crc[1] = char(crc[1] + 1);   // the header sum stays right, the text's CRC does not
    QTest::newRow("CRC error") << crc << QStringLiteral("内容の検査値（CRC）が一致しません");
    QByteArray body = good;
    // in the first block's code tables, which the decoder checks
    body[headerSize + 6] = char(body[headerSize + 6] ^ 0x10);
    QTest::newRow("packed text altered") << body << QStringLiteral("符号表が正しくありません");
    QByteArray sum = good;
    sum[1] = char(sum[1] + 1);
    QTest::newRow("header sum wrong") << sum << QStringLiteral("見出しの検査値が一致しません");
    QTest::newRow("not an archive") << QByteArray("\"1\",\"2\"\r\n") << QStringLiteral("LZH 形式の書庫ではありません");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("LZH 形式の書庫ではありません");
    // The end mark alone is not taken as an empty archive.
    QTest::newRow("no entries") << QByteArray(1, '\0') << QStringLiteral("LZH 形式の書庫ではありません");
    // Names that would lead out of the target folder: a step up with either separator, one in the
    // middle of a path, an absolute path and one relative to a drive. Entry and end mark are
    // otherwise whole, so the name has to be the reason for the refusal.
    QTest::newRow("../x") << level1Entry("-lh0-", "../x", "evil", 'M', {}) + end << named;
    QTest::newRow("..\\x") << level1Entry("-lh0-", "..\\x", "evil", 'M', {}) + end << named;
    QTest::newRow("a/../../x") << level1Entry("-lh0-", "a/../../x", "evil", 'M', {}) + end << named;
    QTest::newRow("absolute") << level1Entry("-lh0-", "/tmp/x", "evil", 'M', {}) + end << named;
    QTest::newRow("drive") << level1Entry("-lh0-", "C:x", "evil", 'M', {}) + end << named;
    // The mode 0120777 marks a symbolic link, with the target after the bar in the name. A link
    // written to disk would let a later write land somewhere else.
    QTest::newRow("symlink") << level1Entry("-lhd-", "DEDAVAZ.CSV|/etc/passwd", "", 'U', {unixMode(0120777)}) +
                                    end << QStringLiteral("ファイルではありません");
    // a folder entry is passed over: an archive of folders alone holds nothing
    QTest::newRow("folders only") << level1Entry("-lhd-", "proj/", "", 'U', {unixMode(040755)}) + end
                                  << QStringLiteral("ファイルがありません");
    // a few hundred bytes that decode to 800 MB
    const QByteArray bomb = lh5Bomb(800000000);
    // The size in the header is already above Limit, 67,108,864 bytes, so the entry can be refused
    // before anything is decoded.
    QTest::newRow("says it holds 800 MB") << level1Entry("-lh5-", "DEDAVAZ.CSV", bomb, 'M', {}, 800000000) + end
                                         << QStringLiteral("800,000,000 バイトあり");
    // Here the header promises 1,000 bytes and the packed text goes far beyond. The size given is
    // within Limit, so the decoder itself has to stop when it passes that size.
    QTest::newRow("decodes past the size it gives") << level1Entry("-lh5-", "DEDAVAZ.CSV", bomb, 'M', {}, 1000) + end
                                                   << QStringLiteral("1,000 バイトを超えています");
    // Size and CRC both fit the text; only the spare byte after the packed text is wrong. Checking
    // the decoded bytes alone would miss it.
    QTest::newRow("packed text on past the size it gives")
        << level1Entry("-lh5-", "DEDAVAZ.CSV", Lzh::compress(text) + QByteArray(1, '\0'), 'M', {}, text.size(), Lzh::crc16(text)) + end
        << QStringLiteral("60,000 バイトを超えています");
    QTest::newRow("a folder, then a link") << level1Entry("-lhd-", "proj/", "", 'U', {unixMode(040755)}) +
                                                  level1Entry("-lhd-", "proj/DEDAVAZ.CSV|/etc/passwd", "", 'U', {unixMode(0120777)}) + end
                                           << QStringLiteral("ファイルではありません");
    // three of the code-length code's four symbols cannot each have a 1-bit code
    QTest::newRow("code lengths over-subscribed")
        << level1Entry("-lh5-", "DEDAVAZ.CSV", lh5TwoSymbols("x", 1, {1, 1, 1, 1}), 'M', {}, 1, Lzh::crc16("x")) + end
        << QStringLiteral("符号表が正しくありません");
    // The header promises one byte and the block delivers none.
    QTest::newRow("a block of no symbols")
        << level1Entry("-lh5-", "DEDAVAZ.CSV", lh5TwoSymbols("", 1), 'M', {}, 1, Lzh::crc16("x")) + end
        << QStringLiteral("圧縮された内容が正しくありません");
    QTest::newRow("a method we do not take")
        << level1Entry("-lh1-", "DEDAVAZ.CSV", "text", 'M', {}) + end << QStringLiteral("扱えない圧縮方式 -lh1-");
    QTest::newRow("level-2 header CRC wrong")
        << level2Entry({}, "DEDAVAZ.CSV", "text", 1700000000, true, 1) + end << QStringLiteral("見出しの検査値が一致しません");
    QTest::newRow("a stored entry without the end mark")
        << level1Entry("-lh0-", "DEDAVAZ.CSV", "text", 'M', {}) << QStringLiteral("途中で切れています");
    // The first entry is whole and is the very one asked for later, yet the bad name behind it
    // refuses the archive. Checking has to reach the end before a file is written.
    QTest::newRow("a good entry, then ../x")
        << good.left(good.size() - 1) + level1Entry("-lh0-", "../DEDAVAZ.CSV", "evil", 'M', {}) + end << named;
}

// Nothing is written, and the whole archive is refused.
void TestLzh::damagedOrHostileRefused() {
    QFETCH(QByteArray, archive);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.lzh"));
    writeFile(path, archive);
    // The target is a folder below the temporary one, so a step up with ../ would land where the
    // test can see it.
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    const QString out = dir.filePath(QStringLiteral("out"));
    // The exception is caught by hand because its text is checked as well: a row refused for
    // another reason than its own would otherwise pass unnoticed.
    try {
        Lzh::read(archive, Limit);
        QFAIL("read");
    } catch (const QrtError &e) {
        QVERIFY2(e.description().contains(why), qPrintable(e.description()));
    }
    QVERIFY_THROWS_EXCEPTION(QrtError, Lzh::extractOne(path, QStringLiteral("DEDAVAZ.CSV"), out, Limit));
    // Several rows carry an entry whose last part is x; asking for it by that name makes sure that
    // it is the archive that is refused and not just a name that is not there.
    QVERIFY_THROWS_EXCEPTION(QrtError, Lzh::extractOne(path, QStringLiteral("x"), out, Limit));
    QVERIFY_THROWS_EXCEPTION(QrtError, Lzh::readOne(path, QStringLiteral("DEDAVAZ.CSV"), Limit));
    QVERIFY_THROWS_EXCEPTION(QrtError, Lzh::streamOne(path, QStringLiteral("DEDAVAZ.CSV"), Limit, [](qint64) {},
                                                      [](const char *, size_t) {}));
    // Hidden entries are listed too, so a temporary file with a leading dot would also be found.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // The folder above must hold just the archive and the empty target; a file x here would come
    // from one of the names with a step up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("in.lzh"), QStringLiteral("out")}));
    // /tmp/x may exist for reasons of its own, so only the content "evil" counts as written by
    // this test.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/x")) || readFile(QStringLiteral("/tmp/x")) != "evil");
}

// What jlha writes when it packs folders: a folder entry before the files
// in it. The folders are passed over and the files taken by their names.
void TestLzh::foldersPassedOver() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.lzh"));
    const QList<QByteArray> folder = {unixMode(040755)};
    // Two files in different folders share the name DEDAVAZ.CSV, first with "old", then with
    // "new". Whatever is taken by its base name has to settle on one of them, while read lists
    // both with their full paths.
    writeFile(path, level1Entry("-lhd-", "proj/", "", 'U', folder) + level1Entry("-lh0-", "proj/DEDAVAZ.CSV", "old", 'M', {}) +
                        level1Entry("-lhd-", "proj/SYSTEM/", "", 'U', folder) +
                        level1Entry("-lh0-", "proj/SYSTEM/DEDAVAZ.CSV", "new", 'M', {}) +
                        level1Entry("-lh0-", "b.txt", "b", 'M', {}) + QByteArray(1, '\0'));
    const std::vector<Lzh::Entry> read = Lzh::read(readFile(path), Limit);
    // Five entries besides the end mark would count if folders did; two of them are folders, and
    // three files remain.
    QCOMPARE(int(read.size()), 3);
    QCOMPARE(read[1].name, QStringLiteral("proj/SYSTEM/DEDAVAZ.CSV"));
    QTemporaryDir one, all;
    Lzh::extractOne(path, QStringLiteral("DEDAVAZ.CSV"), one.path(), Limit);
    QCOMPARE(readFile(one.filePath(QStringLiteral("DEDAVAZ.CSV"))), QByteArray("new"));
    QCOMPARE(Lzh::readOne(path, QStringLiteral("dedavaz.csv"), Limit), QByteArray("new"));
    // bytes handed on as they come cannot make way for a later entry
    QVERIFY_THROWS_EXCEPTION(QrtError, Lzh::streamOne(path, QStringLiteral("DEDAVAZ.CSV"), Limit, [](qint64) {},
                                                      [](const char *, size_t) {}));
    QByteArray streamed;
    qint64 declared = -1;
    // b.txt occurs once, so its bytes can be handed on directly. declared starts at -1, which
    // shows that the size callback was really called.
    Lzh::streamOne(
        path, QStringLiteral("b.txt"), Limit, [&](qint64 size) { declared = size; },
        [&](const char *bytes, size_t n) { streamed.append(bytes, qsizetype(n)); });
    QCOMPARE(streamed, QByteArray("b"));
    QCOMPARE(declared, 1);
    // every file by its name alone, the later of a name winning
    const std::vector<Lzh::Info> infos =
        Lzh::extractAll(path, all.path(), Limit, Limit, [](const QString &) { return true; });
    // Three files end up as two, because the second DEDAVAZ.CSV takes the place of the first, and
    // the returned list follows the files kept.
    QCOMPARE(int(infos.size()), 2);
    // Sorting by name takes case into account here, so the capital D (0x44) comes before the small
    // b (0x62).
    QCOMPARE(QDir(all.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             QStringList({QStringLiteral("DEDAVAZ.CSV"), QStringLiteral("b.txt")}));
    QCOMPARE(readFile(all.filePath(QStringLiteral("DEDAVAZ.CSV"))), QByteArray("new"));
}

// Files together beyond what a caller takes refuse the archive, and
// nothing is left behind.
void TestLzh::extractAllBounded() {
    QTemporaryDir dir, out;
    const QString path = dir.filePath(QStringLiteral("in.lzh"));
    writeFile(path, Lzh::build({entry(QStringLiteral("a"), QByteArray(600, 'a')), entry(QStringLiteral("b"), QByteArray(600, 'b'))}));
    // Each file has 600 bytes and fits a limit of 1,000, but the two together have 1,200. The
    // check has to add them up.
    QVERIFY_THROWS_EXCEPTION(QrtError, Lzh::extractAll(path, out.path(), 1000, 1000, [](const QString &) { return true; }));
    // The limit is inclusive: 600 bytes are refused at 599 and taken at 600.
    QVERIFY_THROWS_EXCEPTION(QrtError, Lzh::readOne(path, QStringLiteral("b"), 599));
    QCOMPARE(Lzh::readOne(path, QStringLiteral("b"), 600), QByteArray(600, 'b'));
    // Only the last argument differs between this call and the next: 1,000 is too little for both
    // files together, 1,200 is exactly enough.
    QVERIFY_THROWS_EXCEPTION(QrtError, Lzh::list(path, 1000, 1000));
    QCOMPARE(int(Lzh::list(path, 1000, 1200).size()), 2);
    // The first file alone would have fitted, so an empty folder shows that it was not left behind
    // when the second went over the limit.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // a file passed over does not count
    Lzh::extractAll(path, out.path(), 1000, 1000, [](const QString &n) { return n == QStringLiteral("b"); });
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({QStringLiteral("b")}));
}

void TestLzh::extractTakesTheBaseName() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.lzh"));
    // The folder is set apart with a backslash, as MS-DOS programs write it. Only the part after
    // it is matched and used as the file name, so no folder sub appears in the target.
    writeFile(path, level1Entry("-lh0-", "sub\\DEDAVAZ.CSV", "text", 'M', {}) + QByteArray(1, '\0'));
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    const QString out = dir.filePath(QStringLiteral("out"));
    Lzh::extractOne(path, QStringLiteral("DEDAVAZ.CSV"), out, Limit);
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({QStringLiteral("DEDAVAZ.CSV")}));
    QCOMPARE(readFile(out + QStringLiteral("/DEDAVAZ.CSV")), QByteArray("text"));
    // an entry that is not there writes nothing
    QVERIFY_THROWS_EXCEPTION(QrtError, Lzh::extractOne(path, QStringLiteral("DEDAVAZ_MST.CSV"), out, Limit));
    QVERIFY_THROWS_EXCEPTION(QrtError, Lzh::readOne(path, QStringLiteral("DEDAVAZ_MST.CSV"), Limit));
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
}

// Every sample text, packed by ours and by jlha at each level and method,
// reads back the same through ours and through libarchive.
void TestLzh::sameBytesAsLibarchive() {
    const auto texts = sampleTexts();
    std::vector<std::pair<QString, QByteArray>> archives;   // who made it, the archive
    std::vector<Lzh::Entry> entries;
    // The position links a text to its entry: text i becomes t0.dat, t1.dat and so on, and the
    // same index is used again when the contents are compared at the end.
    for (qsizetype i = 0; i < texts.size(); ++i)
        entries.push_back(entry(QStringLiteral("t%1.dat").arg(i), texts[i].second));
    archives.push_back({QStringLiteral("ours"), Lzh::build(entries)});
    const QString jlha = peer(QStringLiteral("jlha"));
    QTemporaryDir dir;
    QStringList names;
    for (const Lzh::Entry &e : entries) {
        names << e.name;
        writeFile(dir.filePath(e.name), e.data);
    }
    // jlha's runs side by side: its start alone is a quarter of a second
    std::vector<std::unique_ptr<QProcess>> runs;
    // Nine runs work in one folder at once. Each archive is named after its options, a1o6y.lzh for
    // instance, so no two runs write the same file; the input files are only read.
    for (int level = 0; level <= 2; ++level)
        for (const char *m : {"5", "6", "7"}) {
            if (jlha.isEmpty())
                break;
            const QString options = QStringLiteral("a%1o%2y").arg(level).arg(QLatin1String(m));
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->setWorkingDirectory(dir.path());
            runs.back()->start(jlha, QStringList{options, options + QStringLiteral(".lzh")} + names);
        }
    // An archive is read only after its run has ended, as it may be incomplete until then. The
    // name is taken back from the second argument of the run.
    for (const auto &p : runs) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
        const QString made = p->arguments().at(1);
        archives.push_back({QStringLiteral("jlha ") + made, readFile(dir.filePath(made))});
    }
    for (const auto &[who, archive] : archives) {
        const auto ours = oursRead(archive);
        QVERIFY2(ours, qPrintable(who));
        const PeerRead theirs = libarchiveRead(archive);
        // Comparing both readers with each other covers names and order; the loop below then
        // compares with the source texts, so an error common to both readers is found as well.
        QVERIFY2(theirs.how == PeerRead::Read && *ours == theirs.files, qPrintable(who));
        QCOMPARE(int(ours->size()), int(texts.size()));
        for (qsizetype i = 0; i < texts.size(); ++i)
            QVERIFY2((*ours)[size_t(i)].second == texts[i].second, qPrintable(who + QStringLiteral(": ") + texts[i].first));
    }
    // The skip comes last, so the comparison of our own archive with libarchive still takes place
    // without jlha.
    if (jlha.isEmpty())
        QSKIP("jlha is not installed");
}

// Single bytes changed and cuts, seeded, in our archive and in a level-2
// one of jlha's: what ours accepts libarchive reads the same, and what
// libarchive finds damaged inside an entry ours refuses too.
void TestLzh::damageFoundAsLibarchiveFinds() {
    std::vector<QByteArray> archives = {
        Lzh::build({entry(QStringLiteral("DEDAVAZ.CSV"), projectLikeText(90000, 41)), entry(QStringLiteral("b.txt"), "b")})};
    const QString jlha = peer(QStringLiteral("jlha"));
    if (!jlha.isEmpty()) {
        // The archive is read into memory before the temporary folder goes away at the end of this
        // block.
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("DEDAVAZ.CSV")), projectLikeText(90000, 42));
        QCOMPARE(run(jlha, {QStringLiteral("a2o7y"), QStringLiteral("peer.lzh"), QStringLiteral("DEDAVAZ.CSV")}, dir.path()).code, 0);
        archives.push_back(readFile(dir.filePath(QStringLiteral("peer.lzh"))));
    }
    QRandomGenerator rng(20240305);
    int accepted = 0, refused = 0;
    int hows[3] = {0, 0, 0};
    for (const QByteArray &good : archives) {
        for (int k = 0; k < 400; ++k) {
            QByteArray bad = good;
            // Of four rounds three change a byte and one cuts, so each archive gets 300 changes
            // and 100 cuts. The new length is always below the old one and may be 0.
            if (k % 4 == 3) {
                bad.truncate(qsizetype(rng.bounded(quint32(good.size()))));
            } else {
                const qsizetype at = qsizetype(rng.bounded(quint32(good.size())));
                // The value is between 1 and 255, never 0, so the byte always becomes a different
                // one.
                bad[at] = char(bad[at] ^ char(rng.bounded(1, 256)));
            }
            const auto ours = oursRead(bad);
            const PeerRead theirs = libarchiveRead(bad);
            const QByteArray where = QByteArray::number(k);
            // The comparison is one-sided: ours may refuse what libarchive still reads, such as an
            // archive without its end mark, but what ours accepts must match in names and bytes.
            if (ours) {
                ++accepted;
                QVERIFY2(theirs.how == PeerRead::Read && *ours == theirs.files, where.constData());
            } else {
                ++refused;
            }
            if (theirs.how == PeerRead::Data)
                QVERIFY2(!ours, where.constData());
            // how is used as an index: 0 for read, 1 for a refused header, 2 for refused content.
            ++hows[theirs.how];
        }
    }
    // most of the changes are found inside the packed text
    QVERIFY(refused > accepted);
    // Without these two bounds the loop could pass although hardly any damage was noticed. Packed
    // text makes up most of the bytes, so most random positions fall inside it.
    QVERIFY(hows[PeerRead::Data] > refused / 2);
}

// A match that reaches before the start of the entry takes spaces, as the
// window starts as spaces; as libarchive reads it.
void TestLzh::matchBeforeTheStartGivesSpaces() {
    // Each m becomes a match of five bytes: the first fills positions 0 to 4, x stands at 5, and
    // the second fills 6 to 10. Both reach back before position 0, so both copy spaces. The CRC is
    // taken from this text, so a window starting with zeros would be refused.
    const QByteArray want = "     x     ";
    const QByteArray archive =
        level1Entry("-lh5-", "DEDAVAZ.CSV", lh5TwoSymbols("mxm", 100), 'M', {}, want.size(), Lzh::crc16(want)) + QByteArray(1, '\0');
    const std::vector<Lzh::Entry> read = Lzh::read(archive, Limit);
    QCOMPARE(int(read.size()), 1);
    QCOMPARE(read[0].data, want);
    const PeerRead theirs = libarchiveRead(archive);
    QCOMPARE(int(theirs.how), int(PeerRead::Read));
    QCOMPARE(theirs.files.at(0).second, want);
}

void TestLzh::headerLevels_data() {
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("modified");
    const QDateTime dos(QDate(2025, 1, 1), QTime(0, 0));
    const QDateTime unixTime = QDateTime::fromSecsSinceEpoch(1700000000);
    QTest::newRow("level 0, MS-DOS folders") << level0Entry("sub\\DEDAVAZ.CSV", "text") << "sub/DEDAVAZ.CSV" << dos;
    // The extended header holds its type 0x54 and then four bytes, low byte first: 00 F1 53 65 is
    // 0x6553F100, or 1,700,000,000 seconds. The length 5 is given because the zero byte would
    // otherwise end the string early.
    QTest::newRow("level 1, a UNIX time") << level1Entry("-lh0-", "DEDAVAZ.CSV", "text", 'U', {QByteArray("\x54\x00\xF1\x53\x65", 5)})
                                          << "DEDAVAZ.CSV" << unixTime;
    // The folder stands in a header of its own, with 0xFF where a path has a separator. The reader
    // has to turn these into slashes and put the folder before the name.
    QTest::newRow("level 2, folders apart") << level2Entry("proj\xFFSYSTEM\xFF", "DEDAVAZ.CSV", "text", 1700000000)
                                            << "proj/SYSTEM/DEDAVAZ.CSV" << unixTime;
    // The name is given as raw CP932 bytes, whose second one is 0x5C. It must stay part of 表 and
    // not become a slash.
    QTest::newRow("level 2, CP932") << level2Entry({}, "\x95\x5C.CSV", "text", 1700000000) << "表.CSV" << unixTime;
}

// The headers' names and times as libarchive reads them.
void TestLzh::headerLevels() {
    QFETCH(QByteArray, archive);
    QFETCH(QString, name);
    QFETCH(QDateTime, modified);
    // The rows hold an entry alone; without this end mark the reader would take the archive as
    // cut.
    archive += QByteArray(1, '\0');
    const std::vector<Lzh::Entry> read = Lzh::read(archive, Limit);
    QCOMPARE(int(read.size()), 1);
    QCOMPARE(read[0].name, name);
    QCOMPARE(read[0].data, QByteArray("text"));
    QCOMPARE(read[0].modified, modified);
    const PeerRead theirs = libarchiveRead(archive);
    QCOMPARE(int(theirs.how), int(PeerRead::Read));
    QCOMPARE(theirs.files.at(0).first, name);
}

// An archive cut anywhere in its first header, its bytes ending where
// memory may not be read: refused, and nothing read past the cut.
void TestLzh::headersCutShortReadNoFurther() {
    GuardedBytes room(4096);
    QVERIFY(room.ok());
    const QByteArray end(1, '\0');
    const QList<QByteArray> archives = {level0Entry("DEDAVAZ.CSV", "text") + end,
                                        level1Entry("-lh0-", "DEDAVAZ.CSV", "text", 'M', {}) + end,
                                        level2Entry({}, "DEDAVAZ.CSV", "text", 1700000000) + end,
                                        level3Entry("DEDAVAZ.CSV", "text", 1700000000) + end};
    for (const QByteArray &whole : archives) {
        // The whole archive has to be read first, which proves that the refusals below come from
        // the cut and not from a fault in the fixture.
        QCOMPARE(int(Lzh::read(room.place(whole.constData(), size_t(whole.size())), Limit).size()), 1);
        // The cuts go on through the content as well: the longest one lacks only the end mark and
        // still has to be refused.
        for (qsizetype n = 1; n < whole.size(); ++n) {
            const QByteArray cut = room.place(whole.constData(), size_t(n));
            QVERIFY_THROWS_EXCEPTION(QrtError, Lzh::read(cut, Limit));
        }
    }
}

// The tests need no window, so a QCoreApplication is enough and they run without a display. The
// moc output is included below because the class with Q_OBJECT is declared in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestLzh)
#include "tst_lzh.moc"
