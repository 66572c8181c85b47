#include "TestSupport.h"
#include "core/SingleInstance.h"
#include "platform/Busy.h"
#include "platform/Jet.h"
#include "platform/QrtError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <iconv.h>
#include <thread>
#include <unistd.h>

namespace {
QString fixture(const QString &name) {
    return fixturePath(QStringLiteral("jet/") + name);
}

// A copy of a fixture with bytes changed, made in the test.
QString changedCopy(const QTemporaryDir &dir, const QString &file, const QList<QPair<qint64, quint8>> &changes) {
    QFile whole(fixture(file));
    if (!whole.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = whole.readAll();
    for (const auto &[at, mask] : changes)
        bytes[at] = char(quint8(bytes[at]) ^ mask);
    const QString path = dir.filePath(file);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    return path;
}

const qint64 Page = 4096;
// A row page whose chain runs round: libmdb reads it for ever.
QString loopingCopy(const QTemporaryDir &dir) { return changedCopy(dir, QStringLiteral("rc_sample.R22"), {{23 * Page + 28, 0x01}}); }

// A process as /proc shows it: its name, state, parent and processor time.
struct Proc {
    QByteArray name;
    char state = 0;
    qint64 parent = 0;
    qint64 ticks = 0;
};
std::optional<Proc> proc(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray s = f.readAll();
    const qsizetype open = s.indexOf('('), close = s.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    // after the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
    const QList<QByteArray> rest = s.mid(close + 2).split(' ');
    if (rest.size() < 13)
        return std::nullopt;
    return Proc{s.mid(open + 1, close - open - 1), rest[0].at(0), rest[1].toLongLong(),
                rest[11].toLongLong() + rest[12].toLongLong()};
}
// The reader the process started, once it is at work in the file (it has
// used a fifth of a second): 0 before.
qint64 readerAtWork(qint64 parent) {
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        bool number = false;
        const qint64 pid = e.toLongLong(&number);
        if (!number)
            continue;
        const std::optional<Proc> p = proc(pid);
        if (p && p->name == "jetreader" && p->parent == parent && p->state != 'Z' && p->ticks >= sysconf(_SC_CLK_TCK) / 5)
            return pid;
    }
    return 0;
}
// A reader that runs or is stopped; a zombie holds nothing.
bool alive(qint64 pid) {
    const std::optional<Proc> p = proc(pid);
    return p && p->name == "jetreader" && p->state != 'Z';
}

// The role of the program in killedProgramEndsItsReader: hold the
// single-instance lock as QRTYV does, and read a file.
const char *const HoldAndRead = "TST_JET_HOLD_AND_READ";
int holdAndRead(const QString &file) {
    const std::unique_ptr<QLockFile> lock = takeSingleInstance();
    if (!lock)
        return 3;
    try {
        JetSource src(file);
    } catch (const QrtError &) {
    }
    return 0;
}
}  // namespace

class TestJet : public QObject {
    Q_OBJECT

private slots:
    void init();
    void nameKey_data();
    void nameKey();
    void tablesAndColumns();
    void rowsKeepTypesNullsAndBlanks();
    void numbersExact();
    void widthInsensitiveLookup();
    void emptyTables();
    void badFiles_data();
    void badFiles();
    void cutFiles_data();
    void cutFiles();
    void damagedBytesRefused_data();
    void damagedBytesRefused();
    void seededChangesNeverEndTheProgram();
    void readWhileAThreadIsInTheLibraries();
    void hangingReaderRefusedWhileEventsGoOn_data();
    void hangingReaderRefusedWhileEventsGoOn();
    void cancelEndsTheReader();
    void killedProgramEndsItsReader();
};

void TestJet::init() {
    for (const char *name : {"rc_sample.R22", "rc_empty.R22", "fin_sample.FD2", "veridan_sample.ud2"})
        QVERIFY2(QFileInfo::exists(fixture(QString::fromUtf8(name))), name);
}

void TestJet::nameKey_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("full-width letters") << "工事ＮＯ" << "工事NO" << true;
    QTest::newRow("half-width kana, voiced") << "ﾎﾞｰﾘﾝｸﾞ柱状図" << "ボーリング柱状図" << true;
    QTest::newRow("half-width kana") << "部位ｺｰﾄﾞ" << "部位コード" << true;
    QTest::newRow("case") << "Key" << "KEY" << true;
    QTest::newRow("full-width digit") << "１１２" << "112" << true;
    QTest::newRow("square metre stays") << "建築面積㎡" << "建築面積m2" << false;
    QTest::newRow("circled digit stays") << "ガス圧径①" << "ガス圧径1" << false;
    QTest::newRow("different") << "階名称" << "階高" << false;
}

void TestJet::nameKey() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(SourceDb::nameKey(a) == SourceDb::nameKey(b), same);
}

void TestJet::tablesAndColumns() {
    JetSource src(fixture(QStringLiteral("rc_sample.R22")));
    QCOMPARE(src.tables(), (QStringList{"物件概要１", "物件概要３コンクリート", "物件概要３型枠", "物件概要３鉄筋",
                                        "階構成表", "階基準", "部位階別集計"}));
    // stored order: 階構成表 is read by position
    QCOMPARE(src.columns(QStringLiteral("階構成表")), (QStringList{"階コード", "階名称", "階区分"}));
    QCOMPARE(src.columns(QStringLiteral("部位階別集計")).size(), 11);
    QCOMPARE(src.columns(QStringLiteral("部位階別集計")).at(8), QStringLiteral("ガス圧径①"));
    QCOMPARE(errorOf([&] { src.columns(QStringLiteral("無い表")); }), long(QrtError::NoTable));
    QCOMPARE(errorOf([&] { src.rows(QStringLiteral("無い表")); }), long(QrtError::NoTable));
    QVERIFY(!src.hasTable(QStringLiteral("MSysObjects")));
}

void TestJet::rowsKeepTypesNullsAndBlanks() {
    JetSource src(fixture(QStringLiteral("rc_sample.R22")));
    const QList<SourceRow> over = src.rows(QStringLiteral("物件概要１"));
    QCOMPARE(over.size(), 1);
    QCOMPARE(over[0].value(QStringLiteral("工事名称")).toString(),
             QStringLiteral("  （仮称）港南三丁目オフィスビル新築工事 "));
    QCOMPARE(over[0].value(QStringLiteral("階構成一般")), QVariant(qlonglong(7)));
    QVERIFY(over[0].value(QStringLiteral("延容積")).isNull());
    QCOMPARE(over[0].value(QStringLiteral("延床面積")).toDouble(), 4321.8);

    const QList<SourceRow> kai = src.rows(QStringLiteral("階基準"));
    QCOMPARE(kai.size(), 14);
    QCOMPARE(kai[2].value(QStringLiteral("面積")).toString(), QStringLiteral("  598.35 "));
    // row 11: 階高 Null, 面積 a zero-length text; the two stay apart
    QVERIFY(kai[10].value(QStringLiteral("階高")).isNull());
    const QVariant blank = kai[10].value(QStringLiteral("面積"));
    QVERIFY(!blank.isNull());
    QCOMPARE(blank.toString(), QString());
    QCOMPARE(kai[11].value(QStringLiteral("階垂直")).toString(), QStringLiteral("  "));
    QCOMPARE(kai[13].value(QStringLiteral("階垂直")).toString(), QStringLiteral("9"));

    const QList<SourceRow> tetsu = src.rows(QStringLiteral("物件概要３鉄筋"));
    QCOMPARE(tetsu.size(), 4);
    QVERIFY(tetsu[3].value(QStringLiteral("変更名称")).isNull());

    // stored order and the position reading
    const QList<SourceRow> floors = src.rows(QStringLiteral("階構成表"));
    QCOMPARE(floors.size(), 11);
    QCOMPARE(floors[4].value(0), QVariant(qlonglong(5)));
    QCOMPARE(floors[4].value(1).toString(), QStringLiteral("3 "));
    QCOMPARE(floors[10].value(1).toString(), QStringLiteral("R"));
    QCOMPARE(floors[0].columnName(1), QStringLiteral("階名称"));
    QCOMPARE(floors[0].map().value(QStringLiteral("階名称")).toString(), QStringLiteral("F"));

    const QList<SourceRow> q = src.rows(QStringLiteral("部位階別集計"));
    QCOMPARE(q.size(), 30);
    QVERIFY(q[17].value(QStringLiteral("鉄筋タイプ")).isNull());
    QVERIFY(q[18].value(QStringLiteral("部位コード")).isNull());
    QVERIFY(q[23].value(QStringLiteral("数量")).isNull());
    QVERIFY(q[26].value(QStringLiteral("部材コード")).isNull());
    QCOMPARE(q[16].value(QStringLiteral("鉄筋径")).toString(), QStringLiteral(" 22"));
    QCOMPARE(q[20].value(QStringLiteral("ガス圧径①")).toString(), QStringLiteral("25"));
    QCOMPARE(q[20].value(QStringLiteral("ガス圧径②")).toString(), QStringLiteral("22"));
    QCOMPARE(q[29].value(QStringLiteral("数量")).toDouble(), 0.42);
}

void TestJet::numbersExact() {
    // Currency, negative amounts and Nulls of the breakdown file
    JetSource src(fixture(QStringLiteral("veridan_sample.ud2")));
    const QList<SourceRow> rows = src.rows(QStringLiteral("内訳明細"));
    QCOMPARE(rows.size(), 33);
    QCOMPARE(rows[0].value(QStringLiteral("金額1")).toDouble(), 412500000.0);
    QCOMPARE(rows[27].value(QStringLiteral("金額1")).toDouble(), -5000000.0);
    QVERIFY(rows[7].value(QStringLiteral("金額1")).isNull());
    QVERIFY(rows[6].value(QStringLiteral("レコード属性")).isNull());
    QCOMPARE(rows[5].value(QStringLiteral("名称下")).toString(), QStringLiteral("消費税 10%"));
}

void TestJet::widthInsensitiveLookup() {
    JetSource src(fixture(QStringLiteral("fin_sample.FD2")));
    bool found = false;
    for (const QString &t : src.tables()) {
        for (const QString &c : src.columns(t)) {
            const QString folded = SourceDb::nameKey(c);
            if (folded == c)
                continue;
            // a column spelled in full width or half-width kana is found by its other spelling
            QString other;
            for (QChar ch : c)
                other += (ch.unicode() >= 0xFF01 && ch.unicode() <= 0xFF5E) ? QChar(ushort(ch.unicode() - 0xFEE0)) : ch;
            other = other.normalized(QString::NormalizationForm_KC);
            if (other == c)
                continue;
            QVERIFY2(src.hasColumn(t, other), qPrintable(t + "." + c + " as " + other));
            const QList<SourceRow> rows = src.rows(t);
            if (!rows.isEmpty())
                QCOMPARE(rows[0].indexOf(other), rows[0].indexOf(c));
            found = true;
        }
    }
    QVERIFY2(found, "the finishing file has columns in full width or half-width kana");
    QVERIFY(src.hasTable(src.tables().first().toLower()));
}

void TestJet::emptyTables() {
    JetSource src(fixture(QStringLiteral("rc_empty.R22")));
    QCOMPARE(src.tables().size(), 7);
    for (const QString &t : src.tables()) {
        QVERIFY(!src.columns(t).isEmpty());
        QVERIFY(src.rows(t).isEmpty());
    }
}

void TestJet::badFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("text") << QByteArray("工事概要,1,2\r\n") << true;
    QTest::newRow("zeros") << QByteArray(8192, '\0') << true;
}

void TestJet::badFiles() {
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.R22"));
    if (create) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QCOMPARE(errorOf([&] { JetSource src(path); src.tables(); }), long(QrtError::BadFile));
}

// A file broken off short (a copy or download cut at a page) is refused
// when it is opened, with the file and the table that came up short named;
// libmdb alone would read the cut tables as shorter or empty ones.
void TestJet::cutFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("kept");
    QTest::addColumn<QString>("cause");
    const qint64 page = 4096;
    QTest::newRow("RC quantities' rows") << "rc_sample.R22" << 51 * page << "「部位階別集計」の 30 行のうち 0 行";
    QTest::newRow("RC floors' rows") << "rc_sample.R22" << 47 * page << "「階基準」の 14 行のうち 0 行";
    QTest::newRow("RC quantities' definition") << "rc_sample.R22" << 48 * page << "「部位階別集計」の定義";
    QTest::newRow("RC catalog") << "rc_sample.R22" << 14 * page << "MSysObjects";
    QTest::newRow("RC within a page") << "rc_sample.R22" << 52 * page - 100 << "倍数ではありません";
    QTest::newRow("finishing rows' second page") << "fin_sample.FD2" << 36 * page << "「部位別資料」の 18 行のうち";
    QTest::newRow("steel fire names") << "steel_sample.SD2" << 57 * page << "「物件概要３耐火」の 3 行のうち 0 行";
    QTest::newRow("breakdown") << "veridan_sample.ud2" << 26 * page << "「内訳明細」の 33 行のうち 0 行";
}

void TestJet::cutFiles() {
    QFETCH(QString, file);
    QFETCH(qint64, kept);
    QFETCH(QString, cause);
    QFile whole(fixture(file));
    QVERIFY2(whole.open(QIODevice::ReadOnly), qPrintable(whole.fileName()));
    const QByteArray bytes = whole.readAll();
    QVERIFY(kept < bytes.size());
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QFile cut(path);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(kept));
    cut.close();
    try {
        JetSource src(path);
        QFAIL("a cut file was opened");
    } catch (const QrtError &e) {
        QCOMPARE(e.number(), long(QrtError::BadFile));
        QVERIFY2(e.description().contains(file) && e.description().contains(QStringLiteral("壊れています")),
                 qPrintable(e.description()));
        QVERIFY2(e.description().contains(cause), qPrintable(e.description()));
    }
}

// Single bytes that take libmdb past its buffers or round its page chains
// for ever: the file is refused by name, and the program goes on.
void TestJet::damagedBytesRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("cause");
    const qint64 page = 4096;
    const QString crashed = QStringLiteral("異常終了");
    QTest::newRow("catalog's usage map") << "rc_sample.R22" << 2 * page + 55 << 0xFF << crashed;
    QTest::newRow("overview's usage map") << "rc_sample.R22" << 24 * page + 55 << 0x80 << crashed;
    QTest::newRow("overview's column count") << "rc_sample.R22" << 24 * page + 46 << 0x01 << crashed;
    QTest::newRow("steel usage map") << "steel_sample.SD2" << 24 * page + 55 << 0xFF << crashed;
    QTest::newRow("a row table that runs round") << "rc_sample.R22" << 23 * page + 28 << 0x01
                                                 << QStringLiteral("読み取りが終わりません");
    // a definition that counts other rows than the table holds, either way
    QTest::newRow("RC quantities counted short") << "rc_sample.R22" << 48 * page + 16 << 0x02
                                                 << QStringLiteral("「部位階別集計」の定義は 28 行ですが 30 行あります");
    QTest::newRow("overview counted none") << "rc_sample.R22" << 24 * page + 16 << 0x01
                                           << QStringLiteral("「物件概要１」の定義は 0 行ですが 1 行あります");
    QTest::newRow("breakdown counted short") << "veridan_sample.ud2" << 24 * page + 16 << 0x01
                                             << QStringLiteral("「内訳明細」の定義は 32 行ですが 33 行あります");
    QTest::newRow("RC quantities counted over") << "rc_sample.R22" << 48 * page + 16 << 0x01
                                                << QStringLiteral("「部位階別集計」の 31 行のうち 30 行しか読めません");
}

void TestJet::damagedBytesRefused() {
    QFETCH(QString, file);
    QFETCH(qint64, at);
    QFETCH(int, mask);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString path = changedCopy(dir, file, {{at, quint8(mask)}});
    QVERIFY(!path.isEmpty());
    try {
        JetSource src(path);
        QFAIL("a damaged file was opened");
    } catch (const QrtError &e) {
        QCOMPARE(e.number(), long(QrtError::BadFile));
        QVERIFY2(e.description().contains(file) && e.description().contains(cause), qPrintable(e.description()));
    }
    // the whole file still reads after
    QVERIFY(!JetSource(fixture(file)).tables().isEmpty());
}

// Seeded single-byte changes in the table definitions: each copy is read
// whole or refused, never the end of the program.
void TestJet::seededChangesNeverEndTheProgram() {
    const qint64 page = 4096;
    // the definition pages of the catalog and of the user tables
    const QList<qint64> rc = {2, 15, 24, 28, 32, 36, 40, 44, 48}, steel = {2, 15, 24, 28, 30, 34, 38, 42, 46, 50, 54};
    QRandomGenerator rng(20261218);
    QTemporaryDir dir;
    int opened = 0, refused = 0;
    for (int k = 0; k < 120; ++k) {
        const QString file = k % 2 ? QStringLiteral("rc_sample.R22") : QStringLiteral("steel_sample.SD2");
        const QList<qint64> &pages = k % 2 ? rc : steel;
        const qint64 at = pages[qsizetype(rng.bounded(quint32(pages.size())))] * page + qint64(rng.bounded(600));
        const QString path = changedCopy(dir, file, {{at, quint8(rng.bounded(1, 256))}});
        QVERIFY(!path.isEmpty());
        try {
            JetSource src(path);
            for (const QString &t : src.tables())
                src.rows(t);
            ++opened;
        } catch (const QrtError &e) {
            QVERIFY2(e.description().contains(file) || e.number() == QrtError::NoTable, qPrintable(e.description()));
            ++refused;
        }
    }
    QVERIFY(opened > 0 && refused > 0);
}

// Another thread of the program in iconv_open (libmdb's first call) while
// files are read: a copy of the program made at that moment would wait for
// its lock for ever; the reader is a program of its own.
void TestJet::readWhileAThreadIsInTheLibraries() {
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        while (!stop) {
            const iconv_t cd = iconv_open("CP932", "UTF-8");
            if (cd != iconv_t(-1))
                iconv_close(cd);
        }
    });
    for (int i = 0; i < 6; ++i) {
        JetSource src(fixture(QStringLiteral("rc_sample.R22")));
        QCOMPARE(src.rows(QStringLiteral("部位階別集計")).size(), 30);
    }
    stop = true;
    busy.join();
}

// A reader that runs round in the file ends at its processor limit; one
// that waits on nothing, using no time, at the clock's. Either way the file
// is refused, and the event loop goes on meanwhile.
void TestJet::hangingReaderRefusedWhileEventsGoOn_data() {
    QTest::addColumn<bool>("stopped");
    QTest::newRow("runs round") << false;
    QTest::newRow("waits on nothing") << true;
}

void TestJet::hangingReaderRefusedWhileEventsGoOn() {
    QFETCH(bool, stopped);
    QTemporaryDir dir;
    const QString path = loopingCopy(dir);
    QVERIFY(!path.isEmpty());
    int ticks = 0;
    qint64 reader = 0;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (!reader && (reader = readerAtWork(::getpid())) && stopped)
            ::kill(pid_t(reader), SIGSTOP);
    });
    timer.start();
    QElapsedTimer clock;
    clock.start();
    try {
        JetSource src(path);
        QFAIL("a file that never ends was read");
    } catch (const QrtError &e) {
        QCOMPARE(e.number(), long(QrtError::BadFile));
        QCOMPARE(e.description(), QStringLiteral("ファイル 'rc_sample.R22' は壊れています（読み取りが終わりません）。取り込めません。"));
    }
    QVERIFY(reader);
    QVERIFY(!alive(reader));
    // a tick at least every half second while it read
    QVERIFY2(ticks >= clock.elapsed() / 500, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(clock.elapsed())));
}

// ｷｬﾝｾﾙ of the 処理中 window ends the reader at once.
void TestJet::cancelEndsTheReader() {
    QTemporaryDir dir;
    const QString path = loopingCopy(dir);
    QVERIFY(!path.isEmpty());
    Busy::Watch watch([](const QString &, qint64, qint64) {});
    qint64 reader = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!reader && (reader = readerAtWork(::getpid()))) {
            ::kill(pid_t(reader), SIGSTOP);   // only the cancel can end it now
            Busy::cancel();
        }
    });
    timer.start();
    QCOMPARE(errorOf([&] { JetSource src(path); }), long(QrtError::Cancel));
    QVERIFY(reader);
    QVERIFY(!alive(reader));
}

// The program killed while its reader hangs: the reader goes with it, held
// nothing of the program's but its pipe, and the next start of QRTYV takes
// the single-instance lock.
void TestJet::killedProgramEndsItsReader() {
    const QString bin = qEnvironmentVariable("QRTYV_BIN");
    QVERIFY2(QFileInfo(bin).isExecutable(), "QRTYV_BIN names the program");
    TestEnv env;
    QTemporaryDir run, dir;
    QVERIFY(QFile::setPermissions(run.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString path = loopingCopy(dir);
    QVERIFY(!path.isEmpty());
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("XDG_RUNTIME_DIR"), run.path());
    pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    QProcessEnvironment holding = pe;
    holding.insert(QString::fromLatin1(HoldAndRead), path);
    program.setProcessEnvironment(holding);
    program.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(program.waitForStarted());
    qint64 reader = 0;
    QTRY_VERIFY_WITH_TIMEOUT((reader = readerAtWork(program.processId())) != 0, 20000);
    ::kill(pid_t(reader), SIGSTOP);   // it hangs from here
    QVERIFY(alive(reader));

    // standard input and output on /dev/null, the pipe, and what it opened
    // itself: the file
    const QString fds = QStringLiteral("/proc/%1/fd").arg(reader);
    QStringList open;
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096] = {};
        QVERIFY(::readlink(QFile::encodeName(fds + u'/' + fd).constData(), target, sizeof target - 1) > 0);
        const QString to = QFile::decodeName(target);
        open << fd + u'=' + (to.startsWith(QLatin1String("pipe:")) ? QStringLiteral("pipe") : to);
    }
    open.sort();
    QCOMPARE(open, (QStringList{"0=/dev/null", "1=/dev/null", "2=/dev/null", "3=pipe", "4=" + QFileInfo(path).canonicalFilePath()}));

    program.kill();
    QVERIFY(program.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(!alive(reader), 10000);

    QProcess next;
    next.setProcessEnvironment(pe);
    next.start(bin, {});
    QVERIFY(next.waitForStarted());
    // it holds the lock: its number is the lock file's first line
    const auto owner = [&] {
        QFile f(run.filePath(QStringLiteral("QRTYV.lock")));
        return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toLongLong() : 0;
    };
    QTRY_COMPARE_WITH_TIMEOUT(owner(), next.processId(), 10000);
    QCOMPARE(next.state(), QProcess::Running);
    next.kill();
    next.waitForFinished();
}

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(HoldAndRead))
        return holdAndRead(qEnvironmentVariable(HoldAndRead));
    TestJet test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_jet.moc"
