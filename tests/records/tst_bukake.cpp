/*
 * Tests the productivity-rate template at three levels: the arithmetic on a plain BukakeFigures,
 * the save and read on the database, and the window driven by key presses and clicks. The window
 * tests expect the quantities that the arithmetic tests work out by hand, first in the rate sheet
 * and then, as rates, in the saved row. Templates share the table 工事概要 with projects and differ in
 * データ区分, so the save tests also check that a project is left as it was. Windows and floor counts
 * are global state, which is why cleanup closes what a test leaves open.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/M_物件一覧.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"
#include "records/F_躯体歩掛.h"
#include "records/F_階構成入力.h"
#include "records/M_躯体歩掛.h"

#include <QApplication>
#include <QDate>
#include <QPushButton>
#include <QtTest>

// The productivity-rate template: its rules, its save and its window.
class TstBukake : public QObject {
    Q_OBJECT

    // Rates and quantities of one group as lists of five (index 0 = row b).
    static BukakeFigures group0(const QString &area, const QStringList &rates, const QStringList &quantities) {
        // Only group 0 is filled; the other groups are left untouched. QStringList::value gives an
        // empty string past the end, so a short list means empty cells and not a read out of
        // range.
        BukakeFigures f;
        f.areas[0] = area;
        for (int k = 0; k < 5; ++k) {
            f.rates[size_t(k)] = rates.value(k);
            f.quantities[size_t(k)] = quantities.value(k);
        }
        return f;
    }
    static QStringList quantities0(const BukakeFigures &f) {
        QStringList l;
        for (int k = 0; k < 5; ++k)
            l << f.quantities[size_t(k)];
        return l;
    }
    // Stores a row of kind "0", a project, in the table that also holds the templates.
    static void project(const QString &no) {
        Schema::insert(data(), u("工事概要"), {{u("工事ＮＯ"), no}, {u("データ区分"), u("0")}, {u("工事名称"), u("本社ビル")}});
    }
    // open() may return null, which is passed on for the caller to check. The window is made
    // active and the header sheet focused because typeKeys and pressKey name no target: the keys
    // go where the focus is.
    static F_躯体歩掛 *openWindow() {
        F_躯体歩掛 *w = F_躯体歩掛::open();
        if (w) {
            QApplication::setActiveWindow(w);
            w->Spread_C1->setFocus();
        }
        return w;
    }
    // Types text into column 2 of a row of the sheet, leaving it with Enter.
    static void typeAt(Spread *s, int row, const QString &text) {
        // The focus has to come before the keys, for the same reason as in openWindow.
        // setActiveCell takes the column first, then the row, both counted from 1.
        s->setFocus();
        s->setActiveCell(2, row);
        typeKeys(text);
        pressKey(Qt::Key_Return);
    }
    // Closes what a test left open, for example when it stopped at a failed check. The responder
    // answers a question raised by closing, so that no box waits for a user, and it is emptied
    // only after both windows are closed.
    static void closeAll() {
        MsgBox::setResponder([](const MsgBox::Box &) { return MsgBox::Response{}; });
        if (F_躯体歩掛 *w = F_躯体歩掛::current())
            w->close();
        if (F_階構成入力 *f = F_階構成入力::current())
            f->close();
        // A deletion through deleteLater is only posted as an event, and no event loop is running
        // here to deliver it. Sending it by hand destroys the windows now, before the next test
        // asks current().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MsgBox::setResponder({});
    }

private slots:
    void cleanup() { closeAll(); }

    // ---- the rules ------------------------------------------------------------

    // Rule A (an area left) and rule B (a rate left) on group 1, from
    // quantities left over ("9" marks a stale one).
    void rules_data() {
        QTest::addColumn<bool>("areaLeft");    // else every rate row left in order
        QTest::addColumn<QString>("area");
        QTest::addColumn<QStringList>("rates");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        const QStringList stale{"9", "9", "9", "9", "9"};
        const QStringList example{"0.5", "3", "100", "6", "150"};
        // For area 1000: 0.5 × 1000 = 500 concrete, 3 × 1000 = 3000 formwork and 100 × 1000 / 1000
        // = 100. The last two build on the concrete quantity: 6 × 500 = 3000 and 150 × 500 / 1000
        // = 75.
        const QStringList worked{"500", "3000", "100", "3000", "75"};
        QTest::newRow("A: 延床 1000, the worked example") << true << "1000" << example << stale << worked;
        QTest::newRow("B: the worked example, rate by rate") << false << "1000" << example << stale << worked;
        QTest::newRow("A: empty area changes nothing") << true << "" << example << stale << stale;
        // Without an area the first three quantities stay, but the last two are still worked out
        // from the concrete quantity that stands there: 6 × 9 = 54 and 150 × 9 / 1000 = 1.35.
        QTest::newRow("B: empty area keeps the area rows") << false << "" << example << stale << QStringList{"9", "9", "9", "54", "1.35"};
        // Rule A takes 0 as a value and carries it through all five rows. Rule B, in the next row,
        // treats an area of 0 like an empty one.
        QTest::newRow("A: area 0 gives 0") << true << "0" << example << stale << QStringList{"0", "0", "0", "0", "0"};
        QTest::newRow("B: area 0 keeps the area rows") << false << "0" << example << stale << QStringList{"9", "9", "9", "54", "1.35"};
        // The standing concrete quantity 200 still feeds the last row: 150 × 200 / 1000 = 30. The
        // row before it stays at 9, because rule A works it out only when there is a concrete
        // rate.
        QTest::newRow("A: concrete rate empty: b and b+3 stay, b+4 follows the formwork")
            << true << "1000" << QStringList{"", "3", "100", "6", "150"} << QStringList{"200", "9", "9", "9", "9"}
            << QStringList{"200", "3000", "100", "9", "30"};
        // The last row keeps 9 although its own rate and the concrete quantity 500 are there:
        // under rule A it depends on the formwork rate being filled.
        QTest::newRow("A: formwork rate empty: b+4 stays")
            << true << "1000" << QStringList{"0.5", "", "100", "6", "150"} << stale << QStringList{"500", "9", "100", "3000", "9"};
        QTest::newRow("B: emptied rates keep their quantities")
            << false << "1000" << QStringList{"", "", "100", "", ""} << stale << QStringList{"9", "9", "100", "9", "9"};
        // A concrete rate of 0 does write the quantity 0, but the two rows that multiply by
        // concrete then keep 9 instead of falling to 0.
        QTest::newRow("B: concrete 0 keeps the per-concrete rows")
            << false << "1000" << QStringList{"0", "3", "100", "6", "150"} << stale << QStringList{"0", "3000", "100", "9", "9"};
        // 333.33 × 0.333 = 110.99889 becomes 111 and 333.33 × 2.345 = 781.65885 becomes 781.66;
        // 4.099959 is written as 4.1, without a trailing zero. From concrete 111 follow 1.11 × 111
        // = 123.21 and 4 × 111 / 1000 = 0.444, kept as 0.44.
        QTest::newRow("rounding to two decimals")
            << true << "333.33" << QStringList{"0.333", "2.345", "12.3", "1.11", "4"} << stale
            << QStringList{"111", "781.66", "4.1", "123.21", "0.44"};
    }
    void rules() {
        QFETCH(bool, areaLeft);
        QFETCH(QString, area);
        QFETCH(QStringList, rates);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        BukakeFigures f = group0(area, rates, before);
        if (areaLeft) {
            Bukake_AreaLeft(f, 0);
        } else {
            // Row 0 goes first, so the concrete quantity is already new when rows 3 and 4 read it.
            for (int i = 0; i < 5; ++i)
                Bukake_RateLeft(f, i);
        }
        QCOMPARE(quantities0(f), after);
    }

    // Each group takes its own area: 延床, 基礎, 地下, 地上面積.
    void groupsTakeTheirAreas() {
        // Different areas with one common rate make a mixed-up group visible: group 0 must give
        // 8000, 8 and 16000, group 3 must give 2000, 2 and 4000. The last figure is 2 × (2 ×
        // area), the rate applied to the concrete quantity.
        BukakeFigures f;
        f.areas = {u("4000"), u("3000"), u("2000"), u("1000")};
        for (size_t i = 0; i < f.rates.size(); ++i)
            f.rates[i] = u("2");
        Bukake_Recompute(f);
        for (int g = 0; g < 4; ++g) {
            const double area = f.areas[size_t(g)].toDouble();
            QCOMPARE(f.quantities[size_t(g * 5)].toDouble(), 2 * area);
            QCOMPARE(f.quantities[size_t(g * 5 + 2)].toDouble(), 2 * area / 1000);
            QCOMPARE(f.quantities[size_t(g * 5 + 3)].toDouble(), 4 * area);
        }
        // Header rows 8 to 11 hold the areas of groups 0 to 3, and row 7 belongs to none. Rate
        // rows 2 to 21 are four groups of five, so row 21 is in group 3, while row 1 holds the
        // captions.
        QCOMPARE(Bukake::groupOfAreaRow(7), -1);
        QCOMPARE(Bukake::groupOfAreaRow(11), 3);
        QCOMPARE(Bukake::groupOfRateRow(21), 3);
        QCOMPARE(Bukake::groupOfRateRow(1), -1);
    }

    // ---- the save -----------------------------------------------------------

    // New, overwrite (fields rewritten, others kept), and the numbers refused.
    void saveAndOverwrite_data() { engineRows(); }
    void saveAndOverwrite() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        BukakeTemplate t;
        t.no = u("T1");
        t.name = u("概算ビル");
        t.site = u("東京都千代田区丸の内一丁目");   // wider than 建設地: cut
        t.use = u("事務所");
        // There are five areas here against four in BukakeFigures: the second is 法廷延床面積, and the
        // first has no rate group. The fourth is left empty to show that it is stored as 0.
        t.areas = {u("500"), u("1000"), u("100"), u(""), u("900")};
        // Each rate holds its own position, so a value found in the wrong column shows at once:
        // 全コン床 must be 1 and 地上鉄筋コン, the twentieth, must be 20. The fifth stays empty and must be
        // stored as 0.
        for (size_t i = 0; i < t.rates.size(); ++i)
            t.rates[i] = i == 4 ? QString() : QString::number(i + 1);
        t.kaisuU = u("2");
        t.kaisuO = u("10");
        Bukake_Save(data(), t, u("20260101"));
        QVariantMap r = overviewRow(u("T1"));
        QCOMPARE(r.value(u("データ区分")).toString(), u("1"));
        QCOMPARE(r.value(u("建設地")).toString(), u("東京都千代田区丸の内"));
        QCOMPARE(r.value(u("構造")).toString(), QString());
        QCOMPARE(r.value(u("法廷延床面積")).toDouble(), 1000.0);
        QCOMPARE(r.value(u("地下延床面積")).toDouble(), 0.0);
        QCOMPARE(r.value(u("全コン床")).toDouble(), 1.0);
        QCOMPARE(r.value(u("全鉄筋コン")).toDouble(), 0.0);
        QCOMPARE(r.value(u("地上鉄筋コン")).toDouble(), 20.0);
        QCOMPARE(r.value(u("階数Ｕ")).toInt(), 2);
        QCOMPARE(r.value(u("階数ＰＨ")).toInt(), 0);
        QCOMPARE(r.value(u("見積日付")).toString(), u("20260101"));
        // The trailing blank in the question must not hide the template.
        QVERIFY(Bukake_Exists(data(), u("T1 ")));

        // This value does not come from the template. It survives only if the second save updates
        // the row in place; deleting and inserting the row again would lose it.
        data().exec(u(R"(UPDATE "工事概要" SET "工事場所" = '現地' WHERE "工事ＮＯ" = 'T1')"));
        t.name = u("改訂");
        // An emptied count has to overwrite the stored 2 with 0, not leave it standing.
        t.kaisuU = QVariant();
        Bukake_Save(data(), t, u("20260202"));
        r = overviewRow(u("T1"));
        QCOMPARE(r.value(u("工事名称")).toString(), u("改訂"));
        QCOMPARE(r.value(u("工事場所")).toString(), u("現地"));
        QCOMPARE(r.value(u("階数Ｕ")).toInt(), 0);
        QCOMPARE(r.value(u("見積日付")).toString(), u("20260202"));
        QCOMPARE(data().scalar(u(R"(SELECT count(*) FROM "工事概要")")).toInt(), 1);

        std::optional<BukakeTemplate> back = Bukake_Read(data(), u("T1"));
        QVERIFY(back);
        // The difference between empty and zero is lost in the database: this area and rate 4 went
        // in empty and come back as "0".
        QCOMPARE(back->areas[3], u("0"));
        QCOMPARE(back->rates[4], u("0"));
        QCOMPARE(back->rates[19], u("20"));
        QCOMPARE(floorText(back->kaisuU, back->kaisuO, back->kaisuPH), u("B0-10-P0"));
        QVERIFY(!Bukake_Read(data(), u("T2")));

        // a project's number, a number not made of letters and digits, "0"
        project(u("P1"));
        // The save itself must refuse a project's number, even when Bukake_CheckNo has not been
        // called first. It throws before the project's kind or name is changed.
        t.no = u("P1");
        QVERIFY_THROWS_EXCEPTION(QrtError, Bukake_Save(data(), t, u("20260303")));
        QCOMPARE(overviewRow(u("P1")).value(u("データ区分")).toString(), u("0"));
        QCOMPARE(overviewRow(u("P1")).value(u("工事名称")).toString(), u("本社ビル"));
        QVERIFY(!Bukake_Exists(data(), u("P1")));
        QCOMPARE(Bukake_CheckNo(data(), u("P1")), u("P1は既に存在します。工事NOを変更して下さい"));
        QVERIFY(!Bukake_CheckNo(data(), u("A-1")).isEmpty());
        QVERIFY(!Bukake_CheckNo(data(), u("ABCDEFGHIJKLM")).isEmpty());
        QVERIFY(!Bukake_CheckNo(data(), u("0")).isEmpty());
        // A template's own number passes the check, because saving under it is an overwrite. The
        // refused ones above have a hyphen, thirteen characters, or are the plain "0".
        QVERIFY(Bukake_CheckNo(data(), u("T1")).isEmpty());
    }

    // ---- the window -----------------------------------------------------------

    // Filled by keys as a user does: the walk through both sheets, the
    // quantities following, 階入力, and 閉じる saving under a new number and
    // giving the lock back.
    void fillByKeysAndSave() {
        const Today today;
        TestEnv env;
        env.connect();
        env.addUser(u("u1"), u("pw"));
        // A login lock of the same user. Closing the window must give back the 躯体歩掛 lock alone, so
        // both kinds are counted at the end.
        Schema::insert(data(), u("排他"), {{u("ユーザー名"), u("u1")}, {u("工事NO"), QString()},
                                            {u("参照ファイル名"), u("ﾛｸﾞｲﾝ")}, {u("処理番号"), 0}});
        F_躯体歩掛 *w = openWindow();
        QVERIFY(w);
        QCOMPARE(locksOf(u("躯体歩掛")), 1);
        QVERIFY(QTest::qWaitForWindowActive(w));
        Spread *h = w->Spread_C1, *r = w->Spread_C2;
        QCOMPARE(h->activeRow(), 1);
        QCOMPARE(r->activeRow(), 2);
        QCOMPARE(r->text(2, 1), u("歩掛"));
        QCOMPARE(r->text(1, 17), u("地上部　ｺﾝｸﾘｰﾄ/延床"));

        // the header walk: 工事NO, 工事名称, … down to row 12, then the rate sheet's row 3
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(h->activeRow(), 1);
        typeKeys(u("T7"));
        pressKey(Qt::Key_Return);
        QCOMPARE(h->activeRow(), 2);
        // Once past the number, Shift+Enter does not lead back from row 2 to row 1.
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(h->activeRow(), 2);
        // Six presses lead from row 2 to row 8, where the area of the first group is typed. The
        // loop after it passes rows 9 to 11, and Enter on row 12 hands the focus to the rate
        // sheet.
        for (int i = 2; i < 8; ++i)
            pressKey(Qt::Key_Return);
        QCOMPARE(h->activeRow(), 8);
        typeKeys(u("1000"));
        pressKey(Qt::Key_Return);
        for (int i = 9; i <= 12; ++i)
            pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), r);
        // The walk arrives on row 3, one below the first rate, so the cursor is moved up before
        // 0.5 is typed into row 2.
        QCOMPARE(r->activeRow(), 3);
        // back up to the header's last row, and down again
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), h);
        QCOMPARE(h->activeRow(), 12);
        pressKey(Qt::Key_Return);
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        pressKey(Qt::Key_Return);
        QCOMPARE(r->activeRow(), 3);

        // the rates of the 全体 group, concrete last: the per-concrete rows wait for it
        pressKey(Qt::Key_Up);
        QCOMPARE(r->activeRow(), 2);
        typeKeys(u("0.5"));
        pressKey(Qt::Key_Return);
        for (const char *rate : {"3", "100", "6", "150"}) {
            typeKeys(u(rate));
            pressKey(Qt::Key_Return);
        }
        QCOMPARE(r->activeRow(), 7);
        QStringList q;
        // display counts columns and rows from 0 and returns the formatted cell, so (2, row - 1)
        // is the cell that text(3, row) reads unformatted: "3,000.00" here, "6000" further down.
        for (int row = 2; row <= 6; ++row)
            q << r->sheetModel()->display(2, row - 1);
        QCOMPARE(q, (QStringList{"500.00", "3,000.00", "100.00", "3,000.00", "75.00"}));
        // 14 presses would reach row 21; the other nine show that Enter stays on the last rate.
        for (int i = 7; i < 30; ++i)
            pressKey(Qt::Key_Return);
        QCOMPARE(r->activeRow(), 21);

        // a changed area moves its group
        typeAt(h, 8, u("2000"));
        // 0.5 × 2000 = 1000 concrete, and row 6 follows with 150 × 1000 / 1000 = 150.
        QCOMPARE(r->text(3, 2), u("1000"));
        QCOMPARE(r->text(3, 6), u("150"));

        // the Delete key clears the value cells of the selection, never the captions or quantities
        r->setFocus();
        r->setActiveCell(2, 5);
        r->setSelectedBlock(1, 5, 4, 5);
        pressKey(Qt::Key_Delete);
        // The selection covers columns 1 to 4, but only the rate goes. The quantity 6 × 1000 =
        // 6000 stays, as rule B leaves it for an emptied rate, and the rate is saved as 0.
        QCOMPARE(r->text(2, 5), QString());
        QCOMPARE(r->text(1, 5), u("　　　　　型枠/ｺﾝｸﾘｰﾄ"));
        QCOMPARE(r->text(3, 5), u("6000"));

        // 階入力: 2, 10 and 1, 更新
        w->Command3->click();
        F_階構成入力 *f = F_階構成入力::current();
        QVERIFY(f);
        QApplication::setActiveWindow(f);
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->Spread_KAI->setFocus();
        for (const char *n : {"2", "10", "1"}) {
            typeKeys(u(n));
            pressKey(Qt::Key_Return);
        }
        QCOMPARE(f->Spread_KAI->activeRow(), 3);
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(f->Spread_KAI->activeRow(), 2);
        f->Command2->click();
        // The closed window is deleted by a posted event, which has to be delivered before
        // current() can be expected to be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!F_階構成入力::current());
        QCOMPARE(h->text(2, 6), u("B2-10-P1"));
        QCOMPARE(G().Gaisan_Kind, std::uint8_t(1));

        QApplication::setActiveWindow(w);
        w->Command2->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!F_躯体歩掛::current());
        // T7 is a new number, so the save has nothing to ask.
        QVERIFY(env.boxes.isEmpty());
        const QVariantMap saved = overviewRow(u("T7"));
        QCOMPARE(saved.value(u("データ区分")).toString(), u("1"));
        QCOMPARE(saved.value(u("法廷延床面積")).toDouble(), 2000.0);
        QCOMPARE(saved.value(u("全型枠コン")).toDouble(), 0.0);
        QCOMPARE(saved.value(u("全鉄筋コン")).toDouble(), 150.0);
        QCOMPARE(saved.value(u("階数Ｕ")).toInt(), 2);
        QCOMPARE(saved.value(u("階数Ｏ")).toInt(), 10);
        QCOMPARE(saved.value(u("階数ＰＨ")).toInt(), 1);
        QVERIFY(today.is(saved.value(u("見積日付")).toString(), u("yyyyMMdd")));
        QCOMPARE(locksOf(u("躯体歩掛")), 0);
        QCOMPARE(locksOf(u("ﾛｸﾞｲﾝ")), 1);
    }

    // A template opened into the window (as the template list does): shown,
    // recomputed, its floor counts held; saved again unchanged it keeps them
    // and gets today's date. 全件表示 clears the values and hides the window
    // while the list is up; the window comes back however the list ends.
    void openTemplateAndList() {
        const Today today;
        TestEnv env;
        env.connect();
        env.addUser(u("u1"), u("pw"));
        BukakeTemplate t;
        t.no = u("T3");
        t.name = u("三号");
        // No quantity is given to the save, so the 500 and 3000 expected below can only come from
        // recomputing when the template is opened.
        t.areas = {u("10"), u("1000"), u(""), u(""), u("")};
        t.rates[0] = u("0.5");
        t.rates[3] = u("6");
        t.kaisuU = 1;
        t.kaisuO = 5;
        t.kaisuPH = 1;
        Bukake_Save(data(), t, u("20200101"));

        bool listShown = false;
        // the list stands in for the template list, which is put back afterwards
        const std::function<void()> realList = F_躯体歩掛::templateList();
        // A failed check returns from the function at once; the guard restores the real list on
        // that way out too. The replacement captures local variables by reference and must not
        // outlive this call.
        const auto restore = qScopeGuard([&] { F_躯体歩掛::templateList() = realList; });
        F_躯体歩掛::templateList() = [&] {
            // Set first, because a failed check in here leaves only the lambda. The outer function
            // then still knows that the list was reached.
            listShown = true;
            QVERIFY(!F_躯体歩掛::current()->isVisible());
            QCOMPARE(G().Gaisan_Kind, std::uint8_t(1));
        };
        F_躯体歩掛 *w = openWindow();
        QVERIFY(w);
        QVERIFY(w->Command1->isEnabled());
        typeAt(w->Spread_C1, 2, u("Junk"));
        typeAt(w->Spread_C2, 4, u("7"));
        w->Command1->click();
        QVERIFY(listShown);
        QVERIFY(w->isVisible());
        QCOMPARE(w->Spread_C1->text(2, 2), QString());
        QCOMPARE(w->Spread_C2->text(2, 4), QString());

        // Emptied so that the 1 found below can only have been set by openTemplate.
        G().Kaisu_U = QVariant();
        w->hide();
        QVERIFY(w->openTemplate(u("T3")));
        QVERIFY(w->isVisible());
        QCOMPARE(w->Spread_C1->text(2, 1), u("T3"));
        QCOMPARE(w->Spread_C1->text(2, 6), u("B1-5-P1"));
        // This area and the rate in row 3 were saved empty, so they are shown as 0 and not as
        // blank cells.
        QCOMPARE(w->Spread_C1->text(2, 9), u("0"));
        QCOMPARE(w->Spread_C2->text(2, 3), u("0"));
        QCOMPARE(w->Spread_C2->text(3, 2), u("500"));
        QCOMPARE(w->Spread_C2->text(3, 5), u("3000"));
        QCOMPARE(G().Kaisu_U.toInt(), 1);
        // An unknown number is reported by false and leaves T3 on the sheets.
        QVERIFY(!w->openTemplate(u("NONE")));
        QCOMPARE(w->Spread_C1->text(2, 1), u("T3"));

        // The answer must be queued before the click, since the question is asked while click() is
        // still running.
        env.answers.push_back({MsgBox::Yes, QString()});
        QApplication::setActiveWindow(w);
        w->Command2->click();
        QCOMPARE(env.texts(), QStringList{u("T3を上書きしますか？")});
        const QVariantMap saved = overviewRow(u("T3"));
        QCOMPARE(saved.value(u("階数Ｏ")).toInt(), 5);
        QVERIFY(today.is(saved.value(u("見積日付")).toString(), u("yyyyMMdd")));
        QCOMPARE(saved.value(u("見積日付")).toString(), QDate::currentDate().toString(u("yyyyMMdd")));
        QCOMPARE(saved.value(u("全コン床")).toDouble(), 0.5);
    }
};

// The moc include below is needed because a Q_OBJECT class is defined in a .cpp file, and it has
// to come after that class.
QTEST_MAIN(TstBukake)
#include "tst_bukake.moc"
