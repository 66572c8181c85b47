/*
 * Prepares single values for import and sheets: it replaces missing ones, escapes quotes and
 * translates floors between code and name. The floor lookups read the table that
 * Load_KaiKouseiTable fills.
 */
#include "core/M_取込共通.h"
#include "core/AppState.h"
#include "core/M_A002.h"
#include "platform/QrtError.h"
#include "platform/Variant.h"

namespace {
constexpr long SubscriptOutOfRange = 9;   // what reading the unloaded array raised
}

QVariant Chk_Null(const QVariant &value, const QString &kind) {
    if (kind == u"0") {
        if (isVNull(value) || trimBlanks(vText(value)).isEmpty())
            return 0;
        // Trimming serves the test alone; the value goes back with its blanks.
        return value;
    }
    if (kind == u"X")
        return isVNull(value) ? QVariant(QString()) : value;
    return {};
}

QString Chg_Quote(const QVariant &value) {
    // A'B inside quotes becomes 'A' + CHAR(39) + 'B', which the server joins again.
    return vText(value).replace(u'\'', QStringLiteral("' + CHAR(39) + '"));
}

QVariant Get_KaiMaster(const QVariant &value, bool byCode) {
    const AppState &g = G();
    if (!g.KaiKouseiLoaded)
        throw QrtError(SubscriptOutOfRange, QStringLiteral("階構成ﾏｽﾀが読み込まれていません。ログインし直してください。"));

    double number = 0;
    const bool numeric = isVNumeric(value, &number);
    if (byCode) {
        if (!numeric)
            return QString();
        for (const auto &rec : g.KaiKouseiTable) {
            double code = 0;
            // Compared as numbers, so code and value may differ in type.
            if (!isVNull(rec.code) && isVNumeric(rec.code, &code) && code == number)
                return rec.name;
        }
        return 0;
    }
    // Without this a Null would be compared as text and could match a floor with a blank name.
    if (isVNull(value))
        return 0;
    const QString wanted = trimBlanks(vText(value));
    for (const auto &rec : g.KaiKouseiTable) {
        if (!isVNull(rec.name) && trimBlanks(vText(rec.name)) == wanted)
            return rec.code;
    }
    return 0;
}
