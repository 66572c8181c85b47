/*
 * Writes imported rows into one project inside a single transaction. run creates a Writer and
 * passes it to the import's body, which deletes old rows, inserts new ones and fills the overview;
 * values are checked against the schema and rows are held back to go out in batches. Methods that
 * read or change the database directly therefore flush first, and run flushes before it commits.
 * The shared overview flags are set only after the commit. rowsOf and the small value helpers
 * serve the side that reads the source.
 */
#include "import/ImportFrame.h"
#include "import/SourceKinds.h"
#include "core/AppState.h"
#include "core/M_A002.h"
#include "platform/Busy.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace Import {

namespace {
const QString Gaiyo = QStringLiteral("工事概要");

// The schema's column that `name` names, matched without regard to width.
const Schema::Column &targetColumn(const QString &table, const QString &name) {
    // An exact name wins over one that matches only by key; among several key matches the first in
    // the schema counts. Writer keeps the addresses of the columns found, so the schema's columns
    // must stay in place while an import runs.
    const Schema::Table &t = Schema::table(table);
    for (const Schema::Column &c : t.columns)
        if (c.name == name)
            return c;
    const QString key = SourceDb::nameKey(name);
    for (const Schema::Column &c : t.columns)
        if (SourceDb::nameKey(c.name) == key)
            return c;
    throw QrtError(3265, u("取込先 %1 に列 %2 がありません。").arg(table, name));
}

QString where(const QString &table, const QString &column, const At &at) {
    QString s = u("取込先 %1 の列 %2").arg(table, column);
    if (!at.table.isEmpty())
        s = u("取込元 %1 の %2 行目、").arg(at.table).arg(at.row) + s;
    return s;
}

// The same for a row the database refused.
QString rowWhere(const QString &table, const At &at) {
    QString s = u("取込先 %1").arg(table);
    if (!at.table.isEmpty())
        s = u("取込元 %1 の %2 行目、").arg(at.table).arg(at.row) + s;
    return s;
}

// Runs a statement; a refusal names the table and the source row.
void execAt(Db &db, const QString &sql, const QVariantList &params, const QString &table, const At &at) {
    // The error keeps its number and source, so callers can still tell errors apart by number;
    // only the description gains the place.
    try {
        db.exec(sql, params);
    } catch (const QrtError &e) {
        throw QrtError(e.number(), rowWhere(table, at) + u(": ") + e.description(), e.source());
    }
}

QString notChanged(const Target &t) {
    return u("取り込みを中止しました。工事NO [%1] のデータは取り込み前のままです。").arg(t.storedNo());
}

// Largest amount, of either sign, that checked accepts for a Money column.
constexpr double MoneyLimit = 922337203685477.0;
}  // namespace

QString kindText(Kind k) {
    switch (k) {
    case Kind::RC: return QString();
    case Kind::RC2: return QStringLiteral("RC2");
    case Kind::ST: return QStringLiteral("ST");
    case Kind::FN: return QStringLiteral("FN");
    case Kind::UN: return QStringLiteral("UN");
    }
    return QString();
}

// The number in the form the schema's condition uses for comparing it, so that inserted rows are
// found again by the same condition.
QString Target::storedNo() const { return Schema::sameKojiNo(Gaiyo, kojiNo).value.toString(); }

// Rows held back until a batch is full, all of one table and one set of
// columns, in the order they were inserted; the statements prepared for
// them are kept for the whole import.
struct Writer::Batches {
    QString table;
    QStringList columns;   // quoted
    // One flat list: value c of row r stands at r * columns.size() + c, which flush relies on when
    // it cuts out a batch.
    QVariantList params;   // row after row
    std::vector<At> at;
    int rows = 0;
    std::vector<const Schema::Column *> shape;   // of the rows held
    std::vector<const Schema::Column *> rowShape;   // of the row being added
    QVariantList rowParams;
    // Keyed by the statement text, which differs with the table, the columns and the number of
    // rows.
    QHash<QString, std::shared_ptr<Db::Prepared>> statements;
    // A running total over all tables, for the progress display only.
    qint64 written = 0;

    // The last list of columns inserted, resolved against its table: the
    // construction number's column and, for each other column, its place
    // among the values. A caller that inserts row after row with one list
    // has it resolved once.
    QString resolvedTable;
    QStringList resolvedFor;
    const Schema::Column *noColumn = nullptr;
    std::vector<std::pair<int, const Schema::Column *>> resolved;

    // Rows per statement: well below the engines' limits on parameters.
    int batchRows() const { return std::max(1, std::min(100, 900 / int(columns.size()))); }
};

Writer::Writer(Db &db, const Target &t)
    : m_db(db), m_t(t), m_storedNo(t.storedNo()), m_batches(std::make_unique<Batches>()) {}

// Defined here, where Batches is complete, as its owning pointer requires. Nothing is flushed:
// rows still held when an import fails are simply dropped.
Writer::~Writer() = default;

// The held rows go out first, so statements the caller runs itself see everything inserted so far.
Db &Writer::db() {
    flush();
    return m_db;
}

void Writer::flush() {
    Batches &b = *m_batches;
    if (b.rows == 0)
        return;
    const int per = b.batchRows(), width = int(b.columns.size());
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(Db::quoted(b.table), b.columns.join(QLatin1Char(',')));
    // For three columns this builds "(?,?,?," and the next line turns the last comma into the
    // closing bracket.
    QString one = QStringLiteral("(") + QStringLiteral("?,").repeated(width);
    one.back() = QLatin1Char(')');
    int done = 0;
    while (done < b.rows) {
        const int n = std::min(per, b.rows - done);
        // Repeats the group with a comma after each and cuts the last comma: two rows of two
        // columns give "(?,?),(?,?)".
        const QString sql = head + (one + QLatin1Char(',')).repeated(n).chopped(1);
        // A reference into the map, so a statement prepared below is kept for later batches with
        // the same text.
        std::shared_ptr<Db::Prepared> &st = b.statements[sql];
        try {
            if (!st)
                st = m_db.prepare(sql);
            // The usual single batch passes the whole list without copying; otherwise the slice
            // for these n rows is taken.
            st->exec(n == b.rows ? b.params : b.params.mid(done * width, n * width));
        } catch (const QrtError &e) {
            At from = b.at[size_t(done)];
            QString where = rowWhere(b.table, from);
            const At &last = b.at[size_t(done + n - 1)];
            // The database refuses the statement as a whole, so the guilty row is unknown. When
            // the batch starts and ends in the same source table, the message gives the range of
            // rows; otherwise it names the first row.
            if (n > 1 && !from.table.isEmpty() && last.table == from.table && last.row != from.row)
                where = u("取込元 %1 の %2～%3 行目のいずれか、取込先 %4").arg(from.table).arg(from.row).arg(last.row).arg(b.table);
            throw QrtError(e.number(), where + u(": ") + e.description(), e.source());
        }
        done += n;
        b.written += n;
        Busy::step(u("書込"), b.written, m_expected);
    }
    // Counted after all statements have succeeded. The table and column shape stay set, and insert
    // replaces them when it starts the next batch.
    m_counts[b.table] += b.rows;
    b.params.clear();
    b.at.clear();
    b.rows = 0;
}

void Writer::replace(const QString &table) {
    // Keeps the order of the calls: rows inserted before this call are written first and then fall
    // under the deletion, while later ones survive.
    flush();
    const Schema::Condition same = Schema::sameKojiNo(table, m_t.kojiNo);
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Db::quoted(table), same.sql), {same.value});
    // Gives the table an entry in the counts, 0 if it had none, so a table that was emptied and
    // received no rows is still reported.
    m_counts.insert(table, m_counts.value(table));
}

QVariant Writer::checked(const QString &table, const QString &column, const QVariant &value, const At &at) const {
    return checked(table, targetColumn(table, column), value, at);
}

// Returns the value as it is to be stored, or throws an error naming the column and, where known,
// the source row. A null passes unless the column forbids it.
QVariant Writer::checked(const QString &table, const Schema::Column &c, const QVariant &value, const At &at) const {
    auto fail = [&](const QString &why) -> QrtError {
        return QrtError(QrtError::TypeMismatch, where(table, c.name, at) + u(": ") + why);
    };
    if (isNull(value)) {
        if (c.notNull)
            throw fail(u("値がありません。"));
        return vNull();
    }
    double d = 0;
    switch (c.type) {
    case Schema::Type::Text: {
        QString s = value.toString();
        if (s.isNull())
            s = QLatin1String("");   // an empty text, not Null
        // With width 3, "ABCDE" is cut to "ABC", unless misfits are to be left unset; then it
        // throws, and the caller leaves the column out. A width of 0 means no limit.
        if (c.width > 0 && s.size() > c.width) {
            if (m_misfit == Misfit::Unset)
                throw fail(u("「%1」は %2 文字を超えています。").arg(s).arg(c.width));
            s.truncate(c.width);
        }
        return s;
    }
    case Schema::Type::Integer:
        // Fractions are refused, not rounded: 2.5 fails and 3.0 is stored as 3. The range is
        // tested before the conversion and is symmetric, so -2147483648 is refused too.
        if (!isVNumeric(value, &d) || d != std::floor(d) || std::fabs(d) > 2147483647.0)
            throw fail(u("「%1」は整数ではありません。").arg(value.toString()));
        return qlonglong(d);
    case Schema::Type::Double:
    case Schema::Type::Money:
        // Infinity and NaN count as numbers that cannot be stored, and are kept from the limit
        // test below, which a NaN would pass.
        if (!isVNumeric(value, &d) || !std::isfinite(d))
            throw fail(u("「%1」は数値ではありません。").arg(value.toString()));
        if (c.type == Schema::Type::Money && std::fabs(d) > MoneyLimit)
            throw fail(u("「%1」は大きすぎます。").arg(value.toString()));
        return d;
    case Schema::Type::DateTime:
        return value;
    }
    return value;
}

void Writer::insert(const QString &table, const QVariantMap &values, const At &at) {
    // A map returns its keys and its values in the same order, so the two lists match by position.
    insert(table, values.keys(), values.values(), at);
}

void Writer::insert(const QString &table, const QStringList &columns, const QVariantList &values, const At &at) {
    Batches &b = *m_batches;
    // Comparing the addresses of the list data is a cheap first test. It is reliable because
    // resolvedFor shares the caller's data: the address stays in use, and a caller that changes
    // its list gets a new one.
    if (columns.constData() != b.resolvedFor.constData() || table != b.resolvedTable) {
        if (table != b.resolvedTable || columns != b.resolvedFor) {
            const QString noName = Schema::kojiNoColumn(table);
            b.noColumn = &targetColumn(table, noName);
            b.resolved.clear();
            for (int i = 0; i < columns.size(); ++i) {
                const Schema::Column *c = &targetColumn(table, columns.at(i));
                // A number column in the caller's list is passed over; the row always gets the
                // number of the target project.
                if (c != b.noColumn)
                    b.resolved.emplace_back(i, c);
            }
            b.resolvedTable = table;
        }
        // Also done when an equal list came from another address, so the next row with that list
        // passes the quick test.
        b.resolvedFor = columns;
    }
    // the columns this row writes: all of them, unless misfits are left unset
    std::vector<const Schema::Column *> &shape = b.rowShape;
    QVariantList &params = b.rowParams;
    shape.clear();
    params.clear();
    shape.push_back(b.noColumn);
    // Outside the try below, because a row without its project number must not be stored: an error
    // here stops the import.
    params << checked(table, *b.noColumn, m_storedNo, at);
    for (const auto &[i, c] : b.resolved) {
        if (m_misfit == Misfit::Cut) {
            // Cutting helps only texts that are too long; other misfits, such as a text in an
            // integer column, throw and end the import. A missing value at the end of a short list
            // counts as null.
            params << checked(table, *c, values.value(i), at);
            shape.push_back(c);
            continue;
        }
        try {
            params << checked(table, *c, values.value(i), at);
        } catch (const QrtError &) {
            continue;   // left unset, the rest of the row is stored
        }
        shape.push_back(c);
    }
    // One statement serves one table and one set of columns. If two held rows write A and B and
    // the next one writes only A, the two go out first and a new batch begins.
    if (b.rows > 0 && (b.table != table || b.shape != shape))
        flush();
    if (b.rows == 0) {
        b.table = table;
        b.shape = shape;
        b.columns.clear();
        for (const Schema::Column *c : shape)
            b.columns << Db::quoted(c->name);
    }
    b.params.append(params);
    b.at.push_back(at);
    // Tested after adding, so the held rows never exceed one statement's worth.
    if (++b.rows >= b.batchRows())
        flush();
    // Counts rows accepted, which may still be waiting in the batch.
    ++m_inserted;
    if (table == Gaiyo)
        m_overviewMade = true;
}

bool Writer::hasGaiyo() {
    // The overview itself may be among the held rows and would not be found otherwise.
    flush();
    const Schema::Condition same = Schema::sameKojiNo(Gaiyo, m_t.kojiNo);
    return !isVEmpty(m_db.scalar(QStringLiteral(R"(SELECT 1 FROM "工事概要" WHERE %1)").arg(same.sql), {same.value}));
}

// Inserts the overview when the project has none; otherwise updates just the columns given and
// leaves the others alone. kind matters only for the update: an inserted overview counts as made
// in either case.
void Writer::writeGaiyo(const QVariantMap &values, Overview kind, const At &at) {
    if (!hasGaiyo()) {
        // a new overview is a project's, named as the dialog says unless given
        QVariantMap row = values;
        if (!row.contains(u("データ区分")))
            row.insert(u("データ区分"), u("0"));
        if (!row.contains(u("工事名称")))
            row.insert(u("工事名称"), m_t.kojiMeisyo);
        insert(Gaiyo, row, at);
        // Sent at once, so a refusal is reported from this call and not from some later insert.
        flush();
        return;
    }
    if (values.isEmpty())
        return;
    QStringList sets;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const Schema::Column &c = targetColumn(Gaiyo, it.key());
        QVariant v;
        try {
            v = checked(Gaiyo, c.name, *it, at);
        } catch (const QrtError &) {
            // The same choice as in insert: the misfit is left out and the other columns are still
            // updated.
            if (m_misfit == Misfit::Unset)
                continue;
            throw;
        }
        sets << Db::quoted(c.name) + QStringLiteral(" = ?");
        params << v;
    }
    if (sets.isEmpty())
        return;
    const Schema::Condition same = Schema::sameKojiNo(Gaiyo, m_t.kojiNo);
    // The number comes last, matching the place of the condition after the SET list.
    params << same.value;
    execAt(m_db, QStringLiteral(R"(UPDATE "工事概要" SET %1 WHERE %2)").arg(sets.join(QLatin1Char(',')), same.sql), params,
           Gaiyo, at);
    m_counts[Gaiyo] += 1;
    if (kind == Rewrite)
        m_overviewMade = true;
}

// Carries out a whole import. When a QrtError ends the body, the transaction is left without its
// commit and the error goes on with a line saying that the project's data is unchanged. Returns
// the rows written for each table.
Counts run(Db &db, const Target &t, const Body &body) {
    if (t.storedNo().isEmpty())
        throw QrtError(QrtError::TypeMismatch, u("工事NOがありません。"));
    Writer w(db, t);
    try {
        Transaction tx(db);
        body(w);
        // Rows still held would miss the commit, as neither the commit nor the Writer's destructor
        // sends them.
        w.flush();
        // rows under a number without an overview would never show in the list
        if (w.inserted() > 0 && !w.hasGaiyo())
            w.writeGaiyo({}, Writer::Rewrite);
        tx.commit();
    } catch (const QrtError &e) {
        throw QrtError(e.number(), e.description() + QLatin1Char('\n') + notChanged(t), e.source());
    }
    // After the commit, so a failed import never announces an overview.
    if (w.overviewMade()) {
        G().GaiyoMente_Flag = 1;
        G().GaiyoMente_KojiNO = t.storedNo();
    }
    return w.counts();
}

QList<SourceRow> rowsOf(SourceDb &src, const QString &table, const QStringList &columns) {
    return rowsOf(src, table, columns, {});
}

QList<SourceRow> rowsOf(SourceDb &src, const QString &table, const QStringList &columns, const QStringList &orderBy) {
    if (!src.hasTable(table))
        throw QrtError(QrtError::NoTable, u("取込元にテーブル %1 がありません。").arg(table));
    // The sort columns are checked with the others, so a missing one is reported by table and
    // column name before any row is read.
    for (const QString &c : columns + orderBy)
        if (!src.hasColumn(table, c))
            throw QrtError(3265, u("取込元のテーブル %1 に列 %2 がありません。").arg(table, c));
    checkStoredKinds(src, table, columns + orderBy);
    return orderBy.isEmpty() ? src.rows(table) : src.rows(table, orderBy);
}

bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

QString text(const QVariant &v) { return isNull(v) ? QString() : v.toString(); }

QString trimmed(const QVariant &v) { return trimBlanks(text(v)); }

// Null and blank become 0, so a column that forbids nulls accepts them. A text comes back trimmed
// but still as text; whether it is a number is decided later, in checked.
QVariant number(const QVariant &v) {
    if (isNull(v) || trimmed(v).isEmpty())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return trimmed(v);
    return v;
}

}  // namespace Import
