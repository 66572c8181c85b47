#pragma once
#include <QString>
#include <QStringList>

enum class LoginOutcome { Ok, InUse, BadPassword };

// The login OK steps up to the schema upkeep, on the connections the login
// window opened. Shows the refusals itself; errors are thrown.
LoginOutcome Login_Steps(const QString &server, const QStringList &serverItems, const QString &user,
                         const QString &password);
void SAVE_USERinfo(const QString &user);
// Brings the project database's schema up to date (key of 見積金額, missing tables).
void updateSchemaAtLogin();
// Reads 階構成ﾏｽﾀ into G().KaiKouseiTable.
void Load_KaiKouseiTable();
