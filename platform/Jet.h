#pragma once
#include "platform/SourceDb.h"

#include <QList>
#include <QString>

// A version-2 file of the take-off programs (a Jet 3 or Jet 4 database),
// read and never written. Jet 3 texts are CP932. Longs, Doubles and
// Currency are read from their stored bytes, so no digit is lost to a text
// form; Null and zero-length texts are kept apart.
//
// libmdb trusts the page numbers, offsets and counts it finds in the file:
// one damaged byte can send it past its buffers or round a page chain for
// ever. So the whole file is read, and checked, by a process of its own,
// limited in processor time, that hands back every table; a crash or a
// loop there refuses the file and never reaches the program.
class JetSource : public SourceDb {
public:
    // QrtError::BadFile when the file is missing, unreadable, not a Jet
    // database or damaged (a table holds fewer rows than its definition
    // counts, a definition cannot be read, the reading process fails): the
    // message names the file and the cause.
    explicit JetSource(const QString &path);

    QString path() const { return m_path; }
    QStringList tables() override;
    QStringList columns(const QString &table) override;
    QList<SourceRow> rows(const QString &table) override;
    QList<Stored> storedKinds(const QString &table) override;

    // One table as the reading process hands it back.
    struct Table {
        QString name;
        QSharedPointer<const QStringList> columns;
        QList<Stored> kinds;
        QList<QVariantList> rows;
    };

private:
    const Table &table(const QString &name);

    QString m_path;
    QList<Table> m_tables;
};
