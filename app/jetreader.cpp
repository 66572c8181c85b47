// jetreader: reads one version-2 file (a Jet database) whole through
// libmdb and writes its tables, or the error that refused it, to the pipe
// QRTYV gave it as descriptor 3 (platform/JetTables.h). QRTYV starts it
// apart for each file (platform/Jet.cpp).
//
// libmdb trusts the page numbers, offsets and counts it finds in the file:
// one damaged byte can send it past its buffers or round a page chain for
// ever. Here that ends this process only: a crash, or the processor limit,
// and QRTYV refuses the file.
//   jetreader FILE PARENT_PID
#include "platform/JetTables.h"
#include "platform/QrtError.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <mdbtools.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using Stored = SourceDb::Stored;
using Jet::damaged;
using Jet::Table;

[[noreturn]] void notDatabase(const QString &path) {
    throw QrtError(QrtError::BadFile,
                   QStringLiteral("ファイル '%1' はデータベースではないか、壊れています。").arg(QFileInfo(path).fileName()));
}

struct TableDef {
    MdbTableDef *t = nullptr;
    ~TableDef() {
        if (t)
            mdb_free_tabledef(t);
    }
};

Stored storedKind(int type) {
    switch (type) {
    case MDB_TEXT: case MDB_MEMO:
        return Stored::Text;
    case MDB_BYTE: case MDB_INT: case MDB_LONGINT: case MDB_FLOAT: case MDB_DOUBLE: case MDB_MONEY: case MDB_NUMERIC:
        return Stored::Number;
    case MDB_BOOL:
        return Stored::Bool;
    default:
        return Stored::Other;
    }
}

// A fixed-width number straight from the row's bytes (little-endian);
// nothing when the field is shorter than its type.
std::optional<QVariant> fixedValue(const MdbField &f, int type) {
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
    return std::nullopt;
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

// The whole file through libmdb.
class Reader {
public:
    Reader(const QString &path, qint64 size) : m_path(path) {
        m_mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        if (!m_mdb)
            notDatabase(path);
        mdb_set_boolean_fmt_numbers(m_mdb);
        if (!mdb_read_catalog(m_mdb, MDB_TABLE))
            notDatabase(path);
        for (unsigned i = 0; i < m_mdb->num_catalog; ++i) {
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
                m_tables << QString::fromUtf8(entry->object_name);
        }
        checkWhole(size);
    }
    ~Reader() {
        if (m_mdb)
            mdb_close(m_mdb);
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    QList<Table> all() {
        QList<Table> out;
        for (const QString &stored : m_tables)
            out << read(stored);
        return out;
    }

private:
    MdbTableDef *tableDef(const QString &stored) const {
        QByteArray name = stored.toUtf8();
        MdbTableDef *t = mdb_read_table_by_name(m_mdb, name.data(), MDB_TABLE);
        if (!t || !mdb_read_columns(t)) {
            if (t)
                mdb_free_tabledef(t);
            // the catalog names it, so its definition is there unless the file is cut
            damaged(m_path, QStringLiteral("テーブル「%1」の定義が読めません").arg(stored));
        }
        return t;
    }

    // A count that differs either way: rows lost to a cut, or rows the
    // definition does not know of.
    void checkRows(MdbTableDef *t, const QString &stored, unsigned read) const {
        if (read < t->num_rows)
            damaged(m_path, QStringLiteral("テーブル「%1」の %2 行のうち %3 行しか読めません").arg(stored).arg(t->num_rows).arg(read));
        if (read > t->num_rows)
            damaged(m_path, QStringLiteral("テーブル「%1」の定義は %2 行ですが %3 行あります").arg(stored).arg(t->num_rows).arg(read));
    }

    // Every table read through once before anything is taken from the file:
    // a file cut short (a copy broken off, a full disk) must be refused
    // whole, never imported as a project with rows missing.
    void checkWhole(qint64 size) {
        if (m_mdb->fmt->pg_size > 0 && size % m_mdb->fmt->pg_size != 0)
            damaged(m_path, QStringLiteral("ファイルの長さ %1 バイトがページの大きさ %2 バイトの倍数ではありません")
                                .arg(size)
                                .arg(qlonglong(m_mdb->fmt->pg_size)));
        QStringList all{QStringLiteral("MSysObjects")};
        all << m_tables;
        for (const QString &stored : all) {
            TableDef def{tableDef(stored)};
            checkRows(def.t, stored, scannedRows(def.t));
        }
    }

    Table read(const QString &stored) {
        TableDef def{tableDef(stored)};
        MdbTableDef *t = def.t;
        const unsigned n = t->num_cols;
        Table out;
        out.name = stored;
        auto names = QSharedPointer<QStringList>::create();
        std::vector<std::unique_ptr<char[]>> bufs(n);
        std::vector<int> lens(n, 0);
        std::vector<int> types(n, 0);
        for (unsigned i = 0; i < n; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(t->columns, i));
            *names << QString::fromUtf8(col->name);
            types[i] = col->col_type;
            out.kinds << storedKind(col->col_type);
            bufs[i] = std::make_unique<char[]>(MDB_BIND_SIZE);
            mdb_bind_column(t, int(i) + 1, bufs[i].get(), &lens[i]);
        }
        out.columns = names;
        const QString unreadable = QStringLiteral("テーブル「%1」の行が読めません").arg(stored);
        std::vector<MdbField> fields(MDB_MAX_COLS);
        mdb_rewind_table(t);
        while (mdb_fetch_row(t)) {
            // The bound texts cannot tell Null from a zero-length text; the
            // row's null mask can. The row's page is still in the buffer.
            int start = 0;
            size_t size = 0;
            if (mdb_find_row(m_mdb, int(t->cur_row) - 1, &start, &size) != 0)
                damaged(m_path, unreadable);
            if (mdb_crack_row(t, start, size, fields.data()) < int(n))
                damaged(m_path, unreadable);
            QVariantList values;
            values.reserve(int(n));
            for (unsigned i = 0; i < n; ++i) {
                const MdbField &f = fields[i];   // cracked in column order
                if (types[i] == MDB_BOOL) {      // the value is the null bit
                    values << QVariant(bufs[i][0] == '1');
                } else if (f.is_null) {
                    values << QVariant();
                } else if (storedKind(types[i]) == Stored::Number && types[i] != MDB_NUMERIC) {
                    const std::optional<QVariant> v = fixedValue(f, types[i]);
                    if (!v)
                        damaged(m_path, unreadable);
                    values << *v;
                } else {
                    values << QString::fromUtf8(bufs[i].get(), lens[i]);
                }
            }
            out.rows << values;
        }
        checkRows(t, stored, unsigned(out.rows.size()));
        return out;
    }

    QString m_path;
    MdbHandle *m_mdb = nullptr;
    QStringList m_tables;
};

void writeAll(int fd, const QByteArray &bytes) {
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(3);
        p += n;
        left -= n;
    }
}

}  // namespace

int main(int argc, char *argv[]) {
    if (argc != 3)
        return 2;
    // It ends with QRTYV: killed when the thread that started it goes, and
    // gone at once if QRTYV went before this was set.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != pid_t(std::strtoll(argv[2], nullptr, 10)))
        return 2;
    const QString path = QFile::decodeName(argv[1]);
    const qint64 size = QFileInfo(path).size();
    // a page chain that runs round for ever ends here: the file is read in
    // hundredths of a second a megabyte
    const rlim_t seconds = rlim_t(2 + size / (1024 * 1024));
    const rlimit cpu{seconds, seconds + 1}, noCore{0, 0};
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Jet 3 files hold their texts in the code page of the machine that
    // wrote them: Japanese Windows.
    ::setenv("MDB_JET3_CHARSET", "CP932", 0);
    QByteArray bytes;
    try {
        Reader reader(path, size);
        bytes = Jet::encode(reader.all());
    } catch (const QrtError &e) {
        bytes = Jet::encode(e);
    } catch (...) {
        _exit(2);
    }
    writeAll(Jet::ReaderPipe, bytes);
    // nothing torn down: the pipe holds all there is
    _exit(0);
}
