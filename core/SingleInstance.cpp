/*
 * Uses a lock file as the mark of a running program; the mark lasts while the caller keeps the
 * returned lock.
 */
#include "core/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

std::unique_ptr<QLockFile> takeSingleInstance() {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    auto lock = std::make_unique<QLockFile>(runtime + QStringLiteral("/QRTYV.lock"));
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}
