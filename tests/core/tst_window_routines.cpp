#include "TestSupport.h"
#include "core/AppState.h"
#include "core/FormParts.h"
#include "core/M_A002.h"
#include "core/SheetKeys.h"
#include "platform/Placement.h"
#include "platform/Spread.h"
#include "platform/WindowFrame.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QProgressBar>
#include <QStatusBar>
#include <QtTest>

// The shared routines that act on windows, and the program's start.
class TstWindowRoutines : public QObject {
    Q_OBJECT
    struct Host : ProgressHost {
        QProgressBar bar;
        QList<double> painted;
        QProgressBar *ProgressBar() override { return &bar; }
        void PaintProgressBar(QProgressBar *, double f) override { painted << f; }
    };
private slots:
    void focusColor_data() {
        QTest::addColumn<QVariant>("focused");
        QTest::addColumn<QString>("style");
        QTest::newRow("true") << QVariant(true) << "background-color: rgb(128,255,255);";
        QTest::newRow("false") << QVariant(false) << "background-color: white;";
        QTest::newRow("not a boolean") << QVariant(1) << "color: red;";
        QTest::newRow("empty") << QVariant() << "color: red;";
    }
    void focusColor() {
        QFETCH(QVariant, focused);
        QFETCH(QString, style);
        QLineEdit e;
        e.setStyleSheet(QStringLiteral("color: red;"));
        Set_FocusColor(&e, focused);
        QCOMPARE(e.styleSheet(), style);
    }

    void progress() {
        Host h;
        Prog_Max(h, Currency::fromLong(0));       // 0 is taken as 1
        Prog_Step(h, Currency::fromLong(1));
        Prog_Max(h, Currency::fromLong(4));
        Prog_Step(h, Currency::fromLong(1));
        Prog_Step(h, Currency::fromLong(5));      // above the maximum: nothing
        Prog_Clear(h);
        QCOMPARE(h.painted, (QList<double>{0.0, 1.0, 0.0, 0.25, 0.0}));
    }

    void sortSheet() {
        Spread s;
        Spread::ColumnDef c;
        s.setSheetLayout({c, c}, 3);
        s.setRowTexts(1, 1, {"b", "2"});
        s.setRowTexts(2, 1, {"c", "3"});
        s.setRowTexts(3, 1, {"a", "1"});
        Sort_Sheet(&s, 1, true);
        QCOMPARE(s.text(1, 1), QStringLiteral("b"));
        Sort_Sheet(&s, 1, false);
        QCOMPARE(s.text(1, 1) + s.text(1, 2) + s.text(1, 3), QStringLiteral("abc"));
        QCOMPARE(s.text(2, 1), QStringLiteral("1"));
    }

    void cellColor() {
        Spread s;
        Spread::ColumnDef c;
        s.setSheetLayout({c, c}, 3);
        Set_CellColor(&s, true, 2, 3);
        QCOMPARE(s.activeCol(), 2);
        QCOMPARE(s.activeRow(), 3);
        QCOMPARE(s.model()->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(128, 255, 255));
    }

    void statusBar() {
        const Today today;
        TestEnv env;
        G().LoginUserV = QStringLiteral("山田");
        QMainWindow w;
        auto *sb = new QStatusBar(&w);
        sb->setObjectName(QStringLiteral("StatusBar"));
        for (int i = 1; i <= 6; ++i) {
            auto *l = new QLabel(sb);
            l->setObjectName(QStringLiteral("Panel%1").arg(i));
            sb->addPermanentWidget(l);
        }
        w.setStatusBar(sb);
        Set_StatusBar(&w);
        QCOMPARE(sb->findChild<QLabel *>(QStringLiteral("Panel3"))->text(), QStringLiteral("山田"));
        QVERIFY(today.is(sb->findChild<QLabel *>(QStringLiteral("Panel4"))->text(), QStringLiteral("yyyy/MM/dd")));
        QCOMPARE(sb->findChild<QLabel *>(QStringLiteral("Panel6"))->text(), QStringLiteral("tst_window_routines"));
    }

    // Enter while a cell is edited commits it and moves on; Shift+Enter moves back.
    void enterWalkFromEditor() {
        Spread s;
        Spread::ColumnDef c;
        s.setSheetLayout({c, c}, 3);
        installEnterWalk(&s, EnterWalk::Rows);
        s.show();
        s.setActiveCell(1, 1);
        s.edit(s.model()->index(0, 0));
        auto *editor = s.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("abc"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(s.text(1, 1), QStringLiteral("abc"));
        QCOMPARE(s.activeRow(), 2);
        s.edit(s.model()->index(1, 0));
        editor = s.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(s.activeRow(), 1);
    }

    // Typing into cells and ending each with Enter, as a user fills a
    // column: every value is kept and no editor outlives its cell (Qt would
    // warn that closeEditor got an editor that does not belong to the view).
    void enterEndsEachEditOnce() {
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType t, const QMessageLogContext &, const QString &m) {
            if (t == QtWarningMsg)
                warnings << m;
        });
        Spread s;
        Spread::ColumnDef text, number;
        number.type = Spread::numberType(2, -999, 999);
        s.setSheetLayout({text, number}, 5);
        installEnterWalk(&s, EnterWalk::Rows);
        s.show();
        s.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s));
        for (int col : {1, 2}) {
            s.setFocus();
            s.setActiveCell(col, 1);
            for (int r = 1; r <= 3; ++r) {
                QTest::keyClick(&s, Qt::Key_1);
                QVERIFY(s.isEditing());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCoreApplication::processEvents();
                QCOMPARE(s.text(col, r), QStringLiteral("1"));
                QCOMPARE(s.activeRow(), r + 1);
                QVERIFY(!s.isEditing());
            }
        }
        // a half-typed number ("-") leaves the cell with its old value, says
        // so, and the cell stays active for the value put right
        TestEnv env;
        s.setText(2, 4, QStringLiteral("7"));
        s.setActiveCell(2, 4);
        QTest::keyClick(&s, Qt::Key_Minus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(!s.isEditing());
        QCOMPARE(s.text(2, 4), QStringLiteral("7"));
        QCOMPARE(s.activeRow(), 4);
        QCOMPARE(int(env.boxes.size()), 1);
        qInstallMessageHandler(previous);
        QCOMPARE(warnings, QStringList{});
    }

    // Enter on a focused button presses that button: in a dialog whose
    // default is another button, and in a main window.
    void enterPressesTheFocusedButton() {
        QDialog d;
        auto *box = new QLineEdit(&d);
        auto *other = new QPushButton(QStringLiteral("ｸﾘｱ"), &d);
        auto *ok = new QPushButton(QStringLiteral("OK"), &d);
        auto *layout = new QVBoxLayout(&d);
        for (QWidget *w : std::initializer_list<QWidget *>{box, other, ok})
            layout->addWidget(w);
        ok->setDefault(true);
        other->setAutoDefault(false);
        QSignalSpy okSpy(ok, &QPushButton::clicked), otherSpy(other, &QPushButton::clicked);
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), other);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(otherSpy.count(), 1);
        QCOMPARE(okSpy.count(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(otherSpy.count(), 2);
        d.hide();

        QMainWindow m;
        auto *b = new QPushButton(QStringLiteral("全件表示"), &m);
        m.setCentralWidget(b);
        QSignalSpy spy(b, &QPushButton::clicked);
        m.show();
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        b->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
    }

    // A window centred before it was ever sized is centred at the size its
    // layout gives it, with room for the frame above it.
    void centredAtItsOwnSize() {
        QDialog d;
        auto *layout = new QVBoxLayout(&d);
        auto *box = new QLineEdit(&d);
        box->setFixedSize(300, 200);
        layout->addWidget(box);
        centerOnScreen(&d);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QRect avail = d.screen()->availableGeometry();
        QVERIFY(qAbs(d.geometry().center().x() - avail.center().x()) <= 2);
        QVERIFY(qAbs(d.geometry().center().y() - avail.center().y()) <= 30);
    }

    // A window placed by its design: the outer frame, title bar included,
    // stands there once shown; the last place given before the show counts.
    void framePlacedWhereGiven_data() {
        QTest::addColumn<int>("flags");
        QTest::newRow("ordinary window, on top") << int(Qt::Window | Qt::WindowStaysOnTopHint);
        QTest::newRow("dialog") << int(Qt::Dialog);
    }
    void framePlacedWhereGiven() {
        QFETCH(int, flags);
        QWidget w(nullptr, Qt::WindowFlags(flags));
        w.resize(200, 100);
        placeFrame(&w, {10, 10});
        placeFrame(&w, {40, 13});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(w.frameGeometry().topLeft(), QPoint(40, 13));
        placeFrame(&w, {60, 20});   // shown: at once
        QTRY_COMPARE(w.frameGeometry().topLeft(), QPoint(60, 20));
    }

    // A window asks for the boxes its frame has and for no others. A state
    // it has no box for, asked by a window manager that draws the box all
    // the same, is undone; one it has a box for stays. A fixed window keeps
    // the size it shows with, an untitled one has no title bar.
    void windowFrame_data() {
        QTest::addColumn<int>("border");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<bool>("minMax");   // both boxes
        QTest::addColumn<int>("state");     // what the window manager's box asks for
        QTest::addColumn<int>("after");
        const int min = Qt::WindowMinimized, max = Qt::WindowMaximized, none = Qt::WindowNoState;
        QTest::newRow("no box, minimise") << int(WindowFrame::Sizable) << false << false << min << none;
        QTest::newRow("no box, maximise") << int(WindowFrame::Sizable) << false << false << max << none;
        QTest::newRow("close box, minimise") << int(WindowFrame::Sizable) << true << false << min << none;
        QTest::newRow("fixed, maximise") << int(WindowFrame::Fixed) << true << false << max << none;
        QTest::newRow("untitled, minimise") << int(WindowFrame::Untitled) << false << false << min << none;
        QTest::newRow("all boxes, maximise") << int(WindowFrame::Sizable) << true << true << max << max;
        QTest::newRow("all boxes, minimise") << int(WindowFrame::Sizable) << true << true << min << min;
    }
    void windowFrame() {
        QFETCH(int, border);
        QFETCH(bool, closeBox);
        QFETCH(bool, minMax);
        QFETCH(int, state);
        QFETCH(int, after);
        QDialog d;
        d.setWindowFlag(Qt::WindowStaysOnTopHint);
        d.resize(300, 120);
        setWindowFrame(&d, {.border = WindowFrame::Border(border), .closeBox = closeBox, .minButton = minMax, .maxButton = minMax});
        const Qt::WindowFlags f = d.windowFlags();
        QCOMPARE(d.windowType(), Qt::Dialog);
        QVERIFY(f & Qt::WindowStaysOnTopHint);
        QVERIFY(f & Qt::CustomizeWindowHint);
        const bool titled = border != WindowFrame::Untitled;
        QCOMPARE(bool(f & Qt::WindowTitleHint), titled);
        QCOMPARE(bool(f & Qt::WindowCloseButtonHint), titled && closeBox);
        QCOMPARE(bool(f & Qt::WindowMinimizeButtonHint), titled && minMax);
        QCOMPARE(bool(f & Qt::WindowMaximizeButtonHint), titled && minMax);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        if (border == WindowFrame::Sizable) {
            QCOMPARE(d.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        } else {
            QCOMPARE(d.minimumSize(), QSize(300, 120));
            QCOMPARE(d.maximumSize(), QSize(300, 120));
        }
        d.setWindowState(Qt::WindowState(state));
        QTRY_COMPARE(int(d.windowState()), after);
        QCoreApplication::processEvents();   // an undo comes with the next events
        QCOMPARE(int(d.windowState()), after);
    }

    void helpMissing() { QCOMPARE(Open_Help(nullptr), 2L); }

    // A second start ends before any window shows.
    void secondInstanceEndsAtOnce() {
        const QString bin = qEnvironmentVariable("QRTYV_BIN");
        if (bin.isEmpty())
            QSKIP("QRTYV_BIN not set");
        TestEnv env;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("XDG_RUNTIME_DIR"), env.folder());
        pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess first, second;
        first.setProcessEnvironment(pe);
        second.setProcessEnvironment(pe);
        first.start(bin);
        QVERIFY(first.waitForStarted());
        // the first holds the single-instance lock once its file names it
        const QString lock = env.folder() + QStringLiteral("/QRTYV.lock");
        auto lockHolder = [&lock] {
            QFile f(lock);
            return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toLongLong() : 0;
        };
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), qint64(first.processId()), 10000);
        QCOMPARE(first.state(), QProcess::Running);
        second.start(bin);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished();
    }
};

QTEST_MAIN(TstWindowRoutines)
#include "tst_window_routines.moc"
