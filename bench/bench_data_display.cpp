// The main list at a department's scale, one BENCH line each, medians of
// several runs in one process:
//   list-fill, list_fill_50000   Data_Display for 10,000 and for 50,000
//                                projects against the bare statements that
//                                read the same rows and columns (prepared
//                                once, every value read)
//   list_sort_number_50000       a caption click on 延床面積 until the list
//                                is drawn, against sorting the same rows by
//                                numbers parsed once
//   login_to_list_50000          OK on the login window until the list is
//                                drawn, against the password check alone plus
//                                the bare list statements
//   copy_shown_50000             物件管理 › 複写 of a project of 25,000 RC
//                                rows until the copy's row is in the list,
//                                against the fastest bare copy plus reading
//                                that one row and drawing the list once
//   delete_shown_50000           物件管理 › 削除 of that copy until its row is
//                                gone, against the fastest bare delete plus
//                                reading that one row and drawing the list once
//   list_preview_50000           一覧印刷 of the whole list, the print date
//                                answered, until the preview shows its first
//                                page, against the bare list statements plus
//                                drawing one page of the same report
// On the embedded default, generated once into a cache folder per size, and,
// when QRTYV_TEST_PG names a server (password in QRTYV_TEST_PG_PASSWORD), on
// that server too, generated there once into a database of its own per size;
// its lines are named with "_pg".
//   bench_data_display [10000|50000]   one size only
#include "BareList.h"
#include "BareRegister.h"
#include "BenchServer.h"
#include "Generator.h"
#include "Timing.h"
#include "core/A_物件一覧.h"
#include "core/AppState.h"
#include "core/F_Login.h"
#include "core/F_日付選択.h"
#include "core/F_物件一覧.h"
#include "core/KojiNoDialog.h"
#include "core/M_DB_Open.h"
#include "core/M_ユーザー.h"
#include "core/M_物件管理.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/ReportPageView.h"
#include "platform/ReportPreview.h"
#include "platform/Settings.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {
const int Runs = 11, LoginRuns = 5, CopyRuns = 9, CopiedRcRows = 25000, PreviewRuns = 7;

using Bare = BareList;

QString generatedNo(int i) { return QStringLiteral("G%1").arg(i, 7, 10, QLatin1Char('0')); }

bool overviewExists(Db &data, const QString &no) {
    return data.scalar(u(R"(SELECT COUNT(*) FROM "工事概要" WHERE "工事ＮＯ" = ?)"), {no}).toInt() > 0;
}

bool generated(Db &data, int i) { return overviewExists(data, generatedNo(i)); }

// Projects G0000000 onwards up to `projects`, the missing ones generated
// (the list reads overviews and amounts only); at 50,000 one more project,
// G0050000, with 25,000 RC rows and rows in every project table, to copy.
void generateUpTo(Db &data, int projects, bool server) {
    const bool big = projects > 10000;
    if (generated(data, projects - 1) && (!big || generated(data, projects)))
        return;
    std::printf("generating %d projects ...\n", projects);
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    if (!generated(data, projects - 1))
        generateProjects(data, projects, 1, 1, 0, Tables::Compared);
    if (big && !generated(data, projects))
        generateProjects(data, 1, 7, CopiedRcRows, projects, Tables::All);
    if (server)
        data.exec(u("ANALYZE"));   // as a server soon does by itself after a load
    std::printf("generated in %.1f s\n", double(t.elapsed()) / 1000);
}

// The bare sort: the rows' texts as the list holds them, the key column's
// numbers parsed once, the rows put in their order.
std::vector<QString> bareSort(const std::vector<QString> &cells, int cols, int keyCol, bool ascending) {
    const size_t rows = cells.size() / size_t(cols);
    std::vector<double> keys(rows);
    std::vector<bool> empty(rows);
    for (size_t r = 0; r < rows; ++r) {
        const QString &t = cells[r * size_t(cols) + size_t(keyCol - 1)];
        empty[r] = t.isEmpty();
        keys[r] = t.toDouble();
    }
    std::vector<size_t> order(rows);
    std::iota(order.begin(), order.end(), size_t(0));
    auto less = [&](size_t a, size_t b) { return empty[a] != empty[b] ? bool(empty[a]) : !empty[a] && keys[a] < keys[b]; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ascending ? less(a, b) : less(b, a); });
    std::vector<QString> out;
    out.reserve(cells.size());
    for (size_t r : order)
        for (int c = 0; c < cols; ++c)
            out.push_back(cells[r * size_t(cols) + size_t(c)]);
    return out;
}

int rowOf(Spread *s, const QString &no) {
    for (int r = 1; r <= s->maxRows(); ++r)
        if (s->text(2, r) == no)
            return r;
    return 0;
}

// 一覧印刷 with the print date answered, until the preview has its first
// page on the screen; against reading the list's rows bare plus drawing one
// page of the same report at the preview's size
void listPreview(F_物件一覧 &w, const QByteArray &name) {
    const int listed = w.Spread_A->dataRowCount();
    const int pages = (listed + NumberedListReport::LinesPerPage - 1) / NumberedListReport::LinesPerPage;
    A_物件一覧 page(*w.Spread_A);
    page.run();
    const double px = QApplication::primaryScreen()->logicalDotsPerInchX() / TwipsPerInch * page.zoom() / 100.0;
    const QSize size(qRound(Report::paperSize().width() * px), qRound(Report::paperSize().height() * px));
    Bare bare(*G().DbData);
    std::vector<double> preview, bareMs;
    for (int i = 0; i <= PreviewRuns; ++i) {   // the first of each warms up
        QElapsedTimer t;
        double shown = -1;
        Modal::setHandler([&](QDialog &d) {
            if (d.objectName() == u("F_日付選択"))
                return static_cast<F_日付選択 &>(d).OKButton->click();
            auto &v = static_cast<ReportPreview &>(d);
            while (v.view()->pagesDrawn() == 0 && t.elapsed() < 120000)
                QApplication::processEvents();
            shown = double(t.nsecsElapsed()) / 1e6;
            if (v.view()->pageCount() != pages || v.view()->currentPage() != 1)
                qFatal("the preview shows page %d of %d, not 1 of %d", v.view()->currentPage(), v.view()->pageCount(), pages);
            v.tool(PrintReport::CancelTool)->trigger();
        });
        t.start();
        w.action(u("Print"))->trigger();
        Modal::setHandler({});
        if (shown < 0)
            qFatal("the preview did not show");
        const double b = timeMs([&] {
            if (bare.run() != listed)
                qFatal("the bare statements read another list");
            QImage img(size, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            page.drawPage(p, 1, px);
        });
        if (i > 0) {
            preview.push_back(shown);
            bareMs.push_back(b);
        }
    }
    std::printf("list preview of %d pages shown %.0f ms, bare statements and one page %.0f ms\n", pages, median(preview),
                median(bareMs));
    benchLine(name, preview, bareMs, 2);
}

void run(const QString &server, int projects) {
    const bool local = Db::isLocalServer(server);
    // on a server each size has a project database of its own (the other
    // benchmarks' projects would be listed too, and a smaller list could not
    // be had once a larger one was made)
    std::unique_ptr<BenchServer::ListDatabase> own;
    if (!local) {
        BenchServer::claim(server);
        own = std::make_unique<BenchServer::ListDatabase>(server, projects);
    }
    Settings::set(AppKey, Keys::ServerSection, Keys::SelectServer, server);
    openConnections(server);
    generateUpTo(*G().DbData, projects, !local);
    const bool big = projects > 10000;
    const QString source = generatedNo(projects), copyNo = u("BENCHCOPY"), bareNo = u("BENCHBARE");
    bareDelete(*G().DbData, copyNo);   // left by a run cut short
    bareDelete(*G().DbData, bareNo);
    const int listed = G().DbData->scalar(u(R"(SELECT COUNT(*) FROM "工事概要" WHERE "データ区分" = '0')")).toInt();
    const QByteArray suffix = local ? "" : "_pg";
    const QByteArray size = "_" + QByteArray::number(projects);
    if (!userExists(u("bench")))
        addUser(u("bench"), u("bench"), true, true);
    G().LoginUser = u("bench");

    // OK on the login window until the list is drawn, the password check
    // included; one main window at a time, as the program has
    std::vector<double> login, loginBare;
    for (int i = 0; big && i < LoginRuns; ++i) {
        {
            F_Login dlg;
            dlg.show();
            dlg.T_Server_Name->setEditText(server);
            if (!dlg.serverLeave())
                qFatal("the login window cannot reach %s", qPrintable(server));
            dlg.T_Login_Name->setCurrentIndex(dlg.T_Login_Name->findText(u("bench")));
            dlg.T_Login_PWD->setText(u("bench"));
            login.push_back(timeMs([&] {
                dlg.CMD_Click_OK->click();
                QApplication::processEvents();
            }));
            F_物件一覧 *main = dlg.mainWindow();
            if (!main || main->Spread_A->dataRowCount() != listed)
                qFatal("the login did not show the list");
            main->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        Bare bare(*G().DbData);
        loginBare.push_back(timeMs([&] {
            if (!checkPassword(u("bench"), u("bench")))
                qFatal("the password check failed");
            bare.run();
        }));
    }

    F_物件一覧 w(u("bench"));
    w.show();
    QApplication::processEvents();
    Bare bare(*G().DbData);
    std::vector<double> display, bareMs;
    int bareRows = 0;
    for (int i = 0; i < Runs; ++i) {
        display.push_back(timeMs([&] { w.Data_Display(); }));
        QApplication::processEvents();   // drawn before the next run
        bareMs.push_back(timeMs([&] { bareRows = bare.run(); }));
    }
    if (w.Spread_A->dataRowCount() != listed || bareRows != listed)
        qFatal("listed %d, bare %d, in the database %d", w.Spread_A->dataRowCount(), bareRows, listed);
    std::printf("%s, %d projects listed, medians of %d runs\n", qPrintable(server), listed, Runs);
    std::printf("Data_Display %.1f ms, bare statements %.1f ms\n", median(display), median(bareMs));
    benchLine((projects == 10000 ? QByteArray("list-fill") : "list_fill" + size) + suffix, display, bareMs, 1.2);
    if (!big) {
        closeConnections();
        return;
    }
    std::printf("login OK to list shown %.0f ms (the process's first %.0f ms), password check and bare statements %.0f ms\n",
                median(login), login.front(), median(loginBare));
    benchLine("login_to_list" + size + suffix, login, loginBare, 1.5);

    // a caption click on 延床面積, each the other way round
    Spread *s = w.Spread_A;
    const int rows = s->dataRowCount();
    std::vector<QString> cells;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 12; ++c)
            cells.push_back(s->text(c, r));
    std::vector<double> sort, bareSortMs;
    for (int i = 0; i < Runs; ++i) {
        sort.push_back(timeMs([&] {
            w.captionClicked(10);
            QApplication::processEvents();
        }));
        bareSortMs.push_back(timeMs([&] { cells = bareSort(cells, 12, 10, i % 2 == 1); }));
    }
    // an odd number of clicks, the first descending
    if (s->text(10, 1).toDouble() < s->text(10, rows).toDouble())
        qFatal("the list is not sorted by area");
    std::printf("sort by area %.1f ms, bare sort %.1f ms\n", median(sort), median(bareSortMs));
    benchLine("list_sort_number" + size + suffix, sort, bareSortMs, 1.5);

    // 物件管理 › 複写 of the large project, the number typed and 複写 pressed,
    // until the copy's row is in the list; then 物件管理 › 削除 of the copy,
    // its question answered はい, until its row is gone; against the fastest
    // bare copy and delete plus reading that one row (BareRegister.h)
    // (on the list as a fill leaves it: a sorted one is read again whole)
    w.Data_Display();
    Modal::setHandler([&](QDialog &d) {
        auto &dlg = static_cast<KojiNoDialog &>(d);
        dlg.imText1->setText(copyNo);
        dlg.Close->click();
    });
    QString unexpected;
    MsgBox::setResponder([&](const MsgBox::Box &b) -> MsgBox::Response {
        if (b.text.endsWith(u("を削除しますか？")))
            return {MsgBox::Yes, {}};
        unexpected = b.text;
        return {MsgBox::Ok, {}};
    });
    std::vector<double> copy, del;
    BareRegister::Times bareTimes;
    {
        Bare one(*G().DbData, true);
        BareRegister bare(*G().DbData);
        for (int i = 0; i < CopyRuns; ++i) {
            s->setActiveCell(2, rowOf(s, source));
            copy.push_back(timeMs([&] {
                w.action(u("mnu_bc"))->trigger();
                QApplication::processEvents();
            }));
            const int copied = rowOf(s, copyNo);
            if (copied == 0 || !unexpected.isEmpty())
                qFatal("the copy is not in the list %s", qPrintable(unexpected));
            s->setActiveCell(2, copied);
            del.push_back(timeMs([&] {
                w.action(u("mnu_bd"))->trigger();
                QApplication::processEvents();
            }));
            if (rowOf(s, copyNo) != 0 || !unexpected.isEmpty() || overviewExists(*G().DbData, copyNo))
                qFatal("the copy is still there %s", qPrintable(unexpected));
            bare.run(
                bareTimes, source, bareNo,
                [&] {
                    if (one.run(bareNo) != 1)
                        qFatal("the bare copy has no row");
                    drawList(*s);
                },
                [&] {
                    if (one.run(bareNo) != 0)
                        qFatal("the bare delete left its row");
                    drawList(*s);
                });
        }
    }
    Modal::setHandler({});
    MsgBox::setResponder({});
    const std::vector<double> &fastCopy = BareRegister::fastest(bareTimes.copy), &fastDel = BareRegister::fastest(bareTimes.del);
    std::printf("copy until shown %.1f ms, the fastest bare copy, its row and the list drawn %.1f ms (%s)\n", median(copy), median(fastCopy),
                qPrintable(BareRegister::medians(bareTimes.copy)));
    std::printf("delete until gone %.1f ms, the fastest bare delete, its row read and the list drawn %.1f ms (%s)\n", median(del),
                median(fastDel), qPrintable(BareRegister::medians(bareTimes.del)));
    benchLine("copy_shown" + size + suffix, copy, fastCopy, 1.5);
    benchLine("delete_shown" + size + suffix, del, fastDel, 1.5);
    listPreview(w, "list_preview" + size + suffix);
    closeConnections();
}
}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int only = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    const QString pg = qEnvironmentVariable("QRTYV_TEST_PG");
    for (int projects : {10000, 50000}) {
        if (only != 0 && only != projects)
            continue;
        const QString cache = QDir::tempPath() + QStringLiteral("/qrtyv-bench-%1").arg(projects);
        qputenv("XDG_DATA_HOME", cache.toUtf8());
        qputenv("XDG_CONFIG_HOME", (cache + QStringLiteral("/config")).toUtf8());
        run(QStringLiteral("(local)"), projects);
        if (!pg.isEmpty())
            run(pg, projects);
    }
    return benchExit();
}
