/*
 * Drives the finishing sheet, its database functions and the take-off dialogs with real key, mouse
 * and menu events, then compares grid texts and stored rows. A typical test makes a TestEnv,
 * connects it, inserts rows through the helpers, opens a window and acts on it. The project and
 * room reach the windows through the global G(), so those fields are set before a window is
 * created. Modal dialogs don't wait for a user: the handler given to Modal::setHandler plays that
 * part, and message boxes take their answers from the TestEnv. Since these hooks are global,
 * cleanup() resets them after each test run.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_Login.h"
#include "core/M_排他処理.h"
#include "core/SheetEditMenu.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "quantities/F_仕上データ.h"
#include "quantities/F_仕上数量.h"
#include "quantities/F_外部仕上.h"
#include "quantities/M_仕上数量.h"
#include "records/RecordFixtures.h"
#include "core/RecordSheets.h"

#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QSignalSpy>
#include <QtTest>

// The finishing quantities: the part table, the sheet (ratios, code check,
// save, leaving, row commands, keys) and the take-off views.
class TstSiage : public QObject {
    Q_OBJECT

    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Reads the display text, so number formats apply: a quantity of 1200 comes back as "1200.00".
    // Use Spread::text where the test must tell a truly empty cell from a formatted one. Columns
    // and rows count from 1, column first, while the Qt model counts from 0 with the row first,
    // hence the swap.
    static QString shown(Spread *s, int col, int row) { return s->model()->index(row - 1, col - 1).data().toString(); }

    // 延容積 divides the first ratio and 法廷延床面積 the second. Both are QVariant so that a test can
    // store NULL as well as a number.
    static void overview(const QString &no, const QVariant &volume, const QVariant &area) {
        Schema::insert(data(), QStringLiteral("工事概要"),
                       {{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("データ区分"), QStringLiteral("0")},
                        {QStringLiteral("工事名称"), QStringLiteral("本社")}, {QStringLiteral("延容積"), volume},
                        {QStringLiteral("法廷延床面積"), area}});
    }
    // Writes one part row. キー is 1 for part rows, while the project's single header row has キー 0;
    // side 0 is inside and 1 outside. The ratio columns are left unset, so tests that need stored
    // ratios add them with an UPDATE.
    static void part(const QString &no, int side, const QString &code, const QString &name, double qty) {
        Schema::insert(data(), QStringLiteral("仕上部位別資料"),
                       {{QStringLiteral("工事NO"), no}, {QStringLiteral("キー"), 1}, {QStringLiteral("内外区分"), side},
                        {QStringLiteral("部位ｺｰﾄﾞ"), code}, {QStringLiteral("部位名称"), name}, {QStringLiteral("仕上数量"), qty}});
    }
    // Counts inside and outside parts together and leaves out the header row, because only キー 1 is
    // matched.
    static int partRows(const QString &no) {
        return data()
            .scalar(QStringLiteral(R"(SELECT count(*) FROM "仕上部位別資料" WHERE "工事NO" = ? AND "キー" = 1)"), {no})
            .toInt();
    }
    // The sheet of project `no`, shown and active, as the family loads it.
    static F_仕上数量 *openSheet(const QString &no) {
        // load() is given nothing but the window name, so the project has to be in G() before the
        // call.
        G().Cur_KojiNO = no;
        G().Cur_KojiMeisyo = QStringLiteral("本社");
        G().Edit_Mode = 1;
        auto *w = static_cast<F_仕上数量 *>(RecordSheets::load(QStringLiteral("F_仕上数量")));
        if (!w)
            return nullptr;
        w->show();
        w->activateWindow();
        // Typing relies on the application's focus widget, which exists only while one of its
        // windows is active. Without activation the sheet is deleted and the caller stops at its
        // own QVERIFY on the null pointer.
        if (!QTest::qWaitForWindowActive(w)) {
            delete w;
            return nullptr;
        }
        return w;
    }
    // Types into a cell the way a user does: the first key opens the editor,
    // the rest go to it, Enter ends the editing. An empty text empties the
    // cell with Delete, outside editing.
    static void type(Spread *s, int col, int row, const QString &text) {
        s->setFocus();
        s->setActiveCell(col, row);
        // No editor opens on this path, so it returns before the focus check below, which would
        // fail.
        if (text.isEmpty()) {
            QTest::keyClick(s, Qt::Key_Delete);
            return;
        }
        key(s, text.at(0));
        // After the first key the editor should hold the focus. If the cell is locked, or the key
        // is refused, the focus stays on the grid and the check fails. QVERIFY returns from this
        // helper only: the test is marked as failed, but the calling function carries on with its
        // next line.
        QWidget *ed = QApplication::focusWidget();
        QVERIFY(ed && ed != s);
        for (const QChar c : text.mid(1))
            key(ed, c);
        QTest::keyClick(ed, Qt::Key_Return);
        // Lets events queued by the closing editor run, so that callers can read the ratios and
        // the active cell straight away.
        QCoreApplication::processEvents();
    }
    // Builds the events by hand because the character travels as the event's text. A digit, minus
    // or point also gets its key code, such as Key_0 + 7 for '7'; a character like 床 goes out with
    // code 0 and is still typed.
    static void key(QWidget *w, QChar c) {
        const int k = c == u'-' ? Qt::Key_Minus : c == u'.' ? Qt::Key_Period : c.isDigit() ? Qt::Key_0 + c.digitValue() : 0;
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
    static void clickHeader(QHeaderView *h, int section, Qt::KeyboardModifiers mods = {}) {
        // Aims at the middle of the section along the header and at half its thickness across.
        // sectionViewportPosition takes scrolling into account, which matters because the click
        // goes to the viewport. Section numbers start at 1 here and at 0 in Qt.
        const int pos = h->sectionViewportPosition(section - 1) + h->sectionSize(section - 1) / 2;
        const QPoint p = h->orientation() == Qt::Vertical ? QPoint(h->width() / 2, pos) : QPoint(pos, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, p);
    }
    // Takes every row up to maxRows, empty ones included, so comparing the list also checks the
    // number of rows.
    static QStringList column(Spread *s, int col) {
        QStringList l;
        for (int r = 1; r <= s->maxRows(); ++r)
            l << s->text(col, r);
        return l;
    }
    // A room row has データ区分 0 and holds the bases that the view divides by: floor area, perimeter
    // and wall area. The fixed 個所 1 and その他 3 turn up in the view as "1.00" and "3.00".
    static void takeoffRoom(int side, int no, const QString &roomNo, const QString &name, const QVariant &floor,
                            const QVariant &perimeter, const QVariant &wall) {
        Schema::insert(data(), QStringLiteral("仕上内外部屋部位別"),
                       {{QStringLiteral("内外区分"), side}, {QStringLiteral("NO"), no}, {QStringLiteral("データ区分"), 0},
                        {QStringLiteral("部屋NO"), roomNo}, {QStringLiteral("部屋名称"), name}, {QStringLiteral("個所"), 1},
                        {QStringLiteral("床面積"), floor}, {QStringLiteral("周長"), perimeter}, {QStringLiteral("壁面積"), wall},
                        {QStringLiteral("その他"), 3}});
    }
    // A part row has データ区分 1 and repeats its room's name in 部屋名称. The floor code is given here and
    // not on the room row. The part name is built from the code, so code 50 is named 名称50, which
    // lets a test recognise the row in a list.
    static void takeoffPart(int side, int no, const QString &name, const QVariant &floorCode, const QString &code,
                            const QVariant &qty) {
        Schema::insert(data(), QStringLiteral("仕上内外部屋部位別"),
                       {{QStringLiteral("内外区分"), side}, {QStringLiteral("NO"), no}, {QStringLiteral("データ区分"), 1},
                        {QStringLiteral("階区分コード"), floorCode}, {QStringLiteral("部屋名称"), name},
                        {QStringLiteral("部位コード"), code}, {QStringLiteral("部位名称"), QStringLiteral("名称") + code},
                        {QStringLiteral("部位数量"), qty}});
    }

private slots:
    void cleanup() {
        // Set before the sheets are unloaded, so a box raised on the way out gets a default answer
        // and not one from the finished test.
        MsgBox::setResponder([](const MsgBox::Box &) { return MsgBox::Response{}; });
        RecordSheets::unloadAll();
        // Runs the pending deleteLater() calls now; no event loop is turning between tests to do
        // it, and a leftover window would reach into the next one.
        flush();
        MsgBox::setResponder({});
        // Handlers capture locals of their test by reference, and those are gone once the test has
        // returned, so none may be left installed for the next one.
        Modal::setHandler({});
    }

    // ---- the table ------------------------------------------------------------

    void partTableColumns() {
        const Schema::Table &t = Schema::table(QStringLiteral("仕上部位別資料"));
        QStringList names;
        QString types;
        for (const Schema::Column &c : t.columns) {
            names << c.name;
            // One letter for each column: m for money, i for integer, t for any other type. A
            // single string then checks type and order together.
            types += c.type == Schema::Type::Money ? QLatin1Char('m') : c.type == Schema::Type::Integer ? QLatin1Char('i') : QLatin1Char('t');
        }
        // The 36 columns are checked in stretches: indexes 0 to 7 by name, index 20 by name, and
        // the 15 from index 21 on. Indexes 8 to 19 are covered by their type alone.
        QCOMPARE(names.size(), 36);
        QCOMPARE(names.mid(0, 8), (QStringList{"工事NO", "キー", "内外区分", "部位ｺｰﾄﾞ", "部位名称", "仕上数量", "延床当り", "部位当り"}));
        QCOMPARE(names.at(20), QStringLiteral("部屋数"));
        // The spelling counts to the character: the inside columns write ﾓﾙﾀﾙ and ｺｰｷﾝｸﾞ in half
        // width, the outside ones モルタル and コーキング in full width.
        QCOMPARE(names.mid(21), (QStringList{"内部数量", "内部個所", "内部延床当り", "内部塗装数量", "内部ｶﾞﾗｽ数量", "内部ﾓﾙﾀﾙ数量",
                                             "内部ｺｰｷﾝｸﾞ数量", "外部数量", "外部個所", "外部延床当り", "外部面積当り", "外部塗装数量",
                                             "外部ｶﾞﾗｽ数量", "外部モルタル数量", "外部コーキング数量"}));
        QCOMPARE(types, QStringLiteral("tiittmmmttttttttttttt") + QString(15, QLatin1Char('m')));
        QCOMPARE(Schema::column(t.name, QStringLiteral("部位ｺｰﾄﾞ")).width, 50);
        QCOMPARE(t.primaryKey, (QStringList{"工事NO", "キー", "内外区分", "部位ｺｰﾄﾞ"}));

        TestEnv env;
        env.connect();
        // 内外区分 is part of the primary key, so code 101 may stand once inside and once outside. The
        // third insert repeats K1, 1, 0, 101 and has to be refused even though its name and
        // quantity differ.
        part(QStringLiteral("K1"), 0, QStringLiteral("101"), QStringLiteral("床"), 1);
        part(QStringLiteral("K1"), 1, QStringLiteral("101"), QStringLiteral("外壁"), 1);
        QVERIFY_THROWS_EXCEPTION(QrtError, part(QStringLiteral("K1"), 0, QStringLiteral("101"), QStringLiteral("床2"), 2));
    }

    // ---- divisors and ratios --------------------------------------------------------

    void divisorsRoundHalvesToEven_data() {
        // The expected column is a double although the divisors come out whole, since it is
        // compared with the double members of SiageDivisors.
        QTest::addColumn<QVariant>("area");
        QTest::addColumn<double>("expected");
        QTest::newRow("1234.5 -> 1234") << QVariant(1234.5) << 1234.0;
        QTest::newRow("1235.5 -> 1236") << QVariant(1235.5) << 1236.0;
        QTest::newRow("1234.6 -> 1235") << QVariant(1234.6) << 1235.0;
        // fromValue(nullptr) makes a null variant, so the area is stored as NULL and not as 0.
        QTest::newRow("empty counts 0") << QVariant::fromValue(nullptr) << 0.0;
    }
    void divisorsRoundHalvesToEven() {
        QFETCH(QVariant, area);
        QFETCH(double, expected);
        TestEnv env;
        env.connect();
        overview(QStringLiteral("K1"), 6000.5, area);
        const SiageDivisors d = Siage_Divisors(data(), QStringLiteral("K1"));
        QCOMPARE(d.floorArea, expected);
        // The volume follows the same rule: 6000.5 lies halfway and goes to the even 6000, where
        // rounding halves up would give 6001.
        QCOMPARE(d.volume, 6000.0);
        // A project without an overview row gives zero divisors and doesn't throw. The sheet can
        // therefore open for such a project, as the key walk tests do.
        const SiageDivisors none = Siage_Divisors(data(), QStringLiteral("NONE"));
        QCOMPARE(none.volume, 0.0);
        QCOMPARE(none.floorArea, 0.0);
    }

    // Typed quantities give their ratios: the first by 延容積, the second by
    // 法廷延床面積, whatever the captions read.
    void ratiosFollowTypedQuantities() {
        TestEnv env;
        env.connect();
        overview(QStringLiteral("K1"), 6000, 1999.5);   // 1999.5 divides as 2000
        F_仕上数量 *w = openSheet(QStringLiteral("K1"));
        QVERIFY(w);
        QCOMPARE(w->divisors.floorArea, 2000.0);
        Spread *in = w->ss[0], *out = w->ss[1];
        type(in, 3, 1, QStringLiteral("1200"));
        // 1200 / 6000 is 0.20 and 1200 / 2000 is 0.600. The second ratio has three decimals on the
        // inside sheet and two on the outside one below.
        QCOMPARE(shown(in, 4, 1), QStringLiteral("0.20"));
        QCOMPARE(shown(in, 5, 1), QStringLiteral("0.600"));
        QCOMPARE(in->activeCol(), 3);   // the last row: Enter goes no further
        QCOMPARE(in->activeRow(), 1);
        // The sheet opens with a single row on this side, so row 2 has to be made before it can be
        // typed into.
        w->ss[1]->setMaxRows(3);
        type(out, 3, 2, QStringLiteral("1200"));
        QCOMPARE(shown(out, 4, 2), QStringLiteral("0.20"));
        QCOMPARE(shown(out, 5, 2), QStringLiteral("0.60"));
        // the fittings: the 建具 quantity only
        type(w->ss[2], 2, 1, QStringLiteral("600"));
        QCOMPARE(shown(w->ss[2], 4, 1), QStringLiteral("0.10"));
        type(w->ss[3], 2, 1, QStringLiteral("300"));
        // 300 / 6000 is 0.05 and 300 / 2000 is 0.15. Row 1 is 建具; row 2 of the same grid takes the
        // same number and must leave its ratio cell empty.
        QCOMPARE(shown(w->ss[3], 4, 1), QStringLiteral("0.05"));
        QCOMPARE(shown(w->ss[3], 5, 1), QStringLiteral("0.15"));
        type(w->ss[3], 2, 2, QStringLiteral("300"));   // painting: no ratio
        QCOMPARE(w->ss[3]->text(4, 2), QString());
        // emptying a quantity empties its ratios
        type(in, 3, 1, QString());
        // Compares the raw text, because the cell has to be empty and not hold a zero.
        QCOMPARE(in->text(4, 1), QString());
        QCOMPARE(in->text(5, 1), QString());
        type(w->ss[3], 2, 1, QString());
        QCOMPARE(w->ss[3]->text(4, 1), QString());
        QCOMPARE(w->ss[3]->text(5, 1), QString());
    }

    void zeroDivisorKeepsTheRatio() {
        TestEnv env;
        env.connect();
        overview(QStringLiteral("K1"), 0, 400);
        part(QStringLiteral("K1"), 0, QStringLiteral("101"), QStringLiteral("床"), 100);
        // With 延容積 at 0 no division can produce 7.5, so seeing it on the sheet proves that the
        // stored value is shown. The 0.25 agrees with 100 / 400.
        data().exec(QStringLiteral(R"(UPDATE "仕上部位別資料" SET "延床当り" = 7.5, "部位当り" = 0.25)"));
        F_仕上数量 *w = openSheet(QStringLiteral("K1"));
        QVERIFY(w);
        Spread *in = w->ss[0];
        QCOMPARE(shown(in, 4, 1), QStringLiteral("7.50"));   // stored ratios as stored
        type(in, 3, 1, QStringLiteral("200"));
        QCOMPARE(shown(in, 4, 1), QStringLiteral("7.50"));   // 延容積 0: kept
        // The two ratios are handled separately: 200 / 400 gives a new 0.500 here, while the first
        // ratio beside it stays at its old value.
        QCOMPARE(shown(in, 5, 1), QStringLiteral("0.500"));
        type(in, 3, 1, QString());
        QCOMPARE(in->text(4, 1), QString());   // emptied, divisor 0 or not
        QCOMPARE(in->text(5, 1), QString());
    }

    // The overview changes the floor area while the sheet is open: back on
    // the sheet the ratios are the new area's, shown and stored.
    void areaChangedMeanwhile() {
        TestEnv env;
        env.connect();
        overview(QStringLiteral("K1"), 6000, 2000);
        F_仕上数量 *w = openSheet(QStringLiteral("K1"));
        QVERIFY(w);
        type(w->ss[0], 1, 1, QStringLiteral("101"));
        type(w->ss[0], 2, 1, QStringLiteral("床"));
        type(w->ss[0], 3, 1, QStringLiteral("1000"));
        type(w->ss[3], 2, 1, QStringLiteral("600"));
        // Starting values with area 2000: 1000 / 2000 is 0.500 and 600 / 2000 is 0.30.
        QCOMPARE((QStringList{shown(w->ss[0], 5, 1), shown(w->ss[3], 5, 1)}), (QStringList{"0.500", "0.30"}));
        QStringList seen;
        // The handler is called for each modal dialog in turn. In the overview it types 4000 and
        // moves on with Command6; when the finishing sheet comes up again it notes the two ratios
        // and leaves. The casts tell which dialog it has been given.
        Modal::setHandler([&](QDialog &d) {
            if (auto *ov = dynamic_cast<F_工事概要 *>(&d))
                RecordFixtures::typeFloorAreaAndMove(ov, QStringLiteral("4000"), ov->Command6);
            if (auto *f = dynamic_cast<F_仕上数量 *>(&d)) {
                seen << shown(f->ss[0], 5, 1) << shown(f->ss[3], 5, 1);
                f->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
            }
        });
        w->Command1->click();
        Modal::setHandler({});
        flush();
        QVERIFY2(env.boxes.isEmpty(), qPrintable(env.lastText()));
        // The quantities are unchanged and the area has doubled: 1000 / 4000 is 0.250 and 600 /
        // 4000 is 0.15. If the sheet had kept its old divisors, 0.500 and 0.30 would appear again.
        QCOMPARE(seen, (QStringList{"0.250", "0.15"}));
        // The cell alone wouldn't show that the new ratio was written, so the table is read after
        // the sheet has been left.
        QCOMPARE(data().scalar(QStringLiteral(R"(SELECT "部位当り" FROM "仕上部位別資料" WHERE "工事NO" = 'K1' AND "キー" = 1)")).toDouble(),
                 0.25);
    }

    // ---- code check ------------------------------------------------------------------

    void codeCheck_data() {
        QTest::addColumn<QStringList>("inner");
        QTest::addColumn<QStringList>("outer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("message");
        // The text has two halves: the word for the side and this message. Check_Code returns them
        // apart, so a caller can leave the word out.
        const QString blank = QStringLiteral("コードが入力されていない、または空白の個所があります。");
        const QString twice = QStringLiteral("コードが重複している個所があります。");
        QTest::newRow("valid") << QStringList{"101", "102"} << QStringList{"201"} << true << QString() << QString();
        QTest::newRow("101 once on each side") << QStringList{"101"} << QStringList{"101"} << true << QString() << QString();
        QTest::newRow("no rows") << QStringList{} << QStringList{} << true << QString() << QString();
        QTest::newRow("duplicate inside") << QStringList{"101", "102", "101"} << QStringList{} << false << "内部仕上で" << twice;
        QTest::newRow("blank inside") << QStringList{"101", ""} << QStringList{} << false << "内部仕上で" << blank;
        // The second code is one full-width and one ordinary space, so both kinds have to be
        // stripped before the test for blank.
        QTest::newRow("blanks only count as blank") << QStringList{"101", "　 "} << QStringList{} << false << "内部仕上で" << blank;
        QTest::newRow("outer row without code") << QStringList{} << QStringList{"201", ""} << false << "外部仕上で" << blank;
        QTest::newRow("outer duplicate") << QStringList{"1"} << QStringList{"5", "5"} << false << "外部仕上で" << twice;
    }
    void codeCheck() {
        QFETCH(QStringList, inner);
        QFETCH(QStringList, outer);
        QFETCH(bool, ok);
        QFETCH(QString, word);
        QFETCH(QString, message);
        const CodeCheck c = Check_Code(inner, outer);
        QCOMPARE(c.ok, ok);
        QCOMPARE(c.sheetWord, word);
        QCOMPARE(c.message, message);
    }

    // A duplicate stops every way off the sheet with the question; OK goes
    // on without saving, Cancel stays with nothing saved.
    void leavingWithAFailedCheck_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        // The first value is an object name, either of a button or of a menu action. The lines of
        // the question are joined with \r, so the whole text is compared including those breaks.
        QTest::newRow("概要 cancel") << "Command1" << int(MsgBox::Cancel) << "内部仕上で\rコードが重複している個所があります。\r保存しないで概要を表示しますか？";
        QTest::newRow("概要 ok") << "Command1" << int(MsgBox::Ok) << "内部仕上で\rコードが重複している個所があります。\r保存しないで概要を表示しますか？";
        QTest::newRow("表示 概要 ok") << "Hyouji_Gaiyo" << int(MsgBox::Ok) << "内部仕上で\rコードが重複している個所があります。\r保存しないで概要を表示しますか？";
        // On the way to the take-off view the question leaves out the word for the side; the other
        // ways off the sheet begin with it.
        QTest::newRow("仕上データ cancel") << "Command3" << int(MsgBox::Cancel) << "コードが重複している個所があります。\r保存しないで仕上データを表示しますか？";
        QTest::newRow("仕上データ ok") << "Command3" << int(MsgBox::Ok) << "コードが重複している個所があります。\r保存しないで仕上データを表示しますか？";
        QTest::newRow("戻る cancel") << "menu_back" << int(MsgBox::Cancel) << "内部仕上で\rコードが重複している個所があります。\r保存しないで終了しますか？";
        QTest::newRow("戻る ok") << "menu_back" << int(MsgBox::Ok) << "内部仕上で\rコードが重複している個所があります。\r保存しないで終了しますか？";
    }
    void leavingWithAFailedCheck() {
        QFETCH(QString, trigger);
        QFETCH(int, answer);
        QFETCH(QString, question);
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("山田"), QStringLiteral("pw"));
        overview(QStringLiteral("K1"), 6000, 2000);
        part(QStringLiteral("K1"), 0, QStringLiteral("101"), QStringLiteral("床"), 1);
        F_仕上数量 *w = openSheet(QStringLiteral("K1"));
        QVERIFY(w);
        // One stored part gives one row. The second row takes the same code as the first, and that
        // duplicate exists only in the grid, not in the table.
        w->ss[0]->setMaxRows(2);
        type(w->ss[0], 1, 2, QStringLiteral("101"));
        // Queued before the trigger, since the box is answered while the click is still being
        // handled.
        env.answers.push_back({answer, {}});
        QStringList modals;
        // Only notes the name and returns, so the dialog counts as closed at once. The list then
        // shows whether a window was opened at all.
        Modal::setHandler([&](QDialog &d) { modals << d.objectName(); });
        if (QPushButton *b = w->findChild<QPushButton *>(trigger))
            b->click();
        else
            w->findChild<QAction *>(trigger)->trigger();
        flush();
        // Compares the complete list, so a second box, such as an error from an attempted save,
        // would fail the test too.
        QCOMPARE(env.texts(), QStringList{question});
        QCOMPARE(int(env.boxes.first().icon), int(MsgBox::Icon::Question));
        QCOMPARE(int(env.boxes.first().buttons), int(MsgBox::Buttons::OkCancel));
        QCOMPARE(int(env.boxes.first().defaultAnswer), int(MsgBox::Ok));
        QCOMPARE(partRows(QStringLiteral("K1")), 1);   // never saved
        const bool stays = answer == MsgBox::Cancel;
        if (trigger == QLatin1String("menu_back")) {
            // Going back unloads the sheet on OK, so it can no longer be looked up; on Cancel it
            // must still be loaded.
            QCOMPARE(RecordSheets::loaded(QStringLiteral("F_仕上数量")) != nullptr, stays);
        } else {
            QCOMPARE(modals.isEmpty(), stays);
            // Only the first dialog is compared, because the finishing sheet itself can follow as
            // a modal dialog once the overview closes, as in areaChangedMeanwhile.
            if (!stays)
                QCOMPARE(modals.first(), trigger == QLatin1String("Command3") ? QStringLiteral("F_仕上データ") : QStringLiteral("F_工事概要"));
        }
    }

    // ---- save --------------------------------------------------------------------------

    void saveThenRead_data() { engineRows(); }
    void saveThenRead() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        overview(QStringLiteral("K1"), 6000, 2000);
        RecordFixtures::registerProject(QStringLiteral("K2"));
        // imported building data on an existing header row stays
        Schema::insert(data(), QStringLiteral("仕上部位別資料"),
                       {{QStringLiteral("工事NO"), QStringLiteral("K2")}, {QStringLiteral("キー"), 0}, {QStringLiteral("内外区分"), 0},
                        {QStringLiteral("部位ｺｰﾄﾞ"), QStringLiteral("HDR")}, {QStringLiteral("建築面積m2"), QStringLiteral("850.5")},
                        {QStringLiteral("用途名"), QStringLiteral("事務所")}});
        SiageSheet s;
        // The fields are code, name, quantity and the two ratios. The second part leaves its
        // numbers empty to show what an empty text becomes after storing.
        s.inner = {{"101", "床　ﾀｲﾙｶｰﾍﾟｯﾄ", "1200", "0.2", "0.6"}, {"12345", "長いコード", "", "", ""}};
        s.outer = {{"101", "外壁", "55.55", "", "0.03"}};
        // The empty third quantity has to come back as "0", while a count of 0 comes back as an
        // empty text. The two rules differ, so both are tried.
        s.in.qty = {"600", "10", "", "2.5", "3"};
        s.in.count = "0";
        s.in.ratio1 = "0.1";
        s.out.qty = {"300", "", "", "", "7"};
        s.out.count = "4";
        s.out.ratio1 = "0.05";
        s.out.ratio2 = "0.15";
        // K1 starts without a header row and K2 with one. The same sheet is saved to both, so
        // creating and updating the header must read back alike.
        for (const QString no : {QStringLiteral("K1"), QStringLiteral("K2")}) {
            Siage_Save(data(), no, storedName(no), s);
            const SiageSheet r = Siage_Read(data(), no);
            QCOMPARE(r.inner.size(), size_t(2));
            QCOMPARE((QStringList{r.inner[0].code, r.inner[0].name, r.inner[0].qty, r.inner[0].ratio1, r.inner[0].ratio2}),
                     (QStringList{"101", "床　ﾀｲﾙｶｰﾍﾟｯﾄ", "1200", "0.2", "0.6"}));
            QCOMPARE((QStringList{r.inner[1].code, r.inner[1].qty}), (QStringList{"12345", "0"}));   // empty numbers as 0
            // 55.55 comes back digit for digit, and the numbers without decimals above carry no
            // trailing zeros: these are raw texts, not the sheet's formatted ones.
            QCOMPARE((QStringList{r.outer[0].code, r.outer[0].qty, r.outer[0].ratio1, r.outer[0].ratio2}),
                     (QStringList{"101", "55.55", "0", "0.03"}));
            QCOMPARE(QStringList(r.in.qty.begin(), r.in.qty.end()), (QStringList{"600", "10", "0", "2.5", "3"}));
            QCOMPARE(r.in.count, QString());   // 0 places: an empty cell
            QCOMPARE(r.in.ratio1, QStringLiteral("0.1"));
            QCOMPARE(QStringList(r.out.qty.begin(), r.out.qty.end()), (QStringList{"300", "0", "0", "0", "7"}));
            QCOMPARE((QStringList{r.out.count, r.out.ratio1, r.out.ratio2}), (QStringList{"4", "0.05", "0.15"}));
            // One header row whichever way it began: made by the save for K1, taken over for K2. A
            // second one would hold the totals twice.
            QCOMPARE(data().scalar(QStringLiteral(R"(SELECT count(*) FROM "仕上部位別資料" WHERE "工事NO" = ? AND "キー" = 0)"), {no}).toInt(), 1);
        }
        // A header made by the save gets the part code 000. The one K2 already had keeps its code
        // HDR, so code that looks for the header must go by キー and not by 部位ｺｰﾄﾞ.
        QCOMPARE(data().scalar(QStringLiteral(R"(SELECT "部位ｺｰﾄﾞ" FROM "仕上部位別資料" WHERE "工事NO" = 'K1' AND "キー" = 0)")).toString(),
                 QStringLiteral("000"));
        // The save has to update the existing header in place. Deleting and inserting it again
        // would lose 建築面積m2 and 用途名, which SiageSheet isn't given here.
        Db::Rows h = data().query(QStringLiteral(R"(SELECT * FROM "仕上部位別資料" WHERE "工事NO" = 'K2' AND "キー" = 0)"));
        QVERIFY(h.next());
        QCOMPARE(h.value(QStringLiteral("部位ｺｰﾄﾞ")).toString(), QStringLiteral("HDR"));
        QCOMPARE(h.value(QStringLiteral("建築面積m2")).toString(), QStringLiteral("850.5"));
        QCOMPARE(h.value(QStringLiteral("用途名")).toString(), QStringLiteral("事務所"));
        // the number as typed with blanks is the same project
        QCOMPARE(Siage_Read(data(), QStringLiteral(" K1 ")).inner.size(), size_t(2));
        QCOMPARE(Siage_Divisors(data(), QStringLiteral("K1 ")).volume, 6000.0);
        // a second save replaces the part rows
        s.inner.pop_back();
        Siage_Save(data(), QStringLiteral("K1"), storedName(QStringLiteral("K1")), s);
        // K1 now has one inside and one outside part, so the dropped 12345 is gone. K2 keeps its
        // three, which shows that the replacement is limited to one project.
        QCOMPARE(partRows(QStringLiteral("K1")), 2);
        QCOMPARE(partRows(QStringLiteral("K2")), 3);
    }

    void failedSaveKeepsTheOldRows() {
        TestEnv env;
        env.connect();
        SiageSheet s;
        s.inner = {{"101", "床", "1", "", ""}};
        // The fittings quantities are stored in the header row, so setting one lets the test
        // follow the header as well as the parts.
        s.in.qty[0] = QStringLiteral("5");
        RecordFixtures::registerProject(QStringLiteral("K1"));
        Siage_Save(data(), QStringLiteral("K1"), storedName(QStringLiteral("K1")), s);
        // Fails on code 103 only, so that row 102 can already be written when the error comes.
        // SQLite's ABORT undoes just the failing statement; the old rows return only if the save
        // rolls back its whole transaction.
        data().exec(QStringLiteral(R"(CREATE TRIGGER fail_insert BEFORE INSERT ON "仕上部位別資料" WHEN NEW."部位ｺｰﾄﾞ" = '103' )"
                                   R"(BEGIN SELECT RAISE(ABORT, 'injected failure'); END)"));
        SiageSheet t;
        t.inner = {{"102", "壁", "2", "", ""}, {"103", "天井", "3", "", ""}};
        t.in.qty[0] = QStringLiteral("9");
        QVERIFY_THROWS_EXCEPTION(QrtError, Siage_Save(data(), QStringLiteral("K1"), storedName(QStringLiteral("K1")), t));
        const SiageSheet r = Siage_Read(data(), QStringLiteral("K1"));
        QCOMPARE(r.inner.size(), size_t(1));
        QCOMPARE(r.inner[0].code, QStringLiteral("101"));
        // The header must be back as well: 5 from the first save and not 9 from the failed one.
        QCOMPARE(r.in.qty[0], QStringLiteral("5"));
        // a failed check writes nothing either
        t.inner = {{"104", "", "", "", ""}, {"104", "", "", "", ""}};
        // The trigger is still in place but doesn't match 104, so this exception comes from the
        // duplicate code and not from the database.
        QVERIFY_THROWS_EXCEPTION(QrtError, Siage_Save(data(), QStringLiteral("K1"), storedName(QStringLiteral("K1")), t));
        QCOMPARE(Siage_Read(data(), QStringLiteral("K1")).inner[0].code, QStringLiteral("101"));
    }

    // Through the window: a failed save shows the error and asks whether to
    // leave without saving (Cancel stays); the sheet reopened shows what was saved.
    void sheetSaveAndReopen() {
        TestEnv env;
        env.connect();
        overview(QStringLiteral("K1"), 6000, 2000);
        F_仕上数量 *w = openSheet(QStringLiteral("K1"));
        QVERIFY(w);
        // Every grid row needs a place to type, so a project without parts still gets one row on
        // each side, where partRows would count 0.
        QCOMPARE(w->ss[0]->maxRows(), 1);   // no part rows: one empty row each
        QCOMPARE(w->ss[1]->maxRows(), 1);
        QCOMPARE(w->T_001->text(), QStringLiteral("K1"));
        // The two refused characters leave 1, 0 and 1, so the cell holds 101.
        type(w->ss[0], 1, 1, QStringLiteral("1-0.1"));   // sign and point dropped
        QCOMPARE(w->ss[0]->text(1, 1), QStringLiteral("101"));
        QCOMPARE(w->ss[0]->activeCol(), 2);
        type(w->ss[0], 2, 1, QStringLiteral("床"));
        type(w->ss[0], 3, 1, QStringLiteral("1200"));
        type(w->ss[2], 3, 1, QStringLiteral("12"));
        // Catches the updates and lets inserts through. The save then breaks off after it may have
        // written something, and the count of 0 part rows below shows that nothing of it remained.
        data().exec(QStringLiteral(R"(CREATE TRIGGER fail_update BEFORE UPDATE ON "仕上部位別資料" )"
                                   R"(BEGIN SELECT RAISE(ABORT, 'injected failure'); END)"));
        // Used up in order: OK closes the error box, Cancel answers the question whether to leave
        // without saving.
        env.answers = {MsgBox::Response{MsgBox::Ok, {}}, MsgBox::Response{MsgBox::Cancel, {}}};
        w->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
        flush();
        QCOMPARE(env.boxes.size(), 2);
        QCOMPARE(int(env.boxes.first().icon), int(MsgBox::Icon::Critical));
        QCOMPARE(env.lastText(), QStringLiteral("保存しないで終了しますか？"));   // Cancel: stays
        QVERIFY(RecordSheets::loaded(QStringLiteral("F_仕上数量")));
        QCOMPARE(partRows(QStringLiteral("K1")), 0);
        // With the trigger gone, the same command saves and leaves. The typed cells have survived
        // the failed attempt, as the reopened sheet shows.
        data().exec(QStringLiteral(R"(DROP TRIGGER fail_update)"));
        w->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
        flush();
        QVERIFY(!RecordSheets::visitInProgress());

        // The earlier sheet has been unloaded, so the pointer must be fetched anew before any
        // further use.
        w = openSheet(QStringLiteral("K1"));
        QVERIFY(w);
        QCOMPARE(w->ss[0]->maxRows(), 1);
        // Quantity and ratios come from the table now: 1200 / 6000 is 0.20 and 1200 / 2000 is
        // 0.600.
        QCOMPARE((QStringList{w->ss[0]->text(1, 1), w->ss[0]->text(2, 1), shown(w->ss[0], 3, 1), shown(w->ss[0], 4, 1),
                              shown(w->ss[0], 5, 1)}),
                 (QStringList{"101", "床", "1200.00", "0.20", "0.600"}));
        QCOMPARE(w->ss[2]->text(3, 1), QStringLiteral("12"));
        // This quantity was never typed. It was saved as 0 and therefore reads "0" after
        // reopening, not an empty text.
        QCOMPARE(w->ss[2]->text(2, 1), QStringLiteral("0"));
        QCOMPARE(w->ss[2]->activeCol(), 2);
        QCOMPARE(w->ss[2]->activeRow(), 1);
    }

    // ---- row commands -------------------------------------------------------------

    void rowCommandsOnTheFourGrids_data() {
        QTest::addColumn<int>("grid");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("codes");   // column 1 afterwards
        // Inserting adds a row, so three codes become four entries with the empty one at row 2.
        // Deleting keeps the row count and leaves an empty row at the end.
        QTest::newRow("内部 行挿入") << 0 << "mnu_edit_G_In" << QStringList{"101", "", "102", "103"};
        QTest::newRow("外部 行削除") << 1 << "mnu_Edit_Delete" << QStringList{"101", "103", ""};
        // Adding appends ten rows at once: the three codes are followed by ten empty texts.
        QTest::newRow("外部 行追加") << 1 << "mnu_edit_Plus" << (QStringList{"101", "102", "103"} + QStringList(10));
        const QStringList names{"建具", "塗装", "ガラス", "モルタル", "コーキング"};
        // The five fittings rows are fixed, so each command must leave these two grids as they
        // were.
        for (int g : {2, 3})
            for (const char *c : {"mnu_edit_G_In", "mnu_edit_G_In_Cp", "mnu_Edit_Delete", "mnu_edit_Plus"})
                QTest::newRow(qPrintable(QStringLiteral("ss(%1) %2").arg(g + 1).arg(QString::fromUtf8(c)))) << g << c << names;
    }
    void rowCommandsOnTheFourGrids() {
        QFETCH(int, grid);
        QFETCH(QString, command);
        QFETCH(QStringList, codes);
        TestEnv env;
        env.connect();
        overview(QStringLiteral("K1"), 6000, 2000);
        for (int side : {0, 1})
            for (const char *c : {"101", "102", "103"})
                part(QStringLiteral("K1"), side, QString::fromUtf8(c), QStringLiteral("部位"), 1);
        F_仕上数量 *w = openSheet(QStringLiteral("K1"));
        QVERIFY(w);
        Spread *s = w->ss[size_t(grid)];
        // The values 10 to 50 mark the rows, so a shifted row would show even where the names look
        // right.
        for (int r = 1; r <= 5 && grid >= 2; ++r)
            w->ss[size_t(grid)]->setText(2, r, QString::number(r * 10));
        s->setFocus();
        s->setActiveCell(2, 2);
        // The row commands act on a whole row, so row 2 is selected through its header after the
        // active cell has been set.
        clickHeader(s->verticalHeader(), 2);
        w->editMenu->menu()->findChild<QAction *>(command)->trigger();
        QCOMPARE(column(s, 1), codes);
        if (grid >= 2) {
            // The sheet has one edit menu for four grids. A command that is refused by a fittings
            // grid must not fall through to one of the part grids.
            QCOMPARE(column(w->ss[0], 1), (QStringList{"101", "102", "103"}));   // no other grid took the command
            QCOMPARE(column(w->ss[1], 1), (QStringList{"101", "102", "103"}));
            QCOMPARE(column(s, 2), (QStringList{"10", "20", "30", "40", "50"}));   // painting stays painting
            // Painting takes no 個所, so that cell is locked. Had a row been inserted or removed,
            // the lock would stand on the wrong row.
            QVERIFY(s->isLocked(3, 2));
        }
    }

    // The right click offers the row items only on whole rows, and the
    // fittings grids have no popup.
    void rightClickSetsTheItems() {
        TestEnv env;
        env.connect();
        overview(QStringLiteral("K1"), 6000, 2000);
        part(QStringLiteral("K1"), 0, QStringLiteral("101"), QStringLiteral("床"), 1);
        F_仕上数量 *w = openSheet(QStringLiteral("K1"));
        QVERIFY(w);
        auto enabled = [w](const char *name) { return w->editMenu->action(QString::fromUtf8(name))->isEnabled(); };
        // Clicks the centre of the cell on the viewport, so the popup is opened by a real mouse
        // event and its items are set the way they are for a user.
        auto rightClick = [](Spread *s, int col, int row) {
            const QRect cell = s->visualRect(s->model()->index(row - 1, col - 1));
            QTest::mouseClick(s->viewport(), Qt::RightButton, {}, cell.center());
        };
        QMenu *menu = w->editMenu->menu();
        w->ss[0]->setActiveCell(4, 1);
        rightClick(w->ss[0], 4, 1);
        QTRY_VERIFY(menu->isVisible());
        // Column 4 is a ratio cell: copying and deleting are off there, while adding rows, which
        // needs no selection, stays on.
        QVERIFY(!enabled("mnu_Edit_Copy"));
        QVERIFY(!enabled("mnu_Edit_Delete"));
        QVERIFY(enabled("mnu_edit_Plus"));
        // Hidden before the next click, or the next wait for a visible menu would pass on the old
        // one.
        menu->hide();
        w->ss[0]->setActiveCell(2, 1);
        rightClick(w->ss[0], 2, 1);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(enabled("mnu_Edit_Copy"));
        QVERIFY(!enabled("mnu_edit_G_In"));
        menu->hide();
        // Selects the whole row first. The right click that follows lands inside the selection and
        // must keep it, otherwise the row items would be disabled again.
        clickHeader(w->ss[0]->verticalHeader(), 1);
        rightClick(w->ss[0], 2, 1);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(enabled("mnu_edit_G_In") && enabled("mnu_Edit_Delete") && enabled("mnu_Edit_Cut"));
        menu->hide();
        // the click reaches the third sheet, and its menu would show at once
        QSignalSpy clicked(w->ss[2], &Spread::rightClicked);
        rightClick(w->ss[2], 2, 1);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!menu->isVisible());
    }

    // Delete outside editing clears only where the sheet allows it.
    void deleteKey_data() {
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("clears");
        QTest::newRow("内部 数量") << 0 << 3 << 1 << true;
        QTest::newRow("内部 延床当り") << 0 << 4 << 1 << false;
        QTest::newRow("建具 数量") << 2 << 2 << 3 << true;
        QTest::newRow("建具 個所") << 2 << 3 << 1 << true;
        QTest::newRow("建具 延床当り") << 3 << 4 << 1 << false;
        QTest::newRow("建具 名称") << 3 << 1 << 2 << false;
    }
    void deleteKey() {
        QFETCH(int, grid);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(bool, clears);
        TestEnv env;
        env.connect();
        overview(QStringLiteral("K1"), 6000, 2000);
        part(QStringLiteral("K1"), 0, QStringLiteral("101"), QStringLiteral("床"), 1200);
        // Set straight in the table, so that the ratio cell has something to lose when Delete is
        // pressed on it.
        data().exec(QStringLiteral(R"(UPDATE "仕上部位別資料" SET "延床当り" = 0.2)"));
        F_仕上数量 *w = openSheet(QStringLiteral("K1"));
        QVERIFY(w);
        Spread *s = w->ss[size_t(grid)];
        for (int r = 1; r <= 5 && grid >= 2; ++r)
            s->setText(2, r, QStringLiteral("1"));
        // Written by the program, which also reaches cells the user can't edit. The ratio in
        // column 4 then has a value that Delete must not remove.
        if (grid >= 2) {
            s->setText(3, 1, QStringLiteral("2"));
            s->setText(4, 1, QStringLiteral("3"));
        }
        const QString before = s->text(col, row);
        // Guards the test itself: on an empty cell the comparison after the key press would say
        // nothing about Delete.
        QVERIFY(!before.isEmpty());
        s->setFocus();
        s->setActiveCell(col, row);
        QTest::keyClick(s, Qt::Key_Delete);
        QCOMPARE(s->text(col, row).isEmpty(), clears);
        if (grid == 0 && clears)
            QCOMPARE(s->text(4, row), QString());   // the ratio follows its quantity
    }

    // ---- key walks --------------------------------------------------------------------

    void fittingsWalk_data() {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("(2,1) -> (3,1)") << false << QPoint(2, 1) << QPoint(3, 1);
        // Column 3 is a stop in row 1, so Enter goes from there to the quantity of row 2. From row
        // 4 the walk passes straight down column 2, and it ends at row 5.
        QTest::newRow("(3,1) -> (2,2)") << false << QPoint(3, 1) << QPoint(2, 2);
        QTest::newRow("(2,4) -> (2,5)") << false << QPoint(2, 4) << QPoint(2, 5);
        QTest::newRow("(2,5) stays") << false << QPoint(2, 5) << QPoint(2, 5);
        QTest::newRow("shift (2,4) -> (2,3)") << true << QPoint(2, 4) << QPoint(2, 3);
        // Shift walks the same stops backwards, so from the quantity of row 2 it returns to column
        // 3 of row 1 and not to column 2.
        QTest::newRow("shift (2,2) -> (3,1)") << true << QPoint(2, 2) << QPoint(3, 1);
        QTest::newRow("shift (3,1) -> (2,1)") << true << QPoint(3, 1) << QPoint(2, 1);
        QTest::newRow("shift (2,1) stays") << true << QPoint(2, 1) << QPoint(2, 1);
    }
    void fittingsWalk() {
        QFETCH(bool, shift);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        TestEnv env;
        env.connect();
        F_仕上数量 *w = openSheet(QStringLiteral("K1"));
        QVERIFY(w);
        Spread *s = w->ss[3];
        s->setFocus();
        s->setActiveCell(from.x(), from.y());
        QTest::keyClick(s, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QPoint(s->activeCol(), s->activeRow()), to);
    }

    void partsWalk() {
        TestEnv env;
        env.connect();
        F_仕上数量 *w = openSheet(QStringLiteral("K1"));
        QVERIFY(w);
        Spread *s = w->ss[0];
        s->setMaxRows(2);
        s->setFocus();
        s->setActiveCell(1, 1);
        QList<QPoint> seen;
        // Seven presses on two rows: five moves reach the last quantity and the other two must
        // stay there. Columns 4 and 5 are never stops, since the ratios are calculated.
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(s, Qt::Key_Return);
            seen << QPoint(s->activeCol(), s->activeRow());
        }
        QCOMPARE(seen, (QList<QPoint>{{2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {3, 2}, {3, 2}}));
        QTest::keyClick(s, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(s, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(s, Qt::Key_Return, Qt::ShiftModifier);
        // Three steps back from (3,2) pass (2,2) and (1,2) and end on (3,1), again without
        // touching the ratio columns.
        QCOMPARE(QPoint(s->activeCol(), s->activeRow()), QPoint(3, 1));
    }

    // ---- take-off views -----------------------------------------------------------------

    void takeoffView() {
        TestEnv env;
        env.connect();
        Load_KaiKouseiTable();
        takeoffRoom(0, 1, QStringLiteral("101"), QStringLiteral("事務室"), 20, 18, 45);
        takeoffPart(0, 2, QStringLiteral("事務室"), 11, QStringLiteral("10"), 20);
        takeoffPart(0, 3, QStringLiteral("事務室"), 11, QStringLiteral("20"), 18);
        takeoffPart(0, 4, QStringLiteral("事務室"), 11, QStringLiteral("30"), 20);
        takeoffPart(0, 5, QStringLiteral("事務室"), 11, QStringLiteral("40"), 18);
        // The code is stored with blanks around it and still has to land in the columns for part
        // 50.
        takeoffPart(0, 6, QStringLiteral("事務室"), 12, QStringLiteral(" 50 "), 45);
        // Perimeter 0 and wall NULL are the two kinds of unusable base. The parts of this room
        // have quantities all the same, so only their ratios can be missing.
        takeoffRoom(0, 7, QStringLiteral("102"), QStringLiteral("倉庫"), 3, 0, QVariant::fromValue(nullptr));
        takeoffPart(0, 8, QStringLiteral("倉庫"), 999, QStringLiteral("10"), 1);
        takeoffPart(0, 9, QStringLiteral("倉庫"), 999, QStringLiteral("20"), 2);
        takeoffPart(0, 10, QStringLiteral("倉庫"), 999, QStringLiteral("50"), 2);
        takeoffPart(0, 11, QStringLiteral("倉庫"), 999, QStringLiteral("99"), 5);
        takeoffRoom(0, 12, QStringLiteral("103"), QStringLiteral("床なし"), 0, 4, 4);
        takeoffPart(0, 13, QStringLiteral("床なし"), 1, QStringLiteral("10"), 7);
        takeoffRoom(1, 1, QStringLiteral("E1"), QStringLiteral("外壁北"), 0, 10, 30);
        takeoffPart(1, 2, QStringLiteral("外壁北"), 11, QStringLiteral("50"), 30);
        Schema::insert(data(), QStringLiteral("建具内外記号別"),
                       {{QStringLiteral("内外区分"), 1}, {QStringLiteral("建具記号"), QStringLiteral("AW1")}, {QStringLiteral("個所"), 4}});
        // 内外区分 is neither 0 nor 1 here. The entry keeps its place in the third sheet as an empty
        // row, and the entry after it stands one row lower.
        Schema::insert(data(), QStringLiteral("建具内外記号別"), {{QStringLiteral("内外区分"), 7}, {QStringLiteral("建具記号"), QStringLiteral("?")}});
        Schema::insert(data(), QStringLiteral("建具内外記号別"),
                       {{QStringLiteral("内外区分"), 0}, {QStringLiteral("建具記号"), QStringLiteral("WD1")}, {QStringLiteral("塗装数量"), 2.5}});

        G().Edit_Mode = 1;
        F_仕上データ v;
        QVERIFY(v.loadedOk());
        Spread *in = v.ss2;
        // Rows 1 and 2 hold the captions and are locked; the data starts at row 3 on each of the
        // three sheets.
        QCOMPARE(in->text(2, 2), QStringLiteral("部屋NO"));
        QVERIFY(in->isLocked(2, 2));
        auto row = [](Spread *s, int r, int cols) {
            QStringList l;
            for (int c = 1; c <= cols; ++c)
                l << s->model()->index(r - 1, c - 1).data().toString();
            return l;
        };
        // Each part quantity is followed by its ratio: code 10 gives 20 / 20 = 1.00 by floor and
        // code 20 gives 18 / 18 = 1.00 by perimeter. Code 50 has two, 45 / 45 = 1.00 by wall and
        // 45 / 20 = 2.25 by floor. Code 40 comes after code 50 in the columns.
        QCOMPARE(row(in, 3, 19), (QStringList{"2", "101", "事務室", "1.00", "20.00", "18.00", "45.00", "20.00", "1.00", "18.00",
                                              "1.00", "20.00", "1.00", "45.00", "1.00", "2.25", "18.00", "1.00", "3.00"}));
        // unknown floor 0; an empty or 0 base leaves its ratio empty; an unknown part code fills nothing
        QCOMPARE(row(in, 4, 19), (QStringList{"0", "102", "倉庫", "1.00", "3.00", "0.00", "", "1.00", "0.33", "2.00", "",
                                              "", "", "2.00", "", "0.67", "", "", "3.00"}));
        // The quantity 7 is shown although the floor area is 0; just the ratio beside it stays
        // empty.
        QCOMPARE(row(in, 5, 9), (QStringList{"F", "103", "床なし", "1.00", "0.00", "4.00", "4.00", "7.00", ""}));
        QCOMPARE(in->text(1, 6), QString());
        QCOMPARE(row(v.ss1, 3, 6), (QStringList{"E1", "外壁北", "1.00", "0.00", "10.00", "30.00"}));
        QCOMPARE(v.ss1->text(1, 4), QString());   // external parts are not rows
        // The first column joins the word for the side with its number, giving 外部1 and 内部0.
        QCOMPARE(row(v.ss3, 3, 3), (QStringList{"外部1", "AW1", "4.00"}));
        QCOMPARE(row(v.ss3, 4, 2), (QStringList{"", ""}));
        QCOMPARE(row(v.ss3, 5, 5), (QStringList{"内部0", "WD1", "", "", "2.50"}));
    }

    // The caption rows read as captions: centred texts, and a word written
    // one character a column closes up on the line between its columns.
    void takeoffCaptions() {
        TestEnv env;
        env.connect();
        Load_KaiKouseiTable();
        F_仕上データ v;
        QVERIFY(v.loadedOk());
        auto align = [](Spread *s, int col, int row) {
            // Masks out the vertical part of the alignment, so the comparisons concern the
            // horizontal one alone.
            return Qt::Alignment(s->model()->index(row - 1, col - 1).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        };
        const std::pair<int, Qt::Alignment> row1[] = {{5, Qt::AlignHCenter}, {8, Qt::AlignHCenter},  {10, Qt::AlignRight},
                                                      {11, Qt::AlignLeft},   {12, Qt::AlignRight},   {13, Qt::AlignLeft},
                                                      {15, Qt::AlignHCenter}, {17, Qt::AlignRight}, {18, Qt::AlignLeft}};
        for (const auto &[col, a] : row1)
            QVERIFY2(align(v.ss2, col, 1) == a, qPrintable(v.ss2->text(col, 1)));
        for (Spread *s : {v.ss1, v.ss2, v.ss3})
            for (int c = 1; c <= s->maxCols(); ++c)
                QVERIFY2(align(s, c, 2) == Qt::AlignHCenter, qPrintable(s->text(c, 2)));
        QVERIFY(align(v.ss1, 4, 1) == Qt::AlignHCenter);
        // Further down this column holds figures, but its caption cell must be of text kind to
        // show a character.
        QCOMPARE(v.ss2->cellType(10, 1).kind, Spread::Kind::Text);
        // Nothing has been loaded, so this also shows that the data rows get their alignment
        // without having data.
        QVERIFY(align(v.ss2, 5, 3) == Qt::AlignRight);   // figures stay right
    }

    void emptyTakeoffShowsEmptySheets() {
        TestEnv env;
        env.connect();
        Load_KaiKouseiTable();
        F_仕上データ v;
        QVERIFY(v.loadedOk());
        QCOMPARE(env.boxes.size(), 0);
        for (Spread *s : {v.ss1, v.ss2, v.ss3}) {
            QCOMPARE(s->maxRows(), 502);
            // The two rows counted are the captions; the other rows exist for display but hold
            // nothing, and no message is shown about it.
            QCOMPARE(s->dataRowCount(), 2);
        }
    }

    void externalViewByRoom() {
        TestEnv env;
        env.connect();
        Load_KaiKouseiTable();
        takeoffRoom(1, 1, QStringLiteral("E1"), QStringLiteral("外壁北"), 0, 10, 30);
        takeoffPart(1, 2, QStringLiteral("外壁北"), 11, QStringLiteral("50"), 30);
        takeoffPart(1, 3, QStringLiteral("外壁北"), 11, QStringLiteral("60"), 12.5);
        takeoffRoom(1, 4, QStringLiteral("E2"), QStringLiteral("外壁南"), 0, 10, 30);
        takeoffPart(1, 5, QStringLiteral("外壁南"), 11, QStringLiteral("50"), 8);
        // The lists below are found by room name, so this room on the other side shares the name
        // on purpose and its part 10 appears in the result. The part of 外壁南 doesn't.
        takeoffRoom(0, 1, QStringLiteral("I1"), QStringLiteral("外壁北"), 5, 5, 5);   // same name inside
        takeoffPart(0, 2, QStringLiteral("外壁北"), 11, QStringLiteral("10"), 5);
        takeoffRoom(1, 6, QStringLiteral("E3"), QStringLiteral("庇"), 0, 1, 1);
        takeoffRoom(1, 7, QString(), QStringLiteral("番号なし"), 0, 1, 1);

        F_仕上データ v;
        v.show();
        v.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        QStringList rooms;
        QList<QStringList> listed;
        Modal::setHandler([&](QDialog &d) {
            auto *r = static_cast<F_外部仕上 *>(&d);
            // The view hands the room to the dialog through G(), so the handler can read which
            // room was double-clicked.
            rooms << G().Cur_HeyaMeisyo.toString();
            QStringList l;
            // dataRowCount ends the loop at the last filled row; maxRows would add hundreds of
            // empty entries. This list has no caption rows, so it starts at 1.
            for (int i = 1; i <= r->ss1->dataRowCount(); ++i)
                l << r->ss1->text(1, i) + QLatin1Char('/') + r->ss1->text(2, i) + QLatin1Char('/') + r->ss1->model()->index(i - 1, 2).data().toString();
            listed << l;
            r->findChild<QAction *>(QStringLiteral("menu_Close"))->trigger();
        });
        auto doubleClick = [&v](int row) {
            const QRect cell = v.ss1->visualRect(v.ss1->model()->index(row - 1, 1));
            QTest::mouseDClick(v.ss1->viewport(), Qt::LeftButton, {}, cell.center());
        };
        doubleClick(2);   // caption rows
        doubleClick(7);   // a room without number
        doubleClick(3);
        doubleClick(5);   // no parts
        // Four double clicks and only two rooms: the others must not open a dialog at all.
        QCOMPARE(rooms, (QStringList{"外壁北", "庇"}));
        QCOMPARE(listed.at(0), (QStringList{"50/名称50/30.00", "60/名称60/12.50", "10/名称10/5.00"}));
        QCOMPARE(listed.at(1), QStringList{});
    }

    // 切り取り on the external view: whole rows go, cells are emptied.
    void externalViewCut() {
        TestEnv env;
        env.connect();
        for (int i = 1; i <= 3; ++i)
            takeoffPart(1, i, QStringLiteral("外壁"), 11, QString::number(i * 10), i);
        // The dialog is built directly here and reads its room from G(), so the name has to be set
        // before the constructor runs.
        G().Cur_HeyaMeisyo = QStringLiteral("外壁");
        F_外部仕上 r;
        r.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r));
        clickHeader(r.ss1->verticalHeader(), 1);
        r.editMenu->action(QStringLiteral("mnu_edit_Cut"))->trigger();
        // The row below has moved up, so code 20 now stands first, and the total number of rows is
        // unchanged.
        QCOMPARE(r.ss1->text(1, 1), QStringLiteral("20"));
        QCOMPARE(r.ss1->maxRows(), 502);
        // With the row still selected, the second cut would remove a whole row again and not just
        // empty the name cell.
        r.ss1->clearSelection();
        r.ss1->setActiveCell(2, 1);
        r.editMenu->action(QStringLiteral("mnu_edit_Cut"))->trigger();
        QCOMPARE(r.ss1->text(2, 1), QString());
        QCOMPARE(r.ss1->text(1, 1), QStringLiteral("20"));
        // The second cut has replaced the first on the clipboard. Trimming drops any line end or
        // tab that the copied cell brings along.
        QCOMPARE(QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("名称20"));
    }

    // A person opens the finishing sheet from the list, enters parts and
    // fittings, browses the take-off and comes back, leaves and finds
    // everything again; the close box of the take-off also comes back.
    void throughTheMainList() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("山田"), QStringLiteral("pw"));
        Load_KaiKouseiTable();
        overview(QStringLiteral("K1"), 6000, 2000);
        takeLoginLock(QStringLiteral("山田"));
        F_物件一覧 main(QStringLiteral("山田"));
        main.show();
        main.Data_Display();
        QCOMPARE(main.Spread_A->text(2, 1), QStringLiteral("K1"));
        // The list opens the project of the active row, so the cell is set before the button is
        // pressed.
        main.Spread_A->setActiveCell(2, 1);
        QPushButton *open = main.findChild<QPushButton *>(QStringLiteral("Command12"));
        QVERIFY(open && open->isEnabled());
        int views = 0;
        // This handler is entered again while it is running: the pass for the finishing sheet
        // clicks Command3, and that opens the take-off view inside it. The object name separates
        // the two cases, and views counts the inner ones.
        Modal::setHandler([&](QDialog &d) {
            if (d.objectName() == QStringLiteral("F_仕上データ")) {
                ++views;
                QVERIFY(!RecordSheets::loaded(QStringLiteral("F_仕上数量"))->isVisible());
                if (views == 1)
                    static_cast<F_仕上データ &>(d).findChild<QAction *>(QStringLiteral("menu_Close"))->trigger();
                else
                    d.close();   // the close box
                return;
            }
            QCOMPARE(d.objectName(), QStringLiteral("F_仕上数量"));
            auto *w = static_cast<F_仕上数量 *>(&d);
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            QCOMPARE(w->findChild<QAction *>(QStringLiteral("Hyouji_Siage"))->isEnabled(), false);
            type(w->ss[0], 1, 1, QStringLiteral("101"));
            type(w->ss[0], 2, 1, QStringLiteral("床"));
            type(w->ss[0], 3, 1, QStringLiteral("1200"));
            // The menu command goes to the grid with the focus, so the outside sheet must have it
            // before rows are added.
            w->ss[1]->setFocus();
            w->findChild<QAction *>(QStringLiteral("mnu_edit_Plus"))->trigger();
            // The one row of a new sheet plus ten added ones.
            QCOMPARE(w->ss[1]->maxRows(), 11);
            // Row 2 is filled before row 1 on purpose; after reopening, 200 must still come before
            // 201.
            type(w->ss[1], 1, 2, QStringLiteral("201"));
            type(w->ss[1], 3, 2, QStringLiteral("50"));
            type(w->ss[1], 1, 1, QStringLiteral("200"));
            type(w->ss[3], 2, 1, QStringLiteral("300"));
            type(w->ss[3], 2, 3, QStringLiteral("20"));
            w->Command3->click();
            QCOMPARE(views, 1);
            QVERIFY(w->isVisible());
            w->Command3->click();
            QCOMPARE(views, 2);
            QVERIFY(w->isVisible());
            // One inside and two outside parts. The nine outside rows left empty are neither
            // stored nor reported as missing codes, or a box would have appeared.
            QCOMPARE(partRows(QStringLiteral("K1")), 3);   // saved before the view
            w->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
        });
        open->click();
        flush();
        QVERIFY(!RecordSheets::visitInProgress());
        QCOMPARE(env.boxes.size(), 0);

        // Replaces the first handler, since this visit only reads. The sheet is opened through the
        // menu this time, not by the button.
        Modal::setHandler([&](QDialog &d) {
            auto *w = static_cast<F_仕上数量 *>(&d);
            // The added empty rows weren't kept, so the grid is now as long as its stored parts.
            QCOMPARE(w->ss[1]->maxRows(), 2);
            QCOMPARE(column(w->ss[1], 1), (QStringList{"200", "201"}));
            // 50 / 2000 is 0.025, which two decimals show as 0.03.
            QCOMPARE(shown(w->ss[1], 5, 2), QStringLiteral("0.03"));
            QCOMPARE(shown(w->ss[3], 2, 3), QStringLiteral("20.00"));
            QCOMPARE(shown(w->ss[3], 5, 1), QStringLiteral("0.15"));
            w->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
        });
        main.findChild<QAction *>(QStringLiteral("Hyouji_Siage"))->trigger();
        flush();
        QVERIFY(!RecordSheets::visitInProgress());
        main.close();
    }
};

// Supplies main() with the application object that the windows need. The class is declared in a
// .cpp file, so the generated moc code has to be included after it for the slots to be found and
// run.
QTEST_MAIN(TstSiage)
#include "tst_siage.moc"
