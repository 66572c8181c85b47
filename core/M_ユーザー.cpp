/*
 * Keeps the users, their passwords and their two rights in the master database. The rights share
 * one text column, one character position each: rightsText writes it and rightAt reads it, so the
 * two must agree on the positions. Each right check queries the table again instead of using a
 * copy from the login, so a changed right takes effect at the next check.
 */
#include "core/M_ユーザー.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "platform/Db.h"
#include "platform/MsgBox.h"
#include "platform/Protect.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

namespace {
// Just a "1" at the position grants the right; Null, another character or a text too short to
// reach the position does not.
bool rightAt(const QVariant &rights, int index) {
    if (isVNull(rights) || !rights.isValid())
        return false;
    const QString s = rights.toString();
    return s.size() > index && s.at(index) == QLatin1Char('1');
}
}  // namespace

bool holdsRight(const QString &user, int index) {
    Db::Rows r = dbMaster().query(QStringLiteral(R"(SELECT "権限２" FROM "ﾛｸﾞｲﾝﾏｽﾀ" WHERE "ユーザー名" = ?)"), {user});
    // A user without a row holds no right, so one deleted while logged in loses both at the next
    // check.
    if (!r.next())
        return false;
    return rightAt(r.value(0), index);
}

bool Chk_Kengen(const QString &kind) {
    if (kind == QLatin1String("0"))
        return holdsRight(G().LoginUser, 0);
    if (kind == QLatin1String("1"))
        return holdsRight(G().LoginUser, 1);
    return false;
}

bool hasRight(Right r) {
    switch (r) {
    case Right::None:
        return true;
    case Right::Bukken:
        return holdsRight(G().LoginUser, 0);
    case Right::Master:
        return holdsRight(G().LoginUser, 1);
    }
    // Reached just for a value outside the enum, which is refused.
    return false;
}

QString missingRightMessage(Right r) {
    return r == Right::Master ? QStringLiteral("ﾏｽﾀｰ管理の権限がありません") : QStringLiteral("物件管理の権限がありません");
}

// A blank stands for a right not held, so that the second right keeps its position: ﾏｽﾀｰ管理 alone
// gives a blank, "1" and 18 more blanks.
QString rightsText(bool bukken, bool masterRight) {
    return QString(bukken ? QLatin1Char('1') : QLatin1Char(' ')) + QString(masterRight ? QLatin1Char('1') : QLatin1Char(' ')) +
           QString(18, QLatin1Char(' '));
}

QStringList userNames() {
    QStringList out;
    Db::Rows r = dbMaster().query(QStringLiteral(R"(SELECT "ユーザー名" FROM "ﾛｸﾞｲﾝﾏｽﾀ" ORDER BY "ユーザー名")"));
    while (r.next())
        out << vText(r.value(0)).trimmed();
    return out;
}

std::vector<UserRow> userRows() {
    std::vector<UserRow> out;
    Db::Rows r = dbMaster().query(QStringLiteral(R"(SELECT "ユーザー名", "権限２" FROM "ﾛｸﾞｲﾝﾏｽﾀ")"));
    while (r.next())
        out.push_back({vText(r.value(0)).trimmed(), rightAt(r.value(1), 0), rightAt(r.value(1), 1)});
    return out;
}

bool hasUsers() { return dbMaster().scalar(QStringLiteral(R"(SELECT count(*) FROM "ﾛｸﾞｲﾝﾏｽﾀ")")).toInt() > 0; }

bool userExists(const QString &name) {
    return dbMaster().scalar(QStringLiteral(R"(SELECT count(*) FROM "ﾛｸﾞｲﾝﾏｽﾀ" WHERE "ユーザー名" = ?)"), {name}).toInt() > 0;
}

bool checkPassword(const QString &user, const QString &typed) {
    Db &db = dbMaster();
    Db::Rows r = db.query(QStringLiteral(R"(SELECT "PASSWORD" FROM "ﾛｸﾞｲﾝﾏｽﾀ" WHERE "ユーザー名" = ?)"), {user});
    if (!r.next())
        return false;
    const QString stored = vText(r.value(0));
    if (!Protect::verifyPassword(typed, stored))
        return false;
    // Comes after the match, so a wrong password can never be hashed over the stored one.
    if (!Protect::isHash(stored)) {
        // a password still kept in the clear: hash it now that it is known
        db.exec(QStringLiteral(R"(UPDATE "ﾛｸﾞｲﾝﾏｽﾀ" SET "PASSWORD" = ? WHERE "ユーザー名" = ?)"),
                {Protect::hashPassword(typed), user});
    }
    return true;
}

void addUser(const QString &name, const QString &password, bool bukken, bool masterRight) {
    // The name is trimmed here and in updateUser and deleteUser, so blanks typed around it make no
    // difference there; userExists and checkPassword compare it as given.
    Schema::insert(dbMaster(), QStringLiteral("ﾛｸﾞｲﾝﾏｽﾀ"),
                   {{QStringLiteral("ユーザー名"), name.trimmed()},
                    {QStringLiteral("PASSWORD"), Protect::hashPassword(password)},
                    {QStringLiteral("権限２"), rightsText(bukken, masterRight)}});
}

void updateUser(const QString &name, const QString &password, bool bukken, bool masterRight) {
    // Two statements, so that an empty password leaves the column untouched instead of storing the
    // hash of an empty text.
    if (password.isEmpty())
        dbMaster().exec(QStringLiteral(R"(UPDATE "ﾛｸﾞｲﾝﾏｽﾀ" SET "権限２" = ? WHERE "ユーザー名" = ?)"),
                      {rightsText(bukken, masterRight), name.trimmed()});
    else
        dbMaster().exec(QStringLiteral(R"(UPDATE "ﾛｸﾞｲﾝﾏｽﾀ" SET "権限２" = ?, "PASSWORD" = ? WHERE "ユーザー名" = ?)"),
                      {rightsText(bukken, masterRight), Protect::hashPassword(password), name.trimmed()});
}

void deleteUser(const QString &name) {
    dbMaster().exec(QStringLiteral(R"(DELETE FROM "ﾛｸﾞｲﾝﾏｽﾀ" WHERE "ユーザー名" = ?)"), {name.trimmed()});
}

// Counts through userRows, so a right is read here by the same rule as in holdsRight.
int masterHolderCount() {
    int n = 0;
    for (const UserRow &u : userRows())
        n += u.master ? 1 : 0;
    return n;
}
