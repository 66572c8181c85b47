#include "TestSupport.h"
#include "TakeoffFixtures.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_DB_Open.h"
#include "core/M_排他処理.h"
#include "import/F_QRT取込.h"
#include "import/TakeoffChooser.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/Spread.h"
#include "import/M_QRT取込DB.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/ServerSource.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"

#include <QApplication>
#include <QDate>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

using namespace TakeoffFixtures;

namespace {
const QString Local = QStringLiteral("(local)");

// A QRT/RC Ver.3 project: six floors (the last one no floor), five
// quantity rows (one on a floor key past the floors, one on no floor).
QStringList rcSource() {
    return {
        u("CREATE TABLE \"物件概要１\" (\"用途名称\" varchar(20), \"構造名称\" varchar(20), \"階構成地下\" integer, "
          "\"階構成一般\" integer, \"階構成ペント\" integer, \"建築面積\" double precision, \"延容積\" double precision, "
          "\"延床面積\" double precision)"),
        u("INSERT INTO \"物件概要１\" VALUES ('事務所', 'RC造', 1, 2, 1, 800.5, 12000, 4500.25)"),
        u("CREATE TABLE \"物件概要３ｺﾝｸﾘｰﾄ\" (\"ｺﾝｸﾘｰﾄ強度\" varchar(10), \"変更名称\" varchar(20))"),
        u("INSERT INTO \"物件概要３ｺﾝｸﾘｰﾄ\" VALUES ('Fc24', '普通24'), ('Fc21', '普通21')"),
        u("CREATE TABLE \"物件概要３型枠\" (\"型枠種別\" varchar(10), \"変更名称\" varchar(20))"),
        u("INSERT INTO \"物件概要３型枠\" VALUES ('1', '普通型枠')"),
        u("CREATE TABLE \"物件概要３鉄筋\" (\"材種コード\" varchar(10), \"変更名称\" varchar(20))"),
        u("INSERT INTO \"物件概要３鉄筋\" VALUES ('SD345', NULL)"),
        u("CREATE TABLE \"階基準\" (\"キー\" integer, \"階垂直\" varchar(10), \"階高\" varchar(10), \"面積\" double precision)"),
        u("INSERT INTO \"階基準\" VALUES (1, 'F', '-', 100), (2, ' B1 ', '3.5', 300), (3, '1', '4', 400), "
          "(4, '2', '3.8', 380), (5, 'P1', '3', 50), (6, 'RF', '0', 0)"),
        u("CREATE TABLE \"部位階別集計\" (\"部材コード\" integer, \"階コード\" integer, \"部位コード\" integer, "
          "\"ｺﾝｸﾘｰﾄ強度\" varchar(10), \"型枠種別\" varchar(10), \"鉄筋ﾀｲﾌﾟ\" varchar(10), \"材種コード\" varchar(10), "
          "\"鉄筋径\" varchar(10), \"ガス圧径１\" varchar(10), \"ガス圧径２\" varchar(10), \"数量\" double precision)"),
        u("INSERT INTO \"部位階別集計\" VALUES (1, 3, 7, 'Fc24', NULL, NULL, NULL, NULL, NULL, NULL, 12.5), "
          "(3, 2, 6, NULL, NULL, '1', 'SD345', '13', '13', '16', 0.523), "
          "(1, 5, 9, 'Fc21', NULL, NULL, NULL, '', NULL, NULL, 3), "
          "(9, 6, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1), "
          "(1, 99, 2, 'Fc24', NULL, NULL, NULL, NULL, NULL, NULL, 7.25)"),
    };
}

// A QRT/仕上 Ver.3.5 project: the header row and three parts, one of them
// twice and one without a name.
QStringList fnSource(bool header = true) {
    QStringList sql{u("CREATE TABLE \"部位名称\" (\"分類3\" varchar(10), \"分類名称\" varchar(40))"),
                    u("INSERT INTO \"部位名称\" VALUES ('A1', '床'), ('A2', '壁'), ('A1', '天井')")};
    QString cols = u("\"キー\" integer, \"内外区分\" integer, \"部位コード\" varchar(10)");
    for (const char *c : {"建築面積坪", "延床面積m2", "延床面積坪", "延容積", "外壁面積", "用途名", "構造名", "階構成地下",
                          "階構成一般", "階構成ＰＨ", "戸数", "部屋数"})
        cols += u(", \"%1\" varchar(50)").arg(u(c));
    for (const char *c : {"仕上数量", "延床当り", "部位当り", "建築面積m2", "内部数量", "内部個所", "内部延床当り", "内部塗装数量",
                          "内部ｶﾞﾗｽ数量", "内部ﾓﾙﾀﾙ数量", "内部ｺｰｷﾝｸﾞ数量", "外部数量", "外部個所", "外部延床当り",
                          "外部面積当り", "外部塗装数量", "外部ガラス数量", "外部モルタル数量", "外部コーキング数量"})
        cols += u(", \"%1\" double precision").arg(u(c));
    sql << u("CREATE TABLE \"部位別資料\" (%1)").arg(cols);
    const QString part = u("INSERT INTO \"部位別資料\" (\"キー\", \"内外区分\", \"部位コード\", \"仕上数量\", \"延床当り\") "
                           "VALUES (1, %1, '%2', %3, %4)");
    if (header)
        sql << u("INSERT INTO \"部位別資料\" (\"キー\", \"内外区分\", \"部位コード\", \"建築面積m2\", \"延床面積m2\", \"延容積\", "
                 "\"外壁面積\", \"用途名\", \"構造名\", \"階構成地下\", \"階構成一般\", \"階構成ＰＨ\", \"内部数量\", \"外部数量\") "
                 "VALUES (0, 0, '0', 520.5, '2400.75', '9000', NULL, '共同住宅', 'RC', '1', '8', 'なし', 11, 22)");
    sql << part.arg(0).arg(u("A1")).arg(100).arg(0.5) << part.arg(1).arg(u("A2")).arg(u("NULL")).arg(2)
        << part.arg(0).arg(u("A1")).arg(999).arg(9) << part.arg(0).arg(u("Z9")).arg(7).arg(u("NULL"));
    return sql;
}

Import::Target target(const QString &no, bool gaiyo = true, bool kai = true, bool newKoji = true) {
    return {.kojiNo = no, .kojiMeisyo = u("取込先"), .newKoji = newKoji, .gaiyoUwagaki = gaiyo, .kaiUwagaki = kai};
}

QString shown(const QVariant &v) {
    if (v.isNull())
        return u("-");
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && v.typeId() != QMetaType::QString)
        return QString::number(d, 'g', 12);
    return v.toString();
}

// The project's rows of a table, the named columns joined with "|".
QStringList rowsOf(const QString &table, const QStringList &cols, const QString &no, const QString &order) {
    QStringList quoted;
    for (const QString &c : cols)
        quoted << Db::quoted(c);
    const QString noCol = table == u("工事概要") || table == u("RC階部位材料別") ? u("工事ＮＯ") : u("工事NO");
    Db::Rows r = dbData().query(u("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                    .arg(quoted.join(u(", ")), Db::quoted(table), Db::quoted(noCol), order),
                                {no});
    QStringList out;
    while (r.next()) {
        QStringList vals;
        for (int i = 0; i < cols.size(); ++i)
            vals << shown(r.value(i));
        out << vals.join(u("|"));
    }
    return out;
}

int countOf(const QString &table, const QString &no) {
    const QString noCol = table == u("工事概要") || table == u("RC階部位材料別") ? u("工事ＮＯ") : u("工事NO");
    return dbData().scalar(u("SELECT count(*) FROM %1 WHERE %2 = ?").arg(Db::quoted(table), Db::quoted(noCol)), {no}).toInt();
}

// An existing project with rows in every table an RC import writes.
void existingProject(const QString &no) {
    Db &d = dbData();
    d.exec(u("INSERT INTO \"工事概要\" (\"工事ＮＯ\", \"データ区分\", \"工事名称\", \"建設地\", \"用途名称\") VALUES (?, '0', '既存', '東京', '倉庫')"), {no});
    d.exec(u("INSERT INTO \"物件用階\" (\"工事NO\", \"階コード\", \"階名称\") VALUES (?, 11, '旧1')"), {no});
    d.exec(u("INSERT INTO \"物件用ｺﾝｸﾘｰﾄ強度\" (\"工事NO\", \"コード\", \"名称\") VALUES (?, 'OLD', '旧')"), {no});
    d.exec(u("INSERT INTO \"RC階部位材料別\" (\"工事ＮＯ\", \"部材コード\", \"NO\", \"数量\") VALUES (?, 1, 1, 99)"), {no});
    d.exec(u("INSERT INTO \"仕上部位別資料\" (\"工事NO\", \"キー\", \"内外区分\", \"部位ｺｰﾄﾞ\") VALUES (?, 1, 0, 'OLD')"), {no});
}
}  // namespace

// The imports from the take-off programs' server databases: the rows each
// one writes, compared with its source, over new and existing projects.
class TstTakeoffImport : public QObject {
    Q_OBJECT

private slots:
    void rcNewProject_data() { serverRows(); }
    void rcNewProject();
    void rcOverExistingProject_data();
    void rcOverExistingProject();
    void rcRefusals();
    void rcFloorsInKeyOrder_data() { serverRows(); }
    void rcFloorsInKeyOrder();
    void fnNewProject_data() { serverRows(); }
    void fnNewProject();
    void fnOverExistingProject();
    void fnWithoutHeaderOrNames();
    void menu_data();
    void menu();
};

void TstTakeoffImport::rcNewProject() {
    QFETCH(QString, server);
    TestEnv env;
    const Today today;
    env.connect(server == TestEnv::pgServer());
    const QString name = u("R30_新築");
    auto drop = qScopeGuard([&] { dropSources(server, {name}); });
    makeSource(server, name, rcSource());
    ServerSource src(server, name, pgPassword());
    const Import::Target t = target(u("  K-1 "));
    RC_Import(dbData(), src, readKaiMaster(dbMaster()), t);
    const QString no = u("K-1 ");   // leading blanks go, as the dialog takes the number

    QCOMPARE(rowsOf(u("物件用ｺﾝｸﾘｰﾄ強度"), {u("コード"), u("名称")}, u("K-1"), u("\"コード\" DESC")),
             QStringList({u("Fc24|普通24"), u("Fc21|普通21")}));
    QCOMPARE(rowsOf(u("物件用型枠種別"), {u("コード"), u("名称")}, u("K-1"), u("1")), QStringList({u("1|普通型枠")}));
    QCOMPARE(rowsOf(u("物件用鉄筋材種"), {u("コード"), u("名称")}, u("K-1"), u("1")), QStringList({u("SD345|-")}));
    // five floors (the last source row is none), codes by name in the floor master
    QCOMPARE(rowsOf(u("物件用階"), {u("階コード"), u("階名称"), u("階高"), u("延床面積"), u("コメント")}, u("K-1"),
                    u("\"階コード\"")),
             QStringList({u("1|F|-|100|"), u("10| B1 |3.5|300|"), u("11|1|4|400|"), u("12|2|3.8|380|"),
                          u("110|P1|3|50|")}));
    QCOMPARE(today.masked(rowsOf(u("工事概要"),
                                 {u("データ区分"), u("工事名称"), u("見積日付"), u("用途名称"), u("構造名称"), u("階数Ｕ"), u("階数Ｏ"),
                                  u("階数ＰＨ"), u("基礎延床面積"), u("地下延床面積"), u("地上延床面積"), u("建築面積"), u("延容積"),
                                  u("法廷延床面積")},
                                 u("K-1"), u("1"))
                              .join(u("\n")),
                          u("yyyyMMdd")),
             u("0|取込先|<today>|事務所|RC造|1|2|1|100|300|780|800.5|12000|4500.25"));
    // numbered by material, floors through the source's floor keys
    QCOMPARE(rowsOf(u("RC階部位材料別"),
                    {u("部材コード"), u("NO"), u("階コード"), u("階区分コード"), u("部位コード"), u("コンクリート強度"),
                     u("鉄筋タイプ"), u("材種コード"), u("鉄筋径"), u("ガス圧接１"), u("ガス圧接２"), u("数量")},
                    u("K-1"), u("\"部材コード\", \"NO\"")),
             QStringList({u("1|1|11|3|7|Fc24|-|-|D|D|D|12.5"), u("1|2|110|3|9|Fc21|-|-|D|D|D|3"),
                          u("1|3|-|-|2|Fc24|-|-|D|D|D|7.25"), u("3|1|10|2|6|-|1|SD345|D13|D13|D16|0.523"),
                          u("9|1|-|-|1|-|-|-|D|D|D|1")}));
    QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(1));
    QCOMPARE(G().GaiyoMente_KojiNO, u("K-1"));
    Q_UNUSED(no);
}

void TstTakeoffImport::rcOverExistingProject_data() {
    QTest::addColumn<bool>("gaiyo");
    QTest::addColumn<bool>("kai");
    QTest::newRow("overview and floors rewritten") << true << true;
    QTest::newRow("both kept") << false << false;
    QTest::newRow("floors kept") << true << false;
}

void TstTakeoffImport::rcOverExistingProject() {
    QFETCH(bool, gaiyo);
    QFETCH(bool, kai);
    TestEnv env;
    env.connect();
    makeSource(Local, u("R40_改修"), rcSource());
    existingProject(u("E1"));
    ServerSource src(Local, u("R40_改修"), QString());
    RC_Import(dbData(), src, readKaiMaster(dbMaster()), target(u("E1"), gaiyo, kai, false));
    // the code lists and the quantities are always replaced
    QCOMPARE(rowsOf(u("物件用ｺﾝｸﾘｰﾄ強度"), {u("コード")}, u("E1"), u("1")).size(), 2);
    QCOMPARE(countOf(u("RC階部位材料別"), u("E1")), 5);
    QCOMPARE(countOf(u("物件用階"), u("E1")), kai ? 5 : 1);
    const QStringList overview = rowsOf(u("工事概要"), {u("工事名称"), u("建設地"), u("用途名称"), u("地下延床面積")}, u("E1"), u("1"));
    // a rewritten overview keeps nothing of the old row; kept floors give no areas
    QCOMPARE(overview, QStringList({gaiyo ? (kai ? u("取込先|-|事務所|300") : u("取込先|-|事務所|0")) : u("既存|東京|倉庫|-")}));
    QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(gaiyo ? 1 : 0));
    // the finishing rows are not the RC import's
    QCOMPARE(countOf(u("仕上部位別資料"), u("E1")), 1);
}

void TstTakeoffImport::rcRefusals() {
    TestEnv env;
    env.connect();
    existingProject(u("E2"));
    const auto before = [] {
        QStringList all;
        for (const char *t : {"工事概要", "物件用階", "物件用ｺﾝｸﾘｰﾄ強度", "RC階部位材料別"})
            all << QString::number(countOf(u(t), u("E2")));
        return all + rowsOf(u("工事概要"), {u("工事名称"), u("建設地")}, u("E2"), u("1"));
    }();
    auto failsWith = [&](const QStringList &sql, long number, const QStringList &named) {
        makeSource(Local, u("R50_不良"), sql);
        ServerSource src(Local, u("R50_不良"), QString());
        try {
            RC_Import(dbData(), src, readKaiMaster(dbMaster()), target(u("E2"), true, true, false));
            QFAIL("imported");
        } catch (const QrtError &e) {
            if (number)
                QCOMPARE(e.number(), number);
            for (const QString &n : named)
                QVERIFY2(e.description().contains(n), qPrintable(e.description()));
        }
        QStringList now;
        for (const char *t : {"工事概要", "物件用階", "物件用ｺﾝｸﾘｰﾄ強度", "RC階部位材料別"})
            now << QString::number(countOf(u(t), u("E2")));
        QCOMPARE(now + rowsOf(u("工事概要"), {u("工事名称"), u("建設地")}, u("E2"), u("1")), before);
    };
    // no calculated data
    QStringList sql = rcSource();
    sql.removeAt(1);
    failsWith(sql, NoCalculatedData, {u("計算済みデータが存在しません。")});
    // a foreign database: no quantity table
    failsWith(rcSource().mid(0, 10), QrtError::NoTable, {u("部位階別集計")});
    // a quantity that does not read as a number, on the last table written
    sql = rcSource();
    sql << u("INSERT INTO \"部位階別集計\" (\"部材コード\", \"階コード\", \"部位コード\", \"数量\") VALUES (2, 3, 1, '多め')");
    failsWith(sql, 0, {u("部位階別集計"), u("6"), u("数量")});
}

// The floors are the rows of 階基準 in キー order, however the server keeps
// them: added out of order, and one changed afterwards (PostgreSQL then
// moves it to the end of the table). The last by キー is no floor.
void TstTakeoffImport::rcFloorsInKeyOrder() {
    QFETCH(QString, server);
    TestEnv env;
    env.connect(server == TestEnv::pgServer());
    const QString name = u("R30_順序");
    auto drop = qScopeGuard([&] { dropSources(server, {name}); });
    QStringList sql = rcSource();
    const int at = int(sql.indexOf(u("INSERT INTO \"階基準\" VALUES (1, 'F', '-', 100), (2, ' B1 ', '3.5', 300), (3, '1', '4', 400), "
                                     "(4, '2', '3.8', 380), (5, 'P1', '3', 50), (6, 'RF', '0', 0)")));
    QVERIFY(at > 0);
    sql[at] = u("INSERT INTO \"階基準\" VALUES (3, '1', '4', 400), (6, 'RF', '0', 0), (1, 'F', '-', 90), "
                "(5, 'P1', '3', 50), (2, ' B1 ', '3.5', 300), (4, '2', '3.8', 380)");
    sql.insert(at + 1, u("UPDATE \"階基準\" SET \"面積\" = 100 WHERE \"キー\" = 1"));
    makeSource(server, name, sql);
    ServerSource src(server, name, pgPassword());
    RC_Import(dbData(), src, readKaiMaster(dbMaster()), target(u("K-2")));
    QCOMPARE(rowsOf(u("物件用階"), {u("階コード"), u("階名称"), u("延床面積")}, u("K-2"), u("\"階コード\"")),
             QStringList({u("1|F|100"), u("10| B1 |300"), u("11|1|400"), u("12|2|380"), u("110|P1|50")}));
    QCOMPARE(rowsOf(u("工事概要"), {u("基礎延床面積"), u("地下延床面積"), u("地上延床面積")}, u("K-2"), u("1")),
             QStringList({u("100|300|780")}));
    QCOMPARE(rowsOf(u("RC階部位材料別"), {u("部材コード"), u("NO"), u("階コード")}, u("K-2"), u("\"部材コード\", \"NO\"")),
             QStringList({u("1|1|11"), u("1|2|110"), u("1|3|-"), u("3|1|10"), u("9|1|-")}));
}

void TstTakeoffImport::fnNewProject() {
    QFETCH(QString, server);
    TestEnv env;
    env.connect(server == TestEnv::pgServer());
    const QString name = u("F35_新築");
    auto drop = qScopeGuard([&] { dropSources(server, {name}); });
    makeSource(server, name, fnSource());
    ServerSource src(server, name, pgPassword());
    FN_Import(dbData(), src, target(u("N1")), u("  現場名 "));
    // every row, the second one of a part left out, part names by code
    QCOMPARE(rowsOf(u("仕上部位別資料"),
                    {u("キー"), u("内外区分"), u("部位ｺｰﾄﾞ"), u("部位名称"), u("仕上数量"), u("延床当り"), u("建築面積m2"),
                     u("延床面積m2"), u("外壁面積"), u("用途名"), u("階構成ＰＨ"), u("内部数量"), u("外部数量")},
                    u("N1"), u("\"キー\", \"内外区分\", \"部位ｺｰﾄﾞ\"")),
             QStringList({u("0|0|0||0|0|520.5|2400.75||共同住宅|なし|11|22"), u("1|0|A1|床|100|0.5|0|||||0|0"),
                          u("1|0|Z9||7|0|0|||||0|0"), u("1|1|A2|壁|0|2|0|||||0|0")}));
    // the new overview is named after the source project; unreadable figures stay empty
    QCOMPARE(rowsOf(u("工事概要"),
                    {u("データ区分"), u("工事名称"), u("法廷延床面積"), u("建築面積"), u("延容積"), u("外壁面積"),
                     u("用途名称"), u("構造名称"), u("階数Ｕ"), u("階数Ｏ"), u("階数ＰＨ")},
                    u("N1"), u("1")),
             QStringList({u("0|現場名|2400.75|520.5|9000|-|共同住宅|RC|1|8|-")}));
}

void TstTakeoffImport::fnOverExistingProject() {
    TestEnv env;
    env.connect();
    makeSource(Local, u("F40_改修"), fnSource());
    for (bool gaiyo : {false, true}) {
        existingProject(u("E3"));
        ServerSource src(Local, u("F40_改修"), QString());
        G().GaiyoMente_Flag = 0;
        FN_Import(dbData(), src, target(u("E3"), gaiyo, true, false), u("現場名"));
        QCOMPARE(countOf(u("仕上部位別資料"), u("E3")), 4);
        // an existing row keeps its name and every column the source does not give
        QCOMPARE(rowsOf(u("工事概要"), {u("工事名称"), u("建設地"), u("用途名称"), u("建築面積")}, u("E3"), u("1")),
                 QStringList({gaiyo ? u("既存|東京|共同住宅|520.5") : u("既存|東京|倉庫|-")}));
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(0));
        // the RC rows are not the finishing import's
        QCOMPARE(countOf(u("RC階部位材料別"), u("E3")), 1);
        for (const char *t : {"工事概要", "物件用階", "物件用ｺﾝｸﾘｰﾄ強度", "RC階部位材料別", "仕上部位別資料"})
            dbData().exec(u("DELETE FROM %1").arg(Db::quoted(u(t))));
    }
}

void TstTakeoffImport::fnWithoutHeaderOrNames() {
    TestEnv env;
    env.connect();
    // no header row: the rows still get an overview row, named as the dialog said
    QStringList sql = fnSource(false);
    sql.removeAt(1);
    sql.removeAt(0);
    makeSource(Local, u("F35_名無し"), sql);
    ServerSource src(Local, u("F35_名無し"), QString());
    FN_Import(dbData(), src, target(u("N2")), u("現場名"));
    QCOMPARE(rowsOf(u("仕上部位別資料"), {u("部位ｺｰﾄﾞ"), u("部位名称")}, u("N2"), u("\"内外区分\", \"部位ｺｰﾄﾞ\"")),
             QStringList({u("A1|"), u("Z9|"), u("A2|")}));
    QCOMPARE(rowsOf(u("工事概要"), {u("工事名称")}, u("N2"), u("1")), QStringList({u("取込先")}));
    // a source without its part table changes nothing
    makeSource(Local, u("F35_他物"), {u("CREATE TABLE \"部位名称\" (\"分類3\" varchar(10))")});
    ServerSource other(Local, u("F35_他物"), QString());
    try {
        FN_Import(dbData(), other, target(u("N2"), true, true, false), u("x"));
        QFAIL("imported");
    } catch (const QrtError &e) {
        QCOMPARE(e.number(), long(QrtError::NoTable));
    }
    QCOMPARE(countOf(u("仕上部位別資料"), u("N2")), 3);
}

void TstTakeoffImport::menu_data() {
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("changes");   // made to the source
    QTest::addColumn<QString>("check");         // a value read back afterwards …
    QTest::addColumn<QString>("expected");      // … and what it must be
    QTest::newRow("RC Ver.3.5") << u("OutIn_R") << u("OutIn_R_35") << u("R35_ＲＣ基本情報") << u("R35_") << u("QRT RC取り込みが終了しました.")
                                << u("RC階部位材料別") << QStringList() << QString() << QString();
    QTest::newRow("仕上 Ver.4") << u("OutIn_f") << u("OutIn_f_4") << u("F40_ＦＮ基本情報") << u("F40_") << u("QRT FN取り込みが終了しました.")
                               << u("仕上部位別資料") << QStringList() << QString() << QString();
    // a use name of 15 characters: the overview's 用途名称 (12) is left
    // unset, the finishing rows keep it whole
    QTest::newRow("仕上 Ver.4, use name too long for the overview")
        << u("OutIn_f") << u("OutIn_f_4") << u("F40_ＦＮ基本情報") << u("F40_") << u("QRT FN取り込みが終了しました.")
        << u("仕上部位別資料")
        << QStringList{u("UPDATE \"部位別資料\" SET \"用途名\" = '共同住宅・店舗・事務所・駐車場' WHERE \"キー\" = 0")}
        << u("SELECT coalesce(g.\"用途名称\", '(unset)') || '|' || g.\"構造名称\" || '|' || s.\"用途名\" FROM \"工事概要\" g "
             "JOIN \"仕上部位別資料\" s ON s.\"工事NO\" = g.\"工事ＮＯ\" AND s.\"キー\" = 0 WHERE g.\"工事ＮＯ\" = 'M1'")
        << u("(unset)|RC|共同住宅・店舗・事務所・駐車場");
    // a formwork name longer than its list's column (40): cut to it
    QTest::newRow("RC Ver.3.5, name too long for its list")
        << u("OutIn_R") << u("OutIn_R_35") << u("R35_ＲＣ基本情報") << u("R35_") << u("QRT RC取り込みが終了しました.")
        << u("RC階部位材料別")
        << QStringList{u("UPDATE \"物件概要３型枠\" SET \"変更名称\" = '") + QString(45, QChar(0x578B)) + u("'")}
        << u("SELECT \"名称\" FROM \"物件用型枠種別\" WHERE \"工事NO\" = 'M1'") << QString(40, QChar(0x578B));
}

// Each server entry of 外部入力, as a user runs it from the main window:
// the chooser, the target dialog, one end message, the list refreshed, the
// lock of kind 12 held meanwhile and gone after.
void TstTakeoffImport::menu() {
    QFETCH(QString, submenu);
    QFETCH(QString, trigger);
    QFETCH(QString, settings);
    QFETCH(QString, source);
    QFETCH(QString, endText);
    QFETCH(QString, table);
    QFETCH(QStringList, changes);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    TestEnv env;
    env.connect();
    Save_cmbServerName(Local, {Local});
    env.addUser(u("A"), u("pw"));
    takeLoginLock(u("A"));
    makeSettings(Local, settings);
    makeSource(Local, source + u("港北ビル"), (source.startsWith(u("R")) ? rcSource() : fnSource()) + changes);
    makeSource(Local, u("R30_別版"), rcSource());
    F_物件一覧 w(u("A"));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QStringList seen, locks;
    Modal::setHandler([&](QDialog &d) {
        seen << d.objectName();
        locks << dbData().scalar(u(R"(SELECT "参照ファイル名" FROM "排他" WHERE "処理番号" = 0 AND "工事NO" = '0')")).toString();
        if (auto *c = dynamic_cast<TakeoffChooser *>(&d)) {
            QCOMPARE(c->vaSpread1->maxRows(), 1);
            QCOMPARE(c->txtName->text(), u("港北ビル"));
            c->cmdOK->click();
            return;
        }
        auto &f = static_cast<F_QRT取込 &>(d);
        QCOMPARE(f.txtName->text(), u("港北ビル"));
        f.textNo->setText(u("M1"));
        f.cmdOK->click();
    });
    // the 処理中 window shows while the import runs, and the program goes on
    // handling the window system's events meanwhile: a timer of the event
    // loop sees the window; a close asked of the main window then is refused
    bool progressSeen = false, closed = true;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == u("DlgMsg") && top->isVisible() && !progressSeen) {
                progressSeen = true;
                closed = w.close();
            }
    });
    watch.start();
    pickImportEntry(w, submenu, trigger);
    QTRY_COMPARE(seen.size(), 2);
    QCOMPARE(seen.last(), u("F_QRT取込"));
    QCOMPARE(locks, (QStringList{u("外部入出力"), u("外部入出力")}));
    QTRY_COMPARE(env.lastText(), endText);
    QCOMPARE(env.texts().count(endText), 1);
    QVERIFY(countOf(table, u("M1")) > 0);
    QVERIFY(progressSeen);
    QVERIFY(!closed);
    QVERIFY(w.isVisible());
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(top->objectName() != u("DlgMsg") || !top->isVisible());
    if (!check.isEmpty())
        QCOMPARE(dbData().scalar(check).toString(), expected);
    bool listed = false;
    for (int r = 1; r <= w.Spread_A->maxRows(); ++r)
        listed = listed || w.Spread_A->text(2, r) == u("M1");
    QVERIFY(listed);
    QCOMPARE(lockCount(QStringLiteral(R"("処理番号" = 0 AND "工事NO" = '0')")), 0);
    w.close();
}

QTEST_MAIN(TstTakeoffImport)
#include "tst_takeoff_import.moc"
