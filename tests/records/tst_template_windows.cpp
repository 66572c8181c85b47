#include "RecordFixtures.h"
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"
#include "records/F_単位単価.h"
#include "records/F_躯体歩掛.h"
#include "records/F_階構成入力.h"
#include "records/M_単位単価.h"
#include "records/M_躯体歩掛.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

namespace {

// What tells the two template windows apart in these tests.
struct Kind {
    QString lock;                                   // the lock's 参照ファイル名, the window's caption
    std::function<QWidget *()> open, current;
    // Stores a template of the number: the unit-price one with two lines.
    std::function<void(const QString &no, const QString &name, const QString &today)> store;
    QString overwrite;                              // the question on an existing number (%1)
    QString failingStatement;                       // makes the database refuse part of a save
};

Kind kind(const QString &window) {
    if (window == u("F_単位単価"))
        return {u("単位単価"),
                [] { return static_cast<QWidget *>(F_単位単価::open()); },
                [] { return static_cast<QWidget *>(F_単位単価::current()); },
                [](const QString &no, const QString &name, const QString &today) {
                    TankaTemplate t;
                    t.header.no = no;
                    t.header.name = name;
                    t.header.areas[1] = u("100");
                    const char *const shape[][3] = {{"1", "1", "0"}, {"2", "2", "1"}};
                    for (int i = 0; i < 2; ++i) {
                        AmountRow a;
                        a.no = u(shape[i][0]);
                        a.level = u(shape[i][1]);
                        a.parent = u(shape[i][2]);
                        a.unit = QString::number(i + 1);
                        t.lines.push_back(a);
                    }
                    Amount_MarkParents(t.lines);
                    Tanka_Recalc(t.lines, u("100"));
                    Tanka_Save(data(), t, today);
                },
                u("%1は既に存在します。上書きしますか"),
                u(R"(CREATE TRIGGER fail_line BEFORE INSERT ON "見積金額" WHEN NEW."ID" = 2 )"
                  R"(BEGIN SELECT RAISE(ABORT, 'injected failure'); END)")};
    return {u("躯体歩掛"),
            [] { return static_cast<QWidget *>(F_躯体歩掛::open()); },
            [] { return static_cast<QWidget *>(F_躯体歩掛::current()); },
            [](const QString &no, const QString &name, const QString &today) {
                BukakeTemplate t;
                t.no = no;
                t.name = name;
                t.rates[0] = u("0.5");
                Bukake_Save(data(), t, today);
            },
            u("%1を上書きしますか？"),
            u(R"(CREATE TRIGGER fail_update BEFORE UPDATE ON "工事概要" BEGIN SELECT RAISE(ABORT, 'injected failure'); END)")};
}

// Every stored row of the number, both tables, as text.
QStringList rowsOf(const QString &no) {
    QStringList out;
    for (const char *table : {"工事概要", "見積金額"}) {
        Db::Rows r = data().query(QStringLiteral(R"(SELECT * FROM %1 WHERE "工事ＮＯ" = ? ORDER BY 1, 2)").arg(Db::quoted(u(table))), {no});
        while (r.next()) {
            QStringList row;
            for (int i = 0; i < r.fieldCount(); ++i)
                row << r.value(i).toString();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

// A project with one amount row: its number is no template's.
void project(const QString &no) {
    Schema::insert(data(), u("工事概要"), {{u("工事ＮＯ"), no}, {u("データ区分"), u("0")}, {u("工事名称"), u("本社ビル")}});
    Schema::insert(data(), u("見積金額"), {{u("工事ＮＯ"), no}, {u("データ区分"), u("0")}, {u("ID"), 10}, {u("ＮＯ１"), 1},
                                           {u("見積金額"), 123}});
}

QWidget *openWindow(const Kind &k) {
    QWidget *w = k.open();
    if (w) {
        QApplication::setActiveWindow(w);
        w->findChild<Spread *>(u("Spread_C1"))->setFocus();
    }
    return w;
}

// Types text into a cell, leaving it with Enter.
void typeAt(Spread *s, int col, int row, const QString &text) {
    s->setFocus();
    s->setActiveCell(col, row);
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}
}  // namespace

// The two rough-estimate template windows, as one: opened only under their
// lock, every way of closing them, the lock going with the program, and a
// save the database refuses leaving the stored template whole.
class TstTemplateWindows : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        MsgBox::setResponder([](const MsgBox::Box &) { return MsgBox::Response{}; });
        for (QWidget *w : {static_cast<QWidget *>(F_単位単価::current()), static_cast<QWidget *>(F_躯体歩掛::current()),
                           static_cast<QWidget *>(F_階構成入力::current())})
            if (w)
                w->close();
        RecordFixtures::flushDeletes();
        MsgBox::setResponder({});
    }

    // A save the database refuses part-way leaves the stored template as it was.
    void failedSaveKeepsTemplate_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("unit price") << "F_単位単価";
        QTest::newRow("rates") << "F_躯体歩掛";
    }
    void failedSaveKeepsTemplate() {
        QFETCH(QString, window);
        const Kind k = kind(window);
        TestEnv env;
        env.connect();
        k.store(u("T1"), u("元"), u("20260101"));
        const QStringList before = rowsOf(u("T1"));
        QVERIFY(before.size() >= 1);
        data().exec(k.failingStatement);
        QVERIFY_THROWS_EXCEPTION(QrtError, k.store(u("T1"), u("新"), u("20260202")));
        QCOMPARE(rowsOf(u("T1")), before);
        QCOMPARE(storedName(u("T1")), u("元"));
    }

    // 閉じる and 戻る on the numbers there are: the overwrite question (Yes
    // replaces, No writes nothing; the unit-price window stays for 閉じる and
    // goes for 戻る), a new number (written, closed), a project's number
    // (refused, the window stays on the number), an empty number (closed,
    // nothing written), the close box (nothing written). The lock goes
    // whenever the window does.
    void closeWays_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("way");      // 閉じる, 戻る, close box
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("storedLines");   // 見積金額 rows of the number; -1 unchecked
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("staysOpen");
        const QString T = u("F_単位単価"), B = u("F_躯体歩掛");
        QTest::newRow("unit price: 閉じる, overwrite Yes") << T << "T1" << "閉じる" << int(MsgBox::Yes) << "NewName" << 5 << true << false << true;
        QTest::newRow("unit price: 閉じる, overwrite No") << T << "T1" << "閉じる" << int(MsgBox::No) << "元の名称" << 2 << true << false << true;
        QTest::newRow("unit price: 戻る, overwrite Yes") << T << "T1" << "戻る" << int(MsgBox::Yes) << "NewName" << 5 << true << false << false;
        QTest::newRow("unit price: 戻る, overwrite No") << T << "T1" << "戻る" << int(MsgBox::No) << "元の名称" << 2 << true << false << false;
        QTest::newRow("unit price: new number") << T << "T2" << "閉じる" << 0 << "NewName" << 5 << false << false << false;
        QTest::newRow("unit price: a project's number") << T << "P1" << "閉じる" << 0 << "本社ビル" << 1 << false << true << true;
        QTest::newRow("unit price: a project's number, 戻る") << T << "P1" << "戻る" << 0 << "本社ビル" << 1 << false << true << true;
        QTest::newRow("unit price: empty number") << T << "" << "閉じる" << 0 << "" << 0 << false << false << false;
        QTest::newRow("unit price: close box") << T << "T1" << "close box" << 0 << "元の名称" << 2 << false << false << false;
        QTest::newRow("rates: overwrite Yes") << B << "T1" << "閉じる" << int(MsgBox::Yes) << "NewName" << 0 << true << false << false;
        QTest::newRow("rates: overwrite No") << B << "T1" << "閉じる" << int(MsgBox::No) << "元の名称" << 0 << true << false << false;
        QTest::newRow("rates: new number") << B << "T2" << "閉じる" << 0 << "NewName" << 0 << false << false << false;
        QTest::newRow("rates: a project's number") << B << "P1" << "閉じる" << 0 << "本社ビル" << 1 << false << true << true;
        QTest::newRow("rates: empty number") << B << "" << "閉じる" << 0 << "" << 0 << false << false << false;
        QTest::newRow("rates: close box") << B << "T1" << "close box" << 0 << "元の名称" << 0 << false << false << false;
    }
    void closeWays() {
        QFETCH(QString, window);
        QFETCH(QString, no);
        QFETCH(QString, way);
        QFETCH(int, answer);
        QFETCH(QString, storedName);
        QFETCH(int, storedLines);
        QFETCH(bool, asked);
        QFETCH(bool, refused);
        QFETCH(bool, staysOpen);
        const Kind k = kind(window);
        TestEnv env;
        env.connect();
        env.addUser(u("u1"), u("pw"));
        RecordFixtures::seedAmountTree();
        project(u("P1"));
        k.store(u("T1"), u("元の名称"), u("20250101"));
        if (answer)
            env.answers.push_back({answer, QString()});

        QWidget *w = openWindow(k);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        Spread *header = w->findChild<Spread *>(u("Spread_C1"));
        if (!no.isEmpty())
            typeAt(header, 2, 1, no);
        typeAt(header, 2, 2, u("NewName"));
        if (window == u("F_単位単価"))
            typeAt(w->findChild<Spread *>(u("Spread_C2")), 2, 5, u("700"));
        if (way == u("閉じる"))
            w->findChild<QPushButton *>(u("Command2"))->click();
        else if (way == u("戻る"))
            w->findChild<QAction *>(u("Back"))->trigger();
        else
            w->close();
        RecordFixtures::flushDeletes();
        QStringList messages;
        if (asked)
            messages << k.overwrite.arg(no);
        if (refused)
            messages << u("%1は既に存在します。工事NOを変更して下さい").arg(no);
        QCOMPARE(env.texts(), messages);
        QCOMPARE(bool(k.current()), staysOpen);
        QCOMPARE(locksOf(k.lock), staysOpen ? 1 : 0);
        if (!no.isEmpty()) {
            QCOMPARE(::storedName(no), storedName);
            QCOMPARE(data().scalar(u(R"(SELECT count(*) FROM "見積金額" WHERE "工事ＮＯ" = ?)"), {no}).toInt(), storedLines);
        }
        // the project is never touched
        QCOMPARE(data().scalar(u(R"(SELECT "データ区分" FROM "工事概要" WHERE "工事ＮＯ" = 'P1')")).toString(), u("0"));
        QCOMPARE(data().scalar(u(R"(SELECT count(*) FROM "見積金額" WHERE "工事ＮＯ" = 'P1')")).toInt(), 1);
        if (refused) {
            QCOMPARE(QApplication::focusWidget(), header);
            QCOMPARE(header->activeRow(), 1);
        }
    }

    // A 単価 typed without Enter, then 閉じる, the menu 戻る or its key: the
    // overwrite question is answered Yes and the typed 単価 is what is stored.
    void openPriceOnOverwrite_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("閉じる") << "閉じる";
        QTest::newRow("menu 戻る") << "戻る";
        QTest::newRow("Alt+B") << "Alt+B";
    }
    void openPriceOnOverwrite() {
        QFETCH(QString, way);
        const Kind k = kind(u("F_単位単価"));
        TestEnv env;
        env.connect();
        env.addUser(u("u1"), u("pw"));
        RecordFixtures::seedAmountTree();
        k.store(u("T1"), u("元の名称"), u("20250101"));
        // the lines of 単価 700: the typed one (ｺﾝｸﾘｰﾄ) and the two above it that sum it
        auto sevenHundred = [] {
            QStringList nos;
            Db::Rows r = data().query(u(R"(SELECT "ＮＯ１" FROM "見積金額" WHERE "工事ＮＯ" = 'T1' AND "単価" = 700 ORDER BY 1)"));
            while (r.next())
                nos << r.value(0).toString();
            return nos.join(QLatin1Char(','));
        };
        QCOMPARE(sevenHundred(), QString());
        QWidget *w = openWindow(k);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        typeAt(w->findChild<Spread *>(u("Spread_C1")), 2, 1, u("T1"));
        auto *prices = w->findChild<Spread *>(u("Spread_C2"));
        prices->setFocus();
        prices->setActiveCell(2, 5);
        for (const char c : {'7', '0', '0'})
            QTest::keyClick(QApplication::focusWidget(), c);
        QVERIFY(prices->isEditing());
        env.answers.push_back({MsgBox::Yes, QString()});
        if (way == u("閉じる")) {
            auto *close = w->findChild<QPushButton *>(u("Command2"));
            QTest::mouseClick(close, Qt::LeftButton);
        } else if (way == u("戻る")) {
            auto *bar = w->findChild<QMenuBar *>();
            QAction *back = w->findChild<QAction *>(u("Back"));
            QVERIFY(bar && back);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(back).center());
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
        }
        QCoreApplication::processEvents();
        RecordFixtures::flushDeletes();
        QCOMPARE(env.texts(), QStringList{k.overwrite.arg(u("T1"))});
        QCOMPARE(sevenHundred(), u("1,2,3"));
    }

    // Another user logged in, or holding the window's own lock: the window does not open.
    void refusedWhileOthersWork_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("otherNo");
        QTest::addColumn<bool>("ownKind");
        QTest::newRow("unit price: another logged in") << "F_単位単価" << "" << false;
        QTest::newRow("unit price: another in it") << "F_単位単価" << "0" << true;
        QTest::newRow("rates: another logged in") << "F_躯体歩掛" << "" << false;
        QTest::newRow("rates: another in it") << "F_躯体歩掛" << "0" << true;
    }
    void refusedWhileOthersWork() {
        QFETCH(QString, window);
        QFETCH(QString, otherNo);
        QFETCH(bool, ownKind);
        const Kind k = kind(window);
        TestEnv env;
        env.connect();
        env.addUser(u("u1"), u("pw"));
        Schema::insert(data(), u("排他"), {{u("ユーザー名"), u("u2")}, {u("工事NO"), otherNo},
                                            {u("参照ファイル名"), ownKind ? k.lock : u("ﾛｸﾞｲﾝ")}, {u("処理番号"), 0}});
        QVERIFY(!k.open());
        QCOMPARE(env.texts(), QStringList{u("%1の概算入力は他者が作業していない時のみ行なえます").arg(k.lock)});
        QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Exclamation);
        QCOMPARE(locksOf(k.lock), ownKind ? 1 : 0);
        QVERIFY(!k.current());
    }

    // The lock goes with the program: closing the main window closes the
    // window, which gives it back; the end of the program gives back the
    // lock of a window left hidden behind a list that never brought it back.
    void lockGoesWithTheProgram_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("quit");
        QTest::newRow("unit price: main window closed") << "F_単位単価" << false;
        QTest::newRow("unit price: program ends, hidden") << "F_単位単価" << true;
        QTest::newRow("rates: main window closed") << "F_躯体歩掛" << false;
        QTest::newRow("rates: program ends, hidden") << "F_躯体歩掛" << true;
    }
    void lockGoesWithTheProgram() {
        QFETCH(QString, window);
        QFETCH(bool, quit);
        const Kind k = kind(window);
        TestEnv env;
        env.connect();
        env.addUser(u("u1"), u("pw"));
        if (quit) {
            QWidget *w = openWindow(k);
            QVERIFY(w);
            w->hide();
            QCOMPARE(locksOf(k.lock), 1);
            QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
            QCOMPARE(locksOf(k.lock), 0);
            return;
        }
        QVERIFY(takeLoginLock(u("u1")));
        auto main = std::make_unique<F_物件一覧>(u("u1"));
        main->show();
        QVERIFY(openWindow(k));
        QCOMPARE(locksOf(k.lock), 1);
        main->close();
        RecordFixtures::flushDeletes();
        QVERIFY(!k.current());
        QCOMPARE(lockCount(), 0);
    }
};

QTEST_MAIN(TstTemplateWindows)
#include "tst_template_windows.moc"
