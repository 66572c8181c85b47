/*
 * Drives the project list window F_物件一覧 with clicks and triggered commands on a test database,
 * then compares the cells, message boxes and lock rows that result. Tests that open the list make
 * a TestEnv first and, except the one without a server, connect and add a user before building the
 * window, because its constructor already fills the list. Dialogs opened by a command run modally,
 * so a test answers them through a handler set in Modal, or through a timer that acts inside the
 * dialog's own event loop. The globals behind G() hold the current project, search conditions and
 * login name, and several tests set them directly to stand for an earlier step.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/F_ログインマスタ.h"
#include "core/F_パスワード設定.h"
#include "compare/F_比較表.h"
#include "core/F_物件一覧.h"
#include "core/MainList.h"
#include "core/M_DB_Open.h"
#include "core/M_ユーザー.h"
#include "core/M_排他処理.h"
#include "core/M_物件一覧.h"
#include "core/M_物件管理.h"
#include "platform/Db.h"
#include "platform/Modal.h"
#include "platform/Schema.h"
#include "platform/Settings.h"
#include "platform/Spread.h"
#include "core/RecordSheets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <QAbstractItemModelTester>
#include <QtTest/qtestspontaneevent.h>

#include <csignal>
#include <unistd.h>

// The project list and the main window's own commands.
class TstMainList : public QObject {
    Q_OBJECT

    static void project(const QString &no, const QString &name, QVariant area, QVariant date, QVariant u = 1,
                        QVariant o = 5, QVariant ph = 1, const QString &kubun = QStringLiteral("0")) {
        // The site is stored with a blank on either side on purpose: the list must show it
        // trimmed, as the expected 東京 in dataDisplay checks. With the default floors 1, 5 and 1
        // the list shows B1-5-P1.
        Schema::insert(*G().DbData, QStringLiteral("工事概要"),
                       {{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("データ区分"), kubun},
                        {QStringLiteral("工事名称"), name}, {QStringLiteral("建設地"), QStringLiteral(" 東京 ")},
                        {QStringLiteral("発注"), QStringLiteral("民間")}, {QStringLiteral("区分"), QStringLiteral("A")},
                        {QStringLiteral("用途名称"), QStringLiteral("事務所")}, {QStringLiteral("構造名称"), QStringLiteral("RC造")},
                        {QStringLiteral("階数Ｕ"), u}, {QStringLiteral("階数Ｏ"), o}, {QStringLiteral("階数ＰＨ"), ph},
                        {QStringLiteral("法廷延床面積"), area}, {QStringLiteral("見積日付"), date}});
    }
    // The list's price per area adds up the amounts of one project, but takes only rows whose ＮＯ２
    // is 1 and whose データ区分 is 0. The last two text parameters exist to make rows that must be left
    // out.
    static void amount(const QString &no, int id, const QString &no2, double value, const QString &kubun = QStringLiteral("0")) {
        Schema::insert(*G().DbData, QStringLiteral("見積金額"),
                       {{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("データ区分"), kubun}, {QStringLiteral("ID"), id},
                        {QStringLiteral("ＮＯ２"), no2}, {QStringLiteral("見積金額"), value}});
    }
    // B-002 is inserted before A-001 so that a list in number order cannot come from insertion
    // order. A-001 has four amounts of which two count: 1000000 + 2500000 = 3500000. T-1 has データ区分
    // 1 and must not be listed, which leaves four projects.
    static void fixture() {
        project(QStringLiteral("B-002"), QStringLiteral("第二ビル"), 100.0, QStringLiteral("20240315"));
        project(QStringLiteral("A-001"), QStringLiteral("第一ビル"), 250.5, QStringLiteral("202403"), 0, 12, QVariant());
        project(QStringLiteral("C-003"), QStringLiteral("第三倉庫"), 0.0, QVariant());
        project(QStringLiteral("D-004"), QStringLiteral("第四"), QVariant(), QVariant());
        project(QStringLiteral("T-1"), QStringLiteral("テンプレート"), 10.0, QVariant(), 1, 1, 1, QStringLiteral("1"));
        amount(QStringLiteral("A-001"), 1, QStringLiteral("1"), 1000000);
        amount(QStringLiteral("A-001"), 2, QStringLiteral("1"), 2500000);
        amount(QStringLiteral("A-001"), 3, QStringLiteral("2"), 999999);    // not a top-level item
        amount(QStringLiteral("A-001"), 4, QStringLiteral("1"), 777, QStringLiteral("1"));  // template row
        amount(QStringLiteral("B-002"), 1, QStringLiteral("1"), 0);
        amount(QStringLiteral("C-003"), 1, QStringLiteral("1"), 5000);
    }
    // A database of the fixture's projects with user A, who may do all.
    static void fixtureFor(TestEnv &env) {
        // The order matters: fixture writes through G().DbData, so the connection has to exist
        // before it runs.
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        fixture();
    }
    // Runs `step` from the event loop once a modal window other than
    // `before` is up (or after ten seconds, when none came).
    static void whenAnotherModalIsUp(QWidget *before, std::function<void()> step) {
        // The timer belongs to qApp, not to a window, so it goes on firing inside nested modal
        // loops. The lambda copies its captures, among them the already started clock, and so does
        // not depend on this function's frame.
        auto *poll = new QTimer(qApp);
        QElapsedTimer waited;
        waited.start();
        QObject::connect(poll, &QTimer::timeout, qApp, [=] {
            QWidget *m = QApplication::activeModalWidget();
            if ((!m || m == before || !m->isVisible()) && !waited.hasExpired(10000))
                return;
            // The timer stops before step runs, because step may click a button that opens another
            // modal window and not return until that window closes. A timer still running would
            // fire in the nested loop and run step again. deleteLater is used because this code is
            // running inside the timer's own signal.
            poll->stop();
            poll->deleteLater();
            step();
        });
        poll->start(10);
    }
    // Returns false when the window does not become active within Qt's default wait, so callers
    // wrap it in QVERIFY and stop there instead of clicking into an inactive window.
    static bool activate(QWidget &w) {
        w.show();
        QApplication::setActiveWindow(&w);
        return QTest::qWaitForWindowActive(&w);
    }
    // List index is column number minus one, so row(s, r).mid(8) starts at column 9, the floors
    // text.
    static QStringList row(Spread *s, int r) {
        QStringList out;
        for (int c = 1; c <= 12; ++c)
            out << s->text(c, r);
        return out;
    }
    // Stops at dataRowCount, not maxRows, so the blank last row adds no entry: four projects give
    // four texts although the sheet has five rows.
    static QStringList column(Spread *s, int c) {
        QStringList out;
        for (int r = 1; r <= s->dataRowCount(); ++r)
            out << s->text(c, r);
        return out;
    }

    // A user's click on the 除外 box of a row; the box then holds the tick.
    static void tick(Spread *s, int row) {
        // Spread's own calls count rows and columns from 1, the Qt model from 0, hence row - 1 and
        // column 0 for the box in column 1.
        const QRect cell = s->visualRect(s->model()->index(row - 1, 0));
        QTest::mouseClick(s->viewport(), Qt::LeftButton, {}, cell.center());
        // A failed check here returns only from this helper. The calling test is marked failed but
        // still runs on.
        QVERIFY2(s->isChecked(1, row), qPrintable(QStringLiteral("row %1 not ticked").arg(row)));
    }
    static void clickCaption(Spread *s, int col) {
        // The click goes to the middle of the section, away from its edges, where a header takes a
        // press as the start of a resize.
        QHeaderView *h = s->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(col - 1) + h->sectionSize(col - 1) / 2, h->height() / 2));
    }
    // The projects the structure comparison shows, opened by its button.
    static QStringList compared(F_物件一覧 &w) {
        // Project numbers stand in row 1 of the comparison's sheet from column 3 on, and the first
        // empty text ends them. A comparison that does not open, or does not close, adds a telling
        // text to the result, so the caller's QCOMPARE fails with the reason in it.
        QTest::mouseClick(w.button(QStringLiteral("Command6")), Qt::LeftButton);
        F_比較表 *c = F_比較表::current(2);
        if (!c)
            return {QStringLiteral("no comparison")};
        QStringList out;
        for (int col = 3; !c->sheetA()->text(col, 1).isEmpty(); ++col)
            out << c->sheetA()->text(col, 1);
        // All texts are read before this click, since closing the comparison ends the use of c.
        // The wait below lets the event loop finish the closing, and the list is then made the
        // active window again for further clicks.
        QTest::mouseClick(c->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        if (!QTest::qWaitFor([] { return !F_比較表::current(2); }, 2000))
            out << QStringLiteral("comparison still open");
        QApplication::setActiveWindow(&w);
        return out;
    }

private slots:
    void dataDisplay() {
        TestEnv env;
        fixtureFor(env);
        F_物件一覧 w(QStringLiteral("A"));
        Spread *s = w.Spread_A;
        // Four projects and the blank row that ends the list; the template T-1 is not among them.
        QCOMPARE(s->maxRows(), 5);
        // Three cases meet in this row. The Null ＰＨ floor leaves nothing after the P, while the
        // basement floor 0 is written as B0. The price is 3500000 / 250.5, given to 15 digits. The
        // date 202403 has no day, so its text ends after the second slash.
        QCOMPARE(row(s, 1), (QStringList{"0", "A-001", "第一ビル", "東京", "民間", "A", "事務所", "RC造", "B0-12-P", "250.5",
                                          QString::number(3500000 / 250.5, 'g', 15), "2024/03/"}));
        // B-002 has an amount of 0 and an area of 100, so its price is a real 0, unlike the empty
        // price of the two projects below it.
        QCOMPARE(row(s, 2).mid(8), (QStringList{"B1-5-P1", "100", "0", "2024/03/15"}));
        QCOMPARE(row(s, 3).mid(9), (QStringList{"0", "", ""}));     // area 0: no amount per m2
        QCOMPARE(row(s, 4).mid(9), (QStringList{"", "", ""}));      // no area, no amounts
        QCOMPARE(s->text(2, 5), QString());
        QCOMPARE(s->activeCol(), 2);
        QCOMPARE(s->activeRow(), 1);
        // The fill leaves the globals on the last project it wrote, D-004, although the active
        // cell is in row 1.
        QCOMPARE(G().Cur_KojiNO, QStringLiteral("D-004"));
        QCOMPARE(G().Cur_KojiMeisyo, QStringLiteral("第四"));
        // QCOMPARE wants both sides of one type, hence the cast of the literal to the field's own
        // width.
        QCOMPARE(G().Open_State, std::uint8_t(1));
        // the shown number drops its decimals
        QCOMPARE(s->sheetModel()->display(10, 0), QStringLiteral("13,972"));
    }

    // At its opening size the list shows every column, 単価/㎡ and 見積日付
    // included, with a long list's row numbers.
    void everyColumnInView() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        {
            // One transaction around all inserts spares a commit for each of the 10000 rows. It is
            // committed before the window is built, so that the constructor's fill finds them. The
            // row numbers then run to five digits, which widens the row header and leaves less
            // room for the columns.
            Transaction tx(*G().DbData);
            for (int i = 0; i < 10000; ++i)
                project(QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("n"), 1.0, QVariant());
            tx.commit();
        }
        F_物件一覧 w(QStringLiteral("A"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Spread *s = w.Spread_A;
        // A column is fully in view when its left edge plus its width does not pass the viewport's
        // right edge. Only the last two are measured, as the ones that would be cut off first; the
        // scroll bar check after it covers the sheet as a whole.
        for (int c = 11; c <= 12; ++c)
            QVERIFY2(s->columnViewportPosition(c - 1) + s->columnWidth(c - 1) <= s->viewport()->width(),
                     qPrintable(s->columnCaption(c)));
        QCOMPARE(s->horizontalScrollBar()->maximum(), 0);
        QVERIFY(w.width() <= 1366);   // a 1366-pixel screen holds it
    }

    // With no projects the sheet still has its one blank row, and the current project number is
    // the text 0. The list then grows by 600 projects and by three more, and each time the row
    // count must be the projects plus one.
    void emptyListAndGrowth() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        F_物件一覧 w(QStringLiteral("A"));
        QCOMPARE(w.Spread_A->maxRows(), 1);
        QCOMPARE(w.Spread_A->activeRow(), 1);
        QCOMPARE(w.Spread_A->activeCol(), 2);
        QCOMPARE(G().Cur_KojiNO, QStringLiteral("0"));
        {
            Transaction tx(*G().DbData);
            for (int i = 0; i < 600; ++i)
                project(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("n"), 1.0, QVariant());
            tx.commit();
        }
        // setActiveCell takes the column first, so this is column 3 of row 1. It differs from the
        // opening position, column 2, so a refill that reset the cell would show.
        w.Spread_A->setActiveCell(3, 1);
        w.Data_Display();
        QCOMPARE(w.Spread_A->maxRows(), 601);
        // a refill leaves the active cell where it was
        QCOMPARE(w.Spread_A->activeCol(), 3);
        QCOMPARE(w.Spread_A->activeRow(), 1);
        for (int i = 600; i < 603; ++i)
            project(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("n"), 1.0, QVariant());
        w.Data_Display();
        QCOMPARE(w.Spread_A->maxRows(), 604);
        // Numbers start at P0000 in row 1, so row 603 holds P0602 and row 604 is the blank one.
        QCOMPARE(w.Spread_A->text(2, 603), QStringLiteral("P0602"));
    }

    // Sorting by a caption moves each 除外 tick with its project and keeps
    // the projects in rows 1 to n, also after ﾁｪｯｸｸﾘｱ filled every box.
    void captionSort_data() {
        QTest::addColumn<QList<int>>("ticked");      // rows ticked before the sort
        QTest::addColumn<bool>("checkClear");        // ﾁｪｯｸｸﾘｱ first
        QTest::addColumn<QList<int>>("captions");    // caption clicks
        QTest::addColumn<QStringList>("names");      // column 3 afterwards
        QTest::addColumn<QStringList>("ticks");      // column 1 afterwards
        QTest::addColumn<QStringList>("compared");
        const QStringList all{"A-001", "B-002", "C-003", "D-004"};
        // The first click on a caption sorts downwards. Names compare by character code, which
        // gives 四, 二, 三, 一 and not the numeric order. The tick set on A-001 in row 1 ends in row
        // 4. The comparison leaves out ticked projects and lists the rest by number, whatever
        // order the list shows.
        QTest::newRow("descending, tick moves")
            << QList<int>{1} << false << QList<int>{3} << QStringList{"第四", "第二ビル", "第三倉庫", "第一ビル"}
            << QStringList{"0", "0", "0", "1"} << QStringList{"B-002", "C-003", "D-004"};
        // Rows 2 and 4 are B-002 and D-004. The second click on the same caption turns the order
        // round, and these two projects end in rows 3 and 4 with their ticks.
        QTest::newRow("twice: ascending")
            << QList<int>{2, 4} << false << QList<int>{3, 3} << QStringList{"第一ビル", "第三倉庫", "第二ビル", "第四"}
            << QStringList{"0", "0", "1", "1"} << QStringList{"A-001", "C-003"};
        // Column 4 is the same for all projects. The final order is downwards by column 11: A-001
        // with about 13972, B-002 with 0, then C-003 and D-004 without a price. The click on
        // caption 1 must neither sort by the ticks nor turn this order round.
        QTest::newRow("another column, then the 除外 caption repeats it")
            << QList<int>{3} << false << QList<int>{4, 11, 1} << QStringList{"第一ビル", "第二ビル", "第三倉庫", "第四"}
            << QStringList{"0", "0", "1", "0"} << QStringList{"A-001", "B-002", "D-004"};
        QTest::newRow("after ﾁｪｯｸｸﾘｱ") << QList<int>{1, 2} << true << QList<int>{3, 3}
                                       << QStringList{"第一ビル", "第三倉庫", "第二ビル", "第四"}
                                       << QStringList{"0", "0", "0", "0"} << all;
        QTest::newRow("after ﾁｪｯｸｸﾘｱ, by number")
            << QList<int>{} << true << QList<int>{2, 2} << QStringList{"第一ビル", "第二ビル", "第三倉庫", "第四"}
            << QStringList{"0", "0", "0", "0"} << all;
    }
    // The steps run in a fixed order: ticks by row number in the unsorted list, then the optional
    // clearing, then the caption clicks. The row numbers in the data therefore mean the order
    // A-001 to D-004.
    void captionSort() {
        QFETCH(QList<int>, ticked);
        QFETCH(bool, checkClear);
        QFETCH(QList<int>, captions);
        QFETCH(QStringList, names);
        QFETCH(QStringList, ticks);
        QFETCH(QStringList, compared);
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        takeLoginLock(QStringLiteral("A"));
        fixture();
        F_物件一覧 w(QStringLiteral("A"));
        QVERIFY(activate(w));
        Spread *s = w.Spread_A;
        for (int r : ticked)
            tick(s, r);
        // Command7 writes 0 into column 1 of the blank row too. That row is then no longer wholly
        // empty, and a sort that looked only for empty rows could carry it in among the projects.
        if (checkClear)
            QTest::mouseClick(w.button(QStringLiteral("Command7")), Qt::LeftButton);
        for (int c : captions)
            clickCaption(s, c);
        QStringList shownNames, shownTicks;
        for (int r = 1; r <= 4; ++r) {
            shownNames << s->text(3, r);
            shownTicks << (s->isChecked(1, r) ? "1" : "0");
        }
        QCOMPARE(shownNames, names);
        QCOMPARE(shownTicks, ticks);
        QCOMPARE(s->text(2, 5), QString());   // the blank row stays below
        // The class name is needed: the fetched variable compared hides the method of the same
        // name in this scope.
        QCOMPARE(TstMainList::compared(w), compared);
        w.close();
    }

    // 全件表示 after a search: each tick stays with its project.
    void allDisplayKeepsTicksWithProjects() {
        TestEnv env;
        fixtureFor(env);
        F_物件一覧 w(QStringLiteral("A"));
        QVERIFY(activate(w));
        Spread *s = w.Spread_A;
        // Row 1 is now C-003, so the tick set next belongs to that project. After the full list is
        // back it must be found in row 3, not in row 1 where it was clicked.
        w.showRows({{QStringLiteral("C-003")}, {QStringLiteral("D-004")}});   // what a search leaves
        tick(s, 1);
        QTest::mouseClick(w.button(QStringLiteral("Command11")), Qt::LeftButton);
        QCOMPARE(column(s, 2), (QStringList{"A-001", "B-002", "C-003", "D-004"}));
        QCOMPARE(column(s, 1), (QStringList{"0", "0", "1", "0"}));
    }

    // The subset is written straight into the cells here, with the search globals set by hand, so
    // the button's effect on both can be seen without running a search.
    void allDisplayAndCheckClear() {
        TestEnv env;
        fixtureFor(env);
        F_物件一覧 w(QStringLiteral("A"));
        Spread *s = w.Spread_A;
        // a search left a subset: two rows, one tick
        s->clearAll();
        // setRowTexts takes the row first and then the starting column, the reverse of text and
        // setActiveCell.
        s->setRowTexts(1, 1, {QStringLiteral("1"), QStringLiteral("C-003")});
        s->setRowTexts(2, 1, {QStringLiteral("0"), QStringLiteral("D-004")});
        G().Search_Flag = 1;
        G().Search_Youto = QStringLiteral("事務所");
        // A marker that is no project number: showing all projects must clear the search
        // conditions but leave the current project alone, whereas the opening fill sets it.
        G().Cur_KojiNO = QStringLiteral("keep");
        w.button(QStringLiteral("Command11"))->click();
        QCOMPARE(column(s, 2), (QStringList{"A-001", "B-002", "C-003", "D-004"}));
        QCOMPARE(column(s, 1), (QStringList{"0", "0", "1", "0"}));   // the tick stays with C-003
        QCOMPARE(G().Search_Flag, std::uint8_t(0));
        QCOMPARE(G().Search_Youto, QString());
        QCOMPARE(G().Cur_KojiNO, QStringLiteral("keep"));
        w.button(QStringLiteral("Command7"))->click();
        // The loop runs to maxRows, so the blank row is checked as well: clearing writes 0 there
        // too.
        for (int r = 1; r <= s->maxRows(); ++r)
            QCOMPARE(s->text(1, r), QStringLiteral("0"));
    }

    // 全件表示 after projects went and came: the list follows them, the
    // blank row stays last, a tick stays with its project, the active cell
    // stays put, and the view's rows are the sheet's (its model checked by
    // Qt's own tester throughout).
    void refillFollowsTheProjects() {
        TestEnv env;
        fixtureFor(env);
        F_物件一覧 w(QStringLiteral("A"));
        QVERIFY(activate(w));
        Spread *s = w.Spread_A;
        // The tester watches the model's signals from here on and must exist before the first
        // refill. In QtTest mode a wrong insert, remove or reset signal counts as a failure of
        // this test.
        QAbstractItemModelTester tester(s->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        tick(s, 3);   // C-003
        // Model index 1, 2 is row 2, column 3. The active cell is put there by a real click, away
        // from both the ticked box and the opening position.
        QTest::mouseClick(s->viewport(), Qt::LeftButton, {}, s->visualRect(s->model()->index(1, 2)).center());
        QCOMPARE(s->activeRow(), 2);
        auto all = [&] { QTest::mouseClick(w.button(QStringLiteral("Command11")), Qt::LeftButton); };
        // Compares the row count in three places, model, row header and sheet, since a refill that
        // changed one without the others would leave the view showing rows that are gone. The last
        // row must be empty in all twelve columns.
        auto shown = [&] {
            QCOMPARE(s->model()->rowCount(), s->maxRows());
            QCOMPARE(s->verticalHeader()->count(), s->maxRows());
            QCOMPARE(row(s, s->maxRows()), QStringList(12, QString()));
        };

        // One project goes from above the ticked one and one from below. C-003 moves from row 3 to
        // row 2 and must take its tick along, while the active cell stays at row 2, column 3, and
        // so now stands on C-003.
        deleteProject(*G().DbData, QStringLiteral("A-001"));
        deleteProject(*G().DbData, QStringLiteral("D-004"));
        all();
        QCOMPARE(s->maxRows(), 3);
        QCOMPARE(column(s, 2), (QStringList{"B-002", "C-003"}));
        QCOMPARE(column(s, 1), (QStringList{"0", "1"}));
        QCOMPARE(row(s, 1).mid(8), (QStringList{"B1-5-P1", "100", "0", "2024/03/15"}));
        QCOMPARE(s->activeRow(), 2);
        QCOMPARE(s->activeCol(), 3);
        shown();

        {
            Transaction tx(*G().DbData);
            // long enough to be read in several blocks
            for (int i = 0; i < 2500; ++i)
                project(QStringLiteral("E%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("n"), 2.5, QStringLiteral("20200101"), 0, 3, 0);
            // This one amount lies deep in the long list: 5000 / 2.5 gives a price of 2000 for
            // E2000 alone, so an amount matched to the wrong row would show.
            amount(QStringLiteral("E2000"), 1, QStringLiteral("1"), 5000);
            tx.commit();
        }
        all();
        // B-002 and C-003 plus 2500 new projects plus the blank row make 2503.
        QCOMPARE(s->maxRows(), 2503);
        QCOMPARE(row(s, 2502), (QStringList{"0", "E2499", "n", "東京", "民間", "A", "事務所", "RC造", "B0-3-P0", "2.5", "", "2020/01/01"}));
        QCOMPARE(column(s, 2).mid(2), [] {
            QStringList nos;
            for (int i = 0; i < 2500; ++i)
                nos << QStringLiteral("E%1").arg(i, 4, 10, QLatin1Char('0'));
            return nos;
        }());
        // E0000 is in row 3 after the two older projects, so E2000 is in row 2003. The two mid
        // calls pick column 2, the number, and column 11, the price.
        QCOMPARE(row(s, 2003).mid(1, 1) + row(s, 2003).mid(10, 1), (QStringList{"E2000", "2000"}));
        QCOMPARE(column(s, 1).count(QStringLiteral("1")), 1);
        QVERIFY(s->isChecked(1, 2));
        shown();

        // the fill on opening and 全件表示 show the same rows
        F_物件一覧 again(QStringLiteral("A"));
        for (int r = 1; r <= s->maxRows(); ++r)
            if (r != 2)
                QCOMPARE(row(again.Spread_A, r), row(s, r));
    }

    // Stored numbers as the list shows them: whole ones without a point,
    // others to 15 significant digits.
    void numberTexts_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole double") << QVariant(1000000.0) << "1000000";
        QTest::newRow("whole integer") << QVariant(qlonglong(12)) << "12";
        QTest::newRow("negative whole") << QVariant(-3.0) << "-3";
        QTest::newRow("zero") << QVariant(0.0) << "0";
        // A negative zero equals zero but would print with its sign, so it needs its own case.
        QTest::newRow("negative zero") << QVariant(-0.0) << "0";
        QTest::newRow("15 digits") << QVariant(999999999999999.0) << "999999999999999";
        // With 15 significant digits the general format changes to an exponent once the power of
        // ten reaches 15: 999999999999999 is still written out, one more becomes 1e+15. At the
        // small end the change comes below 0.0001, hence 1e-05 further down.
        QTest::newRow("16 digits") << QVariant(1000000000000000.0) << "1e+15";
        QTest::newRow("big integer") << QVariant(qlonglong(1234567890123456789)) << "1.23456789012346e+18";
        QTest::newRow("fraction") << QVariant(250.5) << "250.5";
        QTest::newRow("ratio") << QVariant(3500000 / 250.5) << "13972.0558882236";
        QTest::newRow("small") << QVariant(0.00001) << "1e-05";
        QTest::newRow("number text") << QVariant(QStringLiteral("42")) << "42";
        QTest::newRow("text") << QVariant(QStringLiteral(" abc ")) << "abc";
        // A typed Null, as a database column gives it. Converted to a number it would read as 0,
        // but the list must show nothing.
        QTest::newRow("Null") << QVariant(QMetaType::fromType<double>()) << "";
    }
    void numberTexts() {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(listNumberText(value), text);
    }

    // The arguments are first column, first row, last column, last row. A block over columns 3 to
    // 5 locks the boxes of its rows 1 and 2. A block inside column 1 over rows 2 and 3 unlocks
    // those, and row 1 stays locked from before.
    void blockSelectionLocksAndUnlocksChecks() {
        TestEnv env;
        fixtureFor(env);
        F_物件一覧 w(QStringLiteral("A"));
        Spread *s = w.Spread_A;
        QVERIFY(!s->isLocked(1, 2));
        w.blockSelected(3, 1, 5, 2);
        QVERIFY(s->isLocked(1, 1) && s->isLocked(1, 2));
        QVERIFY(!s->isLocked(1, 3));
        w.blockSelected(1, 2, 1, 3);
        QVERIFY(!s->isLocked(1, 2));
        QVERIFY(s->isLocked(1, 1));
    }

    void menusFollowRights_data() {
        QTest::addColumn<bool>("bukken");
        QTest::addColumn<bool>("master");
        QTest::newRow("none") << false << false;
        QTest::newRow("物件管理") << true << false;
        QTest::newRow("both") << true << true;
    }
    // The two rights are given to the user before the window is built, and the menus are read
    // straight after, so the constructor alone has to set them.
    void menusFollowRights() {
        QFETCH(bool, bukken);
        QFETCH(bool, master);
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"), bukken, master);
        F_物件一覧 w(QStringLiteral("A"));
        QCOMPARE(w.menu(QStringLiteral("mnu_KANRI"))->isEnabled(), bukken);
        QCOMPARE(w.menu(QStringLiteral("master"))->isEnabled(), master);
        // the imports need no right
        for (const char *name : {"OutIn_R_2", "OutIn_R_3", "OutIn_u_2", "OutIn_f_2", "OutIn_f_3", "OutIn_C_2", "In_Veridan_Txt"})
            QVERIFY2(w.action(QString::fromUtf8(name))->isEnabled(), name);
        QVERIFY(w.action(QStringLiteral("Hikaku_hyo_1"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("ALL"))->isEnabled());
    }

    // A right click on the list pops the 物件管理 items up for every user;
    // a user without the right who picks one is told so.
    void rightClickMenu_data() {
        QTest::addColumn<bool>("bukken");
        QTest::newRow("without the right") << false;
        QTest::newRow("with the right") << true;
    }
    void rightClickMenu() {
        QFETCH(bool, bukken);
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"), bukken, false);
        fixture();
        F_物件一覧 w(QStringLiteral("A"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Spread *s = w.Spread_A;
        QCOMPARE(w.menu(QStringLiteral("mnu_KANRI"))->isEnabled(), bukken);
        // The dialog that the copy command opens for a user with the right is dismissed at once,
        // so that branch ends with no message.
        Modal::setHandler([](QDialog &d) { d.reject(); });
        QTest::mouseClick(s->viewport(), Qt::RightButton, {}, s->visualRect(s->model()->index(0, 2)).center());
        // The click returns while the menu is still up, so the menu must be shown without
        // blocking; otherwise the test could not go on to pick an item.
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(popup);
        QAction *copy = w.action(QStringLiteral("mnu_bc"));
        QVERIFY(popup->actions().contains(copy));
        // The menu bar's 物件管理 menu is disabled without the right, but the action itself stays
        // enabled. The check for the right therefore has to sit in the command, where it gives the
        // message expected below.
        QVERIFY(copy->isEnabled());
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(copy).center());
        QVERIFY(!popup->isVisible());
        if (bukken)
            QCOMPARE(env.texts(), QStringList{});
        else
            QCOMPARE(env.texts(), QStringList{"物件管理の権限がありません"});
        // This test takes no login lock, so zero means that the command left no lock of its own,
        // whether it was refused or dismissed.
        QCOMPARE(lockCount(), 0);
        w.close();
    }

    void closingReleasesTheLoginLock() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        takeLoginLock(QStringLiteral("A"));
        Set_Haita(10, QStringLiteral("0"), QString());
        auto *w = new F_物件一覧(QStringLiteral("A"));
        w->show();
        w->action(QStringLiteral("menuEnd"))->trigger();
        QVERIFY(!w->isVisible());
        // The condition counts login rows only; lock rows of another kind would not show in this
        // check.
        QCOMPARE(lockCount(QStringLiteral(R"("参照ファイル名" = 'ﾛｸﾞｲﾝ')")), 0);
        delete w;
    }

    // A logout or shutdown (SIGTERM, SIGHUP) closes as 終了 does: no lock
    // row is left, also when a record sheet was open under its project lock.
    void terminationSignalReleasesLocks_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QStringList>("buttons");   // pressed in turn, each in the window then on top
        QTest::newRow("SIGTERM on the list") << int(SIGTERM) << QStringList();
        QTest::newRow("SIGHUP on the list") << int(SIGHUP) << QStringList();
        QTest::newRow("SIGTERM with the overview open") << int(SIGTERM) << QStringList{QStringLiteral("Command3")};
        // the amount sheet left for the finishing sheet, whose own window is up
        QTest::newRow("SIGTERM over a sheet that was left")
            << int(SIGTERM)
            << QStringList{QStringLiteral("Command10"), QStringLiteral("Command2"), QStringLiteral("Command3")};
    }
    // Signals go to the test's own process. With buttons given, the windows are opened one over
    // the other first and the signal is sent from inside the innermost event loop, so every level
    // has to unwind before the first click returns.
    void terminationSignalReleasesLocks() {
        QFETCH(int, signal);
        QFETCH(QStringList, buttons);
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        QVERIFY(takeLoginLock(QStringLiteral("A")));
        fixture();
        // Must come before any kill: without a handler in place the default action of both signals
        // ends the test process.
        quitOnTerminationSignals();
        auto *w = new F_物件一覧(QStringLiteral("A"));
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto locks = [] { return lockCount(); };
        if (!buttons.isEmpty()) {
            // each window runs modally until the signal ends them all
            QStringList opened;
            // Step i acts in the window on top: it presses button i, or sends the signal when none
            // is left. With three buttons the list gets the first, next(1) and next(2) press the
            // others, and next(3) signals. Each of these notes one window, so opened ends as long
            // as buttons.
            std::function<void(int)> next = [&](int i) {
                QWidget *top = QApplication::activeModalWidget();
                if (i < buttons.size()) {
                    auto *b = top ? top->findChild<QPushButton *>(buttons[i]) : nullptr;
                    if (!b)
                        return;   // nothing signalled: the safety below ends the test
                    opened << top->objectName();
                    // The watcher for the following window is set up before the click, because the
                    // click does not return while that window is open. i is copied, the rest is
                    // taken by reference and lives until the outermost click returns.
                    whenAnotherModalIsUp(top, [&, i] { next(i + 1); });
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
                opened << (top ? top->objectName() : QString());
                ::kill(::getpid(), signal);
            };
            // a display that never ends, or one shown again without end, fails
            // the test instead of hanging it
            std::atomic<bool> over{false};
            // A separate thread is needed because the main thread sits in the nested event loops.
            // It looks at the flag every 100 ms up to 300 times, about 30 seconds, then aborts the
            // process through qFatal.
            std::thread safety([&over] {
                for (int i = 0; i < 300 && !over; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (!over)
                    qFatal("the windows did not close after the signal");
            });
            whenAnotherModalIsUp(nullptr, [&] { next(1); });
            QTest::mouseClick(w->button(buttons[0]), Qt::LeftButton);
            // Reached only when all windows have closed. The flag ends the thread within one
            // sleep, and the join is required, since destroying a std::thread that is still
            // joinable terminates the program.
            over = true;
            safety.join();
            QCOMPARE(opened.size(), buttons.size());
        } else {
            ::kill(::getpid(), signal);
        }
        // The signal is acted on from the event loop, not inside kill, so the check has to spin
        // the loop until the window is gone. Only then does a count of zero cover the login lock
        // as well.
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(locks(), 0);
        delete w;
    }

    // A record sheet asks for no close box; the one a window manager shows
    // all the same leaves as 戻る does: saved, unloaded, the lock released.
    void sheetCloseBoxRunsBack() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        QVERIFY(takeLoginLock(QStringLiteral("A")));
        fixture();
        F_物件一覧 w(QStringLiteral("A"));
        QVERIFY(activate(w));
        auto locks = [] { return lockCount(); };
        int heldWhileShown = 0;
        bool unloaded = false;
        Modal::setHandler([&](QDialog &d) {
            // Counted while the sheet is up: the login lock and the lock on its project make two.
            heldWhileShown = locks();
            QCloseEvent close;   // what the window manager's close box delivers
            // The flag marks the event as coming from the window system, which tells a close box
            // from a close() in code. It is passed on through notify because sendEvent would clear
            // the flag again.
            QSpontaneKeyEvent::setSpontaneous(&close);
            qApp->notify(&d, &close);
            unloaded = !RecordSheets::loaded(QStringLiteral("F_工事概要"));
        });
        QTest::mouseClick(w.button(QStringLiteral("Command3")), Qt::LeftButton);
        // The handler refers to locals of this test, so it is taken out once the sheet is done.
        Modal::setHandler({});
        QCOMPARE(heldWhileShown, 2);
        QVERIFY(unloaded);
        QCOMPARE(locks(), 1);   // the login lock alone
        QCOMPARE(env.texts(), QStringList());
    }

    // One handler serves two nested dialogs. Triggering Login_user opens the user list, and
    // editing the own row from there opens the password dialog, which enters the handler again and
    // takes its other branch. The object name decides which cast is right.
    void userWindowRights() {
        TestEnv env;
        env.connect();
        addUser(QStringLiteral("M"), QStringLiteral("pm"), true, true);
        addUser(QStringLiteral("U"), QStringLiteral("pu"), true, false);
        takeLoginLock(QStringLiteral("U"));
        G().LoginUser = QStringLiteral("U");
        F_物件一覧 w(QStringLiteral("U"));
        // a user without ﾏｽﾀｰ管理 may not add users but may change their own password
        QStringList script;
        Modal::setHandler([&](QDialog &d) {
            if (d.objectName() == QStringLiteral("F_ログインマスタ")) {
                auto *lm = static_cast<F_ログインマスタ *>(&d);
                // Users are listed by name, so M is in row 1 and U in row 2. Column 3 carries the
                // mark for ﾏｽﾀｰ管理, which only M has.
                QCOMPARE(lm->Mst_spread->text(1, 1), QStringLiteral("M"));
                QCOMPARE(lm->Mst_spread->text(3, 1), QStringLiteral("○"));
                QCOMPARE(lm->Mst_spread->text(3, 2), QString());
                lm->CmdAdd->click();
                lm->Mst_spread->setActiveCell(1, 1);
                lm->CmdEdit->click();                      // somebody else's row
                lm->Mst_spread->setActiveCell(1, 2);
                lm->CmdEdit->click();                      // own row
                lm->CmdEnd->click();
            } else {
                auto *p = static_cast<F_パスワード設定 *>(&d);
                QVERIFY(!p->ChkKengen2->isEnabled());
                p->imtPwdOld->setText(QStringLiteral("pu"));
                p->imtPwd1->setText(QStringLiteral("new"));
                p->imtPwd2->setText(QStringLiteral("new"));
                p->CmdOK->click();
            }
        });
        w.action(QStringLiteral("Login_user"))->trigger();
        // The messages follow the clicks: adding is refused, editing M is refused, and the change
        // of the own password is stored.
        QCOMPARE(env.texts(), (QStringList{"ﾏｽﾀｰ管理の権限がありません", "ﾏｽﾀｰ管理の権限がありません", "登録しました。"}));
        QVERIFY(checkPassword(QStringLiteral("U"), QStringLiteral("new")));
        QVERIFY(!holdsRight(QStringLiteral("U"), 1));
        // lock 12 was released when the window closed
        QCOMPARE(lockCount(QStringLiteral(R"("参照ファイル名" = '外部入出力')")), 0);
    }

    // A new name that equals a user's once trimmed is refused as a duplicate,
    // before the database would refuse it.
    void duplicateNameWithBlanks_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("leading") << " M";
        QTest::newRow("trailing") << "M ";
        QTest::newRow("both") << "  M  ";
    }
    // The typed name passes through the same dialog a user would fill in, and the refusal must
    // leave that dialog open so the name can be corrected.
    void duplicateNameWithBlanks() {
        QFETCH(QString, typed);
        TestEnv env;
        env.connect();
        addUser(QStringLiteral("M"), QStringLiteral("pm"), true, true);
        G().LoginUser = QStringLiteral("M");
        F_ログインマスタ lm;
        bool stayed = false;
        Modal::setHandler([&](QDialog &d) {
            auto *p = static_cast<F_パスワード設定 *>(&d);
            p->imtUser->setText(typed);
            p->imtPwd1->setText(QStringLiteral("x"));
            p->imtPwd2->setText(QStringLiteral("x"));
            p->CmdOK->click();
            // Read before CmdCancel, which closes the dialog in any case and would hide whether
            // the refusal had kept it open.
            stayed = p->isVisible();
            p->CmdCancel->click();
        });
        lm.CmdAdd->click();
        QVERIFY(stayed);
        QCOMPARE(env.texts(), QStringList{"LOGINが重複しています。"});
        QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Critical);
        QCOMPARE(userNames(), QStringList{"M"});
        // The password typed for the refused user was x; M must still have pm, so the refusal
        // overwrote nothing.
        QVERIFY(checkPassword(QStringLiteral("M"), QStringLiteral("pm")));
    }

    // The rule under test is that one user with ﾏｽﾀｰ管理 remains. It is checked in turn: taking the
    // right from M works while X has it, taking it from X then fails, and deleting M is allowed
    // because M no longer counts.
    void lastMasterHolderStays() {
        TestEnv env;
        env.connect();
        addUser(QStringLiteral("M"), QStringLiteral("pm"), true, true);
        addUser(QStringLiteral("X"), QStringLiteral("px"), true, false);
        G().LoginUser = QStringLiteral("X");
        // X was added without the second right and gets it here directly in the table, before the
        // user window is built, so that both users hold it at the start.
        G().DbMaster->exec(R"(UPDATE "ﾛｸﾞｲﾝﾏｽﾀ" SET "権限２" = ? WHERE "ユーザー名" = 'X')", {rightsText(true, true)});
        G().LoginUser = QStringLiteral("X");
        F_ログインマスタ lm;
        // X (master) takes M's right away, then tries to take their own: refused as the last holder
        Modal::setHandler([&](QDialog &d) {
            // The same answer serves both edits. The password fields stay empty, which must mean
            // that the old password is kept, as checked for M below.
            auto *p = static_cast<F_パスワード設定 *>(&d);
            p->ChkKengen2->setChecked(false);
            p->CmdOK->click();
        });
        lm.Mst_spread->setActiveCell(1, 1);
        QCOMPARE(lm.Mst_spread->text(1, 1), QStringLiteral("M"));
        lm.CmdEdit->click();
        QVERIFY(!holdsRight(QStringLiteral("M"), 1));
        QVERIFY(checkPassword(QStringLiteral("M"), QStringLiteral("pm")));   // password kept
        lm.Mst_spread->setActiveCell(1, 2);
        lm.CmdEdit->click();
        QVERIFY(holdsRight(QStringLiteral("X"), 1));
        QCOMPARE(env.lastText(), QStringLiteral("ﾏｽﾀｰ管理の権限を持つﾕｰｻﾞｰが他にいないため、権限を外せません。"));
        // deleting: own row refused, then the only other master-holder check
        lm.CmdDel->click();
        QCOMPARE(env.lastText(), QStringLiteral("現在 「X」 でログインしているため削除できません。"));
        lm.Mst_spread->setActiveCell(1, 1);
        lm.CmdDel->click();
        QCOMPARE(env.lastText(), QStringLiteral("ユーザー名： ｢M」を削除してよろしいですか？"));
        QVERIFY(!userExists(QStringLiteral("M")));
        // Deleting M refills the list, and X moves up from row 2 to row 1.
        QCOMPARE(lm.Mst_spread->text(1, 1), QStringLiteral("X"));
    }

    // No server at start: an empty list, and commands report instead of crashing.
    void noServer() {
        TestEnv env;
        // Set before the window is built, as its constructor tries the connection. Port 1 on the
        // local machine normally has no listener, so the attempt fails quickly instead of waiting
        // for a timeout.
        Settings::set(AppKey, QStringLiteral("Server Name"), QStringLiteral("Select Server"), QStringLiteral("127.0.0.1:1"));
        F_物件一覧 w(QStringLiteral("A"));
        QCOMPARE(env.texts(), QStringList{MsgBox::NoServer});
        QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Critical);
        QCOMPARE(w.Spread_A->dataRowCount(), 0);
        // The login name is taken over even though no connection was made.
        QCOMPARE(G().LoginUser, QStringLiteral("A"));
        w.button(QStringLiteral("Command11"))->click();
        w.action(QStringLiteral("Login_user"))->trigger();
        // One box from opening the window and one from each of the two commands.
        QCOMPARE(env.boxes.size(), 3);
        QVERIFY(env.lastText().contains(MsgBox::NoServer));
        // the source named, as a statement's failure names it
        QVERIFY2(env.lastText().startsWith(QStringLiteral("エラー番号 -2147467259 PostgreSQL でエラーが発生しました。")),
                 qPrintable(env.lastText()));
        // every other wired command: at worst one more error box each
        Modal::setHandler([](QDialog &d) { d.reject(); });
        const char *const commands[] = {"menuNew", "menuOpen", "mnu_bc", "mnu_bd", "mnu_bm", "menuKojiMNT", "menuKojiMNT2",
                                        "Kensetuti", "KOJI_KINGAKU", "KOJI_GAIYO_MNT", "Print", "Haita_Clear", "Version"};
        // Names without an action in this window are passed over. The loop is there to show that a
        // command triggered without a connection returns to its caller.
        for (const char *c : commands)
            if (QAction *a = w.action(QString::fromUtf8(c)))
                a->trigger();
        QVERIFY(env.boxes.size() >= 3);
        w.close();
    }

    // The era changes between 30 April and 1 May 2019, so both days are tested. The years come out
    // as 2019 - 1988 = 31 for 平成, 2019 - 2018 = 1 for 令和 and 1988 - 1925 = 63 for 昭和, with year,
    // month and day padded to two digits.
    void eraDate_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("reiwa") << QDate(2026, 12, 17) << "令和08年12月17日";
        QTest::newRow("reiwa first day") << QDate(2019, 5, 1) << "令和01年05月01日";
        QTest::newRow("heisei last day") << QDate(2019, 4, 30) << "平成31年04月30日";
        QTest::newRow("showa") << QDate(1988, 1, 1) << "昭和63年01月01日";
    }
    void eraDate() {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(eraDateText(date), text);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstMainList)
#include "tst_mainlist.moc"
