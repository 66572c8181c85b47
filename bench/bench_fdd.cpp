// The disk save and load of one project of 25,000 RC rows among 50,000
// projects, driven from the main list as the user drives them, over an
// exchange folder standing in for the disk:
//   fdd_save         from the command to the first part written, against
//                    reading every value of the project's tables plus gzip -6
//                    of the text the save writes (the program that is run,
//                    reading and writing files as the save does);
//   fdd_load         from the command until the list shows the project
//                    loaded over itself, against deleting the project,
//                    inserting the same rows with prepared bare statements in
//                    one transaction, reading its list row and drawing the
//                    list once;
//   fdd_load_100000  the same for a project of 100,000 RC rows.
//   bench_fdd [save|load|load_100000]   one of them only
// On the embedded default, generated once into a cache folder, and, when
// QRTYV_TEST_PG names a server (password in QRTYV_TEST_PG_PASSWORD), on that
// server too, generated there once; its lines are named with "_pg".
// Each line the median of several runs' ratios in one process.
#include "Bare.h"
#include "BareList.h"
#include "ListedProjects.h"
#include "BenchServer.h"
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
const int Runs = 7, HugeRuns = 5;
const int Projects = Listed::Projects;
const int RcRows = 25000, HugeRcRows = 100000;
// numbered after the others
const QString Big = Listed::number(Projects), Huge = Listed::number(Projects + 1);

std::vector<QString> tables() {
    std::vector<QString> out;
    for (const Fdd::Layout &l : Fdd::projectLayouts())
        out.push_back(l.table);
    return out;
}

int rowCount(Db &data, const QString &no) {
    int n = 0;
    for (const QString &t : tables())
        n += int(Bare::projectRows(data, t, no).size());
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

int listRow(F_物件一覧 &w, const QString &no) {
    for (int r = w.Spread_A->maxRows(); r >= 1; --r)
        if (w.Spread_A->text(2, r) == no)
            return r;
    qFatal("%s is not listed", qPrintable(no));
}

void select(F_物件一覧 &w, const QString &no) { w.Spread_A->setActiveCell(2, listRow(w, no)); }
void selectBig(F_物件一覧 &w) { select(w, Big); }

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

// The project saved whole into `folder`, then loaded over itself from there
// `runs` times, each until the list shows it, beside the bare form: one
// BENCH line.
void measureLoad(F_物件一覧 &w, const QString &no, const QString &folder, int runs, const QByteArray &name) {
    emptyFolder(folder);
    MsgBox::setResponder([](const MsgBox::Box &) -> MsgBox::Response { return {MsgBox::Ok, {}}; });
    Modal::setHandler([&](QDialog &d) {
        auto &dlg = static_cast<F_物件FDD保存 &>(d);
        pick(dlg.Combo1, folder);
        dlg.Hozon->click();
    });
    select(w, no);
    w.action(u("mnu_bs"))->trigger();

    // every next disk taken from the same folder, the project replaced
    bool ended = false;
    MsgBox::setResponder([&](const MsgBox::Box &b) -> MsgBox::Response {
        if (b.text == Fdd::EndMessage)
            ended = true;
        // the next disk while the folder holds the next part
        const QString next = u("継続する場合は、");
        if (b.text.startsWith(next))
            return {QFile::exists(b.text.mid(next.size()).section(u("の存在する"), 0, 0)) ? MsgBox::Yes : MsgBox::No, {}};
        return {MsgBox::Ok, {}};
    });
    Modal::setHandler([&](QDialog &d) {
        auto &dlg = static_cast<F_物件FDD読込み &>(d);
        pick(dlg.Drive1, folder);
        dlg.vaSpread1->setActiveCell(1, 1);
        dlg.Close->click();
    });
    std::vector<std::pair<QString, std::vector<QVariantList>>> stored;
    for (const QString &t : tables())
        stored.push_back({t, Bare::projectRows(dbData(), t, no)});
    const int rows = rowCount(dbData(), no);
    Spread *list = w.Spread_A;
    const QString listed = list->text(3, listRow(w, no));
    BareList one(dbData(), true);
    std::vector<double> load, bareLoad;
    for (int i = 0; i < runs; ++i) {
        // what the list showed before, which the load's row replaces
        list->setText(3, listRow(w, no), u("(読込前)"));
        ended = false;
        load.push_back(timeMs([&] {
            w.action(u("mnu_br"))->trigger();
            QApplication::processEvents();
        }));
        if (!ended || rowCount(dbData(), no) != rows)
            qFatal("the load did not replace the project (%d rows of %d)", rowCount(dbData(), no), rows);
        if (list->text(3, listRow(w, no)) != listed)
            qFatal("the list does not show the loaded project");
        bareLoad.push_back(timeMs([&] {
            Transaction tx(dbData());
            for (const auto &[t, r] : stored)
                Bare::deleteRows(dbData(), t, no);
            for (const auto &[t, r] : stored)
                Bare::insertRows(dbData(), t, r);
            tx.commit();
            if (one.run(no) != 1)
                qFatal("the bare load left no list row");
            drawList(*list);
        }));
    }
    MsgBox::setResponder({});
    Modal::setHandler({});
    std::printf("project %s of %d rows among %d projects, %d runs\n", qPrintable(no), rows, Projects, runs);
    printTimes(name.constData(), "", load, bareLoad);
    benchLine(name, load, bareLoad, 1.5);
}

void run(const QString &server, const QString &only) {
    const bool local = Db::isLocalServer(server);
    if (!local)
        BenchServer::claim(server);
    Settings::set(AppKey, Keys::ServerSection, Keys::SelectServer, server);
    QTemporaryDir exchange;
    Settings::set(AppKey, Keys::ExchangeSection, u("Folder1"), exchange.path());
    openConnections(server);
    Listed::generate(dbData(), !local, {RcRows, HugeRcRows});
    if (!userExists(u("bench")))
        addUser(u("bench"), u("bench"), true, true);
    G().LoginUser = u("bench");

    F_物件一覧 w(u("bench"));
    w.show();
    QApplication::processEvents();

    // the save: the first disk taken, the time read at the box after the first part
    QElapsedTimer clock;
    double firstPart = 0;
    MsgBox::setResponder([&](const MsgBox::Box &b) -> MsgBox::Response {
        if (b.text.startsWith(u("1 枚目")))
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
    for (int i = 0; i < Runs && (only.isEmpty() || only == QLatin1String("save")); ++i) {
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
    MsgBox::setResponder({});
    Modal::setHandler({});
    const QByteArray suffix = local ? "" : "_pg";
    std::printf("%s, project %s of %d RC rows among %d projects, %d runs\n", qPrintable(server), qPrintable(Big), RcRows,
                Projects, Runs);
    if (!save.empty()) {
        printTimes("fdd_save", suffix.constData(), save, bareSave);
        benchLine("fdd_save" + suffix, save, bareSave, 2);
    }
    if (only.isEmpty() || only == QLatin1String("load"))
        measureLoad(w, Big, exchange.path(), Runs, "fdd_load" + suffix);
    if (only.isEmpty() || only == QLatin1String("load_100000"))
        measureLoad(w, Huge, exchange.path(), HugeRuns, "fdd_load_100000" + suffix);
    closeConnections();
}
}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    return Listed::runBench(argc, argv, run);
}
