/*
 * Reads loosely typed values as numbers, rounds them and prints them by number patterns.
 * isVNumeric decides what counts as a number for both Round_Var and the formatting. The rounding
 * functions scale by a power of ten, take a floor in Currency and scale back. Formatting runs
 * through formatValue, which splits a value into digit strings, and formatDecimal, which rounds
 * those digits and lays them into the pattern.
 */
#include "core/M_A002.h"
#include "platform/Variant.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

constexpr char16_t FullWidthSpace = u'\u3000';

// Int(x): to Currency first, so a floating-point error below the fourth
// decimal (234.99999999999997) is absorbed before the floor.
Currency vbInt(double x) { return Currency::fromDouble(x).floor(); }

// A whole Currency as a double without going through the 1/10000 count.
double wholeToDouble(Currency c) { return double(c.raw() / Currency::Scale); }

double pow10(int n) { return std::pow(10.0, double(n)); }

// Commas may stand anywhere after the first digit of the whole part and are simply dropped:
// "1,234.5" gives 1234.5 and "1,2" gives 12, while ",5" is refused. A text that matches but
// exceeds the range of a double, such as "1e999", is refused too.
std::optional<double> numberFromText(const QString &text) {
    static const QRegularExpression re(
        QStringLiteral(R"(^[+-]?(?:\d[\d,]*(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$)"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    QString plain = t;
    plain.remove(u',');
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool isCurrency(const QVariant &v) { return v.metaType() == QMetaType::fromType<Currency>(); }

// A decimal number as digit strings, for the number patterns.
struct Decimal {
    bool negative = false;
    QString whole;      // no leading zeros; empty for 0
    QString fraction;   // no trailing zeros
};

// Brings equal values to one form, which the zero test for the sign in formatDecimal relies on: 0
// is two empty strings, however many zeros came in.
Decimal normalized(Decimal d) {
    while (!d.whole.isEmpty() && d.whole[0] == u'0')
        d.whole.remove(0, 1);
    while (!d.fraction.isEmpty() && d.fraction.endsWith(u'0'))
        d.fraction.chop(1);
    return d;
}

Decimal decimalFromText(const QString &plain) {
    Decimal d;
    QString t = plain;
    if (t.startsWith(u'-')) {
        d.negative = true;
        t.remove(0, 1);
    }
    const qsizetype point = t.indexOf(u'.');
    d.whole = point < 0 ? t : t.left(point);
    d.fraction = point < 0 ? QString() : t.mid(point + 1);
    return normalized(d);
}

// Fifteen significant digits, as the old platform formatted a Double.
Decimal decimalFromDouble(double v) {
    // The exponent form always has one digit before the point, so the exponent plus one is the
    // count of whole digits. 234.5 gives "234500000000000" and 3, hence "234" and "5"; 0.05 gives
    // -1, so one zero goes before the digits and the fraction is "05".
    Decimal d;
    d.negative = v < 0;
    const QString e = QString::number(std::fabs(v), 'e', 14);   // d.ddddddddddddddde±x
    const qsizetype ePos = e.indexOf(u'e');
    const QString digits = e.left(1) + e.mid(2, ePos - 2);
    const int wholeDigits = e.mid(ePos + 1).toInt() + 1;
    if (wholeDigits <= 0) {
        d.fraction = QString(-wholeDigits, u'0') + digits;
    } else if (wholeDigits >= digits.size()) {
        d.whole = digits + QString(wholeDigits - digits.size(), u'0');
    } else {
        d.whole = digits.left(wholeDigits);
        d.fraction = digits.mid(wholeDigits);
    }
    return normalized(d);
}

// Rounds to `places` decimals, halves away from zero.
Decimal roundedAway(Decimal d, int places) {
    if (d.fraction.size() <= places)
        return d;
    // The first dropped digit alone decides, since the digits are already decimal. Whole and
    // fraction are then joined so that a carry can cross the point: 9.96 to one place becomes
    // "99", rounds to "100" and splits into "10" and "0".
    const bool up = d.fraction[places] >= u'5';
    QString digits = d.whole + d.fraction.left(places);
    if (up) {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits[i] == u'9')
            digits[i--] = u'0';
        // Every digit was a 9, or there was none at all, as with 0.5 rounded to no places; the
        // carry becomes a new leading 1.
        if (i < 0)
            digits.prepend(u'1');
        else
            digits[i] = QChar(digits[i].unicode() + 1);
    }
    const qsizetype wholeLen = digits.size() - places;
    d.whole = digits.left(wholeLen);
    d.fraction = digits.mid(wholeLen);
    return normalized(d);
}

bool isPlace(QChar c) { return c == u'0' || c == u'#'; }

// Example: 1234.5 with "#,##0.0#" has two fraction places, one of them required. The whole part is
// grouped to "1,234", the fraction "50" loses its optional last zero, and the result is "1,234.5".
QString formatDecimal(Decimal d, const QString &pattern) {
    const qsizetype point = pattern.indexOf(u'.');
    const QString intPat = point < 0 ? pattern : pattern.left(point);
    const QString fracPat = point < 0 ? QString() : pattern.mid(point + 1);

    int places = 0;
    int required = 0;   // fraction places up to the last "0"
    for (QChar c : fracPat) {
        if (isPlace(c)) {
            ++places;
            if (c == u'0')
                required = places;
        }
    }
    // Rounding comes before the whole part is laid out, because a carry can lengthen it, and
    // before the sign is chosen.
    d = roundedAway(d, places);

    qsizetype first = -1, last = -1;
    int zeros = 0;
    for (qsizetype i = 0; i < intPat.size(); ++i) {
        if (isPlace(intPat[i])) {
            if (first < 0)
                first = i;
            last = i;
            if (intPat[i] == u'0')
                ++zeros;
        }
    }
    // A comma groups only when it stands between the first and last digit places; elsewhere it is
    // printed as a literal.
    bool group = false;
    for (qsizetype i = first + 1; first >= 0 && i < last; ++i)
        group = group || intPat[i] == u',';

    QString whole = d.whole;
    // Padding comes before grouping, so that the added zeros are grouped too: 5 with "0,000" gives
    // "0,005".
    if (whole.size() < zeros)
        whole.prepend(QString(zeros - whole.size(), u'0'));
    if (group)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');

    QString out;
    // Tests the rounded digits, so -0.004 with "0.00" prints "0.00" without a sign.
    if (d.negative && !(d.whole.isEmpty() && d.fraction.isEmpty()))
        out += u'-';
    // Without a digit place before the point, the literals come first and the whole digits follow:
    // 12.5 with ".00" gives "12.50", and 0.5 gives ".50".
    out += first < 0 ? intPat : intPat.left(first);
    out += whole;
    if (first >= 0)
        out += intPat.mid(last + 1);
    if (point >= 0) {
        QString digits = d.fraction.leftJustified(places, u'0');
        int shown = places;
        // Only places after the last "0" of the pattern may be dropped, and only from the right.
        // The point itself stays even when no digit follows it.
        while (shown > required && digits[shown - 1] == u'0')
            --shown;
        out += u'.';
        int k = 0;
        for (QChar c : fracPat) {
            if (isPlace(c)) {
                if (k < shown)
                    out += digits[k];
                ++k;
            } else {
                out += c;
            }
        }
    }
    return out;
}

QString formatValue(const QVariant &value, const QString &pattern) {
    if (!value.isValid() || value.isNull())
        return {};
    Decimal d;
    double number = 0;
    // Currency is tested first and goes through its own text, so its digits are not limited to the
    // fifteen kept for a double.
    if (isCurrency(value)) {
        d = decimalFromText(value.value<Currency>().toString());
    } else if (isVNumeric(value, &number)) {
        d = decimalFromDouble(number);
    } else {
        return vText(value);
    }
    return formatDecimal(d, pattern);
}

} // namespace

// An invalid variant skips the type tests and leaves n at 0, which is how Empty becomes 0. On
// false, `number` is left untouched.
bool isVNumeric(const QVariant &value, double *number) {
    double n = 0;
    if (value.isValid()) {
        if (value.isNull())
            return false;
        if (isCurrency(value)) {
            n = value.value<Currency>().toDouble();
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
                n = value.toBool() ? -1 : 0;
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Double:
            case QMetaType::Float:
                n = value.toDouble();
                break;
            case QMetaType::QString: {
                const auto parsed = numberFromText(value.toString());
                if (!parsed)
                    return false;
                n = *parsed;
                break;
            }
            default:
                return false;
            }
        }
    }
    if (number)
        *number = n;
    return true;
}

// The second loop stops at `from`, so a text of blanks alone gives "". Tabs and line breaks are
// kept.
QString trimBlanks(const QString &text) {
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == FullWidthSpace))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == FullWidthSpace))
        --to;
    return text.mid(from, to - from);
}

QVariant Round_Var(const QVariant &value, int digits, int mode) {
    double v = 0;
    if (!isVNumeric(value, &v))
        return value;
    if (mode < 0 || mode > 3)
        return {};
    const double a = std::fabs(v);
    const double f = pow10(std::abs(digits));
    // Negative digits round left of the point: with -2 the value is divided by 100, and 1234.5
    // becomes 12.345.
    const double s = digits >= 0 ? a * f : a / f;
    Currency r;
    switch (mode) {
    case 0:
        r = vbInt(s + 0.5);
        break;
    case 3:
        // Adding 0.4 lifts a value to the next whole only from six tenths: 2.5 gives 2.9 and then
        // 2, 2.6 gives 3.
        r = vbInt(s + 0.4);
        break;
    case 2:
        r = vbInt(s);
        break;
    case 1: {
        // cut to one digit below the unit first, so 2.3401 stays 2.34
        const Currency t = vbInt(s * 10) / Currency::fromLong(10);
        // 2.341 to two digits scales to 234.1, which is not whole, so the floor of 235.1 gives 235
        // and the result is 2.35.
        r = t.isWhole() ? t : (Currency::fromLong(1) + t).floor();
        break;
    }
    }
    double result = digits >= 0 ? wholeToDouble(r) / f : wholeToDouble(r) * f;
    // The zero test avoids a negative zero.
    if (v < 0 && result != 0)
        result = -result;
    return result;
}

QVariant Round_Cur(Currency value, int digits, int mode) {
    if (mode < 0 || mode > 2)
        return {};
    const int k = std::abs(digits);
    // value × f (or ÷ f) as Currency; exact when multiplying
    const Currency s = value.timesPow10(digits);
    const auto unscale = [&](Currency whole) {
        return digits >= 0 ? wholeToDouble(whole) / pow10(k) : wholeToDouble(whole) * pow10(k);
    };
    switch (mode) {
    // The half is added to the signed value, so with digits 0 both 2.5 and -2.5 move upwards, to 3
    // and -2.
    case 0:
        return unscale((s + Currency::fromRaw(Currency::Scale / 2)).floor());
    case 1: {
        // a multiple of the unit stays as it is
        bool exact = s.isWhole();
        // The division may have lost decimals, so the test uses the unscaled value. 100.0001 with
        // digits -2 scales to 1.0000 and would look whole; its raw 1000001 modulo 10^6 is 1, so it
        // rounds up to 200.
        if (digits < 0) {
            const int places = k + 4;   // value a multiple of 10^k: raw a multiple of 10^(k+4)
            // 10^18 is the largest power of ten a 64-bit integer holds. Beyond it no nonzero raw
            // value can be a multiple, so zero alone is exact.
            if (places > 18) {
                exact = value.raw() == 0;
            } else {
                std::int64_t p = 1;
                for (int i = 0; i < places; ++i)
                    p *= 10;
                exact = value.raw() % p == 0;
            }
        }
        if (exact)
            return value.toDouble();
        return unscale((Currency::fromLong(1) + s).floor());
    }
    default:
        return unscale(s.floor());
    }
}

// The pattern is a row of zeros: 5 with three digits gives "005", while a longer number keeps all
// its whole digits. With digits 0 or less the pattern is empty and 0 prints as "".
QString Format_Zero(const QVariant &value, int digits) {
    return formatValue(value, QString(qMax(digits, 0), u'0'));
}

QString Format_Right(Currency value, const QString &pattern) {
    const QString s = formatValue(QVariant::fromValue(value), pattern);
    return s.size() < pattern.size() ? s.rightJustified(pattern.size(), u' ') : s;
}

QString plainNumber(double value) {
    // Infinity and NaN have no digits for decimalFromDouble to split.
    if (!std::isfinite(value))
        return {};
    QString s = formatValue(value, QStringLiteral("0.##########"));
    // The pattern leaves its point behind on a whole number: 12 comes back as "12.".
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}
