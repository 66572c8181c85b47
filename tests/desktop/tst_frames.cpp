/*
 * Opens the program's windows one by one on an X desktop and checks their frames against a table
 * of expected texts. A table row carries a window's name and frame text; the name finds the maker
 * that builds the window from a fresh fixture, and the frame text is compared with one read back
 * from the X server. The test then plays the part of the window manager's boxes by sending client
 * messages to the root window. The window manager acts in its own time, so a check comes after a
 * wait for a state to show or for the manager to catch up.
 */
#include "DesktopX11.h"
#include "TestSupport.h"
#include "archive/F_マスタFDD保存.h"
#include "archive/F_物件FDD保存.h"
#include "archive/F_物件FDD読込み.h"
#include "compare/F_CSV出力.h"
#include "compare/F_比較表.h"
#include "core/AppState.h"
#include "core/DlgMsg.h"
#include "core/F_Login.h"
#include "core/F_パスワード設定.h"
#include "core/F_ファイル情報.h"
#include "core/F_ページ選択.h"
#include "core/F_マスタメンテ.h"
#include "core/F_マスタメンテ2.h"
#include "core/F_ログインマスタ.h"
#include "core/F_工事NO変更.h"
#include "core/F_工事概要マスタ.h"
#include "core/F_排他情報クリア.h"
#include "core/F_新規作成.h"
#include "core/F_日付選択.h"
#include "core/F_検索.h"
#include "core/F_検索2.h"
#include "core/F_物件一覧.h"
#include "core/F_複写.h"
#include "core/M_排他処理.h"
#include "core/RecordSheets.h"
#include "import/F_QRT取込.h"
#include "import/TakeoffChooser.h"
#include "platform/InputBoxes.h"
#include "platform/Report.h"
#include "platform/ReportPreview.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "quantities/F_RC部位階別データ.h"
#include "quantities/F_仕上データ.h"
#include "quantities/F_仕上数量.h"
#include "quantities/F_外部仕上.h"
#include "quantities/F_躯体数量.h"
#include "quantities/F_部位別.h"
#include "quantities/F_鉄骨部位階別データ.h"
#include "quantities/F_鉄骨階別.h"
#include "records/F_Gaiyo_Bowling.h"
#include "records/F_単位単価.h"
#include "records/F_工事概要.h"
#include "records/F_概算一覧.h"
#include "records/F_見積金額.h"
#include "records/F_躯体歩掛.h"
#include "records/F_階構成.h"
#include "records/F_階構成入力.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <functional>
#include <map>

using namespace DesktopX11;

// Window frames under a real window manager (openbox on Xvfb, started by
// on_desktop.sh). Each window's frame as the window asks for it
// (_MOTIF_WM_HINTS) and as openbox grants it (_NET_WM_ALLOWED_ACTIONS: a
// fixed window is neither resized nor maximised), and what openbox's own
// boxes, which it draws on every titled window, do to a window that has no
// such box: a minimise or maximise is undone, a close is the window's own.
class TstFrames : public QObject {
    Q_OBJECT

    // A property of 32-bit items (cardinals, atoms, window ids); empty when unset.
    static QList<quint32> items(xcb_window_t w, const char *name) {
        // The property is fetched as at most 256 units of four bytes, so longer lists are cut
        // there.
        const QByteArray v = DesktopX11::property(w, name);
        QList<quint32> out;
        // Steps by whole items: 12 bytes give three, and a tail shorter than four bytes is dropped
        // instead of being read past the end.
        for (qsizetype i = 0; i + 4 <= v.size(); i += 4)
            out << *reinterpret_cast<const quint32 *>(v.constData() + i);
        return out;
    }
    // What a pager or the window manager's own boxes send about a window.
    static void ask(xcb_window_t w, const char *message, std::initializer_list<quint32> data) {
        // Zeroed first, so that items the caller leaves out go as 0. The message has room for five
        // items of 32 bits; a longer list would write past them.
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = atom(message);
        int i = 0;
        for (quint32 d : data)
            e.data.data32[i++] = d;
        // Sent to the root window with the substructure masks, because that is where a window
        // manager listens for requests. The window meant is named inside the event, not by the
        // destination.
        xcb_send_event(x(), 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&e));
        // xcb buffers its requests. Without the flush this one could stay in the program until a
        // later call happens to send it.
        xcb_flush(x());
    }
    static bool hasState(xcb_window_t w, const char *state) { return items(w, "_NET_WM_STATE").contains(atom(state)); }
    // Waits until the window manager has handled every request sent about
    // `w` so far: it handles them in order, and this one shows.
    static bool managerCaughtUp(xcb_window_t w) {
        // The items are the action (1 adds, 0 removes), the state, no second state, and 2 for a
        // request that comes from a pager. Skipping the pager serves as the marker because these
        // tests look at it nowhere else.
        ask(w, "_NET_WM_STATE", {1, atom("_NET_WM_STATE_SKIP_PAGER"), 0, 2});
        if (!QTest::qWaitFor([w] { return hasState(w, "_NET_WM_STATE_SKIP_PAGER"); }, 5000))
            return false;
        // The marker is taken off again, and waited for, so that the next call starts without it.
        // Left on, it would end that call's first wait at once and prove nothing.
        ask(w, "_NET_WM_STATE", {0, atom("_NET_WM_STATE_SKIP_PAGER"), 0, 2});
        return QTest::qWaitFor([w] { return !hasState(w, "_NET_WM_STATE_SKIP_PAGER"); }, 5000);
    }
    // Whether the window manager has framed the window and placed it where
    // the program sees it.
    static bool framed(QWidget *w, xcb_window_t id) {
        // WM_STATE 1 is the normal state. An unset property gives 0 here, so a window not yet
        // managed fails as an iconic one does.
        if (items(id, "WM_STATE").value(0) != 1 || items(id, "_NET_WM_ALLOWED_ACTIONS").isEmpty())
            return false;
        // A framed window is a child of its frame, so its own position is relative to that frame.
        // Translating its origin to the root gives the place on the screen, which is what Qt's
        // geometry() holds.
        xcb_translate_coordinates_reply_t *r =
            xcb_translate_coordinates_reply(x(), xcb_translate_coordinates(x(), id, root(), 0, 0), nullptr);
        const QPoint at = r ? QPoint(r->dst_x, r->dst_y) : QPoint(-1, -1);
        free(r);
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(x(), xcb_get_geometry(x(), id), nullptr);
        // Only the size is taken from this reply, as its position is relative to the parent.
        // Without a reply the size stays invalid and the comparison below fails, so the caller's
        // wait tries again.
        const QSize size = g ? QSize(g->width, g->height) : QSize();
        free(g);
        // Qt's side must agree too: it learns of a move or resize by events and can lag behind the
        // server. The units match only at a scale factor of 1.
        return w->geometry() == QRect(at, size);
    }
    static bool iconic(xcb_window_t w) {
        const QList<quint32> s = items(w, "WM_STATE");
        // 3 is the iconic state. A window without the property counts as not iconic.
        return !s.isEmpty() && s[0] == 3;
    }

    // The frame the window shows: "untitled", or its border (as openbox
    // lets the user resize and maximise it or not) and the boxes its hints
    // ask for.
    static QString frameOf(xcb_window_t w) {
        // The hints begin with flags, functions and decorations. Flag 1 says that the functions
        // count and flag 2 that the decorations do; a part whose flag is missing leaves everything
        // granted, which is also the result for a window without hints.
        const QList<quint32> m = items(w, "_MOTIF_WM_HINTS");
        const quint32 flags = m.value(0), functions = m.value(1), decorations = m.value(2);
        // Decoration bit 1 stands for all of them and bit 8 for the title. Flags 2 with
        // decorations 0 is therefore untitled.
        const bool title = !(flags & 2) || (decorations & (1 | 8));
        if (!title)
            return QStringLiteral("untitled");
        // Function bit 1 stands for all, 8 for minimise, 16 for maximise and 32 for close. With
        // flags 3, functions 38 (2, 4 and 32) and decorations 8, only the close box passes; if
        // resizing is allowed, the text is "sizable: close".
        auto box = [&](quint32 bit) { return !(flags & 1) || (functions & (1 | bit)); };
        const QList<quint32> allowed = items(w, "_NET_WM_ALLOWED_ACTIONS");
        // Resizing is tested first, since a sizable window may be maximised as well. The middle
        // case is in no row of frames_data(), so a fixed window that can still be maximised shows
        // up as a mismatch.
        QString out = allowed.contains(atom("_NET_WM_ACTION_RESIZE"))           ? QStringLiteral("sizable:")
                      : allowed.contains(atom("_NET_WM_ACTION_MAXIMIZE_VERT")) ? QStringLiteral("fixed, maximisable:")
                                                                               : QStringLiteral("fixed:");
        if (box(8))
            out += QStringLiteral(" min");
        if (box(16))
            out += QStringLiteral(" max");
        if (box(32))
            out += QStringLiteral(" close");
        return out;
    }

    // What each window needs to be built: a user, a project, the main list.
    struct Fixture {
        // Members are destroyed in reverse order, so the environment outlives the windows and the
        // report declared after it.
        TestEnv env;
        std::unique_ptr<F_物件一覧> main;
        std::unique_ptr<F_工事概要> overview;
        // A report without detail lines, enough to open a preview on.
        struct Blank : Report {
            Blank() : Report(QStringLiteral("A_試し")) {}
            bool detailFormat() override { return false; }
        } report;
        // The order counts: the connection comes before the user and the projects are stored, and
        // the main list comes last, for the user whose login lock is held by then.
        Fixture() {
            env.connect();
            env.addUser(QStringLiteral("A"), QStringLiteral("pw"));
            takeLoginLock(QStringLiteral("A"));
            for (const char *no : {"P1", "P2"})
                Schema::insert(*G().DbData, QStringLiteral("工事概要"),
                               {{QStringLiteral("工事ＮＯ"), QString::fromUtf8(no)}, {QStringLiteral("工事名称"), QString::fromUtf8(no)},
                                {QStringLiteral("データ区分"), QStringLiteral("0")}});
            // P1 becomes the current project, the same one that some makers name outright.
            G().Cur_KojiNO = QStringLiteral("P1");
            G().Cur_KojiMeisyo = QStringLiteral("P1");
            main = std::make_unique<F_物件一覧>(QStringLiteral("A"));
        }
    };
    using Make = std::function<QWidget *(Fixture &)>;
    // Keys are the row names of frames_data(). Most makers hand over a new window, while some
    // return one that the program's own open() made. The main list is released from the fixture,
    // because frames() may come to own it and it would otherwise be deleted twice.
    static const std::map<QString, Make> &makers() {
        static const std::map<QString, Make> m{
            {"F_Login", [](Fixture &) { return new F_Login; }},
            {"F_排他情報クリア", [](Fixture &) { return new F_排他情報クリア; }},
            {"F_ログインマスタ", [](Fixture &) { return new F_ログインマスタ; }},
            {"F_パスワード設定", [](Fixture &) { return new F_パスワード設定(F_パスワード設定::Mode::Add); }},
            {"F_日付選択", [](Fixture &) { return new F_日付選択; }},
            {"F_ページ選択", [](Fixture &) { return new F_ページ選択; }},
            {"DlgMsg", [](Fixture &) { return new DlgMsg; }},
            {"F_ファイル情報", [](Fixture &) { return new F_ファイル情報; }},
            {"F_物件一覧", [](Fixture &f) { return f.main.release(); }},
            {"F_新規作成", [](Fixture &) { return new F_新規作成; }},
            {"F_複写", [](Fixture &) { return new F_複写; }},
            {"F_工事NO変更", [](Fixture &) { return new F_工事NO変更; }},
            {"F_検索", [](Fixture &f) { return new F_検索(*f.main); }},
            {"F_検索2", [](Fixture &f) { return new F_検索2(*f.main); }},
            {"F_マスタメンテ", [](Fixture &) { return new F_マスタメンテ; }},
            {"F_マスタメンテ2", [](Fixture &) { return new F_マスタメンテ2; }},
            {"F_工事概要マスタ", [](Fixture &) { return new F_工事概要マスタ; }},
            {"report preview", [](Fixture &f) { return new ReportPreview(f.report); }},
            {"F_工事概要", [](Fixture &) { return new F_工事概要; }},
            {"F_Gaiyo_Bowling", [](Fixture &) { return new F_Gaiyo_Bowling; }},
            {"F_見積金額", [](Fixture &) { return new F_見積金額; }},
            {"F_階構成",
             [](Fixture &f) {
                 // The fixture keeps the overview, so it is still there while the window built on
                 // it is open.
                 f.overview = std::make_unique<F_工事概要>();
                 return new F_階構成(f.overview.get());
             }},
            {"F_階構成入力", [](Fixture &) -> QWidget * { return F_階構成入力::open(); }},
            {"F_躯体歩掛", [](Fixture &) -> QWidget * { return F_躯体歩掛::open(); }},
            {"F_単位単価", [](Fixture &) -> QWidget * { return F_単位単価::open(); }},
            {"F_概算一覧", [](Fixture &) { return new F_概算一覧; }},
            {"F_躯体数量", [](Fixture &) { return new F_躯体数量; }},
            {"F_仕上数量", [](Fixture &) { return new F_仕上数量; }},
            {"F_RC部位階別データ", [](Fixture &) { return new F_RC部位階別データ; }},
            {"F_鉄骨部位階別データ", [](Fixture &) { return new F_鉄骨部位階別データ; }},
            {"F_部位別", [](Fixture &) { return new F_部位別(QStringLiteral("P1")); }},
            {"F_鉄骨階別", [](Fixture &) { return new F_鉄骨階別(QStringLiteral("P1")); }},
            {"F_仕上データ", [](Fixture &) { return new F_仕上データ; }},
            {"F_外部仕上", [](Fixture &) { return new F_外部仕上; }},
            {"F_RC数量比較", [](Fixture &f) { return comparison(f, 1); }},
            {"F_躯体数量比較", [](Fixture &f) { return comparison(f, 2); }},
            {"F_見積金額比較", [](Fixture &f) { return comparison(f, 3); }},
            {"F_CSV出力",
             [](Fixture &f) {
                 // The comparison is copied out before its window closes, and it is static so that
                 // it stays valid for as long as the new window may use it.
                 static Comparison c;
                 auto *window = static_cast<F_比較表 *>(comparison(f, 2));
                 c = window->comparison();
                 window->close();
                 return new F_CSV出力(c);
             }},
            {"F_物件FDD保存", [](Fixture &) { return new F_物件FDD保存; }},
            {"F_マスタFDD保存", [](Fixture &) { return new F_マスタFDD保存; }},
            {"F_物件FDD読込み", [](Fixture &) { return new F_物件FDD読込み; }},
            {"F_QRT取込", [](Fixture &) { return new F_QRT取込; }},
            {"frmDoc", [](Fixture &) { return chooser(TakeoffChooser::Program::RC, *TakeoffServer::rcVersion(3)); }},
            {"frm仕上In", [](Fixture &) { return chooser(TakeoffChooser::Program::FN, *TakeoffServer::fnVersion(3)); }},
            {"F_QRT取込VERIDAN",
             [](Fixture &) { return chooser(TakeoffChooser::Program::UN, TakeoffServer::veridanVersion()); }},
        };
        return m;
    }
    // The list is shown and filled before the comparison opens from it. The window is then looked
    // up by its kind, 1 to 3.
    static QWidget *comparison(Fixture &f, int kind) {
        f.main->show();
        f.main->Data_Display();
        F_比較表::open(*f.main, kind);
        return F_比較表::current(kind);
    }
    // The callback only returns false: the chooser is here for its frame, and nothing is to be
    // taken in.
    static QWidget *chooser(TakeoffChooser::Program p, const TakeoffServer::Version &v) {
        return new TakeoffChooser(p, v, [](const TakeoffServer::Source &, const QString &) { return false; });
    }

private slots:
    // A failure here keeps the other tests from running. They need a native X connection, and
    // their expected texts hold for this window manager's way of granting actions.
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(x());
        QCOMPARE(windowManager(), QStringLiteral("Openbox"));
    }
    // Runs after each row, passed or failed, when the row's fixture is already gone, so no record
    // sheet is carried into the next row.
    void cleanup() { RecordSheets::unloadAll(); }

    // Every window of the program with the frame its design gives it.
    void frames_data() {
        QTest::addColumn<QString>("frame");
        // Spelled exactly as frameOf() builds them. A titled window without boxes keeps the bare
        // colon, as in "sizable:".
        const QString dialog = QStringLiteral("sizable: close"), none = QStringLiteral("sizable:"),
                      full = QStringLiteral("sizable: min max close"), fixed = QStringLiteral("fixed: close");
        const std::pair<const char *, QString> rows[] = {
            {"F_Login", fixed},           {"F_排他情報クリア", dialog},   {"F_ログインマスタ", dialog},
            {"F_パスワード設定", dialog}, {"F_日付選択", dialog},         {"F_ページ選択", dialog},
            {"DlgMsg", none},             {"F_ファイル情報", dialog},     {"F_物件一覧", full},
            {"F_新規作成", dialog},       {"F_複写", dialog},             {"F_工事NO変更", dialog},
            {"F_検索", dialog},           {"F_検索2", dialog},            {"F_マスタメンテ", dialog},
            {"F_マスタメンテ2", dialog},  {"F_工事概要マスタ", dialog},   {"report preview", full},
            {"F_工事概要", none},         {"F_Gaiyo_Bowling", none},      {"F_見積金額", none},
            {"F_階構成", fixed},          {"F_階構成入力", dialog},       {"F_躯体歩掛", dialog},
            {"F_単位単価", dialog},       {"F_概算一覧", dialog},         {"F_躯体数量", none},
            {"F_仕上数量", none},         {"F_RC部位階別データ", none},   {"F_鉄骨部位階別データ", none},
            {"F_部位別", dialog},         {"F_鉄骨階別", dialog},         {"F_仕上データ", dialog},
            {"F_外部仕上", dialog},       {"F_RC数量比較", full},         {"F_躯体数量比較", full},
            {"F_見積金額比較", full},     {"F_CSV出力", dialog},          {"F_物件FDD保存", dialog},
            {"F_マスタFDD保存", dialog},  {"F_物件FDD読込み", dialog},    {"F_QRT取込", QStringLiteral("untitled")},
            {"frmDoc", fixed},            {"frm仕上In", fixed},           {"F_QRT取込VERIDAN", dialog},
        };
        for (const auto &[name, frame] : rows)
            QTest::newRow(name) << frame;
        // A maker without a row would otherwise go untested unnoticed. A row whose name has no
        // maker fails in frames().
        QCOMPARE(makers().size(), std::size(rows));
    }
    void frames() {
        QFETCH(QString, frame);
        // Declared before the window's owner, so the window is destroyed first and the fixture it
        // was built from afterwards.
        Fixture f;
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        const auto make = makers().find(name);
        QVERIFY(make != makers().end());
        // Turns null by itself if the window is deleted, which a plain pointer would not show.
        QPointer<QWidget> w = make->second(f);
        QVERIFY(w);
        // a window that goes when closed goes by its close below
        const std::unique_ptr<QWidget> owned(w->parent() || w->testAttribute(Qt::WA_DeleteOnClose) ? nullptr : w.data());
        w->show();
        const xcb_window_t id = xcb_window_t(w->winId());
        // placed where its design puts it (the first exposure may move it)
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The hints and allowed actions are read only after this wait; earlier the window manager
        // may not have set them.
        QVERIFY(QTest::qWaitFor([&] { return framed(w, id); }, 5000));
        QCOMPARE(frameOf(id), frame);
        // it fits the screen, its frame with it
        const QSize screen = w->screen()->availableGeometry().size();
        QVERIFY2(w->frameGeometry().width() <= screen.width() && w->frameGeometry().height() <= screen.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(w->frameGeometry().width()).arg(w->frameGeometry().height())));
        // The expected text also decides how the window must react below: with a box the request
        // holds, without one it has to be undone.
        const bool minBox = frame.contains(QStringLiteral("min")), maxBox = frame.contains(QStringLiteral("max"));
        const QRect before = w->geometry();

        // maximise, as openbox's box or a double click on the title bar asks
        ask(id, "_NET_WM_STATE", {1, atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2});
        // Without this wait, a window with no maximise box would pass the check below simply
        // because the request had not been handled yet.
        QVERIFY(managerCaughtUp(id));
        if (maxBox) {
            QTRY_VERIFY(w->isMaximized());
            // Action 0 takes both directions off again, so both kinds of window reach the same
            // check. One with the box must have been maximised first; one without it has to return
            // unasked.
            ask(id, "_NET_WM_STATE", {0, atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2});
        }
        // back where it was, at its own size
        QTRY_VERIFY(!hasState(id, "_NET_WM_STATE_MAXIMIZED_VERT") && !w->isMaximized());
        // The state can change before the geometry follows, so position and size are waited for
        // separately.
        QVERIFY(QTest::qWaitFor([&] { return framed(w, id) && w->geometry() == before; }, 5000));

        // minimise, as openbox's box asks
        ask(id, "WM_CHANGE_STATE", {3});
        // As with maximising, the request must have been handled before a window that is not
        // iconic means anything.
        QVERIFY(managerCaughtUp(id));
        if (minBox) {
            // A window with the box has to stay iconic until it is asked to become active, which
            // brings it back.
            QTRY_VERIFY(iconic(id));
            ask(id, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
        }
        // Both views are checked, the server's property and Qt's own state, as either could be
        // left behind by an undo.
        QTRY_VERIFY(!iconic(id) && !w->isMinimized());
        QVERIFY(w->isVisible());
        // Windows that have a parent or delete themselves on closing are not owned here, so they
        // are closed by hand.
        if (!owned)
            w->close();
    }

    // The overview has no close box; the one openbox draws all the same
    // goes back as 戻る does: what was typed is kept, the list comes back.
    void overviewCloseBoxGoesBack() {
        Fixture f;
        f.main->show();
        f.main->Data_Display();
        // Sheet rows count from 1, so 0 can mean that nothing was found; it also ends the loop at
        // the first match.
        int row = 0;
        for (int r = 1; r <= f.main->Spread_A->maxRows() && !row; ++r)
            if (f.main->Spread_A->text(2, r) == QLatin1String("P1"))
                row = r;
        QVERIFY(row > 0);
        f.main->Spread_A->setActiveCell(2, row);
        bool shown = false;
        // Queued before the click, because it has to run while the click is still being handled:
        // the flag is checked as soon as the click returns.
        QTimer::singleShot(0, qApp, [&shown] {
            QWidget *ov = RecordSheets::loaded(QStringLiteral("F_工事概要"));
            if (!ov || !QTest::qWaitForWindowExposed(ov))
                return;
            // Set only once the overview is loaded and exposed, so a click that opens nothing
            // fails the test instead of passing unseen.
            shown = true;
            auto *o = static_cast<F_工事概要 *>(ov);
            // Typed just before the close request and not saved by the test, so the stored name
            // can only change if closing keeps the input.
            o->T_002->setText(QStringLiteral("閉じる箱"));
            ask(xcb_window_t(ov->winId()), "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2});
        });
        QTest::mouseClick(f.main->button(QStringLiteral("Command3")), Qt::LeftButton);   // 概 要
        QVERIFY(shown);
        // The stored row is read after the overview has been unloaded, since the close request is
        // handled some time after it is sent.
        QTRY_VERIFY(!RecordSheets::loaded(QStringLiteral("F_工事概要")));
        QCOMPARE(overviewRow(QStringLiteral("P1")).value(QStringLiteral("工事名称")).toString(), QStringLiteral("閉じる箱"));
        QTRY_VERIFY(f.main->isVisible());
    }
};

// The class is defined in a source file, so the code moc generates for it has to be included here,
// after the class.
QTEST_MAIN(TstFrames)
#include "tst_frames.moc"
