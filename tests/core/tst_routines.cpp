/*
 * Runs data-driven Qt tests over the rounding routines, the import helpers and the number
 * formatters. A slot ending in _data fills a table of rows, and Qt Test calls the slot of the same
 * name without the suffix once per row, where the columns are fetched by name and passed to a
 * routine. Variant results go through mismatch, which checks type as well as value, while expected
 * failures go through errorOf, where -1 means no error. The floor lookup reads a table in the
 * shared application state, so its tests load that table first and cleanup resets the state
 * afterwards.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/M_A002.h"
#include "core/M_取込共通.h"
#include "platform/QrtError.h"
#include "platform/Variant.h"

#include <QDate>
#include <QtTest>

namespace {

// Kept apart from Null because the routines treat them differently: Round_Var is expected to turn
// Empty into 0.0 but to hand Null back.
const QVariant Empty;
const QVariant Null = vNull();

// Takes text so that a value such as 2.345 is written exactly, which a double literal could not
// do.
QVariant cur(const char *text) { return QVariant::fromValue(Currency::fromString(QString::fromUtf8(text))); }

// Validity is tested first because an invalid QVariant also answers true to isNull, so the other
// order would print Empty as Null.
QString describe(const QVariant &v) {
    if (!v.isValid())
        return QStringLiteral("Empty");
    if (v.isNull())
        return QStringLiteral("Null");
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(v.typeName()), v.toString());
}

// Empty, Null, a double by value, anything else by type and value.
QString mismatch(const QVariant &actual, const QVariant &expected) {
    // The expected value picks the rule. Doubles use a relative tolerance, so an expected 0.0
    // matches only zero itself. Elsewhere the type ids are compared too, since QVariant's own
    // equality converts between numeric types and would let a double 0.0 pass for an int 0.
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

// A macro rather than a function, because QVERIFY2 returns from the function it is expanded in.
// Inside a helper it would leave only the helper, and the test slot would carry on after a
// failure.
#define COMPARE_VARIANT(actual, expected)                                            \
    do {                                                                             \
        const QString m_ = mismatch((actual), (expected));                           \
        QVERIFY2(m_.isEmpty(), qPrintable(m_));                                      \
    } while (false)

// Replaces the whole table, keeping row order, which decides between duplicate codes. The flag is
// set even for an empty list, so a table without rows still counts as loaded.
void loadFloors(const QList<QPair<QVariant, QVariant>> &rows) {
    G().KaiKouseiTable.clear();
    for (const auto &r : rows)
        G().KaiKouseiTable.push_back({r.first, r.second});
    G().KaiKouseiLoaded = true;
}

} // namespace

// Qt Test finds the tests through the meta-object, so a test must be declared under private slots
// to be run.
class TestRoutines : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row, not just after each slot. Without it the floor table loaded by
    // get_KaiMaster would still be there when get_KaiMasterNeedsLoadedTable expects an error.
    void cleanup() { resetAppState(); }

    void round_Var_data();
    void round_Var();
    void round_Cur_data();
    void round_Cur();
    void roundingOverflow_data();
    void roundingOverflow();

    void chk_Null_data();
    void chk_Null();
    void chg_Quote_data();
    void chg_Quote();
    void get_KaiMaster_data();
    void get_KaiMaster();
    void get_KaiMasterNeedsLoadedTable();

    void format_Zero_data();
    void format_Zero();
    void format_Right_data();
    void format_Right();
};

// ---- rounding ----

void TestRoutines::round_Var_data() {
    // Negative digits round left of the decimal point, so -2 means hundreds. In these rows mode 0
    // rounds halves away from zero, 1 rounds away from zero, 2 towards zero, and 3 goes up only
    // from six tenths of the unit.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("half up") << QVariant(2.345) << 2 << 0 << QVariant(2.35);
    // 1.005 × 100 + 0.5 is 100.99999999999999 in binary; the four-decimal step makes it 101
    QTest::newRow("float error absorbed") << QVariant(1.005) << 2 << 0 << QVariant(1.01);
    // 4.35 × 100 is 434.99999999999994 in binary, so cutting it directly would give 4.34.
    QTest::newRow("float error absorbed, down") << QVariant(4.35) << 2 << 2 << QVariant(4.35);
    QTest::newRow("negative half away from zero") << QVariant(-2.345) << 2 << 0 << QVariant(-2.35);
    QTest::newRow("hundreds") << QVariant(1234) << -2 << 0 << QVariant(1200.0);
    QTest::newRow("hundreds half") << QVariant(1250) << -2 << 0 << QVariant(1300.0);
    QTest::newRow("up") << QVariant(2.341) << 2 << 1 << QVariant(2.35);
    // 2.3401 is 234.01 hundredths, and the excess of 0.01 is dropped; 2.341 above is 234.1, which
    // is enough to go up.
    QTest::newRow("up ignores below a tenth of the unit") << QVariant(2.3401) << 2 << 1 << QVariant(2.34);
    QTest::newRow("up, already whole") << QVariant(2.34) << 2 << 1 << QVariant(2.34);
    QTest::newRow("up negative") << QVariant(-2.341) << 2 << 1 << QVariant(-2.35);
    QTest::newRow("0.125 mode 0") << QVariant(0.125) << 2 << 0 << QVariant(0.13);
    // The same 12.5 hundredths become 13 in mode 0 and 12 here. The next two rows close in on the
    // threshold: 12.6 goes up, 12.59 does not.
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
    // Rounding -0.1 hundredths can leave a negative zero, which the sign check in round_Var
    // rejects.
    QTest::newRow("tiny negative gives plain zero") << QVariant(-0.001) << 2 << 0 << QVariant(0.0);
    QTest::newRow("Empty counts as 0") << Empty << 2 << 0 << QVariant(0.0);
    QTest::newRow("text unchanged") << QVariant("abc") << 2 << 0 << QVariant("abc");
    QTest::newRow("empty text unchanged") << QVariant("") << 2 << 0 << QVariant("");
    QTest::newRow("Null unchanged") << Null << 2 << 0 << Null;
    QTest::newRow("date unchanged") << QVariant(QDate(2024, 1, 2)) << 2 << 0 << QVariant(QDate(2024, 1, 2));
    QTest::newRow("unknown mode") << QVariant(2.345) << 2 << 4 << Empty;
    // Text that is not a number comes back before the mode matters, whereas a number with an
    // unknown mode gives Empty.
    QTest::newRow("unknown mode, text") << QVariant("abc") << 2 << 9 << QVariant("abc");
}

void TestRoutines::round_Var() {
    QFETCH(QVariant, value);
    QFETCH(int, digits);
    QFETCH(int, mode);
    QFETCH(QVariant, result);
    const QVariant r = Round_Var(value, digits, mode);
    COMPARE_VARIANT(r, result);
    // Negative zero equals 0.0 in a comparison, so COMPARE_VARIANT cannot notice it; only the sign
    // bit tells them apart.
    if (result.typeId() == QMetaType::Double)
        QVERIFY(!std::signbit(r.toDouble()) || r.toDouble() != 0);
}

void TestRoutines::round_Cur_data() {
    // Negative values are where this routine departs from Round_Var: halves go towards plus
    // infinity, mode 1 acts as a ceiling and mode 2 as a floor.
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariant>("result");
    // Adding a half and taking the floor gives this: -2.5 + 0.5 is -2.0. Round_Var would move the
    // half away from zero.
    QTest::newRow("negative half goes up") << "-2.5" << 0 << 0 << QVariant(-2.0);
    QTest::newRow("positive half goes up") << "2.5" << 0 << 0 << QVariant(3.0);
    QTest::newRow("down goes towards minus infinity") << "-2.1" << 0 << 2 << QVariant(-3.0);
    QTest::newRow("two decimals") << "2.345" << 2 << 0 << QVariant(2.35);
    QTest::newRow("ratio") << "0.4167" << 2 << 0 << QVariant(0.42);
    QTest::newRow("up") << "2.341" << 2 << 1 << QVariant(2.35);
    QTest::newRow("up, already on the unit") << "2.34" << 2 << 1 << QVariant(2.34);
    QTest::newRow("up negative goes towards plus infinity") << "-2.341" << 2 << 1 << QVariant(-2.34);
    QTest::newRow("hundreds half") << "1250" << -2 << 0 << QVariant(1300.0);
    // 12.494999 becomes 12.4950 at four decimals, still short of 12.5, so the result stays at 12
    // hundreds.
    QTest::newRow("hundreds below half") << "1249.4999" << -2 << 0 << QVariant(1200.0);
    // 12.499999 is taken to four decimals, 12.5000, before Int
    QTest::newRow("hundreds: four decimals reach the half") << "1249.9999" << -2 << 0 << QVariant(1300.0);
    QTest::newRow("negative hundreds half") << "-1250" << -2 << 0 << QVariant(-1200.0);
    // The quotient is 12.000001, which four decimals would flatten to 12.0000. Going up to 1300
    // therefore requires the excess to be seen before such a step.
    QTest::newRow("hundreds up") << "1200.0001" << -2 << 1 << QVariant(1300.0);
    QTest::newRow("hundreds up, on the unit") << "1200" << -2 << 1 << QVariant(1200.0);
    QTest::newRow("hundreds down negative") << "-1201" << -2 << 2 << QVariant(-1300.0);
    // Mode 3 is known to Round_Var but not here, so it gives Empty.
    QTest::newRow("unknown mode") << "2.5" << 0 << 3 << Empty;
}

void TestRoutines::round_Cur() {
    QFETCH(QString, value);
    QFETCH(int, digits);
    QFETCH(int, mode);
    QFETCH(QVariant, result);
    COMPARE_VARIANT(Round_Cur(Currency::fromString(value), digits, mode), result);
}

void TestRoutines::roundingOverflow_data() {
    QTest::addColumn<int>("routine");   // 0 Round_Var, 1 Round_Cur
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("mode");
    // QFETCH needs the exact column type, hence the casts to long and the -1L in the rows.
    QTest::addColumn<long>("error");
    QTest::newRow("Var: 1e15") << 0 << 1e15 << 0 << 0 << long(QrtError::Overflow);
    // 1e13 fits by itself, but two digits scale it to 1e15, which the row above already shows to
    // be out of range.
    QTest::newRow("Var: scaled beyond the range") << 0 << 1e13 << 2 << 0 << long(QrtError::Overflow);
    QTest::newRow("Var: negative") << 0 << -1e15 << 0 << 2 << long(QrtError::Overflow);
    QTest::newRow("Var: unknown mode does not scale") << 0 << 1e15 << 0 << 7 << -1L;
    QTest::newRow("Var: largest that fits") << 0 << 9e14 << 0 << 0 << -1L;
    QTest::newRow("Cur: scaled beyond the range") << 1 << 9e14 << 1 << 0 << long(QrtError::Overflow);
    QTest::newRow("Cur: up beyond the range") << 1 << 9e13 << 2 << 1 << long(QrtError::Overflow);
}

void TestRoutines::roundingOverflow() {
    QFETCH(int, routine);
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(int, mode);
    QFETCH(long, error);
    // The rounded result is dropped, as only the error code matters in these rows.
    const long got = errorOf([&] {
        if (routine == 0)
            Round_Var(value, digits, mode);
        else
            Round_Cur(Currency::fromDouble(value), digits, mode);
    });
    QCOMPARE(got, error);
}

// ---- import helpers ----

void TestRoutines::chk_Null_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("result");
    // The replacement is an int 0, and mismatch would reject a double or the text "0".
    QTest::newRow("0: Null") << Null << "0" << QVariant(0);
    QTest::newRow("0: two blanks") << QVariant("  ") << "0" << QVariant(0);
    QTest::newRow("0: empty text") << QVariant("") << "0" << QVariant(0);
    // The blank is U+3000, so a check for ASCII spaces alone would miss it.
    QTest::newRow("0: full-width blank") << QVariant("　") << "0" << QVariant(0);
    // Blanks are ignored only when deciding whether the text is empty; the text itself keeps them.
    QTest::newRow("0: text kept") << QVariant(" a ") << "0" << QVariant(" a ");
    QTest::newRow("0: number kept") << QVariant(12.5) << "0" << QVariant(12.5);
    QTest::newRow("X: Null") << Null << "X" << QVariant("");
    // Kind X replaces Null alone, so blank text that kind 0 would turn into 0 passes through.
    QTest::newRow("X: two blanks stay") << QVariant("  ") << "X" << QVariant("  ");
    QTest::newRow("X: number kept") << QVariant(5) << "X" << QVariant(5);
    // The kind is case-sensitive, and an unknown one gives Empty even when there is a value.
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
    // The result is meant to stand between single quotes: the apostrophe closes the literal,
    // CHAR(39) is joined on, and a new literal opens for the rest.
    QTest::newRow("one apostrophe") << QVariant("O'Brien") << "O' + CHAR(39) + 'Brien";
    // Each apostrophe is replaced separately, which leaves an empty literal '' between the two
    // CHAR(39) calls.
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
    // True looks up a name by code, false a code by name. A miss gives the int 0 in both
    // directions, while a code that is Null or not numeric gives empty text.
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
    // With byCode false the number 2 is matched as the name "2", which belongs to code 12.
    QTest::newRow("name: number as name") << QVariant(2) << false << QVariant(12);
    QTest::newRow("name: not in table") << QVariant("Z9") << false << QVariant(0);
    QTest::newRow("name: case matters") << QVariant("b1") << false << QVariant(0);
}

void TestRoutines::get_KaiMaster() {
    QFETCH(QVariant, value);
    QFETCH(bool, byCode);
    QFETCH(QVariant, result);
    // Loaded again for each row because cleanup clears the state. Code 12 appears twice to test
    // the order of matching, and " P1" has a leading blank to test trimming of stored names.
    loadFloors({{1, "F"}, {9, "B2"}, {10, "B1"}, {11, "1"}, {12, "2"}, {12, "X"}, {110, " P1"}});
    COMPARE_VARIANT(Get_KaiMaster(value, byCode), result);
}

void TestRoutines::get_KaiMasterNeedsLoadedTable() {
    // Must come before loadFloors, while the table is still unloaded. Afterwards the same lookup
    // in an empty but loaded table is an ordinary miss and returns 0.
    QVERIFY(errorOf([] { Get_KaiMaster(1, true); }) != -1);
    loadFloors({});
    COMPARE_VARIANT(Get_KaiMaster(1, true), QVariant(0));
}

// ---- number patterns ----

void TestRoutines::format_Zero_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("result");
    QTest::newRow("padded") << QVariant(5) << 3 << "005";
    // The sign is not counted in the width, so three digits follow it.
    QTest::newRow("negative") << QVariant(-5) << 3 << "-005";
    // Rounding halves to even would give 02 here.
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
    // The pattern's length sets the width: it has eight characters and "5.00" has four, so four
    // blanks go in front.
    QTest::newRow("right-aligned") << "5" << "#,##0.00" << "    5.00";
    QTest::newRow("negative") << "-5" << "0.0" << "-5.0";
    QTest::newRow("half away from zero") << "0.125" << "0.00" << "0.13";
    // The unused second decimal is dropped, and one blank brings "2.5" up to the pattern's four
    // characters.
    QTest::newRow("optional decimals") << "2.5" << "0.##" << " 2.5";
    QTest::newRow("longer than the pattern is not cut") << "1234567.891" << "#,##0" << "1,234,568";
}

void TestRoutines::format_Right() {
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QString, result);
    QCOMPARE(Format_Right(Currency::fromString(value), pattern), result);
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc include below belongs
// with it, because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestRoutines)
#include "tst_routines.moc"
