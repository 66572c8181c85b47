/*
 * Checks the VERIDAN reading in stages: the keep rule on its own, the reading of a .ud2 file or
 * the standard text into records, and the building of records into ordered rows. Text input is
 * made in memory: row() fills a TextRow, textLine() lays it out by bytes for layout A or B, and
 * file() joins the lines under a header. The reader picks the layout from the header's length, so
 * a header and its lines must be made for the same layout. Results are compared as value maps,
 * without a target database.
 */
#include "TestSupport.h"
#include "import/M_VERIDAN取込.h"
#include "platform/Jet.h"
#include "platform/QrtError.h"
#include "platform/Sjis.h"
#include "platform/Utf8.h"

#include <QDir>
#include <QtTest>

// The VERIDAN breakdown read from its sources and built into rows.
class TstVeridan : public QObject {
    Q_OBJECT

    static QString fixture(const char *name) {
        return fixturePath(u("jet/") + u(name));
    }

public:
    // The kept rows of veridan_sample.ud2 as the build orders them: the name
    // (部位名 for kind S, else 名称下), level, attribute and 金額1.
    struct Row {
        const char *name;
        int level;
        // A null pointer stands for a Null attribute, which is not the same as an empty string.
        const char *attr;
        double amount1;
    };
    static const std::vector<Row> &sampleRows() {
        static const std::vector<Row> rows{
            {"建築工事", 1, "M", 412500000},       {"仮設工事", 2, "T", 18600000},
            {"土工事", 2, "S", 21400000},          {"地業工事", 2, "S", 15200000},
            {"鉄筋工事", 2, "S", 38900000},        {"コンクリート工事", 2, "S", 32600000},
            {"型枠工事", 2, "S", 29800000},        {"鉄骨工事", 2, "S", 12400000},
            {"防水工事", 2, "S", 9800000},         {"内装工事", 2, "S", 86200000},
            {"床仕上", 3, "S", 21400000},          {"壁仕上", 3, "S", 38600000},
            {"天井仕上", 3, "S", 26200000},        {"塗装工事", 2, "S", 7600000},
            {"金属工事", 2, "S", 11200000},        {"電気設備工事", 1, "M", 68400000},
            {"受変電設備", 2, "S", 18200000},      {"幹線・動力設備", 2, "S", 21600000},
            {"電灯コンセント設備", 2, "S", 28600000}, {"機械設備工事", 1, "M", 92700000},
            {"空調設備", 2, "S", 54300000},        {"給排水衛生設備", 2, "S", 38400000},
            {"昇降機設備工事", 1, "M", 24800000},  {"諸経費", 1, "M", 38600000},
            {"現場管理費", 2, "T", 24600000},      {"一般管理費", 2, "T", 19000000},
            {"出精値引", 2, "T", -5000000},        {"消費税等相当額", 1, "T", 63700000},
            {"別途工事（外構）", 1, nullptr, 8500000},
        };
        return rows;
    }
    // The sizes are compared first so that built[i] stays within range in the loop.
    // nullAttrAsEmpty says what becomes of a Null attribute: false expects it still Null, true
    // expects a value that is not Null.
    static void compareRows(const std::vector<Veridan::Line> &built, bool nullAttrAsEmpty) {
        const auto &want = sampleRows();
        QCOMPARE(built.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            const QVariantMap &r = built[i].values;
            // SEQ starts at 1 and has no gaps: index 0 must hold 1 and index 28 must hold 29.
            QCOMPARE(r.value(u("SEQ")).toInt(), int(i) + 1);
            QCOMPARE(r.value(u("名称")).toString(), u(want[i].name));
            QCOMPARE(r.value(u("階層")).toInt(), want[i].level);
            if (want[i].attr)
                QCOMPARE(r.value(u("レコード属性")).toString(), u(want[i].attr));
            else
                QCOMPARE(r.value(u("レコード属性")).isNull(), !nullAttrAsEmpty);
            QCOMPARE(r.value(u("金額1")).toDouble(), want[i].amount1);
        }
    }

    // A line of the standard text: the fields at their byte positions.
    struct TextRow {
        QByteArray level, levels[8], order, kind, attr;
        QString bui, lower;
        // Held as text so that a test can put in blanks, letters or nothing, which a numeric type
        // could not carry.
        QByteArray amounts[3];
    };
    // `from` counts from 1, as the layout does. A short line is first padded with blanks up to the
    // end of the new bytes, then those bytes are overwritten: 3 bytes at 26 on a 25-byte line make
    // it 28 long. Inside a longer line the length stays the same.
    static QByteArray put(QByteArray line, int from, const QByteArray &bytes) {
        if (line.size() < from - 1 + bytes.size())
            line.append(QByteArray(from - 1 + bytes.size() - line.size(), ' '));
        line.replace(from - 1, bytes.size(), bytes);
        return line;
    }
    static QByteArray textLine(const TextRow &r, bool layoutA) {
        QByteArray l;
        l = put(l, 1, r.level);
        // The eight 3-byte numbers start at 2, 5, 8 and so on up to 23, so the last ends at byte
        // 25, just before 出力順 at 26.
        for (int k = 0; k < 8; ++k)
            l = put(l, 2 + 3 * k, r.levels[k].rightJustified(3, ' '));
        l = put(l, 26, r.order.rightJustified(3, ' '));
        l = put(l, 29, r.kind);
        l = put(l, 32, r.attr);
        // Positions count CP932 bytes, not characters, so the text must be encoded before it is
        // placed.
        l = put(l, 37, Sjis::encode(r.bui));
        l = put(l, layoutA ? 81 : 101, Sjis::encode(r.lower));
        // Indexed by the bool, so the first row is layout B and the second layout A. Amounts start
        // 68 bytes apart in both and take 13 bytes each; blank ones are written too, so a line
        // reaches byte 372 in B and 316 in A.
        const int at[2][3] = {{224, 292, 360}, {168, 236, 304}};
        for (int k = 0; k < 3; ++k)
            l = put(l, at[layoutA][k], r.amounts[k].rightJustified(13, ' '));
        return l;
    }
    // The name starts at byte 69, its place in layout B. Putting a blank at the last byte pads the
    // header to its full length, and left() cuts off a name that runs past it; the length must be
    // exact because it decides the layout.
    static QByteArray header(const QString &name, int bytes) {
        QByteArray h = put(QByteArray(), 69, Sjis::encode(name));
        h = put(h, bytes, " ");
        return h.left(bytes);
    }
    static QByteArray file(const QByteArray &head, const QList<QByteArray> &lines) {
        QByteArray out = head + "\r\n";
        for (const QByteArray &l : lines)
            out += l + "\r\n";
        return out;
    }
    // Short lists are allowed: levels not given become 0 and amounts not given stay empty, so {}
    // means eight zeros or three blank amounts.
    static TextRow row(int level, QList<int> levels, int order, const char *kind, const char *attr, const char *bui,
                       const char *lower, QList<const char *> amounts) {
        TextRow r;
        r.level = QByteArray::number(level);
        for (int k = 0; k < 8; ++k)
            r.levels[k] = QByteArray::number(k < levels.size() ? levels[k] : 0);
        r.order = QByteArray::number(order);
        r.kind = kind;
        r.attr = attr;
        r.bui = u(bui);
        r.lower = u(lower);
        for (int k = 0; k < 3; ++k)
            r.amounts[k] = k < amounts.size() ? QByteArray(amounts[k]) : QByteArray();
        return r;
    }

private slots:
    void versionTwoFile() {
        QVERIFY(QFileInfo::exists(fixture("veridan_sample.ud2")));
        QVERIFY(QFileInfo::exists(fixture("veridan_empty.ud2")));
        JetSource src(fixture("veridan_sample.ud2"));
        const std::vector<Veridan::Record> records = Veridan::fromSource(src);
        // The same count as the built rows, so the keep rule has already been applied when the
        // records are read.
        QCOMPARE(records.size(), size_t(29));
        const std::vector<Veridan::Line> built = Veridan::build(records);
        compareRows(built, false);
        // amounts carried as they are, Nulls included
        QCOMPARE(built[5].values.value(u("金額2")).toDouble(), 30800000.0);
        QCOMPARE(built[27].values.value(u("金額3")).toDouble(), 0.0);

        JetSource empty(fixture("veridan_empty.ud2"));
        QVERIFY(Veridan::fromSource(empty).empty());
    }

    // With kind S, attribute C is dropped while M and Null stay; with kind M, S and T stay while M
    // and Null go; kind D is dropped even with S. Levels 0 and 9 lie just outside the eight
    // levels.
    void keepRule_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("attr");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("kept");
        // A string variant that is Null rather than empty, since the rule treats Null by kind:
        // kept for S, dropped for M.
        const QVariant null(QMetaType(QMetaType::QString));
        QTest::newRow("S M") << u("S") << QVariant(u("M")) << 1 << true;
        QTest::newRow("S C") << u("S") << QVariant(u("C")) << 1 << false;
        QTest::newRow("S Null") << u("S") << null << 1 << true;
        QTest::newRow("M S") << u("M") << QVariant(u("S")) << 2 << true;
        QTest::newRow("M T") << u("M") << QVariant(u("T")) << 2 << true;
        QTest::newRow("M M") << u("M") << QVariant(u("M")) << 2 << false;
        QTest::newRow("M Null") << u("M") << null << 2 << false;
        QTest::newRow("D S") << u("D") << QVariant(u("S")) << 4 << false;
        QTest::newRow("level 0") << u("S") << QVariant(u("S")) << 0 << false;
        QTest::newRow("level 9") << u("S") << QVariant(u("S")) << 9 << false;
    }
    void keepRule() {
        QFETCH(QString, kind);
        QFETCH(QVariant, attr);
        QFETCH(int, level);
        QFETCH(bool, kept);
        QCOMPARE(Veridan::kept(kind, attr, level), kept);
    }

    // Layout by the header's length; fields at their byte positions; blanks
    // in numbers ignored; skipped kinds; no cut after 500 rows.
    void standardText_data() {
        // 499 and 501 show that only the exact length of 500 means A, not a minimum or a maximum.
        QTest::addColumn<int>("headerBytes");
        QTest::addColumn<bool>("layoutA");
        QTest::newRow("500: A") << 500 << true;
        QTest::newRow("499: B") << 499 << false;
        QTest::newRow("501: B") << 501 << false;
    }
    void standardText() {
        QFETCH(int, headerBytes);
        QFETCH(bool, layoutA);
        // The blanks around the name must be trimmed away, while the one inside it must stay.
        QByteArray head = header(u("  新宿ﾋﾞﾙ 新築工事  "), headerBytes);
        if (layoutA)   // the name sits at byte 60 in layout A
            head = put(QByteArray(headerBytes, ' '), 60, Sjis::encode(u("新宿ﾋﾞﾙ 新築工事")));
        // The file order is not the wanted order. 建築工事 has order 1, so it comes first; 仮設工事 has 1
        // as its first level, so it follows its parent; 設備工事 with order 2 comes third. 下の名 and 部位
        // sit in the field that their kind does not use for the name, so they must not show up.
        // The empty line at the end must be passed over without an error.
        QList<QByteArray> lines{
            textLine(row(1, {}, 2, "S", "M", "設備工事", "", {"  5 000", "", "7"}), layoutA),
            textLine(row(1, {}, 1, "S", "M", "建築工事", "下の名", {"-1200.5", "3"}), layoutA),
            textLine(row(2, {1}, 1, "M", "S", "部位", "仮設工事", {"300"}), layoutA),
            textLine(row(2, {1}, 2, "M", "M", "", "小計", {"999"}), layoutA),
            textLine(row(1, {}, 3, "S", "C", "注記", "", {}), layoutA),
            textLine(row(3, {1, 1}, 1, "D", "S", "", "明細", {}), layoutA),
            QByteArray(),
        };
        // These rows belong under 設備工事, whose order is 2. Their own order runs up to 600, which
        // still fits the 3-byte field.
        for (int i = 0; i < 600; ++i)
            lines << textLine(row(2, {2}, i + 1, "M", "T", "", "経費", {"1"}), layoutA);
        const Veridan::TextFile f = Veridan::readText(file(head, lines));
        QCOMPARE(f.layoutA, layoutA);
        QCOMPARE(f.name, u("新宿ﾋﾞﾙ 新築工事"));
        // 606 lines have content; without the M/M, S/C and D/S ones 603 are left.
        QCOMPARE(f.records.size(), size_t(603));
        const std::vector<Veridan::Line> built = Veridan::build(f.records);
        QCOMPARE(built[0].values.value(u("名称")).toString(), u("建築工事"));
        QCOMPARE(built[0].values.value(u("金額1")).toDouble(), -1200.5);
        QCOMPARE(built[0].values.value(u("金額3")).toDouble(), 0.0);
        QCOMPARE(built[1].values.value(u("名称")).toString(), u("仮設工事"));
        QCOMPARE(built[2].values.value(u("名称")).toString(), u("設備工事"));
        QCOMPARE(built[2].values.value(u("金額1")).toDouble(), 5000.0);
        QCOMPARE(built[2].values.value(u("金額3")).toDouble(), 7.0);
        QCOMPARE(built[3].values.value(u("名称")).toString(), u("経費"));
        QCOMPARE(built[602].values.value(u("SEQ")).toInt(), 603);
        QCOMPARE(built[2].values.value(u("レコード属性")).toString(), u("M"));
    }

    // A line that does not fit stops the reading and names its line.
    void badLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("an amount beyond money")
            << textLine(row(1, {}, 1, "S", "M", "建築", "", {"1E99"}), false) << u("3 行目: 金額1");
        // 0x81 opens a double-byte character that a blank cannot complete, so decoding fails in
        // the field starting at byte 37.
        QTest::newRow("not CP932") << put(textLine(row(1, {}, 1, "S", "M", "", "", {}), false), 37, "\x81\x20")
                                   << u("3 行目: 部位名");
        // Bytes 20 and 21 lie among the level numbers, where text has no place; the expected
        // message gives the line but no field.
        QTest::newRow("double-byte in the first bytes")
            << put(textLine(row(1, {}, 1, "S", "M", "", "", {}), false), 20, Sjis::encode(u("全"))) << u("3 行目");
    }
    void badLines() {
        QFETCH(QByteArray, line);
        QFETCH(QString, message);
        const QByteArray good = textLine(row(1, {}, 1, "S", "M", "良", "", {"1"}), false);
        try {
            Veridan::readText(file(header(u("x"), 400), {good, line, good}));
            QFAIL("read a bad line");
        } catch (const QrtError &e) {
            QVERIFY2(e.description().startsWith(message), qPrintable(e.description()));
        }
    }

    // A number field gives the number at its start: blanks anywhere are
    // ignored and reading stops where the number cannot go on.
    void numberFields_data() {
        // "1,234" stops at the comma and gives 1, while "- 3 5" loses its blanks and gives -35. D
        // works as an exponent mark like E, so "2D2" is 200, but "1e" has no digits after the mark
        // and stays 1. The case of thirteen nines fills the whole field.
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<double>("value");
        const struct {
            const char *field;
            double value;
        } cases[] = {
            {"12abc", 12},     {"  1 2 3", 123}, {"", 0},         {"-1200.5", -1200.5}, {"+7", 7},
            {"1,234", 1},      {"1.2.3", 1.2},   {".5", 0.5},     {"5.", 5},            {"-", 0},
            {"abc", 0},        {"1E3", 1000},    {"2D2", 200},    {"1e", 1},            {"1E+2x", 100},
            {"E5", 0},         {"- 3 5", -35},   {"12-3", 12},    {"9999999999999", 9999999999999.0},
        };
        for (const auto &c : cases)
            QTest::newRow(c.field[0] ? c.field : "empty") << QByteArray(c.field) << c.value;
    }
    void numberFields() {
        QFETCH(QByteArray, field);
        QFETCH(double, value);
        for (const bool layoutA : {false, true}) {
            TextRow r = row(1, {}, 1, "S", "M", "建築", "", {"1", "2", "3"});
            // The field under test sits between two plain amounts, so reading past its edge into a
            // neighbour would change the value.
            r.amounts[1] = field;
            // Level numbers follow the same rule: "1x " in bytes 5 to 7 must read as 1.
            const QByteArray line = put(textLine(r, layoutA), 5, "1x ");   // 第２階層１
            const Veridan::TextFile f = Veridan::readText(file(header(u("x"), layoutA ? 500 : 400), {line}));
            QCOMPARE(f.records.size(), size_t(1));
            QCOMPARE(f.records[0].amounts[1].toDouble(), value);
            QCOMPARE(f.records[0].amounts[0].toDouble(), 1.0);
            QCOMPARE(f.records[0].levels[1], 1.0);
        }
    }

    void emptyText() {
        // No bytes at all is an error, because even the header is lacking; a header without lines
        // is a valid file that has a name and no records.
        QVERIFY_THROWS_EXCEPTION(QrtError, Veridan::readText(QByteArray()));
        const Veridan::TextFile f = Veridan::readText(file(header(u("名前だけ"), 100), {}));
        QCOMPARE(f.name, u("名前だけ"));
        QVERIFY(f.records.empty());
    }
};

QTEST_MAIN(TstVeridan)
#include "tst_veridan.moc"
