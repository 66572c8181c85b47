/*
 * Turns database errors into Japanese messages for the user, with the first line of the engine's
 * own text kept below them. sql, connection and lost each build a sentence naming the database or
 * server, then pass it to withEngine together with firstLine of the raw text. sql settles its
 * cause in steps: the error code, then a missing table named in the text, then a general sentence.
 * valueRefused builds no text and only classifies a code. No state is kept between calls apart
 * from the compiled patterns.
 */
#include "platform/ErrorText.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlError>

// The database side of ErrorText (the setup program has no database).
namespace ErrorText {
namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// The first line of an engine's text, without the severity the server
// puts before a message that ends the connection ("FATAL:  ").
QString firstLine(const QString &text) {
    // Anchored at the start and needing a blank after the colon, so the same word later in a
    // message stays.
    static const QRegularExpression severity(QStringLiteral("^(?:FATAL|PANIC|ERROR):\\s+"));
    for (const QString &l : text.split(QLatin1Char('\n'))) {
        const QString t = l.trimmed();
        // Without a match capturedLength is 0 and the whole line is kept; "FATAL:  no entry"
        // matches 8 characters and gives "no entry".
        if (!t.isEmpty())
            return t.mid(int(severity.match(t).capturedLength()));
    }
    // Blank text gives an empty string, which withEngine takes as nothing to add.
    return {};
}

// Adds the engine's line below the message, unless it is blank or would only say the same thing
// twice.
QString withEngine(const QString &message, const QString &engine) {
    const QString e = engine.trimmed();
    return e.isEmpty() || e == message ? message : message + QLatin1Char('\n') + e;
}
}  // namespace

QString sql(const QSqlError &e, const QString &database, const QString &file) {
    // A driver may fill only its own part of the error, so a blank database text falls back to the
    // combined text.
    const QString engine = e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText();
    const QString code = e.nativeErrorCode();
    const QString where = file.isEmpty() ? QStringLiteral("データベース「%1」").arg(database)
                                         : QStringLiteral("データベース「%1」（%2）").arg(database, native(file));
    // Captures the table's name up to a quote or a blank: both "no such table: orders" and
    // relation "orders" give orders.
    static const QRegularExpression noTable(
        QStringLiteral(R"((?:no such table: |relation "|table ")([^"\s]+))"));
    QString cause;
    bool ok = false;
    // SQLite's extended codes carry the primary code in their low byte: 2067 is 8 * 256 + 19, so
    // it is handled as 19. A code with letters, such as XX001, does not parse and leaves ok false.
    const int sqlite = code.toInt(&ok) & 0xff;
    if (ok && !code.isEmpty()) {
        switch (sqlite) {
        case 13: cause = QStringLiteral("に書き込めません。ディスクの空き容量が足りません。"); break;
        case 11:
        case 26: cause = QStringLiteral("は壊れています。ファイルを確認してください。"); break;
        case 8: cause = QStringLiteral("に書き込めません（読み取り専用）。ファイルの設定を確認してください。"); break;
        case 10: cause = QStringLiteral("の読み書きに失敗しました。ディスクを確認してください。"); break;
        case 14: cause = QStringLiteral("のファイルを開けません。ファイルとフォルダの設定を確認してください。"); break;
        // Busy, locked and a failed lock protocol mean the same to the user: wait, then try again.
        case 5:
        case 6:
        case 15: cause = QStringLiteral("は他の処理が使用中です。しばらくしてからやり直してください。"); break;
        case 3: cause = QStringLiteral("を使う権限がありません。ファイルとフォルダの設定を確認してください。"); break;
        case 7: cause = QStringLiteral("を処理するメモリが足りません。"); break;
        case 19: cause = QStringLiteral("に同じキーの行がすでにあるか、必要な値がありません。"); break;
        // Other numbers leave the cause empty, so the checks after the chain still get their turn.
        default: break;
        }
    } else if (code == QLatin1String("53100")) {
        cause = QStringLiteral("に書き込めません。サーバーのディスクの空き容量が足りません。");
    } else if (code == QLatin1String("23505") || code == QLatin1String("23502")) {
        cause = QStringLiteral("に同じキーの行がすでにあるか、必要な値がありません。");
    } else if (code == QLatin1String("22003") || code == QLatin1String("22001")) {
        cause = QStringLiteral("の列に入らない値があります（桁数が多すぎます）。");
    } else if (code == QLatin1String("XX001") || code == QLatin1String("XX002")) {
        cause = QStringLiteral("は壊れています。サーバーの管理者に連絡してください。");
    } else if (code == QLatin1String("42501")) {
        cause = QStringLiteral("を使う権限がありません。");
    } else if (code == QLatin1String("25006")) {
        cause = QStringLiteral("に書き込めません（読み取り専用）。サーバーの設定を確認してください。");
    } else if (code == QLatin1String("55P03") || code == QLatin1String("40P01") || code == QLatin1String("40001")) {
        cause = QStringLiteral("は他の処理が使用中です。しばらくしてからやり直してください。");
    } else if (code == QLatin1String("58030")) {
        cause = QStringLiteral("の読み書きに失敗しました。サーバーのディスクを確認してください。");
    }
    const QRegularExpressionMatch m = noTable.match(engine);
    // The pattern alone is not enough, since engines also quote a relation or table in other
    // errors, such as a refused constraint. The text or the code must also say that the table is
    // missing, and a cause found by code is never replaced.
    if (cause.isEmpty() && m.hasMatch() && (engine.contains(QLatin1String("no such table")) ||
                                            code == QLatin1String("42P01") || engine.contains(QLatin1String("does not exist"))))
        cause = QStringLiteral("にテーブル「%1」がありません。").arg(m.captured(1));
    if (cause.isEmpty())
        cause = QStringLiteral("で処理できませんでした。");
    return withEngine(where + cause, firstLine(engine));
}

// Tells a value the engine would not take from other failures. A code with letters is judged by
// its first two characters: 22P02 does not parse as a number, begins with 22 and gives true. An
// empty code gives false.
bool valueRefused(const QSqlError &e) {
    const QString code = e.nativeErrorCode();
    bool ok = false;
    // The low byte again, so that extended constraint codes such as 1555 (6 * 256 + 19) count as
    // 19.
    const int sqlite = code.toInt(&ok) & 0xff;
    if (ok && !code.isEmpty())
        return sqlite == 19 || sqlite == 20 || sqlite == 18 || sqlite == 25;   // constraint, mismatch, too big, range
    // PostgreSQL: data exceptions and integrity constraints
    return code.startsWith(QLatin1String("22")) || code.startsWith(QLatin1String("23"));
}

QString connection(const QString &server, const QString &database, const QString &engineText) {
    QString message;
    // Both words are needed: a missing role is also reported with "does not exist", and must not
    // be shown as a missing database. The two-argument arg fills both places in one pass, so a
    // "%2" inside the server's name stays as it is.
    if (engineText.contains(QLatin1String("does not exist")) && engineText.contains(QLatin1String("database")))
        message = QStringLiteral("サーバー「%1」にデータベース「%2」がありません。").arg(server.trimmed(), database);
    else if (engineText.contains(QLatin1String("too many connections")) || engineText.contains(QLatin1String("remaining connection slots")))
        message = QStringLiteral("サーバー「%1」の接続数が上限に達しています。しばらくしてからやり直してください。").arg(server.trimmed());
    else
        message = QStringLiteral("サーバー「%1」のデータベース「%2」に接続できません。サーバーが起動しているかどうか確認してください。")
                      .arg(server.trimmed(), database);
    return withEngine(message, firstLine(engineText));
}

QString lost(const QString &server, const QString &database, Lost what, const QString &engineText) {
    // Ends in the middle of a sentence; each case below supplies the rest. The names are already
    // filled in, so a percent sign in them is not read as a place to fill.
    const QString where = QStringLiteral("サーバー「%1」のデータベース「%2」との接続が").arg(server.trimmed(), database);
    QString message;
    switch (what) {
    case Lost::NoReconnect:
        message = where + QStringLiteral("切れ、つなぎ直せません。サーバーが起動しているかどうか確認してください。");
        break;
    case Lost::Undone:
        message = where + QStringLiteral("途中で切れたため、処理は行われていません。接続はつなぎ直しました。もう一度やり直してください。");
        break;
    // Unlike Undone, the write may have reached the server before the break. The user is told to
    // check the result first, because repeating it blindly could write twice.
    case Lost::Unsure:
        message = where + QStringLiteral("途中で切れました。書き込みが済んだかどうか分かりません。接続はつなぎ直しました。"
                                         "結果を確かめてから、やり直してください。");
        break;
    case Lost::Read:
        message = where + QStringLiteral("読み込みの途中で切れました。もう一度やり直してください。");
        break;
    }
    return withEngine(message, firstLine(engineText));
}

}  // namespace ErrorText
