/*
 * Turns a take-off program version into a Version record and uses it to decide which databases on
 * a server are its projects, how to open them and whether the server is usable at all. check
 * probes the server and reads its settings; projects then lists names without the prefix, and
 * source puts the prefix back to name the database an import opens. The versions differ through
 * pwdKind, needsSources, userList and folders, so a new version mostly means filling in another
 * record. Apart from G().OtherServerDrive, which check sets, nothing is kept between calls.
 */
#include "import/TakeoffServer.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/ServerSource.h"
#include "platform/Settings.h"
#include "platform/Sjis.h"
#include "platform/Variant.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace TakeoffServer {

namespace {
QString rcShare(const char *share) {
    return QStringLiteral("指定したサーバーは、%1が共有されていないか、存在しません。").arg(QLatin1String(share));
}
QString fnShare(const char *share) {
    return QStringLiteral("指定したサーバーは、'%1'が共有されていないか、存在しません。").arg(QLatin1String(share));
}
// The settings database is named from the prefix, so "R30_" gives "R30_ＲＣ基本情報". needsSources is
// false: an RC server without a single project still passes check.
Version rc(const char *caption, const char *prefix, const char *share, const char *app) {
    const QString p = QLatin1String(prefix);
    return {QString::fromUtf8(caption), p, p + QStringLiteral("ＲＣ基本情報"), rcShare(share), QLatin1String(app), 0, false};
}
// The settings database is passed in whole because Ver.3 has no prefix to build it from.
// needsSources is true, so an empty project list makes check answer NoShare.
Version fn(const char *caption, const char *prefix, const char *settings, const char *share, const char *app) {
    return {QString::fromUtf8(caption), QLatin1String(prefix), QString::fromUtf8(settings), fnShare(share),
            QLatin1String(app), 1, true};
}

// The form of a version prefix of the take-off family and of this program
// ("R30_", "F35_", "V30_", "Y10_"): 仕上 Ver.3, which has none, lists no such name.
const QRegularExpression &familyPrefix() {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][0-9][0-9]_"));
    return re;
}
}  // namespace

std::optional<Version> rcVersion(int rcVer) {
    switch (rcVer) {
    case 3: return rc("QRTRC Ver3 取込", "R30_", "QRT3SVRC", "QRT3");
    case 4: return rc("QRTRC Ver3.5 取込", "R35_", "QRT4SVRC", "QRT4");
    // The numbers do not follow the versions' order: 4 is Ver3.5 and 40 is Ver4. Both use the same
    // share and password store, so the prefix alone keeps their projects apart.
    case 40: return rc("QRTRC Ver4 取込", "R40_", "QRT4SVRC", "QRT4");
    case 50: {
        Version v = rc("QRTRC Ver5 取込", "R50_", "QRT5SVRC", "QRT5");
        v.folders = true;
        return v;
    }
    default: return std::nullopt;
    }
}

std::optional<Version> fnVersion(int fnVer) {
    switch (fnVer) {
    case 3: return fn("QRTFN Ver3 取込", "", "FN基本情報", "QRT3SV", "QRT3");
    // Here 35 is Ver3.5 and 4 is Ver4, while for rcVersion 4 means Ver3.5; the two numberings
    // cannot be exchanged.
    case 35: return fn("QRTFN Ver3.5 取込", "F35_", "F35_ＦＮ基本情報", "QRT3SVFN", "QRT3");
    case 4: return fn("QRTFN Ver4 取込", "F40_", "F40_ＦＮ基本情報", "QRT4SVFN", "QRT4");
    default: return std::nullopt;
    }
}

Version veridanVersion() {
    // fn sets pwdKind 1 and needsSources true, so both have to be overwritten. With pwdKind 2,
    // password reads pwdApp itself instead of calling Get_OtherServerPwd.
    Version v = fn("VERIDANデータ取込", "V30_", "V30_VRDN_USER", "QRT3SVUN", "QRT3");
    v.pwdKind = 2;
    v.needsSources = false;
    v.userList = true;
    return v;
}

QString password(const Version &v, const QString &server) {
    if (v.pwdKind != 2)
        return Get_OtherServerPwd(server, v.pwdKind);
    // A setting that cannot be read counts as no password, so the caller goes on and the
    // connection itself decides.
    try {
        return Settings::get(v.pwdApp, QStringLiteral("ServerPWD"), server);
    } catch (...) {
        return QString();
    }
}

namespace {
// a local server's folders only: a PostgreSQL server has none
QString localFolder(const Version &v, const QString &server, const QString &folder) {
    // source and projects both take their folder from here, so a project is opened in the folder
    // it was listed from.
    return v.folders && Db::isLocalServer(server) ? folder : QString();
}
}  // namespace

Source source(const Version &v, const QString &server, const QString &project, const QString &folder) {
    // The inverse of projectName: "本社" of a version with prefix "R50_" becomes the database
    // "R50_本社".
    return {server, v.prefix + project, password(v, server), localFolder(v, server, folder)};
}

QList<Folder> folders(const Version &, const QString &server) {
    const QString rootName = QStringLiteral("QRT5SVRC/RC5/DATA/");
    if (!Db::isLocalServer(server))
        return {{rootName, QStringLiteral("DATA"), 0}};
    const QString root = Db::localFolder() + QLatin1Char('/') + rootName;
    QList<Folder> out{{root, QStringLiteral("DATA"), 0}};
    // depth first; a path of 256 bytes or more is neither shown nor walked
    QStringList stack{root}, found;
    while (!stack.isEmpty()) {
        QString path = stack.takeLast();
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        // Leaving out links keeps the walk from running in circles.
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden, QDir::Unsorted);
        for (const QFileInfo &fi : entries) {
            const QString full = path + fi.fileName();
            // The length is counted in Shift-JIS bytes without the closing slash, so a kanji takes
            // two of the 255 allowed. A longer folder is not stacked either, which drops
            // everything below it.
            if (Sjis::lenB(full) < 256 && fi.isDir() && !fi.isSymLink()) {
                stack.append(full);
                found.append(full);
            }
        }
    }
    std::sort(found.begin(), found.end());
    // root ends in "/", so what follows it holds one slash per further level: "A" gives indent 2
    // and "A/B" gives 3.
    for (const QString &f : found)
        out.append({f + QLatin1Char('/'), f.section(QLatin1Char('/'), -1), 2 + int(f.mid(root.size()).count(QLatin1Char('/')))});
    return out;
}

QString projectName(const Version &v, const QString &database) {
    // The settings database can carry the version's own prefix, as "R30_ＲＣ基本情報" does, so it must
    // be ruled out by name before the prefix is looked at.
    if (!ServerSource::nameFits(database) || database == v.settingsDb)
        return QString();
    // Without a prefix any other name would pass as a project, so databases with a family prefix
    // and PostgreSQL's own "postgres" are excluded here.
    if (v.prefix.isEmpty()) {
        if (familyPrefix().match(database).hasMatch() || database == QLatin1String("postgres"))
            return QString();
        return database;
    }
    if (!database.startsWith(v.prefix) || database.size() == v.prefix.size())
        return QString();
    return database.mid(v.prefix.size());
}

namespace {
// The user database's list: 物件名 and 更新日付 of DATATBL, newest first,
// then by name; names whose database could not be opened are left out.
QList<Project> userProjects(const Version &v, const QString &server) {
    ServerSource users(server, v.settingsDb, password(v, server));
    QList<Project> out;
    for (const SourceRow &r : users.rows(QStringLiteral("DATATBL"))) {
        const QString name = vText(r.value(QStringLiteral("物件名")));
        // The name is tested with its prefix because that longer text is the database an import
        // has to open.
        if (name.isEmpty() || !ServerSource::nameFits(v.prefix + name))
            continue;
        const QVariant d = r.value(QStringLiteral("更新日付"));
        // Year first and zero-padded, so that comparing these texts in the sort below also
        // compares the dates.
        const QString date = d.typeId() == QMetaType::QDateTime ? d.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                             : d.typeId() == QMetaType::QDate ? d.toDate().toString(QStringLiteral("yyyy/MM/dd"))
                                                              : vText(d);
        out.append({name, date});
    }
    std::stable_sort(out.begin(), out.end(), [](const Project &a, const Project &b) {
        return a.date != b.date ? a.date > b.date : a.name < b.name;
    });
    return out;
}
}  // namespace

QList<Project> projects(const Version &v, const QString &server, const QString &folder) {
    if (v.userList)
        return userProjects(v, server);
    QList<Project> out;
    for (const ServerSource::Listed &d :
         ServerSource::databases(server, password(v, server), localFolder(v, server, folder))) {
        // Databases of other versions on the same server come back as "" and are dropped; the rest
        // keep the order in which the server listed them.
        const QString name = projectName(v, d.name);
        if (!name.isEmpty())
            out.append({name, d.changed.isValid() ? d.changed.toString(QStringLiteral("yyyy/MM/dd")) : QString()});
    }
    return out;
}

CheckResult check(const Version &v, const QString &server) {
    if (server.trimmed().isEmpty())
        return {Check::NoServer, {}};
    const QString pwd = password(v, server);
    try {
        Db::probeServer(server, pwd);
    } catch (const QrtError &e) {
        // Only a refused login carries the extra text on entering the password; other connection
        // failures leave it empty and show the general Refused message alone.
        if (e.number() == QrtError::LoginFailed)
            return {Check::Refused, QStringLiteral("サーバー「%1」が 'sa' のﾊﾟｽﾜｰﾄﾞを拒否しました。サーバーの選択欄で Ctrl+Alt+S を押して 'sa' のﾊﾟｽﾜｰﾄﾞを入力して下さい。")
                                        .arg(server.trimmed())};
        return {Check::Refused, {}};
    }
    if (v.userList) {
        // the user database stands for the program's shared folder
        try {
            ServerSource users(server, v.settingsDb, pwd);
            // Reading the columns proves that the table can be reached without needing a row, so
            // an empty user list still passes.
            users.columns(QStringLiteral("DATATBL"));
        } catch (const QrtError &) {
            return {Check::NoShare, {}};
        }
        return {};
    }
    try {
        ServerSource settings(server, v.settingsDb, pwd);
        const QList<SourceRow> rows = settings.rows(QStringLiteral("基本情報"));
        // An empty table or a missing column ends in the same answer as a settings database that
        // cannot be opened.
        if (rows.isEmpty() || !rows.first().has(QStringLiteral("ServerDrive")))
            return {Check::NoServerDrive, {}};
        // Stored before the projects are listed, so it stays set when NoShare follows. The VERIDAN
        // branch returns earlier and leaves the previous value.
        G().OtherServerDrive = vText(rows.first().value(QStringLiteral("ServerDrive")));
    } catch (const QrtError &) {
        return {Check::NoServerDrive, {}};
    }
    try {
        // projects stands first so that a listing failure gives NoShare for RC too; with the
        // operands swapped, needsSources false would skip the listing.
        if (projects(v, server).isEmpty() && v.needsSources)
            return {Check::NoShare, {}};
    } catch (const QrtError &) {
        return {Check::NoShare, {}};
    }
    return {};
}

// Ok gives an empty text, and NoShare is the one answer whose wording depends on the version.
QString message(const Version &v, Check check) {
    switch (check) {
    case Check::NoServer: return QStringLiteral("サーバーが指定されていません。");
    case Check::Refused: return QStringLiteral("指定したサーバーは、接続できません。");
    case Check::NoServerDrive: return QStringLiteral("サーバードライブが設定されていません。");
    case Check::NoShare: return v.noShareText;
    case Check::Ok: break;
    }
    return QString();
}

}  // namespace TakeoffServer
