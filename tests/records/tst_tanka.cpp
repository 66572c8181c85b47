#include "RecordFixtures.h"
#include "TestSupport.h"
#include "compare/F_比較表.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"
#include "records/F_単位単価.h"
#include "records/F_階構成入力.h"
#include "records/M_単位単価.h"
#include "records/M_躯体歩掛.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QPushButton>
#include <QtTest>
#include <memory>

// The unit-price template: the roll-up, amounts and shares, its save and its window.
class TstTanka : public QObject {
    Q_OBJECT

    // Lines of the seeded tree: 建築 › 躯体 › ｺﾝｸﾘｰﾄ; 建築 › 仕上; 設備, with
    // these prices and stale amounts and shares.
    static std::vector<AmountRow> treeLines(const QStringList &prices) {
        const char *const shape[][3] = {{"1", "1", "0"}, {"2", "2", "1"}, {"3", "3", "2"}, {"4", "2", "1"}, {"5", "1", "0"}};
        std::vector<AmountRow> l;
        for (int i = 0; i < 5; ++i) {
            AmountRow a;
            a.no = u(shape[i][0]);
            a.level = u(shape[i][1]);
            a.parent = u(shape[i][2]);
            a.unit = prices.value(i);
            a.amount = u("9");
            a.share = u("9.9");
            l.push_back(a);
        }
        Amount_MarkParents(l);
        return l;
    }
    static QStringList column(const std::vector<AmountRow> &l, QString AmountRow::*field) {
        QStringList out;
        for (const AmountRow &a : l)
            out << a.*field;
        return out;
    }
    static QStringList total(const AmountRow &t) { return {t.unit, t.amount, t.share}; }
    // The template's rows: 見積金額 as "ID|ＮＯ１|ＮＯ２|ＮＯ３|単価|見積金額|データ区分".
    static QStringList storedLines(const QString &no) {
        QStringList out;
        Db::Rows r = data().query(u(R"(SELECT "ID", "ＮＯ１", "ＮＯ２", "ＮＯ３", "単価", "見積金額", "データ区分" FROM "見積金額" )"
                                    R"(WHERE "工事ＮＯ" = ? ORDER BY "データ区分", "ID")"),
                                  {no});
        while (r.next())
            out << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                               QString::number(r.value(4).toDouble()), QString::number(r.value(5).toDouble()),
                               r.value(6).toString()}
                       .join(QLatin1Char('|'));
        return out;
    }
    static void project(const QString &no) {
        Schema::insert(data(), u("工事概要"), {{u("工事ＮＯ"), no}, {u("データ区分"), u("0")}, {u("工事名称"), u("本社ビル")}});
        Schema::insert(data(), u("見積金額"), {{u("工事ＮＯ"), no}, {u("データ区分"), u("0")}, {u("ID"), 10}, {u("ＮＯ１"), 1},
                                               {u("見積金額"), 123}});
    }
    // A stored template of the seeded tree's shape.
    static void storeTemplate(const QString &no, const QString &name, const QStringList &prices) {
        TankaTemplate t;
        t.header.no = no;
        t.header.name = name;
        t.header.areas[1] = u("100");
        t.lines = treeLines(prices);
        Tanka_Recalc(t.lines, u("100"));
        Tanka_Save(data(), t, u("20250101"));
    }
    static F_単位単価 *openWindow() {
        F_単位単価 *w = F_単位単価::open();
        if (w) {
            QApplication::setActiveWindow(w);
            w->Spread_C1->setFocus();
        }
        return w;
    }
    // Types text into a cell, leaving it with Enter.
    static void typeAt(Spread *s, int col, int row, const QString &text) {
        s->setFocus();
        s->setActiveCell(col, row);
        typeKeys(text);
        pressKey(Qt::Key_Return);
    }
    static QStringList sheetColumn(Spread *s, int col, int from = 2, int to = 7) {
        QStringList out;
        for (int r = from; r <= to; ++r)
            out << s->text(col, r);
        return out;
    }
    static void closeAll() {
        MsgBox::setResponder([](const MsgBox::Box &) { return MsgBox::Response{}; });
        if (F_単位単価 *w = F_単位単価::current())
            w->close();
        if (F_階構成入力 *f = F_階構成入力::current())
            f->close();
        RecordFixtures::flushDeletes();
        MsgBox::setResponder({});
    }

private slots:
    void cleanup() { closeAll(); }

    // ---- the figures ----------------------------------------------------------

    // The recalculation on the three-level tree: prices rolled up (parents
    // from their whole subtree), amounts, the total line and the shares;
    // without an area no amount or share is left standing.
    void recalc_data() {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QStringList>("rolled");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<QStringList>("totalLine");
        const QStringList prices{"", "", "1000", "3000", "500"};
        const QStringList rolled{"4000", "1000", "1000", "3000", "500"};
        const QStringList none{"", "", "", "", ""};
        QTest::newRow("area 100") << "100" << prices << rolled
                                  << QStringList{"400000", "100000", "100000", "300000", "50000"}
                                  << QStringList{"88.9", "22.2", "22.2", "66.7", "11.1"}
                                  << QStringList{"4500", "450000", "100"};
        QTest::newRow("area with decimals, amounts whole") << "10.25" << prices << rolled
                                                           << QStringList{"41000", "10250", "10250", "30750", "5125"}
                                                           << QStringList{"88.9", "22.2", "22.2", "66.7", "11.1"}
                                                           << QStringList{"4500", "46125", "100"};
        QTest::newRow("area 0") << "0" << prices << rolled << none << none << QStringList{"4500", "", "100"};
        QTest::newRow("area empty") << "" << prices << rolled << none << none << QStringList{"4500", "", "100"};
        QTest::newRow("typed parent prices are replaced")
            << "100" << QStringList{"77", "88", "1000", "", ""} << QStringList{"1000", "1000", "1000", "", ""}
            << QStringList{"100000", "100000", "100000", "0", "0"} << QStringList{"100.0", "100.0", "100.0", "0.0", "0.0"}
            << QStringList{"1000", "100000", "100"};
        QTest::newRow("all prices 0: no shares") << "100" << QStringList{"", "", "0", "0", "0"}
                                                 << QStringList{"0", "0", "0", "0", "0"}
                                                 << QStringList{"0", "0", "0", "0", "0"} << none
                                                 << QStringList{"0", "0", "100"};
    }
    void recalc() {
        QFETCH(QString, area);
        QFETCH(QStringList, prices);
        QFETCH(QStringList, rolled);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, shares);
        QFETCH(QStringList, totalLine);
        std::vector<AmountRow> l = treeLines(prices);
        const AmountRow t = Tanka_Recalc(l, area);
        QCOMPARE(column(l, &AmountRow::unit), rolled);
        QCOMPARE(column(l, &AmountRow::amount), amounts);
        QCOMPARE(column(l, &AmountRow::share), shares);
        QCOMPARE(total(t), totalLine);
    }

    // A (level 1) with A1 and A2 under it: 1000 and 3000, then 1000 and 2000.
    void twoChildren() {
        for (const auto &[a2, shares] : {std::pair{u("3000"), QStringList{"100.0", "25.0", "75.0"}},
                                         std::pair{u("2000"), QStringList{"100.0", "33.3", "66.7"}}}) {
            std::vector<AmountRow> l(3);
            l[0].no = u("1"), l[0].level = u("1"), l[0].parent = u("0"), l[0].unit = u("0");
            l[1].no = u("2"), l[1].level = u("2"), l[1].parent = u("1"), l[1].unit = u("1000");
            l[2].no = u("3"), l[2].level = u("2"), l[2].parent = u("1"), l[2].unit = a2;
            Amount_MarkParents(l);
            const AmountRow t = Tanka_Recalc(l, u("100"));
            QCOMPARE(column(l, &AmountRow::share), shares);
            if (a2 == u("3000")) {
                QCOMPARE(column(l, &AmountRow::unit), (QStringList{"4000", "1000", "3000"}));
                QCOMPARE(column(l, &AmountRow::amount), (QStringList{"400000", "100000", "300000"}));
                QCOMPARE(total(t), (QStringList{"4000", "400000", "100"}));
            }
        }
    }

    // The area left: lines with a price follow it, the rest, the total line
    // and the shares wait for the next recalculation; no area clears them.
    void areaLeft_data() {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<QString>("totalAmount");
        QTest::newRow("area 200") << "200" << QStringList{"800000", "9", "200000", "600000", "9"}
                                  << QStringList{"9.9", "9.9", "9.9", "9.9", "9.9"} << "old";
        QTest::newRow("area 0") << "0" << QStringList{"", "", "", "", ""} << QStringList{"", "", "", "", ""} << "";
        QTest::newRow("area emptied") << "" << QStringList{"", "", "", "", ""} << QStringList{"", "", "", "", ""} << "";
    }
    void areaLeft() {
        QFETCH(QString, area);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, shares);
        QFETCH(QString, totalAmount);
        std::vector<AmountRow> l = treeLines({"4000", "", "1000", "3000", ""});
        AmountRow t;
        t.unit = u("4000");
        t.amount = u("old");
        t.share = u("100");
        Tanka_AreaLeft(l, t, area);
        QCOMPARE(column(l, &AmountRow::amount), amounts);
        QCOMPARE(column(l, &AmountRow::share), shares);
        QCOMPARE(t.amount, totalAmount);
        QCOMPARE(t.unit, u("4000"));
    }

    // ---- the save -------------------------------------------------------------

    // New, overwritten by fewer lines (the rest goes, the 工事概要 row is
    // written fresh), read back; a project's number refused before anything
    // is touched.
    void saveAndRead_data() { engineRows(); }
    void saveAndRead() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        TankaTemplate t;
        t.header.no = u("U1");
        t.header.name = u("概算ビル");
        t.header.site = u("東京都千代田区丸の内一丁目");   // wider than 建設地: cut
        t.header.areas = {u("500"), u("100"), u("7"), u("8"), u("9")};
        t.header.kaisuU = u("1");
        t.header.kaisuO = u("5");
        t.lines = treeLines({"", "", "1000", "3000", ""});
        Tanka_Recalc(t.lines, u("100"));
        QVERIFY(!Tanka_Exists(data(), u("U1")));
        Tanka_Save(data(), t, u("20260101"));
        QVERIFY(Tanka_Exists(data(), u("U1 ")));
        QCOMPARE(storedLines(u("U1")), (QStringList{"1|1|1|0|4000|400000|1", "2|2|2|1|1000|100000|1", "3|3|3|2|1000|100000|1",
                                                    "4|4|2|1|3000|300000|1", "5|5|1|0|0|0|1"}));
        QVariantMap o = overviewRow(u("U1"));
        QCOMPARE(o.value(u("データ区分")).toString(), u("1"));
        QCOMPARE(o.value(u("工事名称")).toString(), u("概算ビル"));
        QCOMPARE(o.value(u("建設地")).toString(), u("東京都千代田区丸の内"));
        QCOMPARE(o.value(u("建築面積")).toDouble(), 500.0);
        QCOMPARE(o.value(u("法廷延床面積")).toDouble(), 100.0);
        QVERIFY(o.value(u("基礎延床面積")).isNull());
        QCOMPARE(o.value(u("階数Ｕ")).toInt(), 1);
        QCOMPARE(o.value(u("階数ＰＨ")).toInt(), 0);
        QCOMPARE(o.value(u("見積日付")).toString(), u("20260101"));

        std::optional<TankaTemplate> back = Tanka_Read(data(), u("U1"));
        QVERIFY(back);
        QCOMPARE(back->header.name, u("概算ビル"));
        QCOMPARE(back->header.areas[1], u("100"));
        QCOMPARE(column(back->lines, &AmountRow::unit), (QStringList{"4000", "1000", "1000", "3000", "0"}));
        QVERIFY(!Tanka_Read(data(), u("U2")));

        // overwritten by two lines: the old lines beyond go, other columns of 工事概要 are empty again
        data().exec(u(R"(UPDATE "工事概要" SET "工事場所" = '現地' WHERE "工事ＮＯ" = 'U1')"));
        t.header.name = u("改訂");
        t.lines.resize(2);
        Tanka_Save(data(), t, u("20260202"));
        QCOMPARE(storedLines(u("U1")), (QStringList{"1|1|1|0|4000|400000|1", "2|2|2|1|1000|100000|1"}));
        o = overviewRow(u("U1"));
        QCOMPARE(o.value(u("工事名称")).toString(), u("改訂"));
        QVERIFY(o.value(u("工事場所")).toString().isEmpty());
        QCOMPARE(data().scalar(u(R"(SELECT count(*) FROM "工事概要")")).toInt(), 1);

        // a project's number: refused, its rows untouched, no template row written
        project(u("P1"));
        t.header.no = u("P1");
        QVERIFY_THROWS_EXCEPTION(QrtError, Tanka_Save(data(), t, u("20260303")));
        QCOMPARE(overviewRow(u("P1")).value(u("工事名称")).toString(), u("本社ビル"));
        QCOMPARE(storedLines(u("P1")), QStringList{u("10|1|||0|123|0")});
        QVERIFY(!Tanka_Exists(data(), u("P1")));
    }

    // ---- the window -----------------------------------------------------------

    // Filled by keys as a user does: the header walk, the price walk over the
    // locked parents, the roll-up and shares following, area 0 clearing the
    // amounts, and 閉じる saving under a new number and giving the lock back.
    void fillByKeysAndSave() {
        const Today today;
        TestEnv env;
        env.connect();
        env.addUser(u("u1"), u("pw"));
        RecordFixtures::seedAmountTree();
        QVERIFY(takeLoginLock(u("u1")));
        F_単位単価 *w = openWindow();
        QVERIFY(w);
        QCOMPARE(locksOf(u("単位単価")), 1);
        QVERIFY(QTest::qWaitForWindowActive(w));
        Spread *h = w->Spread_C1, *p = w->Spread_C2;
        QCOMPARE(h->activeRow(), 1);
        QCOMPARE(h->text(2, 6), u("B0-0-P0"));
        QCOMPARE(sheetColumn(p, 1, 1, 7), (QStringList{"", "合計", "建築", "　躯体", "　　ｺﾝｸﾘｰﾄ", "　仕上", "設備"}));
        QCOMPARE(sheetColumn(p, 7, 3, 7), (QStringList{"1", "2", "3", "4", "5"}));
        QVERIFY(p->isLocked(2, 3) && p->isLocked(2, 4) && !p->isLocked(2, 5));
        QCOMPARE(w->returnRow(), 5);

        // the header walk: down to 延床面積, then the price sheet at the first open line
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(h->activeRow(), 1);
        typeKeys(u("U7"));
        pressKey(Qt::Key_Return);
        typeKeys(u("Estimate"));
        pressKey(Qt::Key_Return);
        for (int i = 3; i < 8; ++i)
            pressKey(Qt::Key_Return);
        QCOMPARE(h->activeRow(), 8);
        typeKeys(u("100"));
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), p);
        QCOMPARE(p->activeRow(), 5);

        // prices: the walk skips the locked 仕上's parent lines; parents and shares follow
        for (const char *price : {"1000", "3000", "500"}) {
            typeKeys(u(price));
            pressKey(Qt::Key_Return);
        }
        QCOMPARE(p->activeRow(), 8);
        QCOMPARE(sheetColumn(p, 2), (QStringList{"4500", "4000", "1000", "1000", "3000", "500"}));
        QCOMPARE(sheetColumn(p, 3), (QStringList{"450000", "400000", "100000", "100000", "300000", "50000"}));
        QCOMPARE(sheetColumn(p, 4), (QStringList{"100", "88.9", "22.2", "22.2", "66.7", "11.1"}));
        QCOMPARE(p->sheetModel()->display(2, 2), u("400,000"));
        // Shift+Enter: up to the nearest open line, never onto a parent
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(p->activeRow(), 7);
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(p->activeRow(), 5);
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(p->activeRow(), 5);
        QCOMPARE(w->returnRow(), 5);

        // the area changed: amounts follow at once (the shares are the same)
        typeAt(h, 2, 8, u("200"));
        QCOMPARE(sheetColumn(p, 3, 3, 7), (QStringList{"800000", "200000", "200000", "600000", "100000"}));
        // area 0: no amount or share stands
        typeAt(h, 2, 8, u("0"));
        QCOMPARE(sheetColumn(p, 3), (QStringList{"", "", "", "", "", ""}));
        p->setFocus();
        p->setActiveCell(2, 6);
        pressKey(Qt::Key_Down);
        QCOMPARE(sheetColumn(p, 4, 3, 7), (QStringList{"", "", "", "", ""}));
        QCOMPARE(p->text(2, 2), u("4500"));
        // the Delete key on a price: the roll-up follows at once
        p->setActiveCell(2, 6);
        pressKey(Qt::Key_Delete);
        QCOMPARE(sheetColumn(p, 2, 3, 7), (QStringList{"1000", "1000", "1000", "", "500"}));
        typeAt(p, 2, 6, u("3000"));
        typeAt(h, 2, 8, u("100"));

        // 階入力 from the menu: 1, 5 and 0
        w->Kai->trigger();
        F_階構成入力 *f = F_階構成入力::current();
        QVERIFY(f);
        QCOMPARE(G().Gaisan_Kind, std::uint8_t(2));
        QApplication::setActiveWindow(f);
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->Spread_KAI->setFocus();
        for (const char *n : {"1", "5", "0"}) {
            typeKeys(u(n));
            pressKey(Qt::Key_Return);
        }
        f->Command2->click();
        RecordFixtures::flushDeletes();
        QCOMPARE(h->text(2, 6), u("B1-5-P0"));

        QApplication::setActiveWindow(w);
        w->Command2->click();
        RecordFixtures::flushDeletes();
        QVERIFY(!F_単位単価::current());
        QVERIFY(env.boxes.isEmpty());
        QCOMPARE(storedLines(u("U7")), (QStringList{"1|1|1|0|4000|400000|1", "2|2|2|1|1000|100000|1", "3|3|3|2|1000|100000|1",
                                                    "4|4|2|1|3000|300000|1", "5|5|1|0|500|50000|1"}));
        const QVariantMap o = overviewRow(u("U7"));
        QCOMPARE(o.value(u("データ区分")).toString(), u("1"));
        QCOMPARE(o.value(u("工事名称")).toString(), u("Estimate"));
        QCOMPARE(o.value(u("法廷延床面積")).toDouble(), 100.0);
        QCOMPARE(o.value(u("階数Ｏ")).toInt(), 5);
        QVERIFY(today.is(o.value(u("見積日付")).toString(), u("yyyyMMdd")));
        QCOMPARE(locksOf(u("単位単価")), 0);
        QCOMPARE(locksOf(u("ﾛｸﾞｲﾝ")), 1);
    }

    // Saved with area 0: the amounts are stored as 0, never as left over.
    void areaZeroSavesNoAmounts() {
        TestEnv env;
        env.connect();
        env.addUser(u("u1"), u("pw"));
        RecordFixtures::seedAmountTree();
        F_単位単価 *w = openWindow();
        QVERIFY(w);
        typeAt(w->Spread_C1, 2, 1, u("U8"));
        typeAt(w->Spread_C1, 2, 8, u("100"));
        typeAt(w->Spread_C2, 2, 5, u("1000"));
        QCOMPARE(w->Spread_C2->text(3, 5), u("100000"));
        typeAt(w->Spread_C1, 2, 8, u("0"));
        w->Command2->click();
        QCOMPARE(storedLines(u("U8")).at(2), u("3|3|3|2|1000|0|1"));
        QCOMPARE(overviewRow(u("U8")).value(u("法廷延床面積")).toDouble(), 0.0);
    }

    // 全件表示 saves first (asking for an existing number), clears the window
    // and hides it while the list is up; a template opened into it lands its
    // prices on the lines by position and holds its floor counts; a rate
    // template opened brings its header and no prices.
    void listAndOpenTemplate() {
        TestEnv env;
        env.connect();
        env.addUser(u("u1"), u("pw"));
        RecordFixtures::seedAmountTree();
        storeTemplate(u("U3"), u("三号"), {"", "", "100", "200", "300"});
        data().exec(u(R"(UPDATE "工事概要" SET "階数Ｕ" = 2, "階数Ｏ" = 9, "階数ＰＨ" = 1 WHERE "工事ＮＯ" = 'U3')"));
        BukakeTemplate rate;
        rate.no = u("R1");
        rate.name = u("歩掛");
        rate.areas[1] = u("50");
        Bukake_Save(data(), rate, u("20250101"));

        QString toOpen;
        bool listShown = false;
        const std::function<void()> realList = F_単位単価::templateList();
        const auto restore = qScopeGuard([&] { F_単位単価::templateList() = realList; });
        F_単位単価::templateList() = [&] {
            listShown = true;
            F_単位単価 *w = F_単位単価::current();
            QVERIFY(!w->isVisible());
            QCOMPARE(G().Gaisan_Kind, std::uint8_t(2));
            QCOMPARE(w->Spread_C1->text(2, 1), QString());
            QCOMPARE(w->Spread_C2->text(7, 3), QString());
            if (!toOpen.isEmpty())
                w->openTemplate(toOpen);
        };
        F_単位単価 *w = openWindow();
        QVERIFY(w);
        QVERIFY(w->Command1->isEnabled());

        // an existing number: asked (No), then the list; the window comes back cleared
        typeAt(w->Spread_C1, 2, 1, u("U3"));
        typeAt(w->Spread_C2, 2, 5, u("999"));
        env.answers.push_back({MsgBox::No, QString()});
        w->Command1->click();
        QVERIFY(listShown);
        QCOMPARE(env.texts(), QStringList{u("U3は既に存在します。上書きしますか")});
        QVERIFY(w->isVisible());
        QCOMPARE(w->Spread_C2->text(2, 5), QString());
        QCOMPARE(w->Spread_C2->text(1, 5), u("　　ｺﾝｸﾘｰﾄ"));

        // the list opens U3: header, floor counts, prices by position, recalculated
        G().Kaisu_U = QVariant();
        toOpen = u("U3");
        w->Zenken->trigger();
        QVERIFY(w->isVisible());
        QCOMPARE(w->Spread_C1->text(2, 1), u("U3"));
        QCOMPARE(w->Spread_C1->text(2, 6), u("B2-9-P1"));
        QCOMPARE(w->Spread_C1->text(2, 8), u("100"));
        QCOMPARE(G().Kaisu_O.toInt(), 9);
        QCOMPARE(sheetColumn(w->Spread_C2, 7, 3, 7), (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(sheetColumn(w->Spread_C2, 2), (QStringList{"600", "300", "100", "100", "200", "300"}));
        QCOMPARE(w->Spread_C2->text(3, 7), u("30000"));

        // a rate template: its header, no prices
        env.answers.push_back({MsgBox::No, QString()});
        toOpen = u("R1");
        w->Command1->click();
        QCOMPARE(w->Spread_C1->text(2, 2), u("歩掛"));
        QCOMPARE(w->Spread_C1->text(2, 8), u("50"));
        QCOMPARE(sheetColumn(w->Spread_C2, 2, 5, 7), (QStringList{"", "", ""}));
        QVERIFY(!w->openTemplate(u("NONE")));
        QCOMPARE(w->Spread_C1->text(2, 1), u("R1"));
    }

    // The amount comparison's 単位単価 (button and menu) opens the window
    // under its lock, and shows the same window again while it is loaded.
    void openedFromTheAmountComparison() {
        TestEnv env;
        env.connect();
        env.addUser(u("u1"), u("pw"));
        QVERIFY(takeLoginLock(u("u1")));
        RecordFixtures::seedAmountTree();
        auto main = std::make_unique<F_物件一覧>(u("u1"));
        main->show();
        main->Data_Display();
        QTest::mouseClick(main->findChild<QPushButton *>(u("Command5")), Qt::LeftButton);
        F_比較表 *c = F_比較表::current(3);
        QVERIFY(c);
        auto *button = c->findChild<QPushButton *>(u("Command2"));
        QVERIFY(button && button->isEnabled() && button->text() == u("単位単価"));
        QTest::mouseClick(button, Qt::LeftButton);
        F_単位単価 *w = F_単位単価::current();
        QVERIFY(w && w->isVisible());
        QVERIFY(c->isVisible());
        QCOMPARE(locksOf(u("単位単価")), 1);
        w->hide();
        c->findChild<QAction *>(u("TaniTanka"))->trigger();
        QCOMPARE(F_単位単価::current(), w);
        QVERIFY(w->isVisible());
        QCOMPARE(locksOf(u("単位単価")), 1);
        w->close();
        RecordFixtures::flushDeletes();
        QCOMPARE(locksOf(u("単位単価")), 0);
        c->close();
        RecordFixtures::flushDeletes();
    }
};

QTEST_MAIN(TstTanka)
#include "tst_tanka.moc"
