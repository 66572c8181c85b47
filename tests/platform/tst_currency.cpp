/*
 * Checks fixed-point money arithmetic that holds an amount as a 64-bit count of ten-thousandths,
 * so 2.345 is raw 23450. Tables of cases feed in doubles, texts or raw counts, and the results are
 * compared as raw counts, texts or error numbers. Two rules run through the cases: a result
 * between two steps goes to the nearest one, ties to the even one, and a result outside the qint64
 * range raises an error instead of wrapping. The tests share no state, so one can run alone or in
 * a different order.
 */
#include "TestSupport.h"
#include "platform/Currency.h"
#include "platform/QrtError.h"

#include <QtTest>
#include <climits>
#include <cmath>
#include <limits>

namespace {
Currency cur(const char *text) { return Currency::fromString(QString::fromLatin1(text)); }
}

// Qt Test runs the private slots in declaration order. A slot ending in _data is not a test
// itself: it fills the table for the slot it is named after, which then runs once per row.
class TestCurrency : public QObject {
    Q_OBJECT

private slots:
    void fromDouble_data();
    void fromDouble();
    void fromDoubleOverflow_data();
    void fromDoubleOverflow();
    void fromString_data();
    void fromString();
    void fromStringRejects_data();
    void fromStringRejects();
    void fromLong();
    void toString_data();
    void toString();
    void floor_data();
    void floor();
    void multiply_data();
    void multiply();
    void divide_data();
    void divide();
    void addSubtractOverflow();
    void timesPow10_data();
    void timesPow10();
    void variantConversion();
};

// QFETCH finds a column by its name and type, so both must agree with the addColumn calls here.
void TestCurrency::fromDouble_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("raw");
    // The product is really 234.49999999999997, or 2344999.9999999997 steps; cutting off the
    // fraction would give 2344999, so rounding is required.
    QTest::newRow("2.345*100") << 2.345 * 100 << qint64(2345000);
    QTest::newRow("234.49999999999997") << 234.49999999999997 << qint64(2345000);
    QTest::newRow("0.125*100") << 0.125 * 100 << qint64(125000);
    QTest::newRow("negative") << -2.345 * 100 << qint64(-2345000);
    QTest::newRow("negative small") << -0.00004 << qint64(0);
    // 1/32 is exact in binary and gives 312.5 steps, a true tie that goes to the even 312; 3/32
    // gives 937.5 and goes to 938.
    QTest::newRow("tie to even down: 1/32") << 0.03125 << qint64(312);
    QTest::newRow("tie to even up: 3/32") << 0.09375 << qint64(938);
    QTest::newRow("negative tie: -1/32") << -0.03125 << qint64(-312);
    // The nearest double to 0.00005 is slightly larger than it, so the value is just over half a
    // step and becomes 1, not the even 0. The decision has to rest on the double's exact value,
    // since scaling by 10000 in double arithmetic can round it onto the tie.
    QTest::newRow("0.00005 lies above the tie") << 0.00005 << qint64(1);
    QTest::newRow("0.00015 lies below the tie") << 0.00015 << qint64(1);
    QTest::newRow("1.00005 lies above the tie") << 1.00005 << qint64(10001);
    // Doubles of this size are 1024 apart and the expected raw count is not one of them, so a
    // plain double multiplication by 10000 would miss it.
    QTest::newRow("largest whole") << 922337203685477.0 << qint64(9223372036854770000LL);
    QTest::newRow("tiny") << 1e-300 << qint64(0);
    QTest::newRow("zero") << 0.0 << qint64(0);
}

void TestCurrency::fromDouble() {
    QFETCH(double, value);
    QFETCH(qint64, raw);
    QCOMPARE(Currency::fromDouble(value).raw(), raw);
}

void TestCurrency::fromDoubleOverflow_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("1e15") << 1e15;
    QTest::newRow("-1e15") << -1e15;
    // The nearest double is 922337203685477.75, or raw 9223372036854777500, which is above
    // INT64_MAX (9223372036854775807).
    QTest::newRow("just above the maximum") << 922337203685477.7;
    QTest::newRow("1e300") << 1e300;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
}

void TestCurrency::fromDoubleOverflow() {
    QFETCH(double, value);
    QCOMPARE(errorOf([&] { Currency::fromDouble(value); }), long(QrtError::Overflow));
}

void TestCurrency::fromString_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("plain") << "2.345" << qint64(23450);
    QTest::newRow("blanks and sign") << " -12.5 " << qint64(-125000);
    QTest::newRow("thousands") << "1,234.5" << qint64(12345000);
    QTest::newRow("exponent") << "1e3" << qint64(10000000);
    QTest::newRow("negative exponent") << "25E-5" << qint64(2);
    QTest::newRow("tie down to even") << "0.00025" << qint64(2);
    // Text is read as exact decimal, so this is a true tie at 1.5 steps and goes to 2. The double
    // 0.00015 in fromDouble_data lies below the tie and gives 1.
    QTest::newRow("tie up to even") << "0.00015" << qint64(2);
    QTest::newRow("above the tie") << "0.000250001" << qint64(3);
    QTest::newRow("negative tie") << "-0.00005" << qint64(0);
    QTest::newRow("point first") << ".5" << qint64(5000);
    QTest::newRow("maximum") << "922337203685477.5807" << qint64(INT64_MAX);
    // The negative side reaches one step further than the positive: the same digits without the
    // sign are rejected as overflow in fromStringRejects_data.
    QTest::newRow("minimum") << "-922337203685477.5808" << qint64(INT64_MIN);
    QTest::newRow("leading zeros") << "000012" << qint64(120000);
    QTest::newRow("zero") << "0.0000" << qint64(0);
}

void TestCurrency::fromString() {
    QFETCH(QString, text);
    QFETCH(qint64, raw);
    QCOMPARE(Currency::fromString(text).raw(), raw);
}

// Malformed text and well-formed text that is out of range must stay distinct errors.
void TestCurrency::fromStringRejects_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<long>("error");
    QTest::newRow("letters") << "abc" << long(QrtError::TypeMismatch);
    QTest::newRow("empty") << "" << long(QrtError::TypeMismatch);
    QTest::newRow("two points") << "1.2.3" << long(QrtError::TypeMismatch);
    QTest::newRow("sign only") << "-" << long(QrtError::TypeMismatch);
    QTest::newRow("bare exponent") << "1e" << long(QrtError::TypeMismatch);
    QTest::newRow("above the maximum") << "922337203685477.5808" << long(QrtError::Overflow);
    QTest::newRow("huge exponent") << "1e30" << long(QrtError::Overflow);
}

void TestCurrency::fromStringRejects() {
    QFETCH(QString, text);
    QFETCH(long, error);
    QCOMPARE(errorOf([&] { Currency::fromString(text); }), error);
}

void TestCurrency::fromLong() {
    QCOMPARE(Currency::fromLong(-7).raw(), qint64(-70000));
    QCOMPARE(Currency::fromLong(922337203685477LL).raw(), qint64(9223372036854770000LL));
    // 922337203685477 is the largest whole amount that fits; one more needs raw
    // 9223372036854780000, past INT64_MAX.
    QCOMPARE(errorOf([] { Currency::fromLong(922337203685478LL); }), long(QrtError::Overflow));
}

void TestCurrency::toString_data() {
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("two decimals") << qint64(23500) << "2.35";
    QTest::newRow("negative whole") << qint64(-12000000) << "-1200";
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("smallest step") << qint64(1) << "0.0001";
    // The whole part of -5 / 10000 is 0 and carries no sign, so the minus has to come from the
    // full raw value.
    QTest::newRow("negative fraction") << qint64(-5) << "-0.0005";
    // INT64_MIN has no positive counterpart in qint64, so its digits cannot be had by simply
    // negating it.
    QTest::newRow("minimum") << qint64(INT64_MIN) << "-922337203685477.5808";
}

void TestCurrency::toString() {
    QFETCH(qint64, raw);
    QFETCH(QString, text);
    QCOMPARE(Currency::fromRaw(raw).toString(), text);
}

void TestCurrency::floor_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("floor");
    QTest::newRow("positive") << "2.9999" << "2";
    // Floor goes towards minus infinity; integer division would cut -2.1 to -2.
    QTest::newRow("negative") << "-2.1" << "-3";
    QTest::newRow("negative whole") << "-2" << "-2";
    QTest::newRow("small negative") << "-0.0001" << "-1";
}

void TestCurrency::floor() {
    QFETCH(QString, value);
    QFETCH(QString, floor);
    QCOMPARE(Currency::fromString(value).floor().toString(), floor);
    QVERIFY(Currency::fromString(value).floor().isWhole());
}

void TestCurrency::multiply_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("product");   // empty: overflow
    QTest::newRow("simple") << "1.5" << "1.5" << "2.25";
    // Raw 1 times raw 5000 is 5000, and dividing out the extra scale of 10000 leaves 0.5, a tie
    // that goes to 0. The next row leaves 1.5 and goes to 2.
    QTest::newRow("tie to even down") << "0.0001" << "0.5" << "0";
    QTest::newRow("tie to even up") << "0.0003" << "0.5" << "0.0002";
    QTest::newRow("negative") << "-2.5" << "4" << "-10";
    // The raw factors 922337203685477 and 100000000 multiply to about 9.2e22, far past 64 bits,
    // yet the result fits once divided by 10000. Overflow must be judged after scaling back.
    QTest::newRow("needs 128 bits inside") << "92233720368.5477" << "10000" << "922337203685477";
    QTest::newRow("overflow") << "10000000000" << "100000" << "";
}

void TestCurrency::multiply() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, product);
    const Currency x = Currency::fromString(a), y = Currency::fromString(b);
    if (product.isEmpty())
        QCOMPARE(errorOf([&] { x *y; }), long(QrtError::Overflow));
    else
        QCOMPARE((x * y).toString(), product);
}

void TestCurrency::divide_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("quotient");   // empty: error
    QTest::newRow("third") << "1" << "3" << "0.3333";
    QTest::newRow("two thirds") << "2" << "3" << "0.6667";
    QTest::newRow("negative two thirds") << "-2" << "3" << "-0.6667";
    // The dividend is scaled up before dividing: 1 * 10000 / 20000 is 0.5 and goes to 0, while raw
    // 3 gives 1.5 and goes to 2.
    QTest::newRow("tie to even down") << "0.0001" << "2" << "0";
    QTest::newRow("tie to even up") << "0.0003" << "2" << "0.0002";
    // Scaling raw 9e18 by 10000 gives 9e22, so the intermediate value needs more than 64 bits
    // although the quotient fits.
    QTest::newRow("large dividend") << "900000000000000" << "9" << "100000000000000";
    QTest::newRow("overflow") << "900000000000000" << "0.5" << "";
}

void TestCurrency::divide() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, quotient);
    const Currency x = Currency::fromString(a), y = Currency::fromString(b);
    if (quotient.isEmpty())
        QCOMPARE(errorOf([&] { x / y; }), long(QrtError::Overflow));
    else
        QCOMPARE((x / y).toString(), quotient);
    // Checked for each row, including the overflow one: a default Currency as divisor must raise
    // error 11 whatever the dividend.
    QCOMPARE(errorOf([&] { x / Currency(); }), 11L);
}

void TestCurrency::addSubtractOverflow() {
    const Currency max = Currency::fromRaw(INT64_MAX), min = Currency::fromRaw(INT64_MIN);
    const Currency step = Currency::fromRaw(1);
    QCOMPARE(errorOf([&] { max + step; }), long(QrtError::Overflow));
    QCOMPARE(errorOf([&] { min - step; }), long(QrtError::Overflow));
    QCOMPARE(errorOf([&] { -min; }), long(QrtError::Overflow));
    // The minimum has a fraction, .5808, so its floor is -922337203685478, which lies below the
    // range.
    QCOMPARE(errorOf([&] { min.floor(); }), long(QrtError::Overflow));
    QCOMPARE((max - step).raw(), INT64_MAX - 1);
    QCOMPARE((-max).raw(), -INT64_MAX);
}

void TestCurrency::timesPow10_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("result");   // empty: overflow
    QTest::newRow("up two") << "2.345" << 2 << "234.5";
    QTest::newRow("down two") << "1234" << -2 << "12.34";
    QTest::newRow("down, tie to even") << "0.0005" << -1 << "0";
    QTest::newRow("down, tie to even up") << "0.0015" << -1 << "0.0002";
    // Raw 9223372036854770000 divided by 10^19 is about 0.92 and rounds up to one step. The
    // divisor itself is larger than INT64_MAX.
    QTest::newRow("far down") << "922337203685477" << -19 << "0.0001";
    QTest::newRow("beyond all digits") << "922337203685477" << -25 << "0";
    QTest::newRow("far up") << "0.0001" << 15 << "100000000000";
    // 10^40 does not fit even in 128 bits, but zero times any power is zero and must not be
    // reported as overflow.
    QTest::newRow("zero far up") << "0" << 40 << "0";
    QTest::newRow("overflow") << "1" << 15 << "";
}

void TestCurrency::timesPow10() {
    QFETCH(QString, value);
    QFETCH(int, exponent);
    QFETCH(QString, result);
    const Currency v = Currency::fromString(value);
    if (result.isEmpty())
        QCOMPARE(errorOf([&] { v.timesPow10(exponent); }), long(QrtError::Overflow));
    else
        QCOMPARE(v.timesPow10(exponent).toString(), result);
}

void TestCurrency::variantConversion() {
    const QVariant v = QVariant::fromValue(cur("-2.5"));
    QCOMPARE(v.toDouble(), -2.5);
    QCOMPARE(v.toString(), QString("-2.5"));
}

// The guiless main creates a QCoreApplication, so the test needs no display. The moc include below
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCurrency)
#include "tst_currency.moc"
