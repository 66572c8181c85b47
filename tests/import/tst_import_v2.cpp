/*
 * Runs the RC, steel and finishing imports on sample files and checks the rows they leave in the
 * application database. Most tests call RC2_Import, ST2_Import or FN2_Import directly, with a
 * Target holding the user's answers; the others go through the dialogs or the main window's menu,
 * where a Modal handler acts as the user and must be set before the call that opens the dialog.
 * The helpers turn table rows into strings, so whole rows compare at once and a project can be
 * recorded before a refused import and compared after it. Each test function and data row works on
 * its own TestEnv.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/DlgMsg.h"
#include "core/F_物件一覧.h"
#include "core/M_Login.h"
#include "core/M_排他処理.h"
#include "import/F_QRT取込.h"
#include "import/ImportCommands.h"
#include "import/M_QRT取込.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Jet.h"
#include "platform/Modal.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {

QString fixture(const char *name) { return fixturePath(u("jet/") + u(name)); }
QString fixture(const QString &name) { return fixturePath(u("jet/") + name); }

// The project's rows of a table, each as "column=value|…" over the named
// columns, in the order of `order`.
QStringList rows(const QString &table, const QString &no, const QStringList &columns, const QString &order) {
    // The number column is spelled 工事ＮＯ in some tables and 工事NO in others, so the condition is
    // asked for by table. Its value is bound as a parameter and not written into the SQL.
    const Schema::Condition same = Schema::sameKojiNo(table, no);
    QStringList cols;
    for (const QString &c : columns)
        cols << Db::quoted(c);
    // The order goes into the SQL as it stands, so callers quote column names themselves. They may
    // also pass "1", which sorts by the first selected column.
    Db::Rows r = data().query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                  .arg(cols.join(QLatin1Char(',')), Db::quoted(table), same.sql, order),
                              {same.value});
    QStringList out;
    while (r.next()) {
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i) {
            // A Null is written as the word NULL so that it stays apart from an empty string,
            // which leaves nothing between the bars. Twelve digits hide the rounding of a sum: 0.1
            // + 0.2 prints as 0.3.
            const QVariant v = r.value(i);
            // sums of doubles to 12 digits
            cells << (v.isNull() ? u("NULL") : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 12) : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
int count(const QString &table, const QString &no) {
    const Schema::Condition same = Schema::sameKojiNo(table, no);
    return data().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(Db::quoted(table), same.sql), {same.value}).toInt();
}
QVariant gaiyo(const QString &no, const QString &column) {
    const Schema::Condition same = Schema::sameKojiNo(u("工事概要"), no);
    return data().scalar(QStringLiteral(R"(SELECT %1 FROM "工事概要" WHERE %2)").arg(Db::quoted(column), same.sql), {same.value});
}
// The defaults describe a new project with both overwrite answers yes. The fixed name 取込名 differs
// from the names stored in the sample files, so a test can tell whether a written name came from
// the target or from the file.
Import::Target target(const QString &no, bool gaiyo = true, bool kai = true, bool isNew = true) {
    Import::Target t;
    t.kojiNo = no;
    t.kojiMeisyo = u("取込名");
    t.gaiyoUwagaki = gaiyo;
    t.kaiUwagaki = kai;
    t.newKoji = isNew;
    return t;
}
// An existing project with rows in every table an import writes.
void project(const QString &no) {
    // The seeded values differ from what the imports write, so a surviving old row is easy to
    // tell: floor code 50, part 999, list code Z, データ区分 1 where an RC or steel import writes 0.
    // 備考１ is filled because it has to survive an import that overwrites the overview.
    Db &db = data();
    Schema::insert(db, u("工事概要"), {{u("工事ＮＯ"), no}, {u("データ区分"), u("1")}, {u("工事名称"), u("旧名")},
                                     {u("用途名称"), u("旧用途")}, {u("階数ＰＨ"), 3}, {u("備考１"), u("残す")}});
    Schema::insert(db, u("物件用階"), {{u("工事NO"), no}, {u("階コード"), 50}, {u("階名称"), u("40")}});
    Schema::insert(db, u("RC階部位材料別"), {{u("工事ＮＯ"), no}, {u("部材コード"), 1}, {u("NO"), 1}, {u("数量"), 5}});
    Schema::insert(db, u("鉄骨階別部位別"), {{u("工事ＮＯ"), no}, {u("部材コード"), 1}, {u("NO"), 1}, {u("重量"), 5}});
    Schema::insert(db, u("仕上部位別資料"), {{u("工事NO"), no}, {u("キー"), 1}, {u("内外区分"), 0}, {u("部位ｺｰﾄﾞ"), u("999")}});
    for (const char *t : {"物件用ｺﾝｸﾘｰﾄ強度", "物件用型枠種別", "物件用鉄筋材種"})
        Schema::insert(db, u(t), {{u("工事NO"), no}, {u("コード"), u("Z")}, {u("名称"), u("旧")}});
    Schema::insert(db, u("物件用鉄骨部位"), {{u("工事NO"), no}, {u("コード"), 99}, {u("名称"), u("旧")}});
}
// snapshot() and the check for an empty source walk this list, so a table missing from it would
// drop out of the before-and-after comparisons unnoticed. A table that an import starts to write
// belongs here and, with a row, in project().
const QStringList ProjectTables = {u("工事概要"), u("物件用階"), u("RC階部位材料別"), u("鉄骨階別部位別"), u("仕上部位別資料"),
                                   u("物件用ｺﾝｸﾘｰﾄ強度"), u("物件用型枠種別"), u("物件用鉄筋材種"), u("物件用鉄骨部位")};
// Every row of the project in every table an import writes.
QStringList snapshot(const QString &no) {
    QStringList out;
    for (const QString &t : ProjectTables) {
        QStringList cols;
        // The columns come from the schema and not from a list kept here, so a column added to a
        // table is compared without a change to the tests.
        for (const Schema::Column &c : Schema::table(t).columns)
            cols << c.name;
        // The table name goes in front of its rows, so a difference can be placed and rows of
        // neighbouring tables cannot be mistaken for each other. Sorting by the second column
        // needs a table with at least two; project() seeds one row per table, so ties do not arise
        // there.
        out << t << rows(t, no, cols, Db::quoted(cols.at(1)));
    }
    return out;
}
// the rows with the day the test ran written "<today>"
QStringList stamped(const QStringList &rows) {
    // Made on the first call and shared by the later ones. Expected rows can then hold a fixed
    // text where the import writes the current date.
    static const Today began;
    QStringList out;
    for (const QString &r : rows)
        out << began.masked(r, u("yyyyMMdd"));
    return out;
}

}  // namespace

// The version-2 file imports on the shared fixtures (see their README).
class TstImportV2 : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

private slots:
    // QtTest runs this before each test function and each data row, so no row sees what another
    // one wrote. A missing sample file stops the test here, with the file's name as the message.
    void init() {
        for (const char *name : {"rc_sample.R22", "rc_empty.R22", "steel_sample.SD2", "fin_sample.FD2"})
            QVERIFY2(QFileInfo::exists(fixture(name)), name);
        env = std::make_unique<TestEnv>();
        env->connect();
        Load_KaiKouseiTable();
    }
    void cleanup() {
        // The handlers in the menu tests capture local variables of the test by reference. Those
        // are gone once the test function has returned, so the handler is dropped before anything
        // else is torn down.
        Modal::setHandler({});
        env.reset();
    }

    // ---- QRT/RC ----

    void rcNewProject() {
        JetSource src(fixture("rc_sample.R22"));
        QCOMPARE(RC2_DefaultName(src), u("（仮称）港南三丁目オフィスビル新築工事"));
        // The target carries 取込名 while the file holds the longer name just read. The overview row
        // checked below shows that RC2_Import writes the name from the target.
        const Import::Counts n = RC2_Import(data(), src, target(u("R1")));
        QCOMPARE(n.value(u("物件用ｺﾝｸﾘｰﾄ強度")), 4);
        QCOMPARE(n.value(u("物件用型枠種別")), 4);
        QCOMPARE(n.value(u("物件用鉄筋材種")), 4);
        QCOMPARE(n.value(u("物件用階")), 11);          // up to the blank floor name
        QCOMPARE(n.value(u("工事概要")), 1);
        QCOMPARE(n.value(u("RC階部位材料別")), 26);    // unknown floors and parts 0 / Null left out
        QCOMPARE(rows(u("物件用ｺﾝｸﾘｰﾄ強度"), u("R1"), {u("コード"), u("名称")}, u("\"コード\"")),
                 (QStringList{u("A|Fc18 捨てコンクリート"), u("B|Fc24 普通コンクリート"), u("C|Fc27 普通コンクリート"),
                              u("D|Fc30 普通コンクリート")}));
        QCOMPARE(rows(u("物件用型枠種別"), u("R1"), {u("名称")}, u("\"コード\"")).last(), u("ラス型枠"));
        // Code E has an empty name and is still imported, whereas the floor list ends at a blank
        // name. The part after the bar is an empty string, since rows() would print a Null as
        // NULL.
        QCOMPARE(rows(u("物件用鉄筋材種"), u("R1"), {u("コード"), u("名称")}, u("\"コード\"")).last(), u("E|"));
        QCOMPARE(rows(u("物件用階"), u("R1"), {u("階コード"), u("階名称"), u("階高"), u("延床面積")}, u("\"階コード\"")),
                 (QStringList{u("0|R|0|0"), u("1|F|1800|590.4"), u("10|B1|4200|580.2"), u("11|1|4500|598.35"),
                              u("12|2|3800|560"), u("13|3|3800|560"), u("14|4|3800|560"), u("15|5|3800|545.5"),
                              u("16|6|3800|545.5"), u("17|7|4000|520.75"), u("110|P1|3200|48.6")}));
        const QStringList g = rows(u("工事概要"), u("R1"),
                                   {u("工事ＮＯ"), u("データ区分"), u("工事名称"), u("見積日付"), u("用途名称"), u("構造名称"), u("階数Ｕ"),
                                    u("階数Ｏ"), u("階数ＰＨ"), u("建築面積"), u("延容積"), u("法廷延床面積")},
                                   u("1"));
        QCOMPARE(stamped(g), QStringList{u("R1|0|取込名|<today>|事務所|RC造|1|7|1|612.45|0|4321.8")});
        // The three areas are derived from the floor rows above. 590.4 is floor F and 580.2 is B1.
        // Above ground it is floors 1 to 7: 598.35 + 3 × 560 + 2 × 545.5 + 520.75 = 3890.1, so the
        // 48.6 of penthouse P1 is not part of it. That sum of doubles is compared with a small
        // tolerance.
        QCOMPARE(gaiyo(u("R1"), u("基礎延床面積")).toDouble(), 590.4);
        QCOMPARE(gaiyo(u("R1"), u("地下延床面積")).toDouble(), 580.2);
        QVERIFY(qAbs(gaiyo(u("R1"), u("地上延床面積")).toDouble() - 3890.1) < 1e-9);
        // NO counts up within each 部材コード, except that the row with code 5 and the row with a Null
        // code share one counter: code 5 takes 1 and the Null row, stored as 0, takes 2. 階区分コード
        // follows the floor: 1 for F (code 1), 2 for B1 (code 10), 3 for floors from code 11 up
        // and for P1 (code 110).
        const QStringList q = rows(u("RC階部位材料別"), u("R1"),
                                   {u("部材コード"), u("NO"), u("階区分コード"), u("階コード"), u("部位コード"), u("コンクリート強度"),
                                    u("型枠種別"), u("鉄筋タイプ"), u("材種コード"), u("鉄筋径"), u("ガス圧接１"), u("ガス圧接２"),
                                    u("数量"), u("単位")},
                                   u("\"部材コード\", \"NO\""));
        QCOMPARE(q.size(), 26);
        QCOMPARE(q.at(0), u("0|2|3|12|12|||0||D|D|D|1.5|"));        // 部材コード Null: the shared counter
        QCOMPARE(q.at(1), u("1|1|1|1|1|B||0||D|D|D|245.6|"));
        QCOMPARE(q.at(3), u("1|3|2|10|5|C||0||D|D|D|132.75|"));     // B1: basement
        QVERIFY(q.contains(u("1|7|3|13|9|B||0||D|D|D|90.5|")));     // floor "3 ", strength trimmed
        QVERIFY(q.contains(u("1|8|3|110|10|A||0||D|D|D|12.6|")));   // penthouse: above ground
        QVERIFY(q.contains(u("3|4|3|12|7|||1|B|D22|D|D|7.9|")));    // diameter trimmed
        QVERIFY(q.contains(u("3|5|3|14|9|||0|A|D10|D|D|3.25|")));   // 鉄筋タイプ Null
        QVERIFY(q.contains(u("4|4|3|16|7|||0||D|D19|D16|0|")));     // 数量 Null
        QCOMPARE(q.last(), u("5|1|3|11|12|||0||D|D|D|4.2|"));       // 部材コード 5: the shared counter
        // The flag becomes 1 when an RC or steel import writes the overview, and when a finishing
        // import creates one. The other tests expect 0 after a refused overview, an empty source,
        // a failure, or a finishing import into an existing project.
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(1));
        QCOMPARE(G().GaiyoMente_KojiNO, u("R1"));
    }

    // Over an existing project: the overview and the floors follow their
    // answers, the code lists and the quantities are always replaced.
    void rcExisting_data() {
        QTest::addColumn<bool>("gaiyo");
        QTest::addColumn<bool>("kai");
        QTest::newRow("yes, yes") << true << true;
        QTest::newRow("yes, no") << true << false;
        QTest::newRow("no, yes") << false << true;
        QTest::newRow("no, no") << false << false;
    }
    void rcExisting() {
        QFETCH(bool, gaiyo);
        QFETCH(bool, kai);
        project(u("X1"));
        // The handler types the existing number and leaves the name box alone, so the file's own
        // name reaches the overview. The cast is unchecked: it holds only as long as the target
        // dialog is the one dialog that RC2_In opens when it is given a path.
        Modal::setHandler([](QDialog &d) {
            auto &f = static_cast<F_QRT取込 &>(d);
            f.textNo->setText(u("X1"));
            f.cmdOK->click();
        });
        // The answers are listed in the order the boxes appear: a plain Ok, the overview question,
        // the floor question, and a last Ok. Four texts are expected for each data row, so the
        // floors must be asked about even when the overview was refused.
        env->answers = {{MsgBox::Ok, {}}, {gaiyo ? MsgBox::Yes : MsgBox::No, {}}, {kai ? MsgBox::Yes : MsgBox::No, {}}, {MsgBox::Ok, {}}};
        QVERIFY(RC2_In(fixture("rc_sample.R22")));
        QCOMPARE(env->texts().size(), 4);
        QCOMPARE(count(u("工事概要"), u("X1")), 1);
        QCOMPARE(::gaiyo(u("X1"), u("工事名称")).toString(), gaiyo ? u("（仮称）港南三丁目オフィスビル新築工事") : u("旧名"));
        QCOMPARE(::gaiyo(u("X1"), u("データ区分")).toString(), gaiyo ? u("0") : u("1"));
        QCOMPARE(::gaiyo(u("X1"), u("用途名称")).toString(), gaiyo ? u("事務所") : u("旧用途"));
        QCOMPARE(::gaiyo(u("X1"), u("備考１")).toString(), u("残す"));
        // without the floors the totals are 0
        QCOMPARE(::gaiyo(u("X1"), u("基礎延床面積")).toDouble(), gaiyo && kai ? 590.4 : 0.0);
        // Yes replaces the seeded floor 50 with the file's 11 floors, and no leaves that single
        // row.
        QCOMPARE(count(u("物件用階"), u("X1")), kai ? 11 : 1);
        QCOMPARE(count(u("RC階部位材料別"), u("X1")), 26);
        QCOMPARE(count(u("物件用ｺﾝｸﾘｰﾄ強度"), u("X1")), 4);
        QCOMPARE(count(u("鉄骨階別部位別"), u("X1")), 1);   // other data untouched
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(gaiyo ? 1 : 0));
    }

    // An empty source: nothing under a new number; over a project the code
    // lists, floors and quantities are emptied and the overview kept.
    void rcEmpty() {
        JetSource src(fixture("rc_empty.R22"));
        QCOMPARE(RC2_DefaultName(src), QString());
        RC2_Import(data(), src, target(u("E1")));
        for (const QString &t : ProjectTables)
            QCOMPARE(count(t, u("E1")), 0);
        project(u("X1"));
        const Import::Counts n = RC2_Import(data(), src, target(u("X1"), true, true, false));
        // The default of -1 separates a table that was processed with no rows, which gives 0, from
        // a table that has no entry in the counts at all.
        QCOMPARE(n.value(u("RC階部位材料別"), -1), 0);
        QCOMPARE(count(u("RC階部位材料別"), u("X1")), 0);
        QCOMPARE(count(u("物件用階"), u("X1")), 0);
        QCOMPARE(count(u("物件用ｺﾝｸﾘｰﾄ強度"), u("X1")), 0);
        QCOMPARE(::gaiyo(u("X1"), u("工事名称")).toString(), u("旧名"));
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(0));
    }

    // A failure on the last table leaves every table of the project as it
    // was, and the error says so.
    void failureHalfWay_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("lateTable");
        QTest::newRow("RC") << u("rc_sample.R22") << u("RC階部位材料別");
        QTest::newRow("steel") << u("steel_sample.SD2") << u("物件用階");
        QTest::newRow("finishing") << u("fin_sample.FD2") << u("仕上部位別資料");
    }
    void failureHalfWay() {
        QFETCH(QString, file);
        QFETCH(QString, lateTable);
        project(u("X1"));
        const QStringList before = snapshot(u("X1"));
        // The trigger aborts inserts into the one late table, so what the import did to the tables
        // before it has to be undone for the snapshots to match. It is created after project(),
        // because the seeding inserts into the same table and would fail too.
        data().exec(QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'injected'); END")
                        .arg(Db::quoted(lateTable)));
        JetSource src(fixture(file));
        try {
            if (file.endsWith(u("R22")))
                RC2_Import(data(), src, target(u("X1"), true, true, false));
            else if (file.endsWith(u("SD2")))
                ST2_Import(data(), src, target(u("X1"), true, true, false));
            else
                FN2_Import(data(), src, target(u("X1"), true, true, false), u("x"));
            QFAIL("no error");
        } catch (const QrtError &e) {
            // The description has to carry three things: the database's own message, the table
            // being written, and the statement that this project is as it was before the import.
            QVERIFY2(e.description().contains(u("injected")), qPrintable(e.description()));
            QVERIFY(e.description().contains(u("取込先 ") + lateTable));
            QVERIFY(e.description().contains(u("工事NO [X1] のデータは取り込み前のままです。")));
        }
        QCOMPARE(snapshot(u("X1")), before);
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(0));
    }

    // A file that is no database, or lacks a table, fails before any question.
    void brokenFiles() {
        const QString junk = env->folder() + u("/junk.R22");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One block of 4096 equal bytes gives a file of plausible size without any database
        // header, so the refusal has to come from its content and not from a missing or empty
        // file.
        f.write(QByteArray(4096, 'x'));
        f.close();
        QVERIFY_THROWS_EXCEPTION(QrtError, RC2_In(junk));
        // a finishing file is no steel file
        project(u("X1"));
        // If the target dialog opens, it is answered here so that the test does not wait for a
        // user. The empty box list checked afterwards shows that no question was put before the
        // missing table 物件概要１ was reported.
        Modal::setHandler([](QDialog &d) {
            auto &f = static_cast<F_QRT取込 &>(d);
            f.textNo->setText(u("X1"));
            f.cmdOK->click();
        });
        try {
            ST2_In(fixture("fin_sample.FD2"));
            QFAIL("no error");
        } catch (const QrtError &e) {
            QVERIFY2(e.description().contains(u("物件概要１")), qPrintable(e.description()));
        }
        QVERIFY(env->boxes.isEmpty());
        QCOMPARE(count(u("物件用鉄骨部位"), u("X1")), 1);
    }

    void movedColumnsRefused_data() {
        QTest::addColumn<qint64>("at");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // A position is page number times page size plus an offset in the page: 40 × 4096 + 68 =
        // byte 163908, and 28 × 4096 + 63 = byte 114751. These positions fit the present bytes of
        // rc_sample.R22 only; if that file is ever made anew, they have to be found again.
        const qint64 page = 4096;
        // a column number changed: the floor name stands first, every value
        // of the table read by position one column left
        QTest::newRow("floor table read by position") << 40 * page + 68 << 0xFF << u("階構成表") << u("階コード");
        QTest::newRow("a code read by name") << 28 * page + 63 << 0x04 << u("物件概要３コンクリート") << u("コンクリート強度");
    }

    // A damaged column definition that the stored kinds show is refused,
    // naming the table and the column, and nothing is written.
    void movedColumnsRefused() {
        QFETCH(qint64, at);
        QFETCH(int, mask);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFile whole(fixture("rc_sample.R22"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QByteArray bytes = whole.readAll();
        // The exclusive or turns over just the bits set in the mask, so the byte is sure to change
        // whatever it held: 0xFF inverts all eight bits, 0x04 a single one. The file length stays
        // the same.
        bytes[at] = char(quint8(bytes[at]) ^ quint8(mask));
        const QString path = env->folder() + u("/moved.R22");
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
        copy.close();
        project(u("X1"));
        const QStringList before = snapshot(u("X1"));
        // The source is opened outside the try block, so an error while opening fails the test.
        // The refusal has to come from the import itself, when it reads the damaged table.
        JetSource src(path);
        try {
            RC2_Import(data(), src, target(u("X1"), true, true, false));
            QFAIL("imported");
        } catch (const QrtError &e) {
            QVERIFY2(e.description().contains(table) && e.description().contains(column) &&
                         e.description().contains(u("壊れています")),
                     qPrintable(e.description()));
        }
        QCOMPARE(snapshot(u("X1")), before);
    }

    // ---- QRT/鉄骨 ----

    void steelNewProject() {
        JetSource src(fixture("steel_sample.SD2"));
        QCOMPARE(ST2_DefaultName(src), u("（仮称）本町二丁目商業ビル新築工事"));
        const Import::Counts n = ST2_Import(data(), src, target(u("S1")));
        QCOMPARE(n.value(u("工事概要")), 1);
        QCOMPARE(n.value(u("物件用鉄骨部位")), 7);
        QCOMPARE(n.value(u("鉄骨階別部位別")), 41);   // 22 members, 14 painting, 5 fire protection
        QCOMPARE(n.value(u("物件用階")), 8);
        QCOMPARE(stamped(rows(u("工事概要"), u("S1"),
                      {u("データ区分"), u("工事名称"), u("見積日付"), u("用途名称"), u("構造名称"), u("階数Ｕ"), u("階数Ｏ"), u("階数ＰＨ"),
                       u("建築面積"), u("延容積"), u("法廷延床面積")},
                      u("1"))),
                 QStringList{u("0|取込名|<today>|店舗・事務所|S造（地下SRC造）|1|8|1|498.62|0|4015.33")});
        QCOMPARE(rows(u("物件用鉄骨部位"), u("S1"), {u("コード"), u("名称")}, u("\"コード\"")),
                 (QStringList{u("1|柱"), u("2|大梁"), u("3|小梁"), u("4|間柱"), u("5|ブレース"), u("8|階段"), u("9|雑")}));
        const QStringList cols = {u("部材コード"), u("NO"), u("階コード"), u("節"), u("部位コード"), u("名称"), u("規格１"), u("規格２"),
                                  u("数量"), u("重量")};
        // Sorting by 部材コード and NO fixes the positions used below: 15 rows of code 1 at 0 to 14, 4
        // of code 2 at 15 to 18, 3 of code 3 at 19 to 21, then 14 painting rows (code 4) and 5
        // fire protection rows (code 5). So s.at(17) is row 2|3, which is 15 + 2.
        const QStringList s = rows(u("鉄骨階別部位別"), u("S1"), cols, u("\"部材コード\", \"NO\""));
        QCOMPARE(s.size(), 41);
        QCOMPARE(s.at(0), u("1|1|10|1|1|角形鋼管|BCR295|400×400×19|8|9420.5"));
        QCOMPARE(s.at(1), u("1|2|11|1|1|角形鋼管|BCR295|400×400×19|12|14580"));   // two rows, one group
        QCOMPARE(s.at(2), u("1|3|14|2|1|角形鋼管|BCR295|350×350×16|12|8810.4"));  // floor "4 "
        QCOMPARE(s.at(3), u("1|4|16|3|1|角形鋼管|SN400B|350×350×12|12|6650.2"));  // joint 0: standard steel B
        QCOMPARE(s.at(4), u("1|5|0|3|1|角形鋼管|BCR295|300×300×12|2|510"));       // RF: no floor
        QCOMPARE(s.at(5), u("1|6|11|1|2|H形鋼|SN490B|600×200×11×17|14|15204"));
        QCOMPARE(s.at(6), u("1|7|14|2|2|H形鋼|SN490B|500×200×10×16|16|14120.8"));
        QCOMPARE(s.at(7), u("1|8|11|1|2|ビルトH|SN490B|600×200×11×17|2|2310"));   // smallest order after
        QCOMPARE(s.at(8), u("1|9|14|2|3|H形鋼|SN400B|300×150×6.5×9|24|6120"));
        QCOMPARE(s.at(10), u("1|11|12|1|4|溝形鋼|SS400|200×100×8|6|980.4"));
        QCOMPARE(s.at(14), u("1|15|110|3|9|鋼板|SN400B|16×300|4|602.9"));
        QCOMPARE(s.at(15), u("2|1|11|1|1|高力ボルト| |22×85|480|366.2"));         // joint 0, bolt I missing: a blank
        QCOMPARE(s.at(17), u("2|3|14|2|2|トルシア形高力ボルト|F10T|20×70|1400|731.9"));
        QCOMPARE(s.at(19), u("3|1|11|1|1|隅肉溶接| |6|820.5|1250.4"));
        // In painting and fire protection rows 数量 is 0 and the figure stands in 重量, here 96.8. A
        // painting row puts the painted item's name and size in 規格１ and 規格２; a fire protection row
        // leaves both empty.
        QCOMPARE(s.at(22), u("4|1|10|1|1|錆止め塗装 1回塗り|角形鋼管|400×400×19|0|96.8"));
        QCOMPARE(s.at(23), u("4|2|11|1|1|錆止め塗装 1回塗り|角形鋼管|400×400×19|0|148.8"));
        QCOMPARE(s.at(35), u("4|14|14|2|2|錆止め塗装 1回塗り|トルシア形高力ボルト|20×70|0|3.2"));   // one run over kinds
        QCOMPARE(s.at(36), u("5|1|11|1|1|吹付けロックウール 2時間|||0|180.6"));
        QCOMPARE(s.at(39), u("5|4|11|1|2|吹付けロックウール 2時間|||0|320.8"));   // members differing in type only: one
        QCOMPARE(s.at(40), u("5|5|14|2|2|吹付けロックウール 1時間|||0|230.7"));
        // The list has gaps: floors 3 and 7 are absent although 階数Ｏ is 8. The RF row, stored with
        // 階コード 0, adds no floor here either.
        QCOMPARE(rows(u("物件用階"), u("S1"), {u("階コード"), u("階名称")}, u("\"階コード\"")),
                 (QStringList{u("10|B1"), u("11|1"), u("12|2"), u("14|4"), u("15|5"), u("16|6"), u("18|8"), u("110|P1")}));
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(1));
    }

    void steelExisting_data() {
        QTest::addColumn<bool>("gaiyo");
        QTest::addColumn<bool>("kai");
        QTest::newRow("yes, yes") << true << true;
        QTest::newRow("no, no") << false << false;
        QTest::newRow("no, yes") << false << true;
    }
    void steelExisting() {
        QFETCH(bool, gaiyo);
        QFETCH(bool, kai);
        project(u("X1"));
        JetSource src(fixture("steel_sample.SD2"));
        // The answers go straight into the target, so no dialog or message box takes part. isNew
        // is false because project() has already created the overview row.
        ST2_Import(data(), src, target(u("X1"), gaiyo, kai, false));
        QCOMPARE(::gaiyo(u("X1"), u("用途名称")).toString(), gaiyo ? u("店舗・事務所") : u("旧用途"));
        QCOMPARE(::gaiyo(u("X1"), u("データ区分")).toString(), gaiyo ? u("0") : u("1"));   // a template becomes a project
        QCOMPARE(::gaiyo(u("X1"), u("備考１")).toString(), u("残す"));
        QCOMPARE(count(u("物件用階"), u("X1")), kai ? 8 : 1);
        // Members and the part list are replaced whatever the two answers were, so the counts
        // equal those of a new project and the seeded rows are gone. The seeded RC row stays, as
        // the steel import leaves that table alone.
        QCOMPARE(count(u("鉄骨階別部位別"), u("X1")), 41);
        QCOMPARE(count(u("物件用鉄骨部位"), u("X1")), 7);
        QCOMPARE(count(u("RC階部位材料別"), u("X1")), 1);
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(gaiyo ? 1 : 0));
    }

    // ---- QRT/仕上 ----

    void finishingNewProject() {
        JetSource src(fixture("fin_sample.FD2"));
        // Starting from false makes the check below prove that FN2_SourceName set the flag.
        // Whether the file has a row is reported apart from the name.
        bool hasRow = false;
        const QString name = FN2_SourceName(src, &hasRow);
        QVERIFY(hasRow);
        QCOMPARE(name, u("（仮称）桜台五丁目複合ビル新築工事"));
        const Import::Counts n = FN2_Import(data(), src, target(u("F1")), name);
        QCOMPARE(n.value(u("仕上部位別資料")), 18);
        QCOMPARE(n.value(u("工事概要")), 1);
        // the new overview takes the file's name, not the dialog's
        QCOMPARE(rows(u("工事概要"), u("F1"),
                      {u("データ区分"), u("工事名称"), u("法廷延床面積"), u("建築面積"), u("延容積"), u("外壁面積"), u("用途名称"),
                       u("構造名称"), u("階数Ｕ"), u("階数Ｏ"), u("階数ＰＨ")},
                      u("1")),
                 QStringList{u("0|") + name + u("|4580.12|702.35|17450.6|3120.4|事務所・店舗|SRC造|1|7|NULL")});
        const QStringList cols = {u("キー"), u("内外区分"), u("部位ｺｰﾄﾞ"), u("部位名称"), u("仕上数量"), u("部位当り"), u("建築面積m2"),
                                  u("建築面積坪"), u("延床面積m2"), u("階構成ＰＨ"), u("戸数"), u("部屋数"), u("用途名"), u("内部個所"),
                                  u("外部コーキング数量")};
        const QStringList s = rows(u("仕上部位別資料"), u("F1"), cols, u("\"キー\", \"内外区分\", \"部位ｺｰﾄﾞ\""));
        QCOMPARE(s.size(), 18);
        // The row with キー 0 carries the building's figures, such as areas, unit count and rooms,
        // and no finishing quantity. The rows with キー 1 are the reverse: a part with its quantity,
        // and 0 or an empty text in the building columns.
        QCOMPARE(s.at(0), u("0|0|000||0|0|702.35|0|4580.12||0|42|事務所・店舗|186|1630.2"));
        QCOMPARE(s.at(1), u("1|0|101|床 長尺塩ビシート|1820.5|0.104|0|0|0|0|0|0||0|0"));
        QCOMPARE(s.at(3), u("1|0|103|床 磁器質タイル|310.8|0.018|0|0|0|0|0|0||0|0"));   // the first of two names
        // 部位当り is taken from the file and not worked out from 仕上数量: with a Null there, a quantity
        // of 2680.4 still gives 0.
        QCOMPARE(s.at(7), u("1|0|131|天井 岩綿吸音板|2680.4|0|0|0|0|0|0|0||0|0"));       // 部位当り Null
        QCOMPARE(s.at(9), u("1|0|151||640|0.037|0|0|0|0|0|0||0|0"));                      // name Null
        QCOMPARE(s.at(10), u("1|0|199||52|0.003|0|0|0|0|0|0||0|0"));                       // code not listed
        QCOMPARE(s.at(11), u("1|0|１１２||180|0.01|0|0|0|0|0|0||0|0"));                    // width counts
        QCOMPARE(s.at(17), u("1|1|231|外部床 コンクリート金ゴテ|0|0|0|0|0|0|0|0||0|0"));  // 仕上数量 Null
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(1));
    }

    void finishingExisting_data() {
        QTest::addColumn<bool>("gaiyo");
        QTest::newRow("overview yes") << true;
        QTest::newRow("overview no") << false;
    }
    void finishingExisting() {
        QFETCH(bool, gaiyo);
        project(u("X1"));
        JetSource src(fixture("fin_sample.FD2"));
        // The name passed in must not show up in the result. For an existing project the finishing
        // import updates figures such as 用途名称 and 建築面積 but keeps 工事名称 and データ区分, whereas the RC
        // and steel imports set データ区分 to 0 when the overview is overwritten.
        FN2_Import(data(), src, target(u("X1"), gaiyo, true, false), u("ファイル名"));
        QCOMPARE(count(u("仕上部位別資料"), u("X1")), 18);   // the old part row 999 is gone
        QCOMPARE(::gaiyo(u("X1"), u("工事名称")).toString(), u("旧名"));
        QCOMPARE(::gaiyo(u("X1"), u("データ区分")).toString(), u("1"));
        QCOMPARE(::gaiyo(u("X1"), u("用途名称")).toString(), gaiyo ? u("事務所・店舗") : u("旧用途"));
        QCOMPARE(::gaiyo(u("X1"), u("建築面積")).toDouble(), gaiyo ? 702.35 : 0.0);
        QCOMPARE(::gaiyo(u("X1"), u("階数ＰＨ")).toInt(), 3);   // Null in the file: left as it was
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(0));         // figures only
    }

    // ---- the menu ----

    // Each entry of 外部入力 runs its import from the main window: the file
    // dialog, the target dialog, the end message, the list refreshed, the
    // lock of kind 12 held meanwhile and released after.
    void menu_data() {
        QTest::addColumn<QString>("submenu");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("endText");
        QTest::addColumn<QString>("name");
        QTest::newRow("RC") << u("OutIn_R") << u("OutIn_R_2") << u("rc_sample.R22") << u("終了しました。")
                            << u("（仮称）港南三丁目オフィスビル新築工事");
        QTest::newRow("steel") << u("OutIn_u") << u("OutIn_u_2") << u("steel_sample.SD2") << u("終了しました。")
                               << u("（仮称）本町二丁目商業ビル新築工事");
        QTest::newRow("finishing") << u("OutIn_f") << u("OutIn_f_2") << u("fin_sample.FD2") << u("QRT FN取り込みが終了しました.")
                                   << u("（仮称）桜台五丁目複合ビル新築工事");
    }
    void menu() {
        QFETCH(QString, submenu);
        QFETCH(QString, trigger);
        QFETCH(QString, file);
        QFETCH(QString, endText);
        QFETCH(QString, name);
        env->addUser(u("A"), u("pw"));
        takeLoginLock(u("A"));
        // Z9 has to exist before the window is made, so that its list already holds the name 既存
        // when the table is changed underneath it.
        Schema::insert(data(), u("工事概要"), {{u("工事ＮＯ"), u("Z9")}, {u("データ区分"), u("0")}, {u("工事名称"), u("既存")}});
        F_物件一覧 w(u("A"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // changed behind the list's back: only the import's row is read again
        data().exec(u(R"(UPDATE "工事概要" SET "工事名称" = '変更' WHERE "工事ＮＯ" = 'Z9')"));
        QStringList seen, locks;
        // Called for each modal dialog in turn, first the file dialog and then the target dialog.
        // The lock is read from the table while the dialog is open, which shows that it is held
        // during both.
        Modal::setHandler([&](QDialog &d) {
            seen << d.objectName();
            locks << data().scalar(u(R"(SELECT "参照ファイル名" FROM "排他" WHERE "処理番号" = 0 AND "工事NO" = '0')")).toString();
            if (auto *fd = qobject_cast<QFileDialog *>(&d)) {
                // typed into the dialog's file name box, as a user would
                auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(fixture(file));
                // accept() is protected in QFileDialog, so it is called by name through the
                // meta-object. The direct connection runs it before the handler returns.
                QMetaObject::invokeMethod(fd, "accept", Qt::DirectConnection);
                return;
            }
            auto &f = static_cast<F_QRT取込 &>(d);
            // Here name is the test column again; the input box of the same name existed only in
            // the branch above. The dialog has to offer the project name read from the file.
            QCOMPARE(f.txtName->text(), name);
            f.textNo->setText(u("M1"));
            f.cmdOK->click();
        });
        pickImportEntry(w, submenu, trigger);
        // The wait keeps the event loop turning until both dialogs have been handled. On a timeout
        // the message lists the dialogs seen and a menu that is still open, which shows how far
        // the click got.
        QTRY_VERIFY2(seen.size() == 2, qPrintable(seen.join(u(",")) + u(" popup: ") + (QApplication::activePopupWidget() ? QApplication::activePopupWidget()->objectName() : QString())));
        QCOMPARE(seen, (QStringList{u("CommonDialog1"), u("F_QRT取込")}));
        QCOMPARE(locks, (QStringList{u("外部入出力"), u("外部入出力")}));
        QTRY_COMPARE(env->lastText(), endText);
        QCOMPARE(env->texts().count(endText), 1);
        QCOMPARE(count(u("工事概要"), u("M1")), 1);
        // the list shows the new project where reading every project puts it
        QStringList numbers, names;
        for (int r = 1; r <= w.Spread_A->maxRows(); ++r) {
            numbers << w.Spread_A->text(2, r);
            names << w.Spread_A->text(3, r);
        }
        // Sheet rows count from 1, with the number in column 2 and the name in column 3. The
        // third, empty entry is the blank row after the two projects. Z9 must still show 既存
        // although the table now says 変更.
        QCOMPARE(numbers, (QStringList{u("M1"), u("Z9"), QString()}));
        QCOMPARE(names, (QStringList{::gaiyo(u("M1"), u("工事名称")).toString(), u("既存"), QString()}));
        QCOMPARE(lockCount(QStringLiteral(R"("処理番号" = 0 AND "工事NO" = '0')")), 0);
        w.close();
    }

    // A file cut short at a page near its end, chosen over an existing
    // project: refused as damaged before any question, the project as it was.
    // A file cut short, or with one byte changed where libmdb would crash,
    // chosen through the menu: refused by name, the program going on.
    // While a file is read the 処理中 window shows with its ｷｬﾝｾﾙ, and the
    // program answers: ｷｬﾝｾﾙ, or Escape, ends the read of a file that would
    // never end, and the import is simply not done (no message, no
    // question).
    void damagedFileMenu_data() {
        QTest::addColumn<QString>("submenu");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("pages");      // kept; 0 for the whole file
        QTest::addColumn<qint64>("changed");  // the byte changed, or -1
        QTest::addColumn<int>("mask");       // the bits it turns over
        QTest::addColumn<QString>("stop");   // how the read is stopped, if it is
        // Both are byte positions built as page × 4096 + offset: 24 × 4096 + 55 = 98359 and 23 ×
        // 4096 + 28 = 94236. They fit the present sample files only. The first is used for the RC
        // and the steel file alike, the second just for the RC reads that have to be stopped.
        const qint64 usageMap = 24 * 4096 + 55, roundChain = 23 * 4096 + 28;
        QTest::newRow("RC cut") << u("OutIn_R") << u("OutIn_R_2") << u("rc_sample.R22") << 51 << qint64(-1) << 0 << u("");
        QTest::newRow("steel cut") << u("OutIn_u") << u("OutIn_u_2") << u("steel_sample.SD2") << 57 << qint64(-1) << 0 << u("");
        QTest::newRow("finishing cut") << u("OutIn_f") << u("OutIn_f_2") << u("fin_sample.FD2") << 36 << qint64(-1) << 0 << u("");
        QTest::newRow("RC usage map") << u("OutIn_R") << u("OutIn_R_2") << u("rc_sample.R22") << 0 << usageMap << 0xFF << u("");
        QTest::newRow("steel usage map") << u("OutIn_u") << u("OutIn_u_2") << u("steel_sample.SD2") << 0 << usageMap << 0xFF
                                         << u("");
        QTest::newRow("RC never ends, ｷｬﾝｾﾙ") << u("OutIn_R") << u("OutIn_R_2") << u("rc_sample.R22") << 0 << roundChain
                                               << 0x01 << u("ｷｬﾝｾﾙ");
        QTest::newRow("RC never ends, Escape") << u("OutIn_R") << u("OutIn_R_2") << u("rc_sample.R22") << 0 << roundChain
                                               << 0x01 << u("Escape");
    }
    void damagedFileMenu() {
        QFETCH(QString, submenu);
        QFETCH(QString, trigger);
        QFETCH(QString, file);
        QFETCH(int, pages);
        QFETCH(qint64, changed);
        QFETCH(int, mask);
        QFETCH(QString, stop);
        QFile whole(fixture(file));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QByteArray bytes = whole.readAll();
        // A page count keeps the front of the file, so 51 pages leave 51 × 4096 = 208896 bytes.
        // The data rows either cut the file or change one byte, never both: 0 pages and position
        // -1 switch the respective step off.
        if (pages > 0)
            bytes.truncate(pages * 4096);
        if (changed >= 0)
            bytes[changed] = char(bytes[changed] ^ mask);
        // The copy keeps the sample's file name, because the error text is later searched for that
        // name.
        const QString cut = env->folder() + u("/") + file;
        {
            // The inner block closes the file at its end, so all bytes are written out before the
            // import opens it.
            QFile f(cut);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        project(u("X1"));
        const QStringList before = snapshot(u("X1"));
        env->addUser(u("A"), u("pw"));
        takeLoginLock(u("A"));
        F_物件一覧 w(u("A"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QStringList seen;
        // Only the file dialog is expected. The part for the target dialog is there so that an
        // unexpected one gets answered and then shows up as an extra entry in the list of dialogs,
        // instead of leaving the test waiting.
        Modal::setHandler([&](QDialog &d) {
            seen << d.objectName();
            if (auto *fd = qobject_cast<QFileDialog *>(&d)) {
                fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(cut);
                QMetaObject::invokeMethod(fd, "accept", Qt::DirectConnection);
                return;
            }
            // every question answered yes
            auto &f = static_cast<F_QRT取込 &>(d);
            f.textNo->setText(u("X1"));
            f.cmdOK->click();
        });
        // the 処理中 window, seen by a timer of the event loop while the file
        // is read; the key is pressed there
        bool progressSeen = false;
        // With an interval of 0 the timer fires whenever the event loop runs. It can find the
        // window during the read only if the reading lets events through, so progressSeen also
        // proves that the program still answers. Declared after the variables its lambda captures,
        // it is destroyed before them.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *d = dynamic_cast<DlgMsg *>(top);
                if (!d || !d->isVisible() || progressSeen)
                    continue;
                // Set before the checks, since a failing QCOMPARE leaves the lambda at once and
                // the next tick would otherwise report the same failure again. It also limits the
                // click or key press to one.
                progressSeen = true;
                QCOMPARE(d->windowTitle(), u("処理中"));
                QCOMPARE(d->Label1->text(), u("読込中"));
                QVERIFY(d->cmdCancel->isVisible());
                QCOMPARE(d->cmdCancel->text(), u("ｷｬﾝｾﾙ"));
                // With an empty stop neither branch is taken and the read has to end by itself.
                // Escape goes to the widget with the focus, as a real key press would, or to the
                // window when nothing has the focus.
                if (stop == u("ｷｬﾝｾﾙ"))
                    QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
                else if (stop == u("Escape"))
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
            }
        });
        watch.start();
        pickImportEntry(w, submenu, trigger);
        const auto progressShown = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == u("DlgMsg") && top->isVisible())
                    return true;
            return false;
        };
        if (!stop.isEmpty()) {
            // Both conditions are needed: before the read starts no window is shown either, so its
            // absence alone would pass too early. After the stop the lock is released and no box
            // has appeared.
            QTRY_VERIFY(progressSeen && !progressShown());
            QCOMPARE(lockCount(QStringLiteral(R"("処理番号" = 0 AND "工事NO" = '0')")), 0);
            QVERIFY2(env->boxes.isEmpty(), qPrintable(env->lastText()));
        } else {
            QTRY_VERIFY(!env->boxes.isEmpty());
            const QString text = env->lastText();
            // The error has to name the chosen file and call it damaged. The two end messages are
            // then ruled out, since the finishing import uses a different text from the others.
            QVERIFY2(text.contains(file) && text.contains(u("壊れています")), qPrintable(text));
            QCOMPARE(env->boxes.last().icon, MsgBox::Icon::Critical);
            QVERIFY(!env->texts().contains(u("終了しました。")));
            QVERIFY(!env->texts().contains(u("QRT FN取り込みが終了しました.")));
        }
        QVERIFY(progressSeen);
        // The target dialog must not have opened in any of the cases, whether the read was refused
        // or stopped.
        QCOMPARE(seen, QStringList{u("CommonDialog1")});
        QCOMPARE(snapshot(u("X1")), before);
        w.close();
    }
};

// QtTest finds the tests through the meta-object: each private slot is a test, and a slot with the
// suffix _data supplies its rows. The class is declared in this source file, so the generated moc
// code has to be included below it.
QTEST_MAIN(TstImportV2)
#include "tst_import_v2.moc"
