#include "TestSupport.h"
#include "compare/F_比較表.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/Modal.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"
#include "core/RecordSheets.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QtTest>
#include <memory>

namespace {
void project(const QString &no, const QString &name, double area) {
    Schema::insert(*G().DbData, u("工事概要"), {{u("工事ＮＯ"), no}, {u("データ区分"), u("0")}, {u("工事名称"), name},
                                                {u("法廷延床面積"), area}});
}
std::unique_ptr<F_物件一覧> mainWindow(TestEnv &env) {
    env.connect();
    env.addUser(u("A"), u("pw"));
    takeLoginLock(u("A"));
    for (int i = 1; i <= 4; ++i)
        project(QStringLiteral("P%1").arg(i), QStringLiteral("物件%1").arg(i), 100 * i);
    auto w = std::make_unique<F_物件一覧>(u("A"));
    w->show();
    w->Data_Display();
    return w;
}
// Projects Q05 … Qn beside the four of the main window.
void moreProjects(F_物件一覧 &main, int n) {
    for (int i = 5; i <= n; ++i)
        project(QStringLiteral("Q%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("物件%1").arg(i), 100 * i);
    main.Data_Display();
}
// The comparison of `kind` opened from a main list of n projects, active,
// its first sheet focused.
F_比較表 *openComparison(F_物件一覧 &main, int kind, int n) {
    moreProjects(main, n);
    for (int i = 1; kind == 3 && i <= 6; ++i)
        Schema::insert(*G().DbMaster, u("工事金額名称ﾏｽﾀ"), {{u("番号"), i}, {u("合計区分"), 1}, {u("親ID"), 0},
                                                              {u("名称"), QStringLiteral("科目%1").arg(i)}, {u("ID"), i}});
    auto *b = main.findChild<QPushButton *>(QString::fromUtf8(kind == 1 ? "Command4" : kind == 2 ? "Command6" : "Command5"));
    QTest::mouseClick(b, Qt::LeftButton);
    F_比較表 *w = F_比較表::current(kind);
    if (!w)
        return nullptr;
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowExposed(w))
        return nullptr;
    w->sheetA()->setFocus();
    return w;
}
// Projects with figures far beyond the layout's widths: a wide area, RC
// quantities that make long ratios, amounts in the tens of millions.
void bigFigures(F_物件一覧 &main) {
    for (int i = 1; i <= 3; ++i) {
        const QString no = QStringLiteral("B%1").arg(i);
        Schema::insert(*G().DbData, u("工事概要"), {{u("工事ＮＯ"), no}, {u("データ区分"), u("0")}, {u("工事名称"), u("大型物件")},
                                                    {u("階数Ｕ"), 3}, {u("階数Ｏ"), 52}, {u("階数ＰＨ"), 2},
                                                    {u("建築面積"), 98765.43}, {u("法廷延床面積"), 158500.25 * i},
                                                    {u("延容積"), 612345.67}, {u("基礎延床面積"), 1}, {u("地下延床面積"), 1},
                                                    {u("地上延床面積"), 1}});
        int n = 0;
        for (int cls = 1; cls <= 3; ++cls)
            for (int material = 1; material <= 3; ++material)
                Schema::insert(*G().DbData, u("RC階部位材料別"),
                               {{u("工事ＮＯ"), no}, {u("部材コード"), material}, {u("NO"), ++n}, {u("階区分コード"), cls},
                                {u("階コード"), 1}, {u("部位コード"), 1}, {u("数量"), material == 1 ? 0.01 : 158500.0 * i}});
        for (int id = 1; id <= 3; ++id)
            Schema::insert(*G().DbData, u("見積金額"), {{u("工事ＮＯ"), no}, {u("データ区分"), u("0")}, {u("ＮＯ１"), id},
                                                        {u("ID"), id}, {u("単価"), 12345678.0 * id * i}, {u("見積金額"), 1}});
    }
    for (int id = 1; id <= 3; ++id)
        Schema::insert(*G().DbMaster, u("工事金額名称ﾏｽﾀ"), {{u("番号"), id}, {u("合計区分"), 1}, {u("親ID"), 0},
                                                              {u("名称"), QStringLiteral("科目%1").arg(id)}, {u("ID"), id}});
    main.Data_Display();
}
// The text of a cell as the view paints it: cut with "…" when its column
// is too narrow.
QString painted(QTableView *v, int row, int col) {
    const QModelIndex i = v->model()->index(row, col);
    QFont f = v->font();
    f.setBold(i.data(Qt::FontRole).value<QFont>().bold());
    const int margin = v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
    const int width = v->columnWidth(col) - (v->showGrid() ? 1 : 0) - 2 * margin;
    return QFontMetrics(f).elidedText(i.data().toString(), Qt::ElideRight, width);
}
// Where a column of a view starts, in the window's coordinates.
int columnX(QWidget *w, QTableView *v, int col) {
    return v->viewport()->mapTo(w, QPoint(v->columnViewportPosition(col), 0)).x();
}
// Whether the cell (0-based) stands inside the view's viewport.
bool inView(QTableView *v, int row, int col) {
    const QRect r = v->visualRect(v->model()->index(row, col));
    return r.isValid() && v->viewport()->rect().contains(r.center());
}
// The entries of every menu that shows meanwhile; each is closed at once.
class MenuWatch : public QObject {
public:
    MenuWatch() { qApp->installEventFilter(this); }
    QStringList seen;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (auto *m = qobject_cast<QMenu *>(o); m && e->type() == QEvent::Show) {
            for (QAction *a : m->actions())
                seen << a->text();
            QTimer::singleShot(0, m, &QMenu::close);
        }
        return false;
    }
};
void click(QWidget *window, const char *name) {
    auto *b = window->findChild<QPushButton *>(QString::fromUtf8(name));
    QVERIFY2(b && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}
}  // namespace

class TestCompareWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { RecordSheets::unloadAll(); }

    // The structure comparison from the main list; a ticked project is left
    // out; 戻る keeps the active project for the next comparison.
    void openMoveAndComeBack() {
        TestEnv env;
        auto main = mainWindow(env);
        main->Spread_A->setText(1, 2, u("1"));   // 除外 P2
        click(main.get(), "Command6");
        F_比較表 *w = F_比較表::current(2);
        QVERIFY(w && w->isVisible());
        QVERIFY(!main->isVisible());
        QCOMPARE(G().Search_Flag, std::uint8_t(1));
        Spread *s = w->sheetA();
        QCOMPARE(s->text(2, 2), u("平   均"));
        QCOMPARE(s->text(3, 1), u("P1"));
        QCOMPARE(s->text(4, 1), u("P3"));
        QCOMPARE(s->text(2, 3), u("3件"));
        QCOMPARE(s->activeCol(), 3);
        QApplication::setActiveWindow(w);
        s->setFocus();
        QTest::keyClick(s, Qt::Key_Right);
        QTest::keyClick(s, Qt::Key_Right);
        QCOMPARE(s->activeCol(), 5);
        click(w, "Command1");
        QCOMPARE(vText(G().Last_KojiNO), u("P4"));
        QVERIFY(main->isVisible());
        QTRY_VERIFY(!F_比較表::current(2));

        click(main.get(), "Command5");
        F_比較表 *k = F_比較表::current(3);
        QVERIFY(k);
        QCOMPARE(k->sheetA()->activeCol(), 5);
        QCOMPARE(k->sheetA()->text(5, 1), u("P4"));
        click(k, "Command1");
        QTRY_VERIFY(!F_比較表::current(3));
    }

    // A project's sheet from a comparison takes the project lock as from the
    // main list: held by another session, the sheet does not open.
    void recordSheetTakesTheLock() {
        TestEnv env;
        auto main = mainWindow(env);
        click(main.get(), "Command4");
        F_比較表 *w = F_比較表::current(1);
        QVERIFY(w);
        QCOMPARE(w->sheetA()->activeRow(), 5);
        auto other = Db::open(u("(local)"), QString::fromUtf8(Db::DataName), QString());
        QCOMPARE(int(requestLock(*other, u("B"), Haita::Mitumori, u("P1"), QString()).result), 0);
        int shown = 0;
        Modal::setHandler([&](QDialog &) { ++shown; });
        click(w, "Command3");
        Modal::setHandler({});
        QCOMPARE(shown, 0);
        QCOMPARE(env.lastText(), u("P1は他者がﾒﾝﾃﾅﾝｽ中です"));
        QVERIFY(w->isVisible());
        // the average row opens nothing
        QApplication::setActiveWindow(w);
        w->sheetA()->setFocus();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(w->sheetA(), Qt::Key_Down);
        QCOMPARE(w->sheetA()->text(1, w->sheetA()->activeRow()), u(" "));
        const int boxes = int(env.boxes.size());
        click(w, "Command3");
        QCOMPARE(int(env.boxes.size()), boxes);
        QCOMPARE(shown, 0);
        w->close();
    }

    // A sheet opened from a comparison returns to it: its 戻る shows the
    // comparison again (hidden meanwhile), not the main list.
    void sheetReturnsToItsComparison_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("openFrom");
        QTest::addColumn<QByteArray>("boring");   // its ﾎﾞｰﾘﾝｸﾞ button
        QTest::newRow("RC") << 1 << int(OpenFrom::RcComparison) << QByteArray("Command2");
        QTest::newRow("structure") << 2 << int(OpenFrom::StructureComparison) << QByteArray("Command3");
        QTest::newRow("amounts") << 3 << int(OpenFrom::AmountComparison) << QByteArray("Command3");
    }
    void sheetReturnsToItsComparison() {
        QFETCH(int, kind);
        QFETCH(int, openFrom);
        QFETCH(QByteArray, boring);
        TestEnv env;
        auto main = mainWindow(env);
        F_比較表 *w = openComparison(*main, kind, 4);
        QVERIFY(w);
        QVERIFY(!main->isVisible());
        QStringList shown;
        Modal::setHandler([&](QDialog &d) {
            shown << d.objectName();
            QCOMPARE(int(G().Open_From), openFrom);
            w->hide();
            auto *back = d.findChild<QAction *>(u("menu_back"));
            QVERIFY(back);
            back->trigger();
        });
        click(w, boring.constData());
        Modal::setHandler({});
        QCOMPARE(shown, QStringList{u("F_Gaiyo_Bowling")});
        QVERIFY(!RecordSheets::loaded(u("F_Gaiyo_Bowling")));
        QVERIFY(w->isVisible());
        QVERIFY(!main->isVisible());
        w->close();
    }

    // The RC sheet: its four heading rows stay above the projects as they
    // scroll; Enter walks down to the average row, Shift+Enter up to the
    // first project.
    void rcHeadingsAndEnterWalk() {
        TestEnv env;
        auto main = mainWindow(env);
        F_比較表 *w = openComparison(*main, 1, 40);
        QVERIFY(w);
        QVERIFY(w->findChild<QStatusBar *>(QStringLiteral("StatusBar")));
        Spread *s = w->sheetA();
        QCOMPARE(s->activeRow(), 5);
        QTest::keyClick(s, Qt::Key_Return);
        QCOMPARE(s->activeRow(), 6);
        QTest::keyClick(s, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(s, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(s->activeRow(), 5);
        QTest::keyClick(s, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(s->activeRow(), 45);
        QCOMPARE(s->text(2, 45), u("平   均"));
        QTest::keyClick(s, Qt::Key_Return);
        QCOMPARE(s->activeRow(), 45);
        QVERIFY(s->verticalScrollBar()->value() > 0);
        QVERIFY(!inView(s, 4, 0));   // the first project scrolled away
        auto *top = w->findChild<QTableView *>(QStringLiteral("Spread_A_Top"));
        QVERIFY(top && top->isVisible());
        QVERIFY(inView(top, 2, 0));
        QCOMPARE(top->model()->index(2, 0).data().toString(), u("工事NO"));
        QVERIFY(top->mapTo(w, QPoint(0, top->height())).y() <= s->mapTo(w, QPoint(0, 0)).y());
        // a heading wider than its cell runs on into the empty cells beside it
        QCOMPARE(top->model()->index(1, 6).data().toString(), u("延床面積比"));
        QVERIFY(top->columnSpan(1, 6) > 1);
        QVERIFY(top->visualRect(top->model()->index(1, 6)).width() >= top->fontMetrics().horizontalAdvance(u("延床面積比")));
        // the heading rows are no cells of the walk
        QTest::keyClick(s, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(s->activeRow(), 5);
        QTest::keyClick(s, Qt::Key_Up);
        QCOMPARE(s->activeRow(), 5);
        w->close();
    }

    // The structure sheet: the captions' column stays at the left while
    // the projects scroll, row beside row.
    void structureCaptionsStay() {
        TestEnv env;
        auto main = mainWindow(env);
        F_比較表 *w = openComparison(*main, 2, 30);
        QVERIFY(w);
        Spread *s = w->sheetA();
        QTest::keyClick(s, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(s->activeCol(), 32);
        QVERIFY(s->horizontalScrollBar()->value() > 0);
        QVERIFY(!inView(s, 0, 2));
        auto *left = w->findChild<QTableView *>(QStringLiteral("Spread_A_Left"));
        QVERIFY(left && left->isVisible());
        for (int row : {0, 12, 31})
            if (inView(s, row, 31)) {
                QVERIFY(inView(left, row, 0));
                QCOMPARE(left->mapTo(w, left->visualRect(left->model()->index(row, 0)).topLeft()).y(),
                         s->mapTo(w, s->visualRect(s->model()->index(row, 31)).topLeft()).y());
            }
        QCOMPARE(left->model()->index(12, 0).data().toString(), u("全体　　ｺﾝｸﾘｰﾄ/延床"));
        // the captions' column is no cell of the walk
        QTest::keyClick(s, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(s->activeCol(), 2);
        QTest::keyClick(s, Qt::Key_Left);
        QCOMPARE(s->activeCol(), 2);
        w->close();
    }

    // The amount sheets scroll in column pairs: a project's header column
    // and its 単価/% pair stand at the left edge together.
    void amountPairsScrollTogether() {
        TestEnv env;
        auto main = mainWindow(env);
        F_比較表 *w = openComparison(*main, 3, 30);
        QVERIFY(w);
        Spread *a = w->sheetA(), *b = w->sheetB();
        auto *bTop = w->findChild<QTableView *>(QStringLiteral("Spread_B_Top"));
        QVERIFY(bTop && w->findChild<QTableView *>(QStringLiteral("Spread_B_Left")));
        // the captions stand beside their rows in both sheets
        for (const char *name : {"Spread_A_Left", "Spread_B_Left"}) {
            auto *left = w->findChild<QTableView *>(QString::fromLatin1(name));
            Spread *s = name[7] == 'A' ? a : b;
            const int row = s == a ? 0 : 2;
            QCOMPARE(left->mapTo(w, left->visualRect(left->model()->index(row, 0)).topLeft()).y(),
                     s->mapTo(w, s->visualRect(s->model()->index(row, 1)).topLeft()).y());
        }
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, b->visualRect(b->model()->index(3, 1)).center());
        QCOMPARE(b->activeCol(), 2);
        auto leftEdge = [](QTableView *v) { return v->columnAt(0) + 1; };
        // right until the sheet scrolls
        for (int i = 0; i < 80 && b->horizontalScrollBar()->value() == 0; ++i)
            QTest::keyClick(b, Qt::Key_Right);
        QVERIFY(b->horizontalScrollBar()->value() > 0);
        QCOMPARE(leftEdge(b) % 2, 0);
        QCOMPARE(leftEdge(a), leftEdge(b) / 2 + 1);
        QCOMPARE(leftEdge(bTop), leftEdge(b));
        // and back left until it scrolls back by a pair
        const int from = leftEdge(b);
        for (int i = 0; i < 80 && leftEdge(b) == from; ++i)
            QTest::keyClick(b, Qt::Key_Left);
        QCOMPARE(leftEdge(b), from - 2);
        QCOMPARE(leftEdge(a), leftEdge(b) / 2 + 1);
        // along the header sheet the pairs follow
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Home);
        QCOMPARE(leftEdge(a), 2);
        QCOMPARE(leftEdge(b), 2);
        for (int i = 0; i < 40 && leftEdge(a) == 2; ++i)
            QTest::keyClick(a, Qt::Key_Right);
        QVERIFY(leftEdge(a) > 2);
        QCOMPARE(leftEdge(b), 2 * (leftEdge(a) - 1));
        QVERIFY(inView(b, 2, 2 * a->activeCol() - 3));
        // to the last project: its pair comes into view
        QTest::keyClick(a, Qt::Key_End);
        QVERIFY(inView(b, 2, 2 * a->activeCol() - 3) && inView(b, 2, 2 * a->activeCol() - 2));
        // at the right end, from either sheet, each header over its own pair
        auto overTheirPairs = [&] {
            QStringList off;
            for (int c = 1; c < a->maxCols(); ++c)
                if (inView(a, 0, c) && columnX(w, a, c) != columnX(w, b, 2 * c - 1))
                    off << QStringLiteral("%1: %2 against %3").arg(c).arg(columnX(w, a, c)).arg(columnX(w, b, 2 * c - 1));
            return off.join(u("; "));
        };
        QCOMPARE(overTheirPairs(), QString());
        b->setFocus();
        QTest::keyClick(b, Qt::Key_End);
        QCOMPARE(b->horizontalScrollBar()->value(), b->horizontalScrollBar()->maximum());
        QCOMPARE(overTheirPairs(), QString());
        w->close();
    }

    // Each comparison on a 1366x768 screen: no figure is cut, the average's
    // labels are bold; the amount comparison's header columns stand over
    // their own 単価/% pairs; the structure comparison shows its 32 rows
    // without scrolling, its average column set apart by blue rules.
    void layoutAtScreenSize_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("RC") << 1;
        QTest::newRow("structure") << 2;
        QTest::newRow("amounts") << 3;
    }
    void layoutAtScreenSize() {
        QFETCH(int, kind);
        TestEnv env;
        auto main = mainWindow(env);
        bigFigures(*main);
        click(main.get(), kind == 1 ? "Command4" : kind == 2 ? "Command6" : "Command5");
        F_比較表 *w = F_比較表::current(kind);
        QVERIFY(w);
        // the space a maximised window has under openbox's title bar
        w->setGeometry(0, 22, 1366, 746);
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        Spread *a = w->sheetA(), *b = w->sheetB();
        QStringList cut;
        // a cell kept in view stands in one of the sheet's panes
        auto check = [&](Spread *s, int row, int col) {
            QTableView *v = nullptr;
            for (const char *pane : {"", "_Left", "_Top", "_Corner"}) {
                auto *p = w->findChild<QTableView *>(s->objectName() + QString::fromLatin1(pane));
                if (!v && p && !p->isColumnHidden(col) && !p->isRowHidden(row))
                    v = p;
            }
            QVERIFY(v);
            const QString t = v->model()->index(row, col).data().toString();
            if (!t.isEmpty() && painted(v, row, col) != t)
                cut << QStringLiteral("%1 (%2, %3) %4").arg(v->objectName()).arg(col + 1).arg(row + 1).arg(t);
        };
        if (kind == 1) {
            for (int r = 4; r < a->maxRows(); ++r)
                for (int c = 0; c < 20; ++c)
                    if (c != 1 || r == a->maxRows() - 1)
                        check(a, r, c);
        } else {
            for (int c = 0; c < a->maxCols(); ++c)
                for (int r = 0; r < (kind == 2 ? 32 : 8); ++r)
                    if (c == 0 || r == 0 || r >= 5 || c == 1)
                        check(a, r, c);
        }
        for (int c = 0; b && c < b->maxCols(); ++c)
            for (int r = 0; r < b->maxRows(); ++r)
                check(b, r, c);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u("; "))));

        // 平   均 and 7件 (the main list's four and three more), bold
        const int last = a->maxRows() - 1;
        const QModelIndex name = kind == 1 ? a->model()->index(last, 1) : a->model()->index(1, 1);
        const QModelIndex count = kind == 1 ? a->model()->index(last, 2) : a->model()->index(2, 1);
        QCOMPARE(name.data().toString(), u("平   均"));
        QCOMPARE(count.data().toString(), u("7件"));
        QVERIFY(name.data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(count.data(Qt::FontRole).value<QFont>().bold());

        if (kind == 3) {
            // each header column starts where its pair starts and is as wide
            for (int c = 1; c < a->maxCols(); ++c) {
                QCOMPARE(columnX(w, a, c), columnX(w, b, 2 * c - 1));
                QCOMPARE(a->columnWidth(c), b->columnWidth(2 * c - 1) + b->columnWidth(2 * c));
            }
            auto *aLeft = w->findChild<QTableView *>(QStringLiteral("Spread_A_Left"));
            auto *bLeft = w->findChild<QTableView *>(QStringLiteral("Spread_B_Left"));
            QCOMPARE(aLeft->width(), bLeft->width());
        }
        if (kind == 2) {
            auto *left = w->findChild<QTableView *>(QStringLiteral("Spread_A_Left"));
            QCOMPARE(a->verticalScrollBar()->maximum(), 0);
            QVERIFY(inView(a, 31, 1));
            QVERIFY(inView(left, 31, 0));
            QCOMPARE(left->model()->index(31, 0).data().toString(), u("　　　　　鉄筋/ｺﾝｸﾘｰﾄ"));
            // the average's key cell in its own cyan; blue rules right of the
            // average column and under its empty row 12
            QCOMPARE(a->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(192, 255, 255));
            const QImage shot = a->viewport()->grab().toImage();
            const int right = a->columnViewportPosition(1) + a->columnWidth(1) - 2;
            for (int row : {0, 6, 20, 31})
                QCOMPARE(shot.pixelColor(right, a->rowViewportPosition(row) + a->rowHeight(row) / 2), QColor(0, 0, 255));
            const int under = a->rowViewportPosition(11) + a->rowHeight(11) - 2;
            QCOMPARE(shot.pixelColor(a->columnViewportPosition(1) + a->columnWidth(1) / 2, under), QColor(0, 0, 255));
        }
        w->close();
    }

    // The toolbar's 戻る closes the comparison and shows the list.
    void toolbarBack() {
        TestEnv env;
        auto main = mainWindow(env);
        F_比較表 *w = openComparison(*main, 2, 4);
        QVERIFY(w);
        auto *bar = w->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        QAction *back = w->findChild<QAction *>(QStringLiteral("Back_key"));
        QVERIFY(bar && back);
        QTest::mouseClick(bar->widgetForAction(back), Qt::LeftButton);
        QVERIFY(main->isVisible());
        QTRY_VERIFY(!F_比較表::current(2));
    }

    // A right click on the tool bar, on its 戻る or beside it, offers no
    // menu: none that would hide the bar with its 戻る.
    void toolbarRightClick_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("RC数量比較") << 1;
        QTest::newRow("躯体数量比較") << 2;
        QTest::newRow("見積金額比較") << 3;
    }
    void toolbarRightClick() {
        QFETCH(int, kind);
        TestEnv env;
        auto main = mainWindow(env);
        F_比較表 *w = openComparison(*main, kind, 4);
        QVERIFY(w);
        auto *bar = w->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        QAction *back = w->findChild<QAction *>(QStringLiteral("Back_key"));
        QVERIFY(bar && back);
        MenuWatch menus;
        const QPoint onBack = bar->widgetForAction(back)->geometry().center();
        for (const QPoint &at : {onBack, QPoint(bar->width() - 4, bar->height() / 2)}) {
            // through the window, as the window system delivers a click
            QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, bar->mapTo(w, at));
            QCoreApplication::processEvents();
        }
        QCOMPARE(menus.seen, QStringList());
        QVERIFY(bar->isVisible());
        w->close();
    }
};

QTEST_MAIN(TestCompareWindow)
#include "tst_compare_window.moc"
