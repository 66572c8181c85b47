#pragma once
#include <QString>
#include <QVariant>
#include <cstdint>

// The 4-decimal fixed-point money type: a signed 64-bit count of 1/10000.
// Conversions round half to even at the fourth decimal and throw
// QrtError(Overflow) outside the range. A QVariant holding a Currency
// converts with toDouble() and toString().
class Currency {
public:
    static constexpr std::int64_t Scale = 10000;
    constexpr Currency() = default;
    static Currency fromRaw(std::int64_t raw) { Currency c; c.m_raw = raw; return c; }
    static Currency fromDouble(double v);          // throws on overflow or NaN
    static Currency fromString(const QString &s);  // decimal text; throws QrtError(TypeMismatch) when not a number
    static Currency fromLong(std::int64_t v);      // throws on overflow
    std::int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    QString toString() const;                      // shortest decimal form: "2.35", "-1200", "0"
    Currency floor() const;                        // largest whole number not greater
    Currency timesPow10(int exponent) const;       // exact for exponent >= 0; else rounded half to even; throws on overflow
    bool isWhole() const { return m_raw % Scale == 0; }

    Currency operator+(Currency o) const;          // throws on overflow
    Currency operator-(Currency o) const;
    Currency operator-() const;
    Currency operator*(Currency o) const;          // exact product rounded half to even
    Currency operator/(Currency o) const;          // quotient rounded half to even; throws on division by zero
    auto operator<=>(const Currency &) const = default;

private:
    std::int64_t m_raw = 0;
};
Q_DECLARE_METATYPE(Currency)
