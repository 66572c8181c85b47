/*
 * Checks the text format that Fdd writes and reads for projects and masters. Rows enter a test
 * database through put or the fixtures, Koji_Dump or Mst_Dump turns them into Shift-JIS bytes,
 * writeFile lays the bytes in the test folder, and CSV_IN or CSV_MST_IN loads them again. Results
 * are compared as bytes or as snapshots, the text form of whole tables. Each test builds its own
 * TestEnv and has to call connect before it touches G().DbData or G().DbMaster. TestEnv also
 * records the message boxes and answers them, queued answers first, so the questions of a load are
 * part of what is checked.
 */
#include "TestSupport.h"
#include "ArchiveFixtures.h"
#include "archive/M_FDD関係.h"
#include "archive/FddTextLoad.h"
#include "core/AppState.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Sjis.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"

#include <QFile>
#include <QtTest>

// The project and master archive texts: exact bytes, round trips through
// the database, and faulty files refused with nothing changed.
class TstArchiveRecords : public QObject {
    Q_OBJECT

    static QString pad(int n) { return QStringLiteral(",\"\"").repeated(n); }
    // The last line gets its CR LF too, because the loader refuses a file whose final line lacks
    // one. An empty list would give a lone CR LF and not an empty file, so emptyFile passes empty
    // bytes instead.
    static QByteArray text(const QStringList &lines) { return Sjis::encode(lines.join(u("\r\n")) + u("\r\n")); }

    // Without a database the row goes to the project database; master tests pass theirs
    // explicitly. The pointer in G() is dereferenced at once, so the environment must be connected
    // first.
    static void put(const char *table, const QVariantMap &row, Db *db = nullptr) {
        Schema::insert(db ? *db : *G().DbData, u(table), row);
    }
    // Builds a row by column name. Order in the list has no effect, a repeated name keeps its last
    // value, and a column left out stays unset in the insert, which several tests use to get Null.
    static QVariantMap m(std::initializer_list<std::pair<const char *, QVariant>> l) {
        QVariantMap r;
        for (const auto &[k, v] : l)
            r.insert(u(k), v);
        return r;
    }

    // A row reads as column=value pairs joined by |, with ∅ for Null. Null and empty text
    // therefore compare as different, which the tests on refilled columns depend on.
    static QStringList snapshot(Db &db, const QString &table) { return ArchiveFixtures::snapshot(db, table); }
    static QMap<QString, QStringList> allProjectTables(Db &db) { return ArchiveFixtures::allProjectTables(db); }

    // One row in each of the twelve tables, values chosen by hand.
    static void smallProject() {
        // The comma inside the name must survive as part of a quoted field. 金額2 is left out on
        // purpose of the comparison: the dump has to show an empty place for it and a written 0
        // for 金額3.
        put("VERIDAN内訳", m({{"工事ＮＯ", u("B1")}, {"SEQ", 1}, {"階層", 2}, {"レコード属性", u("H")},
                              {"名称", u("仮設,工事")}, {"金額1", -1200.5}, {"金額3", 0}}));
        put("RC階部位材料別", m({{"工事ＮＯ", u("B1")}, {"部材コード", 1}, {"NO", 3}, {"階区分コード", 3},
                                 {"階コード", 12}, {"部位コード", 6}, {"コンクリート強度", u("Fc24")},
                                 {"鉄筋タイプ", u("SD345")}, {"材種コード", u("D")}, {"鉄筋径", u("D13")},
                                 {"ガス圧接１", u("")}, {"数量", 12.75}, {"単位", u("m3")}}));
        // A stored 0 and an unset number sit side by side here: the dump gives -2.3,,0 where the
        // empty place is a column not named in this row and the 0 is 満水期.
        put("ﾎﾞｰﾘﾝｸﾞ柱状図", m({{"工事ＮＯ", u("B1")}, {"ＮＯ", 1}, {"場所", u("No.1")}, {"N値深度", 10.5},
                                  {"常水位", -2.3}, {"満水期", 0}, {"深度１", 1.5}, {"N値１", 3},
                                  {"地質１", u("ｼﾙﾄ")}}));
        put("見積金額", m({{"工事ＮＯ", u("B1")}, {"ID", 7}, {"ＮＯ１", 2}, {"ＮＯ２", u("01")},
                           {"データ区分", u("0")}, {"単価", 1500.25}, {"見積金額", -3000}}));
        put("工事概要", m({{"工事ＮＯ", u("B1")}, {"データ区分", u("0")}, {"工事名称", u("髙島屋,改修")},
                           {"階数Ｕ", 2}, {"敷地面積", 1234.5}, {"全コン床", 0.85}}));
        put("鉄骨階別部位別", m({{"工事ＮＯ", u("B1")}, {"部材コード", 1}, {"NO", 1}, {"階コード", 11}, {"節", 1},
                                 {"部位コード", 2}, {"名称", u("柱")}, {"規格１", u("H-400x200")}, {"数量", 3},
                                 {"重量", -0.5}}));
        put("物件用ｺﾝｸﾘｰﾄ強度", m({{"工事NO", u("B1")}, {"コード", u("01")}, {"名称", u("Fc21")}}));
        put("物件用階", m({{"工事NO", u("B1")}, {"階コード", 11}, {"階名称", u("1")}, {"階高", 3.5},
                           {"コメント", u("①")}}));
        put("物件用型枠種別", m({{"工事NO", u("B1")}, {"コード", u("1")}, {"名称", u("普通")}}));
        put("物件用鉄筋材種", m({{"工事NO", u("B1")}, {"コード", u("2")}, {"名称", u("SD295")}}));
        put("物件用鉄骨部位", m({{"工事NO", u("B1")}, {"コード", 4}, {"名称", u("梁")}}));
        // The record carries each of the two counts at the end in two places: 5 comes out as 5,5
        // and -1 as -1,-1 in projectBytes.
        put("仕上部位別資料", m({{"工事NO", u("B1")}, {"キー", 1}, {"内外区分", 2}, {"部位ｺｰﾄﾞ", u("A01")},
                                 {"部位名称", u("床")}, {"仕上数量", 10.5}, {"内部個所", 5}, {"外部個所", -1}}));
    }

    static void richProject(const QString &no) { ArchiveFixtures::richProject(no); }

    // Any failure ends the whole test program through qFatal, so callers can use the path
    // unchecked. The file is closed when f goes out of scope at the return, before a loader opens
    // it.
    static QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes) {
        const QString path = folder + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    // One record of each kind, against bytes written out by hand.
    void projectBytes_data() { engineRows(); }
    // engineRows supplies the postgres column, so the same bytes are demanded from whichever
    // engine a row selects.
    void projectBytes() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        smallProject();
        // Every project record has 118 fields, the tag included, whatever its kind; pad fills the
        // rest with empty quoted fields. The first line has 9 fields of its own plus pad(109), the
        // third has 11 plus 19 groups of three plus pad(50). Unused places inside a record keep
        // the form of their column: bare for numbers, quoted for texts.
        const QStringList lines{
            u("\"VERIDAN内訳\",\"B1\",1,2,\"H\",\"仮設,工事\",-1200.5,,0") + pad(109),
            u("\"RC階部位材料別\",\"B1\",\"1\",3,3,12,6,\"Fc24\",\"\",\"SD345\",\"D\",\"D13\",\"\",\"\",12.75,\"m3\"") + pad(102),
            u("\"ﾎﾞｰﾘﾝｸﾞ柱状図\",\"B1\",1,\"No.1\",10.5,-2.3,,0,1.5,3,\"ｼﾙﾄ\"") + u(",,,\"\"").repeated(19) + pad(50),
            u("\"見積金額\",\"B1\",7,2,\"01\",\"\",\"0\",1500.25,-3000") + pad(109),
            u("\"工事概要\",\"B1\",\"0\",\"髙島屋,改修\"") + pad(15) + u(",2,,,,,1234.5") + pad(1) + u(",").repeated(12) +
                pad(60) + u(",0.85") + u(",").repeated(19),
            u("\"鉄骨階別部位別\",\"B1\",\"1\",1,11,1,2,\"柱\",\"H-400x200\",\"\",3,-0.5") + pad(106),
            u("\"物件用ｺﾝｸﾘｰﾄ強度\",\"B1\",\"01\",\"Fc21\"") + pad(114),
            u("\"物件用階\",\"B1\",11,\"1\",3.5,,\"①\"") + pad(111),
            u("\"物件用型枠種別\",\"B1\",\"1\",\"普通\"") + pad(114),
            u("\"物件用鉄筋材種\",\"B1\",\"2\",\"SD295\"") + pad(114),
            u("\"物件用鉄骨部位\",\"B1\",4,\"梁\"") + pad(114),
            u("\"仕上部位別資料\",\"B1\",1,2,\"A01\",\"床\",10.5,,") + pad(13) + u(",,5,5,,,,,,-1,-1,,,,,") + pad(81),
        };
        const QByteArray got = Fdd::Koji_Dump(*G().DbData, u("B1"));
        // Splitting the raw bytes is possible because no second byte of a Shift-JIS character
        // equals a line feed. The CR stays at the end of each piece.
        const QList<QByteArray> gotLines = got.split('\n');
        // The extra piece is the empty one after the final line feed; without the closing CR LF
        // the count would be one short.
        QCOMPARE(gotLines.size(), lines.size() + 1);
        // Line by line first, decoded, so that a mismatch is reported as readable text; the
        // comparison of all bytes afterwards also covers the encoding.
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(Sjis::decode(gotLines[i]), lines[i] + u("\r"));
        QCOMPARE(got, text(lines));
    }

    // Master records have 57 fields, and their numbers are quoted, unlike those of project
    // records.
    void masterBytes() {
        TestEnv env;
        env.connect();
        Db &db = *G().DbMaster;
        put("用途ﾏｽﾀ", m({{"番号", 3}, {"名称", u("事務所")}}), &db);
        // With no name set, the record still holds the field, as an empty quoted text.
        put("用途ﾏｽﾀ", m({{"番号", 4}}), &db);
        put("工事金額名称ﾏｽﾀ", m({{"番号", 1}, {"合計区分", 1}, {"名称", u("建築")}, {"親ID", 0}, {"ID", 10}}), &db);
        put("建設地ﾏｽﾀ", m({{"番号", 1}, {"名称", u("東京")}}), &db);
        QVariantMap mente{{u("キー"), u("1")}, {u("地業工事"), u("地業")}, {u("その他"), u("他")},
                          {u("その他５内容"), u("最後")}};
        put("工事概要ﾒﾝﾃﾏｽﾀ", mente, &db);
        // The kinds are requested out of order, yet the dump is expected in ascending order of
        // kind: 0, 6, 13, 14. Rows of one kind follow each other, as 3 and 4 do for kind 6.
        const QByteArray got = Fdd::Mst_Dump(db, {6, 13, 0, 14});
        QCOMPARE(got, text({u("\"建築地ﾏｽﾀ\",\"1\",\"東京\"") + pad(54),
                            u("\"用途ﾏｽﾀ\",\"3\",\"事務所\"") + pad(54),
                            u("\"用途ﾏｽﾀ\",\"4\",\"\"") + pad(54),
                            u("\"工事金額名称ﾏｽﾀ\",\"1\",\"1\",\"建築\",\"0\",\"10\"") + pad(51),
                            u("\"工事概要ﾒﾝﾃﾏｽﾀ\",\"1\",\"地業\",\"\",\"\",\"\",\"他\"") + pad(49) + u(",\"最後\"")}));
    }

    // The two-column masters: each under its own tag, whatever its table is called.
    void masterTags_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("tag");
        // Each pair is the table and the tag written for it, and its index is the kind number
        // passed to Mst_Dump. Only the first pair differs, so using the table name as the tag
        // would pass for the other twelve and fail there.
        const char *const kinds[13][2] = {
            {"建設地ﾏｽﾀ", "建築地ﾏｽﾀ"},     {"発注者区分ﾏｽﾀ", "発注者区分ﾏｽﾀ"}, {"発注者ﾏｽﾀ", "発注者ﾏｽﾀ"},
            {"設計者ﾏｽﾀ", "設計者ﾏｽﾀ"},     {"施工者ﾏｽﾀ", "施工者ﾏｽﾀ"},         {"担当者ﾏｽﾀ", "担当者ﾏｽﾀ"},
            {"用途ﾏｽﾀ", "用途ﾏｽﾀ"},         {"構造ﾏｽﾀ", "構造ﾏｽﾀ"},             {"敷地ﾏｽﾀ", "敷地ﾏｽﾀ"},
            {"基礎種別ﾏｽﾀ", "基礎種別ﾏｽﾀ"}, {"杭工法種別ﾏｽﾀ", "杭工法種別ﾏｽﾀ"}, {"山留種別ﾏｽﾀ", "山留種別ﾏｽﾀ"},
            {"土質ﾏｽﾀ", "土質ﾏｽﾀ"}};
        for (int k = 0; k < 13; ++k)
            QTest::addRow("%d", k) << k << u(kinds[k][0]) << u(kinds[k][1]);
    }
    void masterTags() {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, tag);
        TestEnv env;
        env.connect();
        Db &db = *G().DbMaster;
        // The name mixes a comma, half-width kana and ①, which take one or two bytes in Shift-JIS,
        // so both quoting and encoding are exercised.
        Schema::insert(db, table, m({{"番号", 5}, {"名称", u("名,ｶﾅ①")}}));
        const QByteArray line = text({u("\"") + tag + u("\",\"5\",\"名,ｶﾅ①\"") + pad(54)});
        QCOMPARE(Fdd::Mst_Dump(db, {kind}), line);
        // The table is emptied so that the row found afterwards can only come from the file.
        db.exec(QStringLiteral("DELETE FROM %1").arg(Db::quoted(table)));
        QVERIFY(Fdd::CSV_MST_IN(db, writeFile(env.folder(), Fdd::MasterText, line)));
        QCOMPARE(snapshot(db, table), QStringList{u("番号=5|名称=名,ｶﾅ①")});
    }

    // A rich project saved, removed and loaded comes back column for column.
    void projectRoundTrip_data() { engineRows(); }
    // R-1 is loaded over itself while still in the database, so the load has to ask first and then
    // replace the old rows instead of adding to them.
    void projectRoundTrip() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        Db &db = *G().DbData;
        richProject(u("R-1"));
        // A second project in the same tables shows that replacing R-1 leaves other numbers alone:
        // its rows must come back exactly as in the first snapshot.
        richProject(u("OTHER"));
        const QMap<QString, QStringList> before = allProjectTables(db);
        const QString path = writeFile(env.folder(), Fdd::ProjectText, Fdd::Koji_Dump(db, u("R-1")));
        QVERIFY(Fdd::CSV_IN(db, path));   // overwrite answered OK
        QCOMPARE(env.boxes.size(), 2);
        QCOMPARE(env.boxes[0].text, u("工事NOR-1は存在します。上書きしますか？"));
        QCOMPARE(env.boxes[1].text, Fdd::EndMessage);
        const QMap<QString, QStringList> after = allProjectTables(db);
        // the columns the format does not carry come back unset; Null texts
        // come back empty and Null numbers that read back as 0 as 0
        auto set = [](QString &row, const QString &column, const QString &value) {
            // The name has to start the row or follow a |. Without that anchor, 名称 would also
            // match the tail of 工事名称 and change the wrong column. A row lacking the column is left
            // as it is.
            row.replace(QRegularExpression(u("(^|\\|)") + column + u("=[^|]*")), u("\\1") + column + u("=") + value);
        };
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // The layout is found by table name. It stays null if none matches, so a table that
            // holds rows of R-1 needs a layout before the field loop below can run.
            const Fdd::Layout *l = nullptr;
            for (const Fdd::Layout &x : Fdd::projectLayouts())
                if (x.table == it.key())
                    l = &x;
            QStringList want;
            for (QString row : it.value()) {
                // Only rows of the reloaded project get adjusted expectations. The trailing |
                // prevents a match on a longer number that merely starts with R-1.
                if (row.contains(u("=R-1|"))) {
                    for (const char *c : {"その他", "備考３", "内部延床当り", "外部延床当り"})
                        set(row, u(c), u("∅"));
                    for (const Fdd::Field &f : l->fields) {
                        if (!row.contains(QRegularExpression(u("(^|\\|)") + f.column + u("=∅"))))
                            continue;
                        // The fill depends on the column: a Null text is expected as empty, a Null
                        // number as 0 if its field has the form BareZero, and a Null number of
                        // another form stays Null.
                        if (Schema::column(it.key(), f.column).type == Schema::Type::Text)
                            set(row, f.column, {});
                        else if (f.form == Fdd::Form::BareZero)
                            set(row, f.column, u("0"));
                    }
                }
                want << row;
            }
            // Changing values can change the order of the rows as strings, so the expected list is
            // sorted again before it meets the snapshot.
            want.sort();
            QCOMPARE(after.value(it.key()), want);
        }
    }

    // Rows dumped with most columns empty load back with the loader's own
    // fill for each: Null where the column stays Null, "" and 0 elsewhere.
    void nullsLoadBack() {
        TestEnv env;
        env.connect();
        Db &db = *G().DbData;
        put("見積金額", m({{"工事ＮＯ", u("N1")}, {"データ区分", u("0")}, {"ID", 1}}));
        put("物件用階", m({{"工事NO", u("N1")}, {"階コード", 11}}));
        put("VERIDAN内訳", m({{"工事ＮＯ", u("N1")}, {"SEQ", 1}}));
        const QString path = writeFile(env.folder(), Fdd::ProjectText, Fdd::Koji_Dump(db, u("N1")));
        // With the rows gone, each value seen after the load was set by the loader and cannot be
        // left over from the insert.
        db.exec(u("DELETE FROM \"見積金額\""));
        db.exec(u("DELETE FROM \"物件用階\""));
        db.exec(u("DELETE FROM \"VERIDAN内訳\""));
        QVERIFY(Fdd::CSV_IN(db, path));
        // Joining with nothing between the rows is enough because one row is expected: a missing
        // or second row would change the text. Here ＮＯ１ stays Null while 単価 and 見積金額, equally
        // unset before, become 0.
        QCOMPARE(snapshot(db, u("見積金額")).join(u("")),
                 u("工事ＮＯ=N1|データ区分=0|ＮＯ１=∅|ＮＯ２=|ＮＯ３=|単価=0|見積金額=0|ID=1"));
        QCOMPARE(snapshot(db, u("物件用階")).join(u("")), u("工事NO=N1|階コード=11|階名称=|階高=0|延床面積=0|コメント="));
        // In this table the unset numbers stay Null, 階層 and the three amounts alike, so one rule
        // for every number would break either this case or the two above.
        QCOMPARE(snapshot(db, u("VERIDAN内訳")).join(u("")),
                 u("工事ＮＯ=N1|SEQ=1|階層=∅|レコード属性=|名称=|金額1=∅|金額2=∅|金額3=∅"));
    }

    // Faulty files: nothing changes and the message names the line.
    void badProjectFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // A valid record to build the faulty ones from: 4 fields plus pad(114) make 118. One more
        // pad gives the 119 fields named in the first case.
        const QString good = u("\"物件用鉄骨部位\",\"X1\",4,\"梁\"") + pad(114);
        const QString gaiyo = u("\"工事概要\",\"X1\",\"0\",\"新\"") + pad(15) + u(",,,,,,") + pad(1) + u(",").repeated(12) +
                              pad(60) + u(",") + u(",").repeated(19);
        QTest::newRow("field count") << text({good, good + pad(1)}) << u("2 行目: 項目の数が 118 ではありません (119 項目)。");
        QTest::newRow("unknown tag") << text({good, u("\"物件用鉄骨部位 \",\"X1\",4,\"梁\"") + pad(114)})
                                     << u("2 行目: 未知のデータ種別です (物件用鉄骨部位 )。");
        QTest::newRow("second number") << text({gaiyo, u("\"物件用鉄骨部位\",\"X2\",4,\"梁\"") + pad(114)})
                                       << u("2 行目: 工事NO X2 は最初の行の工事NO X1 と異なります。");
        // 0x81 opens a two-byte character and 0x20 cannot close one. The replacement hits both
        // lines, and the message must name the first. The length 2 is given so that exactly these
        // bytes are inserted.
        QByteArray badSjis = text({good, good});
        badSjis.replace(Sjis::encode(u("梁")), QByteArray("\x81\x20", 2));
        QTest::newRow("invalid Shift-JIS") << badSjis << u("1 行目: Shift-JIS として読めないバイトがあります。");
        // Cutting 30 bytes takes the CR LF and 28 bytes of padding, that is nine fields and one
        // quote. The second line is then short of fields as well, but the missing line end has to
        // be reported.
        QTest::newRow("truncated") << text({good, good}).chopped(30)
                                   << u("2 行目: 行が CR LF で終わっていません (ファイルが途中で切れています)。");
        QTest::newRow("not a number") << text({good, u("\"物件用鉄骨部位\",\"X1\",4a,\"梁\"") + pad(114)})
                                      << u("2 行目: コード が整数ではありません (4a)。");
        QTest::newRow("quoted number") << text({u("\"物件用鉄骨部位\",\"X1\",\"4\",\"梁\"") + pad(114)})
                                       << u("1 行目: 3 番目の項目 (コード) は引用符なしです。");
        // 41 characters against a limit of 40, the smallest excess.
        QTest::newRow("too wide") << text({good, u("\"物件用鉄骨部位\",\"X1\",5,\"") + u("あ").repeated(41) + u("\"") + pad(114)})
                                  << u("2 行目: 名称 が 40 文字を超えています。");
        QTest::newRow("key twice") << text({gaiyo, good, good}) << u("3 行目: ");
        // lines read on while the first ones are written: what was written
        // goes with the fault
        auto parts = [&](int n) {
            // Gives n lines in all: the project record, then parts with codes 1 to n-1. Index i in
            // the list holds code i and is line i+1 of the file.
            QStringList lines{gaiyo};
            for (int i = 1; i < n; ++i)
                lines << u("\"物件用鉄骨部位\",\"X1\",%1,\"梁\"").arg(i) + pad(114);
            return lines;
        };
        QStringList late = parts(6000);
        late[4999].replace(u(",\"梁\""), u(",梁"));
        QTest::newRow("fault far on") << text(late) << u("5000 行目: 4 番目の項目 (名称) は引用符付きです。");
        late = parts(6000);
        late[5499] = late[20];
        QTest::newRow("key twice far on") << text(late) << u("5500 行目: ");
        QTest::newRow("reserved number") << text({u("\"物件用鉄骨部位\",\"0\",4,\"梁\"") + pad(114)}) << u("");
    }
    void badProjectFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        TestEnv env;
        env.connect();
        Db &db = *G().DbData;
        richProject(u("X1"));
        // The index makes a repeated code fail at the insert. It has to exist before the load, and
        // X1 is already stored, so a load must also clear the old rows before it can write new
        // ones with the same codes.
        db.exec(u("CREATE UNIQUE INDEX \"UX_test\" ON \"物件用鉄骨部位\" (\"工事NO\", \"コード\")"));
        const QMap<QString, QStringList> before = allProjectTables(db);
        const QString path = writeFile(env.folder(), Fdd::ProjectText, bytes);
        try {
            Fdd::CSV_IN(db, path);
            QFAIL("the file was taken");
        } catch (const QrtError &e) {
            QVERIFY2(e.description().contains(message), qPrintable(e.description()));
            // The file name at the front is demanded only where the data row states a message.
            if (!message.isEmpty())
                QVERIFY(e.description().startsWith(Fdd::ProjectText + u(" の ")));
        }
        // The snapshot covers all project tables, so rows deleted for the overwrite and rows
        // already written must both have been undone.
        QCOMPARE(allProjectTables(db), before);
        QVERIFY(!env.texts().contains(Fdd::EndMessage));
    }

    // A refused overwrite is an ordinary result: CSV_IN returns false, throws nothing and shows no
    // closing message, hence the single box.
    void overwriteCancelled() {
        TestEnv env;
        env.connect();
        Db &db = *G().DbData;
        richProject(u("C1"));
        // The text is saved before the update below, so file and database differ and a load that
        // went ahead despite Cancel would show in the snapshot.
        const QString path = writeFile(env.folder(), Fdd::ProjectText, Fdd::Koji_Dump(db, u("C1")));
        db.exec(u("UPDATE \"工事概要\" SET \"データ区分\" = '1'"));   // a template of that number also asks
        const QMap<QString, QStringList> before = allProjectTables(db);
        env.answers.push_back({MsgBox::Cancel, {}});
        QVERIFY(!Fdd::CSV_IN(db, path));
        QCOMPARE(env.boxes.size(), 1);
        QCOMPARE(env.boxes[0].buttons, MsgBox::Buttons::OkCancel);
        QCOMPARE(env.boxes[0].icon, MsgBox::Icon::Information);
        QCOMPARE(allProjectTables(db), before);
    }

    // A file of no bytes counts as loaded: no question is asked, and the closing message is the
    // only box.
    void emptyFile() {
        TestEnv env;
        env.connect();
        QVERIFY(Fdd::CSV_IN(*G().DbData, writeFile(env.folder(), Fdd::ProjectText, {})));
        QCOMPARE(env.texts(), QStringList{Fdd::EndMessage});
    }

    // Texts the format cannot carry are refused on save, naming where.
    void unwritableText_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("quote") << u("A\"B") << u("「\"」を含んでいます");
        QTest::newRow("line break") << u("A\r\nB") << u("改行を含んでいます");
        QTest::newRow("not in CP932") << u("Ω😀") << u("Shift-JIS で表せない文字を含んでいます");
    }
    void unwritableText() {
        QFETCH(QString, value);
        QFETCH(QString, reason);
        TestEnv env;
        env.connect();
        put("物件用階", m({{"工事NO", u("W1")}, {"階コード", 11}, {"コメント", u("ok")}}));
        // The unwritable value stands in the second row, so the error has to count rows within the
        // table and name the column, not just report the first row or the table.
        put("物件用階", m({{"工事NO", u("W1")}, {"階コード", 12}, {"コメント", value}}));
        try {
            Fdd::Koji_Dump(*G().DbData, u("W1"));
            QFAIL("written");
        } catch (const QrtError &e) {
            QCOMPARE(e.description(), u("物件用階 の 2 行目の コメント は保存できません (") + reason + u(")。"));
        }
    }

    // Masters: every kind through the text; the n-th record overwrites the n-th row.
    void masterRoundTrip() {
        TestEnv env;
        env.connect();
        Db &db = *G().DbMaster;
        for (const Fdd::Layout &l : Fdd::masterLayouts()) {
            for (int r = 1; r <= 2; ++r) {
                QVariantMap row;
                // Rows are generated from the schema, so a new master column is covered without
                // touching the test. Text is cut to the column width, with 80 where the schema
                // gives none; numbers are -15 for the first row and -5 for the second, which also
                // tests the sign.
                for (const Schema::Column &c : Schema::table(l.table).columns)
                    row.insert(c.name, c.type == Schema::Type::Text
                                           ? QVariant((u("髙,ｶﾅ①") + QString::number(r)).left(c.width > 0 ? c.width : 80))
                                           : QVariant(r * 10 - 25));
                // One name is left Null to show that it comes back as empty text, since the format
                // writes both alike.
                if (r == 2 && row.contains(u("名称")))
                    row.insert(u("名称"), vNull());
                Schema::insert(db, l.table, row);
            }
        }
        QMap<QString, QStringList> before;
        std::vector<int> all;
        // The index of a layout doubles as its kind number for Mst_Dump, so the order of
        // masterLayouts matters.
        for (int k = 0; k < 15; ++k) {
            all.push_back(k);
            before.insert(Fdd::masterLayouts()[size_t(k)].table, snapshot(db, Fdd::masterLayouts()[size_t(k)].table));
        }
        const QString path = writeFile(env.folder(), Fdd::MasterText, Fdd::Mst_Dump(db, all));
        for (const Fdd::Layout &l : Fdd::masterLayouts())
            db.exec(QStringLiteral("DELETE FROM %1").arg(Db::quoted(l.table)));
        QVERIFY(Fdd::CSV_MST_IN(db, path));
        QCOMPARE(env.texts(), (QStringList{u("指定されたﾌｧｲﾙに存在するﾏｽﾀｰを上書きします"), Fdd::EndMessage}));
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QStringList want = it.value();
            for (QString &row : want)
                row.replace(u("名称=∅"), u("名称="));
            // An empty name may sort differently from ∅, so the order has to be made anew.
            want.sort();
            QCOMPARE(snapshot(db, it.key()), want);
        }
    }

    // Records replace rows by position and not by number. With three records for five rows, rows 4
    // and 5 keep their old names; with four records for two rows, the last two are added.
    void masterByPosition_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("five rows, three records") << 5 << 3
            << QStringList{u("1新1"), u("2新2"), u("3新3"), u("4旧4"), u("5旧5")};
        QTest::newRow("two rows, four records") << 2 << 4
            << QStringList{u("1新1"), u("2新2"), u("3新3"), u("4新4")};
    }
    void masterByPosition() {
        QFETCH(int, rows);
        QFETCH(int, records);
        QFETCH(QStringList, expected);
        TestEnv env;
        env.connect();
        Db &db = *G().DbMaster;
        for (int i = 1; i <= rows; ++i)
            put("用途ﾏｽﾀ", m({{"番号", i}, {"名称", u("旧") + QString::number(i)}}), &db);
        put("構造ﾏｽﾀ", m({{"番号", 1}, {"名称", u("RC")}}), &db);
        QStringList lines;
        for (int i = 1; i <= records; ++i)
            lines << u("\"用途ﾏｽﾀ\",\"%1\",\"新%1\"").arg(i) + pad(54);
        // Such a record is passed over without an error, whereas a project file with an unknown
        // tag is refused.
        lines << u("\"建設地ﾏｽﾀ\",\"1\",\"無視\"") + pad(54);   // the table's own name is not a tag
        QVERIFY(Fdd::CSV_MST_IN(db, writeFile(env.folder(), Fdd::MasterText, text(lines))));
        QStringList got;
        Db::Rows r = db.query(u("SELECT \"番号\", \"名称\" FROM \"用途ﾏｽﾀ\" ORDER BY \"番号\""));
        while (r.next())
            got << r.value(0).toString() + r.value(1).toString();
        QCOMPARE(got, expected);
        // A master with no record in the file keeps its rows.
        QCOMPARE(snapshot(db, u("構造ﾏｽﾀ")), QStringList{u("番号=1|名称=RC")});
        QCOMPARE(snapshot(db, u("建設地ﾏｽﾀ")), QStringList{});
    }

    void masterHeadingsTrimmedAndCancel() {
        TestEnv env;
        env.connect();
        Db &db = *G().DbMaster;
        const QString line = u("\"工事概要ﾒﾝﾃﾏｽﾀ\",\"1\",\"  地業 \",\"外部\",\"内部\",\"設備\",\"その他\",\" 項目 \"") + pad(49);
        const QString path = writeFile(env.folder(), Fdd::MasterText, text({line}));
        // One answer is queued, so only the first load is cancelled; the second finds the queue
        // empty and gets the default OK.
        env.answers.push_back({MsgBox::Cancel, {}});
        QVERIFY(!Fdd::CSV_MST_IN(db, path));
        QCOMPARE(snapshot(db, u("工事概要ﾒﾝﾃﾏｽﾀ")), QStringList{});
        QVERIFY(Fdd::CSV_MST_IN(db, path));
        Db::Rows r = db.query(u("SELECT \"地業工事\", \"地業１\" FROM \"工事概要ﾒﾝﾃﾏｽﾀ\""));
        QVERIFY(r.next());
        // The heading loses its outer spaces, but the item text in 地業１ keeps them.
        QCOMPARE(r.value(0).toString(), u("地業"));
        QCOMPARE(r.value(1).toString(), u(" 項目 "));
    }

    // A master load that the database refuses changes no master.
    void masterRefusedRollsBack() {
        TestEnv env;
        env.connect();
        Db &db = *G().DbMaster;
        put("用途ﾏｽﾀ", m({{"番号", 1}, {"名称", u("旧")}}), &db);
        const QStringList lines{u("\"構造ﾏｽﾀ\",\"1\",\"RC\"") + pad(54), u("\"用途ﾏｽﾀ\",\"2\",\"a\"") + pad(54),
                                u("\"用途ﾏｽﾀ\",\"2\",\"b\"") + pad(54)};
        try {
            Fdd::CSV_MST_IN(db, writeFile(env.folder(), Fdd::MasterText, text(lines)));
            QFAIL("taken");
        } catch (const QrtError &e) {
            QVERIFY2(e.description().startsWith(Fdd::MasterText + u(" の 3 行目: ")), qPrintable(e.description()));
        }
        // Both tables must be back in their old state, including the one whose own record was
        // fine: all masters of a file stand or fall together.
        QCOMPARE(snapshot(db, u("用途ﾏｽﾀ")), QStringList{u("番号=1|名称=旧")});
        QCOMPARE(snapshot(db, u("構造ﾏｽﾀ")), QStringList{});
        try {
            // This fault lies in the text itself, so the full message is fixed, unlike the
            // database's wording above.
            Fdd::CSV_MST_IN(db, writeFile(env.folder(), Fdd::MasterText, text({u("\"用途ﾏｽﾀ\",\"x\",\"a\"") + pad(54)})));
            QFAIL("taken");
        } catch (const QrtError &e) {
            QCOMPARE(e.description(), Fdd::MasterText + u(" の 1 行目: 番号 が整数ではありません (x)。"));
        }
    }
};

// The class uses Q_OBJECT inside a source file, so the generated moc code has to be included after
// its definition.
QTEST_MAIN(TstArchiveRecords)
#include "tst_archive_records.moc"
