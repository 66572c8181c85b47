// The disk save and load of one project of 25,000 RC rows among 50,000
// projects, driven from the main list as the user drives them, over an
// exchange folder standing in for the disk:
//   fdd_save  from the command to the first part written, against reading
//             every value of the project's tables plus gzip -6 of the text
//             the save writes (the program that is run, reading and writing
//             files as the save does);
//   fdd_load  from the command to the end message, the part loaded over
//             the project, against deleting the project and inserting the
//             same rows with prepared bare statements in one transaction.
// On the embedded default, generated once into a cache folder, and, when
// QRTYV_TEST_PG names a server (password in QRTYV_TEST_PG_PASSWORD), on that
// server too, generated there once; its lines are named with "_pg".
// Each line the median of several runs' ratios in one process.
#include "Bare.h"
#include "Generator.h"
#include "Timing.h"
#include "archive/F_物件FDD保存.h"
#include "archive/F_物件FDD読込み.h"
#include "archive/M_FDD分割結合.h"
#include "archive/M_FDD関係.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_DB_Open.h"
#include "core/M_ユーザー.h"
#include "platform/Db.h"
#include "platform/Modal.h"
#include "platform/QrtError.h"
#include "platform/MsgBox.h"
#include "platform/Settings.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {
const int Runs = 7;
const int Projects = 50000;
const int RcRows = 25000;
// numbered after the others
const QString Big = QStringLiteral("G%1").arg(Projects, 7, 10, QLatin1Char('0'));

bool exists(Db &data, const QString &no) {
    return data.scalar(u(R"(SELECT COUNT(*) FROM "工事概要" WHERE "工事ＮＯ" = ?)"), {no}).toInt() > 0;
}

// The others as the list benchmark makes them (it shares a server's), then
// the big one with rows in every table.
void generate(Db &data, bool server) {
    if (!exists(data, QStringLiteral("G%1").arg(Projects - 1, 7, 10, QLatin1Char('0')))) {
        std::printf("generating %d projects ...\n", Projects);
        std::fflush(stdout);
        generateProjects(data, Projects, 1, server ? 60 : 1, 0, Tables::Compared);
    }
    if (!exists(data, Big)) {
        std::printf("generating project %s with %d RC rows ...\n", qPrintable(Big), RcRows);
        std::fflush(stdout);
        generateProjects(data, 1, unsigned(Projects), RcRows, Projects);
    }
    if (server)
        data.exec(u("ANALYZE"));
}

std::vector<QString> tables() {
    std::vector<QString> out;
    for (const Fdd::Layout &l : Fdd::projectLayouts())
        out.push_back(l.table);
    return out;
}

int rowCount(Db &data) {
    int n = 0;
    for (const QString &t : tables())
        n += int(Bare::projectRows(data, t, Big).size());
    return n;
}

void gzip(const QString &text) {
    QProcess p;
    p.setStandardOutputFile(text + u(".gz"));
    p.start(u("gzip"), {u("-6"), u("-c"), text});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("gzip failed");
}

void emptyFolder(const QString &folder) {
    QDir dir(folder);
    for (const QString &f : dir.entryList(QDir::Files))
        dir.remove(f);
}

void selectBig(F_物件一覧 &w) {
    for (int r = w.Spread_A->maxRows(); r >= 1; --r)
        if (w.Spread_A->text(2, r) == Big) {
            w.Spread_A->setActiveCell(2, r);
            return;
        }
    qFatal("%s is not listed", qPrintable(Big));
}

void pick(QComboBox *box, const QString &folder) {
    box->setCurrentIndex(box->findText(folder));
    if (box->currentText() != folder)
        qFatal("the exchange folder is not offered");
}

void printTimes(const char *name, const char *suffix, const std::vector<double> &ours, const std::vector<double> &bare) {
    const auto [lo, hi] = std::minmax_element(ours.begin(), ours.end());
    const auto [blo, bhi] = std::minmax_element(bare.begin(), bare.end());
    std::printf("%s%s: median %.1f ms (%.1f to %.1f), bare %.1f ms (%.1f to %.1f)\n", name, suffix, median(ours), *lo, *hi,
                median(bare), *blo, *bhi);
}

void run(const QString &server) {
    const bool local = Db::isLocalServer(server);
    if (!local)
        Set_SaPwd(qEnvironmentVariable("QRTYV_TEST_PG_PASSWORD"));
    Settings::set(AppKey, Keys::ServerSection, Keys::SelectServer, server);
    QTemporaryDir exchange;
    Settings::set(AppKey, Keys::ExchangeSection, u("Folder1"), exchange.path());
    openConnections(server);
    generate(dbData(), !local);
    if (!userExists(u("bench")))
        addUser(u("bench"), u("bench"), true, true);
    G().LoginUser = u("bench");
    const int rows = rowCount(dbData());

    F_物件一覧 w(u("bench"));
    w.show();
    QApplication::processEvents();

    // the save: the first disk taken, the time read at the box after the first part
    QElapsedTimer clock;
    double firstPart = 0;
    bool wholeSave = false;
    MsgBox::setResponder([&](const MsgBox::Box &b) -> MsgBox::Response {
        if (b.text.startsWith(u("1 枚目")) || wholeSave)
            return {MsgBox::Ok, {}};
        if (firstPart == 0)
            firstPart = double(clock.nsecsElapsed()) / 1e6;
        return {b.buttons == MsgBox::Buttons::OkCancel ? MsgBox::Cancel : MsgBox::Ok, {}};
    });
    Modal::setHandler([&](QDialog &d) {
        auto &dlg = static_cast<F_物件FDD保存 &>(d);
        pick(dlg.Combo1, exchange.path());
        dlg.Hozon->click();
    });
    // the bare form packs the text the save writes
    const QString text = Fdd::workFolder() + u("/bare.csv");
    {
        QFile f(text);
        if (!f.open(QIODevice::WriteOnly) || f.write(Fdd::Koji_Dump(dbData(), Big)) < 0)
            qFatal("cannot write the text");
    }
    std::vector<double> save, bareSave;
    for (int i = 0; i < Runs; ++i) {
        selectBig(w);
        emptyFolder(exchange.path());
        firstPart = 0;
        clock.start();
        w.action(u("mnu_bs"))->trigger();
        if (firstPart == 0 || QDir(exchange.path()).isEmpty())
            qFatal("the save wrote no part");
        save.push_back(firstPart);
        bareSave.push_back(timeMs([&] {
            for (const QString &t : tables())
                Bare::projectRows(dbData(), t, Big);
            gzip(text);
        }));
    }
    QFile::remove(text);
    QFile::remove(text + u(".gz"));

    // every part written, for the load
    emptyFolder(exchange.path());
    wholeSave = true;
    selectBig(w);
    w.action(u("mnu_bs"))->trigger();

    // the load: every next disk taken from the same folder, the project replaced
    double loaded = 0;
    MsgBox::setResponder([&](const MsgBox::Box &b) -> MsgBox::Response {
        if (b.text == Fdd::EndMessage)
            loaded = double(clock.nsecsElapsed()) / 1e6;
        // the next disk while the folder holds the next part
        const QString next = u("継続する場合は、");
        if (b.text.startsWith(next))
            return {QFile::exists(b.text.mid(next.size()).section(u("の存在する"), 0, 0)) ? MsgBox::Yes : MsgBox::No, {}};
        return {MsgBox::Ok, {}};
    });
    Modal::setHandler([&](QDialog &d) {
        auto &dlg = static_cast<F_物件FDD読込み &>(d);
        pick(dlg.Drive1, exchange.path());
        dlg.vaSpread1->setActiveCell(1, 1);
        dlg.Close->click();
    });
    std::vector<std::pair<QString, std::vector<QVariantList>>> stored;
    for (const QString &t : tables())
        stored.push_back({t, Bare::projectRows(dbData(), t, Big)});
    std::vector<double> load, bareLoad;
    for (int i = 0; i < Runs; ++i) {
        loaded = 0;
        clock.start();
        w.action(u("mnu_br"))->trigger();
        if (loaded == 0 || rowCount(dbData()) != rows)
            qFatal("the load did not replace the project (%d rows of %d)", rowCount(dbData()), rows);
        load.push_back(loaded);
        bareLoad.push_back(timeMs([&] {
            Transaction tx(dbData());
            for (const auto &[t, r] : stored)
                Bare::deleteRows(dbData(), t, Big);
            for (const auto &[t, r] : stored)
                Bare::insertRows(dbData(), t, r);
            tx.commit();
        }));
    }
    MsgBox::setResponder({});
    Modal::setHandler({});
    const char *suffix = local ? "" : "_pg";
    std::printf("%s, project %s of %d rows (%d RC) among %d projects, %d runs\n", qPrintable(server), qPrintable(Big),
                rows, RcRows, Projects, Runs);
    printTimes("fdd_save", suffix, save, bareSave);
    printTimes("fdd_load", suffix, load, bareLoad);
    benchLine(QByteArray("fdd_save") + suffix, save, bareSave, 2);
    benchLine(QByteArray("fdd_load") + suffix, load, bareLoad, 1.5);
    closeConnections();
}
}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    try {
    const QString cache = QDir::tempPath() + QStringLiteral("/qrtyv-bench-fdd");
    qputenv("XDG_DATA_HOME", cache.toUtf8());
    qputenv("XDG_CONFIG_HOME", (cache + QStringLiteral("/config")).toUtf8());
    run(QStringLiteral("(local)"));
    const QString pg = qEnvironmentVariable("QRTYV_TEST_PG");
    if (!pg.isEmpty())
        run(pg);
    } catch (const QrtError &e) {
        qFatal("%s (%s)", qPrintable(e.description()), qPrintable(e.source()));
    }
    return benchExit();
}
