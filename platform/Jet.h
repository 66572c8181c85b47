#pragma once
#include "platform/JetTables.h"
#include "platform/SourceDb.h"

#include <QList>
#include <QString>

// A version-2 file of the take-off programs (a Jet 3 or Jet 4 database),
// read and never written. Jet 3 texts are CP932. Longs, Doubles and
// Currency are read from their stored bytes, so no digit is lost to a text
// form; Null and zero-length texts are kept apart.
//
// libmdb trusts what it finds in the file, so the whole file is read, and
// checked, by the reader program jetreader (installed beside QRTYV, and
// found beside the running program), started apart with no descriptor of
// ours but its pipe. It hands back every table; a crash, a loop or a hang
// there refuses the file and never reaches the program, and it ends with
// the program. Meanwhile the window system's events go through (Busy), and
// the 処理中 window's ｷｬﾝｾﾙ (Busy::cancel) ends the reader.
class JetSource : public SourceDb {
public:
    // QrtError::BadFile when the file is missing, unreadable, not a Jet
    // database or damaged (a table holds more or fewer rows than its
    // definition counts, a definition cannot be read, the reader fails or
    // does not end): the message names the file and the cause.
    // QrtError::Cancel when the user cancelled the read.
    explicit JetSource(const QString &path);

    QString path() const { return m_path; }
    QStringList tables() override;
    QStringList columns(const QString &table) override;
    QList<SourceRow> rows(const QString &table) override;
    QList<Stored> storedKinds(const QString &table) override;

    using Table = Jet::Table;

private:
    const Table &table(const QString &name);

    QString m_path;
    QList<Table> m_tables;
};
