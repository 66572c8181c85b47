#include "core/M_排他処理.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "platform/Db.h"
#include "platform/Dialect.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

namespace {
struct Kind {
    long kind;
    const char *name;
    int shori;
    bool project;
    const char *refusal;
};
const Kind Kinds[] = {
    {0, "ﾛｸﾞｲﾝ", 0, false, nullptr},
    {1, "F_工事概要", 1, true, nullptr},
    {2, "ﾎﾞｰﾘﾝｸﾞ", 1, true, nullptr},
    {3, "躯体数量", 1, true, nullptr},
    {4, "工事金額", 1, true, nullptr},
    {7, "仕上数量", 1, true, nullptr},
    {5, "躯体歩掛", 0, false, "躯体歩掛の概算入力は他者が作業していない時のみ行なえます"},
    {6, "単位単価", 0, false, "単位単価の概算入力は他者が作業していない時のみ行なえます"},
    {10, "物件管理", 0, false, "物件管理は他者が作業していない時のみ行なえます"},
    {11, "ﾏｽﾀｰ管理", 0, false, "ﾏｽﾀｰ管理は他者が作業していない時のみ行なえます"},
    {12, "外部入出力", 0, false, "外部入出力は他者が作業していない時のみ行なえます"},
};

const Kind *findKind(long k) {
    for (const Kind &x : Kinds)
        if (x.kind == k)
            return &x;
    return nullptr;
}

// Each write of the lock table is small and is undone by another (a
// request by its release, a login by its logout). The engine's log is
// settled after each, so that the next one takes the log's room again
// rather than growing it: a disk that filled up meanwhile cannot keep a
// lock from being released. Settling only makes room; when it fails, the
// write it follows stands as it was.
void settleLog(Db &db) {
    const QString sql = db.dialect().settleLogSql();
    if (sql.isEmpty())
        return;
    try {
        db.exec(sql);
    } catch (const QrtError &) {
    }
}

}  // namespace

HaitaDecision requestLock(Db &db, const QString &loginUser, long kind, const QString &koujiNo, const QString &mode,
                          const QString &loginName) {
    const Kind *k = findKind(kind);
    HaitaDecision d;
    Transaction tx(db, QStringLiteral("排他"));
    if (mode.isEmpty()) {
        Db::Rows r = db.query(QStringLiteral(R"(SELECT "ユーザー名", "工事NO" FROM "排他")"));
        while (r.next()) {
            const QVariant user = r.value(0), no = r.value(1);
            if (isVNull(user) || user.toString() == loginUser)
                continue;
            if (koujiNo != QLatin1String("0") && !isVNull(no) && no.toString() == koujiNo) {
                d = {Haita::ProjectInUse, koujiNo + QStringLiteral("は他者がﾒﾝﾃﾅﾝｽ中です")};
                break;
            }
            if (k && k->refusal) {
                d = {Haita::Refused, QString::fromUtf8(k->refusal)};
                break;
            }
        }
    }
    if (d.result == Haita::Granted && k) {
        const QString user = kind == 0 ? loginName : loginUser;
        const QString no = kind == 0 ? QString() : (k->project ? koujiNo : QStringLiteral("0"));
        Schema::insert(db, QStringLiteral("排他"),
                       {{QStringLiteral("ユーザー名"), user},
                        {QStringLiteral("工事NO"), no},
                        {QStringLiteral("参照ファイル名"), QString::fromUtf8(k->name)},
                        {QStringLiteral("処理番号"), k->shori}});
    }
    tx.commit();
    if (d.result == Haita::Granted && k)
        settleLog(db);
    return d;
}

void Set_Haita(long kind, const QString &koujiNo, const QString &mode, const QString &loginName) {
    AppState &g = G();
    g.HaitaResult = Haita::Granted;
    const HaitaDecision d = requestLock(dbData(), g.LoginUser, kind, koujiNo, mode, loginName);
    if (d.result != Haita::Granted) {
        // shown after the transaction ends, so nobody waits on an open box
        MsgBox::show(d.message, MsgBox::Icon::Exclamation);
        g.HaitaResult = d.result;
    }
}

void Reset_Haita(const QString &shoriNo, bool del, const QString &mode) {
    if (!del)
        return;
    AppState &g = G();
    Db &db = dbData();
    QString sql = QStringLiteral(R"(DELETE FROM "排他" WHERE "処理番号" = ? AND "ユーザー名" = ?)");
    QVariantList params{shoriNo.toInt(), g.LoginUser};
    if (!mode.isEmpty()) {
        sql += QStringLiteral(R"( AND "参照ファイル名" = ?)");
        params << QStringLiteral("ﾛｸﾞｲﾝ");
    } else if (shoriNo != QLatin1String("0")) {
        sql += QStringLiteral(R"( AND "工事NO" = ?)");
        params << g.Cur_KojiNO;
    } else {
        sql += QStringLiteral(R"( AND "工事NO" = ?)");
        params << QStringLiteral("0");
    }
    // safe to run twice: after a server restart the lock still goes
    db.exec(sql, params, Db::Retry::AfterReconnect);
    settleLog(db);
}

void clearUserLocks(const QString &user) {
    Db &db = dbData();
    db.exec(QStringLiteral(R"(DELETE FROM "排他" WHERE "ユーザー名" = ?)"), {user});
    settleLog(db);
}

void clearAllLocks() {
    Db &db = dbData();
    db.exec(QStringLiteral(R"(DELETE FROM "排他")"));
    settleLog(db);
}

bool userHasLocks(const QString &user) {
    return dbData().scalar(QStringLiteral(R"(SELECT count(*) FROM "排他" WHERE "ユーザー名" = ?)"), {user}).toInt() > 0;
}

bool takeLoginLock(const QString &user) {
    Db &db = dbData();
    Transaction tx(db, QStringLiteral("排他"));
    if (db.scalar(QStringLiteral(R"(SELECT count(*) FROM "排他" WHERE "ユーザー名" = ?)"), {user}).toInt() > 0)
        return false;
    Schema::insert(db, QStringLiteral("排他"),
                   {{QStringLiteral("ユーザー名"), user},
                    {QStringLiteral("工事NO"), QString()},
                    {QStringLiteral("参照ファイル名"), QStringLiteral("ﾛｸﾞｲﾝ")},
                    {QStringLiteral("処理番号"), 0}});
    tx.commit();
    settleLog(db);
    return true;
}
