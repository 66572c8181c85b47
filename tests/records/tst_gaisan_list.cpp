/*
 * Tests the list of templates and the report printed from it. The report test fills a sheet by
 * hand and checks how its rows are spread over pages of 35 lines. The window tests store rows, let
 * Display load them and then delete, choose or print by keys, clicks and dialogs, so a connected
 * TestEnv must come before the inserts, and the inserts before Display. Templates and projects
 * share both tables, which is why rows are counted by number and kind together.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_ページ選択.h"
#include "core/F_日付選択.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/ReportPreview.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"
#include "records/A_概算一覧.h"
#include "records/F_概算一覧.h"
#include "records/M_概算一覧.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// The template list and its report.
class TstGaisanList : public QObject {
    Q_OBJECT

    static QString no(int i) { return QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')); }

    // A template row as either template window writes it.
    static void storeTemplate(const QString &no, const QString &name, const QVariantMap &more = {}) {
        // The floor counts default to 0, which the list shows as B0-0-P0. QVariantMap::insert
        // replaces an existing key, so the values in more win over these.
        QVariantMap v{{u("工事ＮＯ"), no}, {u("データ区分"), u("1")}, {u("工事名称"), name},
                      {u("階数Ｕ"), 0}, {u("階数Ｏ"), 0}, {u("階数ＰＨ"), 0}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            v.insert(it.key(), it.value());
        Schema::insert(data(), u("工事概要"), v);
    }
    // The same number can carry template lines ("1") and project lines ("0"), which the deletion
    // test relies on.
    static void storeLine(const QString &no, const QString &kubun, int id) {
        Schema::insert(data(), u("見積金額"), {{u("工事ＮＯ"), no}, {u("データ区分"), kubun}, {u("ID"), id},
                                                {u("ＮＯ１"), id}, {u("単価"), 1000 * id}});
    }
    // A table name cannot be a bound parameter, so it is put into the text; the number and the
    // kind are bound in the order of the question marks.
    static int count(const char *table, const QString &no, const QString &kubun) {
        return data()
            .scalar(QStringLiteral(R"(SELECT count(*) FROM "%1" WHERE "工事ＮＯ" = ? AND "データ区分" = ?)").arg(u(table)),
                    {no, kubun})
            .toInt();
    }
    // A list sheet with n templates from row 1, as the window fills it.
    static void fillSheet(Spread &s, int n) {
        // The sheet has 500 rows whatever n is, so the report has to find the end of the templates
        // by itself.
        s.setSheetLayout(std::vector<Spread::ColumnDef>(12, Spread::ColumnDef{}), 500);
        for (int r = 1; r <= n; ++r)
            s.setRowTexts(r, 1, {no(r), r == 1 ? u("第一ビル概算") : QStringLiteral("概算%1").arg(r), u("東京都"),
                                 u("事務所"), u("RC造"), u("B1-5-P1"), u("1234.5"), u("6000"), u("1"), u("2"),
                                 u("3"), u("2024/03/15")});
    }
    // activateWindow is only a request to the window system, while setActiveWindow changes the
    // active window inside Qt at once. The key clicks that follow depend on it.
    static void activate(QWidget *w) {
        w->activateWindow();
        QApplication::setActiveWindow(w);
    }

private slots:
    // The handler of the print test captures local variables by reference, so it has to be removed
    // when the test function is left, also after a failed check.
    void cleanup() { Modal::setHandler({}); }

    // ---- the report ----

    // 35 numbered lines a page: the templates first, then empty lines to the
    // end of the last page; an empty list gives one page of empty lines.
    void reportPages_data() {
        QTest::addColumn<int>("templates");
        QTest::addColumn<int>("pages");
        QTest::newRow("none") << 0 << 1;
        // 35 is the boundary: a full page must not be followed by an empty one. With 40, five
        // templates go over to page 2, and 30 empty lines fill it up.
        QTest::newRow("35") << 35 << 1;
        QTest::newRow("40") << 40 << 2;
    }
    void reportPages() {
        QFETCH(int, templates);
        QFETCH(int, pages);
        TestEnv env;
        Spread s;
        fillSheet(s, templates);
        A_概算一覧 r(s);
        r.run();
        QCOMPARE(r.pageCount(), pages);
        // The counter runs on across the pages: with 40 templates page 2 starts at 36 and ends at
        // 70. Empty lines keep their number and leave the other cells blank.
        int line = 0;
        for (int p = 1; p <= pages; ++p) {
            QStringList numbers, nos, areas;
            for (int i = 0; i < 35; ++i) {
                ++line;
                numbers << QString::number(line);
                nos << (line <= templates ? no(line) : QString());
                // The sheet holds 1234.5; the report adds the thousands separator and the second
                // decimal.
                areas << (line <= templates ? u("1,234.50") : QString());
            }
            QCOMPARE(r.page(p).texts(u("F_NO")), numbers);
            QCOMPARE(r.page(p).texts(u("F_KojiNO")), nos);
            QCOMPARE(r.page(p).texts(u("F_KentikuMenseki")), areas);
            QCOMPARE(r.page(p).text(u("ActPage")), QStringLiteral("PAGE- %1").arg(p));
            QCOMPARE(r.page(p).text(u("ActTitle")), u("***　概 算 一 覧　***"));
        }
        // QMargins takes left, top, right and bottom, in this order.
        QCOMPARE(r.margins(), QMargins(500, 1500, 90, 300));
        QCOMPARE(r.zoom(), 85);
    }

    // ---- the window ----

    // Templates of both kinds in number order; projects are not listed.
    void listShowsTheTemplates_data() {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("SQLite") << false;
        QTest::newRow("PostgreSQL") << true;
    }
    void listShowsTheTemplates() {
        QFETCH(bool, postgres);
        // Without a server the row is skipped, not failed, and this has to be settled before the
        // connection is tried.
        if (postgres && TestEnv::pgServer().isEmpty())
            QSKIP("no PostgreSQL server");
        TestEnv env;
        env.connect(postgres);
        // A0 sorts before both templates, so it would take row 1 if projects were not filtered
        // out.
        Schema::insert(data(), u("工事概要"), {{u("工事ＮＯ"), u("A0")}, {u("データ区分"), u("0")}, {u("工事名称"), u("物件")}});
        // U2 is stored first but must be listed after R1. The blank at the end of its name must
        // not appear in the list.
        storeTemplate(u("U2"), u("単価型 "), {{u("階数Ｕ"), 2}, {u("階数Ｏ"), 10}, {u("階数ＰＨ"), 1},
                                              {u("建築面積"), 1234.5}, {u("法廷延床面積"), 1000000.0},
                                              {u("見積日付"), u("20240315")}});
        // An amount line under the same number must not give U2 a second row; the list still has
        // two.
        storeLine(u("U2"), u("1"), 1);
        storeTemplate(u("R1"), u("歩掛型"), {{u("用途"), u("事務所")}, {u("構造"), u("RC造")}, {u("建設地"), u("大阪")},
                                              {u("地上延床面積"), 250.25}});
        F_概算一覧 w;
        w.Display();
        Spread *s = w.Spread_A;
        QCOMPARE(s->maxRows(), 500);
        QCOMPARE(s->maxCols(), 12);
        QCOMPARE(s->dataRowCount(), 2);
        QCOMPARE(s->text(1, 1), u("R1"));
        QCOMPARE(s->text(3, 1), u("大阪"));
        QCOMPARE(s->text(4, 1), u("事務所"));
        QCOMPARE(s->text(5, 1), u("RC造"));
        QCOMPARE(s->text(11, 1), u("250.25"));
        // R1 has no date, which must give an empty cell and not a pair of slashes.
        QCOMPARE(s->text(12, 1), QString());
        QCOMPARE(s->text(1, 2), u("U2"));
        QCOMPARE(s->text(2, 2), u("単価型"));
        QCOMPARE(s->text(6, 2), u("B2-10-P1"));
        QCOMPARE(s->text(7, 2), u("1234.5"));
        // A million is written in plain digits and not in exponent form.
        QCOMPARE(s->text(8, 2), u("1000000"));
        QCOMPARE(s->text(12, 2), u("2024/03/15"));
        // Loading alone leaves the number of the last listed row here, before a row has been
        // chosen.
        QCOMPARE(G().Cur_KojiNO, u("U2"));
        QVERIFY(s->isLocked(1, 1) && s->isLocked(12, 500));
    }

    // 概算削除 asks the name; Yes deletes the template's rows of both tables
    // and refreshes the list; a project's lines and other templates stay.
    void deleteTemplate_data() {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("yes") << false << 1 << int(MsgBox::Yes) << u("一号を削除しますか？") << QStringList{"T2"};
        QTest::newRow("yes, PostgreSQL") << true << 1 << int(MsgBox::Yes) << u("一号を削除しますか？") << QStringList{"T2"};
        QTest::newRow("no") << false << 1 << int(MsgBox::No) << u("一号を削除しますか？") << QStringList{"T1", "T2"};
        // Row 3 lies below the two templates. The question still comes, with no name in front of
        // を, and even Yes deletes nothing.
        QTest::newRow("empty row") << false << 3 << int(MsgBox::Yes) << u("を削除しますか？") << QStringList{"T1", "T2"};
    }
    void deleteTemplate() {
        QFETCH(bool, postgres);
        QFETCH(int, row);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, left);
        if (postgres && TestEnv::pgServer().isEmpty())
            QSKIP("no PostgreSQL server");
        TestEnv env;
        env.connect(postgres);
        storeTemplate(u("T1"), u("一号"));
        storeTemplate(u("T2"), u("二号"));
        // T1 and T2 get the same IDs 1 to 3, so a deletion that looked at the ID without the
        // number would show in the counts of T2.
        for (int id = 1; id <= 3; ++id) {
            storeLine(u("T1"), u("1"), id);
            storeLine(u("T2"), u("1"), id);
        }
        storeLine(u("T1"), u("0"), 1);   // not the template's
        F_概算一覧 w;
        w.Display();
        w.show();
        activate(&w);
        w.Spread_A->setFocus();
        // Enter moves down one row, so row 3 takes two presses.
        for (int r = 1; r < row; ++r)
            QTest::keyClick(w.Spread_A, Qt::Key_Return);
        QCOMPARE(w.Spread_A->activeRow(), row);
        // Queued before the key is sent, because the question is asked and answered inside
        // keyClick.
        env.answers.push_back({answer, QString()});
        QTest::keyClick(&w, Qt::Key_D, Qt::AltModifier);
        QCOMPARE(env.texts(), QStringList{question});
        QCOMPARE(env.boxes.last().title, u("削除"));
        QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Exclamation);
        QCOMPARE(env.boxes.last().defaultAnswer, MsgBox::No);
        QStringList listed;
        // Reading stops at the first empty number. If the deleted row left a gap at the top, the
        // list would read as empty and the comparison would fail.
        for (int r = 1; !w.Spread_A->text(1, r).isEmpty(); ++r)
            listed << w.Spread_A->text(1, r);
        QCOMPARE(listed, left);
        // The expected counts follow from the expected list: T1 loses its row and its three lines
        // together, or keeps them all.
        const bool gone = !left.contains(u("T1"));
        QCOMPARE(count("工事概要", u("T1"), u("1")), gone ? 0 : 1);
        QCOMPARE(count("見積金額", u("T1"), u("1")), gone ? 0 : 3);
        QCOMPARE(count("見積金額", u("T1"), u("0")), 1);
        QCOMPARE(count("見積金額", u("T2"), u("1")), 3);
        QVERIFY(w.isVisible());
    }

    // 開く and a double click choose the row's template and close the list;
    // a caption, an empty row or a refused date question do nothing.
    void openChoosesTheRow() {
        TestEnv env;
        env.connect();
        storeTemplate(u("T1"), u("一号"));
        storeTemplate(u("T2"), u("二号"));
        F_概算一覧 w;
        w.Display();
        w.show();
        activate(&w);
        w.Spread_A->setFocus();
        QTest::keyClick(w.Spread_A, Qt::Key_Return);
        QTest::keyClick(w.Spread_A, Qt::Key_Return);
        // On an empty row 開く neither closes the window nor chooses anything, so the same window
        // can go on to row 2.
        QCOMPARE(w.Spread_A->activeRow(), 3);
        w.Command1->click();
        QVERIFY(w.isVisible());
        QVERIFY(w.chosen().isEmpty());
        QTest::keyClick(w.Spread_A, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(w.Spread_A->activeRow(), 2);
        w.Command1->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.chosen(), u("T2"));
        QCOMPARE(G().Cur_KojiMeisyo, u("二号"));

        // The first window has closed with its result, so the double click gets a window of its
        // own.
        F_概算一覧 w2;
        w2.Display();
        w2.show();
        activate(&w2);
        Spread *s = w2.Spread_A;
        // The model counts from 0, so index(0, 1) is row 1, column 2, the name of T1. visualRect
        // gives viewport coordinates, and for this reason the click goes to the viewport and not
        // to the sheet.
        const QRect cell = s->visualRect(s->model()->index(0, 1));
        QTest::mouseDClick(s->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(w2.chosen(), u("T1"));
    }

    // 印刷: the date question, the preview, the page range of page 2 only;
    // the PDF holds that page as the list shows it.
    void printedFromTheList() {
        const Today today;
        TestEnv env;
        env.connect();
        // 40 templates make two pages, with 36 to 40 on the second. Number 38 has a name of its
        // own, which can be found only there.
        for (int i = 1; i <= 40; ++i)
            storeTemplate(no(i), i == 38 ? u("第三八ビル概算") : QStringLiteral("概算%1").arg(i),
                          {{u("建築面積"), 1234.5}, {u("法廷延床面積"), 9876543.21}, {u("構造"), u("SRC造")},
                           {u("見積日付"), u("20240315")}});
        F_概算一覧 w;
        w.Display();
        w.show();
        activate(&w);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        // Set before the click, because the printing happens inside it, and removed straight after
        // so that later output is not sent to this file.
        qputenv("QRTYV_PRINT_TO_PDF", pdf.toUtf8());
        QStringList seen;
        // The calls are nested. Triggering the print tool opens the page dialog, which runs this
        // handler again before trigger() returns; only then is the preview cancelled. So the page
        // dialog comes last in seen, although the preview is still open.
        Modal::setHandler([&](QDialog &d) {
            seen << d.objectName();
            if (auto *f = dynamic_cast<F_日付選択 *>(&d)) {
                f->OKButton->click();
            } else if (auto *pg = dynamic_cast<F_ページ選択 *>(&d)) {
                pg->Option1_1->setChecked(true);
                pg->Pstart->setValue(2);
                pg->Pend->setValue(2);
                pg->OKButton->click();
            } else if (auto *v = qobject_cast<ReportPreview *>(&d)) {
                v->tool(u(" 印  刷 "))->trigger();
                v->tool(u(" ｷｬﾝｾﾙ "))->trigger();
            }
        });
        w.Command3->click();
        qunsetenv("QRTYV_PRINT_TO_PDF");
        QCOMPARE(seen, (QStringList{"F_日付選択", "A_概算一覧", "F_ページ選択"}));
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        // Blanks are squeezed out, so "PAGE- 2" is looked for as "PAGE-2" and neighbouring cells
        // run together. The line for template 36 thus reads 36, T036, 概算36 in one piece.
        const QString p = squeeze(pages[0]);
        QVERIFY2(p.contains(nfkc(u("***　概 算 一 覧　***"))), qPrintable(p));
        QVERIFY(p.contains(QStringLiteral("PAGE-2")));
        QVERIFY(today.printedIn(p, QStringLiteral("yyyy. M. d")));
        QVERIFY(p.contains(nfkc(u("(概算一覧)"))));
        QVERIFY(p.contains(nfkc(u("工　事　名　称"))));
        QVERIFY(p.contains(nfkc(u("36T036概算36"))));
        QVERIFY(p.contains(nfkc(u("第三八ビル概算"))));
        // One line read across: SRC造, then B0-0-P0 for counts of 0, 1,234.50, 9,876,543.21 and
        // 2024/03/15.
        QVERIFY(p.contains(nfkc(u("SRC造B0-0-P01,234.509,876,543.212024/03/15"))));
        QVERIFY(p.contains(QStringLiteral("T040")));
        QVERIFY(p.contains(QStringLiteral("70")));   // the last numbered empty line
        // T035 is the last line of page 1; its absence shows that this page was not printed.
        QVERIFY(!p.contains(QStringLiteral("T035")));
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(TstGaisanList)
#include "tst_gaisan_list.moc"
