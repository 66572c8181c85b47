// Packs and unpacks a 2 MB and a 20 MB project text (a generated project
// written as the archive text) with our lh5 encoder, jlha (lh5), zlib's
// deflate at level 6 (gzip -6's coding, the same family, in this process)
// and bsdtar (which only reads LZH), and prints archive sizes and times side
// by side.
// Medians of several runs in one process. jlha and bsdtar run as programs,
// so their times include their start (jlha's Java start alone is about a
// quarter of a second): beside every run each also works on an empty file,
// that start is taken off its time run by run, and the raw times, the
// starts and the start-free times are all printed. Three BENCH lines, each
// the worse of the two texts: the size against jlha's, the packing against
// zlib level 6 file to file as ours packs (a start taken off a program's
// run is as large as the packing of the 2 MB text, and its noise larger),
// the unpacking of the 20 MB text against bsdtar's start-free time (on the
// 2 MB text that start is twice the work).
#include "Generator.h"
#include "Timing.h"
#include "archive/M_FDD関係.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "platform/Db.h"
#include "platform/Lzh.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <zlib.h>

namespace {
// packings side by side a run: they are quick beside the peers' programs,
// and a busy machine moves single ones a lot
const int PackPairs = 3;

QByteArray readFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &data) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

void runPeer(const QString &program, const QStringList &args, const QString &folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(args.join(' ')), p.readAll().constData());
}

QString peer(const char *name) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
        qFatal("%s is not installed (scripts/install-deps.sh)", name);
    return path;
}

// An empty folder for one unpack; the file it should hold is checked after.
QString emptyFolder(const QString &base) {
    QDir(base).removeRecursively();
    QDir().mkpath(base);
    return base;
}

// The text packed as gzip -6 packs it, file to file: read whole, deflated
// at level 6 into the gzip form, written.
void zlibPack(const QString &file, const QString &packed) {
    const QByteArray in = readFile(file);
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("zlib cannot start");
    QByteArray out(qsizetype(deflateBound(&z, uLong(in.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        qFatal("zlib did not pack the text");
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    writeFile(packed, out);
}

void checkUnpacked(const QString &folder, const QByteArray &text, const char *who) {
    if (readFile(folder + QStringLiteral("/") + Fdd::ProjectText) != text)
        qFatal("%s unpacked different bytes", who);
}

struct Result {
    qint64 text = 0, ourSize = 0, jlhaSize = 0;
    double ourPack = 0, jlhaPack = 0, zlibPack = 0;
    qint64 zlibSize = 0;
    double ourUnpack = 0, jlhaUnpack = 0, bsdtarUnpack = 0;   // of our archive
    double ourUnpackJ = 0, bsdtarUnpackJ = 0;                 // of jlha's archive
    // each peer's start: its run on an empty file, made beside every run
    double jlhaPackStart = 0, jlhaUnpackStart = 0, bsdtarStart = 0;
    // the peers' times less the start measured beside them (medians of the
    // differences, run by run)
    double jlhaPackWork = 0, jlhaUnpackWork = 0, bsdtarUnpackWork = 0, bsdtarUnpackJWork = 0;
    // ours over the peer, run by run: packing against zlib, unpacking
    // against bsdtar without its start
    std::vector<double> packRatios, unpackRatios;
};

Result measure(const QString &work, const QByteArray &text, int runs) {
    const QString jlha = peer("jlha"), bsdtar = peer("bsdtar");
    const QString textPath = work + QStringLiteral("/") + Fdd::ProjectText;
    const QString ours = work + QStringLiteral("/ours.lzh"), theirs = work + QStringLiteral("/jlha.lzh");
    const QString out = work + QStringLiteral("/out");
    writeFile(textPath, text);
    writeFile(work + QStringLiteral("/empty.txt"), {});
    const QString empty = work + QStringLiteral("/empty.lzh");
    QFile::remove(empty);
    runPeer(jlha, {QStringLiteral("a"), QStringLiteral("empty.lzh"), QStringLiteral("empty.txt")}, work);
    std::vector<double> op, jp, ou, ju, bu, ouj, buj, sjp, sju, sbu, djp, dju, dbu, dbuj, zp;
    const QString zlibbed = work + QStringLiteral("/zlib.gz");
    for (int i = 0; i < runs; ++i) {
        // side by side, each first in turn: the first after a peer's
        // program finds the caches cold
        const auto packOurs = [&] {
            QFile::remove(ours);
            op.push_back(timeMs([&] { Lzh::pack(textPath, ours, Fdd::MaxTextBytes); }));
        };
        const auto packZlib = [&] {
            QFile::remove(zlibbed);
            zp.push_back(timeMs([&] { zlibPack(textPath, zlibbed); }));
        };
        for (int pair = 0; pair < PackPairs; ++pair) {
            if ((i + pair) % 2) {
                packZlib();
                packOurs();
            } else {
                packOurs();
                packZlib();
            }
        }
        const QString e = emptyFolder(out);
        sjp.push_back(timeMs([&] { runPeer(jlha, {QStringLiteral("a"), QStringLiteral("start.lzh"), QStringLiteral("empty.txt")}, work); }));
        QFile::remove(work + QStringLiteral("/start.lzh"));
        sju.push_back(timeMs([&] { runPeer(jlha, {QStringLiteral("e"), empty}, e); }));
        emptyFolder(out);
        sbu.push_back(timeMs([&] { runPeer(bsdtar, {QStringLiteral("-xf"), empty}, e); }));
        QFile::remove(theirs);
        jp.push_back(timeMs([&] { runPeer(jlha, {QStringLiteral("a"), QStringLiteral("jlha.lzh"), Fdd::ProjectText}, work); }));

        const QString d = emptyFolder(out);
        ou.push_back(timeMs([&] { Lzh::extractOne(ours, Fdd::ProjectText, d, Fdd::MaxTextBytes); }));
        checkUnpacked(d, text, "ours");
        emptyFolder(out);
        ju.push_back(timeMs([&] { runPeer(jlha, {QStringLiteral("e"), ours}, d); }));
        checkUnpacked(d, text, "jlha");
        emptyFolder(out);
        bu.push_back(timeMs([&] { runPeer(bsdtar, {QStringLiteral("-xf"), ours}, d); }));
        checkUnpacked(d, text, "bsdtar");
        emptyFolder(out);
        ouj.push_back(timeMs([&] { Lzh::extractOne(theirs, Fdd::ProjectText, d, Fdd::MaxTextBytes); }));
        checkUnpacked(d, text, "ours (jlha's archive)");
        emptyFolder(out);
        buj.push_back(timeMs([&] { runPeer(bsdtar, {QStringLiteral("-xf"), theirs}, d); }));
        checkUnpacked(d, text, "bsdtar (jlha's archive)");
        djp.push_back(jp.back() - sjp.back());
        dju.push_back(ju.back() - sju.back());
        dbu.push_back(bu.back() - sbu.back());
        dbuj.push_back(buj.back() - sbu.back());
    }
    Result r;
    r.text = text.size();
    r.ourSize = QFileInfo(ours).size();
    r.jlhaSize = QFileInfo(theirs).size();
    r.ourPack = median(op);
    r.jlhaPack = median(jp);
    r.zlibPack = median(zp);
    r.zlibSize = QFileInfo(zlibbed).size();
    r.ourUnpack = median(ou);
    r.jlhaUnpack = median(ju);
    r.bsdtarUnpack = median(bu);
    r.ourUnpackJ = median(ouj);
    r.bsdtarUnpackJ = median(buj);
    r.jlhaPackStart = median(sjp);
    r.jlhaUnpackStart = median(sju);
    r.bsdtarStart = median(sbu);
    r.jlhaPackWork = median(djp);
    r.jlhaUnpackWork = median(dju);
    r.bsdtarUnpackWork = median(dbu);
    r.bsdtarUnpackJWork = median(dbuj);
    r.packRatios = runRatios(op, zp);
    r.unpackRatios = runRatios(ou, dbu);
    return r;
}

// The project's text, generated once into the cache database.
QByteArray projectText(Db &db, int number, int rcRows) {
    const QString no = QStringLiteral("G%1").arg(number, 7, 10, QLatin1Char('0'));
    if (db.scalar(QStringLiteral(R"(SELECT count(*) FROM "工事概要" WHERE "工事ＮＯ" = ?)"), {no}).toInt() == 0) {
        std::printf("generating project %s with %d RC rows ...\n", qPrintable(no), rcRows);
        std::fflush(stdout);
        generateProjects(db, 1, unsigned(number), rcRows, number);
    }
    return Fdd::Koji_Dump(db, no);
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString cache = QDir::tempPath() + QStringLiteral("/qrtyv-bench-lzh");
    qputenv("XDG_DATA_HOME", cache.toUtf8());
    qputenv("XDG_CONFIG_HOME", (cache + QStringLiteral("/config")).toUtf8());
    openConnections(QStringLiteral("(local)"));
    struct Size {
        const char *label;
        int number, rcRows, runs;
    };
    const Size sizes[] = {{"2 MB", 3, 4300, 7}, {"20 MB", 4, 44700, 5}};
    QTemporaryDir tmp;
    std::vector<Result> results;
    for (const Size &s : sizes) {
        const QByteArray text = projectText(*G().DbData, s.number, s.rcRows);
        results.push_back(measure(tmp.path(), text, s.runs));
    }
    closeConnections();

    std::printf("%-6s %10s | %10s %10s %6s | %9s %9s | %9s %9s %9s | %9s %9s\n", "text", "bytes", "ours", "jlha",
                "size", "pack", "pack", "unpack", "unpack", "unpack", "ours", "bsdtar");
    std::printf("%-6s %10s | %10s %10s %6s | %9s %9s | %9s %9s %9s | %9s %9s\n", "", "", "lh5 bytes", "lh5 bytes",
                "ratio", "ours ms", "jlha ms", "ours ms", "jlha ms", "bsdtar ms", "jlha's ms", "jlha's ms");
    double size = 0, rawUnpack = 0;
    std::vector<double> pack, unpack;   // of the worse text
    for (size_t i = 0; i < results.size(); ++i) {
        const Result &r = results[i];
        std::printf("%-6s %10lld | %10lld %10lld %6.3f | %9.1f %9.1f | %9.1f %9.1f %9.1f | %9.1f %9.1f\n", sizes[i].label,
                    r.text, r.ourSize, r.jlhaSize, double(r.ourSize) / double(r.jlhaSize), r.ourPack, r.jlhaPack,
                    r.ourUnpack, r.jlhaUnpack, r.bsdtarUnpack, r.ourUnpackJ, r.bsdtarUnpackJ);
        std::printf("%-6s %10s | %10s %10s %6s | %9s %9.1f | %9s %9.1f %9.1f | %9s %9.1f   (start taken off)\n", "", "",
                    "", "", "", "", r.jlhaPackWork, "", r.jlhaUnpackWork, r.bsdtarUnpackWork, "", r.bsdtarUnpackJWork);
        std::printf("%-6s %10s | %10s %10s %6s | %9s %9.1f | %9s %9.1f %9.1f | %9s %9s   (start on an empty file)\n", "",
                    "", "", "", "", "", r.jlhaPackStart, "", r.jlhaUnpackStart, r.bsdtarStart, "", "");
        size = std::max(size, double(r.ourSize) / double(r.jlhaSize));
        if (pack.empty() || median(r.packRatios) > median(pack))
            pack = r.packRatios;
        // unpacking on the 20 MB text only: on the 2 MB one bsdtar's start
        // taken off is twice its work, and its noise as large as ours
        if (i + 1 == results.size())
            unpack = r.unpackRatios;
        std::printf("%-6s zlib level 6: %.1f ms, %lld bytes\n", sizes[i].label, r.zlibPack, r.zlibSize);
        rawUnpack = std::max(rawUnpack, r.ourUnpack / r.bsdtarUnpack);
    }
    std::printf("medians of %d and %d runs (packing %d a run); unpack columns: our archive, then jlha's\n", sizes[0].runs,
                sizes[1].runs, PackPairs);
    std::printf("with bsdtar's start left in: unpack ratio %.2f\n", rawUnpack);
    benchLine("lzh_size", {size}, 1);
    benchLine("lzh_pack", pack, 1);
    benchLine("lzh_unpack", unpack, 1);
    return benchExit();
}
