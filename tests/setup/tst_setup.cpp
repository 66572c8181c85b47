#include "TestSupport.h"
#include "../platform/LzhFixtures.h"
#include "platform/Lzh.h"
#include "platform/QrtError.h"
#include "platform/Settings.h"
#include "platform/Sjis.h"
#include "platform/Utf8.h"
#include "core/M_DB_Open.h"
#include "setup/dlgSetupForm.h"
#include "setup/modappDecl.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include <optional>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace LzhFixtures;

namespace {

void writeFile(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly) && f.write(data) == data.size(), qPrintable(path));
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The list as the correction's maker writes it: CP932, CR LF.
QByteArray list(const QStringList &lines) {
    QByteArray out;
    for (const QString &l : lines)
        out += Sjis::encode(l) + "\r\n";
    return out;
}

// Every entry under the root but the work folder: path, kind, mode, bytes.
QStringList tree(const QString &root) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi = it.nextFileInfo();
        const QString rel = QDir(root).relativeFilePath(fi.filePath());
        if (rel.startsWith(Setup::WorkPath))
            continue;
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(rel, fi.isSymLink() ? QStringLiteral("link>") + fi.symLinkTarget() : fi.isDir() ? u("dir") : u("file"))
                   .arg(int(fi.permissions()), 0, 16)
                   .arg(fi.isFile() && !fi.isSymLink() ? QString::fromLatin1(readFile(fi.filePath()).toHex()) : QString());
    }
    out.sort();
    return out;
}

QStringList workFiles(const QString &root) {
    return QDir(root + QLatin1Char('/') + Setup::WorkPath).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// An install root with QRTYV installed and two more files of its tree.
struct Installed {
    QTemporaryDir root;
    QString system() const { return root.path() + u("/QRT3/YV/SYSTEM"); }
    Installed() {
        writeFile(system() + u("/QRTYV"), "old program");
        QFile::setPermissions(system() + u("/QRTYV"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        writeFile(system() + u("/表ソ能.txt"), "old text");
        QFile::setPermissions(system() + u("/表ソ能.txt"), QFile::ReadOwner | QFile::ReadGroup);   // read-only
        writeFile(root.path() + u("/QRT3/YV/DATA/help.txt"), "old help");
    }
};

// The correction beside the program: the files packed by jlha, and the
// list. With a folder, the files are packed from inside it, folder entries
// and all, as jlha does when it is given the folder.
void correction(const QString &source, const QList<QPair<QString, QByteArray>> &files, const QByteArray &lst,
                const QString &folder = {}) {
    const QString jlha = QStandardPaths::findExecutable(QStringLiteral("jlha"));
    QVERIFY2(!jlha.isEmpty(), "jlha is not installed (scripts/install-deps.sh)");
    QTemporaryDir stage;
    QStringList names;
    const QString prefix = folder.isEmpty() ? QString() : folder + u("/");
    for (const auto &f : files) {
        writeFile(stage.filePath(prefix + f.first), f.second);
        names << prefix + f.first;
    }
    if (!folder.isEmpty())
        names = QStringList{folder.section(u'/', 0, 0)};
    QProcess p;
    p.setWorkingDirectory(stage.path());
    // "y": names in Shift-JIS
    p.start(jlha, QStringList{QStringLiteral("ay"), QStringLiteral("Data.001")} + names);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFile::copy(stage.filePath(QStringLiteral("Data.001")), source + u("/Data.001")));
    writeFile(source + u("/Data.lst"), lst);
}

// Sets or clears the immutable flag of a file (root only); false when the
// file system refuses.
bool setImmutable(const QString &path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// The window over a root holding QRTYV, OK pressed with the keyboard.
void pressOk(dlgSetupForm &w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.ComOK->setFocus();
    QTest::keyClick(w.ComOK, Qt::Key_Space);
}

const QList<QPair<QString, QByteArray>> Files = {
    {u("QRTYV"), "new program"}, {u("表ソ能.txt"), "new text"}, {u("help.txt"), "new help"}, {u("extra.txt"), "not listed"}};
const QByteArray GoodList = list({u("\"\\QRT3\\YV\\SYSTEM\",\"QRTYV\""), u("  \\QRT3\\YV\\SYSTEM , 表ソ能.txt"),
                                  u("\\QRT3\\YV\\DATA,help.txt")});

}  // namespace

class TstSetup : public QObject {
    Q_OBJECT

public:
    static void initMain() { ownMounts(); }

private slots:

    // A correction made by jlha replaces the three listed files, keeps
    // their modes (a read-only one becomes writable), and leaves in the
    // work folder, made private, nothing: what the list does not name is
    // never extracted.
    void installsCorrectionMadeByJlha() {
        TestEnv env;
        Installed in;
        QTemporaryDir source;
        correction(source.path(), Files, GoodList);
        const Setup::Plan plan = Setup::prepare(in.root.path(), source.path());
        QCOMPARE(plan.targets(true), QStringList({in.system() + u("/QRTYV"), in.system() + u("/表ソ能.txt"),
                                                  in.root.path() + u("/QRT3/YV/DATA/help.txt")}));
        QVERIFY(plan.targets(false).isEmpty());
        Setup::install(plan);
        QCOMPARE(readFile(in.system() + u("/QRTYV")), QByteArray("new program"));
        QCOMPARE(readFile(in.system() + u("/表ソ能.txt")), QByteArray("new text"));
        QCOMPARE(readFile(in.root.path() + u("/QRT3/YV/DATA/help.txt")), QByteArray("new help"));
        QVERIFY(QFileInfo(in.system() + u("/QRTYV")).permissions() & QFile::ExeOther);
        QCOMPARE(QFileInfo(in.system() + u("/表ソ能.txt")).permissions() & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
        QCOMPARE(QDir(in.system()).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({u("QRTYV"), u("表ソ能.txt")}));
        QCOMPARE(workFiles(in.root.path()), QStringList());
        QCOMPARE(QFileInfo(in.root.path() + u("/QRT3/YV/TEMP")).permissions() & 0x0077, QFile::Permissions());
    }

    // jlha given a folder stores the folder's entries before its files; the
    // files are taken by their names alone and installed.
    void installsCorrectionPackedFromFolders() {
        TestEnv env;
        Installed in;
        QTemporaryDir source;
        correction(source.path(), Files, GoodList, u("SYSTEM/sub"));
        QByteArray packed = readFile(source.filePath(u("Data.001")));
        QVERIFY2(packed.contains("-lhd-"), "no folder entry");
        const Setup::Plan plan = Setup::prepare(in.root.path(), source.path());
        Setup::install(plan);
        QCOMPARE(readFile(in.system() + u("/QRTYV")), QByteArray("new program"));
        QCOMPARE(readFile(in.system() + u("/表ソ能.txt")), QByteArray("new text"));
        QCOMPARE(readFile(in.root.path() + u("/QRT3/YV/DATA/help.txt")), QByteArray("new help"));
        QCOMPARE(workFiles(in.root.path()), QStringList());
    }

    // The built program needs nothing of QRTYV: no project library, no
    // search path into the build tree; copied elsewhere it finds every
    // library it loads.
    void programStandsAlone() {
        QProcess readelf;
        readelf.start(u("readelf"), {u("-d"), QStringLiteral(QRTYV_SETUP_BIN)});
        QVERIFY(readelf.waitForFinished(30000));
        QCOMPARE(readelf.exitCode(), 0);
        const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());
        QVERIFY2(dynamic.contains(u("(NEEDED)")), qPrintable(dynamic));
        QVERIFY2(!dynamic.contains(u("qrtyv"), Qt::CaseInsensitive), qPrintable(dynamic));
        QVERIFY2(!dynamic.contains(u("RUNPATH")) && !dynamic.contains(u("(RPATH)")), qPrintable(dynamic));
        QTemporaryDir kit;
        QVERIFY(QFile::copy(QStringLiteral(QRTYV_SETUP_BIN), kit.filePath(u("setup"))));
        QProcess ldd;
        ldd.start(u("ldd"), {kit.filePath(u("setup"))});
        QVERIFY(ldd.waitForFinished(30000));
        const QString libs = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        QVERIFY2(ldd.exitCode() == 0 && !libs.contains(u("not found")), qPrintable(libs));
    }

    // A correction of more files than the process may hold open at once:
    // each is extracted and closed before the next, and all are installed.
    void manyFilesOneOpenAtATime() {
        TestEnv env;
        Installed in;
        QTemporaryDir source;
        constexpr int Count = 300;
        std::vector<Lzh::Entry> entries;
        QStringList lines;
        for (int i = 0; i < Count; ++i) {
            entries.push_back({u("f%1.dat").arg(i), QByteArray::number(i), {}});
            lines << u("\\QRT3\\YV\\SYSTEM,f%1.dat").arg(i);
        }
        entries.push_back({u("unlisted.dat"), "x", {}});
        writeFile(source.filePath(u("Data.001")), Lzh::build(entries));
        writeFile(source.filePath(u("Data.lst")), list(lines));
        rlimit was {};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &was), 0);
        rlimit low = was;
        low.rlim_cur = 128;
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &low), 0);
        auto restore = qScopeGuard([&] { setrlimit(RLIMIT_NOFILE, &was); });
        try {
            Setup::install(Setup::prepare(in.root.path(), source.path()));
        } catch (const QrtError &e) {
            QFAIL(qPrintable(e.description()));
        }
        QCOMPARE(readFile(in.system() + u("/f0.dat")), QByteArray("0"));
        QCOMPARE(readFile(in.system() + u("/f%1.dat").arg(Count - 1)), QByteArray::number(Count - 1));
        QCOMPARE(QDir(in.system()).entryList(QDir::Files | QDir::Hidden).size(), Count + 2);
        QCOMPARE(workFiles(in.root.path()), QStringList());
    }

    // A listed file that is not there yet is made; the question names it apart.
    void newFileMade() {
        TestEnv env;
        Installed in;
        QTemporaryDir source;
        correction(source.path(), Files, list({u("\\QRT3\\YV\\SYSTEM,extra.txt")}));
        const Setup::Plan plan = Setup::prepare(in.root.path(), source.path());
        QVERIFY(plan.targets(true).isEmpty());
        QCOMPARE(plan.targets(false), QStringList({in.system() + u("/extra.txt")}));
        Setup::install(plan);
        QCOMPARE(readFile(in.system() + u("/extra.txt")), QByteArray("not listed"));
    }

    void hostileRefused_data() {
        QTest::addColumn<QByteArray>("lst");
        QTest::addColumn<QByteArray>("archive");   // empty: made by jlha from Files
        QTest::addColumn<QString>("why");
        const QByteArray none;
        const QByteArray end(1, '\0');
        QTest::newRow("..\\..\\x as the folder") << list({u("\\QRT3\\..\\..\\x,QRTYV")}) << none << u("フォルダ");
        QTest::newRow("..\\..\\x as the name") << list({u("\\QRT3\\YV\\SYSTEM,..\\..\\x")}) << none << u("ファイル名");
        QTest::newRow(".. as the name") << list({u("\\QRT3\\YV\\SYSTEM,..")}) << none << u("ファイル名");
        QTest::newRow("absolute folder") << list({u("/etc,QRTYV")}) << none << u("フォルダ /etc は使えません");
        QTest::newRow("drive folder") << list({u("C:\\QRT3\\YV\\SYSTEM,QRTYV")}) << none << u("フォルダ");
        QTest::newRow("name with a slash") << list({u("\\QRT3\\YV,SYSTEM/QRTYV")}) << none << u("ファイル名");
        QTest::newRow("name with a backslash") << list({u("\\QRT3\\YV,SYSTEM\\QRTYV")}) << none << u("ファイル名");
        QTest::newRow("control character") << list({u("\\QRT3\\YV\\SYSTEM,QRT\tYV")}) << none << u("ファイル名");
        QTest::newRow("three fields") << list({u("\\QRT3\\YV\\SYSTEM,QRTYV,x")}) << none << u("二つの項目");
        QTest::newRow("quote not closed") << list({u("\"\\QRT3\\YV\\SYSTEM,QRTYV")}) << none << u("二つの項目");
        QTest::newRow("listed twice") << list({u("\\QRT3\\YV\\SYSTEM,QRTYV"), u("\\QRT3\\YV\\DATA,qrtyv")}) << none
                                      << u("1 行目にもあります");
        QTest::newRow("not Shift-JIS") << QByteArray("\\QRT3\\YV\\SYSTEM,\x82\r\n") << none << u("Shift-JIS");
        QTest::newRow("empty list") << QByteArray("\r\n") << none << u("ファイルがありません");
        QTest::newRow("listed file missing") << list({u("\\QRT3\\YV\\SYSTEM,QRTYV"), u("\\QRT3\\YV\\SYSTEM,gone.dll")}) << none
                                             << u("gone.dll が Data.001 にありません");
        QTest::newRow("folder missing") << list({u("\\QRT3\\YV\\SYSTEM,QRTYV"), u("\\QRT3\\YV\\BIN,help.txt")}) << none
                                        << u("フォルダ \\QRT3\\YV\\BIN がありません");
        QTest::newRow("folder through a link") << list({u("\\QRT3\\YV\\SYSTEM,QRTYV"), u("\\QRT3\\YV\\LINK,help.txt")}) << none
                                               << u("フォルダではありません");
        QTest::newRow("target is a link") << list({u("\\QRT3\\YV\\SYSTEM,QRTYV"), u("\\QRT3\\YV\\DATA,link.txt")})
                                          << Lzh::build({{u("QRTYV"), "new", {}}, {u("link.txt"), "new", {}}})
                                          << u("ファイルではない");
        QTest::newRow("symlink entry")
            << list({u("\\QRT3\\YV\\SYSTEM,QRTYV")}) << level1Entry("-lhd-", "QRTYV|/etc/passwd", "", 'U', {unixMode(0120777)}) + end
            << u("ファイルではありません");
        QTest::newRow("entry climbing out") << list({u("\\QRT3\\YV\\SYSTEM,QRTYV")})
                                            << level1Entry("-lh0-", "../../QRTYV", "evil", 'M', {}) + end << u("は使えません");
        const QByteArray good = Lzh::build({{u("QRTYV"), QByteArray(20000, 'n') + "new program", {}}});
        QTest::newRow("damaged archive") << list({u("\\QRT3\\YV\\SYSTEM,QRTYV")}) << good.left(good.size() / 2) << u("壊れています");
        QByteArray crc = good;
        crc[crc.size() - 5] = char(crc[crc.size() - 5] ^ 0x20);
        QTest::newRow("altered archive") << list({u("\\QRT3\\YV\\SYSTEM,QRTYV")}) << crc << u("壊れています");
        QTest::newRow("not an archive") << list({u("\\QRT3\\YV\\SYSTEM,QRTYV")}) << QByteArray("MZ program") << u("LZH");
        // a few hundred bytes that decode to 800 MB
        const QByteArray bomb = lh5Bomb(800000000);
        QTest::newRow("file says it holds 800 MB")
            << list({u("\\QRT3\\YV\\SYSTEM,QRTYV")}) << level1Entry("-lh5-", "QRTYV", bomb, 'M', {}, 800000000) + end
            << u("QRTYV は 800,000,000 バイトあり");
        QTest::newRow("file decodes past the size it gives")
            << list({u("\\QRT3\\YV\\SYSTEM,QRTYV")}) << level1Entry("-lh5-", "QRTYV", bomb, 'M', {}, 5000) + end
            << u("QRTYV が書庫の記す 5,000 バイトを超えています");
    }

    // Nothing outside the work folder changes, and nothing is extracted.
    void hostileRefused() {
        QFETCH(QByteArray, lst);
        QFETCH(QByteArray, archive);
        QFETCH(QString, why);
        TestEnv env;
        Installed in;
        QTemporaryDir source, outside;
        writeFile(outside.filePath(u("x")), "outside");
        QVERIFY(QFile::link(outside.path(), in.root.path() + u("/QRT3/YV/LINK")));
        QVERIFY(QFile::link(outside.filePath(u("x")), in.root.path() + u("/QRT3/YV/DATA/link.txt")));
        if (archive.isEmpty()) {
            correction(source.path(), Files, lst);
        } else {
            writeFile(source.filePath(u("Data.001")), archive);
            writeFile(source.filePath(u("Data.lst")), lst);
        }
        const QStringList before = tree(in.root.path());
        try {
            Setup::prepare(in.root.path(), source.path());
            QFAIL("prepared");
        } catch (const QrtError &e) {
            QVERIFY2(e.description().contains(why), qPrintable(e.description()));
        }
        QCOMPARE(tree(in.root.path()), before);
        QCOMPARE(workFiles(in.root.path()), QStringList());
        QCOMPARE(readFile(outside.filePath(u("x"))), QByteArray("outside"));
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u("x")}));
        // no entry was held whole in memory
        rusage use {};
        QCOMPARE(getrusage(RUSAGE_SELF, &use), 0);
        QVERIFY2(use.ru_maxrss < 250 * 1024, qPrintable(QString::number(use.ru_maxrss)));
    }

    void failureHalfWayRestores_data() {
        QTest::addColumn<bool>("firstIsNew");
        QTest::newRow("three replaced") << false;
        QTest::newRow("the first made new") << true;
    }

    // The second of three files cannot be read when its turn comes: the
    // first is put back (or removed when it was new), and the tree is as
    // it was, with no temporary or backup names left and the work folder
    // empty; the cause is told in Japanese.
    void failureHalfWayRestores() {
        QFETCH(bool, firstIsNew);
        TestEnv env;
        Installed in;
        if (firstIsNew)
            QVERIFY(QFile::remove(in.system() + u("/QRTYV")));
        QTemporaryDir source;
        correction(source.path(), Files, GoodList);
        const QStringList before = tree(in.root.path());
        const Setup::Plan plan = Setup::prepare(in.root.path(), source.path());
        QCOMPARE(plan.items.size(), size_t(3));
        QVERIFY(QFile::remove(plan.items[1].source));
        try {
            Setup::install(plan);
            QFAIL("installed");
        } catch (const QrtError &e) {
            QCOMPARE(e.description(), u("「%1」を読めません。ファイルがありません。").arg(plan.items[1].source));
        }
        QCOMPARE(tree(in.root.path()), before);
        QCOMPARE(workFiles(in.root.path()), QStringList());
    }

    // The window as the user meets it: the root holding QRTYV preselected;
    // a root without it refused with the message; OK through the keyboard
    // asks with the files to be replaced, installs and closes the window.
    void windowInstallsThroughOk() {
        TestEnv env;
        Installed in;
        QTemporaryDir source, bare;
        correction(source.path(), Files, GoodList);
        Settings::set(AppKey, Setup::RootsSection, u("Root1"), bare.path());
        Settings::set(AppKey, Setup::RootsSection, u("Root2"), in.root.path());
        dlgSetupForm w(source.path());
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.windowTitle(), u("QRTYV 修正情報"));
        QCOMPARE(w.lblmsg->text(), u("QRTYVのｾｯﾄｱｯﾌﾟされているﾄﾞﾗｲﾌﾞを選択して下さい。"));
        QCOMPARE(w.Drv->currentText(), in.root.path());
        QVERIFY(w.size().width() <= 1366 && w.size().height() <= 768);

        // the root without the program
        w.Drv->setFocus();
        while (w.Drv->currentText() != bare.path() && w.Drv->currentIndex() > 0)
            QTest::keyClick(w.Drv, Qt::Key_Up);
        QCOMPARE(w.Drv->currentText(), bare.path());
        QTest::keyClick(w.Drv, Qt::Key_Return);   // the default button
        QCOMPARE(env.texts(), QStringList({u("選択したﾄﾞﾗｲﾌﾞにはQRTYVがｾｯﾄｱｯﾌﾟされていません。")}));
        QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Critical);
        QCOMPARE(env.boxes.last().title, u("QRTYV 修正情報"));
        QVERIFY(w.isVisible());
        QVERIFY(!QFileInfo::exists(bare.path() + u("/QRT3")));

        QTest::keyClick(w.Drv, Qt::Key_Down);
        QCOMPARE(w.Drv->currentText(), in.root.path());
        w.ComOK->setFocus();
        QTest::keyClick(w.ComOK, Qt::Key_Space);
        QCOMPARE(env.boxes.size(), 3);
        const MsgBox::Box &question = env.boxes[1];
        QCOMPARE(question.buttons, MsgBox::Buttons::OkCancel);
        QVERIFY2(question.text.contains(in.system() + u("/QRTYV")) && question.text.contains(in.system() + u("/表ソ能.txt")),
                 qPrintable(question.text));
        QCOMPARE(env.boxes[2].text, u("修正情報のセットアップが終了しました。"));
        QCOMPARE(env.boxes[2].title, u("QRTYV 修正情報"));
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(readFile(in.system() + u("/QRTYV")), QByteArray("new program"));
        QCOMPARE(workFiles(in.root.path()), QStringList());
    }

    // A correction that only makes files asks about those alone: no heading
    // of files to replace stands in the question with nothing under it.
    void windowAsksOnlyWhatIsMade() {
        TestEnv env;
        Installed in;
        QTemporaryDir source;
        correction(source.path(), Files + QList<QPair<QString, QByteArray>>{{u("new.txt"), "new"}},
                   list({u("\\QRT3\\YV\\SYSTEM,extra.txt"), u("\\QRT3\\YV\\DATA,new.txt")}));
        Settings::set(AppKey, Setup::RootsSection, u("Root1"), in.root.path());
        dlgSetupForm w(source.path());
        pressOk(w);
        QCOMPARE(env.boxes.size(), 2);
        QCOMPARE(env.boxes[0].text, u("次のファイルを新しく作ります。\n%1/extra.txt\n%2/QRT3/YV/DATA/new.txt\n\nよろしいですか？")
                                        .arg(in.system(), in.root.path()));
        QCOMPARE(env.boxes[1].text, u("修正情報のセットアップが終了しました。"));
        QCOMPARE(readFile(in.system() + u("/extra.txt")), QByteArray("not listed"));
    }

    void unwritableTargetRefusedFirst_data() {
        QTest::addColumn<QString>("lst");
        QTest::addColumn<QString>("readOnly");    // a folder bound read-only, under the root
        QTest::addColumn<QString>("immutable");   // a file made immutable, under the root
        QTest::addColumn<QString>("why");
        QTest::newRow("replaced in a read-only folder")
            << u("\\QRT3\\YV\\SYSTEM,QRTYV|\\QRT3\\YV\\DATA,help.txt") << u("QRT3/YV/DATA") << QString()
            << u("「%1/QRT3/YV/DATA/help.txt」を置き換えられません。書き込みが禁止されています（読み取り専用）。");
        QTest::newRow("made in a read-only folder")
            << u("\\QRT3\\YV\\SYSTEM,QRTYV|\\QRT3\\YV\\DATA,extra.txt") << u("QRT3/YV/DATA") << QString()
            << u("「%1/QRT3/YV/DATA/extra.txt」を作れません。書き込みが禁止されています（読み取り専用）。");
        QTest::newRow("immutable file")
            << u("\\QRT3\\YV\\SYSTEM,QRTYV|\\QRT3\\YV\\SYSTEM,表ソ能.txt") << QString() << u("QRT3/YV/SYSTEM/表ソ能.txt")
            << u("「%1/QRT3/YV/SYSTEM/表ソ能.txt」を置き換えられません。アクセスが許可されていません。ファイルとフォルダの設定を確認してください。");
    }

    // A target that cannot be written is found before the question, with
    // the list's line, the file and the cause: nothing is asked, nothing
    // changes, the work folder is left empty.
    void unwritableTargetRefusedFirst() {
        QFETCH(QString, lst);
        QFETCH(QString, readOnly);
        QFETCH(QString, immutable);
        QFETCH(QString, why);
        TestEnv env;
        Installed in;
        QTemporaryDir source;
        correction(source.path(), Files, list(lst.split(u'|')));
        Settings::set(AppKey, Setup::RootsSection, u("Root1"), in.root.path());
        std::optional<Mounted> mount;
        if (!readOnly.isEmpty()) {
            mount.emplace(Mounted::readOnly(in.root.filePath(readOnly)));
            QVERIFY2(mount->ok(), qPrintable(mount->why()));
        }
        if (!immutable.isEmpty() && !setImmutable(in.root.filePath(immutable), true)) {
            // only root of the system itself may make a file immutable
            if (QFile::exists(u("/proc/self/uid_map")) && !readFile(u("/proc/self/uid_map")).startsWith("         0          0"))
                QSKIP("making a file immutable takes root");
            QFAIL("the file system takes no immutable flag");
        }
        auto undo = qScopeGuard([&] {
            if (!immutable.isEmpty())
                setImmutable(in.root.filePath(immutable), false);
        });
        const QStringList before = tree(in.root.path());
        dlgSetupForm w(source.path());
        pressOk(w);
        QCOMPARE(env.boxes.size(), 1);
        QCOMPARE(env.boxes[0].text, u("修正情報のセットアップが失敗しました。\nData.lst の 2 行目: ") + why.arg(in.root.path()));
        QCOMPARE(env.boxes[0].icon, MsgBox::Icon::Critical);
        QVERIFY(!w.isVisible());
        QCOMPARE(tree(in.root.path()), before);
        QCOMPARE(workFiles(in.root.path()), QStringList());
    }

    // Cancel at the question changes nothing; a damaged archive ends the
    // program with the failure message.
    void windowCancelAndFailure() {
        TestEnv env;
        Installed in;
        QTemporaryDir source;
        correction(source.path(), Files, GoodList);
        Settings::set(AppKey, Setup::RootsSection, u("Root1"), in.root.path());
        const QStringList before = tree(in.root.path());
        dlgSetupForm w(source.path());
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        env.answers.push_back({MsgBox::Cancel, {}});
        w.ComOK->setFocus();
        QTest::keyClick(w.ComOK, Qt::Key_Space);
        QCOMPARE(env.boxes.size(), 1);
        QVERIFY(w.isVisible() && w.isEnabled());
        QCOMPARE(tree(in.root.path()), before);
        QCOMPARE(workFiles(in.root.path()), QStringList());

        QFile::resize(source.filePath(u("Data.001")), 40);
        QCOMPARE(QApplication::focusWidget(), w.ComOK);
        QTest::keyClick(w.ComOK, Qt::Key_Space);
        QCOMPARE(env.boxes.size(), 2);
        QVERIFY2(env.lastText().startsWith(u("修正情報のセットアップが失敗しました。\n")), qPrintable(env.lastText()));
        QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Critical);
        QVERIFY(!w.isVisible());
        QCOMPARE(tree(in.root.path()), before);
        QCOMPARE(workFiles(in.root.path()), QStringList());
    }
};

QTEST_MAIN(TstSetup)
#include "tst_setup.moc"
