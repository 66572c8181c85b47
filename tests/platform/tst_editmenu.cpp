/*
 * Runs scripted steps against a spreadsheet grid and its edit menu, then compares cell texts, row
 * count and copy state with expected values. In the table-driven part, makeSheet builds a fresh
 * window for a named variant, run turns one script step into a click, a key press or a menu
 * trigger, and commands reads the outcome back from the grid and the menu. Further tests build
 * their own grids for menu contents, popup rules, focus and clipboard text. The system clipboard
 * is shared by the whole process, so state can leak from one case to the next unless it is
 * cleared.
 */
#include "TestSupport.h"
#include "core/SheetEditMenu.h"
#include "platform/Spread.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

// The sheet edit menu driven the way a user drives it: header and cell
// clicks on a small grid whose cells read "row-col", then the menu items.
class TstEditMenu : public QObject {
    Q_OBJECT

    struct Sheet {
        // Owns the window. The grid becomes its central widget and is destroyed with it, so the
        // raw pointers below must not be deleted or used after win is gone.
        std::unique_ptr<QMainWindow> win;
        Spread *s = nullptr;
        SheetEditMenu *menu = nullptr;
    };

    // Rows and columns count from 1 and filled must not exceed rows. Rows past filled stay blank,
    // which some cases rely on. A variant that matches no branch, such as "ref", leaves the menu
    // definition at its defaults plus the reference items.
    static Sheet makeSheet(int rows, int filled, const QString &variant) {
        Sheet sh;
        sh.win = std::make_unique<QMainWindow>();
        sh.s = new Spread;
        sh.s->setObjectName(QStringLiteral("Spread_A"));
        std::vector<Spread::ColumnDef> cols(4);
        for (int c = 0; c < 4; ++c)
            cols[size_t(c)].caption = QString::number(c + 1);
        // Sets the row count, so it comes before the loop that writes into those rows.
        sh.s->setSheetLayout(cols, rows);
        for (int r = 1; r <= filled; ++r)
            sh.s->setRowTexts(r, 1, {cell(r, 1), cell(r, 2), cell(r, 3), cell(r, 4)});
        sh.win->setCentralWidget(sh.s);
        sh.win->resize(600, 500);

        EditMenuDef menuDef;
        menuDef.items = EditMenuDef::referenceItems();
        if (variant == QLatin1String("master")) {
            // A cell block is then enough to delete the rows it touches; the default needs whole
            // rows to be selected.
            menuDef.deleteRowsAnySelection = true;
            menuDef.insertCopiedIsBlankNoGrow = true;
        } else if (variant == QLatin1String("cutdelete")) {
            menuDef.cutMode = EditMenuDef::CutMode::CopyThenDeleteOrClear;
        } else if (variant == QLatin1String("cutclear")) {
            menuDef.cutMode = EditMenuDef::CutMode::CopyThenClearUnlessRows;
        } else if (variant == QLatin1String("mayclear")) {
            // Column 2 alone may be cleared. Clearing whole row 3 should therefore empty "3-2" and
            // leave "3-1" and "3-3".
            menuDef.mayClear = [](Spread *, int col, int) { return col == 2; };
        } else if (variant == QLatin1String("refuse")) {
            // Returning true lets the deletion go on. The argument is the first row of the range:
            // rows 3-4 give 3 and are refused, row 5 passes.
            menuDef.beforeDeleteRows = [](Spread *, int first, int) { return first > 4; };
        } else if (variant == QLatin1String("locked")) {
            sh.s->setColumnLocked(1, true);
        }
        // The menu keeps its own copy of the definition, so the variant must be fully applied
        // before this point.
        sh.menu = new SheetEditMenu(sh.win.get(), sh.win->menuBar(), menuDef);
        sh.menu->attach(sh.s);
        sh.win->show();
        // Clicks are aimed at cell rectangles, which need a window that is laid out and on screen.
        // QVERIFY cannot be used here: on failure it returns without a value, and this function
        // has to return a Sheet.
        if (!QTest::qWaitForWindowExposed(sh.win.get()))
            qFatal("the sheet's window was never shown");
        return sh;
    }
    // Row first, while the Spread calls take the column first: the cell at column 1, row 3 reads
    // "3-1", and an expectation for it is written "1,3=3-1".
    static QString cell(int r, int c) { return QStringLiteral("%1-%2").arg(r).arg(c); }

    // Takes column and row counted from 1; the model counts from 0, hence the subtraction.
    static void clickCell(Spread *s, int col, int row, Qt::KeyboardModifiers mods = {}) {
        const QModelIndex i = s->model()->index(row - 1, col - 1);
        // A row below the visible part has a rectangle outside the viewport, and the click would
        // miss it, so the scroll has to come before visualRect is read.
        s->scrollTo(i);
        QTest::mouseClick(s->viewport(), Qt::LeftButton, mods, s->visualRect(i).center());
    }
    // Does not scroll, so the section must already be in view. The "rows" step scrolls for its
    // first row only; its last row has to be near enough to be visible too.
    static void clickHeader(QHeaderView *h, int section, Qt::KeyboardModifiers mods = {}) {
        // Aims at the middle of the section, away from its edges, where a press could start a
        // resize. If sections were 100 pixels wide and unscrolled, section 3 would start at 200
        // and be clicked at 250.
        const int pos = h->sectionViewportPosition(section - 1) + h->sectionSize(section - 1) / 2;
        const QPoint p = h->orientation() == Qt::Vertical ? QPoint(h->width() / 2, pos) : QPoint(pos, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, p);
    }
    // Item views parent their cell editors to the viewport, so the search starts there. The result
    // is null while no editor is open.
    static QLineEdit *editor(Spread *s) { return s->viewport()->findChild<QLineEdit *>(); }

    // One step of a script: "cell c r", "shift c r" (click, shift-click),
    // "rows a b" (row headers), "colhdr c", "all" (the corner), "key" (Delete
    // on the grid), "edit" (the active cell), "editkey Home|Delete" (in the
    // editor), "commit" (Return in the editor), or a menu item's objectName.
    static void run(Sheet &sh, const QString &step) {
        // Words are read with at(), so a step must carry all its arguments: "rows" needs two
        // numbers even for a single row, as in "rows 10 10".
        const QStringList w = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Spread *s = sh.s;
        const QString &op = w.at(0);
        if (op == QLatin1String("cell")) {
            clickCell(s, w.at(1).toInt(), w.at(2).toInt());
        } else if (op == QLatin1String("shift")) {
            clickCell(s, w.at(1).toInt(), w.at(2).toInt(), Qt::ShiftModifier);
        } else if (op == QLatin1String("rows")) {
            s->scrollTo(s->model()->index(w.at(1).toInt() - 1, 0));
            clickHeader(s->verticalHeader(), w.at(1).toInt());
            // Equal numbers mean one row, and the plain click above has already selected it.
            if (w.at(2) != w.at(1))
                clickHeader(s->verticalHeader(), w.at(2).toInt(), Qt::ShiftModifier);
        } else if (op == QLatin1String("colhdr")) {
            clickHeader(s->horizontalHeader(), w.at(1).toInt());
        } else if (op == QLatin1String("all")) {
            // The table view's corner button has a private class, so it is looked up by its base
            // type.
            QAbstractButton *corner = s->findChild<QAbstractButton *>();
            QVERIFY(corner);
            QTest::mouseClick(corner, Qt::LeftButton);
        } else if (op == QLatin1String("key")) {       // Delete on the grid itself
            // The key goes to the grid even while an editor is open. That is how a case can check
            // that the grid then leaves the selected block alone.
            QTest::keyClick(s, Qt::Key_Delete);
        } else if (op == QLatin1String("edit")) {
            s->edit(s->currentIndex());
            // Stops the step here if the cell refused to open, since the editor steps that follow
            // need a line edit to send keys to.
            QVERIFY(editor(s));
        } else if (op == QLatin1String("editkey")) {
            QTest::keyClick(editor(s), w.at(1) == QLatin1String("Home") ? Qt::Key_Home : Qt::Key_Delete);
        } else if (op == QLatin1String("commit")) {
            QTest::keyClick(editor(s), Qt::Key_Return);
            QCoreApplication::processEvents();   // the view commits the editor queued
        } else {
            // Whatever is not a keyword is taken as a menu item's objectName, so a misspelt
            // keyword ends up here and fails with its own text as the message.
            QAction *a = sh.win->findChild<QAction *>(op);
            QVERIFY2(a, qPrintable(op));
            a->trigger();
        }
    }

private slots:
    void commands_data() {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("filled");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expect");   // "col,row=text", "rows=n", "copied=n", "whole=0|1"

        const QString ref = QStringLiteral("ref");
        // One selected row is enough as the target for two copied rows. They overwrite rows 10 and
        // 11 and do not push anything down, so row 12 still reads "12-1".
        QTest::newRow("rows 3-4 copied, pasted at row 10")
            << ref << 20 << 20 << "rows 3 4; mnu_Edit_Copy; rows 10 10; mnu_Edit_Put"
            << QStringList{"whole=1", "copied=2", "1,10=3-1", "4,10=3-4", "1,11=4-1", "4,11=4-4", "1,12=12-1",
                           "1,9=9-1", "1,3=3-1", "rows=20"};
        // Two copied rows do not match three selected ones, so nothing is written. The copy state
        // still describes the earlier copy.
        QTest::newRow("2x2 cells refused on three selected rows")
            << ref << 20 << 20 << "cell 1 1; shift 2 2; mnu_Edit_Copy; rows 5 7; mnu_Edit_Put"
            << QStringList{"whole=0", "copied=2", "1,5=5-1", "2,6=6-2", "1,7=7-1"};
        QTest::newRow("2x2 cells refused on a three-row cell block")
            << ref << 20 << 20 << "cell 1 1; shift 2 2; mnu_Edit_Copy; cell 3 5; shift 3 7; mnu_Edit_Put"
            << QStringList{"3,5=5-3", "4,5=5-4", "3,6=6-3"};
        QTest::newRow("2x2 cells pasted at one clicked cell")
            << ref << 20 << 20 << "cell 1 1; shift 2 2; mnu_Edit_Copy; cell 3 10; mnu_Edit_Put"
            << QStringList{"3,10=1-1", "4,10=1-2", "3,11=2-1", "4,11=2-2", "3,12=12-3", "2,10=10-2"};
        // The block would cover columns 4-5 and rows 20-21. Only its top left cell lies on the
        // grid, so "1-1" lands there and no row is added.
        QTest::newRow("2x2 cells pasted at the last row are clipped")
            << ref << 20 << 20 << "cell 1 1; shift 2 2; mnu_Edit_Copy; cell 4 20; mnu_Edit_Put"
            << QStringList{"4,20=1-1", "3,20=20-3", "rows=20"};
        // Copied cells supply just their row count: two blank rows go in at row 5, old row 5 moves
        // to 7 and old row 20 to 22.
        QTest::newRow("insert copied after cells: blank rows, nothing pasted")
            << ref << 20 << 20 << "cell 1 1; shift 2 2; mnu_Edit_Copy; rows 5 5; mnu_edit_G_In_Cp"
            << QStringList{"rows=22", "1,5=", "2,6=", "1,7=5-1", "4,22=20-4"};
        QTest::newRow("insert copied after cells at a clicked cell")
            << ref << 20 << 20 << "cell 1 1; shift 2 2; mnu_Edit_Copy; cell 2 5; mnu_edit_G_In_Cp"
            << QStringList{"rows=22", "1,5=", "1,6=", "2,6=", "1,7=5-1"};
        // Copied whole rows are inserted with their contents, so old row 10 moves to 12 and the
        // grid grows from 20 to 22 rows.
        QTest::newRow("insert copied rows")
            << ref << 20 << 20 << "rows 3 4; mnu_Edit_Copy; rows 10 10; mnu_edit_G_In_Cp"
            << QStringList{"rows=22", "1,10=3-1", "4,11=4-4", "1,12=10-1", "1,22=20-1", "1,9=9-1"};
        QTest::newRow("insert copied before any copy inserts nothing")
            << ref << 20 << 20 << "rows 5 5; mnu_edit_G_In_Cp" << QStringList{"rows=20", "1,5=5-1"};
        QTest::newRow("delete rows with a cell block does nothing")
            << ref << 20 << 20 << "cell 1 5; shift 4 7; mnu_Edit_Delete" << QStringList{"rows=20", "1,5=5-1", "4,7=7-4"};
        // Later rows move up by three, so old row 8 is now row 5 and old row 20 is row 17. Rows
        // 18-20 are refilled as blanks and the count stays 20.
        QTest::newRow("delete rows 5-7")
            << ref << 20 << 20 << "rows 5 7; mnu_Edit_Delete"
            << QStringList{"rows=20", "1,4=4-1", "1,5=8-1", "4,17=20-4", "1,18=", "4,20="};
        QTest::newRow("delete everything")
            << ref << 20 << 20 << "all; mnu_Edit_Delete" << QStringList{"rows=20", "1,1=", "4,20="};
        QTest::newRow("insert blank on a full 1000-row grid")
            << ref << 1000 << 1000 << "rows 5 6; mnu_edit_G_In"
            << QStringList{"rows=1002", "1,4=4-1", "1,5=", "4,6=", "1,7=5-1", "4,1002=1000-4"};
        // The active cell, column 2 row 4, holds "4-2". Home and Delete in the editor remove the
        // "4" and leave "-2"; the other three cells of the block must survive the key sent to the
        // grid.
        QTest::newRow("Delete key while editing deletes characters only")
            << ref << 20 << 20 << "cell 1 3; shift 2 4; edit; key; editkey Home; editkey Delete; commit"
            << QStringList{"2,4=-2", "1,3=3-1", "2,3=3-2", "1,4=4-1"};
        QTest::newRow("Delete key outside editing clears the block")
            << ref << 20 << 20 << "cell 1 3; shift 2 4; key" << QStringList{"1,3=", "2,4=", "3,3=3-3", "1,5=5-1"};
        QTest::newRow("clear whole rows")
            << ref << 20 << 20 << "rows 2 2; mnu_Edit_Clear" << QStringList{"1,2=", "4,2=", "1,3=3-1", "rows=20"};
        QTest::newRow("clear a whole column")
            << ref << 20 << 20 << "colhdr 3; mnu_Edit_Clear" << QStringList{"3,1=", "3,20=", "2,20=20-2"};
        // The column spans 20 rows, yet the copy state is expected to say one row and not whole
        // rows.
        QTest::newRow("copy of a whole column counts one row")
            << ref << 20 << 20 << "colhdr 2; mnu_Edit_Copy" << QStringList{"whole=0", "copied=1"};
        // Only five rows have text, but the blank ones count as copied as well.
        QTest::newRow("copy of everything")
            << ref << 20 << 5 << "all; mnu_Edit_Copy" << QStringList{"whole=1", "copied=20"};
        // The cut leaves the state of the earlier row copy in place, so whole stays 1, and the
        // clicked cell keeps "10-3". Without that row copy, as in the next case, the cut text
        // lands on the clicked cell.
        QTest::newRow("cut keeps the copy state and pastes elsewhere")
            << ref << 20 << 20 << "rows 3 3; mnu_Edit_Copy; cell 1 2; shift 2 2; mnu_Edit_Cut; cell 3 10; mnu_Edit_Put"
            << QStringList{"whole=1", "copied=1", "1,2=", "2,2=", "3,2=2-3", "3,10=10-3"};
        QTest::newRow("cut cells then paste at a cell")
            << ref << 20 << 20 << "cell 1 2; shift 2 2; mnu_Edit_Cut; cell 3 10; mnu_Edit_Put"
            << QStringList{"1,2=", "2,2=", "3,10=2-1", "4,10=2-2"};
        QTest::newRow("paste and cut leave locked cells alone")
            << QStringLiteral("locked") << 20 << 20 << "rows 3 3; mnu_Edit_Copy; rows 10 10; mnu_Edit_Put; rows 4 4; mnu_Edit_Cut"
            << QStringList{"1,10=10-1", "2,10=3-2", "1,4=4-1", "2,4="};

        // variants declared by the windows
        QTest::newRow("master: delete rows of a cell block")
            << QStringLiteral("master") << 20 << 20 << "cell 2 5; shift 2 7; mnu_Edit_Delete"
            << QStringList{"rows=20", "1,5=8-1", "1,17=20-1", "1,18="};
        // Ten blank rows at the bottom absorb the two inserted ones: old row 20 moves to 22 and
        // the count stays 30.
        QTest::newRow("master: insert keeps the row count")
            << QStringLiteral("master") << 30 << 20 << "cell 2 5; shift 2 6; mnu_edit_G_In_Cp"
            << QStringList{"rows=30", "1,5=", "2,6=", "1,7=5-1", "1,22=20-1"};
        // With no blank row at the bottom to give up, the grid grows to 22 so that old row 20 is
        // kept.
        QTest::newRow("master: insert on a full grid loses no row")
            << QStringLiteral("master") << 20 << 20 << "cell 2 5; shift 2 6; mnu_edit_G_In_Cp"
            << QStringList{"rows=22", "1,7=5-1", "1,22=20-1"};
        // The cut moves old row 5 to row 3 and old row 14 to row 12. The paste then overwrites
        // rows 10 and 11, which held old rows 12 and 13.
        QTest::newRow("cut as copy then delete: rows")
            << QStringLiteral("cutdelete") << 20 << 20 << "rows 3 4; mnu_Edit_Cut; rows 10 10; mnu_Edit_Put"
            << QStringList{"rows=20", "1,3=5-1", "1,10=3-1", "4,11=4-4", "1,12=14-1"};
        QTest::newRow("cut as copy then delete: cells are cleared")
            << QStringLiteral("cutdelete") << 20 << 20 << "cell 1 3; mnu_Edit_Cut" << QStringList{"1,3=", "2,3=3-2", "1,4=4-1"};
        // whole=1 shows that the copy was made although the rows keep their text.
        QTest::newRow("cut as copy then clear unless rows: rows stay")
            << QStringLiteral("cutclear") << 20 << 20 << "rows 3 4; mnu_Edit_Cut" << QStringList{"1,3=3-1", "4,4=4-4", "whole=1"};
        QTest::newRow("cut as copy then clear unless rows: cells")
            << QStringLiteral("cutclear") << 20 << 20 << "cell 1 3; shift 2 3; mnu_Edit_Cut" << QStringList{"1,3=", "2,3=", "3,3=3-3"};
        // The same rule is checked for the menu item on a whole row and for the Delete key on a
        // single cell.
        QTest::newRow("clear restricted to a column")
            << QStringLiteral("mayclear") << 20 << 20 << "rows 3 3; mnu_Edit_Clear; cell 1 5; key"
            << QStringList{"1,3=3-1", "2,3=", "3,3=3-3", "1,5=5-1"};
        QTest::newRow("row deletion refused")
            << QStringLiteral("refuse") << 20 << 20 << "rows 3 4; mnu_Edit_Delete" << QStringList{"1,3=3-1", "1,5=5-1"};
        QTest::newRow("row deletion let go")
            << QStringLiteral("refuse") << 20 << 20 << "rows 5 5; mnu_Edit_Delete" << QStringList{"1,5=6-1", "rows=20"};
    }

    void commands() {
        QFETCH(QString, variant);
        QFETCH(int, rows);
        QFETCH(int, filled);
        QFETCH(QString, script);
        QFETCH(QStringList, expect);
        // Text left by an earlier case would otherwise be there for this one to paste.
        QGuiApplication::clipboard()->clear();
        Sheet sh = makeSheet(rows, filled, variant);
        for (const QString &step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            run(sh, step.trimmed());
            // A failed QVERIFY inside run returns from run only, so the script has to be stopped
            // here before later steps act on a wrong state.
            if (QTest::currentTestFailed())
                return;
        }
        for (const QString &e : expect) {
            // Splits at the first equals sign. "1,5=" gives an empty wanted text, which means the
            // cell must be blank.
            const qsizetype eq = e.indexOf(QLatin1Char('='));
            const QString key = e.left(eq), want = e.mid(eq + 1);
            QString got;
            // The three named keys are tested first; whatever else comes is read as "col,row".
            if (key == QLatin1String("rows"))
                got = QString::number(sh.s->maxRows());
            else if (key == QLatin1String("copied"))
                got = QString::number(sh.menu->copiedRows());
            else if (key == QLatin1String("whole"))
                got = sh.menu->wholeRows() ? QStringLiteral("1") : QStringLiteral("0");
            else
                got = sh.s->text(key.section(QLatin1Char(','), 0, 0).toInt(), key.section(QLatin1Char(','), 1, 1).toInt());
            QVERIFY2(got == want, qPrintable(QStringLiteral("%1: got \"%2\"").arg(e, got)));
        }
    }

    void menuItems() {
        QMainWindow w;
        EditMenuDef menuDef;
        menuDef.items = EditMenuDef::referenceItems();
        // Index 3 is mnu_edit_G_In. A hidden item keeps its place among the menu's actions, so it
        // still appears in the lists of names and captions below.
        menuDef.items[3].visible = false;
        int extra = 0;
        // An Extra item brings its own callback. The lambda refers to the local counter, so it
        // must not be triggered after this function ends.
        menuDef.items.push_back({EditCommand::Extra, QStringLiteral("mnu_edit_Add"), QStringLiteral("行追加"), true,
                              [&extra] { ++extra; }});
        auto *m = new SheetEditMenu(&w, w.menuBar(), menuDef);
        QCOMPARE(m->menu()->objectName(), QStringLiteral("mnu_edit"));
        QCOMPARE(m->menu()->title(), QStringLiteral("　編集(&E)"));
        QVERIFY(w.menuBar()->actions().contains(m->menu()->menuAction()));
        QStringList names, captions;
        for (QAction *a : m->menu()->actions()) {
            names << a->objectName();
            captions << a->text();
        }
        QCOMPARE(names, (QStringList{"mnu_Edit_Cut", "mnu_Edit_Copy", "mnu_Edit_Put", "mnu_edit_G_In", "mnu_edit_G_In_Cp",
                                     "mnu_Edit_Clear", "mnu_Edit_Delete", "mnu_edit_Add"}));
        QCOMPARE(captions, (QStringList{"切り取り(&T)", "ｺﾋﾟｰ(&C)", "貼り付け(&P)", "行挿入(空白)(&H)", "行挿入(ｺﾋﾟｰ)(&I)",
                                        "ｸﾘｱ(&K)", "行削除(&D)", "行追加"}));
        QVERIFY(!m->action(QStringLiteral("mnu_edit_G_In"))->isVisible());
        m->action(QStringLiteral("mnu_edit_Add"))->trigger();
        QCOMPARE(extra, 1);
    }

    void rightClickKeepsSelection_data() {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("menu pops up") << true;
        QTest::newRow("window refuses the popup") << false;
    }
    void rightClickKeepsSelection() {
        QFETCH(bool, allowed);
        Sheet sh = makeSheet(20, 20, QStringLiteral("ref"));
        Spread *s = sh.s;
        // the definition is the menu's own copy: rebuild with a popup rule
        EditMenuDef menuDef = sh.menu->menuDef();
        int before = 0;
        // The clicked cell is model index (8, 3), which is column 4, row 9. The popup shows only
        // if the rule receives column then row, both counted from 1.
        menuDef.allowPopup = [allowed](Spread *, int col, int row) { return allowed && col == 4 && row == 9; };
        menuDef.beforePopup = [&before] { ++before; };
        menuDef.menuObjectName = QStringLiteral("mnu_edit2");
        // No menu bar is passed, so this menu is reached by right click alone. The first menu
        // stays attached to the same grid.
        auto *m = new SheetEditMenu(sh.win.get(), nullptr, menuDef);
        m->attach(s);
        clickCell(s, 1, 3);
        clickCell(s, 2, 4, Qt::ShiftModifier);
        const QModelIndex i = s->model()->index(8, 3);
        // The click falls outside the selected block, where a plain item view could move the
        // current cell and the selection.
        QTest::mouseClick(s->viewport(), Qt::RightButton, {}, s->visualRect(i).center());
        QCOMPARE(s->activeCol(), 2);
        QCOMPARE(s->activeRow(), 4);
        const Spread::Block b = s->selectedBlock();
        QCOMPARE(QList<int>({b.col, b.row, b.col2, b.row2}), QList<int>({1, 3, 2, 4}));
        // Being able to check this straight after the click requires a popup that does not wait in
        // an event loop of its own.
        QCOMPARE(m->menu()->isVisible(), allowed);
        QCOMPARE(before, allowed ? 1 : 0);
        // An open popup grabs mouse and keyboard input, so both menus are closed before the next
        // case starts.
        m->menu()->hide();
        sh.menu->menu()->hide();
    }

    void deleteKeyOff() {
        QMainWindow w;
        auto *s = new Spread;
        s->setSheetLayout(std::vector<Spread::ColumnDef>(2), 3);
        s->setText(1, 1, QStringLiteral("x"));
        w.setCentralWidget(s);
        EditMenuDef menuDef;
        menuDef.items = EditMenuDef::referenceItems();
        menuDef.deleteKeyClears = false;
        auto *m = new SheetEditMenu(&w, w.menuBar(), menuDef);
        m->attach(s);
        // The key needs an active cell with text; without one the text would survive whatever the
        // setting.
        s->setActiveCell(1, 1);
        QTest::keyClick(s, Qt::Key_Delete);
        QCOMPARE(s->text(1, 1), QStringLiteral("x"));
    }

    void targetIsTheFocusedGrid() {
        QMainWindow w;
        auto *box = new QWidget;
        auto *lay = new QVBoxLayout(box);
        Spread *a = new Spread, *b = new Spread;
        // Both grids start out the same, so the texts at the end show which one the menu item
        // acted on.
        for (Spread *s : {a, b}) {
            s->setSheetLayout(std::vector<Spread::ColumnDef>(2), 3);
            s->setText(1, 1, QStringLiteral("x"));
            s->setActiveCell(1, 1);
            lay->addWidget(s);
        }
        w.setCentralWidget(box);
        EditMenuDef menuDef;
        menuDef.items = EditMenuDef::referenceItems();
        auto *m = new SheetEditMenu(&w, w.menuBar(), menuDef);
        m->attach(a);
        m->attach(b);
        w.show();
        // Qt gives keyboard focus to a widget only in the active window, so the setFocus below
        // depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(m->target(), a);       // nothing focused: the first grid
        b->setFocus();
        QCOMPARE(m->target(), b);
        m->action(QStringLiteral("mnu_Edit_Clear"))->trigger();
        QCOMPARE(a->text(1, 1), QStringLiteral("x"));
        QCOMPARE(b->text(1, 1), QString());
    }

    // Cells travel as tab-separated lines ended by CR LF, quoted only when
    // a cell holds a tab, a line break or starts with a quote.
    void clipboardText_data() {
        QTest::addColumn<QList<QStringList>>("cells");
        QTest::addColumn<QString>("text");
        QTest::newRow("japanese") << QList<QStringList>{{"工事名称", "第一ビル"}, {"建設地", "東京都"}}
                                  << "工事名称\t第一ビル\r\n建設地\t東京都\r\n";
        // Empty cells still count: a row of three gives two tabs and a line end, so the column
        // count survives the round trip.
        QTest::newRow("empty cells") << QList<QStringList>{{"", "ａ", ""}, {"", "", ""}} << "\tａ\t\r\n\t\t\r\n";
        // The leading quote is doubled and the cell wrapped, giving three quotes in a row at its
        // start. The quote at the end of the last cell needs no wrapping.
        QTest::newRow("tab and line break inside") << QList<QStringList>{{"備考\t１", "行\r\n二"}, {"\"引用", "終\""}}
                                                   << "\"備考\t１\"\t\"行\r\n二\"\r\n\"\"\"引用\"\t終\"\r\n";
    }
    void clipboardText() {
        QFETCH(QList<QStringList>, cells);
        QFETCH(QString, text);
        QCOMPARE(Spread::toClipboardText(cells), text);
        QCOMPARE(Spread::parseClipboardText(text), cells);

        // grid to clipboard to grid
        Spread from, to;
        // The data must hold at least one row, and rows of equal length, because the first one
        // sets the column count.
        const int rows = int(cells.size()), cols = int(cells.first().size());
        from.setSheetLayout(std::vector<Spread::ColumnDef>(size_t(cols)), rows);
        // One column and one row larger than the source, so that a paste starting at (2, 2) just
        // fits.
        to.setSheetLayout(std::vector<Spread::ColumnDef>(size_t(cols) + 1), rows + 1);
        for (int r = 0; r < rows; ++r)
            from.setRowTexts(r + 1, 1, cells.at(r));
        from.copyBlock(1, 1, cols, rows);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        const Spread::Block b = to.pasteClipboard(2, 2);
        // The returned block includes its last column and row. Two rows of three cells pasted at
        // (2, 2) give {2, 2, 4, 3}.
        QCOMPARE(QList<int>({b.col, b.row, b.col2, b.row2}), QList<int>({2, 2, cols + 1, rows + 1}));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                QCOMPARE(to.text(c + 2, r + 2), cells.at(r).at(c));
    }

    // Text from other programs: LF or CR line ends, no final line end, and
    // values fitted to the cell types on the way in; a number cell keeps its
    // value where the text is no number, and one message says so.
    void pasteFromOtherPrograms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("row1");
        QTest::addColumn<QStringList>("row2");
        QTest::addColumn<int>("boxes");
        QTest::newRow("LF, no final line end") << "a\t1\nb\t2" << QStringList{"a", "1"} << QStringList{"b", "2"} << 0;
        QTest::newRow("CR alone") << "a\t1\rb\t2\r" << QStringList{"a", "1"} << QStringList{"b", "2"} << 0;
        // The first column holds four characters, so the name is cut to that length. The number
        // loses its comma and is rounded to two decimals, and full-width digits become plain ones.
        QTest::newRow("separators and full width") << "長い名前です\t1,234.567\nx\t１２" << QStringList{"長い名前", "1234.57"}
                                                   << QStringList{"x", "12"} << 0;
        // "abc" leaves the earlier 7 in place and causes the message. "-5" is a number, so it is
        // raised to the minimum of 0 without one.
        QTest::newRow("not a number, beyond the range") << "a\tabc\nb\t-5" << QStringList{"a", "7"} << QStringList{"b", "0"} << 1;
        QTest::newRow("no number twice: one message") << "a\t-\nb\tx" << QStringList{"a", "7"} << QStringList{"b", ""} << 1;
        // A lone space counts as empty too. Empty text clears a number cell, unlike text that is
        // no number, which leaves the old value.
        QTest::newRow("an empty text empties") << "a\t\nb\t " << QStringList{"a", ""} << QStringList{"b", ""} << 0;
        // A quote that closes before the end of the cell, or never closes, does not wrap the cell,
        // so the quotes are kept as characters.
        QTest::newRow("a lone quote is text") << "\"a\"b\t1\n\"ab\t2" << QStringList{"\"a\"b", "1"} << QStringList{"\"ab", "2"}
                                              << 0;
    }
    void pasteFromOtherPrograms() {
        QFETCH(QString, text);
        QFETCH(QStringList, row1);
        QFETCH(QStringList, row2);
        QFETCH(int, boxes);
        // Has to exist before the paste, as the message boxes are counted through it.
        TestEnv env;
        Spread s;
        std::vector<Spread::ColumnDef> cols(2);
        cols[0].type.maxLength = 4;
        cols[1].type.kind = Spread::Kind::Number;
        cols[1].type.decimals = 2;
        cols[1].type.min = 0;
        s.setSheetLayout(cols, 2);
        // Only row 1 gets an old value, so a refused number shows as "7" there and as an empty
        // text in row 2.
        s.setText(2, 1, QStringLiteral("7"));
        s.pasteText(1, 1, text);
        QCOMPARE(QStringList({s.text(1, 1), s.text(2, 1)}), row1);
        QCOMPARE(QStringList({s.text(1, 2), s.text(2, 2)}), row2);
        QCOMPARE(int(env.boxes.size()), boxes);
    }
};

// The class uses Q_OBJECT inside a source file, so the generated moc file has to be included after
// it or the program will not link.
QTEST_MAIN(TstEditMenu)
#include "tst_editmenu.moc"
