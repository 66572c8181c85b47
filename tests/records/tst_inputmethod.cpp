/*
 * Drives text through compose() into boxes and cells, then presses Enter and checks three things:
 * what the widget kept, where the focus or active cell went, and what reached the database. The
 * rows share one convention: a step starting with "=" is committed text, any other step is a
 * composition still in progress. Most tests connect a TestEnv, store project P1 through project()
 * and then build the window, which takes P1 from the global state. Old values are stored first, so
 * that an unchanged field can be told from a typed one.
 */
#include "RecordFixtures.h"
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_新規作成.h"
#include "core/F_物件一覧.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Spread.h"
#include "records/F_工事概要.h"
#include "records/F_階構成.h"
#include "records/M_工事概要.h"
#include "records/M_階構成.h"
#include "core/RecordSheets.h"

#include <QtTest>
#include <memory>

// Japanese typed through an input method into the overview sheet's boxes
// and the floor table's cells: what each keeps, and that Enter and
// Shift+Enter walk on afterwards.
class TstInputMethod : public QObject {
    Q_OBJECT

    static void project() {
        RecordFixtures::registerProject(QStringLiteral("P1"));
        // These values are the "before" of the tests: a composition left uncommitted must fall
        // back to them, such as 1 for 階数Ｕ. The two storey counts also fix the floor table at four
        // rows, F, B1, 1 and 2, which floorCells relies on.
        Gaiyo_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")),
                   {{QStringLiteral("工事名称"), QStringLiteral("旧本社ビル")}, {QStringLiteral("階数Ｕ"), 1},
                    {QStringLiteral("階数Ｏ"), 2}, {QStringLiteral("平均階高"), 3.2},
                    {QStringLiteral("工期自"), QStringLiteral("20230101")}});
        // The sheets are built without being given a number, so the current project must be set
        // here before one is constructed.
        G().Cur_KojiNO = QStringLiteral("P1");
        G().Cur_KojiMeisyo = QStringLiteral("旧本社ビル");
    }
    // The array carries no length, so n must match it: a larger n would read past its end. The
    // UTF-8 conversion keeps the kana and full-width letters intact.
    static QStringList steps(const char *const *words, int n) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QString::fromUtf8(words[i]);
        return out;
    }

private slots:
    void cleanup() {
        // Answers any box with a default response, so that unloading a sheet left behind by a
        // failed case cannot wait for a user. It stays in place until the deferred deletions have
        // run, since those may still raise a box.
        MsgBox::setResponder([](const MsgBox::Box &) { return MsgBox::Response{}; });
        RecordSheets::unloadAll();
        // Objects passed to deleteLater() are destroyed here, between the cases, instead of
        // lingering into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MsgBox::setResponder({});
    }

    // The overview's boxes, each typed over (Tab selects the old value).
    void overviewBoxes_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("next");
        // Nine steps of romaji turning into kana, one conversion to 試験ビル and one commit: eleven in
        // all, the count passed to steps() below.
        static const char *const sikenbiru[] = {"ｓ", "し", "しけ", "しけｎ", "しけん", "しけんｂ", "しけんび", "しけんびｒ",
                                                "しけんびる", "試験ビル", "=試験ビル"};
        const QStringList name = steps(sikenbiru, 11);
        QTest::newRow("name over the old name, Enter") << "T_002" << "工事名称" << name << false << "試験ビル" << "T_003";
        QTest::newRow("name over the old name, Shift+Enter") << "T_002" << "工事名称" << name << true << "試験ビル" << "T_001";
        // The committed ３ must be stored as a half-width 3, replacing the stored 1.
        QTest::newRow("basement storeys: full-width 3") << "T_010_0" << "階数Ｕ" << QStringList{"３", "=３"} << false << "3"
                                                        << "T_010_1";
        QTest::newRow("basement storeys, Shift+Enter") << "T_010_0" << "階数Ｕ" << QStringList{"=２"} << true << "2"
                                                       << "T_333";
        // ５ is composed but not committed, so the box keeps its stored 1, and Enter still moves on
        // to T_010_1.
        QTest::newRow("basement storeys: a composition alone") << "T_010_0" << "階数Ｕ" << QStringList{"５"} << false << "1"
                                                              << "T_010_1";
        QTest::newRow("storey height: full-width decimals") << "T_020" << "平均階高" << QStringList{"=３．７５"} << false
                                                            << "3.75" << "T_024";
        // Eight full-width digits must end as 20240315; the stored start date is 20230101, so a
        // dropped commit would show.
        QTest::newRow("start date: full-width digits") << "T_008_0" << "工期自" << QStringList{"=２０２４０３１５"} << false
                                                       << "20240315" << "T_008_2";
    }
    void overviewBoxes() {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QStringList, steps);
        QFETCH(bool, shift);
        QFETCH(QString, value);
        QFETCH(QString, next);
        TestEnv env;
        env.connect();
        project();
        F_工事概要 o;
        o.show();
        QApplication::setActiveWindow(&o);
        QVERIFY(QTest::qWaitForWindowActive(&o));
        auto *w = o.findChild<QLineEdit *>(box);
        QVERIFY(w);
        // The focus is parked elsewhere first. If the box already had it, setFocus() would change
        // nothing, and the Tab reason would not select the old value; the typed text would then
        // join the old text instead of replacing it.
        o.T_030[0]->setFocus();
        w->setFocus(Qt::TabFocusReason);
        QVERIFY(w->hasSelectedText());
        compose(steps);
        // The key goes to whatever holds the focus after composing, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
        // The value is checked twice: here as the sheet holds it, and below as it was written by
        // Data_Save(). Comparing as strings lets numbers, dates and names share one column of
        // expectations.
        QCOMPARE(o.values().value(column).toString(), value);
        QVERIFY(o.Data_Save());
        QCOMPARE(Gaiyo_Read(data(), QStringLiteral("P1")).value(column).toString(), value);
        QVERIFY(env.boxes.isEmpty());
    }

    // The new-project dialog: the number takes no composition and reads
    // full-width letters and digits; the name takes the composed word.
    void newProjectBoxes() {
        TestEnv env;
        env.connect();
        F_新規作成 d;
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.textNo->setFocus();
        QVERIFY(!inputMethodOn(d.textNo));
        // The number box reports no input method, yet full-width text is committed to it all the
        // same; it must arrive as A123. The key press then shows that Enter still leads to the
        // name.
        compose({QStringLiteral("ａ"), QStringLiteral("=Ａ１２３")});
        QTest::keyClick(d.textNo, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.txtName);
        QVERIFY(inputMethodOn(d.txtName));
        compose({QStringLiteral("ほんてん"), QStringLiteral("本店"), QStringLiteral("=本店")});
        QCOMPARE(d.textNo->text(), QStringLiteral("A123"));
        QCOMPARE(d.txtName->text(), QStringLiteral("本店"));
    }

    // A read-only box or a locked cell takes nothing from the input method:
    // it says it takes no composition, and a word committed to it all the
    // same is dropped; 戻る then stores the project under its own number.
    void readOnlyTakesNothing_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QStringList>("steps");
        const QStringList a{QStringLiteral("ａ"), QStringLiteral("あ"), QStringLiteral("=あ")};
        QTest::newRow("overview: 工事NO") << "overview" << "T_001" << a;
        // Without a composition before it, the commit is the first thing the box hears from the
        // input method, so a guard that reacts only to compositions would let it through.
        QTest::newRow("overview: 工事NO, a bare commit") << "overview" << "T_001" << QStringList{QStringLiteral("=あ")};
        QTest::newRow("main window: 物件一覧表") << "main" << "t_title" << a;
        QTest::newRow("main window: a project's name cell") << "main" << "Spread_A" << a;
        QTest::newRow("main window: a project's area cell") << "main" << "Spread_A" << QStringList{QStringLiteral("=１２")};
    }
    void readOnlyTakesNothing() {
        QFETCH(QString, window);
        QFETCH(QString, widget);
        QFETCH(QStringList, steps);
        TestEnv env;
        env.connect();
        project();
        // Owns the main window only. The overview comes from RecordSheets::load() and is unloaded
        // by 戻る or by cleanup(), so it must not be put in here.
        std::unique_ptr<QWidget> owned;
        QWidget *w = nullptr;
        if (window == QStringLiteral("main")) {
            env.addUser(QStringLiteral("A"), QStringLiteral("pw"));
            QVERIFY(takeLoginLock(QStringLiteral("A")));
            owned = std::make_unique<F_物件一覧>(QStringLiteral("A"));
            w = owned.get();
        } else {
            w = RecordSheets::load(QStringLiteral("F_工事概要"));
        }
        QVERIFY(w);
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *target = w->findChild<QWidget *>(widget);
        QVERIFY(target);
        auto *grid = qobject_cast<Spread *>(target);
        // The committed text also selects the column: １２ means the area in column 10, anything
        // else the name in column 3. A new row that commits another number would land in the name
        // column.
        const int col = steps.last() == QStringLiteral("=１２") ? 10 : 3;
        if (grid) {
            QCOMPARE(grid->text(2, 1), QStringLiteral("P1"));
            grid->setActiveCell(col, 1);
            QVERIFY(grid->isLocked(col, 1));
        }
        // Spread counts columns and rows from 1 and its model from 0, hence col - 1 and row 0 for
        // list row 1. Clicks on a grid go to its viewport, where the cells are drawn.
        QTest::mouseClick(grid ? grid->viewport() : target, Qt::LeftButton, {},
                          grid ? grid->visualRect(grid->model()->index(0, col - 1)).center() : QPoint(5, 5));
        QVERIFY(target->hasFocus());
        const QString before = grid ? grid->text(col, 1) : static_cast<QLineEdit *>(target)->text();
        // Asked before composing, while the clicked widget surely has the focus, but verified
        // after the text comparison, so that a changed text is reported first.
        const bool takesCompositions = inputMethodOn(QGuiApplication::focusObject());
        compose(steps);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!grid || !grid->isEditing());
        QCOMPARE(grid ? grid->text(col, 1) : static_cast<QLineEdit *>(target)->text(), before);
        QVERIFY(!takesCompositions);
        if (window == QStringLiteral("overview")) {
            w->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
            // The sheet may be destroyed here, so what follows reads the database alone. A count
            // of 1 shows that the save updated P1 and did not add a row under another number.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(data().scalar(QStringLiteral(R"(SELECT count(*) FROM "工事概要")")).toInt(), 1);
            QCOMPARE(Gaiyo_Read(data(), QStringLiteral("P1")).value(QStringLiteral("工事名称")).toString(),
                     QStringLiteral("旧本社ビル"));
        }
        QVERIFY(env.boxes.isEmpty());
    }

    // The floor table's cells: 階高 and 床面積 take no composition, the
    // comment takes Japanese; Enter and Shift+Enter leave each.
    void floorCells_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("toCol");
        QTest::addColumn<int>("toRow");
        // Columns 2, 3 and 4 are height, area and comment; rows 1 to 4 are F, B1, 1 and 2. Enter
        // walks right and then down, so comment 4,2 leads to height 2,3; Shift+Enter reverses it,
        // so height 2,2 leads to comment 4,1.
        QTest::newRow("height: 100 typed with the input method on") << 2 << 2 << QStringList{"１", "１０", "１００", "=１００"}
                                                                    << false << "100" << 3 << 2;
        QTest::newRow("height, Shift+Enter") << 2 << 2 << QStringList{"=１００"} << true << "100" << 4 << 1;
        QTest::newRow("first height, Shift+Enter stays") << 2 << 1 << QStringList{"=１００"} << true << "100" << 2 << 1;
        QTest::newRow("area: full-width decimals") << 3 << 2 << QStringList{"=１２．５"} << false << "12.5" << 4 << 2;
        QTest::newRow("area, Shift+Enter") << 3 << 2 << QStringList{"=１２．５"} << true << "12.5" << 2 << 2;
        // 150 is the area seeded in the test body; the uncommitted １２ must leave it alone.
        QTest::newRow("area: a composition alone") << 3 << 2 << QStringList{"１２"} << false << "150" << 4 << 2;
        QTest::newRow("comment: a word") << 4 << 2 << QStringList{"し", "しけん", "試験", "=試験"} << false << "試験" << 2 << 3;
        QTest::newRow("comment, Shift+Enter") << 4 << 2 << QStringList{"し", "=試"} << true << "試" << 3 << 2;
    }
    void floorCells() {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QStringList, steps);
        QFETCH(bool, shift);
        QFETCH(QString, text);
        QFETCH(int, toCol);
        QFETCH(int, toRow);
        TestEnv env;
        env.connect();
        project();
        F_工事概要 o;
        Spread *s = nullptr;
        {
            // the floors F, B1, 1, 2, stored in the order of their codes F, B1, 1, 2
            F_階構成 first(&o);
            // Seeds the two rows the cases edit, starting at column 2. This first table is closed
            // off in its own scope, so the one under test is built after these values have been
            // saved.
            for (int r : {1, 2})
                first.Spread_KAIKOSEI->setRowTexts(r, 2, {QStringLiteral("3000"), QStringLiteral("150"), QStringLiteral("旧")});
            QVERIFY(first.Kai_Save());
        }
        F_階構成 f(&o);
        f.show();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        s = f.Spread_KAIKOSEI;
        s->setFocus();
        s->setActiveCell(col, row);
        compose(steps);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QTRY_VERIFY(!s->isEditing());   // where Enter does not move, the editor closes after the key
        QCOMPARE(s->activeCol(), toCol);
        QCOMPARE(s->activeRow(), toRow);
        QCOMPARE(s->text(col, row), text);
        QVERIFY(f.Kai_Save());
        const std::vector<KaiRow> rows = Kai_Read(data(), QStringLiteral("P1"));
        QVERIFY(int(rows.size()) >= row);
        // The stored rows come back in the order of the table, so row 2 is rows[1]. Column 3 then
        // picks stored[3 - 2], the area.
        const KaiRow &r = rows[size_t(row - 1)];
        const QString stored[] = {r.height, r.area, r.comment};
        QCOMPARE(stored[col - 2], text);
    }
};

// The class is declared in a source file, so its moc output has to be included after it for the
// meta-object code to be compiled in.
QTEST_MAIN(TstInputMethod)
#include "tst_inputmethod.moc"
