/*
 * Carries out a login on connections that are already open: it stores the chosen server and user,
 * checks locks and password, takes the login lock and then updates the project database's schema.
 * A refused login adds no lock row. The floor table is loaded by a separate call, which has to
 * come before Get_KaiMaster is used.
 */
#include "core/M_Login.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "core/M_ユーザー.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Settings.h"

#include <QCoreApplication>

void SAVE_USERinfo(const QString &user) { Settings::set(AppKey, Keys::LoginSection, Keys::LoginUser, user); }

LoginOutcome Login_Steps(const QString &server, const QStringList &serverItems, const QString &user,
                         const QString &password) {
    if (!G().DbMaster || !G().DbData)
        throw QrtError(QrtError::General, MsgBox::NoServer);
    Save_cmbServerName(server, serverItems);
    SAVE_USERinfo(user);
    QCoreApplication::processEvents();

    const QString inUse = user + QStringLiteral("は他者が使用中です");
    if (!user.isEmpty() && userHasLocks(user)) {
        MsgBox::show(inUse);
        return LoginOutcome::InUse;
    }
    if (user.isEmpty() || !checkPassword(user, password)) {
        MsgBox::show(QStringLiteral("ﾊﾟｽﾜｰﾄﾞが異なります"));
        return LoginOutcome::BadPassword;
    }
    // Another client may log in after userHasLocks has answered, so takeLoginLock counts again and
    // inserts within one transaction.
    if (!takeLoginLock(user)) {
        MsgBox::show(inUse);
        return LoginOutcome::InUse;
    }
    updateSchemaAtLogin();
    return LoginOutcome::Ok;
}

void updateSchemaAtLogin() {
    Db &db = dbData();
    Schema::createMissing(db, Schema::Database::Data);
    Schema::ensurePrimaryKey(db, QStringLiteral("見積金額"));
}

void Load_KaiKouseiTable() {
    AppState &g = G();
    // Cleared first, so loading again does not double the floors.
    g.KaiKouseiTable.clear();
    Db::Rows r = dbMaster().query(QStringLiteral(R"(SELECT "階コード", "階名称" FROM "階構成ﾏｽﾀ")"));
    while (r.next())
        g.KaiKouseiTable.push_back({r.value(0), r.value(1)});
    g.KaiKouseiLoaded = true;
}
