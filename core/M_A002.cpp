#include "core/M_A002.h"
#include "core/AppState.h"
#include "platform/QrtError.h"
#include "platform/Sjis.h"
#include "platform/Variant.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QDateTime>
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

// Exact where the variant allows it: Currency as is, texts through their
// decimal digits.
Currency toCurrency(const QVariant &v) {
    if (!v.isValid())
        return {};
    if (isCurrency(v))
        return v.value<Currency>();
    switch (v.typeId()) {
    case QMetaType::QString:
        return Currency::fromString(v.toString());
    case QMetaType::Bool:
        return Currency::fromLong(v.toBool() ? -1 : 0);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return Currency::fromLong(v.toLongLong());
    default:
        break;
    }
    double d = 0;
    if (!isVNumeric(v, &d))
        throw QrtError(QrtError::TypeMismatch, QStringLiteral("「%1」は数値ではありません。").arg(v.toString()));
    return Currency::fromDouble(d);
}

struct Era {
    QChar letter;
    int startYear;
};
constexpr Era Eras[] = {{u'M', 1868}, {u'T', 1912}, {u'S', 1926}, {u'H', 1989}, {u'R', 2019}};

// The date texts the old platform read: y/m/d or y-m-d, the year in full,
// in two digits or as an era year ("H31/4/1"), optionally followed by a time.
std::optional<QDate> dateFromText(const QString &text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*([A-Za-z])?\s*(\d{1,4})\s*([/-])\s*(\d{1,2})\s*\3\s*(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(2).toInt();
    if (m.hasCaptured(1) && !m.captured(1).isEmpty()) {
        const QChar letter = m.captured(1).at(0).toUpper();
        const Era *era = nullptr;
        for (const Era &e : Eras)
            if (e.letter == letter)
                era = &e;
        if (!era || year < 1)
            return std::nullopt;
        year = era->startYear + year - 1;
    } else if (year < 100) {
        year += year < 30 ? 2000 : 1900;
    }
    if (m.hasCaptured(6) && !m.captured(6).isEmpty()) {
        const int h = m.captured(6).toInt(), mi = m.captured(7).toInt();
        const int s = m.hasCaptured(8) && !m.captured(8).isEmpty() ? m.captured(8).toInt() : 0;
        if (h > 23 || mi > 59 || s > 59)
            return std::nullopt;
    }
    const QDate d(year, m.captured(4).toInt(), m.captured(5).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// A value that is a date (not a number) in the old platform's sense.
std::optional<QDate> readDate(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().isValid() ? std::optional<QDate>(v.toDate()) : std::nullopt;
    case QMetaType::QDateTime: {
        const QDate d = v.toDateTime().date();
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    case QMetaType::QString:
        return dateFromText(v.toString());
    default:
        return std::nullopt;
    }
}

QString chgDate(const QString &text, bool withDay) {
    if (text.isEmpty())
        return {};
    QString y, m, d;
    if (text[0] >= u'0' && text[0] <= u'9') {
        if (text.size() < (withDay ? 8 : 6))
            return {};
        y = text.mid(0, 4);
        m = text.mid(4, 2);
        d = withDay ? text.mid(6, 2) : QStringLiteral("01");
    } else {
        y = text.mid(0, 3);
        m = text.mid(3, 2);
        d = withDay ? text.mid(5, 2) : QStringLiteral("01");
    }
    const auto date = dateFromText(y + u'/' + m + u'/' + d);
    if (!date)
        return {};
    return date->toString(withDay ? u"yyyyMMdd" : u"yyyyMM");
}

QString keepChars(const QString &text, bool keepPoint) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if ((c >= u'0' && c <= u'9') || (c == u'-' && i == 0) || (keepPoint && c == u'.'))
            out += c;
    }
    return out;
}

// The leading part of a text that reads as a number ("-12.5" of "-12.5.3").
QString numericPrefix(const QString &s, bool allowPoint) {
    qsizetype i = 0;
    if (i < s.size() && s[i] == u'-')
        ++i;
    bool point = false;
    bool digit = false;
    for (; i < s.size(); ++i) {
        if (s[i].isDigit()) {
            digit = true;
        } else if (allowPoint && s[i] == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    return digit ? s.left(i) : QString();
}

// A decimal number as digit strings, for the number patterns.
struct Decimal {
    bool negative = false;
    QString whole;      // no leading zeros; empty for 0
    QString fraction;   // no trailing zeros
};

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
    const bool up = d.fraction[places] >= u'5';
    QString digits = d.whole + d.fraction.left(places);
    if (up) {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits[i] == u'9')
            digits[i--] = u'0';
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
    bool group = false;
    for (qsizetype i = first + 1; first >= 0 && i < last; ++i)
        group = group || intPat[i] == u',';

    QString whole = d.whole;
    if (whole.size() < zeros)
        whole.prepend(QString(zeros - whole.size(), u'0'));
    if (group)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');

    QString out;
    if (d.negative && !(d.whole.isEmpty() && d.fraction.isEmpty()))
        out += u'-';
    out += first < 0 ? intPat : intPat.left(first);
    out += whole;
    if (first >= 0)
        out += intPat.mid(last + 1);
    if (point >= 0) {
        QString digits = d.fraction.leftJustified(places, u'0');
        int shown = places;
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
    const double s = digits >= 0 ? a * f : a / f;
    Currency r;
    switch (mode) {
    case 0:
        r = vbInt(s + 0.5);
        break;
    case 3:
        r = vbInt(s + 0.4);
        break;
    case 2:
        r = vbInt(s);
        break;
    case 1: {
        // cut to one digit below the unit first, so 2.3401 stays 2.34
        const Currency t = vbInt(s * 10) / Currency::fromLong(10);
        r = t.isWhole() ? t : (Currency::fromLong(1) + t).floor();
        break;
    }
    }
    double result = digits >= 0 ? wholeToDouble(r) / f : wholeToDouble(r) * f;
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
    case 0:
        return unscale((s + Currency::fromRaw(Currency::Scale / 2)).floor());
    case 1: {
        // a multiple of the unit stays as it is
        bool exact = s.isWhole();
        if (digits < 0) {
            const int places = k + 4;   // value a multiple of 10^k: raw a multiple of 10^(k+4)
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

QVariant Round_Dbl(double value, int digits, int mode) {
    if (mode < 0 || mode > 2)
        return {};
    const double f = pow10(std::abs(digits));
    const double s = digits >= 0 ? value * f : value / f;
    const auto unscale = [&](Currency whole) {
        return digits >= 0 ? wholeToDouble(whole) / f : wholeToDouble(whole) * f;
    };
    switch (mode) {
    case 0:
        return unscale(vbInt(s + 0.5));
    case 1: {
        const double down = unscale(vbInt(s));
        if (down == value)
            return value;
        return unscale(vbInt(1 + s));
    }
    default:
        return unscale(vbInt(s));
    }
}

QString Del_Quote(const QString &text) {
    QString out = text;
    out.remove(u'\'');
    out.remove(u'"');
    return out;
}

QString Get_Youbi(const QVariant &value) {
    static const char16_t *const Names[] = {u"日曜日", u"月曜日", u"火曜日", u"水曜日",
                                            u"木曜日", u"金曜日", u"土曜日"};
    const auto d = readDate(value);
    if (!d)
        return {};
    return QString::fromUtf16(Names[d->dayOfWeek() % 7]);
}

QString Chg_DateYMD(const QString &text) { return chgDate(text, true); }

QString Chg_DateYMD2(const QString &text) { return chgDate(text, true); }

QString Chg_DateYM(const QString &text) { return chgDate(text, false); }

QVariant Zero_Blank(const QVariant &value) {
    double n = 0;
    if (isVNumeric(value, &n) && n == 0)
        return QString();
    return value;
}

QVariant Blank_To(const QVariant &value, const QVariant &other) {
    return vText(value).isEmpty() ? other : value;
}

QVariant Num_Only(const QString &text) { return keepChars(text, false); }

QVariant Num_OnlyDec(const QString &text) { return keepChars(text, true); }

int Val_Long(QVariant &value) {
    value = Num_Only(vText(value));
    const QString prefix = numericPrefix(value.toString(), false);
    if (prefix.isEmpty())
        return 0;
    bool ok = false;
    const long long n = prefix.toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX)
        throw QrtError(QrtError::Overflow, QStringLiteral("数値「%1」が大きすぎます（桁あふれ）。扱える値は ±2,147,483,647 までです。")
                                               .arg(prefix));
    return int(n);
}

Currency Val_Cur(QVariant &value) {
    value = Num_OnlyDec(vText(value));
    const QString prefix = numericPrefix(value.toString(), true);
    if (prefix.isEmpty())
        return {};
    return Currency::fromString(prefix);
}

Currency HM_To_Min(const QVariant &hm) {
    if (isVNull(hm))
        return {};
    const Currency v = toCurrency(hm);
    const Currency a = v < Currency() ? -v : v;
    const Currency hours = a.floor();
    const Currency minutes =
        (hours * Currency::fromLong(60) + (a - hours) * Currency::fromLong(100)).floor();
    return v < Currency() ? -minutes : minutes;
}

Currency Min_To_HM(const QVariant &minutes) {
    if (isVNull(minutes))
        return {};
    const Currency v = toCurrency(minutes);
    const Currency a = v < Currency() ? -v : v;
    const Currency hours = (a / Currency::fromLong(60)).floor();
    // Mod first rounds its operand to a whole number, ties to even
    std::int64_t whole = a.raw() / Currency::Scale;
    const std::int64_t rest = a.raw() % Currency::Scale;
    if (rest > Currency::Scale / 2 || (rest == Currency::Scale / 2 && whole % 2 != 0))
        ++whole;
    const Currency hm = hours + Currency::fromLong(whole % 60) / Currency::fromLong(100);
    return v < Currency() ? -hm : hm;
}

QString Format_Zero(const QVariant &value, int digits) {
    return formatValue(value, QString(qMax(digits, 0), u'0'));
}

QString Format_Right(Currency value, const QString &pattern) {
    const QString s = formatValue(QVariant::fromValue(value), pattern);
    return s.size() < pattern.size() ? s.rightJustified(pattern.size(), u' ') : s;
}

QString PadB(const QString &text, int width) {
    const QString t = trimBlanks(text);
    const int bytes = Sjis::lenB(t);
    return bytes >= width ? t : t + QString(width - bytes, u' ');
}

QString Date_To_YMD(const QVariant &value) {
    const auto d = readDate(value);
    return d ? d->toString(u"yyyyMMdd") : QString();
}

QString YMD_To_Date(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return {};
    const QString t = vText(value);
    const QString joined =
        Sjis::midB(t, 1, 4) + u'/' + Sjis::midB(t, 5, 2) + u'/' + Sjis::midB(t, 7, 2);
    return dateFromText(joined) ? joined : QString();
}

Currency Get_YearMonth(const QVariant &from, const QVariant &to) {
    const auto a = readDate(from);
    const auto b = readDate(to);
    if (!a || !b)
        return {};
    const int m = (b->year() - a->year()) * 12 + (b->month() - a->month());
    const Currency years = (Currency::fromLong(m) / Currency::fromLong(12)).floor();
    int months = m % 12;   // the sign of m, as Mod gives it
    if (b->day() < a->day())
        --months;
    const Currency hundred = Currency::fromLong(100);
    if (months < 0)
        return years - Currency::fromLong(1) + Currency::fromLong(12 + months) / hundred;
    return years + Currency::fromLong(months) / hundred;
}

QVariant Del_ZenSpace(const QString &text) {
    QString out = text;
    out.remove(FullWidthSpace);
    return out;
}
