#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class Db;
class QrtError;

// Settings and the two database connections.
inline const QString AppKey = QStringLiteral("QRT3\\YV");

// Every section and key this program keeps under AppKey. A missing key reads
// as "" (no other default), except the first start's server, "(local)".
namespace Keys {
inline const QString ServerSection = QStringLiteral("Server Name");   // the server list
inline const QString SelectServer = QStringLiteral("Select Server");  // the server in use
inline const QString FirstServer = QStringLiteral("SelectServer");    // written once at an empty first start
inline const QString LocalServer = QStringLiteral("(local)");         // the embedded databases
inline const QString PwdSection = QStringLiteral("ServerPwd");
inline const QString SaPwd = QStringLiteral("saPWD");                 // stored protected
inline const QString LoginSection = QStringLiteral("LOGIN");
inline const QString LoginUser = QStringLiteral("user");
inline const QString VersionSection = QStringLiteral("Version");
inline const QString HomePage = QStringLiteral("HomePage");          // the version window's link
inline const QString TakeoffSection = QStringLiteral("Takeoff Server");  // per import chooser: its last server
inline const QString ExchangeSection = QStringLiteral("Exchange Folders");  // each value a folder used as an archive disk
}  // namespace Keys

QString Get_ServerName();
QString Get_SaPwd();
void Set_SaPwd(const QString &password);          // stored protected
QString Get_LoginUser();                           // also sets G().LoginUser

QString Get_OtherServerPwd(const QString &server, int kind);
void Set_OtherServer(const QString &server);
void Set_OtherServer2(const QString &server);

// The take-off server an import chooser (by its key) connected to last, ""
// when none: kept apart from this program's own server, which stays the one
// the user logged in to.
QString takeoffServerName(const QString &chooser);
void saveTakeoffServer(const QString &chooser, const QString &server);

// The server list: every value of section "Server Name", in store order.
QStringList serverList();
// Stores the list with `chosen` as "Select Server"; entries equal to it are skipped.
void Save_cmbServerName(const QString &chosen, const QStringList &list);

// Opens DbMaster and DbData on a server and creates what is missing.
// Throws QrtError (General) when the server cannot be reached.
void openConnections(const QString &server);
void openConnectionsFromSettings();
// The open connections; throw QrtError (General) when they are not open, so
// a command run without a server reports it instead of crashing.
Db &dbMaster();
Db &dbData();
void closeConnections();
// The box for a failure to open the connections: the server cannot be
// reached, it refused the password, or a file cannot be used (an embedded
// database, the settings or the key file, named in the text). False,
// showing nothing, for any other error.
bool showConnectError(const QrtError &e);
