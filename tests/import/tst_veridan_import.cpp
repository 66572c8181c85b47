/*
 * Runs the VERIDAN imports from start to end: a .ud2 file, the standard text, and a server
 * database reached through the main window's menu. Each test gets a fresh TestEnv, and a Modal
 * handler plays the user by filling in each dialog and pressing OK. The import then writes to the
 * project database, and breakdown() and overview() read the tables back as plain strings for
 * comparison. Refused imports are checked the same way, by showing that the rows from before are
 * still there. The handlers hold references to locals of the running test, so cleanup() removes
 * them before the environment goes.
 */
#include "TestSupport.h"
#include "TakeoffFixtures.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_DB_Open.h"
#include "core/M_排他処理.h"
#include "import/F_QRT取込.h"
#include "import/M_VERIDAN取込.h"
#include "import/TakeoffChooser.h"
#include "import/VeridanImports.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/Schema.h"
#include "platform/Sjis.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"
#include "records/M_見積金額.h"

#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace TakeoffFixtures;

namespace {
QString fixture(const char *name) { return fixturePath(u("jet/") + u(name)); }
const QString Local = QStringLiteral("(local)");

// The project's VERIDAN内訳 as "SEQ|階層|属性|名称|金額1|金額2|金額3", in SEQ order.
QStringList breakdown(const QString &no) {
    // The condition supplies both the SQL text and the value bound to it, so the project number
    // itself is never pasted into the query.
    const Schema::Condition same = Schema::sameKojiNo(Veridan::Table, no);
    Db::Rows r = data().query(QStringLiteral(R"(SELECT "SEQ","階層","レコード属性","名称","金額1","金額2","金額3" )"
                                             R"(FROM "VERIDAN内訳" WHERE %1 ORDER BY "SEQ")").arg(same.sql),
                              {same.value});
    QStringList out;
    while (r.next()) {
        QStringList cells;
        for (int i = 0; i < 7; ++i) {
            const QVariant v = r.value(i);
            // Null is written out as NULL so that it cannot pass for 0 or an empty string. Amounts
            // are printed with 'f' and no decimals, because the default format would turn
            // 412500000 into 4.125e+08.
            cells << (v.isNull() ? u("NULL") : i >= 4 ? QString::number(v.toDouble(), 'f', 0) : v.toString());
        }
        out << cells.join(u'|');
    }
    return out;
}
// Takes every column with its name, so comparing two results shows a change in any field of the
// overview. A project without an overview gives an empty list.
QStringList overview(const QString &no) {
    const Schema::Condition same = Schema::sameKojiNo(u("工事概要"), no);
    Db::Rows r = data().query(QStringLiteral(R"(SELECT * FROM "工事概要" WHERE %1)").arg(same.sql), {same.value});
    QStringList out;
    while (r.next())
        for (int i = 0; i < r.fieldCount(); ++i)
            out << r.fieldName(i) + u'=' + r.value(i).toString();
    return out;
}
// An existing project with an overview and an older breakdown.
void existing(const QString &no) {
    Schema::insert(data(), u("工事概要"), {{u("工事ＮＯ"), no}, {u("データ区分"), u("0")}, {u("工事名称"), u("既存")},
                                         {u("用途名称"), u("事務所")}, {u("階数Ｏ"), 5}});
    // Two old lines, 旧1 with 100 and 旧2 with 200: a successful import must remove both, a refused
    // one must leave both.
    for (int i = 1; i <= 2; ++i)
        Schema::insert(data(), Veridan::Table, {{u("工事ＮＯ"), no}, {u("SEQ"), i}, {u("階層"), 1},
                                                {u("レコード属性"), u("M")}, {u("名称"), u("旧%1").arg(i)},
                                                {u("金額1"), 100 * i}});
}

// The target dialog answered: number typed, OK pressed; every dialog's name kept.
void answerTarget(QStringList &seen, const QString &no, QString *defaultName = nullptr) {
    // `seen` is held by reference and defaultName as a pointer, so both must outlive the handler.
    Modal::setHandler([&seen, no, defaultName](QDialog &d) {
        seen << d.objectName();
        // The cast is unchecked, so this handler suits only runs in which the target dialog is the
        // only one to open. A test that meets the chooser as well needs its own handler.
        auto &f = static_cast<F_QRT取込 &>(d);
        // Read before OK is pressed, so it is the name the import proposed. The handler leaves it
        // unchanged, and it becomes the project's name.
        if (defaultName)
            *defaultName = f.txtName->text();
        f.textNo->setText(no);
        f.cmdOK->click();
    });
}

// The lines of veridan_sample.ud2's kept rows as the build orders them.
const QStringList &sampleBreakdown() {
    static const QStringList rows{
        u("1|1|M|建築工事|412500000|389200000|0"),       u("2|2|T|仮設工事|18600000|17200000|0"),
        u("3|2|S|土工事|21400000|19800000|0"),           u("4|2|S|地業工事|15200000|14100000|0"),
        u("5|2|S|鉄筋工事|38900000|36500000|0"),         u("6|2|S|コンクリート工事|32600000|30800000|0"),
        u("7|2|S|型枠工事|29800000|27600000|0"),         u("8|2|S|鉄骨工事|12400000|11600000|0"),
        u("9|2|S|防水工事|9800000|9100000|0"),           u("10|2|S|内装工事|86200000|80400000|0"),
        u("11|3|S|床仕上|21400000|19900000|0"),          u("12|3|S|壁仕上|38600000|36000000|0"),
        u("13|3|S|天井仕上|26200000|24500000|0"),        u("14|2|S|塗装工事|7600000|7000000|0"),
        u("15|2|S|金属工事|11200000|10300000|0"),        u("16|1|M|電気設備工事|68400000|63100000|0"),
        u("17|2|S|受変電設備|18200000|16900000|0"),      u("18|2|S|幹線・動力設備|21600000|19800000|0"),
        u("19|2|S|電灯コンセント設備|28600000|26400000|0"), u("20|1|M|機械設備工事|92700000|86400000|0"),
        u("21|2|S|空調設備|54300000|50600000|0"),        u("22|2|S|給排水衛生設備|38400000|35800000|0"),
        u("23|1|M|昇降機設備工事|24800000|22900000|0"),  u("24|1|M|諸経費|38600000|0|0"),
        u("25|2|T|現場管理費|24600000|0|0"),             u("26|2|T|一般管理費|19000000|0|0"),
        u("27|2|T|出精値引|-5000000|0|0"),               u("28|1|T|消費税等相当額|63700000|0|0"),
        u("29|1|NULL|別途工事（外構）|8500000|0|0"),
    };
    return rows;
}

// A standard text line (layout B) at its byte positions.
QByteArray textLine(const QByteArray &head36, const QString &bui, const QString &lower, const QList<QByteArray> &amounts) {
    QByteArray l = head36.leftJustified(36, ' ');
    l += Sjis::encode(bui).leftJustified(64, ' ');
    l += Sjis::encode(lower).leftJustified(123, ' ');
    for (const QByteArray &a : amounts)
        l += a.rightJustified(13, ' ').leftJustified(68, ' ');
    return l;
}
// levels: 階層コード１ then 第１階層１ … 第８階層１ and 出力順 as 3-byte numbers
QByteArray head(int level, QList<int> levels, int order, const char *kind, const char *attr) {
    QByteArray h = QByteArray::number(level);
    for (int k = 0; k < 8; ++k)
        h += QByteArray::number(k < levels.size() ? levels[k] : 0).rightJustified(3, ' ');
    h += QByteArray::number(order).rightJustified(3, ' ');
    h += QByteArray(kind) + "  " + QByteArray(attr);
    return h;
}
QString writeText(const QString &folder, const QList<QByteArray> &lines) {
    // 68 blanks put the name at byte 69. The header comes to 88 bytes, not 500, so the lines are
    // read as layout B.
    QByteArray bytes = QByteArray(68, ' ') + Sjis::encode(u("  港南ビル新築工事  ")) + "\r\n";
    for (const QByteArray &l : lines)
        bytes += l + "\r\n";
    // The file name is fixed, so a second call in the same folder replaces the first text. The
    // file is closed when `f` goes out of scope, before the caller opens the path.
    const QString path = folder + u("/港南.TXT");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}
// Four of the six lines are kept: 小計 (M/M) and 注記 (S/C) are dropped. 設備工事 stands first in the file
// but has order 2, so a correct import moves it behind 建築工事 and its child 鉄筋工事.
QList<QByteArray> sampleText() {
    return {textLine(head(1, {}, 2, "S", "M"), u("設備工事"), u(""), {"  2 000", "1000", ""}),
            textLine(head(1, {}, 1, "S", "M"), u("建築工事"), u(""), {"5000", "4000", "0"}),
            textLine(head(2, {1}, 1, "M", "S"), u("躯体"), u("鉄筋工事"), {"1200", "", ""}),
            textLine(head(2, {1}, 2, "M", "M"), u(""), u("小計"), {"9"}),
            textLine(head(1, {}, 3, "S", "C"), u("注記"), u(""), {}),
            textLine(head(1, {}, 4, "S", "T"), u("消費税"), u(""), {"700"})};
}
}  // namespace

class TstVeridanImport : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        env->connect();
    }
    void cleanup() {
        // The handler goes first, as it refers to locals of a test function that has already
        // returned.
        Modal::setHandler({});
        env.reset();
    }

    // The version-2 file into a new number: every kept row in build order,
    // an overview with the name and the day, the amount sheet's totals.
    void versionTwoNew() {
        const Today today;
        QVERIFY(QFileInfo::exists(fixture("veridan_sample.ud2")));
        QStringList seen;
        QString name;
        answerTarget(seen, u("V1"), &name);
        QVERIFY(Veridan2_In(fixture("veridan_sample.ud2")));
        QCOMPARE(seen, QStringList{u("F_QRT取込")});
        // The proposed name is the file's name without folder or extension.
        QCOMPARE(name, u("veridan_sample"));
        QCOMPARE(breakdown(u("V1")), sampleBreakdown());
        const QStringList o = overview(u("V1"));
        QVERIFY(o.contains(u("工事名称=veridan_sample")));
        // 見積日付 depends on the day the test runs, so that day is masked and compared as a fixed
        // word.
        QVERIFY(today.masked(o.join(u("\n")), u("yyyyMMdd")).contains(u("見積日付=<today>")));
        QVERIFY(o.contains(u("データ区分=0")));
        // A new project raises the flag and hands over its number; versionTwoExisting() shows that
        // the flag stays 0 for a project that was already there.
        QCOMPARE(int(G().GaiyoMente_Flag), 1);
        QCOMPARE(G().GaiyoMente_KojiNO, u("V1"));
        // the amount sheet's breakdown: the level-1 "M" lines make the totals
        const Breakdown b = Amount_Breakdown(data(), u("V1"), Currency());
        QCOMPARE(int(b.lines.size()), 29);
        // The first total is 412500000 + 68400000 + 92700000 + 24800000 + 38600000 = 637000000.
        // The tax line (T) and 別途工事 (Null) are also on level 1 but do not count, and lower levels
        // stay out because their parents already contain them.
        QCOMPARE((QStringList{b.total.amount[0], b.total.amount[1], b.total.amount[2]}),
                 (QStringList{u("637000000"), u("561600000"), u("0")}));
        // Index 10 is SEQ 11, a level-3 line, which is shown with four full-width blanks in front.
        QCOMPARE(b.lines[10].name, u("　　　　床仕上"));
    }

    // Into an existing project: only the VERIDAN question; the overview
    // stays as it was and the flag is not raised; the old breakdown goes.
    void versionTwoExisting() {
        QVERIFY(QFileInfo::exists(fixture("veridan_sample.ud2")));
        existing(u("E1"));
        // Taken after existing() and before the import, so that the whole overview can be compared
        // afterwards.
        const QStringList before = overview(u("E1"));
        QStringList seen;
        answerTarget(seen, u("E1"));
        QVERIFY(Veridan2_In(fixture("veridan_sample.ud2")));
        const QStringList texts = env->texts();
        QVERIFY(texts.contains(u("既にVERIDANデータが存在します。上書きしてよろしいですか？")));
        // The questions about overwriting the overview and about the floors must not appear, since
        // this import touches only the breakdown.
        for (const QString &t : texts)
            QVERIFY2(!t.contains(u("工事概要を上書き")) && !t.contains(u("階構成")), qPrintable(t));
        QCOMPARE(overview(u("E1")), before);
        QCOMPARE(breakdown(u("E1")), sampleBreakdown());
        QCOMPARE(int(G().GaiyoMente_Flag), 0);
    }

    // An empty source is refused before any question, nothing written.
    void emptySources() {
        QVERIFY(QFileInfo::exists(fixture("veridan_empty.ud2")));
        existing(u("E1"));
        QStringList seen;
        answerTarget(seen, u("E1"));
        QVERIFY(!Veridan2_In(fixture("veridan_empty.ud2")));
        // This text is not empty as a file: its one line is M/M, which the keep rule drops. A
        // source with no kept row must be refused just like one with no rows.
        const QString text = writeText(env->folder(), {textLine(head(2, {1}, 1, "M", "M"), u(""), u("小計"), {"1"})});
        QVERIFY(!Veridan_Txt_Read(text));
        // No dialog at all was opened, so the check for rows comes before the question for the
        // target.
        QCOMPARE(seen, QStringList());
        QCOMPARE(env->texts(), (QStringList{Veridan::NoData, Veridan::NoData}));
        QCOMPARE(env->boxes.first().title, u("QRTYV"));
        QCOMPARE(breakdown(u("E1")).size(), 2);
        QCOMPARE(data().scalar(u(R"(SELECT count(*) FROM "工事概要")")).toInt(), 1);
    }

    // The standard text written in CP932: kept rows in order, blanks in
    // numbers, the header's name; a bad line names its line and changes nothing.
    void standardText() {
        QStringList seen;
        QString name;
        answerTarget(seen, u("T1"), &name);
        QVERIFY(Veridan_Txt_Read(writeText(env->folder(), sampleText())));
        QCOMPARE(name, u("港南ビル新築工事"));
        // Blank amounts in the text arrive as 0, as for 鉄筋工事, not as Null.
        QCOMPARE(breakdown(u("T1")), (QStringList{u("1|1|M|建築工事|5000|4000|0"), u("2|2|S|鉄筋工事|1200|0|0"),
                                                 u("3|1|M|設備工事|2000|1000|0"), u("4|1|T|消費税|700|0|0")}));
        // 5000 + 2000 from the two level-1 M lines; the 700 of 消費税 has attribute T and stays out.
        QCOMPARE(Amount_Breakdown(data(), u("T1"), Currency()).total.amount[0], u("7000"));

        // Cleared so that lastText() below can only come from the second run.
        env->boxes.clear();
        QList<QByteArray> bad = sampleText();
        bad.insert(3, textLine(head(1, {}, 5, "S", "M"), u("不正"), u(""), {"1E99"}));
        QVERIFY(!Veridan_Txt_Read(writeText(env->folder(), bad)));
        QCOMPARE(seen.size(), 1);   // no second target dialog
        QVERIFY2(env->lastText().startsWith(u(" 5 行目: 金額1")), qPrintable(env->lastText()));
        // The four rows of the first import are still there.
        QCOMPARE(breakdown(u("T1")).size(), 4);
    }

    // From a VERIDAN server database made from SQL, through the chooser as a
    // user runs it from the main window; a row that does not fit the
    // target, late in the source, leaves the target as it was.
    void serverDatabase() {
        Save_cmbServerName(Local, {Local});
        env->addUser(u("A"), u("pw"));
        takeLoginLock(u("A"));
        // This database lists the projects on offer. '../x' has the latest date and would head the
        // list, but it must not be offered at all.
        makeSource(Local, u("V30_VRDN_USER"),
                   {u(R"(CREATE TABLE "DATATBL" ("物件名" varchar(60), "更新日付" varchar(20)))"),
                    u(R"(INSERT INTO "DATATBL" VALUES ('旧ビル', '2020/01/05'), ('港北ビル', '2024/03/01'), ('../x', '2025/01/01'))"),
                    u(R"(CREATE TABLE "BASETBL" ("キー" integer, "ServerDrive" varchar(10)))"),
                    u(R"(INSERT INTO "BASETBL" VALUES (0, 'D:\'))")});
        const QString create = u(R"(CREATE TABLE "内訳明細" ("階層コード１" integer, "第１階層１" integer, "第２階層１" integer, )"
                                 R"("第３階層１" integer, "第４階層１" integer, "第５階層１" integer, "第６階層１" integer, )"
                                 R"("第７階層１" integer, "第８階層１" integer, "出力順" integer, "データ種別" varchar(1), )"
                                 R"("レコード属性" varchar(1), "部位名" varchar(32), "名称下" varchar(200), "金額1" numeric, )"
                                 R"("金額2" numeric, "金額3" numeric))");
        // A project's own database is named V30_ plus the project name. The rows are stored out of
        // order, and 杭工事 has two Null amounts to carry over.
        makeSource(Local, u("V30_港北ビル"),
                   {create, u(R"(INSERT INTO "内訳明細" VALUES (1,0,0,0,0,0,0,0,0,2,'S','M','設備',NULL,300,200,0), )"
                              R"((1,0,0,0,0,0,0,0,0,1,'S','M','建築',NULL,1000,900,0), )"
                              R"((2,1,0,0,0,0,0,0,0,1,'M','S','躯体','杭工事',400,NULL,NULL), )"
                              R"((2,1,0,0,0,0,0,0,0,2,'M','M',NULL,'小計',1,1,1))")});
        // The first row fits the target and only the second, with 1e20, does not. The failure
        // therefore comes after a good row has been read.
        makeSource(Local, u("V30_旧ビル"),
                   {create, u(R"(INSERT INTO "内訳明細" VALUES (1,0,0,0,0,0,0,0,0,1,'S','M','建築',NULL,1,1,1), )"
                              R"((2,1,0,0,0,0,0,0,0,1,'M','S',NULL,'杭工事',1e20,1,1))")});

        F_物件一覧 w(u("A"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        existing(u("E1"));
        QString pick = u("港北ビル");
        QStringList seen, listed;
        // Two different dialogs open in each run, so the handler tells them apart by type. It
        // refers to `pick` instead of copying it, which lets the second run choose another project
        // with the same handler.
        Modal::setHandler([&](QDialog &d) {
            seen << d.objectName();
            if (auto *c = dynamic_cast<TakeoffChooser *>(&d)) {
                listed.clear();
                // Rows and columns count from 1; column 1 holds the name and column 2 the date.
                // The list is recorded as shown, so its order is tested too: latest date first.
                for (int r = 1; r <= c->vaSpread1->maxRows(); ++r)
                    listed << c->vaSpread1->text(1, r) + u'|' + c->vaSpread1->text(2, r);
                for (int r = 1; r <= c->vaSpread1->maxRows(); ++r)
                    if (c->vaSpread1->text(1, r) == pick)
                        c->vaSpread1->setActiveCell(1, r);
                c->txtName->setText(pick);
                c->cmdOK->click();
                return;
            }
            auto &f = static_cast<F_QRT取込 &>(d);
            QCOMPARE(f.txtName->text(), pick);
            f.textNo->setText(u("E1"));
            f.cmdOK->click();
        });
        // the menu item as a click on it runs it: through the command runner
        auto runMenu = [&] {
            QAction *item = w.action(u("OutIn_C_3"));
            QVERIFY(item && item->isEnabled());
            item->trigger();
        };
        runMenu();
        // The command runs through the event loop, so the test waits until both dialogs have been
        // answered before it looks at their order.
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen, (QStringList{u("F_QRT取込VERIDAN"), u("F_QRT取込")}));
        QCOMPARE(listed, (QStringList{u("港北ビル|2024/03/01"), u("旧ビル|2020/01/05")}));
        // The closing message shows that the import has ended; the table must not be read before
        // that.
        QTRY_COMPARE(env->lastText(), u("終了しました。"));
        // Null amounts from a server stay Null, unlike blank ones in the standard text, which
        // become 0.
        QCOMPARE(breakdown(u("E1")), (QStringList{u("1|1|M|建築|1000|900|0"), u("2|2|S|杭工事|400|NULL|NULL"),
                                                 u("3|1|M|設備|300|200|0")}));
        // No lock row with these two values may be left once the import has ended.
        QCOMPARE(lockCount(QStringLiteral(R"("処理番号" = 0 AND "工事NO" = '0')")), 0);

        // an amount too large for the target, in the last row: nothing changes
        seen.clear();
        env->boxes.clear();
        pick = u("旧ビル");
        const QStringList before = breakdown(u("E1"));
        runMenu();
        QTRY_COMPARE(seen.size(), 2);
        // isEmpty() is tested before last() because the condition is polled from the start, when
        // no box may have appeared yet.
        QTRY_VERIFY(!env->boxes.isEmpty() && env->boxes.last().icon == MsgBox::Icon::Critical);
        QVERIFY2(env->lastText().contains(u("内訳明細 の 2 行目")), qPrintable(env->lastText()));
        // The breakdown is still the one from the first run: neither the good first row was added
        // nor the old rows deleted, so the replacement takes effect as a whole or not at all.
        QCOMPARE(breakdown(u("E1")), before);
        w.close();
    }
};

QTEST_MAIN(TstVeridanImport)
#include "tst_veridan_import.moc"
