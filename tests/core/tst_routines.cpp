#include "TestSupport.h"
#include "core/AppState.h"
#include "core/M_A001.h"
#include "core/M_A002.h"
#include "core/M_取込共通.h"
#include "platform/QrtError.h"
#include "platform/Variant.h"

#include <QDate>
#include <QtTest>

namespace {

const QVariant Empty;
const QVariant Null = vNull();

QVariant cur(const char *text) { return QVariant::fromValue(Currency::fromString(QString::fromUtf8(text))); }

QString describe(const QVariant &v) {
    if (!v.isValid())
        return QStringLiteral("Empty");
    if (v.isNull())
        return QStringLiteral("Null");
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(v.typeName()), v.toString());
}

// Empty, Null, a double by value, anything else by type and value.
QString mismatch(const QVariant &actual, const QVariant &expected) {
    bool same = false;
    if (!expected.isValid())
        same = !actual.isValid();
    else if (expected.isNull())
        same = isVNull(actual);
    else if (expected.typeId() == QMetaType::Double)
        same = actual.typeId() == QMetaType::Double && qFuzzyCompare(actual.toDouble(), expected.toDouble());
    else
        same = actual.typeId() == expected.typeId() && actual == expected;
    return same ? QString() : QStringLiteral("got %1, expected %2").arg(describe(actual), describe(expected));
}

#define COMPARE_VARIANT(actual, expected)                                            \
    do {                                                                             \
        const QString m_ = mismatch((actual), (expected));                           \
        QVERIFY2(m_.isEmpty(), qPrintable(m_));                                      \
    } while (false)

void loadFloors(const QList<QPair<QVariant, QVariant>> &rows) {
    G().KaiKouseiTable.clear();
    for (const auto &r : rows)
        G().KaiKouseiTable.push_back({r.first, r.second});
    G().KaiKouseiLoaded = true;
}

} // namespace

class TestRoutines : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { resetAppState(); }

    void midB_Ansi_data();
    void midB_Ansi();
    void leftB_Cut_data();
    void leftB_Cut();
    void byteRoutines_data();
    void byteRoutines();
    void conv_Str();

    void round_Var_data();
    void round_Var();
    void round_Cur_data();
    void round_Cur();
    void round_Dbl_data();
    void round_Dbl();
    void roundingOverflow_data();
    void roundingOverflow();

    void chk_Null_data();
    void chk_Null();
    void chg_Quote_data();
    void chg_Quote();
    void get_KaiMaster_data();
    void get_KaiMaster();
    void get_KaiMasterNeedsLoadedTable();

    void del_Quote();
    void get_Youbi_data();
    void get_Youbi();
    void chg_Date_data();
    void chg_Date();
    void zero_Blank_data();
    void zero_Blank();
    void blank_To_data();
    void blank_To();
    void num_Only_data();
    void num_Only();
    void val_Long_data();
    void val_Long();
    void val_Cur_data();
    void val_Cur();
    void hoursMinutes_data();
    void hoursMinutes();
    void format_Zero_data();
    void format_Zero();
    void format_Right_data();
    void format_Right();
    void padB_data();
    void padB();
    void dateTexts_data();
    void dateTexts();
    void get_YearMonth_data();
    void get_YearMonth();
    void del_ZenSpace();
};

// ---- byte-wise text ----

void TestRoutines::midB_Ansi_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("result");
    const QString half(QChar(0xFFFD));
    QTest::newRow("drive entry") << "d: [DATA]" << 1 << 3 << "d: ";
    QTest::newRow("fixed field after kanji") << "工事A12345" << 5 << 3 << "A12";
    // 工 is 8D 48: its second half reads as "H"
    QTest::newRow("odd start cuts characters in half") << "工事名" << 2 << 4 << "H事" + half;
    QTest::newRow("fewer at the end") << "abc" << 3 << 5 << "c";
    QTest::newRow("start beyond the text") << "abc" << 4 << 1 << "";
}

void TestRoutines::midB_Ansi() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, result);
    QCOMPARE(MidB_Ansi(text, start, length), result);
    QCOMPARE(MidB_AnsiV(text, start, length), result);
}

void TestRoutines::leftB_Cut_data() {
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("would split: one byte fewer") << QVariant("あいう") << 3 << QVariant("あ");
    QTest::newRow("fits exactly") << QVariant("あいう") << 6 << QVariant("あいう");
    QTest::newRow("mixed widths") << QVariant("aｱあ") << 3 << QVariant("aｱ");
    QTest::newRow("number cut as text") << QVariant(12345) << 3 << QVariant("123");
    QTest::newRow("number not longer stays a number") << QVariant(12) << 5 << QVariant(12);
    QTest::newRow("Null") << Null << 2 << Null;
}

void TestRoutines::leftB_Cut() {
    QFETCH(QVariant, text);
    QFETCH(int, bytes);
    QFETCH(QVariant, result);
    COMPARE_VARIANT(LeftB_Cut(text, bytes), result);
}

void TestRoutines::byteRoutines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("midToEnd");   // from byte n + 1
    QTest::addColumn<int>("length");
    QTest::newRow("double-byte") << "仕上げ" << 4 << "仕上" << "上げ" << "げ" << 6;
    QTest::newRow("mixed") << "ab漢" << 2 << "ab" << "漢" << "漢" << 4;
    QTest::newRow("short text") << "x" << 3 << "x" << "x" << "" << 1;
}

void TestRoutines::byteRoutines() {
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, midToEnd);
    QFETCH(int, length);
    QCOMPARE(LeftB_Ansi(text, n), left);
    QCOMPARE(RightB_Ansi(text, n), right);
    QCOMPARE(MidB_AnsiV(text, n + 1), midToEnd);
    QCOMPARE(LenB_Ansi(text), length);
    QCOMPARE(LenB_AnsiV(QVariant(text)), length);
}

void TestRoutines::conv_Str() {
    const QVariant bytes = Conv_Str(QVariant("あa"), 128);
    QCOMPARE(bytes.toByteArray(), QByteArray("\x82\xA0" "a"));
    COMPARE_VARIANT(Conv_Str(bytes, 64), QVariant("あa"));
    COMPARE_VARIANT(Conv_Str(Null, 128), Null);
    QCOMPARE(LenB_AnsiV(QVariant(1234)), 4);
    QCOMPARE(LenB_AnsiV(Null), 0);
    QVERIFY(errorOf([] { Conv_Str(QVariant("a"), 3); }) != -1);
}

// ---- rounding ----

void TestRoutines::round_Var_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("half up") << QVariant(2.345) << 2 << 0 << QVariant(2.35);
    // 1.005 × 100 + 0.5 is 100.99999999999999 in binary; the four-decimal step makes it 101
    QTest::newRow("float error absorbed") << QVariant(1.005) << 2 << 0 << QVariant(1.01);
    QTest::newRow("float error absorbed, down") << QVariant(4.35) << 2 << 2 << QVariant(4.35);
    QTest::newRow("negative half away from zero") << QVariant(-2.345) << 2 << 0 << QVariant(-2.35);
    QTest::newRow("hundreds") << QVariant(1234) << -2 << 0 << QVariant(1200.0);
    QTest::newRow("hundreds half") << QVariant(1250) << -2 << 0 << QVariant(1300.0);
    QTest::newRow("up") << QVariant(2.341) << 2 << 1 << QVariant(2.35);
    QTest::newRow("up ignores below a tenth of the unit") << QVariant(2.3401) << 2 << 1 << QVariant(2.34);
    QTest::newRow("up, already whole") << QVariant(2.34) << 2 << 1 << QVariant(2.34);
    QTest::newRow("up negative") << QVariant(-2.341) << 2 << 1 << QVariant(-2.35);
    QTest::newRow("0.125 mode 0") << QVariant(0.125) << 2 << 0 << QVariant(0.13);
    QTest::newRow("0.125 mode 3") << QVariant(0.125) << 2 << 3 << QVariant(0.12);
    QTest::newRow("mode 3 from six tenths") << QVariant(0.126) << 2 << 3 << QVariant(0.13);
    QTest::newRow("mode 3 below six tenths") << QVariant(0.1259) << 2 << 3 << QVariant(0.12);
    QTest::newRow("down") << QVariant(2.349) << 2 << 2 << QVariant(2.34);
    QTest::newRow("down negative goes towards zero") << QVariant(-2.349) << 2 << 2 << QVariant(-2.34);
    QTest::newRow("no decimals") << QVariant(2.5) << 0 << 0 << QVariant(3.0);
    QTest::newRow("three decimals") << QVariant(1.0005) << 3 << 0 << QVariant(1.001);
    QTest::newRow("numeric text") << QVariant("2.345") << 2 << 0 << QVariant(2.35);
    QTest::newRow("text with thousands") << QVariant("1,234.5") << 0 << 0 << QVariant(1235.0);
    QTest::newRow("currency") << cur("2.345") << 2 << 0 << QVariant(2.35);
    QTest::newRow("tiny negative gives plain zero") << QVariant(-0.001) << 2 << 0 << QVariant(0.0);
    QTest::newRow("Empty counts as 0") << Empty << 2 << 0 << QVariant(0.0);
    QTest::newRow("text unchanged") << QVariant("abc") << 2 << 0 << QVariant("abc");
    QTest::newRow("empty text unchanged") << QVariant("") << 2 << 0 << QVariant("");
    QTest::newRow("Null unchanged") << Null << 2 << 0 << Null;
    QTest::newRow("date unchanged") << QVariant(QDate(2024, 1, 2)) << 2 << 0 << QVariant(QDate(2024, 1, 2));
    QTest::newRow("unknown mode") << QVariant(2.345) << 2 << 4 << Empty;
    QTest::newRow("unknown mode, text") << QVariant("abc") << 2 << 9 << QVariant("abc");
}

void TestRoutines::round_Var() {
    QFETCH(QVariant, value);
    QFETCH(int, digits);
    QFETCH(int, mode);
    QFETCH(QVariant, result);
    const QVariant r = Round_Var(value, digits, mode);
    COMPARE_VARIANT(r, result);
    if (result.typeId() == QMetaType::Double)
        QVERIFY(!std::signbit(r.toDouble()) || r.toDouble() != 0);
}

void TestRoutines::round_Cur_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("negative half goes up") << "-2.5" << 0 << 0 << QVariant(-2.0);
    QTest::newRow("positive half goes up") << "2.5" << 0 << 0 << QVariant(3.0);
    QTest::newRow("down goes towards minus infinity") << "-2.1" << 0 << 2 << QVariant(-3.0);
    QTest::newRow("two decimals") << "2.345" << 2 << 0 << QVariant(2.35);
    QTest::newRow("ratio") << "0.4167" << 2 << 0 << QVariant(0.42);
    QTest::newRow("up") << "2.341" << 2 << 1 << QVariant(2.35);
    QTest::newRow("up, already on the unit") << "2.34" << 2 << 1 << QVariant(2.34);
    QTest::newRow("up negative goes towards plus infinity") << "-2.341" << 2 << 1 << QVariant(-2.34);
    QTest::newRow("hundreds half") << "1250" << -2 << 0 << QVariant(1300.0);
    QTest::newRow("hundreds below half") << "1249.4999" << -2 << 0 << QVariant(1200.0);
    // 12.499999 is taken to four decimals, 12.5000, before Int
    QTest::newRow("hundreds: four decimals reach the half") << "1249.9999" << -2 << 0 << QVariant(1300.0);
    QTest::newRow("negative hundreds half") << "-1250" << -2 << 0 << QVariant(-1200.0);
    QTest::newRow("hundreds up") << "1200.0001" << -2 << 1 << QVariant(1300.0);
    QTest::newRow("hundreds up, on the unit") << "1200" << -2 << 1 << QVariant(1200.0);
    QTest::newRow("hundreds down negative") << "-1201" << -2 << 2 << QVariant(-1300.0);
    QTest::newRow("unknown mode") << "2.5" << 0 << 3 << Empty;
}

void TestRoutines::round_Cur() {
    QFETCH(QString, value);
    QFETCH(int, digits);
    QFETCH(int, mode);
    QFETCH(QVariant, result);
    COMPARE_VARIANT(Round_Cur(Currency::fromString(value), digits, mode), result);
    // the Double twin agrees on values a double holds well
    COMPARE_VARIANT(Round_Dbl(value.toDouble(), digits, mode), result);
}

void TestRoutines::round_Dbl_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("float error absorbed") << 2.345 << 2 << 0 << QVariant(2.35);
    QTest::newRow("0.125") << 0.125 << 2 << 0 << QVariant(0.13);
    QTest::newRow("1.005 stored just below the half") << 1.005 << 2 << 0 << QVariant(1.01);
    QTest::newRow("up, value itself") << 0.5 << 1 << 1 << QVariant(0.5);
    QTest::newRow("tens up") << 11.0 << -1 << 1 << QVariant(20.0);
}

void TestRoutines::round_Dbl() {
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(int, mode);
    QFETCH(QVariant, result);
    COMPARE_VARIANT(Round_Dbl(value, digits, mode), result);
}

void TestRoutines::roundingOverflow_data() {
    QTest::addColumn<int>("routine");   // 0 Round_Var, 1 Round_Cur, 2 Round_Dbl
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("mode");
    QTest::addColumn<long>("error");
    QTest::newRow("Var: 1e15") << 0 << 1e15 << 0 << 0 << long(QrtError::Overflow);
    QTest::newRow("Var: scaled beyond the range") << 0 << 1e13 << 2 << 0 << long(QrtError::Overflow);
    QTest::newRow("Var: negative") << 0 << -1e15 << 0 << 2 << long(QrtError::Overflow);
    QTest::newRow("Var: unknown mode does not scale") << 0 << 1e15 << 0 << 7 << -1L;
    QTest::newRow("Var: largest that fits") << 0 << 9e14 << 0 << 0 << -1L;
    QTest::newRow("Cur: scaled beyond the range") << 1 << 9e14 << 1 << 0 << long(QrtError::Overflow);
    QTest::newRow("Cur: up beyond the range") << 1 << 9e13 << 2 << 1 << long(QrtError::Overflow);
    QTest::newRow("Dbl: 1e15") << 2 << 1e15 << 0 << 0 << long(QrtError::Overflow);
}

void TestRoutines::roundingOverflow() {
    QFETCH(int, routine);
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(int, mode);
    QFETCH(long, error);
    const long got = errorOf([&] {
        if (routine == 0)
            Round_Var(value, digits, mode);
        else if (routine == 1)
            Round_Cur(Currency::fromDouble(value), digits, mode);
        else
            Round_Dbl(value, digits, mode);
    });
    QCOMPARE(got, error);
}

// ---- import helpers ----

void TestRoutines::chk_Null_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("0: Null") << Null << "0" << QVariant(0);
    QTest::newRow("0: two blanks") << QVariant("  ") << "0" << QVariant(0);
    QTest::newRow("0: empty text") << QVariant("") << "0" << QVariant(0);
    QTest::newRow("0: full-width blank") << QVariant("　") << "0" << QVariant(0);
    QTest::newRow("0: text kept") << QVariant(" a ") << "0" << QVariant(" a ");
    QTest::newRow("0: number kept") << QVariant(12.5) << "0" << QVariant(12.5);
    QTest::newRow("X: Null") << Null << "X" << QVariant("");
    QTest::newRow("X: two blanks stay") << QVariant("  ") << "X" << QVariant("  ");
    QTest::newRow("X: number kept") << QVariant(5) << "X" << QVariant(5);
    QTest::newRow("other kind") << QVariant("a") << "x" << Empty;
    QTest::newRow("other kind, Null") << Null << "" << Empty;
}

void TestRoutines::chk_Null() {
    QFETCH(QVariant, value);
    QFETCH(QString, kind);
    QFETCH(QVariant, result);
    COMPARE_VARIANT(Chk_Null(value, kind), result);
}

void TestRoutines::chg_Quote_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("result");
    QTest::newRow("one apostrophe") << QVariant("O'Brien") << "O' + CHAR(39) + 'Brien";
    QTest::newRow("two in a row") << QVariant("''") << "' + CHAR(39) + '' + CHAR(39) + '";
    QTest::newRow("typographic quote untouched") << QVariant("a’b") << "a’b";
    QTest::newRow("none") << QVariant("鉄骨") << "鉄骨";
    QTest::newRow("number") << QVariant(12) << "12";
    QTest::newRow("Null") << Null << "";
}

void TestRoutines::chg_Quote() {
    QFETCH(QVariant, value);
    QFETCH(QString, result);
    QCOMPARE(Chg_Quote(value), result);
}

void TestRoutines::get_KaiMaster_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("byCode");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("code: foundation") << QVariant(1) << true << QVariant("F");
    QTest::newRow("code: first match wins") << QVariant(12) << true << QVariant("2");
    QTest::newRow("code: numeric text") << QVariant("10") << true << QVariant("B1");
    QTest::newRow("code: not in table") << QVariant(999) << true << QVariant(0);
    QTest::newRow("code: not numeric") << QVariant("B1") << true << QVariant("");
    QTest::newRow("code: Null") << Null << true << QVariant("");
    QTest::newRow("name: trimmed") << QVariant(" B1 ") << false << QVariant(10);
    QTest::newRow("name: table name trimmed too") << QVariant("P1") << false << QVariant(110);
    QTest::newRow("name: number as name") << QVariant(2) << false << QVariant(12);
    QTest::newRow("name: not in table") << QVariant("Z9") << false << QVariant(0);
    QTest::newRow("name: case matters") << QVariant("b1") << false << QVariant(0);
}

void TestRoutines::get_KaiMaster() {
    QFETCH(QVariant, value);
    QFETCH(bool, byCode);
    QFETCH(QVariant, result);
    loadFloors({{1, "F"}, {9, "B2"}, {10, "B1"}, {11, "1"}, {12, "2"}, {12, "X"}, {110, " P1"}});
    COMPARE_VARIANT(Get_KaiMaster(value, byCode), result);
}

void TestRoutines::get_KaiMasterNeedsLoadedTable() {
    QVERIFY(errorOf([] { Get_KaiMaster(1, true); }) != -1);
    loadFloors({});
    COMPARE_VARIANT(Get_KaiMaster(1, true), QVariant(0));
}

// ---- text, date and number routines ----

void TestRoutines::del_Quote() {
    QCOMPARE(Del_Quote("a'b\"c'"), QString("abc"));
    QCOMPARE(Del_Quote("abc"), QString("abc"));
}

void TestRoutines::get_Youbi_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("result");
    QTest::newRow("date value") << QVariant(QDate(2024, 1, 1)) << "月曜日";
    QTest::newRow("date text sunday") << QVariant("2024/01/07") << "日曜日";
    QTest::newRow("dashes") << QVariant("2024-1-6") << "土曜日";
    QTest::newRow("era text") << QVariant("R6/1/3") << "水曜日";
    QTest::newRow("with time") << QVariant("2024/1/5 10:30") << "金曜日";
    QTest::newRow("Null") << Null << "";
    QTest::newRow("no date") << QVariant("2024/02/30") << "";
    QTest::newRow("number is no date") << QVariant(45000) << "";
}

void TestRoutines::get_Youbi() {
    QFETCH(QVariant, value);
    QFETCH(QString, result);
    QCOMPARE(Get_Youbi(value), result);
}

void TestRoutines::chg_Date_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ymd");
    QTest::addColumn<QString>("ym");
    QTest::newRow("western") << "20240105" << "20240105" << "202401";
    QTest::newRow("leap day") << "20240229" << "20240229" << "202402";
    QTest::newRow("no such day") << "20230229" << "" << "202302";
    QTest::newRow("no such month") << "20241301" << "" << "";
    QTest::newRow("seven digits") << "2024010" << "" << "202401";
    QTest::newRow("five digits") << "20240" << "" << "";
    QTest::newRow("Heisei 31") << "H310430" << "20190430" << "201904";
    QTest::newRow("Reiwa 5") << "R050401" << "20230401" << "202304";
    QTest::newRow("Showa 64") << "S640107" << "19890107" << "198901";
    QTest::newRow("Taisho 15") << "T151225" << "19261225" << "192612";
    QTest::newRow("Meiji 45") << "M450729" << "19120729" << "191207";
    QTest::newRow("era year 0") << "R000101" << "" << "";
    QTest::newRow("unknown era") << "X010101" << "" << "";
    QTest::newRow("words") << "abcdefgh" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void TestRoutines::chg_Date() {
    QFETCH(QString, text);
    QFETCH(QString, ymd);
    QFETCH(QString, ym);
    QCOMPARE(Chg_DateYMD(text), ymd);
    QCOMPARE(Chg_DateYMD2(text), ymd);
    QCOMPARE(Chg_DateYM(text), ym);
}

void TestRoutines::zero_Blank_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("integer 0") << QVariant(0) << QVariant("");
    QTest::newRow("double 0") << QVariant(0.0) << QVariant("");
    QTest::newRow("text 0") << QVariant("0") << QVariant("");
    QTest::newRow("currency 0") << cur("0") << QVariant("");
    QTest::newRow("number") << QVariant(5) << QVariant(5);
    QTest::newRow("small fraction") << QVariant(0.0001) << QVariant(0.0001);
    QTest::newRow("text") << QVariant("abc") << QVariant("abc");
    QTest::newRow("Null") << Null << Null;
}

void TestRoutines::zero_Blank() {
    QFETCH(QVariant, value);
    QFETCH(QVariant, result);
    COMPARE_VARIANT(Zero_Blank(value), result);
}

void TestRoutines::blank_To_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("empty text") << QVariant("") << QVariant("-");
    QTest::newRow("Null") << Null << QVariant("-");
    QTest::newRow("Empty") << Empty << QVariant("-");
    QTest::newRow("blank is not empty") << QVariant(" ") << QVariant(" ");
    QTest::newRow("zero") << QVariant(0) << QVariant(0);
}

void TestRoutines::blank_To() {
    QFETCH(QVariant, value);
    QFETCH(QVariant, result);
    COMPARE_VARIANT(Blank_To(value, QVariant("-")), result);
}

void TestRoutines::num_Only_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("withPoint");
    QTest::newRow("leading minus kept") << "-12a3" << "-123" << "-123";
    QTest::newRow("minus not first") << "a-12" << "12" << "12";
    QTest::newRow("inner minus") << "1-2" << "12" << "12";
    QTest::newRow("decimal") << "12.5円" << "125" << "12.5";
    QTest::newRow("thousands") << "1,234.50" << "123450" << "1234.50";
    QTest::newRow("full-width digits dropped") << "１２3" << "3" << "3";
    QTest::newRow("nothing") << "abc" << "" << "";
}

void TestRoutines::num_Only() {
    QFETCH(QString, text);
    QFETCH(QString, digits);
    QFETCH(QString, withPoint);
    COMPARE_VARIANT(Num_Only(text), QVariant(digits));
    COMPARE_VARIANT(Num_OnlyDec(text), QVariant(withPoint));
}

void TestRoutines::val_Long_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("after");
    QTest::newRow("mixed text") << QVariant("-1,234円") << -1234 << "-1234";
    QTest::newRow("decimal point dropped") << QVariant("12.5") << 125 << "125";
    QTest::newRow("number") << QVariant(42) << 42 << "42";
    QTest::newRow("Null") << Null << 0 << "";
    QTest::newRow("no digits") << QVariant("abc") << 0 << "";
    QTest::newRow("minus only") << QVariant("-") << 0 << "-";
}

void TestRoutines::val_Long() {
    QFETCH(QVariant, value);
    QFETCH(int, result);
    QFETCH(QString, after);
    QCOMPARE(Val_Long(value), result);
    COMPARE_VARIANT(value, QVariant(after));
}

void TestRoutines::val_Cur_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("after");
    QTest::newRow("mixed text") << QVariant("単価12.345円") << "12.345" << "12.345";
    QTest::newRow("rounded at four decimals") << QVariant("0.00005") << "0" << "0.00005";
    QTest::newRow("second point ends the number") << QVariant("1.2.3") << "1.2" << "1.2.3";
    QTest::newRow("negative") << QVariant("-0.5") << "-0.5" << "-0.5";
    QTest::newRow("Null") << Null << "0" << "";
}

void TestRoutines::val_Cur() {
    QFETCH(QVariant, value);
    QFETCH(QString, result);
    QFETCH(QString, after);
    QCOMPARE(Val_Cur(value).toString(), result);
    COMPARE_VARIANT(value, QVariant(after));
}

void TestRoutines::hoursMinutes_data() {
    QTest::addColumn<QVariant>("hm");
    QTest::addColumn<QString>("minutes");
    QTest::newRow("1.30") << cur("1.30") << "90";
    QTest::newRow("negative") << cur("-1.30") << "-90";
    QTest::newRow("minutes only") << cur("0.45") << "45";
    QTest::newRow("two hours five") << cur("2.05") << "125";
    QTest::newRow("whole hours") << cur("3") << "180";
    QTest::newRow("zero") << cur("0") << "0";
}

void TestRoutines::hoursMinutes() {
    QFETCH(QVariant, hm);
    QFETCH(QString, minutes);
    QCOMPARE(HM_To_Min(hm).toString(), minutes);
    // and back
    QCOMPARE(Min_To_HM(QVariant(minutes.toInt())).toString(), hm.value<Currency>().toString());
    QCOMPARE(HM_To_Min(Null).toString(), QString("0"));
    QCOMPARE(Min_To_HM(Null).toString(), QString("0"));
    QCOMPARE(HM_To_Min(QVariant("1.30")).toString(), QString("90"));
    QCOMPARE(Min_To_HM(QVariant(59)).toString(), QString("0.59"));
    QCOMPARE(Min_To_HM(QVariant(60)).toString(), QString("1"));
}

void TestRoutines::format_Zero_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("result");
    QTest::newRow("padded") << QVariant(5) << 3 << "005";
    QTest::newRow("negative") << QVariant(-5) << 3 << "-005";
    QTest::newRow("half away from zero") << QVariant(2.5) << 2 << "03";
    QTest::newRow("wider than the pattern") << QVariant(1234) << 2 << "1234";
    QTest::newRow("numeric text") << QVariant("7") << 3 << "007";
    QTest::newRow("text") << QVariant("abc") << 3 << "abc";
    QTest::newRow("Null") << Null << 3 << "";
}

void TestRoutines::format_Zero() {
    QFETCH(QVariant, value);
    QFETCH(int, digits);
    QFETCH(QString, result);
    QCOMPARE(Format_Zero(value, digits), result);
}

void TestRoutines::format_Right_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("result");
    QTest::newRow("fills the pattern") << "1234.5" << "#,##0.00" << "1,234.50";
    QTest::newRow("right-aligned") << "5" << "#,##0.00" << "    5.00";
    QTest::newRow("negative") << "-5" << "0.0" << "-5.0";
    QTest::newRow("half away from zero") << "0.125" << "0.00" << "0.13";
    QTest::newRow("optional decimals") << "2.5" << "0.##" << " 2.5";
    QTest::newRow("longer than the pattern is not cut") << "1234567.891" << "#,##0" << "1,234,568";
}

void TestRoutines::format_Right() {
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QString, result);
    QCOMPARE(Format_Right(Currency::fromString(value), pattern), result);
}

void TestRoutines::padB_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("result");
    QTest::newRow("ascii") << "ab" << 5 << "ab   ";
    QTest::newRow("trimmed, counted in bytes") << " あ " << 4 << "あ  ";
    QTest::newRow("exact") << "あい" << 4 << "あい";
    QTest::newRow("too long is not cut") << "abcdef" << 3 << "abcdef";
}

void TestRoutines::padB() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, result);
    QCOMPARE(PadB(text, width), result);
}

void TestRoutines::dateTexts_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("ymd");       // Date_To_YMD
    QTest::addColumn<QString>("slashed");   // YMD_To_Date
    QTest::newRow("date value") << QVariant(QDate(2024, 3, 9)) << "20240309" << "";
    QTest::newRow("date text") << QVariant("2024/3/9") << "20240309" << "";
    QTest::newRow("eight digits") << QVariant("20240309") << "" << "2024/03/09";
    QTest::newRow("eight digits as number") << QVariant(20240309) << "" << "2024/03/09";
    QTest::newRow("no such day") << QVariant("20240230") << "" << "";
    QTest::newRow("Null") << Null << "" << "";
    QTest::newRow("text") << QVariant("abc") << "" << "";
}

void TestRoutines::dateTexts() {
    QFETCH(QVariant, value);
    QFETCH(QString, ymd);
    QFETCH(QString, slashed);
    QCOMPARE(Date_To_YMD(value), ymd);
    QCOMPARE(YMD_To_Date(value), slashed);
}

void TestRoutines::get_YearMonth_data() {
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<QVariant>("to");
    QTest::addColumn<QString>("result");
    QTest::newRow("3 years 5 months") << QVariant("2020/01/15") << QVariant("2023/06/20") << "3.05";
    QTest::newRow("day before: one month less") << QVariant("2020/01/15") << QVariant("2023/06/10") << "3.04";
    QTest::newRow("borrows a year") << QVariant("2020/01/15") << QVariant("2023/01/10") << "2.11";
    QTest::newRow("same day") << QVariant("2020/01/15") << QVariant("2020/01/15") << "0";
    QTest::newRow("date values") << QVariant(QDate(2020, 4, 1)) << QVariant(QDate(2021, 4, 1)) << "1";
    QTest::newRow("no date") << QVariant("abc") << QVariant("2023/01/01") << "0";
    QTest::newRow("Null") << QVariant("2020/01/01") << Null << "0";
}

void TestRoutines::get_YearMonth() {
    QFETCH(QVariant, from);
    QFETCH(QVariant, to);
    QFETCH(QString, result);
    QCOMPARE(Get_YearMonth(from, to).toString(), result);
}

void TestRoutines::del_ZenSpace() {
    COMPARE_VARIANT(Del_ZenSpace("　あ　い "), QVariant("あい "));
}

QTEST_GUILESS_MAIN(TestRoutines)
#include "tst_routines.moc"
