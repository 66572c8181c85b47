/*
 * Drives the master-maintenance functions first with literal lists and then through their windows,
 * and compares the tables afterwards as flattened strings such as "2/2/1/A-1/2". Tests that touch
 * a database build a TestEnv and connect it before anything else, because the helpers read the
 * connections from the global G(). Window tests install a Modal handler before they trigger the
 * menu action; the handler edits and closes the dialog, and the test then checks rows, locks and
 * message boxes. What the tests share is that global state: the two databases, Mst_Kind and the
 * lock rows.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_マスタメンテ.h"
#include "core/F_マスタメンテ2.h"
#include "core/F_工事概要マスタ.h"
#include "core/F_物件一覧.h"
#include "core/M_マスタメンテ.h"
#include "core/M_マスタメンテ2.h"
#include "core/M_工事概要マスタ.h"
#include "core/M_排他処理.h"
#include "core/SheetEditMenu.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Spread.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// QFETCH and addColumn carry values through Qt's metatype system, which does not know this enum
// until it is declared here.
Q_DECLARE_METATYPE(LevelCheck::Result)

// The code/name masters, the amount-item tree and the overview defaults.
class TstMasters : public QObject {
    Q_OBJECT

    static QStringList names(const QString &table) {
        // Gives "number:name" for a row. A null and an empty name both come out as "2:", so the
        // expected lists cannot tell them apart.
        QStringList out;
        // A table name cannot be bound as a parameter, so it is put into the statement text. The
        // ORDER BY makes the lists comparable item by item.
        Db::Rows r = G().DbMaster->query(QStringLiteral(R"(SELECT "番号", "名称" FROM "%1" ORDER BY "番号")").arg(table));
        while (r.next())
            out << r.value(0).toString() + QLatin1Char(':') + r.value(1).toString();
        return out;
    }
    // Gives a row as 番号/合計区分/親ID/名称/ID. "2/2/1/A-1/2" is row 2 at level 2 under row 1, named A-1,
    // with the ID 2.
    static QStringList tree() {
        QStringList out;
        Db::Rows r = G().DbMaster->query(QStringLiteral(
            R"(SELECT "番号", "合計区分", "親ID", "名称", "ID" FROM "工事金額名称ﾏｽﾀ" ORDER BY "番号")"));
        while (r.next())
            out << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                               r.value(4).toString()}
                       .join(QLatin1Char('/'));
        return out;
    }
    // 工事ＮＯ/データ区分/ＮＯ１ of the amount rows of an ID
    static QStringList amounts(int id) {
        // Project lines and template lines of the ID come back together, told apart by the middle
        // part: "P1/0/3" is a project line and "P1/1/99" a template line.
        QStringList out;
        Db::Rows r = G().DbData->query(QStringLiteral(R"(SELECT "工事ＮＯ", "データ区分", "ＮＯ１" FROM "見積金額" WHERE "ID" = ? )"
                                                      R"(ORDER BY "工事ＮＯ", "データ区分")"),
                                       {id});
        while (r.next())
            out << r.value(0).toString() + QLatin1Char('/') + r.value(1).toString() + QLatin1Char('/') + r.value(2).toString();
        return out;
    }
    static void project(const QString &no, const QString &kubun = QStringLiteral("0")) {
        Schema::insert(*G().DbData, QStringLiteral("工事概要"),
                       {{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("データ区分"), kubun}});
    }
    // ＮＯ１ is set to 99, a number no row of the small test trees reaches. A line that still shows
    // 99 was put in here, while a line written by saveTree shows a row number.
    static void amount(const QString &no, int id, const QString &kubun) {
        Schema::insert(*G().DbData, QStringLiteral("見積金額"),
                       {{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("データ区分"), kubun}, {QStringLiteral("ID"), id},
                        {QStringLiteral("ＮＯ１"), 99}});
    }
    // A tree of 1 A, 2 A-1, 3 B (IDs 1, 2, 3); projects P1, P2 with amounts
    // of every item; a template T1 and P1's template line with the ID 2.
    static void treeFixture() {
        // The tree is saved before the projects exist, so the amount lines come from the amount
        // calls below and carry 99. The parent fields are left blank because saveTree works them
        // out from the levels.
        saveTree(*G().DbMaster, *G().DbData,
                 {{"1", "", "A", "1"}, {"2", "", "A-1", "2"}, {"1", "", "B", "3"}}, {});
        project(QStringLiteral("P1"));
        project(QStringLiteral("P2"));
        project(QStringLiteral("T1"), QStringLiteral("1"));
        // Two projects times three IDs give six project lines.
        for (const char *no : {"P1", "P2"})
            for (int id = 1; id <= 3; ++id)
                amount(QString::fromLatin1(no), id, QStringLiteral("0"));
        // With this template line the ID 2 has three amount lines: two of projects, which go when
        // the item is removed, and this one, which stays.
        amount(QStringLiteral("P1"), 2, QStringLiteral("1"));
    }
    // The fourth argument of addUser is the right to maintain masters: masterRefusals passes false
    // there and expects the message about the missing right.
    static void login(TestEnv &env, bool master = true) {
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"), true, master);
    }
    static int locks() { return lockCount(); }

private slots:
    // Rows are counted from 1, for the row asked about and for the parent found, so the parent 0
    // means there is none. A refused level also reports the parent 0.
    void levelCheck_data() {
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<int>("row");
        QTest::addColumn<LevelCheck::Result>("result");
        QTest::addColumn<int>("parent");
        QTest::addColumn<QString>("message");
        using R = LevelCheck::Result;
        // A blank level is neither accepted nor refused: the result is None with no message, so a
        // row not yet filled in causes no complaint.
        QTest::newRow("empty") << QStringList{""} << 1 << R::None << 0 << "";
        QTest::newRow("top item") << QStringList{"1"} << 1 << R::Parent << 0 << "";
        QTest::newRow("child") << QStringList{"1", "2"} << 2 << R::Parent << 1 << "";
        // Searching upwards from row 4 (level 2), row 3 has level 3 and row 2 has level 2, so
        // neither can be the parent. Row 1 with level 1 is the first that fits.
        QTest::newRow("nearest parent") << QStringList{"1", "2", "3", "2"} << 4 << R::Parent << 1 << "";
        // Row 2 has no level and is passed over, so row 3 still finds its parent in row 1.
        QTest::newRow("a blank row between") << QStringList{"1", "", "2"} << 3 << R::Parent << 1 << "";
        QTest::newRow("grandchild") << QStringList{"1", "2", "3"} << 3 << R::Parent << 2 << "";
        QTest::newRow("level 0") << QStringList{"0"} << 1 << R::Refused << 0 << "階層 ０ は無効です。1 以上をセットして下さい";
        // Nothing stands above row 1, so no level deeper than 1 can have a parent there.
        QTest::newRow("level 2 on row 1") << QStringList{"2"} << 1 << R::Refused << 0 << "階層2は入力できません";
        // Level 3 needs a level 2 above it, and here only a level 1 is found.
        QTest::newRow("skipping a level") << QStringList{"1", "3"} << 2 << R::Refused << 0 << "階層3は入力できません";
        // Text that is not a number is handled like a blank level, unlike "0", which is refused
        // with its own message.
        QTest::newRow("not a number") << QStringList{"x"} << 1 << R::None << 0 << "";
    }
    void levelCheck() {
        QFETCH(QStringList, levels);
        QFETCH(int, row);
        QFETCH(LevelCheck::Result, result);
        QFETCH(int, parent);
        QFETCH(QString, message);
        const LevelCheck c = checkLevel(levels, row);
        QCOMPARE(c.result, result);
        QCOMPARE(c.parent, parent);
        QCOMPARE(c.message, message);
    }

    // hasChildren looks down from the row asked about, the opposite direction to checkLevel.
    void children_data() {
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("has");
        QTest::newRow("child below") << QStringList{"1", "2"} << 1 << true;
        // Row 2 has the same level as row 1 and so ends the part of the tree that belongs to row
        // 1. The level 2 in row 3 is a child of row 2.
        QTest::newRow("sibling below") << QStringList{"1", "1", "2"} << 1 << false;
        // A blank row does not end the search; the level 2 below it still counts for row 1.
        QTest::newRow("child after a blank row") << QStringList{"1", "", "2"} << 1 << true;
        QTest::newRow("middle of three") << QStringList{"1", "2", "3"} << 2 << true;
        QTest::newRow("leaf") << QStringList{"1", "2", "3"} << 3 << false;
        QTest::newRow("child after a grandchild") << QStringList{"1", "2", "3", "2"} << 1 << true;
    }
    void children() {
        QFETCH(QStringList, levels);
        QFETCH(int, row);
        QFETCH(bool, has);
        QCOMPARE(hasChildren(levels, row), has);
    }

    // IDs already present are kept, and blank ones count up from the highest ID in the list, in
    // row order. Gaps are not filled: with 3 and 1 in use the new ID is 4, not 2.
    void newIds_data() {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("assigned");
        QTest::newRow("one new") << QStringList{"3", "", "1"} << QStringList{"3", "4", "1"};
        // The highest ID is 5, so the first blank row gets 6 and the last one 7, although the 5
        // stands between them.
        QTest::newRow("two new, consecutive") << QStringList{"", "5", ""} << QStringList{"6", "5", "7"};
        QTest::newRow("all new") << QStringList{"", "", ""} << QStringList{"1", "2", "3"};
        // A copied row brings its source's ID along. The first 5 keeps it and the second is
        // treated as new, 5 + 1 = 6, since two items with one ID would share their amount lines.
        QTest::newRow("a copied row gets its own") << QStringList{"5", "2", "5"} << QStringList{"5", "2", "6"};
        // Text that is no number counts as a missing ID and does not affect the highest one, so x
        // becomes 2 + 1 = 3.
        QTest::newRow("no number") << QStringList{"x", "2"} << QStringList{"3", "2"};
    }
    void newIds() {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, assigned);
        QCOMPARE(assignIds(ids), assigned);
    }

    void codeNameMasters_data() { serverRows(); }
    void codeNameMasters() {
        QFETCH(QString, server);
        TestEnv env;
        env.connect(server != QStringLiteral("(local)"));
        // The leading :: picks the free function; without it the name would mean this test slot.
        // The cast is needed because QCOMPARE wants both sides to have the same type.
        QCOMPARE(int(::codeNameMasters().size()), 13);
        // Table and title are separate entries: 敷地ﾏｽﾀ is shown as 敷地状況ﾏｽﾀ-, and number 13 has no
        // trailing dash. A title cannot be derived from the table name.
        QCOMPARE(codeNameMaster(9).table, QStringLiteral("敷地ﾏｽﾀ"));
        QCOMPARE(codeNameMaster(9).title, QStringLiteral("敷地状況ﾏｽﾀ-"));
        QCOMPARE(codeNameMaster(13).title, QStringLiteral("土質ﾏｽﾀ"));
        // Numbers run from 1 to 13; one past the end throws instead of giving back some entry.
        QVERIFY_THROWS_EXCEPTION(QrtError, codeNameMaster(14));
        // A name's code is its position in the list. The empty second name must be stored too, or
        // S造 would slip from code 3 to code 2 and whatever refers to the code would mean another
        // name.
        saveMaster(*G().DbMaster, QStringLiteral("構造ﾏｽﾀ"), {QStringLiteral("RC造"), QString(), QStringLiteral("S造")});
        QCOMPARE(names(QStringLiteral("構造ﾏｽﾀ")), (QStringList{"1:RC造", "2:", "3:S造"}));
        QCOMPARE(masterNames(*G().DbMaster, QStringLiteral("構造ﾏｽﾀ")), (QStringList{"RC造", "", "S造"}));
    }

    void saveTreeAddsAndRemovesAmounts_data() { serverRows(); }
    void saveTreeAddsAndRemovesAmounts() {
        QFETCH(QString, server);
        TestEnv env;
        env.connect(server != QStringLiteral("(local)"));
        treeFixture();
        QCOMPARE(tree(), (QStringList{"1/1/0/A/1", "2/2/1/A-1/2", "3/1/0/B/3"}));
        // a stray project row of the next ID must not stop the save
        amount(QStringLiteral("P2"), 4, QStringLiteral("0"));
        // B-1 and an unnamed row are new; A-1 (ID 2) was removed
        const std::vector<TreeRow> saved =
            saveTree(*G().DbMaster, *G().DbData,
                     {{"1", "9", "A", "1"}, {"1", "", "B", "3"}, {"2", "", "B-1", ""}, {"", "", "", ""}}, {2});
        // The parent column holds a row number, not an ID: B-1 has the parent 2, the row of B,
        // although B's ID is 3. The row without level or name is stored at level 1 with no parent.
        // The new IDs follow the highest one kept, 3, and become 4 and 5.
        QCOMPARE(tree(), (QStringList{"1/1/0/A/1", "2/1/0/B/3", "3/2/2/B-1/4", "4/1/0//5"}));
        // The returned rows carry the IDs just given out. A caller that goes on with its old rows
        // would send blank IDs again and get new items.
        QCOMPARE(saved[2].id, QStringLiteral("4"));
        QCOMPARE(saved[0].parent, QStringLiteral("0"));   // recomputed from the levels
        // P1 receives a new line whose ＮＯ１ is 3, the row of B-1. P2 already had a line of ID 4,
        // and that one is left alone with its 99.
        QCOMPARE(amounts(4), (QStringList{"P1/0/3", "P2/0/99"}));
        QCOMPARE(amounts(5), (QStringList{"P1/0/4", "P2/0/4"}));
        QCOMPARE(amounts(2), QStringList{"P1/1/99"});      // the template's line stays
        // Two projects with lines of the IDs 1 and 3 make 2 x 2 = 4.
        QCOMPARE(projectAmountCount(*G().DbData, {1, 3}), 4);
        // saving again adds nothing
        saveTree(*G().DbMaster, *G().DbData, saved, {});
        // The rows passed in this time already have their IDs, so no second pair of lines appears.
        QCOMPARE(amounts(5).size(), 2);
    }

    // The last item removed and a new one added in the same save: the new
    // item takes the freed ID but none of the removed item's amounts.
    void saveTreeReusedIdStartsEmpty() {
        TestEnv env;
        env.connect();
        treeFixture();
        // With 3 removed the highest ID left is 2, so C gets 3 again, the very ID in the removed
        // list. The old lines of 3 must therefore go before the new ones are added.
        saveTree(*G().DbMaster, *G().DbData, {{"1", "", "A", "1"}, {"2", "", "A-1", "2"}, {"1", "", "C", ""}}, {3});
        QCOMPARE(tree(), (QStringList{"1/1/0/A/1", "2/2/1/A-1/2", "3/1/0/C/3"}));
        // ＮＯ１ is 3, the row of C, and not the fixture's 99, which shows that the lines are new.
        QCOMPARE(amounts(3), (QStringList{"P1/0/3", "P2/0/3"}));
        // a removed row put back with its ID keeps its amounts
        saveTree(*G().DbMaster, *G().DbData, {{"1", "", "C", "3"}, {"1", "", "A", "1"}, {"2", "", "A-1", "2"}}, {3});
        // The ID 3 is in the rows and in the removed list, and the rows win. C now stands on row
        // 1, so lines made anew would show 1; the 3 proves that the old ones were kept.
        QCOMPARE(amounts(3), (QStringList{"P1/0/3", "P2/0/3"}));
    }

    void saveTreeFailureLeavesBoth() {
        TestEnv env;
        env.connect();
        treeFixture();
        // The trigger lets two rows in and fails on the third, so the save breaks off after it has
        // begun to write and has something to undo.
        G().DbMaster->exec(R"(CREATE TRIGGER inject BEFORE INSERT ON "工事金額名称ﾏｽﾀ" WHEN NEW."番号" = 3 )"
                           R"(BEGIN SELECT RAISE(ABORT, 'injected'); END)");
        const QStringList before = tree();
        QVERIFY_THROWS_EXCEPTION(QrtError, saveTree(*G().DbMaster, *G().DbData,
                                                    {{"1", "", "A", "1"}, {"1", "", "B", "3"}, {"1", "", "C", ""}}, {2}));
        QCOMPARE(tree(), before);
        // The save asked for the ID 2 to be removed; its two project lines and the template line
        // must all be there still, although they live in the other database.
        QCOMPARE(amounts(2).size(), 3);
        // C would have become 3 + 1 = 4, so a line with that ID would be left over from the failed
        // save.
        QCOMPARE(amounts(4), QStringList{});
    }

    // The window of one code/name master from the main window's menu.
    void codeNameWindow() {
        TestEnv env;
        login(env);
        saveMaster(*G().DbMaster, QStringLiteral("用途ﾏｽﾀ"), {QStringLiteral("事務所"), QStringLiteral("店舗"), QStringLiteral("倉庫")});
        F_物件一覧 w(QStringLiteral("A"));
        int round = 0;
        // The handler runs for each opening of the window, and round tells which one it is. A
        // failing QCOMPARE in here only leaves the handler, not the test, while Qt still records
        // the failure.
        Modal::setHandler([&](QDialog &d) {
            auto &m = static_cast<F_マスタメンテ &>(d);
            ++round;
            QCOMPARE(m.windowTitle(), QStringLiteral("ﾏｽﾀﾒﾝﾃﾅﾝｽ"));
            QCOMPARE(m.t_title->text(), QStringLiteral("用途ﾏｽﾀ-"));
            // The menu item chooses the master by setting this number, and the window takes its
            // title and table from it.
            QCOMPARE(G().Mst_Kind, std::uint8_t(7));
            QCOMPARE(locks(), 1);
            Spread *s = m.Mst_spread;
            // The sheet has 100 rows even for three names.
            QCOMPARE(s->maxRows(), 100);
            if (round == 1) {
                // Spread takes the column first and then the row, both from 1. Column 1 shows the
                // code and column 2 the name.
                QCOMPARE(s->text(1, 2), QStringLiteral("2"));
                QCOMPARE(s->text(2, 2), QStringLiteral("店舗"));
                s->setActiveCell(2, 2);
                s->setSelectedBlock(2, 2, 2, 2);
                m.editMenu->action(QStringLiteral("mnu_Edit_Delete"))->trigger();   // any selection deletes the row
                QCOMPARE(s->text(2, 2), QStringLiteral("倉庫"));
                // This button saves and leaves the window open, so the table can be checked while
                // editing goes on. Codes are given out anew from the rows: 倉庫 moves from 3 to 2.
                m.CMD_Kousin->click();
                QCOMPARE(names(QStringLiteral("用途ﾏｽﾀ")), (QStringList{"1:事務所", "2:倉庫"}));
                s->setText(2, 4, QStringLiteral("工場"));   // a blank row 3 between
                m.CMD_Return->click();
            } else {
                s->setText(2, 1, QStringLiteral("変更"));
                m.close();   // the close box discards
            }
        });
        w.action(QStringLiteral("Yoto"))->trigger();
        // The blank row 3 is stored so that 工場 keeps the code 4, while the blank rows after the
        // last name are not stored.
        QCOMPARE(names(QStringLiteral("用途ﾏｽﾀ")), (QStringList{"1:事務所", "2:倉庫", "3:", "4:工場"}));
        QCOMPARE(locks(), 0);
        w.action(QStringLiteral("Yoto"))->trigger();
        QCOMPARE(names(QStringLiteral("用途ﾏｽﾀ")).first(), QStringLiteral("1:事務所"));
        QCOMPARE(locks(), 0);
        // The checks inside the handler count for nothing if it never runs, so the number of
        // openings is compared as well.
        QCOMPARE(round, 2);
        QVERIFY(env.boxes.isEmpty());
    }

    // More names than the designed sheet: all are shown and saved again.
    void codeNameWindowGrows() {
        TestEnv env;
        login(env);
        // 150 names are more than the 100 rows the sheet otherwise starts with.
        QStringList many;
        for (int i = 1; i <= 150; ++i)
            many << QStringLiteral("名%1").arg(i);
        saveMaster(*G().DbMaster, QStringLiteral("土質ﾏｽﾀ"), many);
        // The window is built here without the menu, which would otherwise have set the number of
        // the master.
        G().Mst_Kind = 13;
        F_マスタメンテ m;
        QCOMPARE(m.Mst_spread->maxRows(), 150);
        m.Mst_spread->setActiveCell(2, 1);
        // The -1 for both columns selects whole rows, here rows 1 and 2, so the insert adds two.
        m.Mst_spread->setSelectedBlock(-1, 1, -1, 2);
        m.editMenu->action(QStringLiteral("mnu_edit_G_In_Cp"))->trigger();   // 行挿入 on a full sheet
        // The sheet has to grow to 152 rows; with a fixed length the two inserted rows would push
        // the last names off its end.
        QCOMPARE(m.Mst_spread->text(2, 152), QStringLiteral("名150"));
        QVERIFY(m.save());
        QCOMPARE(names(QStringLiteral("土質ﾏｽﾀ")).size(), 152);
        // The two blank rows at the top are stored as codes 1 and 2, so the first name now has the
        // code 3.
        QCOMPARE(names(QStringLiteral("土質ﾏｽﾀ")).at(2), QStringLiteral("3:名1"));
    }

    void masterRefusals_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("message");
        QTest::newRow("code/name, no right") << "Kensetuti" << false << "ﾏｽﾀｰ管理の権限がありません";
        QTest::newRow("tree, no right") << "KOJI_KINGAKU" << false << "ﾏｽﾀｰ管理の権限がありません";
        QTest::newRow("defaults, no right") << "KOJI_GAIYO_MNT" << false << "ﾏｽﾀｰ管理の権限がありません";
        QTest::newRow("code/name, another user") << "Tisitu" << true << "ﾏｽﾀｰ管理は他者が作業していない時のみ行なえます";
        QTest::newRow("tree, another user") << "KOJI_KINGAKU" << true << "ﾏｽﾀｰ管理は他者が作業していない時のみ行なえます";
    }
    void masterRefusals() {
        QFETCH(QString, item);
        QFETCH(bool, right);
        QFETCH(QString, message);
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("B"), QStringLiteral("p"));
        // B's login lock stands for another user at work, which by itself is enough to refuse
        // master maintenance to A.
        takeLoginLock(QStringLiteral("B"));
        env.addUser(QStringLiteral("A"), QStringLiteral("p"), true, right);
        // In the cases without the right the locks are cleared, so that the missing right is the
        // one reason left for refusing.
        if (!right)
            clearAllLocks();
        F_物件一覧 w(QStringLiteral("A"));
        bool opened = false;
        Modal::setHandler([&](QDialog &) { opened = true; });
        w.action(item)->trigger();
        QVERIFY(!opened);
        QCOMPARE(env.texts(), QStringList{message});
        // A refused attempt must leave no lock of A behind, or it would block the other users
        // afterwards.
        QCOMPARE(lockCount(QStringLiteral(R"("ユーザー名" = 'A')")), 0);
    }

    // The tree window: level checks as cells are left, deletion, saving on close.
    void treeWindow() {
        TestEnv env;
        login(env);
        treeFixture();
        F_物件一覧 w(QStringLiteral("A"));
        Modal::setHandler([&](QDialog &d) {
            auto &t = static_cast<F_マスタメンテ2 &>(d);
            Spread *s = t.Mst_spread;
            QCOMPARE(t.t_title->text(), QStringLiteral("工事金額名称マスタ"));
            // Three items are shown on a sheet of 35 rows; the rest are blank rows to type into.
            QCOMPARE(s->maxRows(), 35);
            QVERIFY(s->isLocked(2, 1));
            // isColumnHidden is Qt's own and counts from 0, so this is the fourth column. The
            // names are in Spread's column 3, which stays visible.
            QVERIFY(s->isColumnHidden(3));
            // a level without a parent is refused as the cell is left
            s->setActiveCell(1, 4);
            s->setText(1, 4, QStringLiteral("4"));
            // The check runs when the active cell moves away, not when the text is set, so this
            // move is what triggers it.
            s->setActiveCell(3, 4);
            QCOMPARE(env.lastText(), QStringLiteral("階層4は入力できません"));
            // The refused level is wiped and the active cell goes back to the level column, so the
            // user can type it again at once.
            QCOMPARE(s->text(1, 4), QString());
            QCOMPARE(s->activeCol(), 1);
            s->setText(1, 4, QStringLiteral("2"));
            s->setActiveCell(3, 4);
            // Row 4 now has level 2 below B, and its parent column shows 3, the row of B.
            QCOMPARE(s->text(2, 4), QStringLiteral("3"));
            s->setText(3, 4, QStringLiteral("B-1"));
            // A has a child: refused
            s->selectRows(1, 1);
            t.editMenu->deleteRows();
            QCOMPARE(env.lastText(), QStringLiteral("子階層があるため削除できません"));
            QCOMPARE(s->text(3, 1), QStringLiteral("A"));
            // A-1 has amounts: asked; No keeps it
            env.answers.push_back({MsgBox::No, {}});
            s->selectRows(2, 2);
            t.editMenu->deleteRows();
            QCOMPARE(env.boxes.last().title, QStringLiteral("確認"));
            QCOMPARE(env.boxes.last().defaultAnswer, MsgBox::No);
            // The answer No was queued above, so A-1 is still in its row.
            QCOMPARE(s->text(3, 2), QStringLiteral("A-1"));
            s->selectRows(2, 2);
            t.editMenu->deleteRows();
            // No answer is queued for this second try and the deletion goes through. B moves up
            // from row 3 to row 2.
            QCOMPARE(s->text(3, 2), QStringLiteral("B"));
            QCOMPARE(s->text(2, 3), QStringLiteral("2"));   // B-1 follows its parent up
            // Deleting a row does not shorten the sheet.
            QCOMPARE(s->maxRows(), 35);
            // inserting above B moves the parent of B-1
            s->selectRows(2, 2);
            t.editMenu->insertCopied();
            // One blank row is inserted above B, which goes back to row 3, and the parent shown
            // for B-1 changes from 2 to 3 with it.
            QCOMPARE(s->text(3, 3), QStringLiteral("B"));
            QCOMPARE(s->text(2, 4), QStringLiteral("3"));
            t.close();   // closing saves
        });
        w.action(QStringLiteral("KOJI_KINGAKU"))->trigger();
        // The inserted blank row is saved as an unnamed item of level 1 with the ID 4, so B-1, one
        // row further down, gets 5.
        QCOMPARE(tree(), (QStringList{"1/1/0/A/1", "2/1/0//4", "3/1/0/B/3", "4/2/3/B-1/5"}));
        QCOMPARE(amounts(2), QStringList{"P1/1/99"});   // only project rows went
        QCOMPARE(amounts(5), (QStringList{"P1/0/4", "P2/0/4"}));
        QCOMPARE(locks(), 0);
    }

    // The close box after a failed save keeps the window and its edits;
    // the next close saves them.
    void treeWindowStaysAfterFailedSave() {
        TestEnv env;
        login(env);
        treeFixture();
        F_物件一覧 w(QStringLiteral("A"));
        int closes = 0;
        Modal::setHandler([&](QDialog &d) {
            auto &t = static_cast<F_マスタメンテ2 &>(d);
            t.Mst_spread->setText(3, 3, QStringLiteral("B改"));
            // This trigger has no condition, so the first row of the save already fails.
            G().DbMaster->exec(R"(CREATE TRIGGER inject BEFORE INSERT ON "工事金額名称ﾏｽﾀ" )"
                               R"(BEGIN SELECT RAISE(ABORT, 'injected'); END)");
            t.close();
            ++closes;
            QVERIFY(t.isVisible());
            QCOMPARE(env.boxes.size(), 1);
            QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Critical);
            QCOMPARE(t.Mst_spread->text(3, 3), QStringLiteral("B改"));
            // The window is still open, so its lock must still be held; giving it up here would
            // let others in during the editing.
            QCOMPARE(locks(), 1);
            // With the trigger gone the second close can save what was typed before the first.
            G().DbMaster->exec(R"(DROP TRIGGER inject)");
            t.close();
            ++closes;
            QVERIFY(!t.isVisible());
        });
        w.action(QStringLiteral("KOJI_KINGAKU"))->trigger();
        // A check that fails inside the handler just ends it early; the count shows that it got as
        // far as the second close.
        QCOMPARE(closes, 2);
        QCOMPARE(tree().at(2), QStringLiteral("3/1/0/B改/3"));
        QCOMPARE(locks(), 0);
    }

    void treeWindowKeepsLongTrees() {
        TestEnv env;
        login(env);
        // 40 items are more than the 35 rows that the sheet shows for a small tree.
        std::vector<TreeRow> rows;
        for (int i = 1; i <= 40; ++i)
            rows.push_back({QStringLiteral("1"), {}, QStringLiteral("項目%1").arg(i), QString::number(i)});
        saveTree(*G().DbMaster, *G().DbData, rows, {});
        {
            F_マスタメンテ2 t;
            QCOMPARE(t.Mst_spread->maxRows(), 40);
            QCOMPARE(t.Mst_spread->text(3, 40), QStringLiteral("項目40"));
            t.close();
        }
        // Closing must neither cut the tree at the usual sheet length nor add items for blank
        // rows.
        QCOMPARE(tree().size(), 40);
        QCOMPARE(tree().last(), QStringLiteral("40/1/0/項目40/40"));
    }

    // A window that could not read its table writes nothing back when it closes.
    void unreadTreeIsNotOverwritten() {
        TestEnv env;
        login(env);
        treeFixture();
        const QStringList before = tree();
        // With the table under another name, the window cannot read it when it is built and
        // reports the error.
        G().DbMaster->exec(R"(ALTER TABLE "工事金額名称ﾏｽﾀ" RENAME TO "kept")");
        {
            F_マスタメンテ2 t;
            QCOMPARE(env.boxes.size(), 1);
            QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Critical);
            // The table is put back before the window closes. Otherwise a wrong save would fail as
            // well, and the tree would look untouched for the wrong reason.
            G().DbMaster->exec(R"(ALTER TABLE "kept" RENAME TO "工事金額名称ﾏｽﾀ")");
            // The call goes through QDialog; reject is virtual, so the window's own handling of
            // its close box still runs.
            static_cast<QDialog &>(t).reject();   // the close box saves the tree
        }
        QCOMPARE(tree(), before);
    }

    void overviewDefaults() {
        TestEnv env;
        login(env);
        F_物件一覧 w(QStringLiteral("A"));
        int round = 0;
        Modal::setHandler([&](QDialog &d) {
            auto &m = static_cast<F_工事概要マスタ &>(d);
            ++round;
            QCOMPARE(m.windowTitle(), QStringLiteral("工事概要メンテマスタ"));
            QCOMPARE(locks(), 1);
            if (round == 1) {
                QVERIFY(m.L_20[0]->text().isEmpty());
                // The array index and the number in the object name differ: index 1 is the control
                // called 200.
                QCOMPARE(m.L_20[1]->objectName(), QStringLiteral("L_20(200)"));
                m.L_20[4]->setText(QStringLiteral("その他"));
                // A group has five items, so index 7 is 7 / 5 = 1, the second group, with the
                // remainder 2, its third item: the column 外部３.
                m.L_201[7]->setText(QStringLiteral("外部３"));      // group 2, item 3
                // Five groups of five give the indexes 0 to 24; the last one is the fifth content
                // of その他, stored in その他５内容.
                m.T_201[24]->setText(QStringLiteral("最後"));
                m.CMD_Return->click();
            } else {
                QCOMPARE(m.L_201[7]->text(), QStringLiteral("外部３"));
                m.L_201[7]->setText(QStringLiteral("捨てる"));
                // As in the code/name window, closing by the close box drops the edits, while the
                // button CMD_Return stores them.
                m.close();
            }
        });
        w.action(QStringLiteral("KOJI_GAIYO_MNT"))->trigger();
        QVariantMap row = readGaiyoMente(*G().DbMaster);
        QCOMPARE(row.value(QStringLiteral("キー")).toString(), QStringLiteral("1"));
        QCOMPARE(row.value(QStringLiteral("その他")).toString(), QStringLiteral("その他"));
        QCOMPARE(row.value(QStringLiteral("外部３")).toString(), QStringLiteral("外部３"));
        QCOMPARE(row.value(QStringLiteral("その他５内容")).toString(), QStringLiteral("最後"));
        w.action(QStringLiteral("KOJI_GAIYO_MNT"))->trigger();
        // The second opening typed another value and closed without storing it, so the first one
        // is still there.
        QCOMPARE(readGaiyoMente(*G().DbMaster).value(QStringLiteral("外部３")).toString(), QStringLiteral("外部３"));
        QCOMPARE(locks(), 0);
        QCOMPARE(round, 2);
    }

    // Esc leaves the window and a word the input method committed as they
    // are; the menu 戻る by its key then stores the word.
    void overviewDefaultsEscapeKeeps() {
        TestEnv env;
        login(env);
        F_物件一覧 w(QStringLiteral("A"));
        QString afterEscape;
        Modal::setHandler([&](QDialog &d) {
            auto &m = static_cast<F_工事概要マスタ &>(d);
            // Key presses and input method events go to the widget that has the focus, which needs
            // an active window. Without the wait they could go nowhere.
            QApplication::setActiveWindow(&m);
            QVERIFY(QTest::qWaitForWindowActive(&m));
            m.L_20[0]->setFocus();
            // A committed word arrives as an event of its own and not as key presses, so it is
            // sent straight to the focused box.
            QInputMethodEvent word;
            word.setCommitString(QStringLiteral("地業"));
            QCoreApplication::sendEvent(QGuiApplication::focusObject(), &word);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // The state is noted here and compared outside; if Esc had closed the window,
            // "(closed)" would make that comparison fail.
            afterEscape = m.isVisible() ? m.L_20[0]->text() : QStringLiteral("(closed)");
            if (m.isVisible())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
        });
        w.action(QStringLiteral("KOJI_GAIYO_MNT"))->trigger();
        // The handler refers to the local afterEscape, so it is taken out before that variable
        // goes away.
        Modal::setHandler({});
        QCOMPARE(afterEscape, QStringLiteral("地業"));
        QCOMPARE(readGaiyoMente(*G().DbMaster).value(QStringLiteral("地業工事")).toString(), QStringLiteral("地業"));
        QCOMPARE(locks(), 0);
    }

    void overviewDefaultsSecondRowStays_data() { serverRows(); }
    void overviewDefaultsSecondRowStays() {
        QFETCH(QString, server);
        TestEnv env;
        env.connect(server != QStringLiteral("(local)"));
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        Schema::insert(*G().DbMaster, QStringLiteral("工事概要ﾒﾝﾃﾏｽﾀ"), {{QStringLiteral("キー"), QStringLiteral("1")}, {QStringLiteral("設備"), QStringLiteral("一")}});
        Schema::insert(*G().DbMaster, QStringLiteral("工事概要ﾒﾝﾃﾏｽﾀ"), {{QStringLiteral("キー"), QStringLiteral("2")}, {QStringLiteral("設備"), QStringLiteral("二")}});
        F_工事概要マスタ m;
        // With two rows in the table the window shows the one with the key 1.
        QCOMPARE(m.L_20[3]->text(), QStringLiteral("一"));
        m.L_20[3]->setText(QStringLiteral("新"));
        QVERIFY(m.save());
        QStringList got;
        Db::Rows r = G().DbMaster->query(R"(SELECT "キー", "設備" FROM "工事概要ﾒﾝﾃﾏｽﾀ")");
        while (r.next())
            got << r.value(0).toString() + r.value(1).toString();
        // Saving changes the row with the key 1 and leaves the other one alone; a save that
        // emptied the table first would lose it.
        QCOMPARE(got, (QStringList{"1新", "2二"}));
    }

    // The window fits a 1366 x 768 screen with its frame, 戻る included, and a
    // content box shows 60 characters whole.
    void overviewDefaultsFitTheScreen() {
        TestEnv env;
        login(env);
        F_工事概要マスタ m;
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        // 30 pixels of the height are kept for the window frame, so the content may be at most 738
        // high.
        QVERIFY2(m.width() <= 1366 && m.height() <= 768 - 30, qPrintable(QStringLiteral("%1x%2").arg(m.width()).arg(m.height())));
        // The button may sit inside other widgets, so its position is converted to the window's
        // coordinates before the rectangles are compared.
        const QRect back(m.CMD_Return->mapTo(&m, QPoint(0, 0)), m.CMD_Return->size());
        QVERIFY(m.rect().contains(back));
        // A kanji is as wide as a character normally gets, so 60 of them are the hardest case for
        // the box.
        const QString sixty(60, QChar(0x6F22));
        m.T_201[24]->setText(sixty);
        // A length limit below 60 would have cut the text here.
        QCOMPARE(m.T_201[24]->text(), sixty);
        QVERIFY(m.T_201[24]->fontMetrics().horizontalAdvance(sixty) <= m.T_201[24]->width() - 8);
    }

    void overviewDefaultsEnterWalk() {
        TestEnv env;
        login(env);
        F_工事概要マスタ m;
        m.show();
        QApplication::setActiveWindow(&m);
        // Puts the focus on the starting box, presses Enter there and gives back the box that has
        // the focus afterwards.
        auto press = [&](QWidget *from, bool shift) {
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
            return QApplication::focusWidget();
        };
        // Enter goes from the group box to its first item, from an item to its content and from
        // the content on. T_201[4] is the fifth and last content of the first group, so the next
        // stop is L_20[1]; from the very last content the walk starts over.
        QCOMPARE(press(m.L_20[0], false), m.L_201[0]);
        QCOMPARE(press(m.L_201[0], false), m.T_201[0]);
        QCOMPARE(press(m.T_201[4], false), m.L_20[1]);
        QCOMPARE(press(m.T_201[24], false), m.L_20[0]);
        QCOMPARE(press(m.L_201[1], true), m.T_201[0]);
        // Shift reverses the walk. Index 5 is the first item of the second group, so the step back
        // leads to that group's own box and not to the content before it.
        QCOMPARE(press(m.L_201[5], true), m.L_20[1]);
        QCOMPARE(press(m.L_20[0], true), m.T_201[24]);
        m.close();
    }
};

// Supplies a main with a QApplication, which the windows need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstMasters)
#include "tst_masters.moc"
