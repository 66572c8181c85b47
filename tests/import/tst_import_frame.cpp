/*
 * Tests the two halves of an import against a database of its own per test. The first half hands
 * Import::run a target and a lambda as the import's body; the body empties tables with replace,
 * adds rows with insert, and the test then reads back what was stored, or that nothing was. The
 * second half opens the target dialog with F_QRT取込::ask, lets a modal handler fill and click it,
 * and checks the questions asked and the target filled in. A TestEnv must be connected before
 * data() or G() is used, so each test starts with one.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/M_排他処理.h"
#include "import/F_QRT取込.h"
#include "import/ImportFrame.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Utf8.h"

#include <QPushButton>
#include <QtTest>

namespace {

// The number's column is spelled differently from table to table (工事NO, 工事ＮＯ), so the condition is
// built for the table given and its value bound as a parameter. It also finds numbers stored with
// blanks around them, as project() does for the overview.
int count(const QString &table, const QString &no) {
    const Schema::Condition same = Schema::sameKojiNo(table, no);
    return data().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(Db::quoted(table), same.sql), {same.value}).toInt();
}
// A NULL or a missing row reads as an empty text or as 0.0 after conversion, which overviewFlag
// uses for an area that was not written.
QVariant gaiyo(const QString &no, const QString &column) {
    const Schema::Condition same = Schema::sameKojiNo(u("工事概要"), no);
    return data().scalar(QStringLiteral(R"(SELECT %1 FROM "工事概要" WHERE %2)").arg(Db::quoted(column), same.sql), {same.value});
}
// A project: its overview (stored with a trailing blank, as old data may
// be), floors, RC, steel and finishing rows and a concrete code list.
void project(const QString &no, const QString &dataKubun = u("0")) {
    // The texts set here are markers: a test that later reads 旧名 knows the old overview's name was
    // kept. dataKubun is "0" unless a test asks for another value; trimmedNumbers passes "1" for a
    // template.
    Db &db = data();
    Schema::insert(db, u("工事概要"), {{u("工事ＮＯ"), no + u(" ")}, {u("データ区分"), dataKubun}, {u("工事名称"), u("旧名")},
                                     {u("用途名称"), u("旧用途")}, {u("備考１"), u("残す")}});
    // One row in each table is enough for the dialog to find data under the number and ask about
    // it, and it makes the expected count before an import 1.
    Schema::insert(db, u("物件用階"), {{u("工事NO"), no}, {u("階コード"), 11}, {u("階名称"), u("1")}});
    Schema::insert(db, u("RC階部位材料別"), {{u("工事ＮＯ"), no}, {u("部材コード"), 1}, {u("NO"), 1}, {u("数量"), 5}});
    Schema::insert(db, u("鉄骨階別部位別"), {{u("工事ＮＯ"), no}, {u("部材コード"), 1}, {u("NO"), 1}, {u("重量"), 5}});
    Schema::insert(db, u("仕上部位別資料"), {{u("工事NO"), no}, {u("キー"), 1}, {u("内外区分"), 0}, {u("部位ｺｰﾄﾞ"), u("101")}});
    Schema::insert(db, u("VERIDAN内訳"), {{u("工事ＮＯ"), no}, {u("SEQ"), 1}});
    Schema::insert(db, u("物件用ｺﾝｸﾘｰﾄ強度"), {{u("工事NO"), no}, {u("コード"), u("A")}, {u("名称"), u("Fc-15")}});
}
// Just the number and name are set; the other members keep the defaults of Import::Target, which
// in the application the dialog fills.
Import::Target target(const QString &no, const QString &name = u("新名")) {
    Import::Target t;
    t.kojiNo = no;
    t.kojiMeisyo = name;
    return t;
}
}  // namespace

// The frame every import runs in, and the target dialog.
class TstImportFrame : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Modal::setHandler({}); }

    // A text longer than its column never stops an import: it is cut to the
    // column's width, or, for an import that leaves such values unset, the
    // column stays unset and the rest of the row is stored.
    void longTexts_data() {
        // コード holds 10 characters and 名称 40. Eleven letters lose the K, and 41 full-width
        // characters lose one; a width counted in bytes would cut that text much sooner. The last
        // row has exactly 10 letters and leave-unset switched on, so it shows that the limit
        // itself still fits. stored is code and name joined by a bar.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("unset");
        QTest::addColumn<QString>("stored");
        QTest::newRow("cut to the width") << u("コード") << QVariant(u("ABCDEFGHIJK")) << false << u("ABCDEFGHIJ|Fc-18");
        QTest::newRow("full-width text counted in characters")
            << u("名称") << QVariant(QString(41, QChar(0x3042))) << false << u("B|") + QString(40, QChar(0x3042));
        QTest::newRow("left unset") << u("コード") << QVariant(u("ABCDEFGHIJK")) << true << u("NULL|Fc-18");
        QTest::newRow("fits") << u("コード") << QVariant(u("ABCDEFGHIJ")) << true << u("ABCDEFGHIJ|Fc-18");
    }
    void longTexts() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, unset);
        QFETCH(QString, stored);
        TestEnv env;
        env.connect();
        project(u("P1"));
        const QString table = u("物件用ｺﾝｸﾘｰﾄ強度");
        Import::run(data(), target(u("P1")), [&](Import::Writer &w) {
            // Set before the insert it is to govern; without this call the long text is cut.
            if (unset)
                w.setMisfit(Import::Writer::Misfit::Unset);
            // Removes the row project() made, so the query below, which has no condition, finds
            // one row.
            w.replace(table);
            QVariantMap row{{u("コード"), u("B")}, {u("名称"), u("Fc-18")}};
            // Inserting into the map replaces the value already under that key, so the row has one
            // long value and one ordinary one.
            row.insert(column, value);
            // The last argument names the source table and row, for the message when a value is
            // refused.
            w.insert(table, row, {u("物件概要３コンクリート"), 1});
        });
        // In SQL joining NULL to a text gives NULL, so an unset code is turned into the word NULL
        // first; otherwise the name could not be checked.
        QCOMPARE(data().scalar(u(R"(SELECT coalesce("コード", 'NULL') || '|' || "名称" FROM "物件用ｺﾝｸﾘｰﾄ強度")")).toString(),
                 stored);
    }

    // Any other value that does not fit stops the import, names table,
    // source row and column, and the project is as it was.
    void valueChecks() {
        TestEnv env;
        env.connect();
        project(u("P1"));
        const QString table = u("RC階部位材料別");
        const int before = count(table, u("P1"));
        try {
            Import::run(data(), target(u("P1")), [&](Import::Writer &w) {
                // This table is emptied before the failure although nothing is wrong with it. That
                // its row is back afterwards shows the whole import is undone, not just the table
                // at fault.
                w.replace(u("物件用ｺﾝｸﾘｰﾄ強度"));
                w.replace(table);
                // A good row goes in first, so that there is something written to undo when row 2
                // fails.
                w.insert(table, {{u("部材コード"), 1}, {u("NO"), 1}, {u("数量"), 2.5}}, {u("部位階別集計"), 1});
                w.insert(table, {{u("部材コード"), 1}, {u("NO"), 2}, {u("数量"), u("多め")}}, {u("部位階別集計"), 2});
            });
            // Reached only if run returned normally; the checks of the message sit in the catch.
            QFAIL("no error");
        } catch (const QrtError &e) {
            QVERIFY2(e.description().contains(u("部位階別集計 の 2 行目")), qPrintable(e.description()));
            QVERIFY2(e.description().contains(table + u(" の列 数量")), qPrintable(e.description()));
            QVERIFY2(e.description().contains(u("数値ではありません")), qPrintable(e.description()));
            QVERIFY(e.description().contains(u("取り込み前のまま")));
        }
        // Both tables have one row again: the emptying and the good row have been rolled back
        // together, and the overview flag has stayed 0.
        QCOMPARE(count(u("物件用ｺﾝｸﾘｰﾄ強度"), u("P1")), 1);
        QCOMPARE(count(table, u("P1")), before);
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(0));
    }

    // A whole number may arrive as 6.0 or as " 12 " with blanks, but 6.5 is refused rather than
    // rounded. 4294967296 is 2 to the power 32, above the largest 32-bit value 2147483647; plain
    // truncation would store it as 0. A number going to a text column keeps its short form,
    // "702.35".
    void numberChecks_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");   // Invalid: refused
        QTest::newRow("integer from a whole double") << u("部位コード") << QVariant(6.0) << QVariant(6);
        QTest::newRow("integer from a number text") << u("階コード") << QVariant(u(" 12 ")) << QVariant(12);
        QTest::newRow("integer from a fraction") << u("部位コード") << QVariant(6.5) << QVariant();
        QTest::newRow("integer beyond 32 bits") << u("部位コード") << QVariant(4294967296.0) << QVariant();
        QTest::newRow("double from a text") << u("数量") << QVariant(u("598.35")) << QVariant(598.35);
        QTest::newRow("double from a word") << u("数量") << QVariant(u("abc")) << QVariant();
        QTest::newRow("text from a number") << u("材種コード") << QVariant(702.35) << QVariant(u("702.35"));
    }
    void numberChecks() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        TestEnv env;
        env.connect();
        const QString table = u("RC階部位材料別");
        // One body serves both outcomes, so the refused and the stored values take the same path.
        auto body = [&](Import::Writer &w) {
            w.replace(table);
            w.insert(table, {{u("部材コード"), 1}, {u("NO"), 1}, {column, value}}, {u("部位階別集計"), 7});
        };
        // No project was made here, so the number is new. A refused value must leave neither rows
        // nor an overview under it.
        if (!stored.isValid()) {
            QVERIFY_THROWS_EXCEPTION(QrtError, Import::run(data(), target(u("P1")), body));
            QCOMPARE(count(table, u("P1")), 0);
            QCOMPARE(count(u("工事概要"), u("P1")), 0);
            return;
        }
        Import::run(data(), target(u("P1")), body);
        const QVariant got = data().scalar(QStringLiteral(R"(SELECT %1 FROM "RC階部位材料別")").arg(Db::quoted(column)));
        // Compared as texts, so that the number type the database driver returns does not matter.
        QCOMPARE(got.toString(), stored.toString());
    }

    // The number is stored trimmed, and the rows stored with blanks around
    // it are found and replaced; a template under the number counts.
    void trimmedNumbers() {
        TestEnv env;
        env.connect();
        project(u("T1"), u("1"));
        // The number now stands in this table twice, as "T1" with code A and as " T1 " with code
        // Z, and the import is asked for "T1  ". All three must be taken as the same number.
        Schema::insert(data(), u("物件用ｺﾝｸﾘｰﾄ強度"), {{u("工事NO"), u(" T1 ")}, {u("コード"), u("Z")}});
        const Import::Counts n = Import::run(data(), target(u("T1  ")), [](Import::Writer &w) {
            w.replace(u("物件用ｺﾝｸﾘｰﾄ強度"));
            w.insert(u("物件用ｺﾝｸﾘｰﾄ強度"), {{u("コード"), u("B")}});
        });
        // One row was written; the two that were removed are not counted.
        QCOMPARE(n.value(u("物件用ｺﾝｸﾘｰﾄ強度")), 1);
        // The query has no condition, so a row left under another spelling would not be hidden by
        // it.
        QCOMPARE(data().scalar(u(R"(SELECT "工事NO" || '|' || "コード" FROM "物件用ｺﾝｸﾘｰﾄ強度")")).toString(), u("T1|B"));
        QCOMPARE(count(u("物件用ｺﾝｸﾘｰﾄ強度"), u("T1")), 1);
    }

    // GaiyoMente_Flag: set (for this project) only when the import made or
    // rewrote the overview, and only once it is committed.
    void overviewFlag_data() {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("how");   // 0 no overview written, 1 figures, 2 rewrite
        QTest::addColumn<bool>("flag");
        QTest::newRow("new project, no overview in the source") << false << 0 << true;
        QTest::newRow("new project, figures") << false << 1 << true;
        QTest::newRow("existing project, nothing") << true << 0 << false;
        QTest::newRow("existing project, figures") << true << 1 << false;
        QTest::newRow("existing project, rewritten") << true << 2 << true;
    }
    void overviewFlag() {
        QFETCH(bool, existing);
        QFETCH(int, how);
        QFETCH(bool, flag);
        TestEnv env;
        env.connect();
        if (existing)
            project(u("F1"));
        // A value no import here would set, so that an untouched number can be told from one set
        // to F1.
        G().GaiyoMente_KojiNO = u("other");
        Import::run(data(), target(u("F1"), u("取込名")), [&](Import::Writer &w) {
            w.replace(u("物件用ｺﾝｸﾘｰﾄ強度"));
            // A row is written in every case, even when the source gives no overview, so a new
            // project must get an overview made for it from the target.
            w.insert(u("物件用ｺﾝｸﾘｰﾄ強度"), {{u("コード"), u("B")}});
            if (how > 0)
                w.writeGaiyo({{u("建築面積"), 100.5}}, how == 2 ? Import::Writer::Rewrite : Import::Writer::Figures);
        });
        // A new project raises the flag however little was written. An existing one raises it for
        // Rewrite but not for Figures, though both store the area.
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(flag ? 1 : 0));
        QCOMPARE(G().GaiyoMente_KojiNO, flag ? u("F1") : u("other"));
        // rows never stand under a number without an overview
        QCOMPARE(count(u("工事概要"), u("F1")), 1);
        // The existing name stays even after Rewrite, since the values passed hold no name; a new
        // project takes the target's name.
        QCOMPARE(gaiyo(u("F1"), u("工事名称")).toString(), existing ? u("旧名") : u("取込名"));
        QCOMPARE(gaiyo(u("F1"), u("データ区分")).toString(), u("0"));
        QCOMPARE(gaiyo(u("F1"), u("建築面積")).toDouble(), how > 0 ? 100.5 : 0.0);
    }

    // An import that writes nothing adds no overview.
    void nothingWritten() {
        TestEnv env;
        env.connect();
        // replace alone stores no rows, so there is nothing an overview would be needed for.
        Import::run(data(), target(u("E1")), [](Import::Writer &w) { w.replace(u("物件用階")); });
        QCOMPARE(count(u("工事概要"), u("E1")), 0);
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(0));
    }

    // ---- the target dialog ----

    // The questions each kind asks for a number in use, and what the
    // answers give.
    void questions_data() {
        // answers leaves out the reply to the load question, which the test queues itself. No
        // skips that part and goes on, so "RC2 no no" is still accepted with both overwrite flags
        // false. Cancel ends the chain at once, which is why the asked list is shorter there.
        // gaiyo and kai are not looked at in cancelled rows. Where a kind does not ask a question,
        // as FN for the floors, the flag is expected to be true.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("answers");   // to the questions after the load question
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("gaiyo");
        QTest::addColumn<bool>("kai");
        const QString g = u("工事NO [Q1] は既に存在します。工事概要を上書きしてよろしいですか？");
        const QString k = u("既に階構成データが存在します。上書きしてよろしいですか？");
        const QString rc = u("RCデータが存在します。上書きしてよろしいですか？");
        const int Y = MsgBox::Yes, N = MsgBox::No, C = MsgBox::Cancel, O = MsgBox::Ok;
        QTest::newRow("RC2 yes yes") << int(Import::Kind::RC2) << QList<int>{Y, Y, O} << QStringList{g, k, rc} << true << true << true;
        QTest::newRow("RC2 no no") << int(Import::Kind::RC2) << QList<int>{N, N, O} << QStringList{g, k, rc} << true << false << false;
        QTest::newRow("RC2 cancel at the overview") << int(Import::Kind::RC2) << QList<int>{C} << QStringList{g} << false << true << true;
        QTest::newRow("RC2 cancel at the data") << int(Import::Kind::RC2) << QList<int>{Y, N, C} << QStringList{g, k, rc} << false << true << true;
        QTest::newRow("ST") << int(Import::Kind::ST) << QList<int>{N, Y, O} << QStringList{g, k, u("既に鉄骨データが存在します。上書きしてよろしいですか？")}
                            << true << false << true;
        QTest::newRow("FN: no floor question") << int(Import::Kind::FN) << QList<int>{Y, O}
                                               << QStringList{g, u("既にFNデータが存在します。上書きしてよろしいですか？")} << true << true << true;
        QTest::newRow("UN: only its data") << int(Import::Kind::UN) << QList<int>{O}
                                           << QStringList{u("既にVERIDANデータが存在します。上書きしてよろしいですか？")} << true << true << true;
    }
    void questions() {
        QFETCH(int, kind);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, asked);
        QFETCH(bool, accepted);
        QFETCH(bool, gaiyo);
        QFETCH(bool, kai);
        TestEnv env;
        env.connect();
        // The project has rows of all four kinds, yet each kind must ask about its own data alone.
        project(u("Q1"));
        env.answers.push_back({MsgBox::Ok, {}});
        for (int a : answers)
            env.answers.push_back({a, {}});
        bool stillOpen = false;
        Modal::setHandler([&](QDialog &d) {
            auto &f = static_cast<F_QRT取込 &>(d);
            QCOMPARE(f.txtName->text(), u("既定名"));
            // The leading blanks must be gone both in the question, which shows [Q1], and in the
            // target.
            f.textNo->setText(u("  Q1"));
            // The click runs the whole chain of questions and returns after it, so the dialog's
            // visibility on the next line tells whether it was accepted.
            f.cmdOK->click();
            stillOpen = f.isVisible();
            // A dialog left open has to be closed here, or ask would not return.
            if (stillOpen)
                f.cmdCancel->click();
        });
        Import::Target t;
        const F_QRT取込::Result r = F_QRT取込::ask(Import::Kind(kind), u("既定名"), t);
        QCOMPARE(r, accepted ? F_QRT取込::Accepted : F_QRT取込::Cancelled);
        QCOMPARE(stillOpen, !accepted);   // a cancelled question leaves the dialog open
        QCOMPARE(env.texts().mid(1), asked);
        QCOMPARE(env.boxes.first().text, u("QRT から 既定名 のﾃﾞｰﾀをﾛｰﾄﾞします"));
        for (const MsgBox::Box &b : env.boxes)
            QCOMPARE(b.title, u("QRT 取込"));
        // Where the overview question is asked it is box 1, right after the load question. Its
        // default is No, so pressing Enter does not overwrite an overview. UN does not ask it and
        // is passed over.
        if (asked.first().startsWith(u("工事NO"))) {
            QVERIFY(env.boxes[1].buttons == MsgBox::Buttons::YesNoCancel);
            QVERIFY(env.boxes[1].defaultAnswer == MsgBox::No);
        }
        if (!accepted)
            return;
        QCOMPARE(t.kojiNo, u("Q1"));
        QCOMPARE(t.kojiMeisyo, u("既定名"));
        QVERIFY(!t.newKoji);
        QCOMPARE(t.gaiyoUwagaki, gaiyo);
        QCOMPARE(t.kaiUwagaki, kai);
        QCOMPARE(G().New_KojiNO, u("Q1"));
    }

    // A new number asks nothing but the load question, even with stale rows;
    // blank entries and the reserved number are refused with the dialog open.
    void entries() {
        TestEnv env;
        env.connect();
        // A row under N1 without an overview. Whether a number is new is decided by the overview,
        // so this row must raise no question.
        Schema::insert(data(), u("RC階部位材料別"), {{u("工事ＮＯ"), u("N1")}, {u("部材コード"), 1}, {u("NO"), 1}});
        QStringList steps;
        // One opening of the dialog takes three tries: a refused OK leaves it open, and the same
        // handler call goes on with the next entry.
        Modal::setHandler([&](QDialog &d) {
            auto &f = static_cast<F_QRT取込 &>(d);
            f.txtName->setText(u("  名前"));
            f.textNo->setText(QString());
            f.cmdOK->click();
            steps << env.lastText();
            f.textNo->setText(u("0"));
            f.cmdOK->click();
            steps << env.lastText();
            f.textNo->setText(u("N1"));
            f.cmdOK->click();
        });
        Import::Target t;
        QCOMPARE(F_QRT取込::ask(Import::Kind::RC2, QString(), t), F_QRT取込::Accepted);
        QCOMPARE(steps.at(0), u("工事NOと物件名称を入力してください。"));
        QVERIFY(steps.at(1).startsWith(u("工事NO 0 は使用できません")));
        QCOMPARE(env.boxes.size(), 5);   // load, blank, load, reserved, load
        QVERIFY(t.newKoji);
        // The name was typed with leading blanks and comes back without them.
        QCOMPARE(t.kojiMeisyo, u("名前"));
    }

    // Closing the dialog any other way than OK cancels.
    void escapeCancels() {
        TestEnv env;
        env.connect();
        Modal::setHandler([](QDialog &d) {
            d.activateWindow();
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        Import::Target t;
        QCOMPARE(F_QRT取込::ask(Import::Kind::ST, u("x"), t), F_QRT取込::Cancelled);
        // The load question belongs to the OK button, so leaving with Escape shows no box at all.
        QVERIFY(env.boxes.isEmpty());
    }
};

QTEST_MAIN(TstImportFrame)
#include "tst_import_frame.moc"
