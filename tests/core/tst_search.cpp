/*
 * Checks the project searches from the database up to the windows. The first tests call
 * searchProjects, useClassCounts and useClassProjects on a small fixture; the later ones drive
 * F_検索 and F_検索2 from the main list F_物件一覧 and read that list back. A test connects its TestEnv
 * first, because the fixture writes through G().DbData and the masters through G().DbMaster. Where
 * a click or menu action opens a dialog, the Modal handler that plays the user must be set before
 * it. The search state lives in G() and the count table's cursor in static members of F_検索2, so
 * both outlast a window.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_検索.h"
#include "core/F_検索2.h"
#include "core/F_物件一覧.h"
#include "core/M_マスタメンテ.h"
#include "core/M_検索.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/Schema.h"
#include "platform/Spread.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using K = SearchCondition::Kind;
// Lets a condition list travel through QTest::addColumn and QFETCH, which store their values as
// meta types.
Q_DECLARE_METATYPE(std::vector<SearchCondition>)

// The two searches of the project register.
class TstSearch : public QObject {
    Q_OBJECT

    static void project(const QString &no, const QVariantMap &values, const QString &kubun = QStringLiteral("0")) {
        // Works on a copy; insert replaces an equal key, so the number and 区分 given as arguments
        // win over entries of the same name in values.
        QVariantMap m = values;
        m.insert(QStringLiteral("工事ＮＯ"), no);
        m.insert(QStringLiteral("データ区分"), kubun);
        Schema::insert(*G().DbData, QStringLiteral("工事概要"), m);
    }
    // Adds one amount row to an ordinary project (データ区分 0). Several rows of one project differ by
    // ID, and the searches work with their sum.
    static void amount(const QString &no, int id, double value) {
        Schema::insert(*G().DbData, QStringLiteral("見積金額"),
                       {{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("データ区分"), QStringLiteral("0")},
                        {QStringLiteral("ID"), id}, {QStringLiteral("ＮＯ２"), QStringLiteral("1")},
                        {QStringLiteral("見積金額"), value}});
    }
    // Four ordinary projects and one template. The values are chosen to sit on the bounds that the
    // condition cases test, so a change here shifts expected results in several tests.
    static void fixture() {
        project(QStringLiteral("P01"),
                {{"工事名称", "東京本社ビル"}, {"建設地", "東京都"}, {"工事場所", "千代田区"}, {"区分", "官庁"},
                 {"発注", "国土"}, {"設計", "A設計"}, {"施工", "B建設"}, {"用途名称", "事務所"}, {"構造名称", "RC造"},
                 {"階数Ｕ", 1}, {"階数Ｏ", 5}, {"階数ＰＨ", 1}, {"建築面積", 100.0}, {"法廷延床面積", 500.0},
                 {"住戸数", 0}, {"基礎種別", "直接基礎"}, {"杭工法種別", "場所打"}, {"山留種別", "親杭"},
                 {"見積日付", "20240115"}});
        // The name holds a real % sign, and the amount total of this project is 0.
        project(QStringLiteral("P02"),
                {{"工事名称", "大阪100%ビル"}, {"建設地", "大阪府"}, {"区分", "民間"}, {"用途名称", "共同住宅"},
                 {"構造名称", "SRC造"}, {"階数Ｕ", 0}, {"階数Ｏ", 12}, {"階数ＰＨ", 2}, {"建築面積", 250.5},
                 {"法廷延床面積", 3000.0}, {"住戸数", 50}, {"見積日付", "20231201"}});
        // The awkward values: areas of 999999, negative units, an empty date and no amount rows.
        project(QStringLiteral("P03"),
                {{"工事名称", "名古屋_倉庫"}, {"建設地", "愛知県"}, {"区分", "民間"}, {"用途名称", "倉庫"},
                 {"構造名称", "S造"}, {"階数Ｕ", 0}, {"階数Ｏ", 2}, {"階数ＰＨ", 0}, {"建築面積", 999999.0},
                 {"法廷延床面積", 999999.0}, {"住戸数", -5}, {"見積日付", ""}});
        // A number made of digits only, a date already written with slashes, and no area, use or
        // class at all.
        project(QStringLiteral("1000"), {{"工事名称", "数値番号"}, {"階数Ｏ", 3}, {"見積日付", "2024/01/01"}});
        // Data class 1 marks a template. It shares 東京 with P01, so a search that forgot the data
        // class would return both.
        project(QStringLiteral("T1"), {{"工事名称", "東京テンプレート"}, {"建設地", "東京都"}}, QStringLiteral("1"));
        // Two rows that add up to 1,000,000; over the 500 m2 of P01 this gives the 2000 per m2
        // expected in rows().
        amount(QStringLiteral("P01"), 1, 600000);
        amount(QStringLiteral("P01"), 2, 400000);
        amount(QStringLiteral("P02"), 1, 0);
        amount(QStringLiteral("1000"), 1, 500);
    }
    // Reduces result rows to their first column, the project number. A row must have at least one
    // column, since first() may not be called on an empty list.
    static QStringList numbers(const std::vector<QStringList> &rows) {
        QStringList out;
        for (const QStringList &r : rows)
            out << r.first();
        return out;
    }
    // Reads the project numbers shown in column 2, stopping at the first blank one or at the last
    // row. Rows behind a blank would go unnoticed here, which is why tests also check maxRows.
    static QStringList listed(Spread *s) {
        QStringList out;
        for (int r = 1; r <= s->maxRows() && !s->text(2, r).isEmpty(); ++r)
            out << s->text(2, r);
        return out;
    }
    // The order matters: it becomes the row and column order of the count table. The blank after
    // 事務所 is deliberate, as the projects store the name without it.
    static void masters() {
        saveMaster(*G().DbMaster, QStringLiteral("用途ﾏｽﾀ"),
                   {QStringLiteral("事務所 "), QStringLiteral("共同住宅"), QStringLiteral("倉庫"), QStringLiteral("住宅")});
        saveMaster(*G().DbMaster, QStringLiteral("発注者区分ﾏｽﾀ"), {QStringLiteral("官庁"), QStringLiteral("民間")});
    }

private slots:
    // Builds the table for conditions(): each case runs on the local database and, if TestEnv
    // names a pg server, a second time there, so both must give the same answers.
    void conditions_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<std::vector<SearchCondition>>("conditions");
        QTest::addColumn<QStringList>("found");
        const QString no = QStringLiteral("工事ＮＯ"), name = QStringLiteral("工事名称"), o = QStringLiteral("階数Ｏ");
        // The found list is compared with its order, so it is written in ascending order of the
        // project number.
        struct Case {
            const char *tag;
            std::vector<SearchCondition> c;
            QStringList found;
        };
        // Some cases hinge on text comparison. From "0999" to "2" finds 1000 because "1" sorts
        // between "0" and "2"; as numbers it would be out of range. The date 2024/01/01 is missed
        // from 20240101 on, as "/" sorts before "0". The pattern \% finds nothing since no name
        // has a backslash; read as an escape it would find P02 by its % sign. A project without a
        // value is not matched by a range: 1000 has no units and is absent from "-99999" to "0",
        // and P03 with its empty date is absent from the dates up to 20231231.
        const std::vector<Case> cases = {
            {"nothing: every project", {}, {"1000", "P01", "P02", "P03"}},
            {"number range as text", {{no, K::TextRange, "0999", "2"}}, {"1000"}},
            {"number range inclusive", {{no, K::TextRange, "P01", "P02"}}, {"P01", "P02"}},
            {"number range needs both ends", {{no, K::TextRange, "P02", ""}}, {"1000", "P01", "P02", "P03"}},
            {"contains", {{name, K::Contains, "ビル", {}}}, {"P01", "P02"}},
            // the text is a LIKE pattern: its own wildcards keep their meaning
            {"% matches any run", {{name, K::Contains, "東京%ビル", {}}}, {"P01"}},
            {"% alone matches every name", {{name, K::Contains, "%", {}}}, {"1000", "P01", "P02", "P03"}},
            {"_ matches one character", {{name, K::Contains, "阪_00", {}}}, {"P02"}},
            {"_ needs a character", {{name, K::Contains, "阪_100", {}}}, {}},
            {"a backslash is a character", {{name, K::Contains, "\\%", {}}}, {}},
            {"letters without regard to case", {{QStringLiteral("構造名称"), K::Contains, "rc", {}}}, {"P01", "P02"}},
            {"templates are never found", {{QStringLiteral("建設地"), K::Contains, "東京", {}}}, {"P01"}},
            {"two conditions", {{QStringLiteral("区分"), K::Contains, "民", {}}, {QStringLiteral("用途名称"), K::Contains, "倉庫", {}}}, {"P03"}},
            {"floors, both bounds inclusive", {{o, K::NumberRange, "5", "12"}}, {"P01", "P02"}},
            {"floors, upper bound only", {{o, K::NumberRange, "", "3"}}, {"1000", "P03"}},
            {"floors, lower bound only", {{o, K::NumberRange, "12", ""}}, {"P02"}},
            {"area with decimals", {{QStringLiteral("建築面積"), K::NumberRange, "250", "250.5"}}, {"P02"}},
            {"area at the top", {{QStringLiteral("法廷延床面積"), K::NumberRange, "999999", ""}}, {"P03"}},
            {"negative units", {{QStringLiteral("住戸数"), K::NumberRange, "-99999", "0"}}, {"P01", "P03"}},
            {"dates inclusive", {{QStringLiteral("見積日付"), K::DateRange, "20231201", "20240115"}}, {"P01", "P02"}},
            {"dates from only", {{QStringLiteral("見積日付"), K::DateRange, "20240101", ""}}, {"P01"}},
            {"dates to only", {{QStringLiteral("見積日付"), K::DateRange, "", "20231231"}}, {"P02"}},
        };
        // The name "(local)" is only a mark that conditions() compares with; it is not passed on
        // as a server.
        QStringList servers{QStringLiteral("(local)")};
        if (!TestEnv::pgServer().isEmpty())
            servers << TestEnv::pgServer();
        // The " pg" suffix keeps the row names of the two servers apart in the test output.
        for (const QString &server : servers)
            for (const Case &c : cases)
                QTest::newRow(qPrintable(QString::fromUtf8(c.tag) + (server == QStringLiteral("(local)") ? QString() : QStringLiteral(" pg"))))
                    << server << c.c << c.found;
    }
    void conditions() {
        QFETCH(QString, server);
        QFETCH(std::vector<SearchCondition>, conditions);
        QFETCH(QStringList, found);
        // A new environment for each data row, so no case sees the projects of another one.
        TestEnv env;
        env.connect(server != QStringLiteral("(local)"));
        fixture();
        QCOMPARE(numbers(searchProjects(*G().DbData, conditions)), found);
    }
    // Checks how the columns of a result row are formatted. With no conditions the rows come in
    // number order: 1000, P01, P02, P03.
    void rows() {
        TestEnv env;
        env.connect();
        fixture();
        const std::vector<QStringList> rows = searchProjects(*G().DbData, {});
        QCOMPARE(rows.size(), size_t(4));
        // 階数Ｕ 1, 階数Ｏ 5 and 階数ＰＨ 1 become B1-05-P1, with the middle part padded to two digits. The
        // next columns are the area, the amount per m2 (1,000,000 / 500 = 2000) and the date with
        // slashes put in.
        QCOMPARE(rows[1], (QStringList{"P01", "東京本社ビル", "東京都", "国土", "官庁", "事務所", "RC造", "B1-05-P1", "500",
                                       "2000", "2024/01/15"}));
        QCOMPARE(rows[2].mid(7), (QStringList{"B0-12-P2", "3000", "", "2023/12/01"}));   // a total of 0: empty
        QCOMPARE(rows[3].mid(8, 2), (QStringList{"999999", ""}));                        // no amounts
        // Unset floors leave their part blank. The date is cut by position as if it were eight
        // digits: from 2024/01/01 come "2024", "/0" and "1/", joined to 2024//0/1/.
        QCOMPARE(rows[0].mid(7), (QStringList{"B-03-P", "", "0", "2024//0/1/"}));         // no area
    }

    // Checks the counts per use and class, and then the projects listed behind one cell of the
    // count table.
    void useClass() {
        TestEnv env;
        env.connect();
        fixture();
        Db &db = *G().DbData;
        std::vector<UseClassCount> counts = useClassCounts(db);
        // Sorted here by use name so that the comparison does not depend on the order in which the
        // counts come back. The order is by character code, which puts 倉庫 before 共同住宅.
        std::sort(counts.begin(), counts.end(), [](const UseClassCount &a, const UseClassCount &b) { return a.youto < b.youto; });
        QStringList got;
        for (const UseClassCount &c : counts)
            got << c.youto + QLatin1Char('/') + c.kubun + QLatin1Char('=') + QString::number(c.count);
        // The entry with neither use nor class is project 1000. The template lacks both as well,
        // so a count of 2 would mean that templates are counted.
        QCOMPARE(got, (QStringList{"/=1", "事務所/官庁=1", "倉庫/民間=1", "共同住宅/民間=1"}));
        // behind a cell
        QCOMPARE(numbers(useClassProjects(db, false, true, "1", "官庁", "事務所")), QStringList{"P01"});
        // P02 has the use 共同住宅 and a class, so the use is matched as a part of the name and the
        // class is left out of account.
        QCOMPARE(numbers(useClassProjects(db, false, false, "住宅", "", "住宅")), QStringList{"P02"});   // contains
        // The heading of a class lists its projects whatever their use; the total heading in the
        // next check lists none.
        QCOMPARE(numbers(useClassProjects(db, true, true, "民間", "民間", "")), (QStringList{"P02", "P03"}));
        QCOMPARE(numbers(useClassProjects(db, true, true, "合計", "合計", "")), QStringList{});
        QCOMPARE(numbers(useClassProjects(db, false, true, "", "官庁", "倉庫")), QStringList{});   // empty cell
        QCOMPARE(numbers(useClassProjects(db, false, true, "1", "", "")), QStringList{"1000"});   // has none
        // amounts per m2: a total of 0 shows 0, no area shows 0
        QCOMPARE(useClassProjects(db, false, false, "1", "", "共同住宅")[0][9], QStringLiteral("0"));
        // Column 9 is the amount per m2. For P02, with its total of 0, this list shows "0" where
        // searchProjects gives an empty text.
        QCOMPARE(useClassProjects(db, false, true, "1", "", "")[0][9], QStringLiteral("0"));
    }

    // The window from the main list: conditions, the list written, kept
    // loaded between searches, unloaded by its close box, 全件表示 back.
    void searchWindow() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        fixture();
        masters();
        F_物件一覧 w(QStringLiteral("A"));
        Spread *list = w.Spread_A;
        // A tick set by hand, so that its removal by the search can be seen below.
        list->setText(1, 1, QStringLiteral("1"));
        // Counts the openings of the window. One handler serves all four, and each round plays
        // another visit of the user.
        int round = 0;
        Modal::setHandler([&](QDialog &d) {
            // The cast is unchecked, so this handler may stay set only while F_検索 is the dialog
            // being opened.
            auto &s = static_cast<F_検索 &>(d);
            ++round;
            if (round == 1) {
                QCOMPARE(s.T_007->count(), 4);
                QCOMPARE(s.T_007->itemText(0), QStringLiteral("事務所 "));
                QVERIFY(s.T_007->currentText().isEmpty());
                // 民間, a structure containing S, and 2 to 12 floors: P03 has exactly 2 and P02
                // exactly 12, so both ends must be inclusive.
                s.T_004->setEditText(QStringLiteral("民間"));
                s.T_008->setEditText(QStringLiteral("S"));
                s.T_009[2]->setValue(2);
                s.T_009[3]->setValue(12);
                s.Command2->click();
            } else if (round == 2) {
                QCOMPARE(s.T_004->currentText(), QStringLiteral("民間"));   // the last conditions are offered
                s.Command3->click();
                QVERIFY(s.T_004->currentText().isEmpty());
                // A cleared number field has an invalid value and not 0, because 0 would be a
                // condition of its own.
                QVERIFY(!s.T_009[2]->value().isValid());
                s.T_007->setEditText(QStringLiteral("事務所"));
                s.Command2->click();
            } else if (round == 3) {
                QVERIFY(s.T_007->currentText().isEmpty() == false);
                s.close();    // the close box unloads the window
            } else {
                QVERIFY(s.T_007->currentText().isEmpty());
                s.Command1->click();   // 戻る changes nothing
            }
        });
        w.button(QStringLiteral("Command2"))->click();
        QCOMPARE(listed(list), (QStringList{"P02", "P03"}));
        QCOMPARE(list->text(1, 1), QString());           // ticks cleared
        // Two projects and one blank row after them.
        QCOMPARE(list->maxRows(), 3);                    // the list's length follows the result
        QCOMPARE(list->activeRow(), 1);
        QCOMPARE(list->activeCol(), 2);
        // 1 tells that the list shows a search result; 全件表示 sets it back to 0 further down.
        QCOMPARE(G().Search_Flag, std::uint8_t(1));
        QCOMPARE(G().Search_Kozo, QStringLiteral("S"));
        QCOMPARE(G().Search_Youto, QString());
        // After a search the window is only hidden. That is how round 2 finds the earlier
        // conditions still in the fields.
        QVERIFY(F_検索::loadedWindow());
        QVERIFY(!F_検索::loadedWindow()->isVisible());
        w.action(QStringLiteral("menuKojiMNT"))->trigger();
        // 事務所 without the trailing blank of the master finds P01.
        QCOMPARE(listed(list), QStringList{"P01"});
        QCOMPARE(G().Search_Youto, QStringLiteral("事務所"));
        QCOMPARE(G().Search_Kozo, QString());
        w.action(QStringLiteral("menuKojiMNT"))->trigger();
        QVERIFY(!F_検索::loadedWindow());
        w.action(QStringLiteral("menuKojiMNT"))->trigger();   // loaded afresh
        QCOMPARE(listed(list), QStringList{"P01"});
        // Without this count a window that failed to open would go unnoticed, as the checks in the
        // handler would simply not run.
        QCOMPARE(round, 4);
        w.button(QStringLiteral("Command11"))->click();
        QCOMPARE(listed(list), (QStringList{"1000", "P01", "P02", "P03"}));
        QCOMPARE(G().Search_Flag, std::uint8_t(0));
        QVERIFY(env.boxes.isEmpty());
    }

    // Every fill sizes the list to what it shows: a search, then 全件表示
    // after other users added projects, then after they deleted some.
    void listLengthFollowsEveryFill() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        // Numbers are padded to two digits, so that the text order used by the search equals the
        // counting order: P02 comes before P10.
        auto add = [](int from, int to) {
            for (int i = from; i <= to; ++i)
                project(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), {{"工事名称", "ビル"}});
        };
        add(1, 6);
        F_物件一覧 w(QStringLiteral("A"));
        Spread *list = w.Spread_A;
        QCOMPARE(list->maxRows(), 7);
        // Added behind the back of the open window, whose list still shows six projects.
        add(7, 38);
        Modal::setHandler([&](QDialog &d) {
            auto &s = static_cast<F_検索 &>(d);
            // The two fields of T_001 are the ends of the number range; both are filled, as a
            // range with one end blank is ignored.
            s.T_001[0]->setText(QStringLiteral("P01"));
            s.T_001[1]->setText(QStringLiteral("P37"));
            s.Command2->click();
        });
        w.button(QStringLiteral("Command2"))->click();
        QCOMPARE(listed(list).size(), 37);
        QCOMPARE(list->maxRows(), 38);
        // A search clears the ticks, but 全件表示 must keep this one, which is checked after the
        // refill.
        list->setText(1, 2, QStringLiteral("1"));
        w.button(QStringLiteral("Command11"))->click();
        QCOMPARE(listed(list).size(), 38);
        QCOMPARE(list->text(2, 38), QStringLiteral("P38"));
        QCOMPARE(list->maxRows(), 39);
        QCOMPARE(list->text(1, 2), QStringLiteral("1"));   // the ticks stay in their rows
        // A text comparison as well: P09 to P38 go and eight projects remain, fewer than the list
        // is showing.
        G().DbData->exec(R"(DELETE FROM "工事概要" WHERE "工事ＮＯ" > 'P08')");
        w.action(QStringLiteral("ALL"))->trigger();
        QCOMPARE(listed(list).size(), 8);
        QCOMPARE(list->maxRows(), 9);
        QCOMPARE(list->text(2, 9), QString());              // no project of the longer list is left
        QVERIFY(env.boxes.isEmpty());
    }

    // A search that fails shows the error and leaves the list and the
    // search state as the last search left them.
    void failedSearchKeepsItsState() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        fixture();
        masters();
        F_物件一覧 w(QStringLiteral("A"));
        // Stands in for an earlier search. The list itself still shows all projects, which does
        // not matter, as only changes are looked for.
        G().Search_Flag = 1;
        G().Search_Youto = QStringLiteral("倉庫");
        G().Search_Kozo = QStringLiteral("S造");
        const QStringList before = listed(w.Spread_A);
        // Renaming the table makes a query on it fail, and restore brings it back with its rows.
        // The two must be called in pairs, or later queries fail too.
        auto lose = [] { G().DbData->exec(R"(ALTER TABLE "工事概要" RENAME TO "kept")"); };
        auto restore = [] { G().DbData->exec(R"(ALTER TABLE "kept" RENAME TO "工事概要")"); };
        Modal::setHandler([&](QDialog &d) {
            auto &s = static_cast<F_検索 &>(d);
            // Both fields differ from the state set above, so storing the conditions before the
            // query has succeeded would be caught.
            s.T_007->setEditText(QStringLiteral("事務所"));
            s.T_008->setEditText(QString());
            lose();
            s.Command2->click();
            restore();
            QVERIFY(s.isVisible());   // the window stays for another try
            s.Command1->click();
        });
        w.button(QStringLiteral("Command2"))->click();
        QCOMPARE(env.boxes.size(), 1);
        QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Critical);
        QCOMPARE(G().Search_Youto, QStringLiteral("倉庫"));
        QCOMPARE(G().Search_Kozo, QStringLiteral("S造"));
        QCOMPARE(G().Search_Flag, std::uint8_t(1));
        QCOMPARE(listed(w.Spread_A), before);
        Modal::setHandler([&](QDialog &d) {
            auto &s = static_cast<F_検索2 &>(d);
            // The table is taken away only after the window has opened, because its counts are
            // read from the same table. Cell 2, 2 holds a count, so choosing it does run a query.
            lose();
            s.listCell(2, 2);
            restore();
            QVERIFY(s.isVisible());
            s.Command1->click();
        });
        w.button(QStringLiteral("Command1"))->click();
        // The boxes add up over the test: one from each of the two windows.
        QCOMPARE(env.boxes.size(), 2);
        QCOMPARE(G().Search_Youto, QStringLiteral("倉庫"));
        QCOMPARE(listed(w.Spread_A), before);
    }

    // Return moves to the next field and Shift+Return back. The window is built directly and shown
    // without Modal, so the test keeps control while it is open.
    void enterWalk() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        F_物件一覧 w(QStringLiteral("A"));
        F_検索 s(w);
        s.show();
        s.activateWindow();
        // QApplication::focusWidget() returns null unless a window of the application is active.
        QApplication::setActiveWindow(&s);
        auto press = [&](QWidget *from, bool shift) {
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
            return QApplication::focusWidget();
        };
        // Combo boxes and number fields may hand the focus to an inner editor, so a focus widget
        // whose parent is the expected field counts too.
        auto is = [](QWidget *focus, QWidget *w) { return focus == w || (focus && focus->parentWidget() == w); };
        QVERIFY(is(press(s.T_003, false), s.T_004));
        QVERIFY(is(press(s.T_008, false), s.T_009[0]));
        // The order does not follow the field numbers: T_001 comes after T_016.
        QVERIFY(is(press(s.T_016[1], false), s.T_001[0]));
        QVERIFY(is(press(s.T_017, false), s.Command2));
        // The way back is no mirror of the way forward: Return leads from T_003 to T_004, but
        // Shift+Return on T_004 goes to T_017 and only from there to T_003.
        QVERIFY(is(press(s.T_004, true), s.T_017));
        QVERIFY(is(press(s.T_017, true), s.T_003));
        QVERIFY(is(press(s.T_003, true), s.T_002));
        QVERIFY(is(press(s.T_013, true), s.T_012[1]));
        QVERIFY(is(press(s.T_001[0], false), s.T_001[1]));
    }

    void countTable() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        fixture();
        masters();
        F_物件一覧 w(QStringLiteral("A"));
        // The cursor is static and would carry over from an earlier window. From 0, 0 the window
        // starts on cell 2, 2, the first count.
        F_検索2::Search2_Col = F_検索2::Search2_Row = 0;
        Modal::setHandler([&](QDialog &d) {
            auto &s = static_cast<F_検索2 &>(d);
            Spread *t = s.Spread_A;
            // Column 1 holds the uses, the classes start at column 2 and the last column is the
            // total; row 1 holds the headings. Spread takes the column first.
            QCOMPARE(t->maxCols(), 11);
            QCOMPARE(t->maxRows(), 100);
            QCOMPARE(t->text(1, 1), QStringLiteral("用途"));
            QCOMPARE(t->text(11, 1), QStringLiteral("合計"));
            QCOMPARE(t->text(2, 1), QStringLiteral("官庁"));
            QCOMPARE(t->text(1, 2), QStringLiteral("事務所"));   // trimmed
            // counts compare exactly: 事務所 is stored without the blank
            QCOMPARE(t->text(2, 2), QStringLiteral("1"));
            QCOMPARE(t->text(3, 3), QStringLiteral("1"));       // 共同住宅 / 民間
            QCOMPARE(t->text(11, 4), QStringLiteral("1"));      // 倉庫 total
            // 共同住宅 does not count for 住宅 here, since counts need equal names. A count of nothing
            // leaves the cell blank and shows no 0.
            QCOMPARE(t->text(11, 5), QString());                // 住宅: nothing counted
            QCOMPARE(t->activeCol(), 2);
            QCOMPARE(t->activeRow(), 2);
            t->setActiveCell(1, 5);                               // 住宅 contains 共同住宅
            // Opens the cell under the cursor. The name cell searches by part of the name, so P02
            // is listed although the row counted nothing.
            s.Command2->click();
        });
        w.button(QStringLiteral("Command1"))->click();
        QCOMPARE(listed(w.Spread_A), QStringList{"P02"});
        QCOMPARE(G().Search_Youto, QStringLiteral("住宅"));
        QCOMPARE(G().Search_Flag, std::uint8_t(1));
        // The amount per m2 of P02, shown as 0 in lists that come from the count table.
        QCOMPARE(w.Spread_A->text(11, 1), QStringLiteral("0"));
        // the cursor comes back; an empty cell empties the list
        Modal::setHandler([&](QDialog &d) {
            auto &s = static_cast<F_検索2 &>(d);
            QCOMPARE(s.Spread_A->activeCol(), 1);
            QCOMPARE(s.Spread_A->activeRow(), 5);
            s.Spread_A->setActiveCell(3, 2);
            // 民間 with 事務所 has no projects, so the cell is blank.
            s.listCell(3, 2);
        });
        w.action(QStringLiteral("menuKojiMNT2"))->trigger();
        QCOMPARE(listed(w.Spread_A), QStringList{});
        QCOMPARE(G().Search_Youto, QString());
        // 戻る keeps the cursor and leaves the list alone
        w.allDisplay();
        // The list was refilled just before, so that the four rows below show 戻る has not searched.
        Modal::setHandler([&](QDialog &d) {
            auto &s = static_cast<F_検索2 &>(d);
            QCOMPARE(s.Spread_A->activeCol(), 3);
            s.Spread_A->setActiveCell(2, 1);
            s.Command1->click();
        });
        w.action(QStringLiteral("menuKojiMNT2"))->trigger();
        QCOMPARE(listed(w.Spread_A).size(), 4);
        // The cursor was moved to the heading row before leaving, and that move is remembered too.
        QCOMPARE(F_検索2::Search2_Row, 1);
        // the class heading: 区分 equal to it, any use
        Modal::setHandler([&](QDialog &d) { static_cast<F_検索2 &>(d).listCell(3, 1); });
        w.action(QStringLiteral("menuKojiMNT2"))->trigger();
        QCOMPARE(listed(w.Spread_A), (QStringList{"P02", "P03"}));
    }

    // A project without a use or a class is counted nowhere, not under
    // the empty headings of the unused columns and rows.
    void countTableSkipsEmpty() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        // The blank name in the middle gives row 3 an empty heading.
        saveMaster(*G().DbMaster, QStringLiteral("用途ﾏｽﾀ"), {QStringLiteral("事務所"), QString(), QStringLiteral("倉庫")});
        saveMaster(*G().DbMaster, QStringLiteral("発注者区分ﾏｽﾀ"), {QStringLiteral("官庁"), QStringLiteral("民間")});
        // Only X1 has both values. The others lack the class or the use, once as an unset field
        // and once as an empty text, since both must be treated alike.
        project(QStringLiteral("X1"), {{"用途名称", "事務所"}, {"区分", "官庁"}});
        project(QStringLiteral("X2"), {{"用途名称", "事務所"}});
        project(QStringLiteral("X3"), {{"用途名称", "事務所"}, {"区分", ""}});
        project(QStringLiteral("X4"), {{"区分", "民間"}});
        project(QStringLiteral("X5"), {{"用途名称", ""}, {"区分", "民間"}});
        F_物件一覧 w(QStringLiteral("A"));
        F_検索2 s(w);
        // The table is read without showing the window, so the constructor must already have
        // filled it.
        Spread *t = s.Spread_A;
        QCOMPARE(t->text(2, 2), QStringLiteral("1"));
        // The total is 1 and not 3: X2 and X3 have the use but no class, and are left out of the
        // total as well.
        QCOMPARE(t->text(11, 2), QStringLiteral("1"));
        // The two classes take columns 2 and 3, so 4 to 10 have empty headings that an empty class
        // could wrongly match.
        for (int c = 4; c <= 10; ++c)
            QCOMPARE(t->text(c, 2), QString());
        QCOMPARE(t->text(3, 3), QString());    // the blank use name
        QCOMPARE(t->text(11, 3), QString());
    }

    // Masters longer than the designed table still show every name.
    void countTableGrows() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        QStringList classes, uses;
        for (int i = 1; i <= 12; ++i)
            classes << QStringLiteral("C%1").arg(i);
        for (int i = 1; i <= 120; ++i)
            uses << QStringLiteral("U%1").arg(i);
        saveMaster(*G().DbMaster, QStringLiteral("発注者区分ﾏｽﾀ"), classes);
        saveMaster(*G().DbMaster, QStringLiteral("用途ﾏｽﾀ"), uses);
        project(QStringLiteral("X1"), {{"区分", "C12"}, {"用途名称", "U120"}});
        F_物件一覧 w(QStringLiteral("A"));
        F_検索2 s(w);
        // The name column, 12 classes and the total make 14 columns; the heading and 120 uses make
        // 121 rows. With short masters the table keeps its 11 by 100.
        QCOMPARE(s.Spread_A->maxCols(), 14);
        QCOMPARE(s.Spread_A->maxRows(), 121);
        // C12 is the last class, in column 13, and U120 the last use, in row 121.
        QCOMPARE(s.Spread_A->text(13, 121), QStringLiteral("1"));
        QCOMPARE(s.Spread_A->text(14, 121), QStringLiteral("1"));
        QCOMPARE(s.Spread_A->text(14, 1), QStringLiteral("合計"));
    }
};

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstSearch)
#include "tst_search.moc"
