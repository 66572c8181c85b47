/*
 * Checks the amount calculations in three stages: on rows built by hand, on rows read from and
 * written to the databases, and through the sheet driven by key presses and menu actions. The
 * helpers at the top seed the data and turn results into string lists, so a whole tree is compared
 * at once. A database case connects its TestEnv, seeds the item tree and the project, and opens
 * the sheet last, because the sheet shows what is stored when it opens. Cases that leave through
 * the back action flush the deferred deletes and then read the table again to see what was kept.
 * Sheet cells are addressed as column, then row, counted from 1.
 */
#include "RecordFixtures.h"
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/SheetEditMenu.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "platform/Modal.h"
#include "records/F_見積金額.h"
#include "records/M_見積金額.h"
#include "records/M_工事概要.h"
#include "core/RecordSheets.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

// The amount sheet: the roll-up up the item tree, per ㎡ and shares, the
// stored amounts by item, the VERIDAN breakdown, and the window as used.
class TstAmounts : public QObject {
    Q_OBJECT

    static Db &master() { return *G().DbMaster; }

    // Registers the row of the project first and then saves its name and floor area over it. Pass
    // 0 or an empty variant for a project without a usable area.
    static void project(const QString &no, const QVariant &area) {
        RecordFixtures::registerProject(no);
        Gaiyo_Save(data(), no, storedName(no), {{QStringLiteral("工事名称"), QStringLiteral("本社")}, {QStringLiteral("法廷延床面積"), area}});
    }
    // Leaves ＮＯ２, ＮＯ３ and 単価 unset, unlike a row written by Amount_Save. A test can tell by this
    // whether a row is still the one it inserted.
    static void storeAmount(const QString &no, int line, int id, double amount, const QString &kubun = QStringLiteral("0")) {
        Schema::insert(data(), QStringLiteral("見積金額"),
                       {{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("データ区分"), kubun}, {QStringLiteral("ＮＯ１"), line},
                        {QStringLiteral("見積金額"), amount}, {QStringLiteral("ID"), id}});
    }
    // Gives one string per row, as ＮＯ１|ＮＯ２|ＮＯ３|単価|見積金額|ID in ＮＯ１ order, for example
    // "5|1|0|3|300|50". The project number is compared exactly, so rows under "P1 " with a
    // trailing blank do not show up for "P1".
    static QStringList stored(const QString &no) {
        QStringList out;
        Db::Rows r = data().query(QStringLiteral(R"(SELECT "ＮＯ１", "ＮＯ２", "ＮＯ３", "単価", "見積金額", "ID" FROM "見積金額" )"
                                                 R"(WHERE "工事ＮＯ" = ? ORDER BY "ＮＯ１")"),
                                  {no});
        while (r.next()) {
            QStringList cells;
            // Fifteen significant digits keep twelve- and fourteen-digit amounts out of exponent
            // notation, and a whole number prints without a decimal part.
            for (int i = 0; i < 6; ++i)
                cells << QString::number(r.value(i).toDouble(), 'g', 15);
            cells[1] = r.value(1).toString();
            cells[2] = r.value(2).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Builds the five rows as Amount_Recalc takes them. The amounts are given in tree order,
    // including the two parents at positions 0 and 1.
    static std::vector<AmountRow> tree(const QStringList &amounts) {
        // the seeded tree's shape without a database
        const char *const shape[][3] = {{"1", "1", "0"}, {"2", "2", "1"}, {"3", "3", "2"}, {"4", "2", "1"}, {"5", "1", "0"}};
        std::vector<AmountRow> rows;
        for (int i = 0; i < 5; ++i) {
            AmountRow r;
            r.no = QString::fromUtf8(shape[i][0]);
            r.level = QString::fromUtf8(shape[i][1]);
            r.parent = QString::fromUtf8(shape[i][2]);
            r.id = QString::number((i + 1) * 10);
            // value() gives an empty string past the end of the list, so an empty list means that
            // nothing was typed in any row.
            r.amount = amounts.value(i);
            r.unit = QStringLiteral("999");   // stale figures must not survive
            r.share = QStringLiteral("99.99");
            rows.push_back(r);
        }
        // Has to come after the loop, since a row is a parent only through other rows that name
        // it: row 1 is named by rows 2 and 4, row 2 by row 3.
        Amount_MarkParents(rows);
        return rows;
    }
    // Takes one field of all rows through a member pointer, in row order, so a failed comparison
    // names the index that differs.
    static QStringList column(const std::vector<AmountRow> &rows, QString AmountRow::*field) {
        QStringList out;
        for (const AmountRow &r : rows)
            out << r.*field;
        return out;
    }
    // The seeded tree for project P1 (100 ㎡) with 300 stored for 設備, the sheet open.
    static F_見積金額 *openWith設備300() {
        // The amount has to be stored before the sheet opens. With 100 ㎡ and no other amounts, 設備
        // starts at 3 per ㎡ with the whole share, and the total is 300.
        RecordFixtures::seedAmountTree();
        project(QStringLiteral("P1"), 100.0);
        storeAmount(QStringLiteral("P1"), 5, 50, 300);
        return openSheet(QStringLiteral("P1"));
    }
    static F_見積金額 *openSheet(const QString &no) {
        // A failed load comes back as null and is passed on, so callers check the pointer before
        // they use it. The focus goes to the amounts because the key helpers take no target
        // widget.
        auto *w = RecordFixtures::openSheet<F_見積金額>(QStringLiteral("F_見積金額"), no, QStringLiteral("本社"));
        if (w)
            w->Spread_A->setFocus();
        return w;
    }

private slots:
    // QtTest calls this after each data row as well as after each plain case. The TestEnv local to
    // the case is already destroyed by then, so nothing here may depend on it.
    void cleanup() { RecordFixtures::unloadSheets(); }

    // ---- roll-up and recalculation ---------------------------------------

    void recalc_data() {
        QTest::addColumn<QStringList>("typed");       // amounts of the five rows (parents ignored)
        QTest::addColumn<double>("area");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<QStringList>("total");       // amount, per ㎡, share
        // 躯体 takes the 1000 of its only child, 建築 is 1000 + 500 = 1500, and the total adds the top
        // level only: 1500 + 300 = 1800. The 7s typed on the parents are overwritten. Shares are
        // of the total, so 1500 / 1800 gives 83.33.
        QTest::newRow("three levels, area 100")
            << QStringList{"7", "7", "1000", "500", "300"} << 100.0 << QStringList{"1500", "1000", "1000", "500", "300"}
            << QStringList{"15", "10", "10", "5", "3"} << QStringList{"83.33", "55.56", "55.56", "27.78", "16.67"}
            << QStringList{"1800", "18", "100"};
        // Without an area the shares of the rows are emptied too, although they could be worked
        // out from the amounts alone. The total row keeps figures: 0 per ㎡ and a share of 100.
        QTest::newRow("area 0: per ㎡ and shares cleared")
            << QStringList{"", "", "1000", "500", "300"} << 0.0 << QStringList{"1500", "1000", "1000", "500", "300"}
            << QStringList{"", "", "", "", ""} << QStringList{"", "", "", "", ""} << QStringList{"1800", "0", "100"};
        // 1001 / 2 = 500.5 becomes 501 and 3 / 2 = 1.5 becomes 2, while the total is divided by
        // itself: 1004 / 2 = 502, not 501 + 2. The empty leaf keeps its empty amount but gets 0
        // and 0.00.
        QTest::newRow("rounding half up") << QStringList{"", "", "1001", "", "3"} << 2.0
                                          << QStringList{"1001", "1001", "1001", "", "3"}
                                          << QStringList{"501", "501", "501", "0", "2"}
                                          << QStringList{"99.70", "99.70", "99.70", "0.00", "0.30"}
                                          << QStringList{"1004", "502", "100"};
        // Parents turn into 0 while untouched leaves stay empty. A total of 0 leaves no base for
        // shares, so those are empty even though the area is set.
        QTest::newRow("nothing typed, area 50") << QStringList{} << 50.0 << QStringList{"0", "0", "", "", ""}
                                                << QStringList{"0", "0", "0", "0", "0"} << QStringList{"", "", "", "", ""}
                                                << QStringList{"0", "0", "100"};
    }
    void recalc() {
        QFETCH(QStringList, typed);
        QFETCH(double, area);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, units);
        QFETCH(QStringList, shares);
        QFETCH(QStringList, total);
        std::vector<AmountRow> rows = tree(typed);
        // The rows are changed in place and the total comes back as a separate row, so both have
        // to be checked.
        const AmountRow t = Amount_Recalc(rows, Currency::fromDouble(area));
        QCOMPARE(column(rows, &AmountRow::amount), amounts);
        QCOMPARE(column(rows, &AmountRow::unit), units);
        QCOMPARE(column(rows, &AmountRow::share), shares);
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments; the same holds for the other comparisons written this way.
        QCOMPARE((QStringList{t.amount, t.unit, t.share}), total);
    }

    // ---- stored amounts ----------------------------------------------------

    // Rows stored in another order than the tree's, one item without a row,
    // one row of an item no longer in the tree: each amount lands on its item.
    void readByIdAndRoundTrip() {
        TestEnv env;
        env.connect();
        RecordFixtures::seedAmountTree();
        project(QStringLiteral("P1"), 100.0);
        storeAmount(QStringLiteral("P1 "), 1, 50, 300);   // 設備 stored first, under the number with a blank
        storeAmount(QStringLiteral("P1"), 2, 30, 1000);
        storeAmount(QStringLiteral("P1"), 3, 99, 777);   // no such item
        storeAmount(QStringLiteral("P1"), 4, 10, 5);     // parent: rolled up again
        std::vector<AmountRow> rows = Amount_Tree(master());
        // Names are indented by one full-width space for each level below the first.
        QCOMPARE(column(rows, &AmountRow::name), (QStringList{"建築", "　躯体", "　　ｺﾝｸﾘｰﾄ", "　仕上", "設備"}));
        Amount_Read(data(), QStringLiteral("P1"), rows);
        // Reading only places stored amounts: the parent still shows its stored 5, the items
        // without a row are empty and the 777 of ID 99 is dropped. The row under "P1 " is found as
        // well.
        QCOMPARE(column(rows, &AmountRow::amount), (QStringList{"5", "", "1000", "", "300"}));
        Amount_Recalc(rows, Amount_FloorArea(data(), QStringLiteral("P1")));
        QCOMPARE(column(rows, &AmountRow::amount), (QStringList{"1000", "1000", "1000", "", "300"}));

        Amount_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")), rows);
        // Saving writes a row for each of the five items, with line, level and parent taken from
        // the tree. 仕上 had no amount and is stored as 0, and 設備 gets 300 / 100 = 3 as its 単価.
        QCOMPARE(stored(QStringLiteral("P1")), (QStringList{"1|1|0|10|1000|10", "2|2|1|10|1000|20", "3|3|2|10|1000|30",
                                                            "4|2|1|0|0|40", "5|1|0|3|300|50"}));
        // The row under the number with a blank has to be gone after the save. Since reading
        // accepts both spellings, a leftover would give 設備 two stored amounts.
        QCOMPARE(data().scalar(QStringLiteral(R"(SELECT count(*) FROM "見積金額" WHERE "工事ＮＯ" = ?)"), {QStringLiteral("P1 ")}).toInt(), 0);
        std::vector<AmountRow> again = Amount_Tree(master());
        Amount_Read(data(), QStringLiteral("P1"), again);
        // An empty amount does not survive the round trip: 仕上 comes back as 0.
        QCOMPARE(column(again, &AmountRow::amount), (QStringList{"1000", "1000", "1000", "0", "300"}));
    }

    // A failing save shows nothing half-written: the stored rows stay.
    void saveFailureKeepsRows() {
        TestEnv env;
        env.connect();
        RecordFixtures::seedAmountTree();
        RecordFixtures::registerProject(QStringLiteral("P1"));
        storeAmount(QStringLiteral("P1"), 3, 30, 1234);
        // ID 40 is the fourth item, so a save in tree order fails with rows already written. ABORT
        // undoes only the failing statement in SQLite; the earlier deletes and inserts come back
        // only if the save rolls back as a whole.
        data().exec(QStringLiteral(R"(CREATE TRIGGER fail_insert BEFORE INSERT ON "見積金額" WHEN NEW."ID" = 40 )"
                                   R"(BEGIN SELECT RAISE(ABORT, 'injected failure'); END)"));
        std::vector<AmountRow> rows = Amount_Tree(master());
        Amount_Read(data(), QStringLiteral("P1"), rows);
        // Index 2 is ｺﾝｸﾘｰﾄ, ID 30. The new 5 differs from the stored 1234, so a partial save
        // would be visible.
        rows[2].amount = QStringLiteral("5");
        QVERIFY_THROWS_EXCEPTION(QrtError, Amount_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")), rows));
        // The empty second and third fields show that this is the row inserted above and not one
        // rewritten with level 3 and parent 2.
        QCOMPARE(stored(QStringLiteral("P1")), QStringList{"3|||0|1234|30"});
    }

    // ---- the VERIDAN breakdown ---------------------------------------------

    void breakdown() {
        TestEnv env;
        env.connect();
        project(QStringLiteral("P1"), 100.0);
        struct Line {
            int seq, level;
            const char *attr, *name;
            double a1, a2, a3;
        };
        // Only the two M lines make up the totals: 3000 + 1000 in the first group and 2000 + 2000
        // in the second. Adding the S detail or the 小計 line would count the same money again. The
        // third group stays at 0 for the case without shares.
        const Line lines[] = {{1, 1, "M", " 建築工事 ", 3000, 2000, 0},
                              {2, 2, "S", "躯体", 1000, 500, 0},
                              {3, 1, "M", "設備工事", 1000, 2000, 0},
                              {4, 1, "T", "小計", 4000, 4000, 0}};
        for (const Line &l : lines)
            Schema::insert(data(), QStringLiteral("VERIDAN内訳"),
                           {{QStringLiteral("工事ＮＯ"), QStringLiteral("P1")}, {QStringLiteral("SEQ"), l.seq},
                            {QStringLiteral("階層"), l.level}, {QStringLiteral("レコード属性"), QString::fromUtf8(l.attr)},
                            {QStringLiteral("名称"), QString::fromUtf8(l.name)}, {QStringLiteral("金額1"), l.a1},
                            {QStringLiteral("金額2"), l.a2}, {QStringLiteral("金額3"), l.a3}});
        const Breakdown b = Amount_Breakdown(data(), QStringLiteral("P1"), Currency::fromLong(100));
        QCOMPARE(int(b.lines.size()), 4);
        // Blanks around the imported name are trimmed, and a second-level name is then indented by
        // two full-width spaces, where the amount tree uses one.
        QCOMPARE(b.lines[0].name, QStringLiteral("建築工事"));
        QCOMPARE(b.lines[1].name, QStringLiteral("　　躯体"));
        QCOMPARE((QStringList{b.total.amount[0], b.total.unit[0], b.total.share[0]}), (QStringList{"4000", "40", "100"}));
        QCOMPARE((QStringList{b.total.amount[1], b.total.unit[1], b.total.share[1]}), (QStringList{"4000", "40", "100"}));
        // 3000 / 100 ㎡ = 30 and 3000 / 4000 = 75.00. Each group is measured against its own total,
        // so the 500 of 躯体 is 12.50 of the second group's 4000.
        QCOMPARE((QStringList{b.lines[0].amount[0], b.lines[0].unit[0], b.lines[0].share[0]}), (QStringList{"3000", "30", "75.00"}));
        QCOMPARE((QStringList{b.lines[1].amount[1], b.lines[1].unit[1], b.lines[1].share[1]}), (QStringList{"500", "5", "12.50"}));
        QCOMPARE(b.lines[2].share[0], QStringLiteral("25.00"));
        QCOMPARE(b.lines[0].share[2], QString());   // a total of 0 gives no shares

        // on the sheet: colours by record kind, one amount group at a time
        RecordFixtures::seedAmountTree();
        F_見積金額 *w = openSheet(QStringLiteral("P1"));
        QVERIFY(w);
        Spread *ss = w->ss;
        // Two rows stand above the four lines: the total is on row 2 and the lines fill rows 3 to
        // 6.
        QCOMPARE(ss->maxRows(), 6);
        QCOMPARE(ss->text(2, 2), QStringLiteral("4000"));
        QCOMPARE(ss->text(7, 2), QStringLiteral("100"));
        QCOMPARE(ss->text(4, 3), QStringLiteral("75.00"));
        // Model indexes count from 0 and the Spread calls from 1, hence the row - 1. Row 4 holds
        // the S line, row 6 the T line and row 3 an M line.
        auto fore = [ss](int row) { return ss->model()->index(row - 1, 0).data(Qt::ForegroundRole).value<QColor>(); };
        QCOMPARE(fore(4), QColor(0, 0, 255));
        QCOMPARE(fore(6), QColor(255, 0, 128));
        QCOMPARE(fore(3), QColor(Qt::black));
        // isColumnHidden counts from 0. The three groups start at 1, 4 and 7 here, which are
        // columns 2, 5 and 8 for text(), each with amount, per ㎡ and share.
        QVERIFY(!ss->isColumnHidden(1) && ss->isColumnHidden(4));
        w->Chk_Cur[1]->click();
        QVERIFY(ss->isColumnHidden(1) && !ss->isColumnHidden(4) && ss->isColumnHidden(7));
        QVERIFY(w->Chk_Cur[1]->isChecked() && !w->Chk_Cur[0]->isChecked());

        // Enter walks the item name and the amount group shown
        ss->setFocus();
        // With the second group shown, Enter goes from the name in column 1 straight to column 5,
        // past the hidden 2 to 4. From column 7, the last one shown, it wraps to the name on the
        // next row, and Shift+Enter goes back the same way.
        ss->setActiveCell(1, 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(ss->activeCol(), 5);
        ss->setActiveCell(7, 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE((QList<int>{ss->activeCol(), ss->activeRow()}), (QList<int>{1, 4}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE((QList<int>{ss->activeCol(), ss->activeRow()}), (QList<int>{7, 3}));

        // clearing the breakdown is refused, and it stays as it was
        ss->setActiveCell(5, 3);
        // The active cell holds the second group's 2000 of 建築工事; it is read again below to show
        // that the refusal changed nothing.
        w->editMenu->action(QStringLiteral("mnu_edit_Clear"))->trigger();
        QCOMPARE(env.lastText(), QStringLiteral("VERIDAN連動データはクリアできません"));
        QCOMPARE(env.boxes.last().title, QStringLiteral("確認"));
        QCOMPARE(ss->text(5, 3), QStringLiteral("2000"));
    }

    // Nothing imported yet: an empty breakdown and no error, even without the table.
    void breakdownWithoutImport() {
        TestEnv env;
        env.connect();
        RecordFixtures::seedAmountTree();
        project(QStringLiteral("P1"), 100.0);
        QVERIFY(Amount_Breakdown(data(), QStringLiteral("P1"), Currency::fromLong(1)).lines.empty());
        // The first check ran against an empty table; from here the table itself is missing, and
        // opening the sheet has to cope with that without a message. No lines means no total row
        // either.
        data().exec(QStringLiteral(R"(DROP TABLE "VERIDAN内訳")"));
        F_見積金額 *w = openSheet(QStringLiteral("P1"));
        QVERIFY(w);
        QCOMPARE(w->ss->maxRows(), 0);
        QVERIFY(env.boxes.isEmpty());
    }

    // ---- the window, as a user works it --------------------------------------

    void typeAmountsAndLeave() {
        TestEnv env;
        env.connect();
        F_見積金額 *w = openWith設備300();
        QVERIFY(w);
        Spread *a = w->Spread_A;
        // The five items start on row 3, below the total on row 2. Columns 5, 6 and 7 hold amount,
        // per ㎡ and share, and the leaves are on rows 5, 6 and 7.
        QCOMPARE(a->maxRows(), 7);
        QCOMPARE(a->text(4, 2), QStringLiteral("合計"));
        QCOMPARE(a->text(7, 2), QStringLiteral("100"));
        QCOMPARE(a->text(5, 2), QStringLiteral("300"));
        // parents are locked; the cursor starts on the first leaf
        QVERIFY(a->isLocked(5, 3) && a->isLocked(5, 4) && !a->isLocked(5, 5) && !a->isLocked(5, 6));
        QCOMPARE(a->activeCol(), 5);
        QCOMPARE(a->activeRow(), 5);
        QVERIFY(a->isLocked(4, 5));   // names are never typed over

        typeKeys(QStringLiteral("1000"));
        pressKey(Qt::Key_Return);
        QCOMPARE(a->activeRow(), 6);   // Enter walks down the open amounts
        // One entry has to reach the whole chain above it: rows 4 and 3 become 1000 and the total
        // 1000 + 300 = 1300. Rows that were not touched change too, as the share of 設備 falls to
        // 300 / 1300 = 23.08.
        QCOMPARE(a->text(5, 5), QStringLiteral("1000"));
        QCOMPARE(a->text(5, 4), QStringLiteral("1000"));
        QCOMPARE(a->text(5, 3), QStringLiteral("1000"));
        QCOMPARE(a->text(5, 2), QStringLiteral("1300"));
        QCOMPARE(a->text(6, 3), QStringLiteral("10"));
        QCOMPARE(a->text(7, 7), QStringLiteral("23.08"));
        typeKeys(QStringLiteral("500"));
        pressKey(Qt::Key_Return);
        QCOMPARE(a->activeRow(), 7);
        QCOMPARE(a->text(5, 3), QStringLiteral("1500"));
        pressKey(Qt::Key_Return);
        QCOMPARE(a->activeRow(), 7);   // the last row stays
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(a->activeRow(), 6);
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(a->activeRow(), 5);
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(a->activeRow(), 5);   // row 3 and 4 are parents: the first open row

        // 合算: a copied amount added to the one there
        a->setActiveCell(5, 7);
        // Copies the 300 of 設備 and adds it to the 500 of 仕上. The parent follows: 1000 + 800 =
        // 1800.
        w->editMenu->action(QStringLiteral("mnu_edit_Copy"))->trigger();
        a->setActiveCell(5, 6);
        w->editMenu->action(QStringLiteral("mnu_edit_Plus"))->trigger();
        QCOMPARE(a->text(5, 6), QStringLiteral("800"));
        QCOMPARE(a->text(5, 3), QStringLiteral("1800"));
        // ｸﾘｱ empties typed amounts only
        a->setActiveCell(5, 6);
        // Emptying 仕上 takes its 800 out of 建築 again, which leaves the 1000 of ｺﾝｸﾘｰﾄ.
        w->editMenu->action(QStringLiteral("mnu_edit_Clear"))->trigger();
        QCOMPARE(a->text(5, 6), QString());
        QCOMPARE(a->text(5, 3), QStringLiteral("1000"));

        w->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
        // Deferred deletes wait for an event loop, so they are delivered by hand here. The old
        // sheet pointer must not be used after this; w is assigned again below.
        RecordFixtures::flushDeletes();
        QVERIFY(!RecordSheets::visitInProgress());
        QCOMPARE(stored(QStringLiteral("P1")), (QStringList{"1|1|0|10|1000|10", "2|2|1|10|1000|20", "3|3|2|10|1000|30",
                                                            "4|2|1|0|0|40", "5|1|0|3|300|50"}));
        // and found again
        w = openSheet(QStringLiteral("P1"));
        QCOMPARE(w->Spread_A->text(5, 5), QStringLiteral("1000"));
        QCOMPARE(w->Spread_A->text(5, 2), QStringLiteral("1300"));
    }

    // A key the amount cell cannot take never changes the number: a point
    // is taken and rounded, a minus sign makes a discount line, a number
    // the column cannot hold is refused with the old value kept.
    void typedAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");     // what the cell then holds
        QTest::addColumn<QString>("kept");     // 単価|見積金額 of the item after 戻る
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("message");
        // The rounded amount is what counts afterwards: 1235 / 100 ㎡ = 12.35, stored as 12.
        QTest::newRow("decimals rounded") << "1234.56" << "1235" << "12|1235" << 0 << QString();
        // -12.5 goes to -13 and not to -12, and -13 / 100 = -0.13 is stored as 0.
        QTest::newRow("half away from zero") << "-12.5" << "-13" << "0|-13" << 0 << QString();
        QTest::newRow("a discount line") << "-5000" << "-5000" << "-50|-5000" << 0 << QString();
        // Twelve nines are the upper limit. The figure per ㎡ is 9999999999.99, which rounds up to
        // 10000000000.
        QTest::newRow("the largest amount") << "999999999999" << "999999999999" << "10000000000|999999999999" << 0
                                            << QString();
        // A refused entry leaves both the cell and the stored row at the 300 the case started
        // with, and one message is shown.
        QTest::newRow("thirteen digits refused")
            << "1234567890123" << "300" << "3|300" << 1
            << "この欄に入力できるのは -999,999,999,999 から 999,999,999,999 までの値です。元の値のままにします。";
        QTest::newRow("a lone sign refused") << "-" << "300" << "3|300" << 1
                                             << "数値として読めない値です。元の値のままにします。";
    }
    void typedAmounts() {
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        QFETCH(QString, kept);
        QFETCH(int, boxes);
        QFETCH(QString, message);
        TestEnv env;
        env.connect();
        F_見積金額 *w = openWith設備300();
        QVERIFY(w);
        // Keys reach the sheet only while its window is active, so the test waits for that before
        // the first one.
        QVERIFY(QTest::qWaitForWindowActive(w));
        Spread *a = w->Spread_A;
        // Two Enters without typing walk from ｺﾝｸﾘｰﾄ on row 5 past 仕上 to row 7 and leave the
        // amounts alone.
        pressKey(Qt::Key_Return);
        pressKey(Qt::Key_Return);
        QCOMPARE(a->activeRow(), 7);   // 設備
        typeKeys(typed);
        pressKey(Qt::Key_Return);
        QCOMPARE(a->text(5, 7), cell);
        // Retries while events are processed, so a message that appears only after the key press
        // has returned is still counted.
        QTRY_COMPARE(int(env.boxes.size()), boxes);
        if (boxes)
            QCOMPARE(env.lastText(), message);
        w->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
        RecordFixtures::flushDeletes();
        // 設備 has the highest line number and is therefore last; fields 3 to 4 are 単価 and 見積金額.
        QCOMPARE(stored(QStringLiteral("P1")).last().section(QLatin1Char('|'), 3, 4), kept);
    }

    // Amounts far past what a share times 100 or a figure per ㎡ of a small
    // area holds in 4-decimal money: the sheet works them out and stores a
    // parent that is the sum of its items, with no error on any move.
    void largeAmounts() {
        TestEnv env;
        env.connect();
        Schema::insert(master(), QStringLiteral("工事金額名称ﾏｽﾀ"),
                       {{QStringLiteral("番号"), 1}, {QStringLiteral("合計区分"), 1}, {QStringLiteral("親ID"), 0},
                        {QStringLiteral("名称"), QStringLiteral("建築")}, {QStringLiteral("ID"), 1}});
        // Twelve children under one parent. All but the last get the largest amount now, and the
        // thirteenth item is left for typing on the sheet.
        for (int i = 2; i <= 13; ++i) {
            Schema::insert(master(), QStringLiteral("工事金額名称ﾏｽﾀ"),
                           {{QStringLiteral("番号"), i}, {QStringLiteral("合計区分"), 2}, {QStringLiteral("親ID"), 1},
                            {QStringLiteral("名称"), QStringLiteral("工種%1").arg(i)}, {QStringLiteral("ID"), i}});
            if (i < 13)
                storeAmount(QStringLiteral("P1"), i, i, 999999999999.0);
        }
        // An area below 1 makes the figures per ㎡ larger than the amounts: 0.5 doubles them.
        project(QStringLiteral("P1"), 0.5);
        F_見積金額 *w = openSheet(QStringLiteral("P1"));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        Spread *a = w->Spread_A;
        QCOMPARE(a->activeRow(), 4);
        // The parent is on row 3 and the children on rows 4 to 15, so eleven Enters lead to the
        // item still empty.
        for (int r = 4; r < 15; ++r)
            pressKey(Qt::Key_Return);
        QCOMPARE(a->activeRow(), 15);
        typeKeys(QStringLiteral("999999999999"));
        pressKey(Qt::Key_Return);
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        // 12 × 999999999999 = 11999999999988, and divided by 0.5 it is 23999999999976. Times 100
        // for the share it would be about 1.2e15, more than the roughly 9.2e14 that a 64-bit count
        // of ten-thousandths can hold. One child is 1/12 of it, 8.33.
        QCOMPARE(a->text(5, 3), QStringLiteral("11999999999988"));
        QCOMPARE(a->text(6, 3), QStringLiteral("23999999999976"));
        QCOMPARE(a->text(7, 3), QStringLiteral("100.00"));
        QCOMPARE(a->text(6, 15), QStringLiteral("1999999999998"));
        QCOMPARE(a->text(7, 15), QStringLiteral("8.33"));
        QCOMPARE((QStringList{a->text(5, 2), a->text(6, 2)}), (QStringList{"11999999999988", "23999999999976"}));
        QVERIFY2(env.boxes.isEmpty(), qPrintable(env.lastText()));
        w->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
        RecordFixtures::flushDeletes();
        QVERIFY(env.boxes.isEmpty());
        QCOMPARE(stored(QStringLiteral("P1")).first(), QStringLiteral("1|1|0|23999999999976|11999999999988|1"));
    }

    // No figure is ever cut short on the sheet: the figure columns widen to
    // their widest figure, on the amounts and on the breakdown.
    void figuresShownWhole() {
        TestEnv env;
        env.connect();
        RecordFixtures::seedAmountTree();
        project(QStringLiteral("P1"), 0.5);
        for (int id : {30, 40, 50})
            storeAmount(QStringLiteral("P1"), id / 10, id, -999999999999.0);
        Schema::insert(data(), QStringLiteral("VERIDAN内訳"),
                       {{QStringLiteral("工事ＮＯ"), QStringLiteral("P1")}, {QStringLiteral("SEQ"), 1}, {QStringLiteral("階層"), 1},
                        {QStringLiteral("レコード属性"), QStringLiteral("M")}, {QStringLiteral("名称"), QStringLiteral("建築工事")},
                        {QStringLiteral("金額1"), -999999999999.0}, {QStringLiteral("金額2"), 1.0}, {QStringLiteral("金額3"), 0.0}});
        F_見積金額 *w = openSheet(QStringLiteral("P1"));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The display data carries the minus sign and the thousands separators, which text() does
        // not show, so widths are measured on it. The index is row 2, the total: three times the
        // amount, and twice that per ㎡.
        QCOMPARE(w->Spread_A->model()->index(1, 4).data().toString(), QStringLiteral("-2,999,999,999,997"));
        QCOMPARE(w->Spread_A->model()->index(1, 5).data().toString(), QStringLiteral("-5,999,999,999,994"));
        for (Spread *s : {w->Spread_A, w->ss}) {
            const QFontMetrics fm(s->font());
            // Qt's item views keep the focus frame margin plus one pixel free on both sides of a
            // text; a column without that room would show the figure shortened.
            const int margins = 2 * (s->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, s) + 1);
            // Column 1 is left out as it holds no figures. Hidden columns are skipped because
            // their width is reported as 0.
            for (int c = 2; c <= s->maxCols(); ++c) {
                if (s->isColumnHidden(c - 1))
                    continue;
                for (int r = 1; r <= s->maxRows(); ++r) {
                    const QString t = s->model()->index(r - 1, c - 1).data().toString();
                    QVERIFY2(fm.horizontalAdvance(t) + margins <= s->columnWidth(c - 1),
                             qPrintable(QStringLiteral("%1: column %2 row %3 「%4」").arg(s->objectName()).arg(c).arg(r).arg(t)));
                }
            }
        }
    }

    // The overview changes the floor area while the amount sheet is open:
    // back on the amounts every figure per ㎡ and every share is the new
    // area's, on the sheet, on the breakdown and as stored.
    void areaChangedMeanwhile_data() {
        QTest::addColumn<QString>("area");   // typed on the overview
        QTest::addColumn<QStringList>("shown");   // per ㎡ of 設備, its share, per ㎡ of the breakdown line
        QTest::addColumn<QString>("kept");        // 単価 of 設備
        // 300000 / 3000 = 100 and 600000 / 3000 = 200, half of the 200 and 400 shown for 1500 ㎡.
        // 設備 is the only amount, so its share stays 100.00.
        QTest::newRow("changed") << "3000" << QStringList{"100", "100.00", "200"} << "100";
        // Without an area the sheet shows blanks, while the stored 単価 is 0.
        QTest::newRow("emptied") << "" << QStringList{"", "", ""} << "0";
    }
    void areaChangedMeanwhile() {
        QFETCH(QString, area);
        QFETCH(QStringList, shown);
        QFETCH(QString, kept);
        TestEnv env;
        env.connect();
        RecordFixtures::seedAmountTree();
        project(QStringLiteral("P1"), 1500.0);
        storeAmount(QStringLiteral("P1"), 5, 50, 300000);
        Schema::insert(data(), QStringLiteral("VERIDAN内訳"),
                       {{QStringLiteral("工事ＮＯ"), QStringLiteral("P1")}, {QStringLiteral("SEQ"), 1}, {QStringLiteral("階層"), 1},
                        {QStringLiteral("レコード属性"), QStringLiteral("M")}, {QStringLiteral("名称"), QStringLiteral("建築工事")},
                        {QStringLiteral("金額1"), 600000.0}, {QStringLiteral("金額2"), 0.0}, {QStringLiteral("金額3"), 0.0}});
        F_見積金額 *w = openSheet(QStringLiteral("P1"));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE((QStringList{w->Spread_A->text(6, 7), w->ss->text(3, 3)}), (QStringList{"200", "400"}));
        QStringList seen;
        // The handler runs for the dialogs in turn: on the overview it changes the area and moves
        // back, and on the amounts it notes the figures before leaving. A QVERIFY that fails in
        // the overview helper returns only from that helper; the case then fails on what was
        // noted.
        Modal::setHandler([&](QDialog &d) {
            if (auto *ov = dynamic_cast<F_工事概要 *>(&d))
                RecordFixtures::typeFloorAreaAndMove(ov, area, ov->Command5);
            else if (auto *m = dynamic_cast<F_見積金額 *>(&d)) {
                seen << m->Spread_A->text(6, 7) << m->Spread_A->text(7, 7) << m->ss->text(3, 3);
                m->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
            }
        });
        w->Command5->click();
        // The handler refers to locals of this function, so it has to be removed before they go
        // out of scope.
        Modal::setHandler({});
        RecordFixtures::flushDeletes();
        QVERIFY2(env.boxes.isEmpty(), qPrintable(env.lastText()));
        QCOMPARE(seen, shown);
        QCOMPARE(stored(QStringLiteral("P1")).last().section(QLatin1Char('|'), 3, 3), kept);
    }

    // The right click opens the menu only where it may act.
    void rightClickRules() {
        TestEnv env;
        env.connect();
        RecordFixtures::seedAmountTree();
        project(QStringLiteral("P1"), 100.0);
        F_見積金額 *w = openSheet(QStringLiteral("P1"));
        QVERIFY(w);
        // The rules are called directly with sheet, column and row, so no menu opens and waits for
        // input.
        const EditMenuDef &def = w->editMenu->menuDef();
        QVERIFY(def.allowPopup(w->Spread_A, 5, 5));
        QVERIFY(!def.allowPopup(w->Spread_A, 5, 3));   // a parent
        QVERIFY(!def.allowPopup(w->Spread_A, 5, 2));   // the total
        QVERIFY(!def.allowPopup(w->Spread_A, 4, 5));
        // On the breakdown the name column is refused and the figures are allowed, though they can
        // only be copied.
        QVERIFY(!def.allowPopup(w->ss, 1, 3));
        QVERIFY(def.allowPopup(w->ss, 2, 3));
        // The action states are set by this call, so they are read only after it. Nothing has been
        // copied in this case, and adding is disabled.
        def.beforePopup();
        QVERIFY(!w->editMenu->action(QStringLiteral("nmu_edit_Cut"))->isEnabled());
        QVERIFY(w->editMenu->action(QStringLiteral("mnu_edit_Copy"))->isEnabled());
        QVERIFY(!w->editMenu->action(QStringLiteral("mnu_edit_Plus"))->isEnabled());
        QVERIFY(!w->editMenu->action(QStringLiteral("mnu_edit_G_In"))->isVisible());
    }
};

// Creates the QApplication the widgets need and runs the private slots. The class is declared in a
// .cpp file, so the moc output has to be included below it.
QTEST_MAIN(TstAmounts)
#include "tst_amounts.moc"
