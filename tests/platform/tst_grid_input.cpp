#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_マスタメンテ.h"
#include "core/M_マスタメンテ.h"
#include "core/M_ユーザー.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "quantities/F_仕上数量.h"
#include "records/F_Gaiyo_Bowling.h"
#include "records/F_単位単価.h"
#include "records/F_工事概要.h"
#include "records/F_見積金額.h"
#include "records/F_躯体歩掛.h"
#include "records/F_階構成入力.h"
#include "records/F_階構成.h"
#include "records/M_工事概要.h"
#include "records/M_階構成.h"
#include "records/RecordFixtures.h"
#include "core/RecordSheets.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QCloseEvent>
#include <QPushButton>
#include <QPointer>
#include <QScopeGuard>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>
#include <functional>
#include <memory>

// What the user types into a grid is what the sheet keeps: a cell still
// being edited when the user leaves by a menu or an accelerator, a word
// committed by the input method, Esc over a typed list, full-width codes.
class TstGridInput : public QObject {
    Q_OBJECT

    static QString u(const char *s) { return QString::fromUtf8(s); }
    static bool activate(QWidget *w) {
        w->show();
        QApplication::setActiveWindow(w);
        return QTest::qWaitForWindowActive(w);
    }
    static QString scalar(const QString &sql, const QVariantList &args) {
        const QVariant v = data().scalar(sql, args);
        return v.isNull() ? QStringLiteral("(none)") : QString::number(v.toDouble(), 'f', 2);
    }

    // An input method that, like ibus, still holds the word it commits
    // until the commit has been handled, and commits what it holds to the
    // focused widget whenever the focus moves.
    class HeldWord : public QObject {
    public:
        QString held;
        int depth = 0;
        bool looped = false;

    protected:
        bool eventFilter(QObject *o, QEvent *e) override {
            auto *prev = qobject_cast<QWidget *>(o);
            if (e->type() != QEvent::FocusAboutToChange || held.isEmpty() || !prev ||
                !prev->testAttribute(Qt::WA_InputMethodEnabled))
                return false;
            if (depth > 2) {
                looped = true;
                return false;
            }
            ++depth;
            QInputMethodEvent again;
            again.setCommitString(held);
            QCoreApplication::sendEvent(QGuiApplication::focusObject(), &again);
            --depth;
            held.clear();
            return false;
        }
    };

    // A window with a grid, opened on a small project as a user finds it.
    struct Opened {
        QWidget *window = nullptr;
        Spread *grid = nullptr;
        int col = 0, row = 0;           // the cell to type into
        QString backName;               // its menu 戻る
        // a move to a sibling sheet: its 表示 menu and entry, its button
        QString switchMenu, switchEntry, switchButton, switchTo;
        QWidget *box = nullptr;         // a box to type into, in place of a cell
        std::function<QString()> stored;
        std::vector<std::unique_ptr<QWidget>> owned;
    };

    static void overviewP1() {
        RecordFixtures::registerProject(u("P1"));
        Gaiyo_Save(data(), u("P1"), storedName(u("P1")),
                   {{u("工事名称"), u("本社")}, {u("階数Ｕ"), 1}, {u("階数Ｏ"), 2}, {u("法廷延床面積"), 100.0}});
        G().Cur_KojiNO = u("P1");
        G().Cur_KojiMeisyo = u("本社");
    }

    static Opened open(const QString &window) {
        Opened o;
        if (window == u("amounts")) {
            overviewP1();
            RecordFixtures::seedAmountTree();
            Schema::insert(data(), u("見積金額"),
                           {{u("工事ＮＯ"), u("P1")}, {u("データ区分"), u("0")}, {u("ＮＯ１"), 5}, {u("見積金額"), 1000000.0},
                            {u("ID"), 50}});
            auto *w = RecordFixtures::openSheet<F_見積金額>(u("F_見積金額"), u("P1"), u("本社"));
            o.window = w;
            o.grid = w->Spread_A;
            o.col = 5;
            o.row = 7;
            o.backName = u("menu_back");
            o.switchMenu = u("hyoji");
            o.switchEntry = u("Gaiyo");
            o.switchTo = u("F_工事概要");
            o.stored = [] {
                return scalar(u(R"(SELECT "見積金額" FROM "見積金額" WHERE "工事ＮＯ" = ? AND "ID" = ?)"), {u("P1"), 50});
            };
        } else if (window == u("boring")) {
            RecordFixtures::registerProject(u("P1"), u("本社"));
            auto *w = RecordFixtures::openSheet<F_Gaiyo_Bowling>(u("F_Gaiyo_Bowling"), u("P1"), u("本社"));
            o.window = w;
            o.grid = w->Spread_B;
            o.col = 2;
            o.row = 2;
            o.backName = u("menu_back");
            o.stored = [] {
                return scalar(u(R"(SELECT "深度１" FROM "ﾎﾞｰﾘﾝｸﾞ柱状図" WHERE "工事ＮＯ" = ? AND "ＮＯ" = 1)"), {u("P1")});
            };
        } else if (window == u("master")) {
            saveMaster(*G().DbMaster, u("建設地ﾏｽﾀ"), {u("東京"), u("大阪市")});
            G().Mst_Kind = 1;
            auto *w = new F_マスタメンテ;
            o.owned.emplace_back(w);
            o.window = w;
            o.grid = w->Mst_spread;
            o.col = 2;
            o.row = 3;
            o.backName = u("Back");
            o.stored = [] {
                const QVariant v = G().DbMaster->scalar(u(R"(SELECT "名称" FROM "建設地ﾏｽﾀ" WHERE "番号" = 3)"));
                return v.isNull() ? u("(none)") : v.toString();
            };
        } else if (window == u("finishing")) {
            Schema::insert(data(), u("工事概要"),
                           {{u("工事ＮＯ"), u("P1")}, {u("データ区分"), u("0")}, {u("工事名称"), u("本社")}, {u("延容積"), 6000.0},
                            {u("法廷延床面積"), 2000.0}});
            Schema::insert(data(), u("仕上部位別資料"),
                           {{u("工事NO"), u("P1")}, {u("キー"), 1}, {u("内外区分"), 0}, {u("部位ｺｰﾄﾞ"), u("101")},
                            {u("部位名称"), u("床")}, {u("仕上数量"), 5200.0}});
            G().Cur_KojiNO = u("P1");
            G().Cur_KojiMeisyo = u("本社");
            G().Edit_Mode = 1;
            auto *w = static_cast<F_仕上数量 *>(RecordSheets::load(u("F_仕上数量")));
            o.window = w;
            o.grid = w ? w->ss[0] : nullptr;
            if (o.grid)
                o.grid->setMaxRows(5);   // room for new parts, as 行追加 gives it
            o.col = 2;
            o.row = 2;
            o.backName = u("menu_back");
            o.stored = [] {
                return scalar(u(R"(SELECT count(*) FROM "仕上部位別資料" WHERE "工事NO" = ? AND "キー" = 1)"), {u("P1")});
            };
        } else if (window == u("overview")) {
            overviewP1();
            auto *w = RecordFixtures::openSheet<F_工事概要>(u("F_工事概要"), u("P1"), u("本社"));
            o.window = w;
            o.box = w->T_030[0];
            o.backName = u("menu_back");
            o.switchMenu = u("Hyoji");
            o.switchEntry = u("Hyoji_bowling");
            o.switchButton = u("Command1");
            o.switchTo = u("F_Gaiyo_Bowling");
            o.stored = [] { return Gaiyo_Read(data(), u("P1")).value(u("備考１")).toString(); };
        } else if (window == u("rates")) {
            addUser(u("u1"), u("pw"), true, true);
            G().LoginUser = u("u1");
            o.window = F_躯体歩掛::open();
            o.stored = [] { return QString(); };
        } else if (window == u("floor input")) {
            o.window = F_階構成入力::open();
            o.stored = [] { return QString(); };
        } else if (window == u("floors")) {
            overviewP1();
            auto *overview = new F_工事概要;
            o.owned.emplace_back(overview);
            auto *w = new F_階構成(overview);
            o.owned.emplace_back(w);
            o.window = w;
            o.grid = w->Spread_KAIKOSEI;
            o.col = 2;
            o.row = 2;
            o.backName = u("Back");
            o.stored = [] {
                const std::vector<KaiRow> rows = Kai_Read(data(), u("P1"));
                return rows.size() < 2 ? u("(none)") : rows[1].height;
            };
        }
        return o;
    }
    // The window active, the focus on its grid at the cell to type into
    // (or on its box).
    static bool onCell(Opened &o) {
        if (!o.window || !(o.grid || o.box) || !activate(o.window))
            return false;
        if (o.box) {
            o.box->setFocus();
            return true;
        }
        o.grid->setFocus();
        o.grid->setActiveCell(o.col, o.row);
        return true;
    }

    // Leaves the window as a user does: its 戻る by a click on the menu bar
    // or by its accelerator, the close box, a sibling sheet's button or its
    // 表示 entry. True when the sibling came up (a move) or nothing was to come.
    static bool leave(Opened &o, const QString &exit) {
        auto *bar = o.window->findChild<QMenuBar *>();
        if (exit == u("menu click")) {
            QAction *back = o.window->findChild<QAction *>(o.backName);
            if (!bar || !back)
                return false;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(back).center());
            return true;
        }
        if (exit == u("accelerator")) {
            pressKey(Qt::Key_B, Qt::AltModifier);
            return true;
        }
        if (exit == u("close box")) {
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            qApp->notify(o.window, &close);
            return true;
        }
        QString shown;
        Modal::setHandler([&shown](QDialog &d) { shown = d.objectName(); });
        if (exit == u("sheet button")) {
            auto *b = o.window->findChild<QPushButton *>(o.switchButton);
            if (!b)
                return false;
            QTest::mouseClick(b, Qt::LeftButton);
        } else {
            auto *menu = o.window->findChild<QMenu *>(o.switchMenu);
            if (!bar || !menu)
                return false;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
            if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
                return false;
            QAction *entry = menu->findChild<QAction *>(o.switchEntry);
            if (!entry)
                return false;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        }
        Modal::setHandler({});
        return shown == o.switchTo;
    }

private slots:
    void cleanup() {
        Modal::setHandler({});
        RecordFixtures::unloadSheets();
        QTest::qWait(0);
    }

    // Typed without Enter, then left by the menu, its accelerator, the close
    // box or the move to a sibling sheet: what the cell showed is stored. So
    // is a word still being composed (shown, not yet committed by the input
    // method), in a cell or a box: it is committed first.
    void openEditorCommitted_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("exit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("composing");
        QTest::addColumn<QString>("stored");
        const char *const exits[] = {"menu click", "accelerator"};
        struct W {
            const char *name, *typed, *stored;
        } const windows[] = {
            {"amounts", "2000000", "2000000.00"}, {"boring", "12.5", "12.50"}, {"master", "Kobe", "Kobe"}, {"floors", "3500", "3500"}};
        for (const W &w : windows)
            for (const char *e : exits)
                QTest::addRow("%s, %s", w.name, e) << w.name << e << w.typed << QStringList() << w.stored;
        QTest::addRow("amounts, 表示 to the overview") << "amounts" << "表示 entry" << "2000000" << QStringList() << "2000000.00";
        // a close box that a window manager shows all the same runs 戻る
        QTest::addRow("amounts, close box") << "amounts" << "close box" << "2000000" << QStringList() << "2000000.00";
        QTest::addRow("boring, close box") << "boring" << "close box" << "12.5" << QStringList() << "12.50";
        const QStringList tesuto{u("ｔ"), u("て"), u("てｓ"), u("てす"), u("てすｔ"), u("てすと")};
        for (const char *e : {"menu click", "accelerator", "close box", "sheet button", "表示 entry"})
            QTest::addRow("overview 備考 composing, %s", e) << "overview" << e << QString() << tesuto << "てすと";
        const QStringList osaka{u("お"), u("おおさか"), u("大阪")};
        for (const char *e : exits) {
            QTest::addRow("master composing, %s", e) << "master" << e << QString() << osaka << "大阪";
            QTest::addRow("master composing after a letter, %s", e) << "master" << e << "K" << osaka << "K大阪";
        }
    }
    void openEditorCommitted() {
        QFETCH(QString, window);
        QFETCH(QString, exit);
        QFETCH(QString, typed);
        QFETCH(QStringList, composing);
        QFETCH(QString, stored);
        TestEnv env;
        env.connect();
        Opened o = open(window);
        QVERIFY(onCell(o));
        typeKeys(typed);
        compose(composing);
        QVERIFY(!o.grid || o.grid->isEditing());
        QVERIFY(leave(o, exit));
        QCoreApplication::processEvents();
        RecordFixtures::flushDeletes();
        QCOMPARE(o.stored(), stored);
        QVERIFY(env.boxes.isEmpty());
    }

    // A number beyond what its cell takes, or one that cannot be read, left
    // by Enter: the user is told at once, naming what the cell takes; the
    // old value stays, and no late box waits for the keys typed next.
    void numberBeyondTheCell_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString kept = u("元の値のままにします。");
        auto range = [&kept](const char *min, const char *max) {
            return u("この欄に入力できるのは %1 から %2 までの値です。").arg(u(min), u(max)) + kept;
        };
        QTest::addRow("boring 常水位 1234") << "boring" << "Spread_A" << 2 << 4 << "1234" << range("-999.99", "999.99");
        QTest::addRow("an amount of 13 digits") << "amounts" << "Spread_A" << 5 << 7 << "1234567890123"
                                                << range("-999,999,999,999", "999,999,999,999");
        QTest::addRow("a finishing quantity 123456789") << "finishing" << "ss(1)" << 3 << 1 << "123456789"
                                                        << range("-99,999,999.99", "99,999,999.99");
        QTest::addRow("a 躯体歩掛 rate 99999999999") << "rates" << "Spread_C2" << 2 << 2 << "99999999999"
                                                  << range("-99,999,999.999", "99,999,999.999");
        QTest::addRow("a rebar rate 100000000") << "rates" << "Spread_C2" << 2 << 4 << "100000000"
                                                << range("-99,999,999.9", "99,999,999.9");
        QTest::addRow("地上 100") << "floor input" << "Spread_KAI" << 1 << 2 << "100" << range("-99", "99");
        QTest::addRow("a lone sign") << "amounts" << "Spread_A" << 5 << 7 << "-" << u("数値として読めない値です。") + kept;
    }
    void numberBeyondTheCell() {
        QFETCH(QString, window);
        QFETCH(QString, grid);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestEnv env;
        env.connect();
        Opened o = open(window);
        QVERIFY(o.window);
        const QPointer<QWidget> shown = o.window;
        auto closeWindow = qScopeGuard([shown] {
            if (shown && !RecordSheets::loaded(shown->objectName())) {
                MsgBox::setResponder([](const MsgBox::Box &) { return MsgBox::Response{}; });
                shown->close();
                RecordFixtures::flushDeletes();
            }
        });
        o.grid = o.window->findChild<Spread *>(grid);
        o.col = col;
        o.row = row;
        QVERIFY(onCell(o));
        const QString before = o.grid->text(col, row);
        typeKeys(typed);
        pressKey(Qt::Key_Return);
        // told before anything else runs, not once the event loop comes round
        QCOMPARE(env.texts(), QStringList{message});
        QVERIFY(!o.grid->isEditing());
        QCOMPARE(o.grid->text(col, row), before);
        QCoreApplication::processEvents();
        QCOMPARE(env.boxes.size(), 1);
        // the value put right goes into the same cell
        QCOMPARE(o.grid->activeCol(), col);
        QCOMPARE(o.grid->activeRow(), row);
        typeKeys(u("12"));
        pressKey(Qt::Key_Return);
        QCOMPARE(o.grid->text(col, row), u("12"));
        QCOMPARE(env.boxes.size(), 1);
    }

    // A save that fails on 戻る (a full disk, a server gone) shows its error
    // and asks whether to leave without saving, Enter keeping the edits:
    // Cancel stays with what was typed, OK leaves with the stored data as it was.
    void failedSaveCanBeLeft_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("typed");
        QTest::addRow("amounts") << "amounts" << "見積金額" << "2000000";
        QTest::addRow("boring") << "boring" << "ﾎﾞｰﾘﾝｸﾞ柱状図" << "12.5";
        QTest::addRow("finishing") << "finishing" << "仕上部位別資料" << "104";
    }
    void failedSaveCanBeLeft() {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(QString, typed);
        TestEnv env;
        env.connect();
        Opened o = open(window);
        if (window == u("finishing"))
            o.col = 1;   // a new part's code: the code check passes
        QVERIFY(onCell(o));
        const QString before = o.stored(), name = o.window->objectName();
        data().exec(u(R"(CREATE TRIGGER full_disk BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END)")
                        .arg(Db::quoted(table)));
        typeKeys(typed);
        env.answers = {MsgBox::Response{MsgBox::Ok, {}}, MsgBox::Response{MsgBox::Cancel, {}}};
        pressKey(Qt::Key_B, Qt::AltModifier);
        QCoreApplication::processEvents();
        QCOMPARE(env.boxes.size(), 2);
        QVERIFY(env.boxes[0].text.contains(u("disk full")));
        QCOMPARE(env.boxes[1].text, u("保存しないで終了しますか？"));
        QCOMPARE(int(env.boxes[1].defaultAnswer), int(MsgBox::Cancel));
        QVERIFY(o.window->isVisible());
        QCOMPARE(o.grid->text(o.col, o.row), typed);
        env.answers = {MsgBox::Response{MsgBox::Ok, {}}, MsgBox::Response{MsgBox::Ok, {}}};
        pressKey(Qt::Key_B, Qt::AltModifier);
        QCoreApplication::processEvents();
        RecordFixtures::flushDeletes();
        QCOMPARE(env.boxes.size(), 4);
        QVERIFY(!RecordSheets::loaded(name));
        QCOMPARE(o.stored(), before);
        QCOMPARE(lockCount(), 0);
    }

    // A word composed with the input method and committed with Enter is the
    // cell's text; Enter then walks on as the sheet does. The word may start
    // the cell's editing, or follow a letter typed into it; the input method
    // may hand the word to the grid while the cell's editor has the focus,
    // and commits the word it still holds again when the focus moves.
    void compositionCommitted_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("first");     // a letter typed before the word
        QTest::addColumn<bool>("toGrid");       // the word's events reach the grid
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("toCol");
        QTest::addColumn<int>("toRow");
        const QStringList osaka{u("お"), u("おおさか"), u("大阪"), u("=大阪")};
        const QStringList yuka{u("ゆ"), u("ゆか"), u("床"), u("=床")};
        QTest::addRow("建設地ﾏｽﾀｰ 名称, the word opens the cell") << "master" << "" << false << osaka << 2 << 4;
        QTest::addRow("建設地ﾏｽﾀｰ 名称, the word after a letter") << "master" << "K" << false << osaka << 2 << 4;
        QTest::addRow("建設地ﾏｽﾀｰ 名称, the word handed to the grid") << "master" << "K" << true << osaka << 2 << 4;
        QTest::addRow("仕上数量 part name, the word opens the cell") << "finishing" << "" << false << yuka << 3 << 2;
        QTest::addRow("仕上数量 part name, the word handed to the grid") << "finishing" << "K" << true << yuka << 3 << 2;
    }
    void compositionCommitted() {
        QFETCH(QString, window);
        QFETCH(QString, first);
        QFETCH(bool, toGrid);
        QFETCH(QStringList, steps);
        QFETCH(int, toCol);
        QFETCH(int, toRow);
        TestEnv env;
        env.connect();
        Opened o = open(window);
        QVERIFY(onCell(o));
        Spread *s = o.grid;
        const QString before = s->text(o.col, 1);
        typeKeys(first);
        HeldWord im;
        qApp->installEventFilter(&im);
        for (const QString &step : steps) {
            const bool commit = step.startsWith(QLatin1Char('='));
            QInputMethodEvent e(commit ? QString() : step, {});
            if (commit) {
                e.setCommitString(step.mid(1));
                im.held = step.mid(1);
            }
            QCoreApplication::sendEvent(toGrid ? static_cast<QObject *>(s) : QGuiApplication::focusObject(), &e);
            im.held.clear();
            QVERIFY(s->isEditing() || commit);
        }
        qApp->removeEventFilter(&im);
        QVERIFY(!im.looped);
        pressKey(Qt::Key_Return);
        QCOMPARE(s->activeCol(), toCol);
        QCOMPARE(s->activeRow(), toRow);
        QCOMPARE(s->text(o.col, o.row), first + steps.last().mid(1));
        QCOMPARE(s->text(o.col, 1), before);
        if (window == u("finishing")) {
            // the quantity typed next lands on the new part, not on row 1's
            typeKeys(u("30"));
            pressKey(Qt::Key_Return);
            QCOMPARE(s->text(3, 1), u("5200"));
            QCOMPARE(s->text(3, 2), u("30"));
        }
    }

    // Esc over a typed floor table or code master leaves the window as it
    // is; what was typed is saved by 戻る.
    void escapeKeepsTheList_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("typed");
        QTest::addRow("floor table") << "floors" << "3500";
        QTest::addRow("建設地ﾏｽﾀｰ") << "master" << "Kobe";
    }
    void escapeKeepsTheList() {
        QFETCH(QString, window);
        QFETCH(QString, typed);
        TestEnv env;
        env.connect();
        Opened o = open(window);
        QVERIFY(onCell(o));
        typeKeys(typed);
        pressKey(Qt::Key_Return);
        QVERIFY(!o.grid->isEditing());
        pressKey(Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(o.window->isVisible());
        QCOMPARE(o.grid->text(o.col, o.row), typed);
        QCOMPARE(o.stored(), u("(none)"));
        pressKey(Qt::Key_B, Qt::AltModifier);
        QCoreApplication::processEvents();
        QVERIFY(!o.window->isVisible());
        QCOMPARE(o.stored(), typed);
    }

    // Code cells read full-width digits and letters as half-width and take
    // only the characters of their code.
    void codeCells_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addRow("full-width digits through the input method") << QStringList{u("１"), u("=１０４")} << QString() << "104";
        QTest::addRow("digits typed") << QStringList{} << "104" << "104";
        QTest::addRow("letters refused") << QStringList{} << "A2x" << "2";
        QTest::addRow("full-width letters refused") << QStringList{u("=Ａ２")} << QString() << "";
    }
    void codeCells() {
        QFETCH(QStringList, steps);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        TestEnv env;
        env.connect();
        Opened o = open(u("finishing"));
        QVERIFY(onCell(o));
        Spread *s = o.grid;
        s->setActiveCell(1, 2);
        QVERIFY(!inputMethodOn(s));
        compose(steps);
        typeKeys(keys);
        pressKey(Qt::Key_Return);
        QCOMPARE(s->text(1, 2), text);
        // a full-width code typed again is the same code: the duplicate is found
        if (text == u("104")) {
            s->setActiveCell(1, 3);
            compose({u("=１０４")});
            pressKey(Qt::Key_Return);
            QCOMPARE(s->text(1, 3), u("104"));
        }
    }

    // The template's 工事NO cell reads a full-width number as half-width.
    void templateNumberCell() {
        TestEnv env;
        env.connect();
        env.addUser(u("u1"), u("pw"));
        F_単位単価 *w = F_単位単価::open();
        QVERIFY(w);
        QVERIFY(activate(w));
        Spread *h = w->Spread_C1;
        h->setFocus();
        h->setActiveCell(2, 1);
        QVERIFY(!inputMethodOn(h));
        compose({u("=Ｔ００２")});
        pressKey(Qt::Key_Return);
        QCOMPARE(h->text(2, 1), u("T002"));
        MsgBox::setResponder([](const MsgBox::Box &) { return MsgBox::Response{}; });
        w->close();
        RecordFixtures::flushDeletes();
        MsgBox::setResponder({});
    }

    // A box reached by Enter or Shift+Enter has its text selected, as after
    // Tab: what is typed replaces it.
    void enterSelectsTheBox_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addRow("地下階 Ｂ by Enter") << "T_333" << false << "T_010_0" << "3" << "3";
        QTest::addRow("地上階 by Shift+Enter") << "T_010_2" << true << "T_010_1" << "5" << "5";
        QTest::addRow("a text box by Enter") << "T_022" << false << "T_222" << "X" << "X";
    }
    void enterSelectsTheBox() {
        QFETCH(QString, from);
        QFETCH(bool, shift);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        TestEnv env;
        env.connect();
        overviewP1();
        Gaiyo_Save(data(), u("P1"), storedName(u("P1")), {{u("階数Ｕ"), 1}, {u("階数Ｏ"), 2}, {u("階数ＰＨ"), 1}, {u("用途"), u("事務所")}});
        F_工事概要 o;
        QVERIFY(activate(&o));
        auto *start = o.findChild<QWidget *>(from);
        QVERIFY(start);
        start->setFocus(Qt::MouseFocusReason);
        pressKey(Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), box);
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!edit)
            edit = QApplication::focusWidget()->findChild<QLineEdit *>();
        QVERIFY(edit);
        QVERIFY(!edit->text().isEmpty());
        QCOMPARE(edit->selectedText(), edit->text());
        typeKeys(typed);
        QCOMPARE(edit->text(), text);
    }
};

QTEST_MAIN(TstGridInput)
#include "tst_grid_input.moc"
