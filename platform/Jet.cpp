#include "platform/Jet.h"
#include "platform/QrtError.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QtEndian>
#include <mdbtools.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Stored = SourceDb::Stored;
using Table = JetSource::Table;

[[noreturn]] void damaged(const QString &path, const QString &cause) {
    throw QrtError(QrtError::BadFile, QStringLiteral("ファイル '%1' は壊れています（%2）。取り込めません。")
                                          .arg(QFileInfo(path).fileName(), cause));
}

[[noreturn]] void notDatabase(const QString &path) {
    throw QrtError(QrtError::BadFile,
                   QStringLiteral("ファイル '%1' はデータベースではないか、壊れています。").arg(QFileInfo(path).fileName()));
}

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

// The whole file through libmdb: only ever in the reading process.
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

    void checkRows(MdbTableDef *t, const QString &stored, unsigned read) const {
        if (read < t->num_rows)
            damaged(m_path, QStringLiteral("テーブル「%1」の %2 行のうち %3 行しか読めません").arg(stored).arg(t->num_rows).arg(read));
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

// What the reading process hands back: the tables, or the error that
// refused the file.
enum Tag : quint8 { Null, Bool, Integer, Real, Text };

QByteArray encode(const QList<Table> &tables) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << quint8(0) << qint32(tables.size());
    for (const Table &t : tables) {
        s << t.name << *t.columns << qint32(t.kinds.size());
        for (Stored k : t.kinds)
            s << quint8(k);
        s << qint32(t.rows.size());
        for (const QVariantList &row : t.rows)
            for (const QVariant &v : row) {
                switch (v.typeId()) {
                case QMetaType::Bool: s << quint8(Bool) << v.toBool(); break;
                case QMetaType::LongLong: s << quint8(Integer) << v.toLongLong(); break;
                case QMetaType::Double: s << quint8(Real) << v.toDouble(); break;
                case QMetaType::QString: s << quint8(Text) << v.toString(); break;
                default: s << quint8(Null); break;
                }
            }
    }
    return out;
}

QByteArray encode(const QrtError &e) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << quint8(1) << qint64(e.number()) << e.description();
    return out;
}

// False when the bytes are not whole.
bool decode(const QByteArray &bytes, QList<Table> *tables) {
    QDataStream s(bytes);
    quint8 status = 0;
    s >> status;
    if (status == 1) {
        qint64 number = 0;
        QString description;
        s >> number >> description;
        if (s.status() != QDataStream::Ok)
            return false;
        throw QrtError(long(number), description);
    }
    qint32 count = 0;
    s >> count;
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        Table t;
        QStringList columns;
        qint32 kinds = 0, rows = 0;
        s >> t.name >> columns >> kinds;
        if (kinds != columns.size())
            return false;
        for (qint32 k = 0; k < kinds; ++k) {
            quint8 kind = 0;
            s >> kind;
            t.kinds << Stored(kind);
        }
        t.columns = QSharedPointer<const QStringList>::create(columns);
        s >> rows;
        for (qint32 r = 0; r < rows && s.status() == QDataStream::Ok; ++r) {
            QVariantList row;
            row.reserve(kinds);
            for (qint32 c = 0; c < kinds; ++c) {
                quint8 tag = Null;
                s >> tag;
                switch (tag) {
                case Bool: { bool b = false; s >> b; row << QVariant(b); break; }
                case Integer: { qint64 n = 0; s >> n; row << QVariant(qlonglong(n)); break; }
                case Real: { double d = 0; s >> d; row << QVariant(d); break; }
                case Text: { QString text; s >> text; row << QVariant(text); break; }
                default: row << QVariant(); break;
                }
            }
            t.rows << row;
        }
        *tables << t;
    }
    return s.status() == QDataStream::Ok && s.atEnd() && tables->size() == count;
}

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

// The reading process: its output and its end go nowhere but the pipe.
[[noreturn]] void readInChild(int out, const QString &path, qint64 size) {
    // a crash ends the process as it is: the handlers it was given (a test
    // runner's, which forks a debugger) would wait here on locks of threads
    // the copy does not have
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);   // libmdb writes its warnings and page dumps there
        ::dup2(null, STDERR_FILENO);
    }
    // a page chain that runs round for ever ends here: the file is read in
    // hundredths of a second a megabyte
    const rlim_t seconds = rlim_t(2 + size / (1024 * 1024));
    const rlimit cpu{seconds, seconds + 1}, noCore{0, 0};
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::setrlimit(RLIMIT_CORE, &noCore);
    QByteArray bytes;
    try {
        Reader reader(path, size);
        bytes = encode(reader.all());
    } catch (const QrtError &e) {
        bytes = encode(e);
    } catch (...) {
        _exit(2);
    }
    writeAll(out, bytes);
    _exit(0);
}

// The tables as the reading process handed them back; QrtError when it
// refused the file or did not end well.
QList<Table> readApart(const QString &path, qint64 size) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw QrtError(QrtError::BadFile, QStringLiteral("ファイル '%1' を読む準備ができません。").arg(QFileInfo(path).fileName()));
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw QrtError(QrtError::BadFile, QStringLiteral("ファイル '%1' を読む準備ができません。").arg(QFileInfo(path).fileName()));
    }
    if (pid == 0) {
        ::close(fds[0]);
        readInChild(fds[1], path, size);
    }
    ::close(fds[1]);
    // a process that waits on nothing and uses no time is stopped too
    QDeadlineTimer deadline(std::chrono::minutes(2));
    QByteArray got;
    bool late = false;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<qint64>(deadline.remainingTime(), 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (deadline.hasExpired()) {
                late = true;
                ::kill(pid, SIGKILL);
                break;
            }
            continue;
        }
        char buf[65536];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got.append(buf, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    QList<Table> tables;
    if (late || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !decode(got, &tables))
        damaged(path, late || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
                          ? QStringLiteral("読み取りが終わりません")
                          : QStringLiteral("読み取りが途中で異常終了します"));
    return tables;
}
}  // namespace

JetSource::JetSource(const QString &path) : m_path(path) {
    const QFileInfo fi(path);
    if (!fi.isFile() || !fi.isReadable())
        throw QrtError(QrtError::BadFile, QStringLiteral("ファイル '%1' を開けません。").arg(fi.fileName()));
    // Jet 3 files hold their texts in the code page of the machine that
    // wrote them: Japanese Windows.
    if (qEnvironmentVariableIsEmpty("MDB_JET3_CHARSET"))
        qputenv("MDB_JET3_CHARSET", "CP932");
    m_tables = readApart(path, fi.size());
}

const JetSource::Table &JetSource::table(const QString &name) {
    const QString stored = findTable(name);
    if (stored.isEmpty())
        noTable(m_path, name);
    for (const Table &t : m_tables)
        if (t.name == stored)
            return t;
    noTable(m_path, name);
}

QStringList JetSource::tables() {
    QStringList out;
    for (const Table &t : m_tables)
        out << t.name;
    return out;
}

QStringList JetSource::columns(const QString &name) { return *table(name).columns; }

QList<SourceRow> JetSource::rows(const QString &name) {
    const Table &t = table(name);
    QList<SourceRow> out;
    out.reserve(t.rows.size());
    for (const QVariantList &values : t.rows)
        out << SourceRow(t.columns, values);
    return out;
}

QList<SourceDb::Stored> JetSource::storedKinds(const QString &name) { return table(name).kinds; }
