#include "platform/Jet.h"
#include "platform/Busy.h"
#include "platform/QrtError.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Table = JetSource::Table;

// A version-2 file always holds its tables: one missing means a damaged
// file or one of another program.
[[noreturn]] void noTable(const QString &path, const QString &table) {
    throw QrtError(QrtError::NoTable,
                   QStringLiteral("ファイル「%1」にテーブル「%2」がありません。ファイルが壊れているか、取り込むファイルではありません。")
                       .arg(QFileInfo(path).fileName(), table));
}

// Beside the running program: QRTYV where it is installed, the tests in
// the build tree.
QString readerProgram() {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).dir().filePath(QStringLiteral("jetreader"));
}

// A sound file is read in hundredths of a second a megabyte; a reader that
// waits on nothing and uses no time (a share that stopped answering) is
// stopped after this.
std::chrono::milliseconds wallLimit(qint64 size) {
    return std::chrono::seconds(10 + 10 * (size / (1024 * 1024)));
}

// The started reader: killed and collected when it is left early.
class Child {
public:
    Child(const QString &path, int pipeOut) {
        const QString program = readerProgram();
        QByteArray exe = QFile::encodeName(program), file = QFile::encodeName(path),
                   parent = QByteArray::number(qlonglong(::getpid()));
        posix_spawn_file_actions_t fa;
        posix_spawnattr_t attr;
        ::posix_spawn_file_actions_init(&fa);
        ::posix_spawnattr_init(&attr);
        // the pipe as descriptor 3 first (it may be 0 to 2 here), then
        // nothing of ours but it: not the single-instance lock, not a
        // database, not a socket
        ::posix_spawn_file_actions_adddup2(&fa, pipeOut, Jet::ReaderPipe);
        ::posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // libmdb writes its warnings and page dumps there
        ::posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addclosefrom_np(&fa, Jet::ReaderPipe + 1);
        // every signal as a new program has it: a crash ends it as it is
        sigset_t all, none;
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        sigemptyset(&none);
        ::posix_spawnattr_setsigdefault(&attr, &all);
        ::posix_spawnattr_setsigmask(&attr, &none);
        ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        char *argv[] = {exe.data(), file.data(), parent.data(), nullptr};
        const int rc = ::posix_spawn(&m_pid, exe.constData(), &fa, &attr, argv, environ);
        ::posix_spawn_file_actions_destroy(&fa);
        ::posix_spawnattr_destroy(&attr);
        if (rc != 0) {
            m_pid = -1;
            throw QrtError(QrtError::BadFile,
                           QStringLiteral("ファイル '%1' を読むプログラム「%2」を起動できません（%3）。QRTYV を入れ直してください。")
                               .arg(QFileInfo(path).fileName(), program, QString::fromLocal8Bit(::strerror(rc))));
        }
    }
    ~Child() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            end();
        }
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // The status it ended with.
    int end() {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
};

// A descriptor closed when this goes.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The tables as the reader handed them back; QrtError when it refused the
// file, did not end well or was cancelled.
QList<Table> readApart(const QString &path, qint64 size) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw QrtError(QrtError::BadFile, QStringLiteral("ファイル '%1' を読む準備ができません。").arg(QFileInfo(path).fileName()));
    Fd in{fds[0]}, out{fds[1]};
    Child child(path, out.fd);
    ::close(out.fd);
    out.fd = -1;
    const QDeadlineTimer deadline(wallLimit(size));
    QByteArray got;
    bool late = false;
    for (;;) {
        Busy::tick();
        if (Busy::cancelled())
            throw QrtError(QrtError::Cancel, QStringLiteral("ファイル '%1' の読み込みを取り消しました。").arg(QFileInfo(path).fileName()));
        if (deadline.hasExpired()) {
            late = true;
            break;
        }
        // short waits, so that the window answers and ｷｬﾝｾﾙ is seen
        pollfd p{in.fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::clamp<qint64>(deadline.remainingTime(), 0, 20)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char buf[65536];
        const ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got.append(buf, n);
    }
    if (late)
        Jet::damaged(path, QStringLiteral("読み取りが終わりません"));
    const int status = child.end();
    QList<Table> tables;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        Jet::damaged(path, QStringLiteral("読み取りが終わりません"));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !Jet::decode(got, &tables))
        Jet::damaged(path, QStringLiteral("読み取りが途中で異常終了します"));
    return tables;
}
}  // namespace

JetSource::JetSource(const QString &path) : m_path(path) {
    const QFileInfo fi(path);
    if (!fi.isFile() || !fi.isReadable())
        throw QrtError(QrtError::BadFile, QStringLiteral("ファイル '%1' を開けません。").arg(fi.fileName()));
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
