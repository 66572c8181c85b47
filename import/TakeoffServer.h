#pragma once

#include <QList>
#include <QString>
#include <optional>

// The take-off programs' server databases: which ones a version has, the
// checks before they are listed, and what an import connects to.
namespace TakeoffServer {

struct Version {
    QString caption;        // the chooser's caption
    QString prefix;         // of the project databases ("" for 仕上 Ver.3)
    QString settingsDb;     // the program's settings database on the server
    QString noShareText;    // the message of a server without the program's data
    QString pwdApp;         // where the program keeps the servers' "sa" passwords
    int pwdKind = 0;        // Get_OtherServerPwd kind: 0 RC, 1 仕上; 2 read from pwdApp (VERIDAN)
    bool needsSources = false;   // no project database counts as no data at all
    // The projects are the rows of the user database (settingsDb) rather
    // than the server's databases: VERIDAN.
    bool userList = false;
    // The projects are kept in folders below the data folder (QRT/RC Ver.5),
    // chosen in the chooser's folder box.
    bool folders = false;
};
// By RC_Ver (3, 4, 40, 50) and FN_Ver (3, 35, 4); none for any other value.
std::optional<Version> rcVersion(int rcVer);
std::optional<Version> fnVersion(int fnVer);
// VERIDAN: projects listed by its user database "V30_VRDN_USER" (DATATBL),
// each in the database "V30_" + its name.
Version veridanVersion();
// The "sa" password the program keeps for a server ("" when none).
QString password(const Version &v, const QString &server);

// One source database: each field apart, never joined into one text.
struct Source {
    QString server;
    QString database;
    QString password;
    QString folder;   // a local server's folder holding it ("" its data folder)
};
// The database of a listed project on a server (in `folder`, for a version
// kept in folders on a local server), with the password the take-off
// program keeps for that server.
Source source(const Version &v, const QString &server, const QString &project, const QString &folder = QString());

// An entry of the folder box: the folder's path (ending in "/"), its name
// and its indentation (0 the root, 2 a folder right below it, 3 below that).
struct Folder {
    QString key;
    QString text;
    int indent = 0;
};
// The folder box of a version kept in folders: the root "DATA" (a local
// server's "QRT5SVRC/RC5/DATA/" below its data folder), then every folder
// below it whose path is shorter than 256 bytes in Shift-JIS, sorted by
// path; links are not followed, an unreadable folder adds nothing. A
// PostgreSQL server keeps no folders: its root alone.
QList<Folder> folders(const Version &v, const QString &server);

// A project the server holds for the version: its name without the prefix
// and the date its database last changed ("yyyy/MM/dd", "" when the server
// gives none).
struct Project {
    QString name;
    QString date;
};
// The version's project name of a database, or "" when the database is not
// one of the version's projects (another prefix, the settings database, a
// name that does not fit).
QString projectName(const Version &v, const QString &database);
// Throws QrtError when the server's databases cannot be listed.
// `folder`: the folder box's choice, for a version kept in folders.
QList<Project> projects(const Version &v, const QString &server, const QString &folder = QString());

// The connect command's checks, in order.
enum class Check { Ok, NoServer, Refused, NoServerDrive, NoShare };
struct CheckResult {
    Check check = Check::Ok;
    QString refusal;   // a refused password: shown before the Refused message
};
// Reads the server drive of the settings database into G().OtherServerDrive.
CheckResult check(const Version &v, const QString &server);
QString message(const Version &v, Check check);

}  // namespace TakeoffServer
