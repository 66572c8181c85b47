/*
 * Gives the tests a private application environment, databases on either engine, scarce or
 * read-only disks, and ways to drive the user interface and read printed output back. TestEnv
 * moves the data and settings folders to its own directory, records each message box and answers
 * it from a queue, and its destructor undoes this. The PostgreSQL helpers ask for the server
 * through one gate that stops undeclared tests. The report helpers convert the layout of a Report
 * from twips to points, so that it can be compared with the words pdftotext finds in the PDF. The
 * mount helpers keep a failure as text, and unmount on destruction only what was mounted.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_DB_Open.h"
#include "core/M_ユーザー.h"
#include "platform/Db.h"
#include "platform/Modal.h"
#include "platform/Report.h"
#include "platform/ReportPreview.h"
#include "platform/Schema.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QInputMethodEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

// The previous values of both variables are kept for the destructor, which puts them back. The
// responder captures this object, so it must not outlive it; the destructor clears it.
TestEnv::TestEnv() {
    m_oldData = qgetenv("XDG_DATA_HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toUtf8());
    resetAppState();
    MsgBox::setResponder([this](const MsgBox::Box &b) {
        boxes.append(b);
        if (!answers.empty()) {
            MsgBox::Response r = answers.front();
            answers.pop_front();
            return r;
        }
        // With no answer queued, a question with Yes and No gets Yes and any other box gets Ok, so
        // a test queues answers only up to the last box that needs a different one.
        MsgBox::Response r;
        r.answer = b.buttons == MsgBox::Buttons::YesNo || b.buttons == MsgBox::Buttons::YesNoCancel ? MsgBox::Yes : MsgBox::Ok;
        return r;
    });
}

// Members are destroyed after this body, so the connections are closed while m_dir still exists. A
// variable that was unset before comes back as an empty one, which the XDG rules treat alike.
TestEnv::~TestEnv() {
    closeConnections();
    resetAppState();
    MsgBox::setResponder({});
    Modal::setHandler({});
    qputenv("XDG_DATA_HOME", m_oldData);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

Db &data() { return *G().DbData; }

// The condition is pasted into the SQL as it stands, and its placeholders are filled from the
// values in order. An empty condition counts the whole table.
int lockCount(const QString &where, const QVariantList &values) {
    const QString sql = QStringLiteral(R"(SELECT count(*) FROM "排他")");
    return data().scalar(where.isEmpty() ? sql : sql + QStringLiteral(" WHERE ") + where, values).toInt();
}

int locksOf(const QString &kind) { return lockCount(QStringLiteral(R"("参照ファイル名" = ?)"), {kind}); }

// Meant for a test's data function. The postgres row appears only when a server is named, and
// merely asking for it runs checkDeclared, so a test using these rows must be declared even if it
// would skip that engine.
void engineRows() {
    QTest::addColumn<bool>("postgres");
    QTest::newRow("sqlite") << false;
    if (!TestEnv::pgServer().isEmpty())
        QTest::newRow("postgres") << true;
}

void serverRows() {
    QTest::addColumn<QString>("server");
    QTest::newRow("sqlite") << QStringLiteral("(local)");
    if (!TestEnv::pgServer().isEmpty())
        QTest::newRow("postgres") << TestEnv::pgServer();
}

// Gives the first matching row as field name to value, or an empty map when there is none. The
// number is compared exactly here, while storedName goes through Schema::sameKojiNo.
QVariantMap overviewRow(const QString &no) {
    QVariantMap m;
    Db::Rows r = data().query(QStringLiteral(R"(SELECT * FROM "工事概要" WHERE "工事ＮＯ" = ?)"), {no});
    if (r.next())
        for (int i = 0; i < r.fieldCount(); ++i)
            m.insert(r.fieldName(i), r.value(i));
    return m;
}

QString storedName(const QString &no) {
    // the number as the program finds it (trimmed), the project before a template
    const Schema::Condition same = Schema::sameKojiNo(QStringLiteral("工事概要"), no);
    return data()
        .scalar(QStringLiteral(R"(SELECT "工事名称" FROM "工事概要" WHERE %1 ORDER BY "データ区分")").arg(same.sql), {same.value})
        .toString()
        .trimmed();
}

// Two dates are accepted, m_began and the date now, so a text written just before midnight and
// checked just after still matches if m_began was taken on the earlier day.
bool Today::is(const QString &text, const QString &format) const {
    return text == m_began.toString(format) || text == QDate::currentDate().toString(format);
}

bool Today::printedIn(const QString &squeezedPage, const QString &format) const {
    return squeezedPage.contains(squeeze(m_began.toString(format))) ||
           squeezedPage.contains(squeeze(QDate::currentDate().toString(format)));
}

QString Today::masked(QString text, const QString &format) const {
    // On an ordinary day both dates are equal, and the second pass finds nothing left to replace.
    for (const QDate &d : {m_began, QDate::currentDate()})
        text.replace(d.toString(format), QStringLiteral("<today>"));
    return text;
}

QStringList TestEnv::texts() const {
    QStringList out;
    for (const MsgBox::Box &b : boxes)
        out << b.text;
    return out;
}

// CTest runs the tests that share the server one at a time, and only those
// named in QRTYV_PG_TESTS: any other one would run beside them.
static void checkDeclared() {
    // Only the presence of the variable counts, so even an empty value stops the test. qFatal ends
    // the whole process, not just the current test function.
    if (qEnvironmentVariableIsSet("QRTYV_TEST_PG_UNDECLARED"))
        qFatal("this test uses the PostgreSQL server: name it in QRTYV_PG_TESTS (tests/CMakeLists.txt)");
}

QString TestEnv::pgServer() {
    checkDeclared();
    return qEnvironmentVariable("QRTYV_TEST_PG");
}

QString TestEnv::pgPassword() {
    checkDeclared();
    return qEnvironmentVariable("QRTYV_TEST_PG_PASSWORD");
}

// Destroys everything in the public schema of both databases, so the server must hold nothing
// worth keeping. The drop needs exclusive locks: another session with a transaction open on these
// tables makes it wait.
void resetPostgres(const QString &server) {
    const QString pwd = TestEnv::pgPassword();
    for (const char *name : {Db::MasterName, Db::DataName}) {
        auto db = Db::open(server, QString::fromUtf8(name), pwd);
        // Keeps the notices about each object that DROP ... CASCADE takes along out of the test
        // output.
        db->exec(QStringLiteral("SET client_min_messages = warning"));
        db->exec(QStringLiteral("DROP SCHEMA public CASCADE"));
        db->exec(QStringLiteral("CREATE SCHEMA public"));
    }
}

void TestEnv::connect(bool postgres) {
    if (postgres) {
        const QString server = pgServer();
        // The reset uses connections of its own and comes first, so that the program opens its
        // connections on empty schemas. The password is set before openConnections, which is
        // handed only the server.
        resetPostgres(server);
        Set_SaPwd(pgPassword());
        openConnections(server);
    } else {
        openConnections(QStringLiteral("(local)"));
    }
}

// A failed mount does not throw: m_error keeps the reason and m_mounted stays unset, so the
// destructor leaves the folder alone. The path is then an ordinary folder on the surrounding disk.
SmallDisk::SmallDisk(const QString &path, qint64 bytes) : m_path(path) {
    QDir().mkpath(path);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) == 0)
        m_mounted = true;
    else
        m_error = QStringLiteral("mount tmpfs on %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

// MNT_DETACH takes the mount out of the tree even while a file on it is still open, where a plain
// unmount would fail as busy.
SmallDisk::~SmallDisk() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

// Appends to one filler file until about the given number of bytes is free. With 1048576 bytes
// free and 100000 to leave, room is 948576: 14 blocks of 65536 and a last write of 31072. If less
// than that is free already, nothing is written and the result is true. The file is unbuffered so
// that a full disk shows at the write itself.
bool SmallDisk::fill(qint64 leave) {
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(m_path).constData(), &st) != 0)
        return false;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
    qint64 room = qint64(st.f_bavail) * qint64(st.f_frsize) - leave;
    QFile f(m_path + QStringLiteral("/filler"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(64 * 1024, 'x');
    while (room > 0) {
        const qint64 n = f.write(block.constData(), qMin<qint64>(room, block.size()));
        // Running out early is what the caller wanted only if nothing was to be left; otherwise
        // the disk is fuller than asked.
        if (n <= 0)
            return leave == 0;   // the last bytes of a full disk
        room -= n;
    }
    return true;
}

void SmallDisk::empty() { QFile::remove(m_path + QStringLiteral("/filler")); }

// The leading colons pick the free function; without them this method would call itself. The new
// user also becomes the one logged in.
void TestEnv::addUser(const QString &name, const QString &password, bool bukken, bool master) {
    ::addUser(name, password, bukken, master);
    G().LoginUser = name;
}

// Needs pdftotext on the path; if it cannot start or takes over 30 seconds the list is empty. Each
// page ends in a form feed, and skipping empty parts drops the empty piece after the last one. A
// page without any output is dropped too, and the later pages then move up one index.
QStringList pdfPages(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    // Compatibility normalization folds width variants, so a full-width １ in the PDF compares
    // equal to a plain 1.
    const QString all = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    return all.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}

QList<PdfWord> pdfWords(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // One pattern matches either the start of a page or a whole word, so the matches come in
    // document order and counting the page tags gives each word its page, starting at 1. The four
    // numbers are the word's box in points from the top left of the page.
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page\b|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> out;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const QPointF tl(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF br(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        text.replace(QLatin1String("&amp;"), QLatin1String("&")).replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&quot;"), QLatin1String("\""));
        out.push_back({page, text.normalized(QString::NormalizationForm_KC), QRectF(tl, br)});
    }
    return out;
}

// Report positions are in twips from the margins, the result in points from the paper's corner, at
// 20 twips to a point. With a left margin of 1440, x 720 becomes (1440 + 720) / 20 = 108.
QRectF onPaper(const Report &r, const QRectF &twips) {
    const QRectF t = twips.translated(r.margins().left(), r.margins().top());
    return QRectF(t.topLeft() / 20.0, t.size() / 20.0);
}

// A word belongs to the box if its centre lies inside, so one that sticks out slightly still
// counts. The result is in reading order, ready for joined.
QList<PdfWord> wordsIn(const QList<PdfWord> &words, int page, const QRectF &box) {
    QList<PdfWord> in;
    for (const PdfWord &w : words)
        if (w.page == page && box.contains(w.box.center()))
            in << w;
    std::sort(in.begin(), in.end(), [](const PdfWord &a, const PdfWord &b) {
        // Words count as one line when their centres differ by no more than half the smaller
        // height. With heights 10 and 12 and centres at 100 and 104, the difference 4 is within 5,
        // so the left edge decides.
        if (qAbs(a.box.center().y() - b.box.center().y()) > qMin(a.box.height(), b.box.height()) / 2)
            return a.box.center().y() < b.box.center().y();
        return a.box.left() < b.box.left();
    });
    return in;
}

QString joined(const QList<PdfWord> &words) {
    QString s;
    for (const PdfWord &w : words)
        s += w.text;
    return s;
}

// Gives one tab-separated line per control, in page and item order, so two layouts can be compared
// as text. A Line is described by its end points, every other kind by its rectangle, and the
// alignment is written in hexadecimal.
QStringList reportDump(const Report &r) {
    QStringList out;
    for (int p = 1; p <= r.pageCount(); ++p)
        for (const ReportControl &c : r.page(p).items) {
            const QString place = c.kind == ReportControl::Line
                                      ? QStringLiteral("%1,%2-%3,%4").arg(c.line.x1()).arg(c.line.y1()).arg(c.line.x2()).arg(c.line.y2())
                                      : QStringLiteral("%1,%2 %3x%4").arg(c.rect.x()).arg(c.rect.y()).arg(c.rect.width()).arg(c.rect.height());
            out << QStringList{QString::number(p), QString::number(int(c.kind)), c.name, place,
                               QString::number(int(c.align), 16),
                               QStringLiteral("%1/%2/%3").arg(int(c.font.face)).arg(c.font.points).arg(c.font.bold),
                               QString::number(c.penWidth), c.text}
                       .join(QLatin1Char('\t'));
        }
    return out;
}

// The first control of that name on the page wins; a null rectangle means there is none.
QRect controlRect(const Report &r, int page, const QString &name) {
    for (const ReportControl &c : r.page(page).items)
        if (c.name == name)
            return c.rect;
    return {};
}

namespace {
// The rules of a page in points: vertical ones as x and a y span, horizontal ones as y and an x span.
struct Rule {
    bool vertical;
    double at, from, to;
};
// Boxes contribute their four edges and straight lines themselves. Slanted lines are left out,
// since neither form of Rule can hold them.
QList<Rule> rulesOf(const Report &r, int page) {
    QList<Rule> out;
    const double ox = r.margins().left(), oy = r.margins().top();
    // Takes twips relative to the margins and stores points on the paper, like onPaper. The ends
    // are put in order, so from never exceeds to even for a line drawn backwards, which the span
    // tests in cellOf and wordsOnRules rely on.
    auto add = [&](bool vertical, double at, double a, double b) {
        out.push_back(vertical ? Rule{true, (ox + at) / 20, (oy + qMin(a, b)) / 20, (oy + qMax(a, b)) / 20}
                               : Rule{false, (oy + at) / 20, (ox + qMin(a, b)) / 20, (ox + qMax(a, b)) / 20});
    };
    for (const ReportControl &c : r.page(page).items) {
        if (c.kind == ReportControl::Line) {
            if (c.line.x1() == c.line.x2())
                add(true, c.line.x1(), c.line.y1(), c.line.y2());
            else if (c.line.y1() == c.line.y2())
                add(false, c.line.y1(), c.line.x1(), c.line.x2());
        } else if (c.kind == ReportControl::Box) {
            // The far edges are left plus width and top plus height because QRect::right() and
            // bottom() lie one less: for left 100 and width 50, right() is 149 but the edge is at
            // 150.
            const QRect b = c.rect;
            add(true, b.left(), b.top(), b.top() + b.height());
            add(true, b.left() + b.width(), b.top(), b.top() + b.height());
            add(false, b.top(), b.left(), b.left() + b.width());
            add(false, b.top() + b.height(), b.left(), b.left() + b.width());
        }
    }
    return out;
}
}  // namespace

// Finds the cell around a control by looking from its centre for the nearest rule on each side,
// counting only rules whose span passes the centre. With the centre at x 100 and vertical rules at
// 40, 90 and 130, the cell runs from 90 to 130. A side without a rule stays at 1e9 or -1e9, in
// effect open.
QRectF cellOf(const Report &r, int page, const QRect &control) {
    const QPointF mid = onPaper(r, QRectF(control)).center();
    double left = -1e9, right = 1e9, top = -1e9, bottom = 1e9;
    for (const Rule &g : rulesOf(r, page)) {
        if (g.vertical && g.from <= mid.y() && mid.y() <= g.to) {
            if (g.at <= mid.x())
                left = qMax(left, g.at);
            else
                right = qMin(right, g.at);
        } else if (!g.vertical && g.from <= mid.x() && mid.x() <= g.to) {
            if (g.at <= mid.y())
                top = qMax(top, g.at);
            else
                bottom = qMin(bottom, g.at);
        }
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Lists the words that touch a rule, at most once each; an empty list means none do. The margin
// applies to vertical rules only: with margin 2, a word from x 100 to 130 is reported for a rule
// at 131.5, as 1.50 pt away, but not for one at 133.
QStringList wordsOnRules(const Report &r, int page, const QList<PdfWord> &words, double margin) {
    const QList<Rule> rules = rulesOf(r, page);
    QStringList out;
    for (const PdfWord &w : words) {
        if (w.page != page)
            continue;
        const QRectF b = w.box;
        for (const Rule &g : rules) {
            // a rule beside the word's middle, or one running through the word
            if (g.vertical && g.from <= b.center().y() && b.center().y() <= g.to && g.at > b.left() - margin &&
                g.at < b.right() + margin) {
                out << QStringLiteral("%1 (%2 pt from the rule at x %3)")
                           .arg(w.text)
                           .arg(qMin(qAbs(g.at - b.left()), qAbs(g.at - b.right())), 0, 'f', 2)
                           .arg(g.at);
                break;
            }
            // A horizontal rule must run at least a little inside the word's box: for a box from y
            // 200 to 212, only rules strictly between 200.25 and 211.75 count.
            if (!g.vertical && g.from < b.center().x() && b.center().x() < g.to && g.at > b.top() + 0.25 &&
                g.at < b.bottom() - 0.25) {
                out << QStringLiteral("%1 (crosses the rule at y %2)").arg(w.text).arg(g.at);
                break;
            }
        }
    }
    return out;
}

QString squeeze(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); }

// Normalizing comes first because it turns the ideographic space into a plain one, which the \s in
// squeeze can then remove.
QString nfkc(const QString &s) { return squeeze(s.normalized(QString::NormalizationForm_KC)); }

// Plays input method steps: a step starting with = commits the rest, any other one replaces the
// text being composed, as in "k", "か", "=か". The focus object is looked up at each step, since a
// commit may move the focus. A failed QVERIFY leaves only this function, not the calling test.
void compose(const QStringList &steps) {
    for (const QString &step : steps) {
        QObject *target = QGuiApplication::focusObject();
        QVERIFY(target);
        if (step.startsWith(QLatin1Char('='))) {
            QInputMethodEvent commit;
            commit.setCommitString(step.mid(1));
            QCoreApplication::sendEvent(target, &commit);
        } else {
            // Puts the cursor after the last character; the length 1 makes it visible, as 0 would
            // hide it.
            const QList<QInputMethodEvent::Attribute> cursor{{QInputMethodEvent::Cursor, int(step.size()), 1, {}}};
            QInputMethodEvent preedit(step, cursor);
            QCoreApplication::sendEvent(target, &preedit);
        }
    }
}

// An object that does not answer the query leaves the value invalid, which reads as false.
bool inputMethodOn(QObject *o) {
    QInputMethodQueryEvent q(Qt::ImEnabled);
    QCoreApplication::sendEvent(o, &q);
    return q.value(Qt::ImEnabled).toBool();
}

QString fixturePath(const QString &relative) {
    QString base = qEnvironmentVariable("QRTYV_FIXTURES");
    if (base.isEmpty())
        base = QStringLiteral(QRTYV_FIXTURES_DIR);
    return base + QLatin1Char('/') + relative;
}

// Walks the menus by keyboard as a user would: Alt+G must open the menu named Out, Right opens the
// submenu, and Return runs the entry. The wait in between is needed because the submenu may not be
// up when the key returns.
void pickImportEntry(F_物件一覧 &w, const QString &submenu, const QString &trigger) {
    QTest::keyClick(&w, Qt::Key_G, Qt::AltModifier);
    auto *out = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(out);
    QCOMPARE(out->objectName(), QStringLiteral("Out"));
    QMenu *sub = w.menu(submenu);
    out->setActiveAction(sub->menuAction());
    QTest::keyClick(out, Qt::Key_Right);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(sub));
    sub->setActiveAction(w.action(trigger));
    QTest::keyClick(sub, Qt::Key_Return);
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers mods) { QTest::keyClick(QApplication::focusWidget(), key, mods); }

// Only Latin-1 text can be typed this way, as toLatin1 gives 0 for any other character; compose
// handles such text. Focus is looked up for every character, so typing follows it when it moves.
void typeKeys(const QString &text) {
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

QAction *previewTool(QDialog &d, const QString &caption) {
    auto *v = qobject_cast<ReportPreview *>(&d);
    return v ? v->tool(caption) : nullptr;
}

namespace {
bool writeProc(const char *path, const QByteArray &text) {
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}
}  // namespace

// Gives an ordinary user a mount namespace in which mounting is allowed; root returns at once.
// Call it before any thread is started, because unshare refuses a new user namespace to a process
// with several threads.
void ownMounts() {
    // Read before unshare: in the new namespace the ids are unmapped and would read as the
    // overflow id.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return;   // what cannot be mounted then says why
    // The kernel lets an unprivileged process write gid_map only after setgroups is denied, so
    // this comes first. The map lines read inside id, outside id, count: "0 1000 1" makes user
    // 1000 root inside.
    writeProc("/proc/self/setgroups", "deny");
    writeProc("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1");
    writeProc("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1");
    // the mounts made here stay here
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
}

// The new file system hides whatever the folder held until it is unmounted. m_folder is set only
// on success, so it also tells the destructor whether there is anything to unmount.
Mounted Mounted::tmpfs(const QString &folder, qint64 bytes) {
    Mounted m;
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0)
        m.m_why = QStringLiteral("tmpfs over %1: %2 (the test needs root, or user namespaces)")
                      .arg(folder, QString::fromLocal8Bit(strerror(errno)));
    else
        m.m_folder = folder;
    return m;
}

Mounted Mounted::readOnly(const QString &folder) {
    Mounted m;
    const QByteArray path = QFile::encodeName(folder);
    // Read-only can be set on a mount point without touching the rest of the disk, so the folder
    // is first bound onto itself. It takes a second call, because the kernel ignores the read-only
    // flag while making a bind.
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m.m_why = QStringLiteral("binding %1: %2 (the test needs root, or user namespaces)")
                      .arg(folder, QString::fromLocal8Bit(strerror(errno)));
        return m;
    }
    // Set before the remount, so the binding is undone even if making it read-only fails; m_why is
    // then filled although m_folder is too.
    m.m_folder = folder;
    if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        m.m_why = QStringLiteral("making %1 read-only: %2").arg(folder, QString::fromLocal8Bit(strerror(errno)));
    return m;
}

// A moved-from string is not sure to be empty, so it is cleared here; otherwise both destructors
// would unmount the same folder.
Mounted::Mounted(Mounted &&other) noexcept : m_folder(std::move(other.m_folder)), m_why(std::move(other.m_why)) {
    other.m_folder.clear();
}

Mounted::~Mounted() {
    if (!m_folder.isEmpty())
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

// Writes whole blocks, so up to 4095 bytes more than asked may stay free: with 10000 available and
// 1000 to leave, two blocks go in and 808 bytes of the room remain. Only for 0 does it go on byte
// by byte. A block cut short counts as success only if the disk was to be full.
bool fillDisk(const QString &folder, qint64 left) {
    QFile f(folder + QStringLiteral("/filler"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    for (qint64 room = QStorageInfo(folder).bytesAvailable() - left; room >= block.size(); room -= block.size())
        if (f.write(block) != block.size())
            return left == 0;
    if (left == 0) {
        // what the count missed, until the disk says no
        while (f.write("f", 1) == 1) {
        }
    }
    return true;
}
