/*
 * Holds decimal amounts as a 64-bit count of ten-thousandths and does the conversions and
 * arithmetic on it exactly. Intermediate values are 128 bits wide, rounding sends ties to the even
 * neighbour, and results pass through checked before they are stored, so a value out of range
 * throws instead of wrapping around.
 */
#include "platform/Currency.h"
#include "platform/QrtError.h"

#include <QMetaType>

#include <climits>
#include <cmath>

namespace {

using i128 = __int128;

constexpr long DivisionByZero = 11;   // the old runtime's number for it

// The range the fixed-point type holds, as users read it.
QString range() { return QStringLiteral("±922,337,203,685,477.5807"); }

[[noreturn]] void overflow(const QString &value = QString()) {
    const QString what = value.isEmpty() ? QStringLiteral("計算結果") : QStringLiteral("数値「%1」").arg(value);
    throw QrtError(QrtError::Overflow, QStringLiteral("%1が大きすぎます（桁あふれ）。扱える値は %2 までです。")
                                           .arg(what, range()));
}

std::int64_t checked(i128 v) {
    if (v > INT64_MAX || v < INT64_MIN)
        overflow();
    return std::int64_t(v);
}

// n / d rounded to the nearest integer, ties to the even one.
i128 divRoundHalfEven(i128 n, i128 d) {
    // With the sign moved to the numerator, n alone tells which way to correct the quotient.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    i128 q = n / d;
    const i128 r = n % d;
    const i128 twice = 2 * (r < 0 ? -r : r);
    // Division cuts toward zero, so the correction moves away from it: 25/10 stays 2, 35/10
    // becomes 4 and -35/10 becomes -4.
    if (twice > d || (twice == d && q % 2 != 0))
        q += n < 0 ? -1 : 1;
    return q;
}

// Lets QVariant::toDouble() and toString() read a Currency held in a variant.
[[maybe_unused]] const bool convertersRegistered = [] {
    QMetaType::registerConverter<Currency, double>(&Currency::toDouble);
    QMetaType::registerConverter<Currency, QString>(&Currency::toString);
    return true;
}();

} // namespace

Currency Currency::fromDouble(double v) {
    // Infinity and NaN have no count to hold and are reported as overflow.
    if (!std::isfinite(v))
        overflow(QString::number(v));
    if (v == 0)
        return {};
    // |v| = m * 2^e exactly, m a 53-bit integer: the product with 10000 and
    // the rounding below are exact, so the decimal tie rule sees the true value
    // (234.49999999999997 rounds to 234.5000, not to the double nearest it).
    int e = 0;
    const double f = std::frexp(std::fabs(v), &e);
    const auto m = std::int64_t(std::ldexp(f, 53));
    e -= 53;
    if (e >= 0)   // |v| >= 2^52, far beyond the range
        overflow(QString::number(v, 'g', 17));
    const i128 n = i128(m) * Scale;
    const int k = -e;
    i128 raw = 0;
    // n is below 2^67, so a shift of 120 or more could only give 0; the limit also keeps the
    // shifts within the width of i128.
    if (k < 120) {
        i128 q = n >> k;
        const i128 rem = n - (q << k);
        const i128 half = i128(1) << (k - 1);
        // 0.03125 is exactly 312.5 units and stays at the even 312, while 0.09375 is 937.5 and
        // goes up to 938.
        if (rem > half || (rem == half && (q & 1)))
            ++q;
        raw = q;
    }
    return fromRaw(checked(v < 0 ? -raw : raw));
}

Currency Currency::fromString(const QString &s) {
    const QString t = s.trimmed();
    auto mismatch = [&s]() -> Currency {
        throw QrtError(QrtError::TypeMismatch, QStringLiteral("「%1」は数値ではありません。").arg(s));
    };
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';

    QString digits;   // mantissa digits without the point
    int fractionDigits = 0;
    bool seenPoint = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            digits += c;
            // Counts the decimals so that the point can be left out of digits: "12.34" becomes
            // 1234 with 2 of them.
            if (seenPoint)
                ++fractionDigits;
        } else if (c == u',' && !seenPoint && !digits.isEmpty()) {
            // Commas are accepted after the first digit and before the point, but their spacing is
            // not checked: "1,2,34" reads as 1234.
            continue;   // thousands separator
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (digits.isEmpty())
        return mismatch();

    int exponent = 0;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            expNegative = t[i++] == u'-';
        const qsizetype expStart = i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
            // The cap keeps a long exponent from overflowing the int; the remaining digits are
            // still consumed, so that the check for trailing text works.
            if (exponent < 100000)
                exponent = exponent * 10 + (t[i].unicode() - u'0');
            ++i;
        }
        if (i == expStart)
            return mismatch();
        if (expNegative)
            exponent = -exponent;
    }
    if (i != t.size())
        return mismatch();

    // value = digits * 10^(shift - 4), so raw = digits * 10^shift
    while (digits.size() > 1 && digits[0] == u'0')
        digits.remove(0, 1);
    // Zero leaves before the size checks, so "0e99999" is 0 and not an overflow. With leading
    // zeros gone, the digit count below shows the true magnitude.
    if (digits == u"0")
        return {};
    // "12.34" has shift 0 - 2 + 4 = 2, so 1234 becomes the count 123400.
    const int shift = exponent - fractionDigits + 4;
    i128 raw = 0;
    if (shift >= 0) {
        // The largest count has 19 digits. Longer ones are refused before the loops, which keeps
        // i128 from overflowing; checked settles the 19-digit cases.
        if (digits.size() + shift > 19)
            overflow(t);
        for (QChar c : digits)
            raw = raw * 10 + (c.unicode() - u'0');
        for (int k = 0; k < shift; ++k)
            raw *= 10;
    } else {
        // "1.23456" has six digits and shift -1, so five are kept: 12345, and the dropped 6 raises
        // it to 12346.
        const qsizetype keep = digits.size() + shift;   // digits before the rounding point
        if (keep > 19)
            overflow(t);
        for (qsizetype k = 0; k < keep; ++k)
            raw = raw * 10 + (digits[k].unicode() - u'0');
        // compare the dropped part with one half
        int cmp = -1;
        // With keep at 0 the first digit itself is the one dropped: "0.00005" is a tie and rounds
        // to the even 0. A negative keep lies below a tenth of a unit, so cmp stays -1 and the
        // result is 0.
        if (keep >= 0) {
            const int first = digits[keep].unicode() - u'0';
            bool restNonZero = false;
            for (qsizetype k = keep + 1; k < digits.size(); ++k)
                restNonZero = restNonZero || digits[k] != u'0';
            cmp = first > 5 ? 1 : first < 5 ? -1 : (restNonZero ? 1 : 0);
        }
        if (cmp > 0 || (cmp == 0 && (raw & 1)))
            ++raw;
    }
    return fromRaw(checked(negative ? -raw : raw));
}

Currency Currency::fromLong(std::int64_t v) { return fromRaw(checked(i128(v) * Scale)); }

QString Currency::toString() const {
    const bool negative = m_raw < 0;
    // Negating in unsigned arithmetic also works for the lowest count, whose magnitude does not
    // fit the signed type.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(m_raw) : static_cast<unsigned long long>(m_raw);
    QString s = QString::number(magnitude / Scale);
    unsigned long long fraction = magnitude % Scale;
    if (fraction != 0) {
        // Padding to four places keeps the inner zeros: a fraction of 500 becomes "0500" and then
        // "05", so 10500 reads "1.05".
        QString f = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (f.endsWith(u'0'))
            f.chop(1);
        s += u'.' + f;
    }
    return negative ? u'-' + s : s;
}

Currency Currency::floor() const {
    i128 q = m_raw / Scale;
    // Division cuts toward zero, so a negative value with a fraction needs one more step down:
    // -1.5 gives -2. Near the lower limit that step can leave the range and throws.
    if (m_raw % Scale < 0)
        --q;
    return fromRaw(checked(q * Scale));
}

Currency Currency::operator+(Currency o) const { return fromRaw(checked(i128(m_raw) + o.m_raw)); }

Currency Currency::operator-(Currency o) const { return fromRaw(checked(i128(m_raw) - o.m_raw)); }

// Widened first, because the lowest count has no positive counterpart; negating it throws.
Currency Currency::operator-() const { return fromRaw(checked(-i128(m_raw))); }

Currency Currency::operator*(Currency o) const {
    // The product of two counts carries the scale twice, so one is divided out: 1.5 * 0.0001 is
    // 15000 * 1 / 10000 = 1.5 units, which rounds to 2.
    return fromRaw(checked(divRoundHalfEven(i128(m_raw) * o.m_raw, Scale)));
}

Currency Currency::operator/(Currency o) const {
    if (o.m_raw == 0)
        throw QrtError(DivisionByZero, QStringLiteral("0 で割ることはできません。"));
    // The dividend is scaled up first because the scales would otherwise cancel: 1 / 3 is
    // 100000000 / 30000, giving 3333 units or 0.3333.
    return fromRaw(checked(divRoundHalfEven(i128(m_raw) * Scale, o.m_raw)));
}

Currency Currency::timesPow10(int exponent) const {
    if (m_raw == 0)
        return {};
    if (exponent >= 0) {
        if (exponent > 18)   // a nonzero count times 10^19 leaves the range
            overflow();
        i128 p = 1;
        for (int k = 0; k < exponent; ++k)
            p *= 10;
        return fromRaw(checked(i128(m_raw) * p));
    }
    // At -19 a large count can still reach half of 10^19 and round to one unit, so that exponent
    // has to go through the division.
    if (exponent < -19)   // |raw| < 10^19 / 2: rounds to 0
        return {};
    i128 p = 1;
    for (int k = 0; k < -exponent; ++k)
        p *= 10;
    return fromRaw(checked(divRoundHalfEven(m_raw, p)));
}
