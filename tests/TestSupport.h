#pragma once
#include "platform/MsgBox.h"
#include "platform/QrtError.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QTemporaryDir>
#include <deque>
#include <memory>

// A fresh home for one test case: settings and embedded databases in a
// temporary folder, the shared state reset, message boxes recorded.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    QString folder() const { return m_dir.path(); }

    // Server used by tests: "(local)", or the PostgreSQL server named by
    // QRTYV_TEST_PG when `postgres` is true (then its databases are emptied).
    static QString pgServer();
    static QString pgPassword();
    // Opens DbMaster/DbData on the embedded default or the test server.
    void connect(bool postgres = false);
    // Adds a user with both rights and logs them in as G().LoginUser.
    void addUser(const QString &name, const QString &password, bool bukken = true, bool master = true);

    QList<MsgBox::Box> boxes;              // every box shown, in order
    std::deque<MsgBox::Response> answers;  // answers to give; default Ok/Yes
    QString lastText() const { return boxes.isEmpty() ? QString() : boxes.last().text; }
    QStringList texts() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData, m_oldConfig;
};

// The day an action stamps, for a test that may run across midnight: the
// day the test began (made before the action) and today both count.
class Today {
public:
    bool is(const QString &text, const QString &format) const;
    // a page of pdfPages(), squeezed, holds the day
    bool printedIn(const QString &squeezedPage, const QString &format) const;
    // the day, where the text holds it, written "<today>"
    QString masked(QString text, const QString &format) const;

private:
    QDate m_began = QDate::currentDate();
};

class Db;
// The data database the test connected to.
Db &data();
// The rows of the lock table 排他: all of them, or those the condition
// (bound values for its "?") picks.
int lockCount(const QString &where = QString(), const QVariantList &values = {});
// The overview row (工事概要) of a construction number, by column name.
QVariantMap overviewRow(const QString &no);
// Its 工事名称 as stored, trimmed: the name a sheet's save expects of a
// project that nobody renamed or replaced meanwhile.
QString storedName(const QString &no);

// The QrtError number the call throws, or -1 when it throws none.
template <typename F>
long errorOf(F f) {
    try {
        f();
    } catch (const QrtError &e) {
        return e.number();
    }
    return -1;
}

// A small disk of its own: a tmpfs of `bytes` mounted on `path` (made when
// missing) while this lives. Needs root; mounted() says whether it is.
class SmallDisk {
public:
    SmallDisk(const QString &path, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }
    // Takes the free room but `leave` bytes with a file of its own; false
    // when it could not.
    bool fill(qint64 leave = 0);
    // Gives back what fill() took.
    void empty();

private:
    QString m_path, m_error;
    bool m_mounted = false;
};

class F_物件一覧;
// Opens 外部入力 with Alt+G and picks the entry `trigger` of its submenu
// `submenu` by keys (Right into the submenu, Return on the entry).
void pickImportEntry(F_物件一覧 &w, const QString &submenu, const QString &trigger);

// A file below tests/fixtures, by its relative path ("jet/rc_sample.R22").
// Tests check that it exists and fail when it does not.
QString fixturePath(const QString &relative);

// The engines a case runs on, as the data column "postgres": SQLite, and
// PostgreSQL when QRTYV_TEST_PG names a test server.
void engineRows();
// The same by server name, as the data column "server": "(local)", and the
// test server when there is one.
void serverRows();
// The locks of a kind (参照ファイル名) in the lock table.
int locksOf(const QString &kind);

// Drops every table of both test databases on the PostgreSQL server.
void resetPostgres(const QString &server);

// The text of each page of a PDF, NFKC-normalised: pdftotext gives some
// IPA kanji back as compatibility characters.
QStringList pdfPages(const QString &path);
QString squeeze(QString s);           // without any white space
// Every word pdftotext finds on the pages of a PDF, NFKC-normalised, with
// where its glyphs stand on the page (points from the top left), clipped
// glyphs included: what a reader sees cut shows as a word wider than its box.
struct PdfWord {
    int page = 0;   // 1-based
    QString text;
    QRectF box;
};
QList<PdfWord> pdfWords(const QString &path);
QString nfkc(const QString &s);       // normalised and squeezed

class QAction;
class QDialog;
// The toolbar entry of a report preview by its caption; nullptr when `d` is
// no preview or has no such entry.
QAction *previewTool(QDialog &d, const QString &caption);

class Report;
// Where a box of a report's page (twips inside the margins) stands on the
// paper, in points from the top left, as pdftotext gives its words.
QRectF onPaper(const Report &r, const QRectF &twips);
// The words of `page` whose middle lies inside `box` (points), in reading
// order: line by line from the top, each line from the left.
QList<PdfWord> wordsIn(const QList<PdfWord> &words, int page, const QRectF &box);
QString joined(const QList<PdfWord> &words);
// Every control placed on every page of a report that has run, a line each:
// page, kind, name, place, alignment, font, pen width and text, tab between.
QStringList reportDump(const Report &r);
// The first placed control of that name on a page of a report that has run (twips).
QRect controlRect(const Report &r, int page, const QString &name);
// The ruled cell around a control of the page: between the nearest rules
// (lines and box sides) left, right, above and below its middle, in points.
QRectF cellOf(const Report &r, int page, const QRect &control);
// Words of the page standing less than `margin` points beside a vertical
// rule, or crossing any rule, each as "text (why)"; empty when none does.
QStringList wordsOnRules(const Report &r, int page, const QList<PdfWord> &words, double margin);

// What an input method sends while a word is typed, converted and committed:
// "…" shows a composition, "=…" commits it. Sent to the focus object, as
// the input method sends it.
void compose(const QStringList &steps);
// Whether the object tells the input method it takes compositions.
bool inputMethodOn(QObject *o);

// Keys to whatever has the focus, as a user types them (Latin-1 text).
void pressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
void typeKeys(const QString &text);

// A test that mounts calls this from its class's static initMain(), before
// the application starts a thread: a user who is not root then runs the
// test in a user and mount namespace of its own, as its root, so that it may
// mount there (its mounts go with it); root runs it as it is.
void ownMounts();
// A file system mounted over a folder for one test and taken away when the
// object goes: a tmpfs of a given size (a real small disk, to be filled),
// or the folder bound read-only onto itself (what it holds stays readable,
// nothing may be written, root included). Mounting needs root, or
// ownMounts(); ok() is false, with the reason in why(), when it failed, and
// the test fails.
class Mounted {
public:
    static Mounted tmpfs(const QString &folder, qint64 bytes);
    static Mounted readOnly(const QString &folder);
    Mounted(Mounted &&other) noexcept;
    Mounted(const Mounted &) = delete;
    Mounted &operator=(const Mounted &) = delete;
    ~Mounted();
    bool ok() const { return m_why.isEmpty(); }
    QString why() const { return m_why; }

private:
    Mounted() = default;
    QString m_folder;   // empty: nothing to take away
    QString m_why;
};
// Fills the disk that holds `folder` with a file there until it takes no
// more, leaving `left` bytes free; false when the filler cannot be written.
bool fillDisk(const QString &folder, qint64 left = 0);
