/*
 * Gives callers byte-wise text functions by passing the work to Sjis, and adds the handling of
 * Null, Empty and bad arguments around it. The variants with QVariant parameters read their text
 * through vText.
 */
#include "core/M_A001.h"
#include "platform/QrtError.h"
#include "platform/Sjis.h"
#include "platform/Variant.h"

namespace {
constexpr int FromUnicode = 128;
constexpr int ToUnicode = 64;
constexpr long InvalidCall = 5;   // the old runtime's "invalid procedure call"
}

// The guard is needed because Sjis::midB is given -1 for "to the end" by the two-argument
// MidB_AnsiV; a negative length passed on would return text instead of nothing.
QString MidB_Ansi(const QString &text, int start, int length) {
    if (length <= 0)
        return {};
    return Sjis::midB(text, start, length);
}

QVariant LeftB_Cut(const QVariant &text, int bytes) {
    if (isVNull(text))
        return text;
    const QString s = vText(text);
    // A text that fits returns as the original variant, so a number stays a number; only a cut one
    // becomes a string.
    if (Sjis::lenB(s) <= bytes)
        return text;
    return Sjis::cutB(s, bytes);
}

QString LeftB_Ansi(const QString &text, int bytes) { return Sjis::leftB(text, bytes); }

QString RightB_Ansi(const QString &text, int bytes) { return Sjis::rightB(text, bytes); }

QString MidB_AnsiV(const QString &text, int start) { return Sjis::midB(text, start, -1); }

QString MidB_AnsiV(const QString &text, int start, int length) { return MidB_Ansi(text, start, length); }

int LenB_Ansi(const QString &text) { return Sjis::lenB(text); }

int LenB_AnsiV(const QVariant &value) { return Sjis::lenB(vText(value)); }

// The conversion code is checked before the value, so a bad code throws even when the value is
// Null.
QVariant Conv_Str(const QVariant &value, const QVariant &conversion) {
    bool ok = false;
    const int code = conversion.toInt(&ok);
    if (!ok)
        throw QrtError(QrtError::TypeMismatch, QStringLiteral("文字コードの変換の指定が数値ではありません。"));
    if (code != FromUnicode && code != ToUnicode)
        throw QrtError(InvalidCall, QStringLiteral("文字コードの変換 %1 はできません。").arg(code));
    if (isVNull(value))
        return value;
    if (code == FromUnicode)
        return Sjis::encode(vText(value));
    if (isVEmpty(value))
        return QString();
    if (value.metaType() != QMetaType::fromType<QByteArray>())
        throw QrtError(QrtError::TypeMismatch, QStringLiteral("Shift-JIS に変換された値ではありません。"));
    return Sjis::decode(value.toByteArray());
}
