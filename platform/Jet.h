#pragma once
#include "platform/SourceDb.h"

#include <QString>

// A version-2 file of the take-off programs (a Jet 3 or Jet 4 database),
// read in process and never written. Jet 3 texts are CP932. Longs, Doubles
// and Currency are read from their stored bytes, so no digit is lost to a
// text form; Null and zero-length texts are kept apart. A file that is cut
// short or whose tables cannot be read whole is refused when it is opened.
class JetSource : public SourceDb {
public:
    // QrtError::BadFile when the file is missing, unreadable, not a Jet
    // database or damaged (a table holds fewer rows than its definition
    // counts, a definition cannot be read): the message names the file and
    // the cause.
    explicit JetSource(const QString &path);
    ~JetSource() override;
    JetSource(const JetSource &) = delete;
    JetSource &operator=(const JetSource &) = delete;

    QString path() const { return m_path; }
    QStringList tables() override;
    QStringList columns(const QString &table) override;
    QList<SourceRow> rows(const QString &table) override;

private:
    [[noreturn]] void damaged(const QString &cause) const;
    void *tableDef(const QString &stored) const;   // MdbTableDef with its columns; damaged() when unreadable
    void checkRows(void *def, const QString &stored, unsigned scanned) const;
    void checkWhole(qint64 size);

    QString m_path;
    void *m_mdb = nullptr;   // MdbHandle
    QStringList m_tables;
};
