/*
 * Handles SQLite databases as whole files: copying, checking and clearing what lies beside them.
 * Copying and checking both go through readOnly(), which gives each call a connection of its own
 * and removes it afterwards, also when the work throws. A copy is built under a temporary name and
 * takes its final name only when complete, so a failure leaves the old target as it was. The check
 * reports faults through its return value, while the other two throw.
 */
#include "platform/SqliteFile.h"
#include "platform/ErrorText.h"
#include "platform/QrtError.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <cerrno>
#include <cstdio>

namespace SqliteFile {

namespace {

constexpr long WriteFailed = 75;

// The file's own name stands for the database in messages.
QString dbName(const QString &path) { return QFileInfo(path).completeBaseName(); }

// Qt keeps connections by name for the whole process, and reusing a name would replace one still
// in use. The atomic counter keeps names apart across threads too.
QString nextName() {
    static QAtomicInt n;
    return QStringLiteral("sqlitefile_%1").arg(n.fetchAndAddRelaxed(1));
}

// Runs `body` on a read-only connection to the file; the connection is
// gone when it returns. `untouched`: the main file alone is read, and no
// log or shared-memory file is made beside it.
template <typename Body>
void readOnly(const QString &path, bool untouched, Body body) {
    // The inner block ends the life of `db` before removeDatabase(), which Qt requires: a
    // connection must have no handle left when it is removed.
    const QString name = nextName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (untouched) {
            // Encoding the path keeps a ? or # in a file name from being read as part of the URI.
            // `immutable` makes SQLite skip locking and ignore the log, so what is still in the
            // log is not seen.
            db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                               QStringLiteral("?immutable=1"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        } else {
            db.setDatabaseName(path);
            // A database locked by another connection is waited for up to 15 seconds before the
            // call fails.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=15000"));
        }
        try {
            if (!db.open())
                throw QrtError(QrtError::BadFile, ErrorText::sql(db.lastError(), dbName(path), path));
            body(db);
        } catch (...) {
            db.close();
            // `db` is still in scope here, so its handle is let go by hand before the removal.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace

void copy(const QString &from, const QString &to) {
    if (!QFileInfo(from).isFile())
        throw QrtError(53, QStringLiteral("データベースファイル「%1」がありません。").arg(QDir::toNativeSeparators(from)));
    // The same folder means the same file system, which the rename needs to replace the target in
    // one step. The random name is also new, as VACUUM INTO refuses a file that already has
    // content.
    const QString temp = QFileInfo(to).absolutePath() + QStringLiteral("/.") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");
    try {
        readOnly(from, false, [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            // the database's own snapshot: pages still in its log come along
            if (!q.prepare(QStringLiteral("VACUUM INTO ?")))
                throw QrtError(QrtError::BadFile, ErrorText::sql(q.lastError(), dbName(from), from));
            q.addBindValue(temp);
            if (!q.exec())
                throw QrtError(QrtError::BadFile, ErrorText::sql(q.lastError(), dbName(from), from));
        });
        // replaces an old file in one step
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0) {
            // Read at once, before building the message can change errno.
            const int err = errno;
            throw QrtError(WriteFailed, QStringLiteral("「%1」に書き込めません。%2").arg(QDir::toNativeSeparators(to), ErrorText::cause(err, to)));
        }
    } catch (...) {
        // Covers a failed VACUUM and a failed rename alike; nothing happens if the file was never
        // made.
        QFile::remove(temp);
        throw;
    }
}

bool sound(const QString &path, QString *why) {
    auto fault = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fault(ErrorText::file(path, QStringLiteral("を開けません"), f));
    // The header is 16 bytes with its closing zero, so an empty or shorter file fails here, before
    // SQLite is asked.
    if (!f.read(16).startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return fault(QStringLiteral("データベースの形式ではありません。"));
    f.close();
    QString result;
    try {
        readOnly(path, true, [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check")))
                throw QrtError(QrtError::BadFile, ErrorText::sql(q.lastError(), dbName(path), path));
            // A good database gives the single row "ok", so the first row decides. No row leaves
            // the text empty, which is reported as a check that could not be made.
            result = q.next() ? q.value(0).toString() : QString();
        });
    } catch (const QrtError &e) {
        return fault(e.description());
    }
    // SQLite lists the damaged pages: nothing a user can act on
    if (result != QLatin1String("ok"))
        return fault(result.isEmpty() ? QStringLiteral("データベースを検査できません。")
                                      : QStringLiteral("データベースの中身が壊れています。"));
    return true;
}

void removeSideFiles(const QString &path) {
    // A file that is absent is passed over; the first that cannot be deleted ends the loop, and
    // later ones stay.
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        QFile side(path + QLatin1String(suffix));
        if (side.exists() && !side.remove())
            throw QrtError(WriteFailed, ErrorText::file(side.fileName(), QStringLiteral("を削除できません"), side));
    }
}

}  // namespace SqliteFile
