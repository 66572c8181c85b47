#include "DesktopX11.h"
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_新規作成.h"
#include "core/F_物件一覧.h"
#include "core/M_排他処理.h"
#include "platform/InputBoxes.h"
#include "platform/Spread.h"
#include "records/F_工事概要.h"
#include "core/RecordSheets.h"

#include <QAction>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace DesktopX11;

// Which window is in front and holds the keys, decided by a real window
// manager (openbox on Xvfb, started by on_desktop.sh): a new project's
// overview, 概 要 on a listed project, every move between the record sheets
// and 戻る. Each step notes the window that ends up active, by Qt's account
// and by the window manager's (_NET_ACTIVE_WINDOW), and where the focus is.
class TstFrontWindow : public QObject {
    Q_OBJECT

    // The active window: Qt's, with the focus widget in it when `focus`,
    // and whether the window manager names the same one.
    static QString front(bool focus) {
        QWidget *w = QApplication::activeWindow();
        if (!w)
            return QStringLiteral("(none)");
        const bool managerAgrees = windowProperty(root(), "_NET_ACTIVE_WINDOW") == xcb_window_t(w->winId());
        QWidget *f = QApplication::focusWidget();
        return w->objectName() + (focus ? QLatin1Char('/') + (f ? f->objectName() : QStringLiteral("(no focus)")) : QString()) +
               (managerAgrees ? QString() : QStringLiteral(" (the window manager has another)"));
    }
    // Lets the window manager, then Qt, work off everything asked of them
    // so far. openbox answers _NET_REQUEST_FRAME_EXTENTS for a window it does
    // not manage by setting _NET_FRAME_EXTENTS on it, and handles what it is
    // sent in order: once the answer stands, whatever the manager was to do
    // before (a focus given late) is done. The answer comes to Qt as a
    // PropertyNotify behind the events that work made, so once Qt has read
    // it, it has read those too.
    struct Answer : QAbstractNativeEventFilter {
        xcb_window_t window = 0;
        xcb_atom_t atom = 0;
        bool seen = false;
        bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
            const auto *e = static_cast<const xcb_generic_event_t *>(message);
            if (type == "xcb_generic_event_t" && (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(e);
                seen = seen || (p->window == window && p->atom == atom);
            }
            return false;
        }
    };
    static bool caughtUp() {
        Answer answer;
        answer.window = xcb_generate_id(x());
        answer.atom = atom("_NET_FRAME_EXTENTS");
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(x(), XCB_COPY_FROM_PARENT, answer.window, root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        qApp->installNativeEventFilter(&answer);
        xcb_client_message_event_t ev = {};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = answer.window;
        ev.type = atom("_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(x(), 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ev));
        xcb_flush(x());
        const bool seen = QTest::qWaitFor([&] { return answer.seen; }, 5000);
        // what Qt made of the events read with the answer: activation, focus
        QCoreApplication::processEvents();
        qApp->removeNativeEventFilter(&answer);
        xcb_destroy_window(x(), answer.window);
        xcb_flush(x());
        return seen;
    }
    // Waits until `name` is the active window by both accounts (or five
    // seconds passed), then until the window manager has caught up, so that
    // a late activation shows itself.
    static QString settled(const QString &name, bool focus = false) {
        QTest::qWaitFor(
            [&] {
                QWidget *w = QApplication::activeWindow();
                return w && w->objectName() == name &&
                       windowProperty(root(), "_NET_ACTIVE_WINDOW") == xcb_window_t(w->winId());
            },
            5000);
        if (!caughtUp())
            return QStringLiteral("(the window manager did not answer)");
        return front(focus);
    }
    static QWidget *topLevel(const QString &name) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }
    static int listRow(F_物件一覧 &w, const QString &no) {
        for (int r = 1; r <= w.Spread_A->maxRows(); ++r)
            if (w.Spread_A->text(2, r) == no)
                return r;
        return 0;
    }
    // Runs `step` once the event loop of whatever modal window is up runs.
    static void later(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(x());
        QCOMPARE(windowManager(), QStringLiteral("Openbox"));
    }

    // ﾌｧｲﾙ › 新規作成: the overview comes up in front with the focus in
    // 工事名称; 戻る gives the keys back to the main window. Then 概 要 on
    // the project and a walk through every sheet and back.
    void sheetsComeToTheFront() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("pw"));
        QVERIFY(takeLoginLock(QStringLiteral("A")));
        F_物件一覧 main(QStringLiteral("A"));
        main.show();
        main.activateWindow();
        QCOMPARE(settled(main.objectName()), main.objectName());

        QStringList seen;
        later([&seen] {
            seen << QStringLiteral("新規作成: ") + settled(QStringLiteral("F_新規作成"), true);
            auto *d = dynamic_cast<F_新規作成 *>(QApplication::activeWindow());
            if (!d)
                return;
            QTest::keyClicks(d->textNo, QStringLiteral("K001"));
            QTest::keyClick(d->textNo, Qt::Key_Return);
            QTest::keyClicks(d->txtName, QStringLiteral("Honsha"));
            QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        });
        main.action(QStringLiteral("menuNew"))->trigger();
        seen << QStringLiteral("ＯＫ: ") + settled(QStringLiteral("F_工事概要"), true);
        if (QWidget *ov = RecordSheets::loaded(QStringLiteral("F_工事概要"))) {
            QTest::keyClick(ov, Qt::Key_B, Qt::AltModifier);   // 戻る
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        seen << QStringLiteral("戻る: ") + settled(main.objectName());

        // 概 要 on the listed project, then each move; a sheet already in
        // its display further down comes back to the front as well
        struct Move {
            const char *from, *button, *to;
        };
        static const Move moves[] = {{"F_工事概要", "Command1", "F_Gaiyo_Bowling"}, {"F_Gaiyo_Bowling", "Command5", "F_見積金額"},
                                     {"F_見積金額", "Command4", "F_躯体数量"},       {"F_躯体数量", "Command8", "F_仕上数量"},
                                     {"F_仕上数量", "Command1", "F_工事概要"},       {"F_工事概要", "Command5", "F_見積金額"}};
        std::function<void(size_t)> step = [&](size_t i) {
            const QString here = QString::fromUtf8(i == 0 ? "F_工事概要" : moves[i - 1].to);
            seen << here + QStringLiteral(": ") + settled(here);
            QWidget *sheet = topLevel(here);
            if (i == std::size(moves) || !sheet) {
                // 戻る ends every display at once
                if (sheet)
                    QTest::keyClick(sheet, Qt::Key_B, Qt::AltModifier);
                else
                    RecordSheets::unloadAll();
                return;
            }
            auto *b = sheet->findChild<QPushButton *>(QString::fromUtf8(moves[i].button));
            if (!b) {
                seen << QStringLiteral("no button ") + QString::fromUtf8(moves[i].button);
                RecordSheets::unloadAll();
                return;
            }
            later([&step, i] { step(i + 1); });
            QTest::mouseClick(b, Qt::LeftButton);
        };
        const int row = listRow(main, QStringLiteral("K001"));
        QVERIFY(row > 0);
        main.Spread_A->setActiveCell(2, row);
        later([&step] { step(0); });
        QTest::mouseClick(main.button(QStringLiteral("Command3")), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        seen << QStringLiteral("戻る: ") + settled(main.objectName());

        const QStringList expected{QStringLiteral("新規作成: F_新規作成/textNo"), QStringLiteral("ＯＫ: F_工事概要/T_002"),
                                   QStringLiteral("戻る: F_物件一覧"),           QStringLiteral("F_工事概要: F_工事概要"),
                                   QStringLiteral("F_Gaiyo_Bowling: F_Gaiyo_Bowling"), QStringLiteral("F_見積金額: F_見積金額"),
                                   QStringLiteral("F_躯体数量: F_躯体数量"),     QStringLiteral("F_仕上数量: F_仕上数量"),
                                   QStringLiteral("F_工事概要: F_工事概要"),     QStringLiteral("F_見積金額: F_見積金額"),
                                   QStringLiteral("戻る: F_物件一覧")};
        QCOMPARE(seen, expected);
    }
};

QTEST_MAIN(TstFrontWindow)
#include "tst_front_window.moc"
