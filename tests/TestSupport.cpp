#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_DB_Open.h"
#include "core/M_ユーザー.h"
#include "platform/Db.h"
#include "platform/Modal.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QInputMethodEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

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
        MsgBox::Response r;
        r.answer = b.buttons == MsgBox::Buttons::YesNo || b.buttons == MsgBox::Buttons::YesNoCancel ? MsgBox::Yes : MsgBox::Ok;
        return r;
    });
}

TestEnv::~TestEnv() {
    closeConnections();
    resetAppState();
    MsgBox::setResponder({});
    Modal::setHandler({});
    qputenv("XDG_DATA_HOME", m_oldData);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

Db &data() { return *G().DbData; }

int lockCount(const QString &where, const QVariantList &values) {
    const QString sql = QStringLiteral(R"(SELECT count(*) FROM "排他")");
    return data().scalar(where.isEmpty() ? sql : sql + QStringLiteral(" WHERE ") + where, values).toInt();
}

QVariantMap overviewRow(const QString &no) {
    QVariantMap m;
    Db::Rows r = data().query(QStringLiteral(R"(SELECT * FROM "工事概要" WHERE "工事ＮＯ" = ?)"), {no});
    if (r.next())
        for (int i = 0; i < r.fieldCount(); ++i)
            m.insert(r.fieldName(i), r.value(i));
    return m;
}

bool Today::is(const QString &text, const QString &format) const {
    return text == m_began.toString(format) || text == QDate::currentDate().toString(format);
}

bool Today::printedIn(const QString &squeezedPage, const QString &format) const {
    return squeezedPage.contains(squeeze(m_began.toString(format))) ||
           squeezedPage.contains(squeeze(QDate::currentDate().toString(format)));
}

QString Today::masked(QString text, const QString &format) const {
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

void resetPostgres(const QString &server) {
    const QString pwd = TestEnv::pgPassword();
    for (const char *name : {Db::MasterName, Db::DataName}) {
        auto db = Db::open(server, QString::fromUtf8(name), pwd);
        db->exec(QStringLiteral("SET client_min_messages = warning"));
        db->exec(QStringLiteral("DROP SCHEMA public CASCADE"));
        db->exec(QStringLiteral("CREATE SCHEMA public"));
    }
}

void TestEnv::connect(bool postgres) {
    if (postgres) {
        const QString server = pgServer();
        resetPostgres(server);
        Set_SaPwd(pgPassword());
        openConnections(server);
    } else {
        openConnections(QStringLiteral("(local)"));
    }
}

void TestEnv::addUser(const QString &name, const QString &password, bool bukken, bool master) {
    ::addUser(name, password, bukken, master);
    G().LoginUser = name;
}

QStringList pdfPages(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    const QString all = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    return all.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}

QList<PdfWord> pdfWords(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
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

QString squeeze(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); }

QString nfkc(const QString &s) { return squeeze(s.normalized(QString::NormalizationForm_KC)); }

void compose(const QStringList &steps) {
    for (const QString &step : steps) {
        QObject *target = QGuiApplication::focusObject();
        QVERIFY(target);
        if (step.startsWith(QLatin1Char('='))) {
            QInputMethodEvent commit;
            commit.setCommitString(step.mid(1));
            QCoreApplication::sendEvent(target, &commit);
        } else {
            const QList<QInputMethodEvent::Attribute> cursor{{QInputMethodEvent::Cursor, int(step.size()), 1, {}}};
            QInputMethodEvent preedit(step, cursor);
            QCoreApplication::sendEvent(target, &preedit);
        }
    }
}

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

void typeKeys(const QString &text) {
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}
