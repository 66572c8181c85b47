/*
 * Walks projects through creation, the overview sheet, the floor table and moves between record
 * sheets, checking the widgets, the tables and the exclusive locks at every stage of interest.
 * Modal dialogs are answered by a handler installed before the command that opens them, so the
 * checks inside a dialog run nested within that command. A visit follows one pattern: a lock is
 * taken, the sheet loads and shows, 戻る saves, the lock is released and the list is refreshed. Most
 * cases start from mainWindow() and project(), then call Data_Display() to bring the stored
 * projects into the list. The global state in G() carries the current project and the way a sheet
 * was opened, so a case that builds a sheet directly must set it first.
 */
#include "RecordFixtures.h"
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_Login.h"
#include "core/F_新規作成.h"
#include "core/F_物件一覧.h"
#include "core/M_ユーザー.h"
#include "core/M_排他処理.h"
#include "core/M_新規作成.h"
#include "core/SheetEditMenu.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "records/F_工事概要.h"
#include "records/F_階構成.h"
#include "records/M_工事概要.h"
#include "records/M_階構成.h"
#include "core/RecordSheets.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

namespace {
// A sibling sheet standing in for the boring log, to walk the family protocol.
class FakeSheet : public RecordSheet {
public:
    // The counters belong to the class because the sheets are created through a factory and may be
    // gone by the time a test looks. They keep their values between cases, so a test that reads
    // them has to reset them first.
    static inline int unloads = 0, saves = 0;
    // The name must equal the one passed to registerSheet(), since the sheets find each other by
    // name.
    FakeSheet() : RecordSheet(QStringLiteral("F_Gaiyo_Bowling")) {}
    // Both ways of leaving report success, so this sheet never holds up a move or a 戻る. They share
    // one counter: a sheet saved on a move and again on leaving would show as 2.
    bool saveForMove(const QString &) override { ++saves; return true; }
    bool saveForBack() override { ++saves; return true; }
    void queryUnload() override {
        ++unloads;
        // The base is still called after counting, so that unloading goes on as it does for other
        // sheets.
        RecordSheet::queryUnload();
    }
};
}  // namespace

// The road to a project: new project, overview sheet, floor table, the
// record-sheet family and the main window's commands that open them.
class TstOverview : public QObject {
    Q_OBJECT

    static int rows(const QString &table, const QString &noColumn, const QString &no) {
        // Table and column names cannot be bound as parameters, so they are put into the text,
        // while the number is bound. The column is an argument because its spelling differs: 工事ＮＯ
        // in 工事概要, but 工事NO in the code list tables.
        return data().scalar(QStringLiteral(R"(SELECT count(*) FROM "%1" WHERE "%2" = ?)").arg(table, noColumn), {no}).toInt();
    }
    // The result is 1 while the user holds the project and 0 once it is released. The cases check
    // both, since a lock left behind would keep others out.
    static int locks(const QString &user, const QString &no) {
        return data()
            .scalar(QStringLiteral(R"(SELECT count(*) FROM "排他" WHERE "ユーザー名" = ? AND "工事NO" = ?)"), {user, no})
            .toInt();
    }
    // Gives null while no overview is loaded, so callers test the result where that is possible.
    // The cast relies on the sheet under this name being an F_工事概要.
    static F_工事概要 *overview() { return static_cast<F_工事概要 *>(RecordSheets::loaded(QStringLiteral("F_工事概要"))); }
    // Outside an event loop, objects given to deleteLater() stay alive until their events are sent
    // explicitly. Cases call this after a sheet is left and before they check what its end has
    // released.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Leaves through the menu action, as a user does, so saving and releasing the lock are part of
    // it. After it the sheet may be on its way to deletion.
    static void back(QWidget *sheet) { sheet->findChild<QAction *>(QStringLiteral("menu_back"))->trigger(); }
    // Searches the number column and returns a row counted from 1, so 0 can stand for a number
    // that is not listed.
    static int listRow(F_物件一覧 &w, const QString &no) {
        for (int r = 1; r <= w.Spread_A->maxRows(); ++r)
            if (w.Spread_A->text(2, r) == no)
                return r;
        return 0;
    }
    static void doubleClick(Spread *s, int col, int row) {
        // The arguments count from 1, as in Spread, and the model counts from 0: column 2, row 1
        // becomes index(0, 1). The cell has to be in view, since the click is aimed at its place
        // on the screen.
        const QRect cell = s->visualRect(s->model()->index(row - 1, col - 1));
        QTest::mouseDClick(s->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Fills the masters that the overview reads when it loads. 東京 gets number 1 and 大阪 number 2.
    // The maintenance row supplies the defaults 地業, 杭 and 場所打ち, which new projects are expected to
    // show.
    static void seedMasters() {
        Db &m = *G().DbMaster;
        int no = 0;
        for (const char *n : {"東京", "大阪"})
            Schema::insert(m, QStringLiteral("建設地ﾏｽﾀ"), {{QStringLiteral("番号"), ++no}, {QStringLiteral("名称"), QString::fromUtf8(n)}});
        Schema::insert(m, QStringLiteral("用途ﾏｽﾀ"), {{QStringLiteral("番号"), 1}, {QStringLiteral("名称"), QStringLiteral("事務所")}});
        Schema::insert(m, QStringLiteral("工事概要ﾒﾝﾃﾏｽﾀ"),
                       {{QStringLiteral("キー"), QStringLiteral("1")}, {QStringLiteral("地業工事"), QStringLiteral("地業")},
                        {QStringLiteral("外部仕上"), QStringLiteral("外部")}, {QStringLiteral("地業１"), QStringLiteral("杭")},
                        {QStringLiteral("地業１内容"), QStringLiteral("場所打ち")}});
    }
    static void project(const QString &no, const QString &name) {
        // The stored heading 独自 differs from the master's 地業, so a case can tell a project's own
        // heading from the defaults. Two storeys above ground and no basement give the floor rows
        // F, 1 and 2.
        RecordFixtures::registerProject(no);
        Gaiyo_Save(data(), no, storedName(no),
                   {{QStringLiteral("工事名称"), name}, {QStringLiteral("地業"), QStringLiteral("独自")},
                    {QStringLiteral("階数Ｏ"), 2}});
    }
    // A user logged in, with its main window up.
    static std::unique_ptr<F_物件一覧> mainWindow(TestEnv &env, const QString &user = QStringLiteral("A")) {
        // The user and the login lock are set up before the window is made. Projects stored after
        // this call are not yet in the list, so callers run Data_Display() when they need them
        // there.
        env.connect();
        env.addUser(user, QStringLiteral("pw"));
        takeLoginLock(user);
        auto w = std::make_unique<F_物件一覧>(user);
        w->show();
        return w;
    }
    // Typing, one character a key press, as an input method delivers it.
    static void type(QWidget *w, const QString &text) {
        // Each character is sent as a press that carries text but no key code, so the widget has
        // to judge it by its text. No release follows.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    // The new-project dialog answered with a number, a name and ＯＫ.
    static Modal::Handler newProjectOk(const QString &no, const QString &name) {
        // The number and name are captured by value because the handler runs after this function
        // has returned. It casts whatever dialog it is given, so it fits only commands whose one
        // modal dialog is the new-project one.
        return [no, name](QDialog &d) {
            auto *n = static_cast<F_新規作成 *>(&d);
            n->textNo->setText(no);
            n->txtName->setText(name);
            n->cmdOK->click();
        };
    }
    // Joins the five columns name, height, area, comment and code, so that one comparison covers
    // the whole table; a row reads like "B1|20|2|b|10". Empty cells remain visible as adjoining
    // bars.
    static QStringList sheetRows(Spread *s) {
        QStringList out;
        for (int r = 1; r <= s->maxRows(); ++r) {
            QStringList cells;
            for (int c = 1; c <= 5; ++c)
                cells << s->text(c, r);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

private slots:
    void cleanup() {
        // a failed case may leave sheets loaded: unload them without boxes
        MsgBox::setResponder([](const MsgBox::Box &) { return MsgBox::Response{}; });
        RecordSheets::unloadAll();
        flush();
        MsgBox::setResponder({});
    }

    // A person logs in, creates a project, fills its overview and floors,
    // leaves, finds it in the list and opens it again by double click.
    void newProjectThroughTheList() {
        TestEnv env;
        env.connect();
        // This case goes through the login dialog, so it adds the user itself instead of calling
        // mainWindow(), which skips that dialog.
        addUser(QStringLiteral("山田"), QStringLiteral("pw"), true, true);
        seedMasters();
        F_Login login;
        login.show();
        login.T_Server_Name->setEditText(QStringLiteral("(local)"));
        // Called directly in place of moving the focus out of the server box. It has to succeed
        // before a user name is picked.
        QVERIFY(login.serverLeave());
        login.T_Login_Name->setCurrentIndex(login.T_Login_Name->findText(QStringLiteral("山田")));
        login.T_Login_PWD->setText(QStringLiteral("pw"));
        login.CMD_Click_OK->click();
        F_物件一覧 *main = login.mainWindow();
        QVERIFY(main && main->isVisible());

        QStringList shown;
        // One handler serves both dialogs of this stage and tells them apart by object name. A
        // failed QCOMPARE in here returns from the handler alone; the case is marked as failed but
        // the code after the command still runs.
        Modal::setHandler([&](QDialog &d) {
            shown << d.objectName();
            if (d.objectName() == QStringLiteral("F_新規作成")) {
                auto *n = static_cast<F_新規作成 *>(&d);
                n->textNo->setText(QStringLiteral("K001"));
                n->txtName->setText(QStringLiteral("　新本社ビル"));
                n->cmdOK->click();
            } else if (d.objectName() == QStringLiteral("F_階構成")) {
                auto *f = static_cast<F_階構成 *>(&d);
                Spread *s = f->Spread_KAIKOSEI;
                // One foundation row, one basement, five storeys and one penthouse make eight. The
                // counts come from the overview, where they are entered below, before Command2
                // opens this table.
                QCOMPARE(s->maxRows(), 8);
                QStringList names;
                for (int r = 1; r <= 8; ++r)
                    names << s->text(1, r);
                QCOMPARE(names, (QStringList{"F", "B1", "1", "2", "3", "4", "5", "P1"}));
                // Column 3 holds the areas: 100 for the foundation, 200 for B1, 60 for each of the
                // five storeys and 50 for P1. The overview's totals further down are worked out
                // from these.
                s->setText(3, 1, QStringLiteral("100"));
                s->setText(2, 2, QStringLiteral("3500"));
                s->setText(3, 2, QStringLiteral("200"));
                for (int r = 3; r <= 7; ++r)
                    s->setText(3, r, QStringLiteral("60"));
                s->setText(3, 8, QStringLiteral("50"));
                s->setText(4, 8, QStringLiteral("塔屋"));
                // The order matters: Command1 carries the area totals over to the overview, and
                // Command5 then stores the rows and leaves the table.
                f->Command1->click();
                f->Command5->click();
            }
        });
        main->action(QStringLiteral("menuNew"))->trigger();
        QCOMPARE(shown, QStringList{"F_新規作成"});   // the overview is not shown modally
        F_工事概要 *ov = overview();
        QVERIFY(ov && ov->isVisible());
        QCOMPARE(ov->windowModality(), Qt::NonModal);
        QCOMPARE(ov->T_001->text(), QStringLiteral("K001"));
        QCOMPARE(ov->T_002->text(), QStringLiteral("新本社ビル"));
        QCOMPARE(ov->L_20[0]->text(), QStringLiteral("地業"));      // the defaults
        QCOMPARE(ov->L_201[0]->text(), QStringLiteral("杭"));
        QCOMPARE(ov->T_201[0]->text(), QStringLiteral("場所打ち"));
        QCOMPARE(ov->T_010[1]->text(), QStringLiteral("0"));
        // 5 marks the way in through a new project; opening from the list gives 0, as
        // openersAndBack checks. The flag is back at 0 because the defaults have already been
        // handed to this sheet.
        QCOMPARE(G().Open_From, std::uint8_t(5));
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(0));
        QCOMPARE(ov->T_003->count(), 3);
        QCOMPARE(ov->T_003->itemText(1), QStringLiteral("東京"));
        // Up to this point the project exists on the screen alone. Its rows are written later, so
        // that abandoning it leaves nothing to remove.
        QCOMPARE(rows(QStringLiteral("工事概要"), QStringLiteral("工事ＮＯ"), QStringLiteral("K001")), 0);
        QCOMPARE(rows(QStringLiteral("物件用ｺﾝｸﾘｰﾄ強度"), QStringLiteral("工事NO"), QStringLiteral("K001")), 0);

        ov->T_003->setCurrentIndex(1);
        // the caption follows when the user leaves the box
        ov->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ov));
        // The date is typed and left with Tab because the caption is tied to leaving the box. The
        // fields filled by setText() below do not exercise that step.
        ov->T_008_0->setFocus();
        QTest::keyClicks(ov->T_008_0, QStringLiteral("20240401"));
        QTest::keyClick(ov->T_008_0, Qt::Key_Tab);
        QVERIFY(!ov->T_008_0->hasFocus());
        QCOMPARE(ov->Label52->text(), QStringLiteral("　2024年04月01日"));
        ov->T_009_0->setText(QStringLiteral("20240510"));
        // These counts must be set before Command2 is clicked, since they decide which rows the
        // floor table has: B1, 1 to 5 and P1, besides F.
        ov->T_010[0]->setValue(1);
        ov->T_010[1]->setValue(5);
        ov->T_010[2]->setValue(1);
        ov->T_201[0]->setText(QStringLiteral("既製杭"));
        ov->T_030[0]->setText(QStringLiteral("備考です"));
        ov->Command2->click();
        QCOMPARE(shown.last(), QStringLiteral("F_階構成"));
        // The foundation's 100 stands apart. The basement gives 200, and the part above ground 5 x
        // 60 + 50 = 350, penthouse included. The total is 200 + 350 = 550, without the foundation.
        QCOMPARE(ov->T_014->value().toDouble(), 100.0);
        QCOMPARE(ov->T_016->value().toDouble(), 200.0);
        QCOMPARE(ov->T_021->value().toDouble(), 350.0);
        QCOMPARE(ov->T_013->value().toDouble(), 550.0);
        QCOMPARE(ov->T_013->text(), QStringLiteral("550.00"));
        back(ov);
        flush();
        QVERIFY(!RecordSheets::visitInProgress());
        // After a new project the state rests at 1; after a project opened from the list it ends
        // at 0, as checked at the end of this case.
        QCOMPARE(G().Open_State, std::uint8_t(1));

        const int r = listRow(*main, QStringLiteral("K001"));
        QVERIFY(r > 0);
        QCOMPARE(main->Spread_A->text(3, r), QStringLiteral("新本社ビル"));
        QCOMPARE(main->Spread_A->text(4, r), QStringLiteral("東京"));
        // The list condenses what the sheet holds: the storey counts 1, 5 and 1 become B1-5-P1,
        // 550.00 loses its decimals, and 20240510 gains its slashes.
        QCOMPARE(main->Spread_A->text(9, r), QStringLiteral("B1-5-P1"));
        QCOMPARE(main->Spread_A->text(10, r), QStringLiteral("550"));
        QCOMPARE(main->Spread_A->text(12, r), QStringLiteral("2024/05/10"));
        // The first save of a new project also fills the four code list tables. The sizes are in
        // the order of codeListTables(), so a change of that order has to be followed here.
        const QList<int> listSizes{14, 9, 9, 10};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(rows(codeListTables()[i], QStringLiteral("工事NO"), QStringLiteral("K001")), listSizes[i]);
        QCOMPARE(locks(QStringLiteral("山田"), QStringLiteral("K001")), 0);

        // opened again by a double click: everything as typed, held against a second session
        bool opened = false;
        // This handler is entered twice, one call inside the other: first for the overview, then
        // for the floor table when the overview's Command2 is clicked. The flag proves that the
        // overview was shown at all, since otherwise none of its checks would have run.
        Modal::setHandler([&](QDialog &d) {
            if (d.objectName() == QStringLiteral("F_階構成")) {
                auto *s = static_cast<F_階構成 *>(&d)->Spread_KAIKOSEI;
                QCOMPARE(s->text(2, 2), QStringLiteral("3500"));
                QCOMPARE(s->text(3, 8), QStringLiteral("50"));
                QCOMPARE(s->text(4, 8), QStringLiteral("塔屋"));
                static_cast<F_階構成 *>(&d)->Command5->click();
                return;
            }
            QCOMPARE(d.objectName(), QStringLiteral("F_工事概要"));
            opened = true;
            auto *o = static_cast<F_工事概要 *>(&d);
            QCOMPARE(o->T_001->text(), QStringLiteral("K001"));
            QCOMPARE(o->T_002->text(), QStringLiteral("新本社ビル"));
            QCOMPARE(o->T_003->currentText(), QStringLiteral("東京"));
            QCOMPARE(o->T_008_0->text(), QStringLiteral("20240401"));
            QCOMPARE(o->Label52->text(), QStringLiteral("　2024年04月01日"));
            QCOMPARE(o->Label53->text(), QString());
            QCOMPARE(o->T_010[0]->value().toInt(), 1);
            QCOMPARE(o->T_010[1]->value().toInt(), 5);
            QCOMPARE(o->T_010[2]->value().toInt(), 1);
            QCOMPARE(o->T_013->value().toDouble(), 550.0);
            QCOMPARE(o->T_014->value().toDouble(), 100.0);
            QCOMPARE(o->T_201[0]->text(), QStringLiteral("既製杭"));
            QCOMPARE(o->L_20[0]->text(), QStringLiteral("地業"));
            QCOMPARE(o->T_030[0]->text(), QStringLiteral("備考です"));
            QCOMPARE(locks(QStringLiteral("山田"), QStringLiteral("K001")), 1);
            // A separate connection plays the second session while the first still has the sheet
            // open. Result 1 is a refusal; a granted request gives 0, as in secondUserIsRefused.
            auto second = Db::open(QStringLiteral("(local)"), QString::fromUtf8(Db::DataName), QString());
            const HaitaDecision d2 = requestLock(*second, QStringLiteral("佐藤"), 1, QStringLiteral("K001"), QString());
            QCOMPARE(int(d2.result), 1);
            QCOMPARE(d2.message, QStringLiteral("K001は他者がﾒﾝﾃﾅﾝｽ中です"));
            o->Command2->click();
            back(o);
        });
        doubleClick(main->Spread_A, 3, r);
        QVERIFY(opened);
        flush();
        QCOMPARE(locks(QStringLiteral("山田"), QStringLiteral("K001")), 0);
        QCOMPARE(G().Open_State, std::uint8_t(0));
        main->close();
    }

    // Another session holds the project: the command stops after the message.
    void secondUserIsRefused() {
        TestEnv env;
        auto w = mainWindow(env, QStringLiteral("B"));
        project(QStringLiteral("P1"), QStringLiteral("第一"));
        w->Data_Display();
        auto other = Db::open(QStringLiteral("(local)"), QString::fromUtf8(Db::DataName), QString());
        // The other session takes the lock before the double click, and 0 confirms that it was
        // granted. Without that, the refusal below would have another cause.
        QCOMPARE(int(requestLock(*other, QStringLiteral("A"), 1, QStringLiteral("P1"), QString()).result), 0);
        int shown = 0;
        Modal::setHandler([&](QDialog &d) {
            ++shown;
            back(&d);
        });
        doubleClick(w->Spread_A, 2, 1);
        QCOMPARE(shown, 0);
        QCOMPARE(env.lastText(), QStringLiteral("P1は他者がﾒﾝﾃﾅﾝｽ中です"));
        QCOMPARE(int(env.boxes.last().icon), int(MsgBox::Icon::Exclamation));
        QVERIFY(!RecordSheets::visitInProgress());
        QCOMPARE(locks(QStringLiteral("B"), QStringLiteral("P1")), 0);
        // Removing the other user's lock frees the project, and the same project then opens once.
        // This shows that the lock alone stood in the way and that the refusal left no visit half
        // begun.
        other->exec(QStringLiteral(R"(DELETE FROM "排他" WHERE "ユーザー名" = 'A')"));
        w->Spread_A->setActiveCell(2, 1);
        w->button(QStringLiteral("Command3"))->click();
        QCOMPARE(shown, 1);
    }

    // Every opener of the overview on the list; 戻る saves and refreshes the list.
    void openersAndBack_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("概 要 button") << "Command3";
        QTest::newRow("開く") << "menuOpen";
        QTest::newRow("概要ﾒﾝﾃﾅﾝｽ › 概　要") << "menu_ment_GAIYO";
        QTest::newRow("double click") << "";
    }
    void openersAndBack() {
        QFETCH(QString, command);
        TestEnv env;
        auto w = mainWindow(env);
        project(QStringLiteral("P1"), QStringLiteral("第一"));
        project(QStringLiteral("P2"), QStringLiteral("第二"));
        w->Data_Display();
        // Resolves the command in three ways: an empty name is the double click, a known action is
        // triggered, and any other name is taken as a button. The active cell is set first because
        // the menu and button commands work on the active row.
        auto run = [&](int row) {
            w->Spread_A->setActiveCell(2, row);
            if (command.isEmpty())
                doubleClick(w->Spread_A, 2, row);
            else if (QAction *a = w->action(command))
                a->trigger();
            else
                w->button(command)->click();
        };
        QStringList seen;
        Modal::setHandler([&](QDialog &d) {
            auto *o = static_cast<F_工事概要 *>(&d);
            seen << o->T_001->text();
            // The state is checked from inside the display, since part of it is reset on leaving:
            // Open_State is 1 here and 0 after 戻る. The lock is likewise held only during the
            // visit.
            QCOMPARE(G().Cur_KojiNO, QStringLiteral("P2"));
            QCOMPARE(G().Edit_Mode, std::uint8_t(1));
            QCOMPARE(G().Open_From, std::uint8_t(0));
            QCOMPARE(G().Open_State, std::uint8_t(1));
            QCOMPARE(locks(QStringLiteral("A"), QStringLiteral("P2")), 1);
            QCOMPARE(o->L_20[0]->text(), QStringLiteral("独自"));
            o->T_002->setText(QStringLiteral("第二ビル"));
            back(o);
        });
        run(3);                     // below the last project: nothing
        QVERIFY(seen.isEmpty());
        run(2);
        QCOMPARE(seen, QStringList{"P2"});
        flush();
        // The test does not refresh the list itself, so the new name in row 2 must have come from
        // leaving the sheet.
        QCOMPARE(w->Spread_A->text(3, 2), QStringLiteral("第二ビル"));
        QCOMPARE(G().Open_State, std::uint8_t(0));
        QCOMPARE(locks(QStringLiteral("A"), QStringLiteral("P2")), 0);
        QVERIFY(!RecordSheets::visitInProgress());
    }

    // A project whose number is stored with a trailing blank opens with its
    // data, and 戻る saves it rather than adding a second project.
    void numberStoredWithBlanksOpens() {
        TestEnv env;
        auto w = mainWindow(env);
        // The row is inserted directly so that the trailing blank of "A1 " reaches the table. The
        // list shows "A1", so opening and saving have to match the trimmed number with the stored
        // one; a failed match would show as an empty name or a second row.
        Schema::insert(data(), QStringLiteral("工事概要"),
                       {{QStringLiteral("工事ＮＯ"), QStringLiteral("A1 ")}, {QStringLiteral("データ区分"), QStringLiteral("0")},
                        {QStringLiteral("工事名称"), QStringLiteral("第一")}, {QStringLiteral("階数Ｏ"), 2}});
        w->Data_Display();
        QCOMPARE(w->Spread_A->text(2, 1), QStringLiteral("A1"));
        QString name;
        Modal::setHandler([&](QDialog &d) {
            auto *o = static_cast<F_工事概要 *>(&d);
            name = o->T_002->text();
            back(o);
        });
        w->Spread_A->setActiveCell(2, 1);
        doubleClick(w->Spread_A, 2, 1);
        flush();
        QCOMPARE(name, QStringLiteral("第一"));
        QCOMPARE(data().scalar(R"(SELECT count(*) FROM "工事概要")").toInt(), 1);
        QCOMPARE(w->Spread_A->text(3, 1), QStringLiteral("第一"));
        QCOMPARE(w->Spread_A->text(2, 2), QString());
    }

    // A new project's row joins the list where reading every project would
    // put it, and no other row is read again (a name changed behind its back
    // stays as shown); as after such a reading, no tick is left.
    void newProjectRowJoinsTheList() {
        TestEnv env;
        auto w = mainWindow(env);
        project(QStringLiteral("P1"), QStringLiteral("第一"));
        project(QStringLiteral("R1"), QStringLiteral("第三"));
        w->Data_Display();
        // index(1, 0) is row 2, column 1: the tick of R1. It is set so that the zeros at the end
        // show ticks being cleared, not merely absent.
        QTest::mouseClick(w->Spread_A->viewport(), Qt::LeftButton, {},
                          w->Spread_A->visualRect(w->Spread_A->model()->index(1, 0)).center());
        QVERIFY(w->Spread_A->isChecked(1, 2));
        // Plants a difference between table and list. If adding Q1 read the whole list again, R1
        // would show 変更; the expected 第三 proves that its row was left alone.
        data().exec(QStringLiteral(R"(UPDATE "工事概要" SET "工事名称" = '変更' WHERE "工事ＮＯ" = 'R1')"));
        Modal::setHandler(newProjectOk(QStringLiteral("Q1"), QStringLiteral("新築")));
        w->action(QStringLiteral("menuNew"))->trigger();
        QVERIFY(overview() && overview()->isVisible());
        back(overview());
        flush();
        QStringList numbers, names, ticks;
        for (int r = 1; r <= w->Spread_A->maxRows(); ++r) {
            numbers << w->Spread_A->text(2, r);
            names << w->Spread_A->text(3, r);
            ticks << w->Spread_A->text(1, r);
        }
        // Q1 sorts between P1 and R1, so appending it at the end would fail here. The last entry
        // is the empty row below the projects, which is why the ticks are compared for the first
        // three rows only.
        QCOMPARE(numbers, (QStringList{"P1", "Q1", "R1", ""}));
        QCOMPARE(names, (QStringList{"第一", "新築", "第三", ""}));
        QCOMPARE(ticks.mid(0, 3), (QStringList{"0", "0", "0"}));
    }

    // Cancelled, or never left through 戻る: no rows, no lock behind.
    void unfinishedNewProjectLeavesNothing() {
        TestEnv env;
        auto w = mainWindow(env);
        // Both boxes are filled before cancelling, so it is the cancel, not missing input, that
        // keeps the project from being created.
        Modal::setHandler([](QDialog &d) {
            auto *n = static_cast<F_新規作成 *>(&d);
            n->textNo->setText(QStringLiteral("N1"));
            n->txtName->setText(QStringLiteral("新築"));
            n->cmdCancel->click();
        });
        w->action(QStringLiteral("menuNew"))->trigger();
        QVERIFY(!RecordSheets::visitInProgress());
        QCOMPARE(locks(QStringLiteral("A"), QStringLiteral("N1")), 0);

        Modal::setHandler(newProjectOk(QStringLiteral("N1"), QStringLiteral("新築")));
        w->action(QStringLiteral("menuNew"))->trigger();
        QVERIFY(overview() && overview()->isVisible());
        // The lock is held as soon as the overview is up, although the project has no row yet.
        // That keeps a second user from creating the same number meanwhile.
        QCOMPARE(locks(QStringLiteral("A"), QStringLiteral("N1")), 1);
        // a second 新規作成 while the first is up brings that one forward
        int dialogs = 0;
        Modal::setHandler([&](QDialog &) { ++dialogs; });
        w->action(QStringLiteral("menuNew"))->trigger();
        QCOMPARE(dialogs, 0);
        // Closing the main window has to unload the overview without saving it. The checks below
        // therefore look for three things: no project row, no code list rows and no lock.
        w->close();    // the program ends with the overview still up
        flush();
        QVERIFY(!RecordSheets::visitInProgress());
        QCOMPARE(rows(QStringLiteral("工事概要"), QStringLiteral("工事ＮＯ"), QStringLiteral("N1")), 0);
        for (const QString &t : codeListTables())
            QCOMPARE(rows(t, QStringLiteral("工事NO"), QStringLiteral("N1")), 0);
        QCOMPARE(locks(QStringLiteral("A"), QStringLiteral("N1")), 0);
    }

    // The new project's overview is modeless: the list, refreshed meanwhile,
    // moves Cur_KojiNO; 戻る still releases the new project's lock, or the
    // user could not log in again.
    void newProjectLockAfterListRefresh() {
        // Cur_KojiNO is P1 by the time 戻る runs. If the release went by that value, it would look
        // for a lock on P1 and leave the one on N1, which the last check would count as 1.
        TestEnv env;
        auto w = mainWindow(env);
        project(QStringLiteral("P1"), QStringLiteral("第一"));
        Modal::setHandler(newProjectOk(QStringLiteral("N1"), QStringLiteral("新築")));
        w->action(QStringLiteral("menuNew"))->trigger();
        QVERIFY(overview() && overview()->isVisible());
        QCOMPARE(locks(QStringLiteral("A"), QStringLiteral("N1")), 1);
        w->Data_Display();   // as the list's own commands (copy, renumber, search) do
        QCOMPARE(G().Cur_KojiNO, QStringLiteral("P1"));
        back(overview());
        flush();
        QVERIFY(!RecordSheets::visitInProgress());
        QCOMPARE(rows(QStringLiteral("工事概要"), QStringLiteral("工事ＮＯ"), QStringLiteral("N1")), 1);
        QCOMPARE(locks(QStringLiteral("A"), QStringLiteral("N1")), 0);
    }

    // A new project whose overview could not load leaves the shared state of
    // the list: the next project opened shows itself, not the new number.
    void newProjectLoadFailureThenOpen() {
        TestEnv env;
        auto w = mainWindow(env);
        project(QStringLiteral("P1"), QStringLiteral("第一"));
        w->Data_Display();
        // Renaming the table makes the overview's loading fail in a way that can be undone. It is
        // renamed back below, so that the next project can load normally.
        G().DbMaster->exec(QStringLiteral(R"(ALTER TABLE "建設地ﾏｽﾀ" RENAME TO "x")"));
        Modal::setHandler(newProjectOk(QStringLiteral("N1"), QStringLiteral("新築")));
        w->action(QStringLiteral("menuNew"))->trigger();
        flush();
        QVERIFY(!RecordSheets::visitInProgress());
        QCOMPARE(int(env.boxes.last().icon), int(MsgBox::Icon::Critical));
        QCOMPARE(locks(QStringLiteral("A"), QStringLiteral("N1")), 0);
        G().DbMaster->exec(QStringLiteral(R"(ALTER TABLE "x" RENAME TO "建設地ﾏｽﾀ")"));

        QString shown;
        Modal::setHandler([&](QDialog &d) {
            auto *o = static_cast<F_工事概要 *>(&d);
            // Number and name are joined into one string, so a mixture such as the new number with
            // the old project's name is caught by a single comparison.
            shown = o->T_001->text() + QLatin1Char('/') + o->T_002->text();
            back(o);
        });
        w->Spread_A->setActiveCell(2, 1);
        w->button(QStringLiteral("Command3"))->click();
        flush();
        QCOMPARE(shown, QStringLiteral("P1/第一"));
        QCOMPARE(rows(QStringLiteral("工事概要"), QStringLiteral("工事ＮＯ"), QStringLiteral("N1")), 0);
        // 戻る has saved P1 by now, so its own heading must have survived. Leftovers of the failed
        // new project would have reached the table with that save.
        QCOMPARE(Gaiyo_Read(data(), QStringLiteral("P1")).value(QStringLiteral("地業")).toString(), QStringLiteral("独自"));
    }

    // Each row gives one reason for refusing, with the exact message. The number must be otherwise
    // acceptable in the name rows, and the name in the number rows, so that no other check answers
    // first.
    void newProjectRefusals_data() {
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("existing number") << "P1" << "新築" << "P1は既に存在します。工事NOを変更して下さい";
        QTest::newRow("empty name") << "N1" << "" << "工事NOと物件名称を入力してください。";
        QTest::newRow("full-width space") << "N1" << "新　築" << "ﾌｧｲﾙ名にｽﾍﾟｰｽが含まれています。";
        QTest::newRow("being created by another user") << "N2" << "新築" << "N2は他者がﾒﾝﾃﾅﾝｽ中です";
        QTest::newRow("zero, the exclusive locks' mark") << "0" << "新築" << "工事NO 0 は使用できません。別の工事NOを入力して下さい";
    }
    void newProjectRefusals() {
        QFETCH(QString, no);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestEnv env;
        auto w = mainWindow(env);
        project(QStringLiteral("P1"), QStringLiteral("第一"));
        auto other = Db::open(QStringLiteral("(local)"), QString::fromUtf8(Db::DataName), QString());
        // N2 is locked by another session but has no project row, so this case tests the lock and
        // not the check for existing numbers.
        requestLock(*other, QStringLiteral("B"), 1, QStringLiteral("N2"), QString());
        int ran = 0;
        Modal::setHandler([&](QDialog &d) {
            ++ran;
            auto *n = static_cast<F_新規作成 *>(&d);
            n->textNo->setText(no);
            n->txtName->setText(name);
            n->cmdOK->click();
            QCOMPARE(env.lastText(), message);
            // A refusal must leave the dialog open for correction. Its result is still Rejected,
            // the value a QDialog has until accept() is called, so the command goes on as if
            // cancelled once the handler returns.
            QVERIFY(n->isVisible());            // the dialog stays open
            QCOMPARE(n->result(), int(QDialog::Rejected));
        });
        w->action(QStringLiteral("menuNew"))->trigger();
        QCOMPARE(ran, 1);
        QVERIFY(!RecordSheets::visitInProgress());
        QCOMPARE(locks(QStringLiteral("A"), no), 0);
    }

    // Typing is filtered character by character as it arrives. Text put in with setText() passes
    // by this filter, which is how newProjectRefusals gets a full-width space as far as ＯＫ.
    void typedInputIsFiltered() {
        TestEnv env;
        env.connect();
        F_新規作成 d;
        d.show();
        // The hyphen, the blank and the slash are dropped, leaving ab12C3456789012345. The box
        // then stops at 12 characters, which gives ab12C3456789.
        type(d.textNo, QStringLiteral("ab-1 2/C3456789012345"));
        QCOMPARE(d.textNo->text(), QStringLiteral("ab12C3456789"));
        // The name keeps Japanese text and loses the blank, the slash and the asterisk, so 新
        // 築/ビル*1 becomes 新築ビル1.
        type(d.txtName, QStringLiteral("新 築/ビル*1"));
        QCOMPARE(d.txtName->text(), QStringLiteral("新築ビル1"));
    }

    // The overview defaults go to the project they were meant for only.
    void overviewDefaultsOnlyForTheirProject() {
        TestEnv env;
        auto w = mainWindow(env);
        seedMasters();
        project(QStringLiteral("X1"), QStringLiteral("取込"));
        project(QStringLiteral("Y1"), QStringLiteral("他"));
        w->Data_Display();
        // Sets the pending defaults by hand, aimed at X1. The flag and the number belong together:
        // the flag says that defaults are waiting, the number says for which project.
        G().GaiyoMente_Flag = 1;
        G().GaiyoMente_KojiNO = QStringLiteral("X1");
        QStringList headings;
        Modal::setHandler([&](QDialog &d) {
            auto *o = static_cast<F_工事概要 *>(&d);
            headings << o->L_20[0]->text() + QLatin1Char('/') + o->L_201[0]->text();
            back(o);
        });
        // Y1 is opened first on purpose. The flag must still be 1 afterwards, since another
        // project's visit may not use the defaults up; opening X1 then applies them and clears it.
        RecordSheets::openFromRow(*w->Spread_A, 2, QStringLiteral("F_工事概要"), 1);   // Y1
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(1));
        flush();
        RecordSheets::openFromRow(*w->Spread_A, 1, QStringLiteral("F_工事概要"), 1);   // X1
        QCOMPARE(G().GaiyoMente_Flag, std::uint8_t(0));
        flush();
        // Y1 keeps its own heading and an empty first item, hence 独自 with nothing after the slash.
        // X1 shows the master's 地業 and 杭 in place of its stored heading.
        QCOMPARE(headings, (QStringList{"独自/", "地業/杭"}));
        QCOMPARE(Gaiyo_Read(data(), QStringLiteral("X1")).value(QStringLiteral("地業")).toString(), QStringLiteral("地業"));
        QCOMPARE(Gaiyo_Read(data(), QStringLiteral("Y1")).value(QStringLiteral("地業")).toString(), QStringLiteral("独自"));
    }

    // A failing save: the error shown, the old row whole; leaving without saving is asked.
    void saveFailureOnBack() {
        TestEnv env;
        auto w = mainWindow(env);
        project(QStringLiteral("P1"), QStringLiteral("第一"));
        w->Data_Display();
        // The trigger aborts any update of 工事概要, so the save fails inside the database while
        // reading and locking still work.
        data().exec(QStringLiteral(R"(CREATE TRIGGER fail_update BEFORE UPDATE ON "工事概要" )"
                                   R"(BEGIN SELECT RAISE(ABORT, 'injected failure'); END)"));
        bool ran = false;
        Modal::setHandler([&](QDialog &d) {
            ran = true;
            auto *o = static_cast<F_工事概要 *>(&d);
            o->T_002->setText(QStringLiteral("変更"));
            // The answers are queued before 戻る because the boxes are answered while it runs. Their
            // order is that of the boxes: first the error, then the question about leaving without
            // saving.
            env.answers.push_back({MsgBox::Ok, {}});       // the error
            env.answers.push_back({MsgBox::Cancel, {}});   // leave without saving?
            back(o);
            // Two boxes have come up, so the error is the last but one and the question the last.
            QCOMPARE(int(env.boxes.at(env.boxes.size() - 2).icon), int(MsgBox::Icon::Critical));
            QCOMPARE(env.lastText(), QStringLiteral("保存しないで終了しますか？"));
            QCOMPARE(int(env.boxes.last().defaultAnswer), int(MsgBox::Cancel));   // Enter keeps the edits
            QCOMPARE(RecordSheets::loaded(QStringLiteral("F_工事概要")), o);   // stays
            QCOMPARE(locks(QStringLiteral("A"), QStringLiteral("P1")), 1);
            // The second attempt meets the same failure, but this time the question is answered
            // with Ok. The sheet then goes, the lock is released and the stored name remains 第一.
            env.answers.push_back({MsgBox::Ok, {}});
            env.answers.push_back({MsgBox::Ok, {}});
            back(o);
        });
        w->Spread_A->setActiveCell(2, 1);
        w->button(QStringLiteral("Command3"))->click();
        QVERIFY(ran);
        flush();
        QVERIFY(!RecordSheets::visitInProgress());
        QCOMPARE(locks(QStringLiteral("A"), QStringLiteral("P1")), 0);
        QCOMPARE(Gaiyo_Read(data(), QStringLiteral("P1")).value(QStringLiteral("工事名称")).toString(), QStringLiteral("第一"));
    }

    // A sheet that cannot load is not shown, so it can never save blanks over the row.
    void loadFailureOpensNothing() {
        TestEnv env;
        auto w = mainWindow(env);
        project(QStringLiteral("P1"), QStringLiteral("第一"));
        w->Data_Display();
        // Without this master the overview cannot finish loading. Unlike in
        // newProjectLoadFailureThenOpen, nothing is opened afterwards, so the table need not come
        // back.
        G().DbMaster->exec(QStringLiteral(R"(DROP TABLE "建設地ﾏｽﾀ")"));
        int shown = 0;
        Modal::setHandler([&](QDialog &) { ++shown; });
        w->Spread_A->setActiveCell(2, 1);
        w->button(QStringLiteral("Command3"))->click();
        QCOMPARE(shown, 0);
        // Exactly one box: the failure is reported once, with no question about saving, since no
        // sheet was shown. The lock taken for the visit has to be given back as well.
        QCOMPARE(env.boxes.size(), 1);
        QCOMPARE(int(env.boxes.last().icon), int(MsgBox::Icon::Critical));
        QVERIFY(!RecordSheets::visitInProgress());
        QCOMPARE(locks(QStringLiteral("A"), QStringLiteral("P1")), 0);
        QCOMPARE(Gaiyo_Read(data(), QStringLiteral("P1")).value(QStringLiteral("工事名称")).toString(), QStringLiteral("第一"));
    }

    // Moves between the family's sheets: save, hide, show; 戻る unloads them all.
    void familyMoves() {
        TestEnv env;
        auto w = mainWindow(env);
        project(QStringLiteral("P1"), QStringLiteral("第一"));
        w->Data_Display();
        // Reset here because the counters survive from case to case, and the exact values are
        // compared at the end.
        FakeSheet::unloads = FakeSheet::saves = 0;
        // Registering under the name of the boring log makes the overview's move lead to the fake
        // sheet. The entry is global, so it is taken out again after the visit to keep it from
        // other cases.
        RecordSheets::registerSheet(QStringLiteral("F_Gaiyo_Bowling"), [] { return new FakeSheet; });
        QStringList shown;
        Modal::setHandler([&](QDialog &d) {
            shown << d.objectName();
            if (d.objectName() == QStringLiteral("F_工事概要")) {
                auto *o = static_cast<F_工事概要 *>(&d);
                // a move is enabled while its sheet exists
                QVERIFY(o->Command1->isEnabled() && o->Command5->isEnabled() && o->Command6->isEnabled());
                QVERIFY(o->Command4->isEnabled());
                QVERIFY(o->Command3->isEnabled());
                o->T_004->setText(QStringLiteral("港区"));
                // The move runs the handler a second time, for the boring log, before trigger()
                // comes back. By then the whole visit has been completed through that inner call,
                // and this outer one has nothing left to do.
                o->findChild<QAction *>(QStringLiteral("Hyoji_bowling"))->trigger();
                return;
            }
            // the boring log: the overview was saved and hidden
            F_工事概要 *o = overview();
            QVERIFY(!o->isVisible());
            QCOMPARE(Gaiyo_Read(data(), QStringLiteral("P1")).value(QStringLiteral("工事場所")).toString(), QStringLiteral("港区"));
            // Changes the table behind the hidden overview. If the sheet were read again on its
            // return, it would show 他所; keeping 港区 proves that it was just shown again, and 戻る
            // then writes 港区 back.
            data().exec(QStringLiteral(R"(UPDATE "工事概要" SET "工事場所" = '他所')"));
            RecordSheets::moveTo(static_cast<RecordSheet *>(&d), QStringLiteral("F_工事概要"));
            // shown again as it was left, not read again
            QVERIFY(o->isVisible() && !d.isVisible());
            QCOMPARE(o->T_004->text(), QStringLiteral("港区"));
            back(o);
        });
        w->Spread_A->setActiveCell(2, 1);
        w->button(QStringLiteral("Command3"))->click();
        RecordSheets::unregisterSheet(QStringLiteral("F_Gaiyo_Bowling"));
        flush();
        QCOMPARE(shown, (QStringList{"F_工事概要", "F_Gaiyo_Bowling"}));
        // The one save comes from the move back to the overview. Unloading the hidden boring log
        // at 戻る adds an unload but no second save.
        QCOMPARE(FakeSheet::saves, 1);
        QCOMPARE(FakeSheet::unloads, 1);
        QVERIFY(!RecordSheets::visitInProgress());
        QCOMPARE(locks(QStringLiteral("A"), QStringLiteral("P1")), 0);
        QCOMPARE(Gaiyo_Read(data(), QStringLiteral("P1")).value(QStringLiteral("工事場所")).toString(), QStringLiteral("港区"));
    }

    // The same moves in real modal displays: the nested displays end together.
    void realModalDisplaysUnwind() {
        TestEnv env;
        auto w = mainWindow(env);
        project(QStringLiteral("P1"), QStringLiteral("第一"));
        w->Data_Display();
        w->Spread_A->setActiveCell(2, 1);
        RecordSheets::registerSheet(QStringLiteral("F_Gaiyo_Bowling"), [] { return new FakeSheet; });
        QStringList steps;
        // No handler is installed, so the displays run real event loops. If one failed to end, the
        // case would hang; after ten seconds this timer unloads the sheets and lets the comparison
        // of the steps fail instead.
        QTimer safety;
        safety.setSingleShot(true);
        connect(&safety, &QTimer::timeout, [] { RecordSheets::unloadAll(); });
        safety.start(10000);
        // The call has to be queued before the button is clicked, because the click does not
        // return until the display ends. A zero timer runs as soon as the overview's own event
        // loop does.
        QTimer::singleShot(0, [&] {
            F_工事概要 *o = overview();
            steps << QStringLiteral("overview %1").arg(o->isModal());
            // The same trick one level deeper: queued before Command1 is clicked, this runs inside
            // the boring log's display.
            QTimer::singleShot(0, [&] {
                RecordSheet *b = RecordSheets::loaded(QStringLiteral("F_Gaiyo_Bowling"));
                steps << QStringLiteral("boring %1").arg(b->isVisible());
                // Queued before the move, but it runs after "move returned": hiding the boring log
                // ends its loop, Command1's click returns, and only the overview's loop then picks
                // this timer up.
                QTimer::singleShot(0, [&] {
                    steps << QStringLiteral("overview again %1").arg(QApplication::activeModalWidget() == overview());
                    back(overview());
                });
                RecordSheets::moveTo(b, QStringLiteral("F_工事概要"));
            });
            o->Command1->click();
            steps << QStringLiteral("move returned");
        });
        w->button(QStringLiteral("Command3"))->click();
        steps << QStringLiteral("done");
        safety.stop();
        RecordSheets::unregisterSheet(QStringLiteral("F_Gaiyo_Bowling"));
        flush();
        // the boring log's display ends with its move; the overview's goes on until 戻る
        QCOMPARE(steps, (QStringList{"overview 1", "boring 1", "move returned", "overview again 1", "done"}));
        QVERIFY(!RecordSheets::visitInProgress());
        QCOMPARE(locks(QStringLiteral("A"), QStringLiteral("P1")), 0);
    }

    // Enter follows the order in which the sheet is read, not the order of the names. Going back
    // is not a mirror image: the fifth content leads on to heading L_20_200, while Shift+Enter on
    // the sixth item name passes over that heading to the fifth content. The last content wraps
    // round to T_001.
    void overviewEnterWalk_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("to");
        QTest::newRow("T_002 → T_003") << "T_002" << false << "T_003";
        QTest::newRow("T_003 ← T_002") << "T_003" << true << "T_002";
        QTest::newRow("T_007 → 工期自") << "T_007" << false << "T_008_0";
        QTest::newRow("T_000 ← 見積日付") << "T_000" << true << "T_009_0";
        QTest::newRow("T_333 → 地下階") << "T_333" << false << "T_010_0";
        QTest::newRow("住戸数 → 敷地面積") << "T_010_4" << false << "T_027";
        QTest::newRow("T_028 → T_011") << "T_028" << false << "T_011";
        QTest::newRow("T_021 → T_018") << "T_021" << false << "T_018";
        QTest::newRow("T_024 ← T_020") << "T_024" << true << "T_020";
        QTest::newRow("T_026 → 備考") << "T_026" << false << "T_030_0";
        QTest::newRow("備考3 → heading") << "T_030_2" << false << "L_20_100";
        QTest::newRow("item name → content") << "L_201_3" << false << "T_201_3";
        QTest::newRow("first item name ← third remarks") << "L_201_0" << true << "T_030_2";
        QTest::newRow("sixth item name ← fifth content") << "L_201_5" << true << "T_201_4";
        QTest::newRow("item name ← content above") << "L_201_7" << true << "T_201_6";
        QTest::newRow("fifth content → next heading") << "T_201_4" << false << "L_20_200";
        QTest::newRow("last content → T_001") << "T_201_24" << false << "T_001";
    }
    void overviewEnterWalk() {
        QFETCH(QString, from);
        QFETCH(bool, shift);
        QFETCH(QString, to);
        TestEnv env;
        env.connect();
        // Builds the sheet as for a new project, so no stored project is needed. Both values have
        // to be set before the constructor runs.
        G().Open_State = 2;
        G().New_KojiNO = QStringLiteral("N1");
        F_工事概要 o;
        QWidget *w = o.findChild<QWidget *>(from);
        QVERIFY(w);
        // nextInput() is asked directly, without showing the sheet or moving the focus.
        // overviewEnterKeys checks that real key presses follow the same order.
        QWidget *next = o.nextInput(w, shift);
        QVERIFY(next);
        QCOMPARE(next->objectName(), to);
    }

    // The sheet opens at its designed size, which fits a 1366 x 768 screen
    // with its frame, and shows every input within it; the free items keep
    // their designed widths (1230 twips for a name, 5565 for a content).
    void overviewFitsItsSize() {
        TestEnv env;
        env.connect();
        G().Open_State = 2;
        G().New_KojiNO = QStringLiteral("N1");
        F_工事概要 o;
        o.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o));
        QCOMPARE(o.size(), QSize(1015, 705));
        for (QWidget *w : o.findChildren<QWidget *>()) {
            // Only direct children are measured, as inner parts such as a combo box's edit field
            // lie within their own parents. Hidden widgets take no room and are passed over.
            if (!w->isVisible() || w->parentWidget() != &o)
                continue;
            const QRect r(w->mapTo(&o, QPoint(0, 0)), w->size());
            QVERIFY2(o.rect().contains(r), qPrintable(w->objectName()));
            // A box must hold a line of its own font plus four pixels, or the text would be cut
            // off at its edges.
            if (qobject_cast<QLineEdit *>(w))
                QVERIFY2(w->height() >= w->fontMetrics().height() + 4, qPrintable(w->objectName()));
        }
        // At 15 twips to the pixel, 1230 twips are 82 pixels and 5565 twips are 371. The loop
        // covers the 25 free items, five under each heading.
        for (int n = 0; n < 25; ++n) {
            QCOMPARE(o.L_201[size_t(n)]->width(), 82);
            QCOMPARE(o.T_201[size_t(n)]->width(), 371);
        }
        for (TextBox *t : o.L_20)
            QCOMPARE(t->width(), 82);
    }

    // Enter and Shift+Enter as typed into the boxes and combo boxes.
    void overviewEnterKeys() {
        TestEnv env;
        env.connect();
        G().Open_State = 2;
        G().New_KojiNO = QStringLiteral("N1");
        F_工事概要 o;
        o.show();
        QApplication::setActiveWindow(&o);
        struct Step {
            QWidget *from;
            Qt::KeyboardModifiers mods;
            int key;
            QWidget *to;
        };
        // Mixes plain boxes, a combo box, a number box and an item name, since each kind of widget
        // may handle the key itself. The keypad's Enter counts like Return, and Down moves on from
        // a number box.
        const Step steps[] = {{o.T_002, Qt::NoModifier, Qt::Key_Return, o.T_003},
                              {o.T_003, Qt::NoModifier, Qt::Key_Return, o.T_004},
                              {o.T_004, Qt::ShiftModifier, Qt::Key_Return, o.T_003},
                              {o.T_010[1], Qt::NoModifier, Qt::Key_Down, o.T_010[2]},
                              {o.L_201[5], Qt::ShiftModifier, Qt::Key_Enter, o.T_201[4]}};
        for (const Step &st : steps) {
            st.from->setFocus();
            // The key is sent to the widget that really has the focus after setFocus(), which need
            // not be the one named in the step if that passes its focus on.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(st.key), st.mods);
            QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), st.to->objectName());
        }
    }

    // The walk uses the columns 2 to 4 and leaves out the floor name and the code. It runs along a
    // row, then to the height of the next, and stops at both ends of the table instead of wrapping
    // round. Row 3 is the last here, as the project has the floors F, 1 and 2.
    void floorEnterWalk_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("toCol");
        QTest::addColumn<int>("toRow");
        QTest::newRow("height → area") << 2 << 1 << false << 3 << 1;
        QTest::newRow("comment → next height") << 4 << 1 << false << 2 << 2;
        QTest::newRow("last comment stays") << 4 << 3 << false << 4 << 3;
        QTest::newRow("area ← height") << 3 << 2 << true << 2 << 2;
        QTest::newRow("height ← comment above") << 2 << 2 << true << 4 << 1;
        QTest::newRow("first height stays") << 2 << 1 << true << 2 << 1;
    }
    void floorEnterWalk() {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(bool, shift);
        QFETCH(int, toCol);
        QFETCH(int, toRow);
        TestEnv env;
        env.connect();
        project(QStringLiteral("P1"), QStringLiteral("第一"));   // F, 1, 2
        // The table is built from the current project's stored counts, so the number has to be in
        // place before the two windows are constructed.
        G().Cur_KojiNO = QStringLiteral("P1");
        F_工事概要 o;
        F_階構成 f(&o);
        f.show();
        Spread *s = f.Spread_KAIKOSEI;
        QCOMPARE(s->maxRows(), 3);
        s->setActiveCell(col, row);
        QTest::keyClick(s, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(s->activeCol(), toCol);
        QCOMPARE(s->activeRow(), toRow);
    }

    // The floor table's edit menu never empties the floor names or codes.
    void floorEditMenu_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        // The rows are in the form of sheetRows(). Where an action changes something, only the
        // three middle fields may differ from this start; the name in front and the code at the
        // end must stay.
        const QStringList start{"F|10|1|a|1", "B1|20|2|b|10", "1|30|3|c|11", "2|40|4|d|12"};
        QTest::newRow("ｸﾘｱ on entered cells: nothing") << "clear cells" << start;
        // Clearing whole rows empties height, area and comment of rows 1 and 2. "F|10|1|a|1"
        // becomes "F||||1", even though the active cell is in the code column.
        QTest::newRow("ｸﾘｱ with the code column active") << "clear rows"
                                                       << QStringList{"F||||1", "B1||||10", "1|30|3|c|11", "2|40|4|d|12"};
        QTest::newRow("切り取り of whole rows") << "cut rows" << QStringList{"F|10|1|a|1", "B1||||10", "1||||11", "2|40|4|d|12"};
        // Row 1 is pasted over row 4. Its 10, 1 and a arrive, but the target keeps its own name 2
        // and code 12; copying those too would give two rows the same code.
        QTest::newRow("貼り付け of a copied row") << "paste row"
                                                << QStringList{"F|10|1|a|1", "B1|20|2|b|10", "1|30|3|c|11", "2|10|1|a|12"};
        QTest::newRow("Delete key: nothing") << "delete key" << start;
        QTest::newRow("hidden 行削除: nothing") << "delete rows" << start;
    }
    void floorEditMenu() {
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        TestEnv env;
        env.connect();
        RecordFixtures::registerProject(QStringLiteral("P1"));
        Gaiyo_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")),
                   {{QStringLiteral("階数Ｕ"), 1}, {QStringLiteral("階数Ｏ"), 2}});
        // The codes must fit the counts above: 1 for the foundation, 10 for B1, and 11 and 12 for
        // the storeys. Rows with other codes would not be found again when the table is built.
        Kai_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")),
                 {{"F", "10", "1", "a", "1"}, {"B1", "20", "2", "b", "10"}, {"1", "30", "3", "c", "11"}, {"2", "40", "4", "d", "12"}});
        G().Cur_KojiNO = QStringLiteral("P1");
        F_工事概要 o;
        F_階構成 f(&o);
        f.show();
        Spread *s = f.Spread_KAIKOSEI;
        SheetEditMenu *m = f.editMenu;
        if (action == QLatin1String("clear cells")) {
            s->setActiveCell(2, 1);
            s->setSelectedBlock(2, 1, 4, 2);
            m->action(QStringLiteral("mnu_Edit_Clear"))->trigger();
        } else if (action == QLatin1String("clear rows")) {
            s->selectRows(1, 2);
            // The rows are selected first, and then the active cell alone is moved to the code
            // column. With a plain setActiveCell() the case would not be sure to keep its row
            // selection.
            s->setActiveCellOnly(5, 1);
            m->action(QStringLiteral("mnu_Edit_Clear"))->trigger();
        } else if (action == QLatin1String("cut rows")) {
            s->setActiveCell(2, 2);
            s->selectRows(2, 3);
            m->action(QStringLiteral("mnu_Edit_Cut"))->trigger();
        } else if (action == QLatin1String("paste row")) {
            s->setActiveCell(2, 1);
            s->selectRows(1, 1);
            m->action(QStringLiteral("mnu_Edit_Copy"))->trigger();
            s->setActiveCell(2, 4);
            s->selectRows(4, 4);
            m->action(QStringLiteral("mnu_Edit_Put"))->trigger();
        } else if (action == QLatin1String("delete key")) {
            s->setActiveCell(2, 1);
            QTest::keyClick(s, Qt::Key_Delete);
        } else {
            s->setActiveCell(2, 1);
            // The action is hidden from the menu but still exists, so it is triggered in code to
            // show that it leaves the rows alone.
            s->selectRows(1, 2);
            m->action(QStringLiteral("mnu_Edit_Delete"))->trigger();
        }
        QCOMPARE(sheetRows(s), expected);
        // Storing after the action checks the result where it counts. Cleared or cut rows are
        // stored too, and all four keep the codes and names by which the table finds them.
        f.Command5->click();
        QStringList codes;
        for (const KaiRow &r : Kai_Read(data(), QStringLiteral("P1")))
            codes << r.code + QLatin1Char(':') + r.name;
        QCOMPARE(codes, (QStringList{"1:F", "10:B1", "11:1", "12:2"}));
    }

    // Compares the visible items, in order, with their names and captions. The row deletion must
    // exist without being visible, since floorEditMenu triggers it, whereas the other action
    // looked up at the end must not exist at all.
    void floorEditMenuItems() {
        TestEnv env;
        env.connect();
        G().Cur_KojiNO = QStringLiteral("P1");
        F_工事概要 o;
        F_階構成 f(&o);
        QMenu *menu = f.editMenu->menu();
        QCOMPARE(menu->objectName(), QStringLiteral("mnu_Edit"));
        QCOMPARE(menu->title(), QStringLiteral("　編集(&E)"));
        QStringList visible;
        for (QAction *a : menu->actions())
            if (a->isVisible())
                visible << a->objectName() + QLatin1Char('=') + a->text();
        QCOMPARE(visible, (QStringList{"mnu_Edit_Cut=切り取り(&T)", "mnu_Edit_Copy=ｺﾋﾟｰ(&C)", "mnu_Edit_Put=貼り付け(&P)",
                                       "mnu_Edit_Clear=ｸﾘｱ(&K)"}));
        QVERIFY(f.editMenu->action(QStringLiteral("mnu_Edit_Delete")));
        QVERIFY(!f.editMenu->action(QStringLiteral("mnu_edit_G_In")));
    }

    // The four columns fit the window: the floor name stays in view beside the comment.
    void floorTableShowsItsColumns() {
        TestEnv env;
        env.connect();
        project(QStringLiteral("P1"), QStringLiteral("第一"));
        G().Cur_KojiNO = QStringLiteral("P1");
        F_工事概要 o;
        F_階構成 f(&o);
        f.show();
        // Activating the comment, the last column to be entered, would scroll the table if it did
        // not fit. A scroll range of 0 after the layout has settled says that there is nothing to
        // scroll.
        f.Spread_KAIKOSEI->setActiveCell(4, 2);
        QCoreApplication::processEvents();
        QCOMPARE(f.Spread_KAIKOSEI->horizontalScrollBar()->value(), 0);
        QCOMPARE(f.Spread_KAIKOSEI->horizontalScrollBar()->maximum(), 0);
    }

    // Floors follow the saved counts: stored values of floors no longer there go at the next save.
    void floorTableFollowsTheCounts() {
        TestEnv env;
        env.connect();
        project(QStringLiteral("P1"), QStringLiteral("第一"));   // 2 floors above ground
        Kai_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")),
                 {{"1", "3000", "10", "x", "11"}, {"7", "3100", "70", "y", "17"}});
        G().Cur_KojiNO = QStringLiteral("P1");
        G().Cur_KojiMeisyo = QStringLiteral("第一");
        F_工事概要 o;
        {
            F_階構成 f(&o);
            // The project has two storeys, so the stored row with code 17 finds no place. Code 11
            // brings its values along, while F and 2 have no stored row and start out empty.
            QCOMPARE(sheetRows(f.Spread_KAIKOSEI), (QStringList{"F||||1", "1|3000|10|x|11", "2||||12"}));
            QCOMPARE(f.Spread_KAIKOSEI->activeCol(), 2);
            QCOMPARE(f.Spread_KAIKOSEI->activeRow(), 1);
            f.show();
            f.close();   // the close box: nothing saved
        }
        // Closing the window must not save, so both old rows are still there, the one with code 17
        // included.
        QCOMPARE(Kai_Read(data(), QStringLiteral("P1")).size(), size_t(2));
        F_階構成 f(&o);
        f.findChild<QAction *>(QStringLiteral("Back"))->trigger();
        QStringList stored;
        for (const KaiRow &r : Kai_Read(data(), QStringLiteral("P1")))
            stored << r.code + QLatin1Char(':') + r.height;
        // Back has stored the three rows on show and dropped code 17. The empty heights of F and 2
        // are stored as 0.
        QCOMPARE(stored, (QStringList{"1:0", "11:3000", "12:0"}));
        // 床面積更新 leaves the foundation area alone without a foundation row
        o.T_014->setValue(9);
        f.Spread_KAIKOSEI->setText(5, 1, QString());
        f.Spread_KAIKOSEI->setText(3, 2, QStringLiteral("5"));
        // Row 1 has lost its code, so the summing ends before it reaches the 5 in row 2 and the
        // total is 0. The foundation area set to 9 is not overwritten, because no row with the
        // foundation's code was met.
        f.Command1->click();
        QCOMPARE(o.T_014->value().toDouble(), 9.0);
        QCOMPARE(o.T_013->value().toDouble(), 0.0);   // stops at the first row without a code
    }
};

// The cases run one after another in a single process and share the global state, the registered
// sheets and the counters. A case that changes them has to put them back or rely on cleanup().
QTEST_MAIN(TstOverview)
#include "tst_overview.moc"
