#pragma once
#include "platform/SourceDb.h"

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QrtError;

// A version-2 file's tables as the reader program (jetreader, installed
// beside QRTYV) hands them back through its pipe, and the bytes they travel
// in: the tables, or the error that refused the file.
namespace Jet {

// The reader writes to this descriptor and to nothing else.
constexpr int ReaderPipe = 3;

struct Table {
    QString name;
    QSharedPointer<const QStringList> columns;
    QList<SourceDb::Stored> kinds;
    QList<QVariantList> rows;
};

// QrtError::BadFile for a damaged file, naming it and the cause.
[[noreturn]] void damaged(const QString &path, const QString &cause);

QByteArray encode(const QList<Table> &tables);
QByteArray encode(const QrtError &e);
// False when the bytes are not whole; the error the reader sent is thrown.
bool decode(const QByteArray &bytes, QList<Table> *tables);

}  // namespace Jet
