#include "TestSupport.h"
#include "platform/Utf8.h"
#include "core/M_DB_Open.h"
#include "platform/Currency.h"
#include "platform/Db.h"
#include "platform/ErrorText.h"
#include "platform/Lzh.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/ServerSource.h"
#include "platform/Sjis.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

// Failures reach the user as Japanese messages that name the file, table or
// value and the cause; after any box, the keyboard is back where it was.
namespace {

// The message a failing call throws.
template <typename F>
QString thrown(F f) {
    try {
        f();
    } catch (const QrtError &e) {
        return e.description();
    }
    return QStringLiteral("(nothing thrown)");
}

// Presses Enter on every message box that comes up, as a user would.
class BoxCloser : public QObject {
public:
    int closed = 0;
    BoxCloser() {
        auto *t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                QTest::keyClick(box, Qt::Key_Return);
                ++closed;
            }
        });
        t->start(20);
    }
};
}  // namespace

class TstMessages : public QObject {
    Q_OBJECT

private slots:
    // Error numbers of 32 bits read as the old runtime showed them: signed.
    void errorNumbers_data() {
        QTest::addColumn<qlonglong>("number");
        QTest::addColumn<QString>("shown");
        QTest::newRow("missing table") << qlonglong(QrtError::NoTable) << u("エラー番号 -2147217865 ");
        QTest::newRow("statement") << qlonglong(0x80040E14) << u("エラー番号 -2147217900 ");
        QTest::newRow("general") << qlonglong(QrtError::General) << u("エラー番号 -2147467259 ");
        QTest::newRow("small") << qlonglong(QrtError::Overflow) << u("エラー番号 6 ");
    }
    void errorNumbers() {
        QFETCH(qlonglong, number);
        QFETCH(QString, shown);
        TestEnv env;
        MsgBox::error(QrtError(long(number), u("理由")));
        QVERIFY2(env.lastText().startsWith(shown), qPrintable(env.lastText()));
    }

    // The embedded database full: the database and the cause in Japanese,
    // SQLite's words after them.
    void databaseFull() {
        TestEnv env;
        env.connect();
        Db &db = dbData();
        db.exec(u("CREATE TABLE t (x TEXT)"));
        db.exec(u("PRAGMA max_page_count = %1").arg(db.scalar(u("PRAGMA page_count")).toInt() + 2));
        const QString text = thrown([&] {
            for (int i = 0; i < 1000; ++i)
                db.exec(u("INSERT INTO t VALUES (?)"), {QString(4000, QLatin1Char('x'))});
        });
        QVERIFY2(text.startsWith(u("データベース「Y10_ロメカデータ」")), qPrintable(text));
        QVERIFY2(text.section(u'\n', 0, 0).endsWith(u("に書き込めません。ディスクの空き容量が足りません。")), qPrintable(text));
        QCOMPARE(text.section(u'\n', 1), u("database or disk is full"));
    }

    // Statements on a missing table name it.
    void missingTable() {
        TestEnv env;
        env.connect();
        const QString text = thrown([] { dbData().scalar(u(R"(SELECT count(*) FROM "無い表")")); });
        QVERIFY2(text.startsWith(u("データベース「Y10_ロメカデータ」")), qPrintable(text));
        QVERIFY2(text.contains(u("にテーブル「無い表」がありません。")), qPrintable(text));
    }

    // A value beyond the fixed-point range is named, never a bare "Overflow".
    void overflowNamesTheValue() {
        const QString text = thrown([] { Currency::fromString(u("99999999999999999999")); });
        QCOMPARE(text, u("数値「99999999999999999999」が大きすぎます（桁あふれ）。扱える値は ±922,337,203,685,477.5807 までです。"));
        QVERIFY(thrown([] { Currency::fromLong(1) / Currency(); }).contains(u("0 で割る")));
        QVERIFY(thrown([] { Currency::fromString(u("abc")); }).contains(u("「abc」は数値ではありません。")));
    }

    // Files that cannot be written or read: the file and the cause.
    void fileFailures_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("message");
        QTest::newRow("CSV into a missing folder")
            << u("/nonexistent-folder/躯体数量比較１.CSV") << true
            << u("「/nonexistent-folder/躯体数量比較１.CSV」を書き込み用に開けません。フォルダ「/nonexistent-folder」がありません。");
        QTest::newRow("missing text") << u("/nonexistent-folder/港南.TXT") << false
                                      << u("「/nonexistent-folder/港南.TXT」を開けません。フォルダ「/nonexistent-folder」がありません。");
    }
    void fileFailures() {
        QFETCH(QString, path);
        QFETCH(bool, write);
        QFETCH(QString, message);
        const QString text = thrown([&] {
            if (write)
                Sjis::writeLines(path, {u("a")});
            else
                Sjis::readLines(path);
        });
        QVERIFY2(text.section(u'\n', 0, 0) == message, qPrintable(text));
    }

    // A full disk as the system reports it.
    void diskFull() {
        QFile f(u("/dev/full"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QVERIFY(f.write(QByteArray(10, 'x')) < 0);
        const QString text = ErrorText::file(u("/dev/full"), u("に書き込めません"), f);
        QVERIFY2(text.startsWith(u("「/dev/full」に書き込めません。ディスクの空き容量が足りません。")), qPrintable(text));
    }

    // Not an archive: the Japanese line alone, no reader's English after it.
    void notAnArchive() {
        const QString text = thrown([] { Lzh::read(QByteArray("\"1\",\"2\"\r\n"), 1 << 20); });
        QCOMPARE(text, u("LZH 形式の書庫ではありません。"));
    }

    // A take-off project whose database the server does not have.
    void missingServerDatabase() {
        if (TestEnv::pgServer().isEmpty())
            QSKIP("needs QRTYV_TEST_PG");
        const QString server = TestEnv::pgServer();
        const QString text = thrown([&] {
            ServerSource src(server, u("V30_無い工事"), TestEnv::pgPassword());
        });
        QVERIFY2(text.startsWith(u("サーバー「%1」にデータベース「V30_無い工事」がありません。\n").arg(server)), qPrintable(text));
    }

    // A box with a short message is still wide enough for its whole title
    // beside the title bar's buttons.
    void titleWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("end message") << u("終了しました。") << QString();
        QTest::newRow("long title") << u("OK?") << u("指定されたﾌｧｲﾙに存在するﾏｽﾀｰを上書きします");
    }
    void titleWhole() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        MsgBox::setResponder({});
        QString shownTitle;
        int width = 0, need = 0;
        QTimer t;
        connect(&t, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shownTitle = box->windowTitle();
                QFont bold = box->font();
                bold.setBold(true);
                need = QFontMetrics(bold).horizontalAdvance(shownTitle) + 120;
                width = box->width();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        t.start(20);
        if (title.isEmpty())
            MsgBox::show(text, MsgBox::Icon::Information);
        else
            MsgBox::show(text, MsgBox::Icon::Information, MsgBox::Buttons::Ok, title);
        QVERIFY(!shownTitle.isEmpty());
        QVERIFY2(width >= need, qPrintable(QStringLiteral("%1: %2 < %3").arg(shownTitle).arg(width).arg(need)));
    }

    // After a chain of boxes, the window that opened them has the keyboard:
    // from a main window, and from a dialog that closes after its box.
    void focusAfterBoxes() {
        MsgBox::setResponder({});
        QWidget w;
        auto *layout = new QVBoxLayout(&w);
        auto *edit = new QLineEdit(&w);
        auto *button = new QPushButton(u("登録"), &w);
        layout->addWidget(edit);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &w, [&] {
            MsgBox::show(u("一つ目"));
            MsgBox::show(u("二つ目"), MsgBox::Icon::Information);
            // a dialog that shows its box and closes
            QDialog d(&w);
            auto *ok = new QPushButton(u("OK"), &d);
            QObject::connect(ok, &QPushButton::clicked, &d, [&] {
                MsgBox::show(u("登録しました。"), MsgBox::Icon::Information);
                d.accept();
            });
            QTimer::singleShot(50, ok, [ok] { QTest::keyClick(ok, Qt::Key_Space); });
            Modal::exec(d);
            edit->setFocus();
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        button->setFocus();
        BoxCloser closer;
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(closer.closed, 3);
        QTRY_COMPARE(QApplication::activeWindow(), &w);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClicks(focus, u("abc"));
        QCOMPARE(edit->text(), u("abc"));
    }
};

QTEST_MAIN(TstMessages)
#include "tst_messages.moc"
