/*
 * Exercises the project-list report from sheet to paper: a sheet is filled, the report is run or
 * displayed, and its pages are read back as fields, as a dump or from a printed PDF. The dialogs
 * around it are driven without a user by a modal handler, which acts on each one as it opens,
 * often nested inside an action on another. Questions and callers exchange their answers through
 * the global state G(), so most tests set those values first and compare them afterwards. Tests
 * that print redirect the output through an environment variable, which has to be set before the
 * report is displayed and removed again afterwards. The remaining tests check the version window
 * with its link and the progress window with its reaction to Escape.
 */
#include "TestSupport.h"
#include "core/A_物件一覧.h"
#include "core/AppState.h"
#include "core/DlgMsg.h"
#include "core/F_ファイル情報.h"
#include "core/F_ページ選択.h"
#include "core/F_日付選択.h"
#include "core/F_物件一覧.h"
#include "core/M_DB_Open.h"
#include "core/ProgressWindow.h"
#include "platform/Busy.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/ReportPreview.h"
#include "platform/Schema.h"
#include "platform/Settings.h"
#include "platform/Sjis.h"
#include "platform/Spread.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDesktopServices>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// Records the addresses the desktop was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Holds one entry per call, in order, so its size tells whether a click led to an opening at
    // all.
    QList<QUrl> opened;
public slots:
    // Has to stay a slot with this name and a QUrl parameter: setUrlHandler gets the name as the
    // string "open", so a rename would still compile and only fail at run time.
    void open(const QUrl &u) { opened << u; }
};

// The print dialogs, the preview protocol, the project-list report, the
// progress and version windows.
class TstReports : public QObject {
    Q_OBJECT

    // A main-list sheet with n projects from row 1.
    static void fillList(Spread &s, int n, int rows = 500) {
        // Lays out twelve default columns, then writes twelve texts per row from column 1. Tests
        // rely on the positions: 1 is the tick, 2 the number, 10 the area, 11 the unit price, 12
        // the date. Numbers are padded to three digits, so row 7 becomes K-007. Only row 1 has a
        // name of its own, which lets a test tell the first page from later ones.
        Spread::ColumnDef c;
        s.setSheetLayout(std::vector<Spread::ColumnDef>(12, c), rows);
        for (int r = 1; r <= n; ++r)
            s.setRowTexts(r, 1, {"0", QStringLiteral("K-%1").arg(r, 3, 10, QLatin1Char('0')),
                                 r == 1 ? QStringLiteral("第一ビル新築工事") : QStringLiteral("物件%1").arg(r),
                                 QStringLiteral("東京都"), QStringLiteral("民間"), QStringLiteral("A"),
                                 QStringLiteral("事務所"), QStringLiteral("RC造"), QStringLiteral("B1-5-P1"),
                                 QStringLiteral("1234.5"), QStringLiteral("13972.0558882236"), QStringLiteral("2024/03/15")});
    }

    // Dereferences G().DbData, so the database has to be connected first; callers run loggedIn
    // before this. The fixed area of 2500.0 is what the printed list later shows as 2,500.00.
    static void project(const QString &no, const QString &name) {
        Schema::insert(*G().DbData, QStringLiteral("工事概要"),
                       {{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("データ区分"), QStringLiteral("0")},
                        {QStringLiteral("工事名称"), name}, {QStringLiteral("法廷延床面積"), 2500.0}});
    }

    // Connects before adding the user. The tests that follow it open the main window with this
    // same user name, "A".
    static void loggedIn(TestEnv &env) {
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
    }


private slots:
    // ---- the project-list report ----

    void listPagination_data() {
        // The cases sit on both sides of the 35-line limit: 35 projects still fit one page, 36
        // need a second, 71 a third. An empty list gives one page, not none.
        QTest::addColumn<int>("projects");
        QTest::addColumn<int>("pages");
        QTest::newRow("empty list") << 0 << 1;
        QTest::newRow("3") << 3 << 1;
        QTest::newRow("35") << 35 << 1;
        QTest::newRow("36") << 36 << 2;
        QTest::newRow("70") << 70 << 2;
        QTest::newRow("71") << 71 << 3;
    }
    // Checks the page count and then each line of each page, so a page that exists but is filled
    // wrongly fails too.
    void listPagination() {
        QFETCH(int, projects);
        QFETCH(int, pages);
        TestEnv env;
        Spread s;
        fillList(s, projects);
        A_物件一覧 r(s);
        r.run();
        QCOMPARE(r.pageCount(), pages);
        // Runs on across the pages instead of restarting: page 2 begins with 36.
        int line = 0;
        for (int p = 1; p <= pages; ++p) {
            // every page holds 35 numbered lines, projects first, then empty ones
            QStringList numbers, kojiNo;
            // With 36 projects, page 2 expects the numbers 36 to 70, but K-036 is followed by 34
            // empty strings. The line numbers are printed even where no project stands.
            for (int i = 0; i < 35; ++i) {
                ++line;
                numbers << QString::number(line);
                kojiNo << (line <= projects ? QStringLiteral("K-%1").arg(line, 3, 10, QLatin1Char('0')) : QString());
            }
            QCOMPARE(r.page(p).texts(QStringLiteral("F_NO")), numbers);
            QCOMPARE(r.page(p).texts(QStringLiteral("F_KojiNO")), kojiNo);
        }
    }

    // Edits single cells of a filled sheet and checks what each one does to the print. setText
    // takes the column first and then the row, the reverse of setRowTexts in fillList.
    void listAsTheScreenShowsIt() {
        TestEnv env;
        Spread s;
        fillList(s, 8);
        s.setText(1, 2, QStringLiteral("1"));            // a 除外 tick does not matter
        s.setText(2, 5, QString());                      // the list ends at the first empty number
        // An empty area has to print as empty, not as 0.00.
        s.setText(10, 3, QString());
        // Shows the rounding of the price to whole numbers: -0.5 has to give -1, so halves go away
        // from zero, while 13972.0558882236 gives 13,972.
        s.setText(11, 3, QStringLiteral("-0.5"));
        A_物件一覧 r(s);
        r.run();
        const ReportPage &p = r.page(1);
        QCOMPARE(p.texts(QStringLiteral("F_KojiNO")).mid(0, 5), (QStringList{"K-001", "K-002", "K-003", "K-004", ""}));
        QCOMPARE(p.texts(QStringLiteral("F_KojiMeisyo")).first(), QStringLiteral("第一ビル新築工事"));
        QCOMPARE(p.texts(QStringLiteral("F_Menseki")).mid(0, 4), (QStringList{"1,234.50", "1,234.50", "", "1,234.50"}));
        QCOMPARE(p.texts(QStringLiteral("F_Tanka")).mid(0, 4), (QStringList{"13,972", "13,972", "-1", "13,972"}));
        QCOMPARE(p.texts(QStringLiteral("F_Kaikousei")).first(), QStringLiteral("B1-5-P1"));
        QCOMPARE(p.texts(QStringLiteral("F_Hiduke")).first(), QStringLiteral("2024/03/15"));
        // The zoom is a percentage here; the preview view reports the same setting as the factor
        // 0.85.
        QCOMPARE(r.zoom(), 85);
        QCOMPARE(r.margins(), QMargins(500, 1500, 90, 300));
    }

    void listHeader_data() {
        QTest::addColumn<bool>("withDate");
        QTest::newRow("with date") << true;
        QTest::newRow("without date") << false;
    }
    // Uses 40 projects to get two pages, so the header is also checked on a page that is not the
    // first.
    void listHeader() {
        QFETCH(bool, withDate);
        TestEnv env;
        // Set before the run, which decides from it whether the date field is filled.
        G().PrintDateFlag = withDate;
        Spread s;
        fillList(s, 40);
        A_物件一覧 r(s);
        const Today today;
        r.run();
        for (int p = 1; p <= 2; ++p) {
            QCOMPARE(r.page(p).text(QStringLiteral("ActTitle")), QStringLiteral("***　物 件 一 覧　***"));
            const QString printed = r.page(p).text(QStringLiteral("ActToday"));
            // Without the flag the field is still there to be read but has to be empty.
            QVERIFY(withDate ? today.is(printed, QStringLiteral("yyyy. M. d")) : printed.isEmpty());
            QCOMPARE(r.page(p).text(QStringLiteral("ActPage")), QStringLiteral("PAGE- %1").arg(p));
            QCOMPARE(r.page(p).text(QStringLiteral("ActHead")), QStringLiteral("(物件一覧)"));
            QCOMPARE(r.page(p).text(QStringLiteral("Field2")), QStringLiteral("工　事　名　称"));
        }
    }

    // the report as PDF: title, date, page texts and Japanese names as text
    void listPdfText() {
        // Looks at the report after it has become a PDF, where extraction changes blanks and
        // character forms. The page texts therefore go through squeeze, and the Japanese texts
        // looked for go through nfkc. The header field "PAGE- 1", for example, is found as
        // "PAGE-1".
        const Today today;
        TestEnv env;
        QTemporaryDir dir;
        G().PrintDateFlag = true;
        Spread s;
        fillList(s, 36);
        A_物件一覧 r(s);
        r.run();
        const QString path = dir.filePath(QStringLiteral("list.pdf"));
        // The page range counts from 1 and includes both ends, so this writes the whole report.
        r.writePdf(path, 1, r.pageCount());
        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 2);
        const QString p1 = squeeze(pages[0]), p2 = squeeze(pages[1]);
        QVERIFY2(p1.contains(nfkc(QStringLiteral("***　物 件 一 覧　***"))), qPrintable(p1));
        QVERIFY(today.printedIn(p1, QStringLiteral("yyyy. M. d")));
        QVERIFY(p1.contains(QStringLiteral("PAGE-1")));
        QVERIFY(p1.contains(nfkc(QStringLiteral("第一ビル新築工事"))));
        QVERIFY(p1.contains(nfkc(QStringLiteral("工　事　名　称"))));
        QVERIFY(p1.contains(QStringLiteral("K-035")));
        QVERIFY(p2.contains(QStringLiteral("PAGE-2")));
        QVERIFY(p2.contains(QStringLiteral("K-036")));
        QVERIFY(p2.contains(QStringLiteral("70")));              // the last numbered empty line
        // The first project's name belongs to page 1 alone; finding it here would mean that page 2
        // repeats lines.
        QVERIFY(!p2.contains(nfkc(QStringLiteral("第一ビル"))));
    }

    // The pages hold every control, place and text the report put on them
    // before the preview drew its pages as needed (the fixture was made
    // then); printing and the PDF paint these pages.
    void listPagesAsBefore() {
        // Compares a dump of all pages with the stored one, line by line, so a deliberate change
        // of the layout needs a new fixture as well.
        TestEnv env;
        // With the date printed, the dump would differ from the fixture from one day to the next.
        G().PrintDateFlag = false;
        Spread s;
        fillList(s, 36);
        A_物件一覧 r(s);
        r.run();
        const QString before = fixturePath(QStringLiteral("reports/物件一覧_36.txt"));
        // Checked first so that a missing fixture is reported with its path and not as a
        // difference in the pages.
        QVERIFY2(QFileInfo::exists(before), qPrintable(before));
        QCOMPARE(reportDump(r), Sjis::readLines(before));
    }

    // A list of several pages: the preview shows its first page having
    // drawn only what is in sight, and 印刷 with すべて prints every page, each with its
    // header and its 35 numbered lines, the projects in the list's order.
    void printEveryPageFromPreview() {
        // The 106 projects are three full pages plus one line, so the last page has a single
        // project followed by 34 numbered empty lines.
        TestEnv env;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("all.pdf"));
        qputenv("QRTYV_PRINT_TO_PDF", pdf.toUtf8());
        Spread s;
        fillList(s, 106);
        A_物件一覧 r(s);
        int drawnBeforePrint = -1;
        // Serves both dialogs. Triggering the print tool opens the page question while this call
        // is still running, so the handler is entered a second time and answers it with OK before
        // the outer call goes on.
        Modal::setHandler([&](QDialog &d) {
            if (d.objectName() == QStringLiteral("F_ページ選択"))
                return static_cast<F_ページ選択 *>(&d)->OKButton->click();
            auto *v = static_cast<ReportPreview *>(&d);
            // The view draws when it is painted, so this waits with the event loop running until a
            // first page has been drawn.
            QTRY_VERIFY(v->view()->pagesDrawn() > 0);
            QCOMPARE(v->view()->pageCount(), 4);
            QCOMPARE(v->view()->currentPage(), 1);
            // Read before the print tool is triggered, so that the count covers the preview alone.
            drawnBeforePrint = v->view()->pagesDrawn();
            // Tools are looked up by their caption, blanks and half-width letters included; a
            // changed caption needs changing here too.
            v->tool(QStringLiteral(" 印  刷 "))->trigger();
            // Closes the preview, which lets Display return.
            v->tool(QStringLiteral(" ｷｬﾝｾﾙ "))->trigger();
        });
        r.Display();
        // Comes before the checks because a failing one leaves the function at once, and the
        // variable would then still redirect the printing of later tests.
        qunsetenv("QRTYV_PRINT_TO_PDF");
        QVERIFY2(drawnBeforePrint <= 2, qPrintable(QString::number(drawnBeforePrint)));   // the pages in sight
        // The page globals are of type long, and QCOMPARE wants the same type on both sides, hence
        // the L.
        QCOMPARE(G().PageFrom, 1L);
        QCOMPARE(G().PageTo, 4L);
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 4);
        // Words with their positions are needed for the line numbers: digits also occur in areas,
        // prices and dates, so plain text could not tell them apart.
        const QList<PdfWord> words = pdfWords(pdf);
        // the line numbers stand left of the first rule
        const double numbers = onPaper(r, QRectF(0, 0, 454, 1)).right();
        static const QRegularExpression kojiNo(QStringLiteral("K-\\d{3}"));
        for (int p = 1; p <= 4; ++p) {
            const QString text = squeeze(pages[p - 1]);
            QVERIFY2(text.contains(QStringLiteral("PAGE-%1").arg(p)), qPrintable(text));
            QStringList lines, projects, printedLines, printedProjects;
            for (int line = 35 * (p - 1) + 1; line <= 35 * p; ++line) {
                lines << QString::number(line);
                if (line <= 106)
                    projects << QStringLiteral("K-%1").arg(line, 3, 10, QLatin1Char('0'));
            }
            for (const PdfWord &w : words)
                if (w.page == p && w.box.right() <= numbers)
                    printedLines << w.text;
            // Matches come in the order of the text, so comparing the lists checks the order of
            // the projects as well as their presence.
            for (auto m = kojiNo.globalMatch(text); m.hasNext();)
                printedProjects << m.next().captured();
            QCOMPARE(printedLines, lines);
            QCOMPARE(printedProjects, projects);
        }
    }

    // ---- the print-date question ----

    void dateDialog_data() {
        // A date is wanted only when the box is ticked and OK is pressed: the cancel row leaves
        // the tick set and still expects dateFlag to be false.
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("dateOK");
        QTest::addColumn<bool>("dateFlag");
        QTest::newRow("OK with date") << true << true << true << true;
        QTest::newRow("OK without date") << false << true << true << false;
        QTest::newRow("cancel") << true << false << false << false;
    }
    void dateDialog() {
        QFETCH(bool, tick);
        QFETCH(bool, ok);
        QFETCH(bool, dateOK);
        QFETCH(bool, dateFlag);
        TestEnv env;
        G().DateDlgOK = true;   // an earlier answer does not carry over
        // Checks the state at opening before answering: the box is ticked by default, and
        // DateDlgOK has already been cleared although the test set it to true.
        Modal::setHandler([&](QDialog &d) {
            QCOMPARE(d.objectName(), QStringLiteral("F_日付選択"));
            QCOMPARE(d.windowTitle(), QStringLiteral("　印刷"));
            auto *chk = d.findChild<QCheckBox *>(QStringLiteral("ChkDate"));
            QVERIFY(chk->isChecked());
            QVERIFY(!G().DateDlgOK);
            chk->setChecked(tick);
            d.findChild<QPushButton *>(ok ? QStringLiteral("OKButton") : QStringLiteral("CancelButton"))->click();
        });
        // The answer comes back twice, as the result of ask and in DateDlgOK, and both have to
        // agree.
        QCOMPARE(F_日付選択::ask(nullptr), dateOK);
        QCOMPARE(G().DateDlgOK, dateOK);
        QCOMPARE(G().PrintDateFlag, dateFlag);
    }

    // ---- the page-range question ----

    void pageDialog_data() {
        // In the "all" row the fields are set to 3 and 4 but have to be ignored, giving 1 to 7. A
        // reversed range of 5 to 2 is put in order as 2 to 5. Cancel keeps the range that was
        // there before and returns 1 instead of 0.
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("range");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<long>("from");
        QTest::addColumn<long>("to");
        QTest::addColumn<bool>("pageAll");
        QTest::addColumn<int>("result");
        QTest::newRow("all") << 7 << false << 3 << 4 << true << 1L << 7L << false << 0;
        QTest::newRow("range") << 7 << true << 2 << 5 << true << 2L << 5L << false << 0;
        QTest::newRow("reversed range") << 7 << true << 5 << 2 << true << 2L << 5L << false << 0;
        QTest::newRow("cancel") << 7 << true << 2 << 5 << false << 1L << 7L << true << 1;
        QTest::newRow("one page") << 1 << true << 1 << 1 << true << 1L << 1L << false << 0;
    }
    void pageDialog() {
        QFETCH(int, last);
        QFETCH(bool, range);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, ok);
        QFETCH(long, from);
        QFETCH(long, to);
        QFETCH(bool, pageAll);
        QFETCH(int, result);
        TestEnv env;
        // PageFrom and PageTo work in both directions: the dialog takes its limits from them and
        // leaves the chosen range in them.
        G().PageFrom = 1;
        G().PageTo = last;
        // Neither of the expected results, so a value left over from before could not pass for an
        // answer.
        G().PageDlgResult = 9;
        F_ページ選択 dlg;
        Modal::setHandler([&](QDialog &d) {
            auto *f = static_cast<F_ページ選択 *>(&d);
            QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
            // PageAll is true while the question is open and stays so after cancel. OK clears it,
            // even when the option for all pages was chosen, so afterwards it does not tell which
            // option that was.
            QVERIFY(G().PageAll);
            QVERIFY(f->Option1_0->isChecked());
            QVERIFY(!f->Pstart->isEnabled() && !f->Pend->isEnabled());
            QCOMPARE(f->Pstart->value().toInt(), 1);
            QCOMPARE(f->Pend->value().toInt(), last);
            QCOMPARE(f->Pstart->minimum(), 1.0);
            QCOMPARE(f->Pend->maximum(), double(last));
            // Filled in while the fields are still disabled; the values have to survive the switch
            // to the range option below.
            f->Pstart->setValue(start);
            f->Pend->setValue(end);
            if (range) {
                f->Option1_1->setChecked(true);
                QVERIFY(f->Pstart->isEnabled() && f->Pend->isEnabled());
            }
            (ok ? f->OKButton : f->CancelButton)->click();
        });
        QCOMPARE(int(dlg.Display()), result);
        QCOMPARE(G().PageFrom, from);
        QCOMPARE(G().PageTo, to);
        QCOMPARE(G().PageAll, pageAll);
    }

    // ---- the preview and its two tools ----

    void previewPrintsRanges() {
        // Goes through a cancelled range, a second print from the same preview, and a second
        // display of the same report. The 71 projects give three pages, with K-036 first on page 2
        // and K-071 first on page 3.
        TestEnv env;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        qputenv("QRTYV_PRINT_TO_PDF", pdf.toUtf8());
        Spread s;
        fillList(s, 71);
        A_物件一覧 r(s);
        QStringList seen;
        // Captured by reference and changed between the two print requests, so the nested handler
        // call cancels the first question and answers the second.
        bool cancelRange = true;
        Modal::setHandler([&](QDialog &d) {
            seen << d.objectName();
            if (d.objectName() == QStringLiteral("F_ページ選択")) {
                auto *f = static_cast<F_ページ選択 *>(&d);
                // Checked on both questions: the second one has to offer the full range 1 to 3
                // again after the first was cancelled.
                QCOMPARE(G().PageFrom, 1L);
                QCOMPARE(G().PageTo, 3L);
                if (cancelRange) {
                    f->CancelButton->click();
                    QVERIFY(G().PageAll);   // until the print request that follows
                    return;
                }
                f->Option1_1->setChecked(true);
                // Entered in reverse on purpose; the print has to contain pages 2 and 3 in rising
                // order.
                f->Pstart->setValue(3);
                f->Pend->setValue(2);
                f->OKButton->click();
                return;
            }
            QCOMPARE(d.objectName(), QStringLiteral("A_物件一覧"));
            auto *v = static_cast<ReportPreview *>(&d);
            QVERIFY(qFuzzyCompare(v->view()->zoomFactor(), 0.85));
            QCOMPARE(v->view()->pageCount(), 3);
            QStringList captions;
            for (QAction *a : v->addedTools())
                captions << a->text();
            QCOMPARE(captions, (QStringList{" 印  刷 ", " ｷｬﾝｾﾙ "}));
            if (seen.count(QStringLiteral("A_物件一覧")) > 1)   // shown again: nothing more to do
                return v->tool(QStringLiteral(" ｷｬﾝｾﾙ "))->trigger();
            // cancelled range: nothing prints, the preview stays
            v->tool(QStringLiteral(" 印  刷 "))->trigger();
            // Works as proof only because the temporary folder is new, so no earlier output can be
            // lying there.
            QVERIFY(!QFileInfo::exists(pdf));
            QVERIFY(!G().PageAll);
            QVERIFY(d.isVisible());
            // a second print works: pages 2 to 3 only
            cancelRange = false;
            v->tool(QStringLiteral(" 印  刷 "))->trigger();
            QVERIFY(d.isVisible());
            const QStringList pages = pdfPages(pdf);
            QCOMPARE(pages.size(), 2);
            QVERIFY(squeeze(pages[0]).contains(QStringLiteral("PAGE-2")));
            QVERIFY(squeeze(pages[0]).contains(QStringLiteral("K-036")));
            QVERIFY(squeeze(pages[1]).contains(QStringLiteral("PAGE-3")));
            QVERIFY(squeeze(pages[1]).contains(QStringLiteral("K-071")));
            v->tool(QStringLiteral(" ｷｬﾝｾﾙ "))->trigger();
            QVERIFY(!d.isVisible());
        });
        r.Display();
        r.Display();   // the same report object keeps its two tools
        qunsetenv("QRTYV_PRINT_TO_PDF");
        // The order shows the nesting: one preview, two questions from within it, then the second
        // display, which is closed without printing.
        QCOMPARE(seen, (QStringList{"A_物件一覧", "F_ページ選択", "F_ページ選択", "A_物件一覧"}));
        QVERIFY(env.boxes.isEmpty());
    }

    // without a printer or a writable file the failure is shown, not hidden
    void printFailureShown() {
        // Prints to a path whose folder does not exist. Exactly one critical message that names
        // the path is expected, and the preview can still be closed normally after it.
        TestEnv env;
        qputenv("QRTYV_PRINT_TO_PDF", "/nonexistent/folder/out.pdf");
        Spread s;
        fillList(s, 1);
        A_物件一覧 r(s);
        Modal::setHandler([&](QDialog &d) {
            if (d.objectName() == QStringLiteral("F_ページ選択"))
                return static_cast<F_ページ選択 *>(&d)->OKButton->click();
            previewTool(d, QStringLiteral(" 印  刷 "))->trigger();
            previewTool(d, QStringLiteral(" ｷｬﾝｾﾙ "))->trigger();
        });
        r.Display();
        qunsetenv("QRTYV_PRINT_TO_PDF");
        QCOMPARE(env.boxes.size(), 1);
        QCOMPARE(env.boxes[0].icon, MsgBox::Icon::Critical);
        QVERIFY(env.boxes[0].text.contains(QStringLiteral("/nonexistent/folder/out.pdf")));
    }

    // ---- from the main window ----

    void printFromMainWindow_data() {
        // The same expectations hold for the button and the menu entry; only the way the command
        // is started differs.
        QTest::addColumn<QString>("command");
        QTest::newRow("button") << "Command13";
        QTest::newRow("menu") << "Print";
    }
    // Follows the whole path from database rows through the main window's sheet to the PDF,
    // answering the date question, the preview and the page question on the way.
    void printFromMainWindow() {
        QFETCH(QString, command);
        TestEnv env;
        loggedIn(env);
        project(QStringLiteral("A-001"), QStringLiteral("第一ビル"));
        project(QStringLiteral("B-002"), QStringLiteral("港区倉庫"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("main.pdf"));
        qputenv("QRTYV_PRINT_TO_PDF", pdf.toUtf8());
        F_物件一覧 w(QStringLiteral("A"));
        // Puts B-002 above A-001, the reverse of the order in which the projects were inserted.
        w.Spread_A->sortRows(2, 1, 12, 2, 2, false);   // the screen's order is printed
        QStringList seen;
        Modal::setHandler([&](QDialog &d) {
            seen << d.objectName();
            if (d.objectName() == QStringLiteral("F_日付選択")) {
                static_cast<F_日付選択 *>(&d)->ChkDate->setChecked(false);
                static_cast<F_日付選択 *>(&d)->OKButton->click();
            } else if (d.objectName() == QStringLiteral("F_ページ選択")) {
                static_cast<F_ページ選択 *>(&d)->OKButton->click();
            } else {
                previewTool(d, QStringLiteral(" 印  刷 "))->trigger();
                previewTool(d, QStringLiteral(" ｷｬﾝｾﾙ "))->trigger();
            }
        });
        if (command == QStringLiteral("Print")) {
            // Needed first because triggering a disabled action does nothing, and the test would
            // then fail later with a less clear message; the button below is checked for the same
            // reason.
            QVERIFY(w.action(command)->isEnabled());
            w.action(command)->trigger();
        } else {
            QVERIFY(w.button(command)->isEnabled());
            w.button(command)->click();
        }
        qunsetenv("QRTYV_PRINT_TO_PDF");
        QCOMPARE(seen, (QStringList{"F_日付選択", "A_物件一覧", "F_ページ選択"}));
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        const QString text = squeeze(pages[0]);
        const int b = text.indexOf(QStringLiteral("B-002")), a = text.indexOf(QStringLiteral("A-001"));
        // Also covers a missing A-001: indexOf then gives -1, which cannot be greater than b.
        QVERIFY(b >= 0 && a > b);
        QVERIFY(text.contains(nfkc(QStringLiteral("港区倉庫"))));
        QVERIFY(text.contains(QStringLiteral("2,500.00")));
        // The header writes the date as year, full stop, month, so the current year followed by a
        // full stop would give it away.
        QVERIFY(!text.contains(QString::number(QDate::currentDate().year()) + QLatin1Char('.')));   // no date
    }

    // The handler also rejects anything other than the date question, so an unwanted preview would
    // show up in seen instead of waiting for a user.
    void dateCancelShowsNoReport() {
        TestEnv env;
        loggedIn(env);
        F_物件一覧 w(QStringLiteral("A"));
        QStringList seen;
        Modal::setHandler([&](QDialog &d) {
            seen << d.objectName();
            if (auto *f = dynamic_cast<F_日付選択 *>(&d))
                f->CancelButton->click();
            else
                d.reject();
        });
        w.button(QStringLiteral("Command13"))->click();
        QCOMPARE(seen, QStringList{"F_日付選択"});
    }

    // ---- the version window ----

    void versionWindow() {
        // Compares the window's texts character by character, half-width letters and double blanks
        // included. The final check on seen proves that the handler ran, since its own checks
        // would otherwise pass unnoticed.
        TestEnv env;
        loggedIn(env);
        F_物件一覧 w(QStringLiteral("A"));
        QStringList seen;
        Modal::setHandler([&](QDialog &d) {
            seen << d.objectName();
            QCOMPARE(d.windowTitle(), QStringLiteral("バージョン情報"));
            QCOMPARE(d.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                     QStringLiteral("QRT/ロメカ比較ｼｽﾃﾑ for Windows Ver.1.0"));
            QCOMPARE(d.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("製品ﾊﾞｰｼﾞｮﾝ  1.0.0000"));
            QCOMPARE(d.findChild<QLabel *>(QStringLiteral("Label6"))->text(), QStringLiteral("QRT/VERIDANホームページ..."));
            d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        QVERIFY(w.action(QStringLiteral("Version"))->isEnabled());
        w.action(QStringLiteral("Version"))->trigger();
        QCOMPARE(seen, QStringList{"F_ファイル情報"});
    }

    void versionLink_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://www.example.com/qrt/" << true;
        QTest::newRow("http") << "http://www.example.com" << true;
        QTest::newRow("not set") << "" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("program") << "/usr/bin/xterm" << false;
        QTest::newRow("no host") << "https://" << false;
    }
    void versionLink() {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        TestEnv env;
        UrlRecorder rec;
        // Takes over the refused schemes as well as the two allowed ones, so a file or script
        // address that slipped through would be recorded and counted instead of going to the
        // desktop.
        for (const char *scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &rec, "open");
        // Stored before the dialog is created, so the address is in place whenever the dialog
        // reads it.
        Settings::set(AppKey, QStringLiteral("Version"), QStringLiteral("HomePage"), address);
        F_ファイル情報 dlg;
        dlg.show();
        QTest::mouseClick(dlg.Label6, Qt::LeftButton);
        // The handlers apply to the whole application, so they are removed before the checks,
        // which may leave the function early.
        for (const char *scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        QCOMPARE(rec.opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(rec.opened[0], QUrl(address));
        // The label takes on the changed style only when an address was really opened; a refused
        // click has to leave it as it was.
        QCOMPARE(dlg.Label6->styleSheet().contains(QStringLiteral("128,0,128")), opens);
    }

    // ---- the progress window ----

    void progressWindow() {
        // Checks the window as constructed, without showing it. Its children would all report
        // isVisible as false in that state, which is why the checks ask isHidden.
        DlgMsg d;
        QCOMPARE(d.windowTitle(), QStringLiteral("処理中"));
        QCOMPARE(d.Label1->text(), QStringLiteral("作業所ﾃﾞｰﾀ更新中"));
        QVERIFY(d.Label1->font().bold());
        // Masks three flags at once; the result is zero only if none of the close, minimize and
        // maximize buttons is offered.
        QVERIFY(!(d.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(d.PrBar1->isHidden());
        QCOMPARE(d.Label2->text(), QString());
        QVERIFY(d.Label2->alignment() & Qt::AlignRight);
        QVERIFY(d.cmdCancel->isHidden());
    }

    // Escape would hide the window, and with it the modality, while the job
    // runs: the window stays, and a job that can stop is asked to.
    void progressWindowEscape_data() {
        // The column is a plain int, so the enum values are cast here and cast back in the test.
        QTest::addColumn<int>("offer");
        QTest::newRow("a job that cannot stop") << int(ProgressWindow::Nothing);
        QTest::newRow("a job that can") << int(ProgressWindow::Cancel);
    }
    void progressWindowEscape() {
        QFETCH(int, offer);
        ProgressWindow progress(nullptr, QStringLiteral("読込中"), ProgressWindow::Offer(offer));
        DlgMsg *d = nullptr;
        // The DlgMsg is looked for among the application's top-level windows, and the visibility
        // check passes over any that are not on screen. The ProgressWindow object stays alive
        // until the end of the function, so the window is there for all the checks.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *m = dynamic_cast<DlgMsg *>(top); m && m->isVisible())
                d = m;
        QVERIFY(d);
        QCOMPARE(d->cmdCancel->isVisible(), offer == ProgressWindow::Cancel);
        d->activateWindow();
        // Key presses go to the widget with the focus, and that is only settled once the window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
        QVERIFY(d->isVisible());
        // Escape counts as a request to stop only where Cancel was offered; for the other job it
        // has to have no effect at all.
        QCOMPARE(Busy::cancelled(), offer == ProgressWindow::Cancel);
    }
};

// Supplies main with a QApplication and runs the private slots as tests, pairing each with the
// function of the same name ending in _data. The moc file has to be included below because classes
// with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TstReports)
#include "tst_reports.moc"
