/*
 * Runs the three comparison reports on generated projects and checks them at two levels: the
 * fields of the page model, and the words, fonts and positions in a printed PDF. The path is
 * projects() into the databases, compared() into an averaged Comparison, report() into a
 * PrintReport, and run() into pages that can be read or written out. The window tests go through
 * the main list instead and answer the dialogs with a Modal handler. Data must be stored before
 * the comparison is built, and a report must have run before its pages are read.
 */
#include "TestSupport.h"
#include "compare/A_工事金額比較.h"
#include "compare/A_躯体数量比較.h"
#include "compare/A_躯体数量比較2.h"
#include "compare/F_比較表.h"
#include "compare/M_比較表表示.h"
#include "core/AppState.h"
#include "core/F_ページ選択.h"
#include "core/F_日付選択.h"
#include "core/F_物件一覧.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/Modal.h"
#include "platform/ReportPreview.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"

#include <QAction>
#include <QDate>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// Padded to three digits, so 1 becomes K001 and the numbers sort as text in the order they were
// made.
QString no(int i) { return QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')); }

// n projects K001…, each with concrete and formwork above ground and two
// amount items; the first has a long name and site.
void projects(int n) {
    // The databases are taken from G(), so the caller connects its TestEnv first.
    Db &d = *G().DbData;
    for (int i = 1; i <= n; ++i) {
        const QString name = i == 1 ? u("第一中央ビルディング新築工事計画案") : QStringLiteral("物件%1").arg(i);
        // Only the total and the 地上 area are given. 基礎, 地下 and the volume stay out, which leaves
        // their ratios empty on the sheets.
        Schema::insert(d, u("工事概要"), {{u("工事ＮＯ"), no(i)}, {u("データ区分"), u("0")}, {u("工事名称"), name},
                                         {u("建設地"), i == 1 ? u("東京都") : u("大阪府")}, {u("用途名称"), u("事務所兼共同住宅等複合")},
                                         {u("構造名称"), u("RC")}, {u("階数Ｕ"), 1}, {u("階数Ｏ"), 5}, {u("階数ＰＨ"), 1},
                                         {u("法廷延床面積"), 1000.0}, {u("地上延床面積"), 1000.0}});
        Schema::insert(d, u("RC階部位材料別"), {{u("工事ＮＯ"), no(i)}, {u("部材コード"), 1}, {u("NO"), 1}, {u("階区分コード"), 3},
                                               {u("階コード"), 11}, {u("部位コード"), 6}, {u("数量"), 500.0}});
        // 3000 / 500 gives the formwork per concrete of 6.00 that the reports are checked for; the
        // 500 of concrete over 1000 ㎡ gives 0.500.
        Schema::insert(d, u("RC階部位材料別"), {{u("工事ＮＯ"), no(i)}, {u("部材コード"), 2}, {u("NO"), 1}, {u("階区分コード"), 3},
                                               {u("階コード"), 11}, {u("部位コード"), 6}, {u("数量"), 3000.0}});
        // id / 10 makes the order numbers 1 and 2. The two prices add up to 200,000 with shares of
        // 75 and 25 percent, and the dummy 見積金額 of 1 plays no part in them.
        for (int id : {10, 20})
            Schema::insert(d, u("見積金額"), {{u("工事ＮＯ"), no(i)}, {u("データ区分"), u("0")}, {u("ＮＯ１"), id / 10}, {u("ID"), id},
                                             {u("単価"), id == 10 ? 150000.0 : 50000.0}, {u("見積金額"), 1.0}});
    }
    // The items do not depend on n, so they are stored once. The first name is longer than the 25
    // characters a report line prints.
    Db &m = *G().DbMaster;
    Schema::insert(m, u("工事金額名称ﾏｽﾀ"), {{u("番号"), 1}, {u("合計区分"), 1}, {u("親ID"), 0},
                                             {u("名称"), u("ｹﾝﾁｸｺｳｼﾞﾎﾝﾀｲｶﾞｲｺｳﾌﾀｲｾﾂﾋﾞｶｾﾂｺｳｼﾞｦﾌｸﾑｲｯｼｷ")}, {u("ID"), 10}});
    Schema::insert(m, u("工事金額名称ﾏｽﾀ"), {{u("番号"), 2}, {u("合計区分"), 1}, {u("親ID"), 0}, {u("名称"), u("設備")}, {u("ID"), 20}});
}

// Projects are listed in number order and no last project is given. With n = 0 the list is empty
// and no average is added.
Comparison compared(int kind, int n) {
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << no(i);
    Comparison c = Hikaku_Display(*G().DbData, *G().DbMaster, kind, list, QString());
    Hikaku_Heikin(c);
    return c;
}

// The first two reports need sheet a only; the amount report takes the whole Comparison because
// its figures are in sheet b. The report is returned before run(), which is left to the caller.
std::unique_ptr<PrintReport> report(const Comparison &c) {
    switch (c.kind) {
    case 1: return std::make_unique<A_躯体数量比較2>(c.a);
    case 2: return std::make_unique<A_躯体数量比較>(c.a);
    default: return std::make_unique<A_工事金額比較>(c);
    }
}

// The construction number printed in each of the eight places of a page.
QStringList placeNumbers(int kind, const ReportPage &p) {
    // A place takes 31 fields in the structure report and 8 in the heading of the amount report,
    // so the second place's number is Field35 or Field9.
    QStringList out;
    for (int k = 0; k < 8; ++k)
        out << p.text(QStringLiteral("Field%1").arg(kind == 2 ? 4 + 31 * k : 1 + 8 * k));
    return out;
}

// Returns the first control of that name, or null when the page has none, which is how a hidden
// control shows. The pointer leads into the page, so it must not be kept longer than the page.
const ReportControl *control(const ReportPage &p, const QString &name) {
    for (const ReportControl &c : p.items)
        if (c.name == name)
            return &c;
    return nullptr;
}
// A control that is not on the page counts as not centred.
bool centred(const ReportPage &p, const QString &name) {
    const ReportControl *c = control(p, name);
    return c && (c->align & Qt::AlignHCenter);
}

// The main list of n projects, logged in and shown.
std::unique_ptr<F_物件一覧> mainList(TestEnv &env, int n) {
    // The projects are stored before Data_Display fills the list. Callers declare env before the
    // window, so the window is destroyed first.
    env.connect();
    env.addUser(u("A"), u("pw"));
    takeLoginLock(u("A"));
    projects(n);
    auto main = std::make_unique<F_物件一覧>(u("A"));
    main->show();
    main->Data_Display();
    return main;
}

// Page 1 of a report that has run, printed to a PDF file in `dir`.
QString page1Pdf(const Report &r, const QTemporaryDir &dir) {
    // The file lies in dir and goes with it, so the caller keeps dir until the PDF has been read.
    const QString path = dir.filePath(r.name() + QStringLiteral(".pdf"));
    r.writePdf(path, 1, 1);
    return path;
}

}  // namespace

// The three comparison reports on their page model, and printed from the
// comparison windows.
class TstCompareReports : public QObject {
    Q_OBJECT
private slots:
    // 30 lines a page: the projects, the average row, then empty ruled
    // lines up to the page's end; a list that ends on line 30 adds no page.
    void rcPages_data() {
        QTest::addColumn<int>("projects");
        QTest::addColumn<int>("pages");
        // The average takes a line of its own, so n projects need n + 1 lines: 29 fill page 1
        // exactly, and 30 make 31 lines and a second page.
        QTest::newRow("none: one empty page") << 0 << 1;
        QTest::newRow("29 and the average: one full page") << 29 << 1;
        QTest::newRow("30 and the average: the average tops page 2") << 30 << 2;
        QTest::newRow("59 and the average: two full pages") << 59 << 2;
    }
    void rcPages() {
        // This local hides the function of the same name, hence the :: in the call that stores the
        // data.
        QFETCH(int, projects);
        QFETCH(int, pages);
        TestEnv env;
        env.connect();
        ::projects(projects);
        const Comparison c = compared(1, projects);
        A_躯体数量比較2 r(c.a);
        r.run();
        QCOMPARE(r.pageCount(), pages);
        // Counts on across the pages, so it can be compared with the project number directly.
        int line = 0;
        for (int p = 1; p <= pages; ++p) {
            const ReportPage &page = r.page(p);
            QCOMPARE(page.text(u("ActPage")), QStringLiteral("PAGE-%1").arg(p));
            QCOMPARE(page.text(u("ActTitle")), u("***　躯体数量比較表１　***"));
            QStringList expected;
            for (int i = 0; i < 30; ++i) {
                ++line;
                // The average row has a single blank as its number, while the ruled lines after it
                // hold an empty string; the two must not be mixed up. Without projects there is no
                // average row.
                expected << (line <= projects ? no(line) : line == projects + 1 && projects ? u(" ") : QString());
            }
            QCOMPARE(page.texts(u("Field1")), expected);
        }
        if (!projects)
            return;
        // the average: centred only where it stands on page 1
        const int avgPage = (projects + 30) / 30, avgLine = projects % 30;
        const ReportPage &p = r.page(avgPage);
        QCOMPARE(p.texts(u("Field2"))[avgLine], u("平   均"));
        QCOMPARE(p.texts(u("Field3"))[avgLine], QStringLiteral("%1件").arg(projects));
        // A page holds one Field2 per line, so counting them in order finds the control of the
        // average's line. The counter moves on only for controls of that name.
        int seen = 0;
        for (const ReportControl &x : p.items)
            if (x.name == u("Field2") && seen++ == avgLine)
                QCOMPARE(bool(x.align & Qt::AlignHCenter), avgPage == 1);
        // a project line as the sheet shows it: names cut to 8, ratios at their decimals
        const ReportPage &first = r.page(1);
        QCOMPARE(first.texts(u("Field2"))[0], u("第一中央ビルディ"));
        QCOMPARE(first.texts(u("Field3"))[0], u("B1-5-P1"));
        QCOMPARE(first.texts(u("Field4"))[0], u("1000.00"));
        QCOMPARE(first.texts(u("Field6"))[0], u("0.500"));
        QCOMPARE(first.texts(u("Field10"))[0], u("6.00"));
        QCOMPARE(first.texts(u("Field18"))[0], u("0.500"));
        // The projects have no 基礎 area or quantity, so this ratio prints as nothing and not as
        // 0.000.
        QCOMPARE(first.texts(u("Field12"))[0], QString());
    }

    // The search conditions: one stands on the lower line, two 用途 above 構造.
    void rcSearchConditions_data() {
        QTest::addColumn<QString>("youto");
        QTest::addColumn<QString>("kozo");
        QTest::addColumn<QStringList>("upper");
        QTest::addColumn<QStringList>("lower");
        // Empty strings stand for controls left off the page, which the test checks separately for
        // the upper label.
        QTest::newRow("neither") << QString() << QString() << QStringList{"", ""} << QStringList{"", ""};
        QTest::newRow("用途 only") << u("事務所") << QString() << QStringList{"", ""} << QStringList{"用途  ：", "事務所"};
        QTest::newRow("構造 only") << QString() << u("RC") << QStringList{"", ""} << QStringList{"構造  ：", "RC"};
        QTest::newRow("both") << u("事務所") << u("RC") << QStringList{"用途  ：", "事務所"} << QStringList{"構造  ：", "RC"};
    }
    void rcSearchConditions() {
        QFETCH(QString, youto);
        QFETCH(QString, kozo);
        QFETCH(QStringList, upper);
        QFETCH(QStringList, lower);
        TestEnv env;
        env.connect();
        ::projects(31);
        // The conditions reach the report through G() and not through its constructor, so they are
        // set before it is built and run. 31 projects and the average make 32 lines, which puts
        // the heading on two pages.
        G().Search_Youto = youto;
        G().Search_Kozo = kozo;
        const Comparison c = compared(1, 31);
        A_躯体数量比較2 r(c.a);
        r.run();
        QCOMPARE(r.pageCount(), 2);
        for (int p = 1; p <= 2; ++p) {
            const ReportPage &page = r.page(p);
            QCOMPARE((QStringList{page.text(u("L_Yoto")), page.text(u("F_Yoto"))}), upper);
            QCOMPARE((QStringList{page.text(u("L_Kozo")), page.text(u("F_Kozo"))}), lower);
            // hidden unless filled
            QCOMPARE(control(page, u("L_Yoto")) != nullptr, !upper[0].isEmpty());
        }
    }

    // Eight places a page, the average first on page 1; a page not full
    // prints its other places empty, and eight columns make no second page.
    void placePages_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("projects");
        QTest::addColumn<int>("pages");
        // Both kinds break at the same counts because the average takes one of the eight places: 7
        // + 1 = 8 fits a page, 8 + 1 = 9 needs a second and 16 + 1 = 17 a third.
        for (int kind : {2, 3}) {
            const QByteArray k = kind == 2 ? "structure" : "amounts";
            QTest::newRow(k + ": none") << kind << 0 << 1;
            QTest::newRow(k + ": the average and 7") << kind << 7 << 1;
            QTest::newRow(k + ": the average and 8") << kind << 8 << 2;
            QTest::newRow(k + ": the average and 15") << kind << 15 << 2;
            QTest::newRow(k + ": the average and 16") << kind << 16 << 3;
        }
    }
    void placePages() {
        QFETCH(int, kind);
        QFETCH(int, projects);
        QFETCH(int, pages);
        TestEnv env;
        env.connect();
        ::projects(projects);
        const Comparison c = compared(kind, projects);
        auto r = report(c);
        r->run();
        QCOMPARE(r->pageCount(), pages);
        // Built in printing order, with the average's blank number in front, then cut into pages
        // of eight below.
        QStringList columns;
        if (projects)
            columns << u(" ");
        for (int i = 1; i <= projects; ++i)
            columns << no(i);
        for (int p = 1; p <= pages; ++p) {
            // mid gives a short or empty list past the end, and the loop after it fills up to
            // eight places. With no project, this makes one page of eight empty places.
            QStringList expected = columns.mid((p - 1) * 8, 8);
            while (expected.size() < 8)
                expected << QString();
            QCOMPARE(placeNumbers(kind, r->page(p)), expected);
            QCOMPARE(r->page(p).text(u("ActPage")), QStringLiteral("PAGE-%1").arg(p));
        }
        // The checks that follow read page 2, which exists only from 8 projects on.
        if (projects < 8)
            return;
        // the name and site centred in the first place of page 1 only
        const int name = kind == 2 ? 5 : 2, site = kind == 2 ? 6 : 3;
        // The first place of page 1 holds the average, whose label and count are centred. The next
        // place, and the first one of page 2, hold ordinary projects, although the latter uses the
        // same field numbers.
        QVERIFY(centred(r->page(1), QStringLiteral("Field%1").arg(name)));
        QVERIFY(centred(r->page(1), QStringLiteral("Field%1").arg(site)));
        QVERIFY(!centred(r->page(1), QStringLiteral("Field%1").arg(name + (kind == 2 ? 31 : 8))));
        QVERIFY(!centred(r->page(2), QStringLiteral("Field%1").arg(name)));
        QVERIFY(!centred(r->page(2), QStringLiteral("Field%1").arg(site)));
    }

    // What a place holds: names cut, the sheet's figures as it shows them.
    void placeTexts() {
        TestEnv env;
        env.connect();
        ::projects(2);
        const Comparison k2 = compared(2, 2);
        A_躯体数量比較 r2(k2.a);
        r2.run();
        const ReportPage &p2 = r2.page(1);
        // Place 0 is the average and place 1 the first project. For the sheet's upper rows i is
        // the row less 1, so row 8 is i = 7; from row 13 on it is the row less 2, so row 13 is i =
        // 11.
        auto at = [&p2](int place, int i) { return p2.text(QStringLiteral("Field%1").arg(4 + 31 * place + i)); };
        QCOMPARE(at(0, 1), u("平   均"));
        QCOMPARE(at(0, 2), u("2件"));
        QCOMPARE(at(1, 1), u("第一中央ビルディング新築工事計画"));   // 16 characters
        QCOMPARE(at(1, 3), u("事務所兼共同住宅"));                 // 8
        QCOMPARE(at(1, 5), u("B1-5-P1"));
        QCOMPARE(at(1, 7), u("1000.00"));
        QCOMPARE(at(1, 11), u("0.500"));    // row 13
        QCOMPARE(at(1, 14), u("6.00"));     // row 16
        // Both projects have the same quantities, so their average equals the value of each.
        QCOMPARE(at(0, 11), u("0.500"));
        QCOMPARE(at(1, 26), u("0.500"));    // row 28

        const Comparison k3 = compared(3, 2);
        A_工事金額比較 r3(k3);
        r3.run();
        const ReportPage &p3 = r3.page(1);
        // Item names run from Field65. Prices start at Field100 and percentages at Field136, and
        // each further place lies 72 higher, so the first project's total is Field172 and its
        // percentage Field208. The next number up is the first item.
        auto f = [&p3](int n) { return p3.text(QStringLiteral("Field%1").arg(n)); };
        QCOMPARE(f(65), u("ｹﾝﾁｸｺｳｼﾞﾎﾝﾀｲｶﾞｲｺｳﾌﾀｲｾﾂﾋﾞｶ"));   // 25 characters of the sheet's cell
        QCOMPARE(f(66), u("設備"));
        QCOMPARE(f(67), QString());
        QCOMPARE(f(1 + 8), u("K001"));
        QCOMPARE(f(2 + 8), u("第一中央ビルディング新築工事計画"));
        // place 1 (the first project): 合計, then the items; ％ beside them
        QCOMPARE(f(100 + 72), u("200,000"));
        QCOMPARE(f(101 + 72), u("150,000"));
        QCOMPARE(f(102 + 72), u("50,000"));
        // Projects print their shares with one decimal, the average with two.
        QCOMPARE(f(136 + 72), u("100.0"));
        QCOMPARE(f(137 + 72), u("75.0"));
        // the average pair
        QCOMPARE(f(101), u("150,000"));
        QCOMPARE(f(137), u("75.00"));
    }

    // 印刷 in each comparison window: the date question, the preview, the
    // page range, and the first page's text in the PDF.
    void printedFromTheWindow_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("texts");
        // A row names the main list's button that opens the window, the comparison kind, the
        // window's own print control, and the report expected to open.
        QTest::newRow("RC") << "Command4" << 1 << "Command6" << "A_躯体数量比較2"
                            << QStringList{"***　躯体数量比較表１　***", "K001", "第一中央ビルディ", "平 均", "9件", "0.500", "ｺﾝｸﾘｰﾄ当り"};
        QTest::newRow("structure") << "Command6" << 2 << "Command7" << "A_躯体数量比較"
                                   // the 16 characters of a name on two lines of its place
                                   << QStringList{"***　躯体数量比較表２　***", "K007", "第一中央ビル", "計画", "鉄筋/ｺﾝｸﾘｰﾄ", "地上部"};
        QTest::newRow("amounts") << "Command5" << 3 << "Print_MitumorikinHikaku" << "A_工事金額比較"
                                 << QStringList{"***　工事金額比較表　***", "K007", "200,000", "設備", "単価/㎡"};
    }
    void printedFromTheWindow() {
        const Today today;
        QFETCH(QString, command);
        QFETCH(int, kind);
        QFETCH(QString, button);
        QFETCH(QString, report);
        QFETCH(QStringList, texts);
        TestEnv env;
        // Nine projects and the average make ten lines, one page of the RC report, but ten places,
        // two pages of the other two.
        auto main = mainList(env, 9);
        main->button(command)->click();
        F_比較表 *w = F_比較表::current(kind);
        QVERIFY(w);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("cmp.pdf"));
        // Set before the print control is used, so that the preview's print command writes this
        // file, which is read back below.
        qputenv("QRTYV_PRINT_TO_PDF", pdf.toUtf8());
        QStringList seen;
        int pages = 0;
        // The handler is entered again while it runs: triggering print in the preview opens the
        // page range dialog, which comes back here. The names are noted on entry, so the preview
        // stands before the page range in seen.
        Modal::setHandler([&](QDialog &d) {
            seen << d.objectName();
            if (auto *f = dynamic_cast<F_日付選択 *>(&d)) {
                f->OKButton->click();
            } else if (auto *pg = dynamic_cast<F_ページ選択 *>(&d)) {
                pg->OKButton->click();
            } else {
                // Whatever is neither the date nor the page range dialog is taken for the preview.
                // Its page count is read before the print, to be compared with the PDF's.
                pages = qobject_cast<ReportPreview *>(&d)->view()->pageCount();
                previewTool(d, u(" 印  刷 "))->trigger();
                previewTool(d, u(" ｷｬﾝｾﾙ "))->trigger();
            }
        });
        // The print control is a push button in some windows and a menu action in others, so both
        // are looked for under the same name.
        if (auto *b = w->findChild<QPushButton *>(button)) {
            QVERIFY(b->isEnabled());
            b->click();
        } else {
            QAction *a = w->findChild<QAction *>(button);
            QVERIFY(a && a->isEnabled());
            a->trigger();
        }
        // The handler holds references to locals of this test, so it is removed before they go out
        // of scope.
        Modal::setHandler({});
        qunsetenv("QRTYV_PRINT_TO_PDF");
        QCOMPARE(seen, (QStringList{"F_日付選択", report, "F_ページ選択"}));
        QVERIFY(w->isVisible());
        const QStringList printed = pdfPages(pdf);
        QCOMPARE(printed.size(), pages);
        // The page range is accepted unchanged, so the PDF has all the pages of the preview.
        QCOMPARE(printed.size(), kind == 1 ? 1 : 2);
        const QString p1 = squeeze(printed[0]);
        // The expected text is normalised with nfkc before the search, since half-width kana would
        // otherwise differ from their full-width forms. The average's label is expected with one
        // blank where the sheet holds three.
        for (const QString &t : texts)
            QVERIFY2(p1.contains(nfkc(t)), qPrintable(t + u(" in ") + p1));
        QVERIFY(today.printedIn(p1, QStringLiteral("yyyy. M. d")));
        QVERIFY(p1.contains(QStringLiteral("PAGE-1")));
        // The average and K001 to K007 fill the eight places of page 1, so K008 has to be on page
        // 2.
        if (kind != 1)
            QVERIFY(!p1.contains(QStringLiteral("K008")) && squeeze(printed[1]).contains(QStringLiteral("K008")));
        w->close();
    }

    // An item name of the amount comparison prints the first 25 characters
    // of its sheet cell, the level's indent included.
    void amountItemNames() {
        TestEnv env;
        env.connect();
        ::projects(1);
        // More than 23 characters long, so that the cut falls inside the name even after the
        // indent.
        const QString name = u("仮設工事（共通仮設・直接仮設・足場・養生・清掃片付け費用を含む）");
        Schema::insert(*G().DbMaster, u("工事金額名称ﾏｽﾀ"), {{u("番号"), 3}, {u("合計区分"), 2}, {u("親ID"), 2}, {u("名称"), u("共通仮設")}, {u("ID"), 30}});
        Schema::insert(*G().DbMaster, u("工事金額名称ﾏｽﾀ"), {{u("番号"), 4}, {u("合計区分"), 3}, {u("親ID"), 3}, {u("名称"), name}, {u("ID"), 40}});
        const Comparison c = compared(3, 1);
        // Rows 1 and 2 are the heading and the total, so the fourth item is on row 6. Its level 3
        // gives an indent of two full-width blanks.
        QCOMPARE(c.b.text(6, 1), u("　　") + name);
        A_工事金額比較 r(c);
        r.run();
        // The two blanks of the indent count towards the limit, so 25 - 2 = 23 characters of the
        // name are left.
        QCOMPARE(r.page(1).text(u("Field68")), u("　　") + name.left(23));
        QTemporaryDir dir;
        const QList<PdfWord> words = pdfWords(page1Pdf(r, dir));
        // The words read from the PDF carry no leading blanks, so the printed cell is compared
        // without the indent.
        QCOMPARE(joined(wordsIn(words, 1, cellOf(r, 1, controlRect(r, 1, u("Field68"))))), nfkc(name.left(23)));
    }

    // Every text in Mincho, none below 6 pt, none on a rule: a full first
    // page of each report, its long names at their limits.
    void printedPages_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("RC") << 1;
        QTest::newRow("structure") << 2;
        QTest::newRow("amounts") << 3;
    }
    void printedPages() {
        // Seven projects and the average fill the eight places of a page in kinds 2 and 3. In the
        // RC report they take 8 of the 30 lines and the rest are ruled.
        QFETCH(int, kind);
        TestEnv env;
        env.connect();
        ::projects(7);
        // Set before the run so that the date is printed; its height is the measure for the other
        // words below. In the window tests the date dialog is answered instead.
        G().PrintDateFlag = true;
        const Comparison c = compared(kind, 7);
        auto r = report(c);
        r->run();
        QTemporaryDir dir;
        const QString path = page1Pdf(*r, dir);
        QProcess fonts;
        // An external program that has to be installed where the tests run; if it cannot start,
        // the wait returns false and the test fails.
        fonts.start(u("pdffonts"), {path});
        QVERIFY(fonts.waitForFinished(30000));
        // The first two lines of the output are the column titles and a rule. After them each line
        // starts with a font's name.
        const QStringList lines = QString::fromUtf8(fonts.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY(!lines.isEmpty());
        for (const QString &l : lines)
            QVERIFY2(l.section(QLatin1Char(' '), 0, 0).contains(u("Mincho")), qPrintable(l));
        const QList<PdfWord> words = pdfWords(path);
        // the date prints in 10 pt
        const QString today = QDate::currentDate().toString(u("yyyy."));
        // The date is printed with blanks between its parts, so the year with its dot is a word by
        // itself. The height of that word's box stands for 10 pt.
        double tenPoints = 0;
        for (const PdfWord &w : words)
            if (w.text == today)
                tenPoints = w.box.height();
        QVERIFY(tenPoints > 0);
        // 6 pt is 0.6 of the measured height, and 0.05 allows for rounding in the PDF's
        // coordinates.
        for (const PdfWord &w : words)
            QVERIFY2(w.box.height() >= tenPoints * 0.6 - 0.05,
                     qPrintable(QStringLiteral("%1 %2 pt high").arg(w.text).arg(w.box.height())));
        const QStringList onRules = wordsOnRules(*r, 1, words, 2.0);
        QVERIFY2(onRules.isEmpty(), qPrintable(onRules.join(u("; "))));
    }

    // 躯体数量比較表２: a row label stands on the middle of its line, as the
    // values beside it do.
    void rowLabelsCentred() {
        TestEnv env;
        env.connect();
        ::projects(1);
        const Comparison c = compared(2, 1);
        A_躯体数量比較 r(c.a);
        r.run();
        QTemporaryDir dir;
        const QList<PdfWord> words = pdfWords(page1Pdf(r, dir));
        // 延床面積 (row 8) and ｺﾝｸﾘｰﾄ/延床 of 地上部 (row 28) against the project's values
        for (const auto &[label, field] : {std::pair{u("L_8"), 4 + 31 + 7}, std::pair{u("L_28"), 4 + 31 + 26}}) {
            // Fields 42 and 61 belong to the second place, the first project, since the average
            // stands in the first. Label and value are compared by the middle of their first word,
            // as a box's top would shift with the font size.
            const QList<PdfWord> l = wordsIn(words, 1, cellOf(r, 1, controlRect(r, 1, label)));
            const QList<PdfWord> v = wordsIn(words, 1, cellOf(r, 1, controlRect(r, 1, QStringLiteral("Field%1").arg(field))));
            QVERIFY(!l.isEmpty() && !v.isEmpty());
            QVERIFY2(qAbs(l[0].box.center().y() - v[0].box.center().y()) < 0.3,
                     qPrintable(QStringLiteral("%1 at %2, %3 at %4").arg(l[0].text).arg(l[0].box.center().y())
                                    .arg(v[0].text).arg(v[0].box.center().y())));
        }
    }

    // Declining the date question opens no report.
    void declinedDate() {
        TestEnv env;
        auto main = mainList(env, 1);
        main->button(u("Command4"))->click();
        F_比較表 *w = F_比較表::current(1);
        QVERIFY(w);
        QStringList seen;
        Modal::setHandler([&](QDialog &d) {
            seen << d.objectName();
            // The date question is the only dialog that may appear, so the cast is made without a
            // test.
            static_cast<F_日付選択 *>(&d)->CancelButton->click();
        });
        w->findChild<QAction *>(u("Print_kutaiHikaku1"))->trigger();
        Modal::setHandler({});
        // A preview opened after the refusal would have added its own name to the list.
        QCOMPARE(seen, QStringList{"F_日付選択"});
        w->close();
    }
};

QTEST_MAIN(TstCompareReports)
#include "tst_compare_reports.moc"
