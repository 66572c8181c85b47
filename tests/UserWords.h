#pragma once
// What the user reads in a box: Japanese sentences, and a source of the
// error in the user's words, never a routine's name.
#include "platform/MsgBox.h"

#include <QRegularExpression>
#include <QStringList>

namespace UserWords {

// Two or more English words in a row (a path's parts are no words).
inline bool english(const QString &line) {
    static const QRegularExpression phrase(QStringLiteral("(?<![\\w/.\\-])[A-Za-z]{2,}(?:[ ,']+[A-Za-z]{2,})+(?![\\w/.\\-])"));
    return phrase.match(line).hasMatch();
}

inline bool ascii(const QString &line) {
    for (QChar c : line)
        if (c.unicode() > 0x7e)
            return false;
    return true;
}

// Why the box is not in the user's words, or "" when it is. With
// `engineLine`, a database error's last line may be the engine's own
// words after the Japanese sentence.
inline QString fault(const MsgBox::Box &box, bool engineLine = false) {
    const QStringList lines = box.text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &l = lines.at(i);
        // the driver's own words, never the engine's
        if (l.contains(QLatin1String("Unable to ")) || l.contains(QLatin1String("Driver not loaded")) ||
            l.contains(QLatin1String("file to open is a directory")) || l.contains(QLatin1String("Unknown error")))
            return QStringLiteral("Qt's own text: ") + box.text;
        if (!english(l))
            continue;
        if (engineLine && i > 0 && i == lines.size() - 1 && ascii(l))
            continue;
        return QStringLiteral("English: ") + box.text;
    }
    static const QRegularExpression source(QStringLiteral("エラー番号 -?\\d+ (\\S*) ?でエラー"));
    const QRegularExpressionMatch m = source.match(box.text);
    if (m.hasMatch()) {
        const QString s = m.captured(1);
        if (ascii(s) && !s.isEmpty() && s != QLatin1String("SQLite") && s != QLatin1String("PostgreSQL"))
            return QStringLiteral("a routine's name as the source: ") + box.text;
    }
    return {};
}

}  // namespace UserWords
