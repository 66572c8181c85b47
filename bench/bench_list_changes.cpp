// Changes the main list shows with 50,000 projects listed (the disk
// benchmark's projects, in its cache folder or on the server), driven as the
// user drives them, one BENCH line each:
//   sheet_back_50000     戻る from the overview and from the amount sheet of
//                        one project, each after a change on the sheet, until
//                        the list shows the project's row changed, against a
//                        full fill of the same list in the same run (the
//                        slower of the two 戻る of a run);
//   import_listed_50000  the QRT/RC server import of 5,000 quantity rows over
//                        a project imported before, from OK on its target
//                        dialog until the list shows the project's row,
//                        against the bare batched inserts of the quantity
//                        rows it wrote (the rows they replace deleted first,
//                        as the import does) plus reading that list row and
//                        drawing the list once.
// On the embedded default and, when QRTYV_TEST_PG names a server (password
// in QRTYV_TEST_PG_PASSWORD), on that server too; its lines are named with
// "_pg". Each line the median of several runs' ratios in one process.
//   bench_list_changes [sheet_back|import]   one of them only
#include "BareList.h"
#include "BenchServer.h"
#include "ListedProjects.h"
#include "RcSource.h"
#include "Timing.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_DB_Open.h"
#include "core/M_Login.h"
#include "core/M_ユーザー.h"
#include "core/M_物件管理.h"
#include "import/F_QRT取込.h"
#include "import/ServerImports.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Settings.h"
#include "platform/Spread.h"
#include "records/F_見積金額.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <vector>

namespace {
const int Runs = 7, ImportRuns = 9, ImportRows = 5000;
const QString Imported = QStringLiteral("BENCH");

int listRow(F_物件一覧 &w, const QString &no) {
    for (int r = w.Spread_A->maxRows(); r >= 1; --r)
        if (w.Spread_A->text(2, r) == no)
            return r;
    return 0;
}

void select(F_物件一覧 &w, const QString &no) {
    const int r = listRow(w, no);
    if (r == 0)
        qFatal("%s is not listed", qPrintable(no));
    w.Spread_A->setActiveCell(3, r);
}

void printTimes(const char *what, const std::vector<double> &ms) {
    const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
    std::printf("  %s: median %.1f ms (%.1f to %.1f)\n", what, median(ms), *lo, *hi);
}

// 戻る from a sheet the main list's button opens, after `change` on it:
// milliseconds from 戻る until the list is drawn again.
double backFrom(F_物件一覧 &w, const char *button, const std::function<void(QDialog &)> &change) {
    QElapsedTimer clock;
    bool shown = false;
    Modal::setHandler([&](QDialog &d) {
        shown = true;
        change(d);
        QAction *back = d.findChild<QAction *>(u("menu_back"));
        if (!back)
            qFatal("the sheet has no 戻る");
        clock.start();
        back->trigger();
    });
    w.button(u(button))->click();
    QApplication::processEvents();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    Modal::setHandler({});
    if (!shown)
        qFatal("%s opened no sheet", button);
    // the sheets go once the event loops unwind
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

void sheetBack(F_物件一覧 &w, const QByteArray &suffix) {
    const QString no = Listed::number(Listed::Projects / 2);
    Spread *list = w.Spread_A;
    std::vector<double> fill, overview, amounts, slower;
    for (int i = 0; i < Runs; ++i) {
        fill.push_back(timeMs([&] {
            w.refresh();
            QApplication::processEvents();
        }));
        select(w, no);
        const QString name = u("戻る%1").arg(i);
        overview.push_back(backFrom(w, "Command3", [&](QDialog &d) {
            auto *box = d.findChild<QLineEdit *>(u("T_002"));
            if (!box)
                qFatal("the overview has no name box");
            box->setText(name);
        }));
        if (list->text(3, listRow(w, no)) != name)
            qFatal("the list does not show the overview's change");

        select(w, no);
        const QString perM2 = list->text(11, listRow(w, no));
        amounts.push_back(backFrom(w, "Command10", [&](QDialog &d) {
            auto *a = d.findChild<Spread *>(u("Spread_A"));
            for (int r = F_見積金額::FirstItemRow; a && r <= a->maxRows(); ++r)
                if (!a->isLocked(F_見積金額::ColAmount, r) && !a->text(F_見積金額::ColNo, r).isEmpty()) {
                    a->setText(F_見積金額::ColAmount, r, QString::number(1000000 + 1000 * (i + 1)));
                    return;
                }
            qFatal("the amount sheet has no amount to change");
        }));
        if (list->text(11, listRow(w, no)) == perM2)
            qFatal("the list does not show the amount sheet's change");
        slower.push_back(std::max(overview.back(), amounts.back()));
    }
    std::printf("sheet_back_50000%s, project %s among %d\n", suffix.constData(), qPrintable(no), list->maxRows() - 1);
    printTimes("full fill", fill);
    printTimes("戻る from the overview", overview);
    printTimes("戻る from the amount sheet", amounts);
    benchLine("sheet_back_50000" + suffix, slower, fill, 0.1);
}

void importListed(F_物件一覧 &w, const QString &server, const QByteArray &suffix) {
    const QString pw = qEnvironmentVariable("QRTYV_TEST_PG_PASSWORD");
    const QString source = u("R30_BENCHLIST");
    makeRcSource(server, source, ImportRows);
    Db &data = dbData();
    deleteProject(data, Imported);
    deleteProject(data, u("BARE"));
    // every question answered yes: the target's overview and floors overwritten
    MsgBox::setResponder([](const MsgBox::Box &b) -> MsgBox::Response {
        return {b.buttons == MsgBox::Buttons::YesNoCancel || b.buttons == MsgBox::Buttons::YesNo ? MsgBox::Yes : MsgBox::Ok, {}};
    });
    QElapsedTimer clock;
    Modal::setHandler([&](QDialog &d) {
        auto &dlg = static_cast<F_QRT取込 &>(d);
        dlg.textNo->setText(Imported);
        dlg.txtName->setText(u("ベンチ取込"));
        clock.start();
        dlg.cmdOK->click();
    });
    auto import = [&] {
        if (!RC_In({server, source, pw, QString()}, u("取込元"), &w))
            qFatal("the import's target dialog was cancelled");
        QApplication::processEvents();
        return double(clock.nsecsElapsed()) / 1e6;
    };
    // the project there before, as a take-off is imported again
    import();
    const QString table = u("RC階部位材料別");
    const QStringList columns = rcColumns();
    const std::vector<QVariantList> rows = writtenRows(data, table, columns);
    if (int(rows.size()) < ImportRows)
        qFatal("the import wrote %d rows, not %d", int(rows.size()), ImportRows);
    BareList one(data, true);
    Spread *list = w.Spread_A;
    std::vector<double> imports, bares;
    for (int i = 0; i < ImportRuns; ++i) {
        // what the list showed before, which the import's row replaces
        list->setText(3, listRow(w, Imported), u("(取込前)"));
        imports.push_back(import());
        if (list->text(3, listRow(w, Imported)) != u("ベンチ取込"))
            qFatal("the list does not show the imported project");
        bares.push_back(timeMs([&] {
            Transaction tx(data);
            data.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 'BARE'").arg(Db::quoted(table), Db::quoted(columns.first())));
            insertRows(data, table, columns, rows);
            tx.commit();
            if (one.run(Imported) != 1)
                qFatal("the imported project has no list row");
            drawList(*list);
        }));
    }
    MsgBox::setResponder({});
    Modal::setHandler({});
    deleteProject(data, Imported);
    deleteProject(data, u("BARE"));
    w.projectChanged(Imported);
    dropSource(server, source);
    std::printf("import_listed_50000%s: %d quantity rows over the project's\n", suffix.constData(), int(rows.size()));
    printTimes("import from OK until its row shows", imports);
    printTimes("bare delete, inserts, its row and the list drawn", bares);
    benchLine("import_listed_50000" + suffix, imports, bares, 2);
}

void run(const QString &server, const QString &only) {
    const bool local = Db::isLocalServer(server);
    if (!local)
        BenchServer::claim(server);
    Settings::set(AppKey, Keys::ServerSection, Keys::SelectServer, server);
    openConnections(server);
    Listed::generate(dbData(), !local, {});
    if (dbMaster().scalar(u(R"(SELECT COUNT(*) FROM "工事金額名称ﾏｽﾀ")")).toInt() == 0)
        generateAmountItems(dbMaster());
    Load_KaiKouseiTable();
    if (!userExists(u("bench")))
        addUser(u("bench"), u("bench"), true, true);
    G().LoginUser = u("bench");
    const QByteArray suffix = local ? "" : "_pg";
    {
        F_物件一覧 w(u("bench"));
        w.show();
        QApplication::processEvents();
        if (only.isEmpty() || only == QLatin1String("sheet_back"))
            sheetBack(w, suffix);
        if (only.isEmpty() || only == QLatin1String("import"))
            importListed(w, server, suffix);
    }
    closeConnections();
}
}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    return Listed::runBench(argc, argv, run);
}
