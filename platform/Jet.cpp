#include "platform/Jet.h"
#include "platform/QrtError.h"

#include <QFileInfo>
#include <QtEndian>
#include <mdbtools.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {
MdbHandle *handle(void *p) { return static_cast<MdbHandle *>(p); }

// A version-2 file always holds its tables: one missing means a damaged
// file or one of another program.
[[noreturn]] void noTable(const QString &path, const QString &table) {
    throw QrtError(QrtError::NoTable,
                   QStringLiteral("ファイル「%1」にテーブル「%2」がありません。ファイルが壊れているか、取り込むファイルではありません。")
                       .arg(QFileInfo(path).fileName(), table));
}

struct TableDef {
    MdbTableDef *t = nullptr;
    ~TableDef() {
        if (t)
            mdb_free_tabledef(t);
    }
};

// A fixed-width number straight from the row's bytes (little-endian).
QVariant fixedValue(const MdbField &f, int type) {
    const auto *p = static_cast<const uchar *>(f.value);
    switch (type) {
    case MDB_BYTE:
        if (f.siz >= 1)
            return qlonglong(p[0]);
        break;
    case MDB_INT:
        if (f.siz >= 2)
            return qlonglong(qFromLittleEndian<qint16>(p));
        break;
    case MDB_LONGINT:
        if (f.siz >= 4)
            return qlonglong(qFromLittleEndian<qint32>(p));
        break;
    case MDB_FLOAT:
        if (f.siz >= 4)
            return double(qFromLittleEndian<float>(p));
        break;
    case MDB_DOUBLE:
        if (f.siz >= 8)
            return qFromLittleEndian<double>(p);
        break;
    case MDB_MONEY:   // fixed point, four decimals
        if (f.siz >= 8)
            return double(qFromLittleEndian<qint64>(p)) / 10000.0;
        break;
    default:
        break;
    }
    throw QrtError(QrtError::BadFile, QStringLiteral("ファイルの内容が壊れています。"));
}

// A table's rows counted as a plain scan finds them. libmdb ends a scan
// quietly at a page it cannot read (past the end of a cut file), so the
// count is all there is to tell a short table from a whole one.
unsigned scannedRows(MdbTableDef *t) {
    mdb_rewind_table(t);
    unsigned n = 0;
    while (mdb_fetch_row(t))
        ++n;
    return n;
}
}

JetSource::JetSource(const QString &path) : m_path(path) {
    const QFileInfo fi(path);
    if (!fi.isFile() || !fi.isReadable())
        throw QrtError(QrtError::BadFile, QStringLiteral("ファイル '%1' を開けません。").arg(fi.fileName()));
    // Jet 3 files hold their texts in the code page of the machine that
    // wrote them: Japanese Windows.
    if (qEnvironmentVariableIsEmpty("MDB_JET3_CHARSET"))
        qputenv("MDB_JET3_CHARSET", "CP932");
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        throw QrtError(QrtError::BadFile,
                       QStringLiteral("ファイル '%1' はデータベースではないか、壊れています。").arg(fi.fileName()));
    m_mdb = mdb;
    mdb_set_boolean_fmt_numbers(mdb);
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        m_mdb = nullptr;
        throw QrtError(QrtError::BadFile,
                       QStringLiteral("ファイル '%1' はデータベースではないか、壊れています。").arg(fi.fileName()));
    }
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            m_tables << QString::fromUtf8(entry->object_name);
    }
    try {
        checkWhole(fi.size());
    } catch (...) {
        mdb_close(mdb);
        m_mdb = nullptr;
        throw;
    }
}

[[noreturn]] void JetSource::damaged(const QString &cause) const {
    throw QrtError(QrtError::BadFile, QStringLiteral("ファイル '%1' は壊れています（%2）。取り込めません。")
                                          .arg(QFileInfo(m_path).fileName(), cause));
}

void *JetSource::tableDef(const QString &stored) const {
    MdbHandle *mdb = handle(m_mdb);
    QByteArray name = stored.toUtf8();
    MdbTableDef *t = mdb_read_table_by_name(mdb, name.data(), MDB_TABLE);
    if (!t || !mdb_read_columns(t)) {
        if (t)
            mdb_free_tabledef(t);
        // the catalog names it, so its definition is there unless the file is cut
        damaged(QStringLiteral("テーブル「%1」の定義が読めません").arg(stored));
    }
    return t;
}

void JetSource::checkRows(void *def, const QString &stored, unsigned scanned) const {
    const unsigned defined = static_cast<MdbTableDef *>(def)->num_rows;
    if (scanned < defined)
        damaged(QStringLiteral("テーブル「%1」の %2 行のうち %3 行しか読めません").arg(stored).arg(defined).arg(scanned));
}

// Every table read through once before anything is taken from the file:
// a file cut short (a copy broken off, a full disk) must be refused whole,
// never imported as a project with rows missing.
void JetSource::checkWhole(qint64 size) {
    MdbHandle *mdb = handle(m_mdb);
    if (mdb->fmt->pg_size > 0 && size % mdb->fmt->pg_size != 0)
        damaged(QStringLiteral("ファイルの長さ %1 バイトがページの大きさ %2 バイトの倍数ではありません")
                    .arg(size)
                    .arg(qlonglong(mdb->fmt->pg_size)));
    QStringList all{QStringLiteral("MSysObjects")};
    all << m_tables;
    for (const QString &stored : all) {
        TableDef def{static_cast<MdbTableDef *>(tableDef(stored))};
        checkRows(def.t, stored, scannedRows(def.t));
    }
}

JetSource::~JetSource() {
    if (m_mdb)
        mdb_close(handle(m_mdb));
}

QStringList JetSource::tables() { return m_tables; }

QStringList JetSource::columns(const QString &table) {
    const QString stored = findTable(table);
    if (stored.isEmpty())
        noTable(m_path, table);
    TableDef def{static_cast<MdbTableDef *>(tableDef(stored))};
    QStringList out;
    for (unsigned i = 0; i < def.t->num_cols; ++i)
        out << QString::fromUtf8(static_cast<MdbColumn *>(g_ptr_array_index(def.t->columns, i))->name);
    return out;
}

QList<SourceRow> JetSource::rows(const QString &table) {
    const QString stored = findTable(table);
    if (stored.isEmpty())
        noTable(m_path, table);
    MdbHandle *mdb = handle(m_mdb);
    TableDef def{static_cast<MdbTableDef *>(tableDef(stored))};
    MdbTableDef *t = def.t;
    const unsigned n = t->num_cols;
    auto names = QSharedPointer<QStringList>::create();
    std::vector<std::unique_ptr<char[]>> bufs(n);
    std::vector<int> lens(n, 0);
    for (unsigned i = 0; i < n; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(t->columns, i));
        *names << QString::fromUtf8(col->name);
        bufs[i] = std::make_unique<char[]>(MDB_BIND_SIZE);
        mdb_bind_column(t, int(i) + 1, bufs[i].get(), &lens[i]);
    }
    QList<SourceRow> out;
    std::vector<MdbField> fields(MDB_MAX_COLS);
    mdb_rewind_table(t);
    while (mdb_fetch_row(t)) {
        // The bound texts cannot tell Null from a zero-length text; the
        // row's null mask can. The row's page is still in the buffer.
        int start = 0;
        size_t size = 0;
        if (mdb_find_row(mdb, int(t->cur_row) - 1, &start, &size) != 0)
            throw QrtError(QrtError::BadFile, QStringLiteral("ファイルの内容が壊れています。"));
        const int cracked = mdb_crack_row(t, start, size, fields.data());
        if (cracked < int(n))
            throw QrtError(QrtError::BadFile, QStringLiteral("ファイルの内容が壊れています。"));
        QVariantList values;
        values.reserve(int(n));
        for (unsigned i = 0; i < n; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(t->columns, i));
            const MdbField *f = &fields[i];   // cracked in column order
            if (col->col_type == MDB_BOOL) {   // the value is the null bit
                values << QVariant(bufs[i][0] == '1');
            } else if (!f || f->is_null) {
                values << QVariant();
            } else {
                switch (col->col_type) {
                case MDB_BYTE: case MDB_INT: case MDB_LONGINT:
                case MDB_FLOAT: case MDB_DOUBLE: case MDB_MONEY:
                    values << fixedValue(*f, col->col_type);
                    break;
                default:
                    values << QString::fromUtf8(bufs[i].get(), lens[i]);
                    break;
                }
            }
        }
        out << SourceRow(names, values);
    }
    checkRows(t, stored, unsigned(out.size()));
    return out;
}
