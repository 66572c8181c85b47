#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// Users and rights of ﾛｸﾞｲﾝﾏｽﾀ.
struct UserRow {
    QString name;       // trimmed
    bool bukken = false;  // 物件管理
    bool master = false;  // ﾏｽﾀｰ管理
};

// The two rights a user may hold (権限２, one position each).
enum class Right {
    None,     // everybody
    Bukken,   // 物件管理: copy, delete, renumber, archive of projects
    Master,   // ﾏｽﾀｰ管理: masters, users, other users' locks
};
bool hasRight(Right r);                           // for G().LoginUser; None: true
QString missingRightMessage(Right r);             // "… の権限がありません"

bool Chk_Kengen(const QString &kind);            // for G().LoginUser; "0" 物件管理, "1" ﾏｽﾀｰ管理
QString rightsText(bool bukken, bool master);    // the 20-character 権限２

QStringList userNames();                          // ordered by name, trimmed
std::vector<UserRow> userRows();                  // in stored order
bool hasUsers();
bool userExists(const QString &name);            // as typed

// Password of a user: false when there is no such user or it does not
// match. A plain stored value that matches is replaced by its hash.
bool checkPassword(const QString &user, const QString &typed);

void addUser(const QString &name, const QString &password, bool bukken, bool master);
// An empty password keeps the stored one.
void updateUser(const QString &name, const QString &password, bool bukken, bool master);
void deleteUser(const QString &name);
int masterHolderCount();
bool holdsRight(const QString &user, int index);  // 0 物件管理, 1 ﾏｽﾀｰ管理
