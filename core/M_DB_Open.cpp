/*
 * Keeps the server settings and the two database connections that the rest of the program works
 * on. openConnections puts both into the shared state G(), and dbMaster and dbData hand them out,
 * throwing when there is none or it is closed. closeConnections empties both places, after which
 * those two throw until the next opening. The other functions read and write the chosen server,
 * the server list, the login user and the passwords in Settings.
 */
#include "core/M_DB_Open.h"
#include "core/AppState.h"
#include "platform/Db.h"
#include "platform/Dialect.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Protect.h"
#include "platform/Schema.h"
#include "platform/Settings.h"

#include <QCoreApplication>

QString Get_ServerName() { return Settings::get(AppKey, Keys::ServerSection, Keys::SelectServer); }

QString Get_SaPwd() {
    return Protect::unprotect(Settings::get(AppKey, Keys::PwdSection, Keys::SaPwd));
}

void Set_SaPwd(const QString &password) {
    Settings::set(AppKey, Keys::PwdSection, Keys::SaPwd, Protect::protect(password));
}

// Reading also refreshes the copy in the shared state, so G().LoginUser is current only after this
// call.
QString Get_LoginUser() {
    G().LoginUser = Settings::get(AppKey, Keys::LoginSection, Keys::LoginUser);
    return G().LoginUser;
}

// Kind 0 picks the application key by RC_Ver, kind 1 by FN_Ver. An unlisted kind or version, and a
// failed read, give an empty string, so the caller can't tell these from a password that was not
// stored.
QString Get_OtherServerPwd(const QString &server, int kind) {
    QString app;
    if (kind == 0) {
        switch (G().RC_Ver) {
        case 3: app = QStringLiteral("QRT3"); break;
        case 4:
        case 40: app = QStringLiteral("QRT4"); break;
        case 50: app = QStringLiteral("QRT5"); break;
        default: break;
        }
    } else if (kind == 1) {
        switch (G().FN_Ver) {
        case 3:
        case 35: app = QStringLiteral("QRT3"); break;
        case 4: app = QStringLiteral("QRT4"); break;
        default: break;
        }
    }
    if (app.isEmpty())
        return QString();
    try {
        return Settings::get(app, QStringLiteral("ServerPWD"), server);
    } catch (...) {
        return QString();
    }
}

void Set_OtherServer(const QString &server) {
    // Compatibility normalization and lower case let full-width or capital spellings of the local
    // name match too. Only the comparison uses this form; the network path takes the name as
    // given.
    const QString s = server.normalized(QString::NormalizationForm_KC).toLower();
    G().OtherServerPath = s == Keys::LocalServer ? G().OtherServerDrive
                                                         : QStringLiteral("\\\\") + server + QStringLiteral("\\");
}

void Set_OtherServer2(const QString &server) { Set_OtherServer(server); }

QString takeoffServerName(const QString &chooser) { return Settings::get(AppKey, Keys::TakeoffSection, chooser); }

void saveTakeoffServer(const QString &chooser, const QString &server) {
    Settings::set(AppKey, Keys::TakeoffSection, chooser, server);
}

QStringList serverList() {
    QStringList out;
    for (const auto &kv : Settings::entries(AppKey, Keys::ServerSection))
        out << kv.second;
    return out;
}

// The section is removed first so that servers no longer listed disappear; `list` must therefore
// be complete. The chosen server is skipped because serverList returns its entry with the others,
// and it would appear twice.
void Save_cmbServerName(const QString &chosen, const QStringList &list) {
    Settings::removeSection(AppKey, Keys::ServerSection);
    Settings::set(AppKey, Keys::ServerSection, Keys::SelectServer, chosen);
    QString key = Keys::ServerSection;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i) == chosen)
            continue;
        // The key grows with each entry instead of being rebuilt: the suffixes run "0", "01",
        // "012", so no two entries share a key.
        key += QString::number(i);
        Settings::set(AppKey, Keys::ServerSection, key, list.at(i));
    }
}

void openConnections(const QString &server) {
    // the connections must close before Qt SQL's own statics go away
    static const bool closeAtExit = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(closeConnections);
        return true;
    }();
    Q_UNUSED(closeAtExit);
    // The old connections go first, so if the opening below fails, dbMaster and dbData throw
    // rather than work on the previous server.
    closeConnections();
    // the embedded databases take no password: its key file is not read for them
    const QString pwd = Db::isLocalServer(server) ? QString() : Get_SaPwd();
    auto master = Db::open(server, QString::fromUtf8(Db::MasterName), pwd);
    auto data = Db::open(server, QString::fromUtf8(Db::DataName), pwd);
    Schema::createMissing(*master, Schema::Database::Master);
    Schema::createMissing(*data, Schema::Database::Data);
    // Both are handed over only after both opened and their missing tables were created. An
    // exception before this point destroys the local ones and leaves the shared state empty.
    G().DbMaster = std::move(master);
    G().DbData = std::move(data);
}

void openConnectionsFromSettings() { openConnections(Get_ServerName()); }

namespace {
// No connection to work on: the box names the engine of the server in use
// as the source, as the statements' failures do.
[[noreturn]] void notConnected() {
    const Dialect &d = Db::isLocalServer(Get_ServerName()) ? Dialect::sqlite() : Dialect::postgres();
    throw QrtError(QrtError::General, MsgBox::NoServer, d.name());
}
}  // namespace

Db &dbMaster() {
    if (!G().DbMaster || !G().DbMaster->isOpen())
        notConnected();
    return *G().DbMaster;
}

Db &dbData() {
    if (!G().DbData || !G().DbData->isOpen())
        notConnected();
    return *G().DbData;
}

// Also runs with nothing open, as at the first openConnections, hence the null tests. Both
// connections are closed before either object is released.
void closeConnections() {
    if (G().DbMaster)
        G().DbMaster->close();
    if (G().DbData)
        G().DbData->close();
    G().DbMaster.reset();
    G().DbData.reset();
}

// Returns whether a message was shown; on false nothing was, and the caller still has the error to
// deal with. A general error shows the fixed no-server text instead of its own description.
bool showConnectError(const QrtError &e) {
    switch (e.number()) {
    case QrtError::General:
        MsgBox::show(MsgBox::NoServer, MsgBox::Icon::Critical);
        return true;
    case QrtError::LoginFailed:
    case QrtError::BadFile:
        MsgBox::show(e.description(), MsgBox::Icon::Critical);
        return true;
    default:
        return false;
    }
}
