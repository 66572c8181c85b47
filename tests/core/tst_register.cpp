/*
 * Runs the project operations directly on the database and then through the main window's menu, on
 * SQLite and, where a server is configured, on PostgreSQL. The basic measure is a map of row
 * counts, one per project table for one trimmed number, compared with expected counts before and
 * after. The fixture sets up P1 with a template under the same number and Q9, which must not
 * change. Failure tests plant a trigger that makes the operation break off late, and then demand
 * the old counts. Window tests use real clicks and keys where they need them, so their window has
 * to be active first.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_工事NO変更.h"
#include "core/F_新規作成.h"
#include "core/F_検索.h"
#include "core/F_物件一覧.h"
#include "core/F_複写.h"
#include "core/KojiNoDialog.h"
#include "core/M_DB_Open.h"
#include "core/M_Login.h"
#include "core/M_物件管理.h"
#include "core/M_排他処理.h"
#include "core/RecordSheets.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Spread.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// Copy, renumber and delete of a project over the twelve project tables.
class TstRegister : public QObject {
    Q_OBJECT

    using Counts = QMap<QString, int>;

    // `n` rows of `no` in every project table; 工事概要 gets one row.
    static void projectRows(const QString &no, int n, const QString &kubun = QStringLiteral("0")) {
        Db &db = *G().DbData;
        for (const ProjectTable &t : projectTablesCopyOrder()) {
            // The overview table holds one row per project, so n applies to the other tables only.
            const int rows = t.name == QStringLiteral("工事概要") ? 1 : n;
            for (int i = 1; i <= rows; ++i) {
                QVariantMap m;
                // Walking through the schema fills the NOT NULL columns without naming them here.
                // They get the row's counter, as "2" or 2 depending on the type, so the n rows of
                // a project differ from each other. Nullable columns are left out.
                for (const Schema::Column &c : Schema::table(t.name).columns) {
                    if (c.name == t.noColumn)
                        m.insert(c.name, no);
                    else if (c.name == QStringLiteral("データ区分"))
                        m.insert(c.name, kubun);
                    else if (c.notNull)
                        m.insert(c.name, c.type == Schema::Type::Text ? QVariant(QString::number(i)) : QVariant(i));
                }
                // The name uses the trimmed number, so a project stored as " Z5" is still called
                // 名称Z5.
                if (t.name == QStringLiteral("工事概要"))
                    m.insert(QStringLiteral("工事名称"), QStringLiteral("名称") + no.trimmed());
                Schema::insert(db, t.name, m);
            }
        }
    }
    // A template under the same number (trailing blank in 工事概要) with
    // one amount line.
    static void templateRows(const QString &no) {
        // The stored numbers "P1 " and "P1" are different values but equal once trimmed, so the
        // operations meet two overview rows for one number and have to tell them apart by データ区分.
        Schema::insert(*G().DbData, QStringLiteral("工事概要"),
                       {{QStringLiteral("工事ＮＯ"), no + QLatin1Char(' ')}, {QStringLiteral("データ区分"), QStringLiteral("1")},
                        {QStringLiteral("工事名称"), QStringLiteral("テンプレート")}});
        Schema::insert(*G().DbData, QStringLiteral("見積金額"),
                       {{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("データ区分"), QStringLiteral("1")},
                        {QStringLiteral("ID"), 1}});
    }
    // P1 has two rows per table plus the template; Q9 shows whether an operation reaches beyond
    // its own number.
    static void fixture() {
        projectRows(QStringLiteral("P1"), 2);
        templateRows(QStringLiteral("P1"));
        projectRows(QStringLiteral("Q9"), 1);
    }
    // Compares the trimmed number, so "P1 " and "P1" are counted together. The name of the number
    // column is taken from the table's entry because it is not the same everywhere.
    static Counts counts(const QString &no) {
        Counts c;
        for (const ProjectTable &t : projectTablesCopyOrder())
            c.insert(t.name, G().DbData->scalar(QStringLiteral(R"(SELECT count(*) FROM "%1" WHERE TRIM("%2") = ?)")
                                                    .arg(t.name, t.noColumn),
                                                {no}).toInt());
        return c;
    }
    // Counts of a project with n rows a table, amounts and 工事概要 as given.
    static Counts expected(int n, int gaiyo, int amounts) {
        // The two tables in which the template has rows are set apart from n. P1 of the fixture is
        // expected(2, 2, 3).
        Counts c;
        for (const ProjectTable &t : projectTablesCopyOrder())
            c.insert(t.name, n);
        c[QStringLiteral("工事概要")] = gaiyo;
        c[QStringLiteral("見積金額")] = amounts;
        return c;
    }
    static void connect(TestEnv &env, const QString &server) {
        env.connect(server != QStringLiteral("(local)"));
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
    }
    // A statement that fails in the last table each operation visits.
    static void injectFailure(const QString &event) {
        Db &db = *G().DbData;
        // PostgreSQL wants a function for the trigger to call, while SQLite takes the failing
        // statement in the trigger itself. Both fail per row, so the operation has to touch at
        // least one row of this table.
        if (db.engine() == Db::Engine::Postgres) {
            db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION injected() RETURNS trigger AS $$ BEGIN "
                                   "RAISE EXCEPTION 'injected'; END $$ LANGUAGE plpgsql"));
            db.exec(QStringLiteral(R"(CREATE TRIGGER inject BEFORE %1 ON "仕上部位別資料" FOR EACH ROW EXECUTE FUNCTION injected())")
                        .arg(event));
        } else {
            db.exec(QStringLiteral(R"(CREATE TRIGGER inject BEFORE %1 ON "仕上部位別資料" BEGIN SELECT RAISE(ABORT, 'injected'); END)")
                        .arg(event));
        }
    }

    // The plan the engine makes for finding a project's rows by number.
    static QString lookupPlan(const QString &table) {
        Db &db = *G().DbData;
        // The condition is the one Schema supplies, so the plan is made for that wording and not
        // for one written just for the test. An index on an expression serves only a query with
        // the matching expression.
        const Schema::Condition same = Schema::sameKojiNo(table, QStringLiteral("P1"));
        // EXPLAIN cannot be prepared with parameters on PostgreSQL: the number as a literal
        const QString select = QStringLiteral("SELECT * FROM %1 WHERE %2")
                                   .arg(Db::quoted(table), QString(same.sql).replace(QLatin1Char('?'), QStringLiteral("'P1'")));
        QSqlQuery q(db.raw());
        if (db.engine() == Db::Engine::Postgres) {
            // tiny tables: make the planner show whether an index could serve
            q.exec(QStringLiteral("SET enable_seqscan = off"));
            q.exec(QStringLiteral("EXPLAIN ") + select);
        } else {
            q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + select);
        }
        QStringList plan;
        // SQLite puts the description into the last of several columns and PostgreSQL has just
        // one, so the last column is right for both.
        while (q.next())
            plan << q.value(q.record().count() - 1).toString();
        return plan.join(QLatin1Char('\n'));
    }
    // A failing QVERIFY2 leaves only this helper; a caller that must not go on has to ask Qt
    // whether the test has failed.
    static void checkLookupsUseIndexes() {
        for (const ProjectTable &t : projectTablesCopyOrder()) {
            const QString plan = lookupPlan(t.name);
            QVERIFY2(plan.contains(QStringLiteral("IX_") + t.name + QStringLiteral("_TRIM")),
                     qPrintable(t.name + QStringLiteral(": ") + plan));
        }
    }

    // The state the list is in before the operation. It travels through the test data as an int
    // because the enum is not declared to Qt's metatype system.
    enum class Shown { Fill, Sorted, SortedThenAll, Search, Ticked, BlankNumber };

    // Mouse clicks and keys need a shown and active window. The result is false if the window does
    // not become active in time.
    static bool activate(QWidget &w) {
        w.show();
        QApplication::setActiveWindow(&w);
        return QTest::qWaitForWindowActive(&w);
    }
    // Reads the sheet whole, blank rows included. Row r is at index r - 1; within a row the tick
    // is at index 0, the number at 1 and the name at 2.
    static QList<QStringList> listRows(Spread *s) {
        QList<QStringList> out;
        for (int r = 1; r <= s->maxRows(); ++r) {
            QStringList t;
            for (int c = 1; c <= 12; ++c)
                t << s->text(c, r);
            out << t;
        }
        return out;
    }
    // Gives the row counted from 1, or 0 if the number is not in the list.
    static int rowOf(Spread *s, const QString &no) {
        for (int r = 1; r <= s->maxRows(); ++r)
            if (s->text(2, r) == no)
                return r;
        return 0;
    }
    // Spread counts from 1 and the Qt model from 0. The click lands in the middle of the cell as
    // drawn, so the cell has to be in the visible part of the sheet.
    static void clickCell(Spread *s, int col, int row) {
        QTest::mouseClick(s->viewport(), Qt::LeftButton, {}, s->visualRect(s->model()->index(row - 1, col - 1)).center());
    }
    static void clickCaption(Spread *s, int col) {
        // The header has a viewport of its own. The point is the middle of the caption: the left
        // edge of the section plus half its width.
        QHeaderView *h = s->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(col - 1) + h->sectionSize(col - 1) / 2, h->height() / 2));
    }
    // A user's click on a row's 除外 box.
    static void tick(Spread *s, int row) {
        // A click toggles the box, so the row must not be ticked yet; the check catches a click
        // that missed or undid a tick.
        clickCell(s, 1, row);
        QVERIFY(s->isChecked(1, row));
    }

    // The user types the new number into the copy or renumber dialog and
    // presses its command button.
    static void typeNumber(KojiNoDialog &dlg, const QString &no) {
        // In these dialogs Close is the button that carries out the operation and Insert the one
        // that leaves, whatever their names suggest. Typed keys pass the box's validator, which
        // setText would go around.
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.imText1->setFocus();
        QTest::keyClicks(dlg.imText1, no);
        QTest::mouseClick(dlg.Close, Qt::LeftButton);
    }

private slots:
    void operations_data() { serverRows(); }

    void tablesInOrder() {
        QStringList copy, del;
        for (const ProjectTable &t : projectTablesCopyOrder())
            copy << t.name + QLatin1Char('.') + t.noColumn;
        for (const ProjectTable &t : projectTablesDeleteOrder())
            del << t.name;
        // The number column is spelled 工事ＮＯ in the first six tables and 工事NO in the last six,
        // which is why each entry carries its column.
        QCOMPARE(copy, (QStringList{"工事概要.工事ＮＯ", "VERIDAN内訳.工事ＮＯ", "RC階部位材料別.工事ＮＯ", "ﾎﾞｰﾘﾝｸﾞ柱状図.工事ＮＯ",
                                    "見積金額.工事ＮＯ", "鉄骨階別部位別.工事ＮＯ", "物件用ｺﾝｸﾘｰﾄ強度.工事NO", "物件用階.工事NO",
                                    "物件用型枠種別.工事NO", "物件用鉄筋材種.工事NO", "物件用鉄骨部位.工事NO", "仕上部位別資料.工事NO"}));
        // The same twelve tables in another order. Both orders end with 仕上部位別資料, and injectFailure
        // depends on that to fail after the other eleven.
        QCOMPARE(del, (QStringList{"工事概要", "ﾎﾞｰﾘﾝｸﾞ柱状図", "RC階部位材料別", "鉄骨階別部位別", "見積金額", "物件用ｺﾝｸﾘｰﾄ強度",
                                   "物件用階", "物件用型枠種別", "物件用鉄筋材種", "物件用鉄骨部位", "VERIDAN内訳", "仕上部位別資料"}));
    }

    void operations() {
        QFETCH(QString, server);
        TestEnv env;
        connect(env, server);
        fixture();
        Db &db = *G().DbData;
        // P1 has 2 rows per table; the template adds one overview row, 1 + 1 = 2, and one amount
        // line, 2 + 1 = 3.
        const Counts p1 = expected(2, 2, 3), q9 = expected(1, 1, 1);
        QCOMPARE(counts(QStringLiteral("P1")), p1);

        // copy: every row, of 工事概要 only the project's; the source stays
        copyProject(db, QStringLiteral("P1 "), QStringLiteral("N1"));
        // The source was given as "P1 " and still found. The template's overview row is not
        // copied, hence 1, but its amount line is, hence 3.
        QCOMPARE(counts(QStringLiteral("N1")), expected(2, 1, 3));
        QCOMPARE(counts(QStringLiteral("P1")), p1);
        QCOMPARE(counts(QStringLiteral("Q9")), q9);
        // The copy keeps the project's name and not the template's, so the right one of the two
        // overview rows was read.
        QCOMPARE(db.scalar(R"(SELECT "工事名称" FROM "工事概要" WHERE "工事ＮＯ" = 'N1')").toString(), QStringLiteral("名称P1"));
        QCOMPARE(db.scalar(R"(SELECT "データ区分" FROM "工事概要" WHERE "工事ＮＯ" = 'N1')").toString(), QStringLiteral("0"));

        // renumber: the template's 工事概要 row keeps the old number
        renumberProject(db, QStringLiteral("P1"), QStringLiteral("R1"));
        QCOMPARE(counts(QStringLiteral("R1")), expected(2, 1, 3));
        // One overview row stays under P1, the template's. Its amount line went along to R1, so no
        // amounts are left.
        QCOMPARE(counts(QStringLiteral("P1")), expected(0, 1, 0));
        QCOMPARE(db.scalar(R"(SELECT "データ区分" FROM "工事概要" WHERE "工事ＮＯ" = 'R1')").toString(), QStringLiteral("0"));

        // delete: everything of the number, templates included
        deleteProject(db, QStringLiteral("N1"));
        QCOMPARE(counts(QStringLiteral("N1")), expected(0, 0, 0));
        deleteProject(db, QStringLiteral("P1"));
        // This delete finds just the template's overview row, which shows that delete does not
        // look at データ区分.
        QCOMPARE(counts(QStringLiteral("P1")), expected(0, 0, 0));
        QCOMPARE(counts(QStringLiteral("R1")), expected(2, 1, 3));
        QCOMPARE(counts(QStringLiteral("Q9")), q9);
    }

    // Finding a project's rows by their trimmed number uses an index in each
    // of the twelve tables: in a new database, and after the login upkeep
    // in one that lacks them (a key rebuilt on SQLite included).
    void lookupsUseIndexes_data() { operations_data(); }
    void lookupsUseIndexes() {
        QFETCH(QString, server);
        TestEnv env;
        connect(env, server);
        checkLookupsUseIndexes();
        // A failed check inside the helper does not stop this slot, so it is asked for here;
        // otherwise the steps below would run on and blur the cause.
        if (QTest::currentTestFailed())
            return;
        Db &db = *G().DbData;
        for (const ProjectTable &t : projectTablesCopyOrder())
            db.exec(QStringLiteral("DROP INDEX %1").arg(Db::quoted(QStringLiteral("IX_") + t.name + QStringLiteral("_TRIM"))));
        // Shows that the plan really changes once the index is gone. If it did not, finding the
        // index again at the end would prove nothing.
        QVERIFY(!lookupPlan(QStringLiteral("物件用階")).contains(QStringLiteral("IX_")));
        // an old amount table with another key: the upkeep rebuilds it
        db.exec(QStringLiteral(R"(DROP TABLE "見積金額")"));
        // This key is made of number and ID alone and leaves データ区分 out, so a project line and a
        // template line with the same ID could not exist side by side.
        db.exec(QStringLiteral(R"(CREATE TABLE "見積金額" ("工事ＮＯ" varchar(12) NOT NULL, "データ区分" varchar(1) NOT NULL, )"
                               R"("ＮＯ１" integer, "ＮＯ２" varchar(2), "ＮＯ３" varchar(5), "単価" numeric(19,4), )"
                               R"("見積金額" numeric(19,4), "ID" integer NOT NULL, PRIMARY KEY ("工事ＮＯ", "ID")))"));
        // Called directly, in place of a login, to bring back the indexes and the key.
        updateSchemaAtLogin();
        // Compares the key read from the database with the one in the schema, so the table itself
        // must have been changed.
        QCOMPARE(Schema::actualPrimaryKey(db, QStringLiteral("見積金額")), Schema::table(QStringLiteral("見積金額")).primaryKey);
        // Rebuilding a table drops its indexes, so the amount table has to get its own back after
        // the new key.
        checkLookupsUseIndexes();
    }

    void existsTrimmed() {
        TestEnv env;
        env.connect();
        fixture();
        QString stored;
        // The question may carry blanks, and stored receives the number as it is in the table: "
        // Q9" finds "Q9".
        QVERIFY(kojiNoExists(*G().DbData, QStringLiteral(" Q9"), &stored));
        QCOMPARE(stored, QStringLiteral("Q9"));
        // The number is there as "P1" and as "P1 ", so which of them comes back is not compared.
        QVERIFY(kojiNoExists(*G().DbData, QStringLiteral("P1"), &stored));
        // The whole number has to match; the beginning of one is not enough.
        QVERIFY(!kojiNoExists(*G().DbData, QStringLiteral("P"), &stored));
    }

    void failureLeavesEverything_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("operation");
        QTest::newRow("copy") << "(local)" << "copy";
        QTest::newRow("renumber") << "(local)" << "renumber";
        QTest::newRow("delete") << "(local)" << "delete";
        QTest::newRow("copy on a key violation") << "(local)" << "copy key";
        // The PostgreSQL rows are added only where a server is configured. The case with the key
        // violation runs on SQLite alone.
        if (!TestEnv::pgServer().isEmpty()) {
            QTest::newRow("copy pg") << TestEnv::pgServer() << "copy";
            QTest::newRow("renumber pg") << TestEnv::pgServer() << "renumber";
            QTest::newRow("delete pg") << TestEnv::pgServer() << "delete";
        }
    }
    void failureLeavesEverything() {
        QFETCH(QString, server);
        QFETCH(QString, operation);
        TestEnv env;
        connect(env, server);
        fixture();
        Db &db = *G().DbData;
        if (operation == QStringLiteral("copy key")) {
            // rows left under the target number by an earlier attempt
            Schema::insert(db, QStringLiteral("物件用階"),
                           {{QStringLiteral("工事NO"), QStringLiteral("N1")}, {QStringLiteral("階コード"), 2}});
        } else {
            injectFailure(operation == QStringLiteral("copy") ? QStringLiteral("INSERT")
                          : operation == QStringLiteral("renumber") ? QStringLiteral("UPDATE")
                                                                     : QStringLiteral("DELETE"));
        }
        // The target is counted beforehand too, because in the key case N1 already has a row. It
        // has to be there afterwards, with nothing added to it.
        const Counts before = counts(QStringLiteral("P1")), target = counts(QStringLiteral("N1"));
        // One of three calls is made, so the exception is caught by hand. Getting past the call is
        // a failure, and an exception of another type is not caught here.
        try {
            if (operation.startsWith(QStringLiteral("copy")))
                copyProject(db, QStringLiteral("P1"), QStringLiteral("N1"));
            else if (operation == QStringLiteral("renumber"))
                renumberProject(db, QStringLiteral("P1"), QStringLiteral("N1"));
            else
                deleteProject(db, QStringLiteral("P1"));
            QFAIL("no failure");
        } catch (const QrtError &) {
        }
        QCOMPARE(counts(QStringLiteral("P1")), before);
        QCOMPARE(counts(QStringLiteral("N1")), target);
        // An open transaction would swallow the next operation on this connection, so the failure
        // must also have ended it.
        QVERIFY(!db.inTransaction());
    }

    // The dialogs from the main window: checks, the copy, the lock.
    void copyDialog() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        fixture();
        F_物件一覧 w(QStringLiteral("A"));
        // The menu command works on the project in the active row, so the row is chosen before the
        // action is triggered.
        w.Spread_A->setActiveCell(2, 1);
        QCOMPARE(w.Spread_A->text(2, 1), QStringLiteral("P1"));
        int shown = 0;
        Modal::setHandler([&](QDialog &d) {
            ++shown;
            auto &dlg = static_cast<F_複写 &>(d);
            QCOMPARE(d.objectName(), QStringLiteral("F_複写"));
            QCOMPARE(d.windowTitle(), QStringLiteral("複写"));
            QCOMPARE(dlg.imText2->text(), QStringLiteral("P1"));
            QVERIFY(dlg.imText1->text().isEmpty());
            // lock 10 is held while the dialog is up
            QCOMPARE(lockCount(QStringLiteral(R"("参照ファイル名" = '物件管理')")), 1);
            // The box is still empty, which brings the first message. The dialog stays open after
            // this refusal and after the one for Q9, so a single opening serves for three
            // attempts.
            dlg.Close->click();
            dlg.imText1->setText(QStringLiteral("Q9"));
            dlg.Close->click();
            QVERIFY(d.isVisible());
            dlg.imText1->setText(QStringLiteral("N-1"));   // letters and digits only
            // setText puts the hyphen in without asking the validator, so the test asks whether
            // the text would be accepted. The button is not pressed for it.
            QVERIFY(!dlg.imText1->hasAcceptableInput());
            dlg.imText1->setText(QStringLiteral("N1"));
            dlg.Close->click();
        });
        w.action(QStringLiteral("mnu_bc"))->trigger();
        QCOMPARE(shown, 1);
        // Exactly two messages: the last attempt with N1 succeeds without one.
        QCOMPARE(env.texts(), (QStringList{"新工事NOを入力して下さい", "Q9は既に存在します。変更して下さい"}));
        QCOMPARE(counts(QStringLiteral("N1")), expected(2, 1, 3));
        // N1 sorts before P1 and takes the first row. It shows the name 名称P1 because the copy
        // takes over the name as well.
        QCOMPARE(w.Spread_A->text(2, 1), QStringLiteral("N1"));   // the list refreshed
        QCOMPARE(w.Spread_A->text(3, 1), QStringLiteral("名称P1"));
        QCOMPARE(lockCount(), 0);
    }

    // "0" marks the exclusive locks: no project is copied or renumbered to it.
    void zeroIsRefused_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("copy") << "mnu_bc";
        QTest::newRow("renumber") << "mnu_bm";
    }
    void zeroIsRefused() {
        QFETCH(QString, item);
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        fixture();
        F_物件一覧 w(QStringLiteral("A"));
        w.Spread_A->setActiveCell(2, 1);
        bool stayed = false;
        Modal::setHandler([&](QDialog &d) {
            // The copy and renumber dialogs share this base, so one handler serves both menu
            // items.
            auto &dlg = static_cast<KojiNoDialog &>(d);
            typeNumber(dlg, QStringLiteral("0"));
            // Noted before the dialog is left, since it is gone by the time the outer check runs.
            stayed = d.isVisible();
            QTest::mouseClick(dlg.Insert, Qt::LeftButton);
        });
        w.action(item)->trigger();
        QVERIFY(stayed);
        QCOMPARE(env.texts(), QStringList{"工事NO 0 は使用できません。別の工事NOを入力して下さい"});
        // Rows under the number 0 could be confused with the locks that use it, so none may have
        // been written.
        QCOMPARE(counts(QStringLiteral("0")), expected(0, 0, 0));
        QCOMPARE(counts(QStringLiteral("P1")), expected(2, 2, 3));
        QCOMPARE(lockCount(), 0);
    }

    void renumberDialogShowsFailures() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        fixture();
        injectFailure(QStringLiteral("UPDATE"));
        F_物件一覧 w(QStringLiteral("A"));
        w.Spread_A->setActiveCell(2, 1);
        Modal::setHandler([&](QDialog &d) {
            auto &dlg = static_cast<F_工事NO変更 &>(d);
            QCOMPARE(d.objectName(), QStringLiteral("F_工事NO変更"));
            QCOMPARE(dlg.Label2->text(), QStringLiteral("変更元工事NO"));
            // The project being renumbered is itself found by the search for existing numbers, so
            // its own number is refused like any other that is taken.
            dlg.imText1->setText(QStringLiteral("P1"));   // its own number exists
            dlg.Close->click();
            dlg.imText1->setText(QStringLiteral("N1"));
            dlg.Close->click();                             // fails: the dialog stays
            QVERIFY(d.isVisible());
            dlg.Insert->click();
        });
        w.action(QStringLiteral("mnu_bm"))->trigger();
        // One box for the refused number and one for the failed update; leaving the dialog
        // afterwards asks nothing.
        QCOMPARE(env.boxes.size(), 2);
        QCOMPARE(env.boxes[0].text, QStringLiteral("P1は既に存在します。変更して下さい"));
        QCOMPARE(env.boxes[1].title, QStringLiteral("エラーメッセージ"));
        QCOMPARE(env.boxes[1].icon, MsgBox::Icon::Critical);
        QCOMPARE(counts(QStringLiteral("P1")), expected(2, 2, 3));
        // The lock taken for the dialog has to be given back after a failure as well.
        QCOMPARE(lockCount(), 0);
    }

    void deleteCommand_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(MsgBox::No);
        QTest::newRow("yes") << int(MsgBox::Yes);
    }
    void deleteCommand() {
        QFETCH(int, answer);
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        fixture();
        F_物件一覧 w(QStringLiteral("A"));
        Spread *s = w.Spread_A;
        const int rows = s->maxRows();
        // The tick is on Q9 in row 2, while the active row is P1 in row 1. Delete goes by the
        // active row and ignores the tick.
        s->setText(1, 2, QStringLiteral("1"));   // Q9 ticked
        s->setActiveCell(2, 1);
        // The answer has to be queued before the action runs, because the box comes up within
        // trigger.
        env.answers.push_back({answer, {}});
        w.action(QStringLiteral("mnu_bd"))->trigger();
        QCOMPARE(env.boxes.size(), 1);
        const MsgBox::Box &b = env.boxes[0];
        QCOMPARE(b.text, QStringLiteral("名称P1を削除しますか？"));
        QCOMPARE(b.title, QStringLiteral("削除"));
        QCOMPARE(b.icon, MsgBox::Icon::Exclamation);
        QCOMPARE(b.buttons, MsgBox::Buttons::YesNo);
        // No is preselected, so confirming without reading deletes nothing.
        QCOMPARE(b.defaultAnswer, MsgBox::No);
        if (answer == MsgBox::Yes) {
            QCOMPARE(counts(QStringLiteral("P1")), expected(0, 0, 0));
            QCOMPARE(s->text(2, 1), QStringLiteral("Q9"));
            QCOMPARE(s->text(1, 1), QStringLiteral("1"));   // the tick moved up with its row
        } else {
            QCOMPARE(counts(QStringLiteral("P1")), expected(2, 2, 3));
            QCOMPARE(s->text(2, 1), QStringLiteral("P1"));
        }
        // A row taken out is made up for by a blank one at the end, so the sheet is as long as
        // before in both cases.
        QCOMPARE(s->maxRows(), rows);
        QCOMPARE(lockCount(), 0);
    }

    // Delete takes the project's row out of the list and nothing more: the
    // list is not read again (a name changed behind its back stays as
    // shown), a tick stays with its project, and the list keeps its length.
    void deleteTakesItsRowOnly() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        fixture();
        projectRows(QStringLiteral("M3"), 1);
        F_物件一覧 w(QStringLiteral("A"));
        QVERIFY(activate(w));
        Spread *s = w.Spread_A;
        tick(s, rowOf(s, QStringLiteral("Q9")));
        // The click on P1 comes after the tick, because clicking the box of Q9 makes that row the
        // active one.
        clickCell(s, 3, rowOf(s, QStringLiteral("P1")));
        // Both rows are noted before the delete, Q9 with its tick, so the comparison covers all
        // twelve columns.
        const QStringList m3 = listRows(s)[rowOf(s, QStringLiteral("M3")) - 1], q9 = listRows(s)[rowOf(s, QStringLiteral("Q9")) - 1];
        // If the list were read again, M3 would appear as 変更 and differ from the row noted above.
        G().DbData->exec(QStringLiteral(R"(UPDATE "工事概要" SET "工事名称" = '変更' WHERE "工事ＮＯ" = 'M3')"));
        env.answers.push_back({MsgBox::Yes, {}});
        w.action(QStringLiteral("mnu_bd"))->trigger();
        const QList<QStringList> rows = listRows(s);
        // Three projects and one blank row made four; without P1 there are two projects and two
        // blank rows.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], m3);
        QCOMPARE(rows[1], q9);
        QCOMPARE(rows[2], QStringList(12, QString()));
        QCOMPARE(rows[3], QStringList(12, QString()));
    }

    // After copy, renumber, a new project and 戻る from a record sheet the
    // list is what reading every project again shows: each project in
    // number order, no 除外 tick, one blank row below, the active row with
    // its project (a renumbered one's goes with it). A list that shows that
    // already changes only the rows of the numbers written (a name changed
    // behind its back stays as shown); one that shows a sort or a search is
    // read again.
    void listAfterChange_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target");
        // True where the list is expected to change only the rows concerned, false where it is
        // read again. It decides which name Q9 has to show at the end.
        QTest::addColumn<bool>("inPlace");
        QStringList servers{QStringLiteral("(local)")};
        if (!TestEnv::pgServer().isEmpty())
            servers << TestEnv::pgServer();
        for (const QString &server : servers) {
            // The row names get a suffix for the server, so the same case on two servers can be
            // told apart.
            const QString on = server == servers.first() ? QString() : QStringLiteral(", postgres");
            auto row = [&](const char *name, Shown shown, const char *action, const char *target, bool inPlace) {
                QTest::newRow(qPrintable(QString::fromUtf8(name) + on))
                    << server << int(shown) << QString::fromUtf8(action) << QString::fromUtf8(target) << inPlace;
            };
            // The list holds M3, P1 and Q9. A1 sorts before them and R1 behind them, so the new
            // row is tried at both ends.
            row("copy", Shown::Fill, "copy", "A1", true);
            row("copy to the end", Shown::Fill, "copy", "R1", true);
            row("renumber", Shown::Fill, "renumber", "A1", true);
            row("renumber to the end", Shown::Fill, "renumber", "R1", true);
            row("new", Shown::Fill, "new", "N1", true);
            row("back", Shown::Fill, "back", "", true);
            row("sorted, copy", Shown::Sorted, "copy", "Z1", false);
            row("sorted, renumber", Shown::Sorted, "renumber", "A1", false);
            row("sorted, new", Shown::Sorted, "new", "N1", false);
            row("sorted, back", Shown::Sorted, "back", "", false);
            // Showing everything again undoes the sort, so the list counts as complete and in
            // order, and the change is made in place.
            row("sorted, 全件表示, copy", Shown::SortedThenAll, "copy", "Z1", true);
            row("search, copy outside it", Shown::Search, "copy", "Z1", false);
            row("search, new outside it", Shown::Search, "new", "A1", false);
            row("ticked, copy", Shown::Ticked, "copy", "A1", true);
            row("ticked, renumber", Shown::Ticked, "renumber", "R1", true);
            row("ticked, new", Shown::Ticked, "new", "N1", true);
            row("ticked, back", Shown::Ticked, "back", "", true);
            // listed by its trimmed number, sorted by the stored one
            row("a number stored with a leading blank, copy", Shown::BlankNumber, "copy", "A1", true);
            row("a number stored with a leading blank, renumber", Shown::BlankNumber, "renumber", "R1", true);
        }
    }
    void listAfterChange() {
        QFETCH(QString, server);
        QFETCH(int, shown);
        QFETCH(QString, action);
        QFETCH(QString, target);
        QFETCH(bool, inPlace);
        TestEnv env;
        connect(env, server);
        if (server != QLatin1String("(local)"))   // the main window connects to the server chosen last
            Save_cmbServerName(server, {server});
        QVERIFY(takeLoginLock(QStringLiteral("A")));
        for (const char *no : {"M3", "P1", "Q9"})
            projectRows(QString::fromUtf8(no), 1);
        // a template, never listed, where its number would sort
        Schema::insert(*G().DbData, QStringLiteral("工事概要"),
                       {{QStringLiteral("工事ＮＯ"), QStringLiteral("N5")}, {QStringLiteral("データ区分"), QStringLiteral("1")},
                        {QStringLiteral("工事名称"), QStringLiteral("テンプレート")}});
        if (Shown(shown) == Shown::BlankNumber)
            projectRows(QStringLiteral(" Z5"), 1);
        F_物件一覧 w(QStringLiteral("A"));
        QVERIFY(activate(w));
        Spread *s = w.Spread_A;
        switch (Shown(shown)) {
        case Shown::Sorted:
            // A click on the name caption brings Q9, the highest name, to the top.
            clickCaption(s, 3);   // by name, descending
            QCOMPARE(s->text(2, 1), QStringLiteral("Q9"));
            break;
        case Shown::SortedThenAll:
            clickCaption(s, 3);
            QTest::mouseClick(w.button(QStringLiteral("Command11")), Qt::LeftButton);
            break;
        case Shown::Search:
            Modal::setHandler([](QDialog &d) {
                auto &search = static_cast<F_検索 &>(d);
                search.T_001[0]->setText(QStringLiteral("M3"));
                search.T_001[1]->setText(QStringLiteral("P1"));
                search.Command2->click();
            });
            QTest::mouseClick(w.button(QStringLiteral("Command2")), Qt::LeftButton);
            // The search from M3 to P1 leaves two rows, so row 3 is blank and Q9 is out of the
            // list.
            QCOMPARE(s->text(2, 3), QString());
            break;
        case Shown::Ticked:
            tick(s, rowOf(s, QStringLiteral("M3")));
            tick(s, rowOf(s, QStringLiteral("Q9")));
            break;
        default:
            break;
        }
        // Done after the sort, search or ticks, since they move rows or the active cell. The row
        // is looked up by number because its place depends on the state.
        clickCell(s, 3, rowOf(s, QStringLiteral("P1")));
        QCOMPARE(s->text(2, s->activeRow()), QStringLiteral("P1"));
        // Q9 is not part of the operation. The name it shows afterwards tells whether the list was
        // read again (変更) or not (名称Q9).
        G().DbData->exec(QStringLiteral(R"(UPDATE "工事概要" SET "工事名称" = '変更' WHERE "工事ＮＯ" = 'Q9')"));

        if (action == QLatin1String("copy") || action == QLatin1String("renumber")) {
            Modal::setHandler([&](QDialog &d) { typeNumber(static_cast<KojiNoDialog &>(d), target); });
            w.action(action == QLatin1String("copy") ? QStringLiteral("mnu_bc") : QStringLiteral("mnu_bm"))->trigger();
        } else if (action == QLatin1String("new")) {
            Modal::setHandler([&](QDialog &d) {
                auto &dlg = static_cast<F_新規作成 &>(d);
                dlg.textNo->setText(target);
                dlg.txtName->setText(QStringLiteral("新築"));
                dlg.cmdOK->click();
            });
            w.action(QStringLiteral("menuNew"))->trigger();
            // A new project opens its overview sheet after the dialog. It does not pass through
            // the modal handler, so it is fetched here and left by its menu.
            RecordSheet *overview = RecordSheets::loaded(QStringLiteral("F_工事概要"));
            QVERIFY(overview && overview->isVisible());
            overview->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
        } else {
            // the overview of the active project: its name changed, then 戻る
            Modal::setHandler([](QDialog &d) {
                auto *name = d.findChild<QLineEdit *>(QStringLiteral("T_002"));
                QVERIFY(name);
                name->setText(QStringLiteral("改名"));
                d.findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
            });
            QTest::mouseClick(w.button(QStringLiteral("Command3")), Qt::LeftButton);
        }
        // Takes the handler out before another main window is built below; it refers to this
        // test's variables.
        Modal::setHandler({});
        // Objects given to deleteLater are destroyed only when the event loop gets to them. Doing
        // it now keeps a closed sheet from lingering into the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The text for the failure may be built even when the check passes, so first must not be
        // called on an empty list.
        QVERIFY2(env.boxes.isEmpty(), qPrintable(env.boxes.isEmpty() ? QString() : env.boxes.first().text));
        // The active row follows its project wherever the change moved it; after a renumber that
        // is the row with the new number.
        QCOMPARE(s->text(2, s->activeRow()), action == QLatin1String("renumber") ? target : QStringLiteral("P1"));

        QList<QStringList> filled;
        {
            // A fresh window reads the projects from the database, and its rows serve as the
            // expected list. It has a block of its own so that it is gone before the comparison.
            F_物件一覧 again(QStringLiteral("A"));
            filled = listRows(again.Spread_A);
        }
        // a row changed in place leaves Q9 as it was shown
        if (inPlace)
            for (QStringList &r : filled)
                if (r[1] == QLatin1String("Q9"))
                    r[2] = QStringLiteral("名称Q9");
        // Compares the complete sheet: order, ticks, names and the blank row at the end.
        QCOMPARE(listRows(s), filled);
    }

    void refusals_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("message");
        QTest::newRow("copy without right") << "mnu_bc" << false << "物件管理の権限がありません";
        QTest::newRow("delete without right") << "mnu_bd" << false << "物件管理の権限がありません";
        QTest::newRow("renumber without right") << "mnu_bm" << false << "物件管理の権限がありません";
        QTest::newRow("copy while another works") << "mnu_bc" << true << "物件管理は他者が作業していない時のみ行なえます";
        QTest::newRow("delete while another works") << "mnu_bd" << true << "物件管理は他者が作業していない時のみ行なえます";
    }
    void refusals() {
        QFETCH(QString, item);
        QFETCH(bool, right);
        QFETCH(QString, message);
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("B"), QStringLiteral("p"));
        // The third argument is the right to manage projects. The master right stays on, which
        // shows that it does not stand in for the other.
        env.addUser(QStringLiteral("A"), QStringLiteral("p"), right, true);
        fixture();
        // B's lock is taken while B is the current user, and then A becomes current again. Without
        // the right this is skipped, so that no other reason for refusing exists.
        if (right) {
            G().LoginUser = QStringLiteral("B");
            takeLoginLock(QStringLiteral("B"));
            G().LoginUser = QStringLiteral("A");
        }
        F_物件一覧 w(QStringLiteral("A"));
        w.Spread_A->setActiveCell(2, 1);
        bool opened = false;
        Modal::setHandler([&](QDialog &) { opened = true; });
        w.action(item)->trigger();
        QVERIFY(!opened);
        QCOMPARE(env.texts(), QStringList{message});
        QCOMPARE(env.boxes[0].title, QStringLiteral("QRTYV"));
        // The refusal comes before any dialog or write, so P1 has the counts of the fixture.
        QCOMPARE(counts(QStringLiteral("P1")), expected(2, 2, 3));
        // Only A's locks are counted, because B's login lock is still there in the cases with
        // another user.
        QCOMPARE(lockCount(QStringLiteral(R"("ユーザー名" = 'A')")), 0);
    }
};

// Supplies the main with a QApplication for the windows; the moc output has to follow because the
// class is declared in this source file.
QTEST_MAIN(TstRegister)
#include "tst_register.moc"
