#pragma once
// The frame every import from a take-off program runs in.
//
// An import is a function from its source and the target to rows written.
// A version-2 file import, for instance (u() = QString::fromUtf8):
//
//     JetSource src(path);                                // fails before any question
//     Import::Target t;
//     if (F_QRT取込::ask(Import::Kind::RC2, defaultName, t, parent) != F_QRT取込::Accepted)
//         return false;                                   // cancelled: nothing changed
//     Import::run(dbData(), t, [&](Import::Writer &w) {
//         const QString table = u("物件概要３コンクリート");
//         const QList<SourceRow> rows = Import::rowsOf(src, table, {u("コンクリート強度"), u("変更名称")});
//         w.replace(u("物件用ｺﾝｸﾘｰﾄ強度"));               // the target's rows go
//         for (int i = 0; i < rows.size(); ++i)            // the number is filled in
//             w.insert(u("物件用ｺﾝｸﾘｰﾄ強度"), {{u("コード"), Import::trimmed(rows[i].value(0))},
//                                              {u("名称"), Import::trimmed(rows[i].value(1))}},
//                      {table, i + 1});
//         if (w.target().gaiyoUwagaki)
//             w.writeGaiyo({{u("データ区分"), u("0")}, {u("工事名称"), w.target().kojiMeisyo}},
//                          Import::Writer::Rewrite);
//     });
//     return true;                                        // committed: show the end message
//
// run() holds the whole import in one transaction: the body throws QrtError
// on the first fault and the target is left as it was; the error then says
// that nothing was changed. Only after the commit does run() return (so the
// success message comes after it), and only then is GaiyoMente_Flag set, and
// only when the body created or rewrote this project's overview.
//
// The Writer fills in the construction number (trimmed, as every lookup and
// delete finds it) and checks each value against its target column before
// it is written: a number column takes numbers (or texts that read as one),
// a column that may not be empty a value, a text column no more characters
// than its width. A longer text is cut to the width, as the record sheets
// store what is typed; an import that leaves such values unset says so
// (Writer::Misfit). Any other value that does not fit stops the import with
// the table, the source row and the column named. Target column names are
// matched without regard to width (工事NO and 工事ＮＯ name one column).
// Rows are sent in batches through statements prepared once; every other
// statement of the Writer, and db(), sends the rows held first.
//
// A source without an overview row never leaves rows under a number that has
// no 工事概要 row: run() then adds one with the name from the target dialog.
//
// The caller (a menu command) holds the exclusive lock of kind 12 around all
// of this (import/ImportCommands.cpp).
#include "platform/SourceDb.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class Db;
namespace Schema {
struct Column;
}

namespace Import {

// Which import runs: it chooses the target dialog's questions.
enum class Kind {
    RC,    // QRT/RC Ver.3-5 database
    RC2,   // QRT/RC Ver.2 file
    ST,    // QRT/鉄骨 Ver.2 file
    FN,    // QRT/仕上 database and Ver.2 file
    UN,    // VERIDAN
};
// The kind as the dialog's QRT_SystemStr spells it ("", "RC2", "ST", "FN", "UN").
QString kindText(Kind k);

// The target dialog's answers.
struct Target {
    QString kojiNo;          // as typed, leading blanks removed
    QString kojiMeisyo;      // as typed, leading blanks removed
    bool newKoji = true;     // 工事概要 holds no row of the number (templates count)
    bool gaiyoUwagaki = true;  // the overview row may be written
    bool kaiUwagaki = true;    // the floor rows may be written
    // The number as stored and as every lookup finds it: blanks off both ends.
    QString storedNo() const;
};

// Where a source row came from, for error messages ("" / 0: not from a row).
struct At {
    QString table;
    int row = 0;   // 1-based
};

// Rows written per target table.
using Counts = QMap<QString, int>;

class Writer {
public:
    Writer(Db &db, const Target &t);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    const Target &target() const { return m_t; }
    // The project database, with every row inserted so far written.
    Db &db();

    // What becomes of a value its column cannot take. Cut (the default): a
    // text too long is cut to the column's width, any other misfit stops
    // the import. Unset: the column is left unset and the rest is stored.
    enum class Misfit { Cut, Unset };
    void setMisfit(Misfit m) { m_misfit = m; }
    // How many rows the import is about to write (for the progress shown).
    void expect(int rows) { m_expected = rows; }

    // Deletes the target's rows of the table.
    void replace(const QString &table);
    // Inserts a row with the target's number; values keyed by column name.
    void insert(const QString &table, const QVariantMap &values, const At &at = {});
    // The same with the columns and the values side by side; a list of
    // columns used row after row is looked up once.
    void insert(const QString &table, const QStringList &columns, const QVariantList &values, const At &at = {});

    // The overview row of the target: inserted when there is none (データ区分
    // '0' and the dialog's name unless given), otherwise updated (only the
    // given columns). Rewrite marks a rewrite of the
    // overview (the overview defaults are applied at its next opening);
    // Figures an update of some figures only. Inserting always counts as
    // creating it.
    enum Overview { Rewrite, Figures };
    void writeGaiyo(const QVariantMap &values, Overview kind, const At &at = {});
    // Whether the target has an overview row now.
    bool hasGaiyo();

    // The value checked against the column: what is written (a long text
    // cut), or QrtError naming the table, the source row and the column.
    QVariant checked(const QString &table, const QString &column, const QVariant &value, const At &at) const;

    const Counts &counts() const { return m_counts; }
    bool overviewMade() const { return m_overviewMade; }
    int inserted() const { return m_inserted; }

    // Writes the rows held back for batching.
    void flush();

private:
    QVariant checked(const QString &table, const Schema::Column &c, const QVariant &value, const At &at) const;
    struct Batches;
    Db &m_db;
    Target m_t;
    QString m_storedNo;
    Counts m_counts;
    bool m_overviewMade = false;
    int m_inserted = 0;
    int m_expected = 0;
    Misfit m_misfit = Misfit::Cut;
    std::unique_ptr<Batches> m_batches;
};

using Body = std::function<void(Writer &)>;

// Runs the body in one transaction on db (see the top of this file). Throws
// QrtError when it failed; the target is then as it was.
Counts run(Db &db, const Target &t, const Body &body);

// ---- reading the source ----

// Every row of the source table, after checking that it has these columns;
// QrtError naming the table or column when it does not.
QList<SourceRow> rowsOf(SourceDb &src, const QString &table, const QStringList &columns);
// The same, ordered by the columns `orderBy` (a version-2 file keeps its
// stored order).
QList<SourceRow> rowsOf(SourceDb &src, const QString &table, const QStringList &columns, const QStringList &orderBy);
// Null (or missing) in the sense of the source: a Null field.
bool isNull(const QVariant &v);
// The value as text, Null giving "".
QString text(const QVariant &v);
// Blanks (half- and full-width) removed at both ends.
QString trimmed(const QVariant &v);
// The value, Null or blank giving 0.
QVariant number(const QVariant &v);

}  // namespace Import
