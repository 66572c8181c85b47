#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_排他処理.h"
#include "core/SheetEditMenu.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"
#include "quantities/F_RC部位階別データ.h"
#include "quantities/F_部位別.h"
#include "quantities/F_鉄骨部位階別データ.h"
#include "quantities/F_鉄骨階別.h"
#include "quantities/F_躯体数量.h"
#include "quantities/M_部位階別データ.h"
#include "quantities/M_数量集計.h"
#include "records/F_工事概要.h"
#include "records/RecordFixtures.h"
#include "core/RecordSheets.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <QCloseEvent>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

namespace {

void insert(const char *table, const QVariantMap &v) { Schema::insert(data(), u(table), v); }

// A project with floors F, B1, 1, 2 and its code lists; quantities that the
// windows must carry through untouched: codes that no longer resolve, sparse
// row numbers (one past the 1000 rows of a fresh sheet), a column no tab
// shows (単位), a material no tab shows.
void fixture() {
    insert("工事概要", {{u("工事ＮＯ"), u("P1")}, {u("データ区分"), u("0")}, {u("工事名称"), u("第一")}, {u("階数Ｕ"), 1},
                        {u("階数Ｏ"), 2}, {u("地下延床面積"), 100.0}, {u("地上延床面積"), 400.0}, {u("法廷延床面積"), 500.0},
                        {u("基礎延床面積"), 50.0}, {u("延容積"), 2000.0}, {u("工事場所"), u("東京")}});
    const std::pair<int, const char *> floors[] = {{1, "F"}, {10, "B1"}, {11, "1"}, {12, "2"}};
    for (const auto &[code, name] : floors)
        insert("物件用階", {{u("工事NO"), u("P1")}, {u("階コード"), code}, {u("階名称"), u(name)}, {u("階高"), 4000.0},
                            {u("延床面積"), code == 1 ? 50.0 : code == 10 ? 100.0 : 200.0}});
    insert("物件用ｺﾝｸﾘｰﾄ強度", {{u("工事NO"), u("P1")}, {u("コード"), u("C1")}, {u("名称"), u("Fc21")}});
    insert("物件用ｺﾝｸﾘｰﾄ強度", {{u("工事NO"), u("P1")}, {u("コード"), u("C2")}, {u("名称"), u("Fc24")}});
    insert("物件用型枠種別", {{u("工事NO"), u("P1")}, {u("コード"), u("K1")}, {u("名称"), u("普通")}});
    insert("物件用鉄筋材種", {{u("工事NO"), u("P1")}, {u("コード"), u("S1")}, {u("名称"), u("SD345")}});
    for (int code = 1; code <= 14; ++code)
        insert("物件用鉄骨部位", {{u("工事NO"), u("P1")}, {u("コード"), code}, {u("名称"), QStringLiteral("部位%1").arg(code)}});

    auto rc = [](int material, int no, int cls, int floor, int part, double qty, QVariantMap more = {}) {
        more.insert(u("工事ＮＯ"), u("P1"));
        more.insert(u("部材コード"), material);
        more.insert(u("NO"), no);
        more.insert(u("階区分コード"), cls);
        more.insert(u("階コード"), floor);
        more.insert(u("部位コード"), part);
        more.insert(u("数量"), qty);
        insert("RC階部位材料別", more);
    };
    rc(1, 1, 2, 10, 5, 300.25, {{u("コンクリート強度"), u("C2")}, {u("単位"), u("m3")}});
    rc(1, 5, 3, 11, 6, 120, {{u("コンクリート強度"), u("GONE")}});      // a strength no longer listed
    rc(1, 1001, 3, 999, 13, 7.125);                                    // floor and part unknown, past row 1000
    rc(2, 2, 3, 12, 7, 600, {{u("型枠種別"), u("K1")}});
    rc(3, 1, 3, 11, 6, 12, {{u("鉄筋タイプ"), u("A")}, {u("材種コード"), u("S9")}, {u("鉄筋径"), u("D19")}});
    rc(4, 3, 3, 11, 6, 50, {{u("ガス圧接１"), u("D19")}, {u("ガス圧接２"), u("D22")}});
    rc(7, 1, 3, 11, 6, 1);                                             // no tab shows material 7

    auto steel = [](int material, int no, int floor, int part, const QVariantMap &more) {
        QVariantMap v = more;
        v.insert(u("工事ＮＯ"), u("P1"));
        v.insert(u("部材コード"), material);
        v.insert(u("NO"), no);
        v.insert(u("階コード"), floor);
        v.insert(u("部位コード"), part);
        insert("鉄骨階別部位別", v);
    };
    steel(1, 1, 11, 14, {{u("節"), 2}, {u("名称"), u("柱")}, {u("規格１"), u("H-400")}, {u("数量"), 4.0}, {u("重量"), 12000.5}});
    steel(1, 4, 17, 3, {{u("節"), 1}, {u("数量"), 1.0}, {u("重量"), 10.0}});   // floor 7: no longer in the floor table
    steel(2, 2, 11, 99, {{u("数量"), 120.0}, {u("重量"), 85.5}});              // part not listed
    steel(4, 1, 12, 1, {{u("重量"), 33.3}});                                    // painting: no count
    // another project's rows stay as they are
    insert("RC階部位材料別", {{u("工事ＮＯ"), u("P2")}, {u("部材コード"), 1}, {u("NO"), 1}, {u("数量"), 9.0}});
}

// Every row of a table as text, in key order.
QStringList dump(const char *table) {
    QStringList out;
    Db::Rows r = data().query(QStringLiteral(R"(SELECT * FROM %1 ORDER BY "工事ＮＯ", "部材コード", "NO")").arg(Db::quoted(u(table))));
    while (r.next()) {
        QStringList row;
        for (int i = 0; i < r.fieldCount(); ++i) {
            const QVariant v = r.value(i);
            row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

void openProject() {
    AppState &g = G();
    g.Cur_KojiNO = u("P1");
    g.Cur_KojiMeisyo = u("第一");
    g.Open_State = 1;
    g.Edit_Mode = 1;
}

void activate(QWidget *w) {
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// The summary sheet of P1 as the family loads it for an opener returning by `openFrom`, shown and active.
F_躯体数量 *openSummary(int openFrom) {
    openProject();
    G().Open_From = std::uint8_t(openFrom);
    auto *k = static_cast<F_躯体数量 *>(RecordSheets::load(u("F_躯体数量")));
    if (k)
        activate(k);
    return k;
}

QAction *action(QWidget *w, const char *name) { return w->findChild<QAction *>(QString::fromUtf8(name)); }

// Types a text into the active cell of the sheet that has the focus and ends the editing with Enter.
void typeCell(Spread *s, const QString &text) {
    for (const QChar ch : text)   // the first key opens the cell's editor, which takes the rest
        QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}
}  // namespace

// The structure-quantity windows: the two entry windows, the summary
// sheet with its views, and 戻る storing the ratios.
class TstKutai : public QObject {
    Q_OBJECT

private slots:
    // Opening and leaving an entry window changes nothing the user did not edit.
    void loadSaveUnchanged_data() {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<bool>("steel");
        QTest::newRow("RC") << false << false;
        QTest::newRow("steel") << false << true;
        QTest::newRow("RC postgres") << true << false;
        QTest::newRow("steel postgres") << true << true;
    }
    void loadSaveUnchanged() {
        QFETCH(bool, postgres);
        QFETCH(bool, steel);
        if (postgres && TestEnv::pgServer().isEmpty())
            QSKIP("QRTYV_TEST_PG is not set");
        TestEnv env;
        env.connect(postgres);
        fixture();
        openProject();
        const char *table = steel ? "鉄骨階別部位別" : "RC階部位材料別";
        const QStringList before = dump(table);
        std::unique_ptr<QuantityEntryWindow> w;
        if (steel)
            w.reset(new F_鉄骨部位階別データ);
        else
            w.reset(new F_RC部位階別データ);
        QVERIFY(w->loadedOk());
        if (!steel) {
            // the sheet grew to the largest row number; unknown codes show empty cells
            QCOMPARE(w->sheet(0)->maxRows(), 1001);
            QCOMPARE(w->sheet(0)->text(1, 1), u("B1"));
            QCOMPARE(w->sheet(0)->text(3, 1), u("Fc24"));
            QCOMPARE(w->sheet(0)->text(3, 5), QString());
            QCOMPARE(w->sheet(0)->text(2, 1001), QString());
        } else {
            QCOMPARE(w->sheet(0)->text(3, 1), u("部位14"));   // part looked up past the 12th
            QCOMPARE(w->sheet(0)->text(1, 4), QString());
        }
        activate(w.get());
        QTest::keyClick(w.get(), Qt::Key_B, Qt::AltModifier);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(env.boxes.size(), 0);
        QCOMPARE(dump(table), before);
    }

    // A project of thousands of rows is read in blocks: every row lands on
    // its own sheet row, rows no sheet shows are kept, and 戻る changes nothing.
    void manyRowsInOrder() {
        TestEnv env;
        env.connect(false);
        fixture();
        openProject();
        {
            Transaction tx(data());
            for (int no = 3000; no >= 3; --no) {
                insert("RC階部位材料別", {{u("工事ＮＯ"), u("P1")}, {u("部材コード"), 2}, {u("NO"), no}, {u("階区分コード"), 3},
                                         {u("階コード"), 11}, {u("部位コード"), 6}, {u("数量"), no + 0.5}});
                if (no % 5 == 0)   // shown by no sheet, between the others
                    insert("RC階部位材料別", {{u("工事ＮＯ"), u("P1")}, {u("部材コード"), 7}, {u("NO"), no}, {u("数量"), 1.0}});
            }
            tx.commit();
        }
        const QStringList before = dump("RC階部位材料別");
        F_RC部位階別データ w;
        QVERIFY(w.loadedOk());
        Spread *s = w.sheet(1);
        QCOMPARE(s->dataRowCount(), 3000);
        QCOMPARE(s->text(4, 2), u("600"));
        for (const int no : {3, 1024, 1025, 1500, 2048, 2999, 3000}) {
            QCOMPARE(s->text(1, no), u("1"));
            QCOMPARE(s->text(4, no), QString::number(no) + u(".5"));
        }
        activate(&w);
        QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(env.boxes.size(), 0);
        QCOMPARE(dump("RC階部位材料別"), before);
    }

    // The RC window as a user drives it: a floor from the list, a quantity, 戻る.
    // 編集 › ｺﾋﾟｰ of whole rows puts the columns the user sees on the
    // clipboard, without the hidden stored-row marks; 貼り付け gives them
    // back to the same columns and leaves the target row's mark alone.
    void copyRowsVisibleColumns_data() {
        QTest::addColumn<bool>("steel");
        QTest::newRow("RC部位階別") << false;
        QTest::newRow("鉄骨部位階別") << true;
    }
    void copyRowsVisibleColumns() {
        QFETCH(bool, steel);
        TestEnv env;
        env.connect();
        fixture();
        openProject();
        std::unique_ptr<QuantityEntryWindow> w;
        if (steel)
            w.reset(new F_鉄骨部位階別データ);
        else
            w.reset(new F_RC部位階別データ);
        activate(w.get());
        Spread *s = w->sheet(0);
        const int last = s->maxCols();
        QVERIFY(s->isColumnHidden(last - 1));
        QVERIFY(!s->text(last, 1).isEmpty());   // row 1 was loaded from a stored row
        QStringList seen;
        for (int c = 1; c < last; ++c)
            if (!s->isColumnHidden(c - 1))
                seen << s->text(c, 1);
        auto blank = [&](int row) {
            for (int c = 1; c < last; ++c)
                if (!s->text(c, row).isEmpty())
                    return false;
            return true;
        };
        int to = 2;
        while (!blank(to))
            ++to;
        const QString mark = s->text(last, to);
        // the row header selects row 1; the menu bar's 編集 and its ｺﾋﾟｰ by the mouse
        QHeaderView *rows = s->verticalHeader();
        auto selectRow = [&](int row) {
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                              QPoint(rows->width() / 2, rows->sectionViewportPosition(row - 1) + rows->sectionSize(row - 1) / 2));
        };
        selectRow(1);
        auto *bar = w->findChild<QMenuBar *>();
        QMenu *edit = w->editMenu->menu();
        auto choose = [&](const char *name) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit->menuAction()).center());
            QTRY_VERIFY(edit->isVisible());
            QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(action(w.get(), name)).center());
        };
        choose("mnu_Edit_Copy");
        QCOMPARE(QGuiApplication::clipboard()->text(), seen.join(QLatin1Char('\t')) + u("\r\n"));
        selectRow(to);
        choose("mnu_Edit_Put");
        for (int c = 1, i = 0; c < last; ++c)
            if (!s->isColumnHidden(c - 1))
                QCOMPARE(s->text(c, to), seen.at(i++));
        QCOMPARE(s->text(last, to), mark);
    }

    void rcEntryByKeys() {
        TestEnv env;
        env.connect();
        fixture();
        openProject();
        G().Open_From = 4;
        F_RC部位階別データ w;
        activate(&w);
        Spread *s = w.sheet(0);
        QCOMPARE(QApplication::focusWidget(), s);
        // a new row 2: floor "2" from the list, part, then the quantity
        s->setActiveCell(1, 2);
        QTest::keyClick(s, Qt::Key_F2);
        auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
        QVERIFY(combo);
        QCOMPARE(combo->count(), 4);   // the project's floors
        combo->setCurrentIndex(combo->findText(u("2")));
        QTest::keyClick(combo, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(s->text(1, 2), u("2"));
        QCOMPARE(s->activeCol(), 2);                 // Enter ended the editing and moved on
        QTest::keyClick(s, Qt::Key_Return);          // ｺﾝｸﾘｰﾄ強度
        QTest::keyClick(s, Qt::Key_Return);          // 数量
        QCOMPARE(s->activeCol(), 4);
        typeCell(s, u("45.5"));
        QCOMPARE(s->activeCol(), 5);
        QTest::keyClick(s, Qt::Key_Return);          // from the last column to the next row
        QCOMPARE(s->activeCol(), 1);
        QCOMPARE(s->activeRow(), 3);
        QTest::keyClick(s, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(s->activeCol(), 5);
        QCOMPARE(s->activeRow(), 2);
        // the reinforcement tab takes the focus on cell (1, 1)
        w.tabs->setCurrentIndex(2);
        QCOMPARE(QApplication::focusWidget(), w.sheet(2));
        QCOMPARE(w.sheet(2)->activeRow(), 1);
        // Delete clears the active cell of that tab
        w.sheet(2)->setActiveCell(3, 1);
        QTest::keyClick(w.sheet(2), Qt::Key_Delete);
        QCOMPARE(w.sheet(2)->text(3, 1), QString());
        QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(G().Open_From, 0);
        Db::Rows r = data().query(u(R"(SELECT "階コード", "階区分コード", "部位コード", "数量", "コンクリート強度" FROM "RC階部位材料別" )"
                                    R"(WHERE "工事ＮＯ" = 'P1' AND "部材コード" = 1 AND "NO" = 2)"));
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toInt(), 12);
        QCOMPARE(r.value(1).toInt(), 3);
        QCOMPARE(r.value(2).toInt(), 0);
        QCOMPARE(r.value(3).toDouble(), 45.5);
        QVERIFY(r.value(4).isNull());
        // rows 3 and 4 lie in the stored numbering's gap: not written
        QCOMPARE(data().scalar(u(R"(SELECT count(*) FROM "RC階部位材料別" WHERE "工事ＮＯ" = 'P1' AND "部材コード" = 1)")).toInt(), 4);
        // the cleared type stores "0"; the rest of the row as it was
        r = data().query(u(R"(SELECT "鉄筋タイプ", "材種コード", "鉄筋径" FROM "RC階部位材料別" WHERE "工事ＮＯ" = 'P1' AND "部材コード" = 3)"));
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toString(), u("0"));
        QCOMPARE(r.value(1).toString(), u("S9"));
        QCOMPARE(r.value(2).toString(), u("D19"));
    }

    // A quantity typed without Enter, then the window left by the menu 戻る,
    // its key or the close box: what the cell showed is stored.
    void rcEntryOpenCellStored_data() {
        QTest::addColumn<QString>("exit");
        QTest::newRow("menu click") << "menu click";
        QTest::newRow("accelerator") << "accelerator";
        QTest::newRow("close box") << "close box";
    }
    void rcEntryOpenCellStored() {
        QFETCH(QString, exit);
        TestEnv env;
        env.connect();
        fixture();
        openProject();
        G().Open_From = 4;
        F_RC部位階別データ w;
        activate(&w);
        Spread *s = w.sheet(0);
        s->setFocus();
        s->setActiveCell(4, 1);
        for (const QChar ch : u("77.5"))   // the first key opens the cell's editor, which takes the rest
            QTest::keyClicks(QApplication::focusWidget(), QString(ch));
        QVERIFY(s->isEditing());
        if (exit == u("menu click")) {
            auto *bar = w.findChild<QMenuBar *>();
            QVERIFY(bar && !bar->actions().isEmpty());
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().first()).center());
        } else if (exit == u("accelerator")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
        } else {
            QCloseEvent close;   // what the window manager's close box delivers
            QSpontaneKeyEvent::setSpontaneous(&close);
            qApp->notify(&w, &close);
        }
        QCoreApplication::processEvents();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(env.boxes.isEmpty());
        QCOMPARE(data().scalar(u(R"(SELECT "数量" FROM "RC階部位材料別" WHERE "工事ＮＯ" = 'P1' AND "部材コード" = 1 ORDER BY "NO")"))
                     .toDouble(),
                 77.5);
    }

    // The steel window as a user drives it: section, weight and a new bolt row.
    void steelEntryByKeys() {
        TestEnv env;
        env.connect();
        fixture();
        openProject();
        G().Open_From = 4;
        F_鉄骨部位階別データ w;
        activate(&w);
        w.tabs->setCurrentIndex(1);   // bolts
        Spread *s = w.sheet(1);
        QCOMPARE(s->objectName(), u("Spread_A2"));
        s->setActiveCell(2, 4);
        typeCell(s, u("5"));
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(s, Qt::Key_Return);
        QCOMPARE(s->activeCol(), 8);
        typeCell(s, u("85.5"));
        QCOMPARE(s->activeCol(), 1);                 // from the last column to the next row
        QCOMPARE(s->activeRow(), 5);
        s->setActiveCell(7, 4);
        typeCell(s, u("120"));
        QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(G().Open_From, 4);   // the steel window leaves it alone
        Db::Rows r = data().query(u(R"(SELECT "節", "数量", "重量", "階コード", "部位コード" FROM "鉄骨階別部位別" )"
                                    R"(WHERE "工事ＮＯ" = 'P1' AND "部材コード" = 2 AND "NO" = 4)"));
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toInt(), 5);
        QCOMPARE(r.value(1).toDouble(), 120.0);
        QCOMPARE(r.value(2).toDouble(), 85.5);
        QCOMPARE(r.value(3).toInt(), 0);
        QCOMPARE(r.value(4).toInt(), 0);
        // the blank row 3 before it is written as a blank row; row 1, a gap of the stored numbering, is not
        QCOMPARE(data().scalar(u(R"(SELECT "重量" FROM "鉄骨階別部位別" WHERE "工事ＮＯ" = 'P1' AND "部材コード" = 2 AND "NO" = 3)")).toDouble(), 0.0);
        QCOMPARE(data().scalar(u(R"(SELECT count(*) FROM "鉄骨階別部位別" WHERE "工事ＮＯ" = 'P1' AND "部材コード" = 2)")).toInt(), 3);
    }

    // A save that fails half-way keeps the old rows and shows the error;
    // the question then keeps the window (its default) or leaves it unsaved.
    // The close box that a window manager shows all the same runs 戻る.
    void failedSave_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stays");
        QTest::newRow("戻る, keep editing") << false << int(MsgBox::Cancel) << true;
        QTest::newRow("戻る, leave without saving") << false << int(MsgBox::Ok) << false;
        QTest::newRow("close box, keep editing") << true << int(MsgBox::Cancel) << true;
        QTest::newRow("close box, leave without saving") << true << int(MsgBox::Ok) << false;
    }
    void failedSave() {
        QFETCH(bool, closeBox);
        QFETCH(int, answer);
        QFETCH(bool, stays);
        TestEnv env;
        env.connect();
        fixture();
        openProject();
        G().Open_From = 3;   // opened through a comparison
        const QStringList before = dump("RC階部位材料別");
        data().exec(u(R"(CREATE TRIGGER boom BEFORE INSERT ON "RC階部位材料別" WHEN NEW."部材コード" = 2 )"
                      R"(BEGIN SELECT RAISE(ABORT, 'disk full'); END)"));
        F_RC部位階別データ w;
        activate(&w);
        w.sheet(0)->setActiveCell(4, 1);
        typeCell(w.sheet(0), u("1"));
        env.answers = {MsgBox::Response{MsgBox::Ok, {}}, MsgBox::Response{answer, {}}};
        if (closeBox) {
            QCloseEvent close;   // what the window manager's close box delivers
            QSpontaneKeyEvent::setSpontaneous(&close);
            qApp->notify(&w, &close);
        } else
            QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
        QCOMPARE(env.boxes.size(), 2);
        QVERIFY(env.boxes[0].text.contains(u("disk full")));
        QCOMPARE(env.boxes[1].text, u("保存しないで終了しますか？"));
        QVERIFY(env.boxes[1].buttons == MsgBox::Buttons::OkCancel);
        QCOMPARE(int(env.boxes[1].defaultAnswer), int(MsgBox::Cancel));   // Enter keeps the edits
        QCOMPARE(w.isVisible(), stays);
        QCOMPARE(dump("RC階部位材料別"), before);
        if (stays) {
            QCOMPARE(w.sheet(0)->text(4, 1), u("1"));   // the edit is still there
            QCOMPARE(G().Open_From, std::uint8_t(3));
            // Esc does not leave
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(w.isVisible());
        } else {
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QCOMPARE(G().Open_From, std::uint8_t(0));   // the family returns to the main list
        }
    }

    // A big save shows the 処理中 window and keeps handling the window
    // system's events between its statements (a timer of the event loop
    // fires with part of the rows written), modal: a close that the window
    // manager asks of the entry window then neither closes it nor starts a
    // second save.
    void bigSaveAnswers() {
        TestEnv env;
        env.connect();
        fixture();
        const int rows = 12000;
        std::vector<QVariantList> many;
        const Schema::Table &t = Schema::table(u("RC階部位材料別"));
        for (int i = 0; i < rows; ++i) {
            QVariantMap v{{u("工事ＮＯ"), u("P1")}, {u("部材コード"), 2}, {u("NO"), 10 + i}, {u("階区分コード"), 3},
                          {u("階コード"), 11}, {u("部位コード"), 6}, {u("数量"), i * 0.25}};
            QVariantList row;
            for (const Schema::Column &c : t.columns)
                row << v.value(c.name, vNull());
            many.push_back(row);
        }
        Schema::insertRows(data(), u("RC階部位材料別"), many);
        openProject();
        const QStringList before = dump("RC階部位材料別");
        F_RC部位階別データ w;
        activate(&w);
        QWidget *progress = nullptr;
        bool modal = false, closed = true, midway = false;
        const int all = int(before.size()) - 1;   // P2's row stays apart
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (progress) {
                const int n = data().scalar(u(R"(SELECT count(*) FROM "RC階部位材料別" WHERE "工事ＮＯ" = 'P1')")).toInt();
                midway = midway || (n > 0 && n < all);
            }
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == u("DlgMsg") && top->isVisible() && !progress) {
                    progress = top;
                    modal = QApplication::activeModalWidget() == top;
                    closed = w.windowHandle()->close();   // as the window manager's close box asks
                }
        });
        watch.start();
        QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
        watch.stop();
        QVERIFY(progress);
        QVERIFY(modal);
        QVERIFY(midway);
        QVERIFY(!closed);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(env.boxes.size(), 0);
        QCOMPARE(dump("RC階部位材料別"), before);
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(top->objectName() != u("DlgMsg") || !top->isVisible());
    }

    void numberCheck() {
        EntryDef def;
        def.tabs = {{1, {{EntryColumn::Kind::Floor, u("階コード"), 0, {}}, {EntryColumn::Kind::Number, u("節"), 0, {}}}}};
        std::vector<std::vector<EntryRow>> rows(1);
        rows[0].push_back({{u("1"), u("3")}, -1, false});
        QCOMPARE(Entry_CheckNumbers(def, rows, {u("鋼材")}), QString());
        rows[0].push_back({{u("1"), u("3x")}, -1, false});
        QCOMPARE(Entry_CheckNumbers(def, rows, {u("鋼材")}), u("鋼材 2行 2列: 「3x」は数値ではありません。"));
    }

    // The summary: its class sheet, the drill-downs, the entry window's return and 戻る.
    void summarySheet() {
        TestEnv env;
        env.connect();
        fixture();
        F_躯体数量 *k = openSummary(4);
        QVERIFY(k);
        QCOMPARE(k->T_001->text(), u("P1"));
        QCOMPARE(k->Spread_A->text(2, 5).toDouble(), 300.25);           // basement concrete
        QCOMPARE(k->Spread_A->text(8, 5).toDouble(), 3.0025);           // C/S over 100 ㎡
        QCOMPARE(k->Spread_A2->maxRows(), 4);                            // F, B1, 1, 2
        QCOMPARE(k->Spread_A2->text(1, 2), u("B1"));
        QCOMPARE(k->Spread_C->maxRows(), 4 + 14);                         // every listed part
        // Enter on the total row stays there; Shift+Enter on row 1 too
        k->Spread_A->setActiveCell(3, 7);
        QTest::keyClick(k->Spread_A, Qt::Key_Return);
        QCOMPARE(k->Spread_A->activeRow(), 7);
        k->Spread_A->setActiveCell(3, 1);
        QTest::keyClick(k->Spread_A, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(k->Spread_A->activeRow(), 1);

        // double clicks: a caption row opens nothing, the total row the whole building
        QStringList opened;
        QString kubun;
        Modal::setHandler([&](QDialog &d) {
            opened << d.objectName();
            if (auto *b = dynamic_cast<F_部位別 *>(&d)) {
                kubun = b->Text_KAIKUBUN->text();
                b->Command1->click();
            } else if (auto *f = dynamic_cast<F_鉄骨階別 *>(&d)) {
                f->Command1->click();
            } else if (auto *rc = dynamic_cast<F_RC部位階別データ *>(&d)) {
                activate(rc);
                rc->sheet(0)->setText(4, 1, u("700"));
                QTest::keyClick(rc, Qt::Key_B, Qt::AltModifier);
            }
        });
        auto dbl = [](Spread *s, int col, int row) {
            const QRect cell = s->visualRect(s->model()->index(row - 1, col - 1));
            QTest::mouseDClick(s->viewport(), Qt::LeftButton, {}, cell.center());
        };
        dbl(k->Spread_A, 3, 2);
        QCOMPARE(opened, QStringList());
        dbl(k->Spread_A, 3, 7);
        QCOMPARE(opened, QStringList{u("F_部位別")});
        QCOMPARE(kubun, u("合計"));
        dbl(k->Spread_A2, 1, 3);
        QCOMPARE(kubun, u(" 1階"));
        QCOMPARE(G().Bui_KaiCode.toString(), u("11"));
        k->Command6->click();
        QCOMPARE(opened.last(), u("F_鉄骨階別"));

        // back from the RC window: every sheet recomputed, the family returns to the main list
        k->Command2->click();
        QCOMPARE(opened.last(), u("F_RC部位階別データ"));
        QCOMPARE(k->Spread_A->text(2, 5).toDouble(), 700.0);
        QCOMPARE(G().Open_From, 0);

        // 戻る stores the 20 ratios and nothing else
        action(k, "menu_back")->trigger();
        Modal::setHandler({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!RecordSheets::loaded(u("F_躯体数量")));
        Db::Rows r = data().query(u(R"(SELECT "地下コン床", "地下型枠コン", "全コン床", "工事場所" FROM "工事概要" WHERE "工事ＮＯ" = 'P1')"));
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toDouble(), 7.0);          // 700 / 100, three decimals
        QCOMPARE(r.value(1).toDouble(), 0.0);          // no formwork in the basement
        QCOMPARE(r.value(2).toDouble(), 1.654);        // (700 + 120 + 7.125) / 500 = 1.65425
        QCOMPARE(r.value(3).toString(), u("東京"));
    }

    // 戻る stores each of the 20 ratios as its cell of the class sheet shows
    // it: 44.6 / 40 = 1.115 lies just below the half in binary and shows
    // 1.11, which a second rounding stored as 1.12.
    void storedRatiosAsShown() {
        TestEnv env;
        env.connect();
        insert("工事概要", {{u("工事ＮＯ"), u("P1")}, {u("データ区分"), u("0")}, {u("工事名称"), u("第一")}, {u("階数Ｕ"), 1},
                            {u("階数Ｏ"), 1}, {u("地下延床面積"), 40.0}, {u("地上延床面積"), 3.0}, {u("法廷延床面積"), 43.0},
                            {u("基礎延床面積"), 8.0}, {u("延容積"), 100.0}});
        const std::pair<int, const char *> floors[] = {{1, "F"}, {10, "B1"}, {11, "1"}};
        for (const auto &[code, name] : floors)
            insert("物件用階", {{u("工事NO"), u("P1")}, {u("階コード"), code}, {u("階名称"), u(name)}, {u("階高"), 4000.0}});
        // per class: concrete, formwork, reinforcement (t) chosen so that ratios fall near a half
        struct Q {
            int cls, floor;
            double c, k, t;
        };
        const Q qs[] = {{1, 1, 0.1, 4.005, 0.0125}, {2, 10, 40, 44.6, 1.115}, {3, 11, 1.115, 2.675, 0.0045}};
        int no = 0;
        for (const Q &q : qs) {
            const std::pair<int, double> m[] = {{1, q.c}, {2, q.k}, {3, q.t}};
            for (const auto &[material, qty] : m)
                insert("RC階部位材料別", {{u("工事ＮＯ"), u("P1")}, {u("部材コード"), material}, {u("NO"), ++no},
                                          {u("階区分コード"), q.cls}, {u("階コード"), q.floor}, {u("部位コード"), 5}, {u("数量"), qty}});
        }
        F_躯体数量 *k = openSummary(0);
        QVERIFY(k);
        // the sheet's rows 4..7: foundation, basement, above ground, total; the columns of C/S, K/S, T/S, K/C, T/C
        const int rowOf[] = {7, 4, 5, 6}, colOf[] = {8, 9, 10, 14, 15};
        QStringList shown;
        for (int p = 0; p < 4; ++p)
            for (int c : colOf) {
                const QString t = k->Spread_A->model()->index(rowOf[p] - 1, c - 1).data().toString();
                shown << (t.isEmpty() ? u("0") : QString::number(t.toDouble()));
            }
        QCOMPARE(shown.at(13), u("1.11"));   // basement K/C
        action(k, "menu_back")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!RecordSheets::loaded(u("F_躯体数量")));
        QStringList stored;
        QStringList cols;
        for (const QString &c : structureRatioColumns())
            cols << Db::quoted(c);
        Db::Rows r = data().query(QStringLiteral(R"(SELECT %1 FROM "工事概要" WHERE "工事ＮＯ" = 'P1')").arg(cols.join(u(", "))));
        QVERIFY(r.next());
        for (int i = 0; i < 20; ++i)
            stored << QString::number(r.value(i).toDouble());
        QCOMPARE(stored, shown);
    }

    // The summary's ratios cannot be stored on 戻る (a full disk): the error
    // and the question to leave without saving, Enter keeping the sheet;
    // Cancel stays, OK leaves with the overview row as it was.
    void summaryFailedSaveCanBeLeft() {
        TestEnv env;
        env.connect();
        fixture();
        F_躯体数量 *k = openSummary(0);
        QVERIFY(k);
        data().exec(u(R"(CREATE TRIGGER full_disk BEFORE UPDATE ON "工事概要" BEGIN SELECT RAISE(ABORT, 'disk full'); END)"));
        const QStringList before = dump("工事概要");
        env.answers = {MsgBox::Response{MsgBox::Ok, {}}, MsgBox::Response{MsgBox::Cancel, {}}};
        action(k, "menu_back")->trigger();
        QCOMPARE(env.boxes.size(), 2);
        QVERIFY(env.boxes[0].text.contains(u("disk full")));
        QCOMPARE(env.boxes[1].text, u("保存しないで終了しますか？"));
        QCOMPARE(int(env.boxes[1].defaultAnswer), int(MsgBox::Cancel));
        QCOMPARE(RecordSheets::loaded(u("F_躯体数量")), k);
        env.answers = {MsgBox::Response{MsgBox::Ok, {}}, MsgBox::Response{MsgBox::Ok, {}}};
        action(k, "menu_back")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!RecordSheets::loaded(u("F_躯体数量")));
        QCOMPARE(dump("工事概要"), before);
    }

    // The overview changes the legal floor area while the summary is open:
    // back on the summary its ratios are the new area's, shown and stored.
    void areaChangedMeanwhile() {
        TestEnv env;
        env.connect();
        fixture();
        F_躯体数量 *k = openSummary(0);
        QVERIFY(k);
        QCOMPARE(k->Spread_A->text(8, 7).toDouble(), 427.375 / 500);   // the whole building's C/S
        QString seen;
        Modal::setHandler([&](QDialog &d) {
            if (auto *ov = dynamic_cast<F_工事概要 *>(&d))
                RecordFixtures::typeFloorAreaAndMove(ov, u("1000"), ov->Command4);
            if (auto *s = dynamic_cast<F_躯体数量 *>(&d)) {
                seen = s->Spread_A->model()->index(6, 7).data().toString();
                action(s, "menu_back")->trigger();
            }
        });
        k->Command1->click();
        Modal::setHandler({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(env.boxes.isEmpty(), qPrintable(env.lastText()));
        QCOMPARE(seen, u("0.427"));
        QCOMPARE(data().scalar(u(R"(SELECT "全コン床" FROM "工事概要" WHERE "工事ＮＯ" = 'P1')")).toDouble(), 0.427);
    }

    // The main window's 躯体数量 button opens the sheet under the project lock; 戻る releases it.
    void openFromMainList() {
        TestEnv env;
        env.connect();
        env.addUser(u("A"), u("pw"));
        QVERIFY(takeLoginLock(u("A")));
        fixture();
        F_物件一覧 w(u("A"));
        w.show();
        w.Data_Display();
        QPushButton *b = w.button(u("Command9"));
        QVERIFY(b && b->isEnabled());
        bool locked = false;
        Modal::setHandler([&](QDialog &d) {
            QCOMPARE(d.objectName(), u("F_躯体数量"));
            locked = lockCount(QStringLiteral(R"("工事NO" = 'P1' AND "参照ファイル名" = '躯体数量')")) == 1;
            action(&d, "menu_back")->trigger();
        });
        w.Spread_A->setActiveCell(2, 1);
        b->click();
        Modal::setHandler({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(locked);
        QCOMPARE(lockCount(QStringLiteral(R"("工事NO" = 'P1')")), 0);
        // 300.25 / 100 as its cell shows it (the binary 3.0025 lies below the half)
        QCOMPARE(data().scalar(u(R"(SELECT "地下コン床" FROM "工事概要" WHERE "工事ＮＯ" = 'P1')")).toDouble(), 3.002);
    }

    // A new project: zeros until its overview row exists, then computed.
    void newProject() {
        TestEnv env;
        env.connect();
        AppState &g = G();
        g.Open_State = 2;
        g.New_KojiNO = u("N1");
        g.New_KojiMeisyo = u("新");
        g.Edit_Mode = 1;
        {
            RecordSheet *sheet = RecordSheets::load(u("F_躯体数量"));
            QVERIFY(sheet);
            auto *k = static_cast<F_躯体数量 *>(sheet);
            QCOMPARE(k->T_001->text(), u("N1"));
            QCOMPARE(k->Spread_A->text(2, 7), u("0"));
            QCOMPARE(k->Spread_A->text(8, 4), u("0"));
            RecordSheets::unloadAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        insert("工事概要", {{u("工事ＮＯ"), u("N1")}, {u("データ区分"), u("0")}, {u("法廷延床面積"), 10.0}});
        insert("RC階部位材料別", {{u("工事ＮＯ"), u("N1")}, {u("部材コード"), 1}, {u("NO"), 1}, {u("階区分コード"), 3}, {u("数量"), 5.0}});
        RecordSheet *sheet = RecordSheets::load(u("F_躯体数量"));
        auto *k = static_cast<F_躯体数量 *>(sheet);
        QCOMPARE(k->Spread_A->text(2, 7).toDouble(), 5.0);
        QCOMPARE(k->Spread_A->text(8, 7).toDouble(), 0.5);
        RecordSheets::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A figure that rounds to zero shows as zero, without a sign: 雑 holding
    // a small negative correction of concrete.
    void zeroShownWithoutSign() {
        TestEnv env;
        env.connect();
        fixture();
        insert("RC階部位材料別", {{u("工事ＮＯ"), u("P1")}, {u("部材コード"), 1}, {u("NO"), 7}, {u("階区分コード"), 3},
                                  {u("階コード"), 11}, {u("部位コード"), 12}, {u("数量"), -0.0004}});
        F_躯体数量 *k = openSummary(4);
        QVERIFY(k);
        QStringList shown;
        Modal::setHandler([&](QDialog &d) {
            auto *b = dynamic_cast<F_部位別 *>(&d);
            QVERIFY(b);
            Spread *s = b->Spread_A3;
            QCOMPARE(s->text(1, 15), u("雑"));
            for (int col : {2, 8, 11})   // C, C/S, C/V
                shown << s->model()->index(14, col - 1).data(Qt::DisplayRole).toString();
            b->Command1->click();
        });
        const QRect total = k->Spread_A->visualRect(k->Spread_A->model()->index(6, 2));
        QTest::mouseDClick(k->Spread_A->viewport(), Qt::LeftButton, {}, total.center());
        QCOMPARE(shown, (QStringList{u("0.00"), u("0.000"), u("0.000")}));
        Modal::setHandler({});
        RecordSheets::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every window of these fits a 1366×768 screen.
    void windowsFit() {
        TestEnv env;
        env.connect();
        fixture();
        openProject();
        F_RC部位階別データ rc;
        F_鉄骨部位階別データ steel;
        F_鉄骨階別 byFloor(u("P1"));
        G().Bui_Mode = 1;
        G().Bui_Row = 7;
        F_部位別 byPart(u("P1"));
        RecordSheet *sheet = RecordSheets::load(u("F_躯体数量"));
        for (QWidget *w : std::initializer_list<QWidget *>{&rc, &steel, &byFloor, &byPart, sheet}) {
            w->show();
            const QSize s = w->frameGeometry().size();
            QVERIFY2(s.width() <= 1366 && s.height() <= 740,
                     qPrintable(QStringLiteral("%1: %2x%3").arg(w->objectName()).arg(s.width()).arg(s.height())));
        }
        RecordSheets::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Names are found by the stored value's text, the first of a code
    // winning, in short lists and long ones alike: a stored 1 is not "01",
    // a floor's text is trimmed, a code list's is not.
    void namesByStoredText_data() {
        QTest::addColumn<int>("listLength");
        QTest::newRow("short lists") << 4;
        QTest::newRow("long lists") << 40;
    }
    void namesByStoredText() {
        QFETCH(int, listLength);
        TestEnv env;
        env.connect();
        EntryLists lists;
        for (int i = 0; i < listLength; ++i) {
            lists.floors.push_back({QStringLiteral("9%1").arg(i), QStringLiteral("F9%1").arg(i)});
            lists.codeLists.resize(1);
            lists.codeLists[0].push_back({QStringLiteral("X%1").arg(i), QStringLiteral("名%1").arg(i)});
        }
        lists.floors.push_back({u("01"), u("ゼロ一")});
        lists.floors.push_back({u("2"), u("二階")});
        lists.floors.push_back({u("2"), u("後の二階")});
        lists.floors.push_back({u("3 "), u("三階")});
        lists.parts = lists.floors;
        lists.codeLists[0].push_back({u("K"), u("普通")});
        lists.codeLists[0].push_back({u("K"), u("後の普通")});
        EntryDef def;
        def.table = u("RC階部位材料別");
        using Kind = EntryColumn::Kind;
        def.tabs.push_back({1, {{Kind::Floor, u("階コード"), 0, {}}, {Kind::Part, u("部位コード"), 0, {}},
                                {Kind::Code, u("コンクリート強度"), 0, {}}}});
        auto row = [](int no, int floor, int part, const char *code) {
            insert("RC階部位材料別", {{u("工事ＮＯ"), u("P1")}, {u("部材コード"), 1}, {u("NO"), no}, {u("階コード"), floor},
                                       {u("部位コード"), part}, {u("コンクリート強度"), u(code)}});
        };
        row(1, 1, 1, "K");
        row(2, 2, 2, " K");
        row(3, 3, 3, "X1");
        row(4, 91, 91, "K ");
        const EntryData d = Entry_Load(data(), def, lists, u("P1"));
        const std::vector<EntryRow> &rows = d.tabs[0];
        QCOMPARE(int(rows.size()), 4);
        QCOMPARE(rows[0].texts, (QStringList{QString(), QString(), u("普通")}));         // 1 is not "01"
        QCOMPARE(rows[1].texts, (QStringList{u("二階"), u("二階"), QString()}));         // the first "2"; " K" is no code
        QCOMPARE(rows[2].texts, (QStringList{QString(), QString(), u("名1")}));          // "3 " is not 3
        QCOMPARE(rows[3].texts, (QStringList{u("F91"), u("F91"), QString()}));
    }
};

QTEST_MAIN(TstKutai)
#include "tst_kutai.moc"
