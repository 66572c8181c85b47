/*
 * Drives the project sheets through their own buttons and menu actions and checks three outcomes:
 * the text in a report's page model, the text of the printed PDF, and the rows left in the
 * database. A typical test opens a test environment, stores project P1 and its figures, opens a
 * sheet on it, then runs the report or clicks its print button. Stored data must be in place
 * before the sheet is opened, and the environment is declared first so that it outlives the sheets
 * and reports using it. Dialogs are answered by a handler that also records their names, so the
 * order of the dialogs is checked as well.
 */
#include "RecordFixtures.h"
#include "TestSupport.h"
#include "platform/Utf8.h"
#include "core/AppState.h"
#include "core/F_ページ選択.h"
#include "core/F_日付選択.h"
#include "core/F_物件一覧.h"
#include "core/M_排他処理.h"
#include "records/F_見積金額.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/ReportPreview.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "records/A_工事概要1.h"
#include "records/F_Gaiyo_Bowling.h"
#include "records/F_工事概要.h"
#include "records/M_工事概要.h"
#include "core/RecordSheets.h"

#include <QAction>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The overview report and the boring log report, on the page model and as
// printed to PDF from their sheets.
class TstRecordReports : public QObject {
    Q_OBJECT


    static void project(double area) {
        // Registers P1 before its overview record is saved. Only the floor area varies between
        // tests; the volume stays 400, so the per-volume figures below are always quantities over
        // 400.
        RecordFixtures::registerProject(QStringLiteral("P1"));
        Gaiyo_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")),
                   {{QStringLiteral("工事名称"), QStringLiteral("第一ビル新築工事")}, {QStringLiteral("法廷延床面積"), area},
                    {QStringLiteral("延容積"), 400.0}, {QStringLiteral("建設地"), QStringLiteral("東京")},
                    {QStringLiteral("地業"), QStringLiteral("地業")}, {QStringLiteral("地業１"), QStringLiteral("杭")},
                    {QStringLiteral("地業１内容"), QStringLiteral("場所打ち")}, {QStringLiteral("備考２"), QStringLiteral("備考の二")}});
    }
    // Amount rows stored against the tree in reverse order, the item 仕上 without one.
    static void storeAmounts() {
        // The three arrays are read in parallel, so position i describes one row. The rows with
        // parent 0 are 300 and 1500, and these alone make up the report's total of 1,800; the 1000
        // sits deeper in the tree and is not added again. ID 20 has a stored amount of zero, which
        // the report must tell apart from an item with no row.
        const int ids[] = {50, 30, 20, 10};
        const double amounts[] = {300, 1000, 0, 1500};
        const char *const parents[] = {"0", "2", "1", "0"};
        for (int i = 0; i < 4; ++i)
            Schema::insert(data(), QStringLiteral("見積金額"),
                           {{QStringLiteral("工事ＮＯ"), QStringLiteral("P1")}, {QStringLiteral("データ区分"), QStringLiteral("0")},
                            {QStringLiteral("ＮＯ１"), i + 1}, {QStringLiteral("ＮＯ３"), QString::fromUtf8(parents[i])},
                            {QStringLiteral("見積金額"), amounts[i]}, {QStringLiteral("ID"), ids[i]}});
    }
    // The sheet's constructor takes no arguments, so the project number and name reach it through
    // the shared state G(), which is filled first. The caller owns the sheet and must keep it
    // alive as long as any report built on it.
    static std::unique_ptr<F_工事概要> overviewSheet() {
        G().Cur_KojiNO = QStringLiteral("P1");
        G().Cur_KojiMeisyo = QStringLiteral("第一ビル新築工事");
        G().Open_State = 0;
        return std::make_unique<F_工事概要>();
    }

private slots:
    // From the main list through the family and back: the lock of the command,
    // moves between the sheets that keep what was typed, 戻る saving everything.
    void familyVisit() {
        // Both visits below run against the same database, so the second one sees what the first
        // one saved.
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("pw"));
        takeLoginLock(QStringLiteral("A"));
        RecordFixtures::seedAmountTree();
        project(100);
        F_物件一覧 main(QStringLiteral("A"));
        main.show();
        main.Spread_A->setActiveCell(2, 1);
        QStringList seen, locks;
        // One handler serves both sheets and is entered again while it is still running: clicking
        // Command5 on the boring sheet opens the amount sheet, whose handler run finishes before
        // that click returns.
        Modal::setHandler([&](QDialog &d) {
            seen << d.objectName();
            // The lock has to be read here, while a dialog is up, because it is gone once the
            // visit ends, as the count of 0 further down checks.
            Db::Rows r = data().query(QStringLiteral(R"(SELECT "参照ファイル名" FROM "排他" WHERE "工事NO" = ?)"), {QStringLiteral("P1")});
            while (r.next())
                locks << r.value(0).toString();
            if (auto *b = dynamic_cast<F_Gaiyo_Bowling *>(&d)) {
                b->Spread_A->setText(2, 2, QStringLiteral("北"));
                b->Command5->click();   // 工事金額
            } else if (auto *a = dynamic_cast<F_見積金額 *>(&d)) {
                a->Spread_A->setText(5, 5, QStringLiteral("700"));
                a->Command1->click();   // ﾎﾞｰﾘﾝｸﾞ: shown again as it was left, not read again
                // The dialog passed to this inner run is the amount sheet, so the boring sheet has
                // to be fetched by name from the loaded sheets.
                auto *b = static_cast<F_Gaiyo_Bowling *>(RecordSheets::loaded(QStringLiteral("F_Gaiyo_Bowling")));
                // Inside a lambda this macro returns from the handler only. A failure is still
                // recorded, but the code after the click goes on running.
                QVERIFY(b && b->isVisible() && !a->isVisible());
                QCOMPARE(b->Spread_A->text(2, 2), QStringLiteral("北"));
                // Going back from the boring sheet ends the whole visit. The amount typed on the
                // hidden amount sheet must be saved too, which the two database checks after the
                // visit confirm.
                b->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
            }
        });
        // Clicking a disabled button or triggering a disabled action does nothing at all, so both
        // are checked first; otherwise a failure would show up only as missing dialogs.
        QVERIFY(main.button(QStringLiteral("Command8"))->isEnabled());
        QVERIFY(main.action(QStringLiteral("menu_ment_MITUMORI"))->isEnabled());
        main.button(QStringLiteral("Command8"))->click();
        RecordFixtures::flushDeletes();
        // Two entries, although three sheets were shown in turn: returning to the boring sheet did
        // not pass through the handler again.
        QCOMPARE(seen, (QStringList{"F_Gaiyo_Bowling", "F_見積金額"}));
        // Only the first entry is compared, since the handler ran twice in this visit and each run
        // added the lock rows it found.
        QCOMPARE(locks.first(), QStringLiteral("ﾎﾞｰﾘﾝｸﾞ"));
        QVERIFY(!RecordSheets::visitInProgress());
        QCOMPARE(lockCount(QStringLiteral(R"("工事NO" = ?)"), {QStringLiteral("P1")}), 0);
        QCOMPARE(data().scalar(QStringLiteral(R"(SELECT "場所" FROM "ﾎﾞｰﾘﾝｸﾞ柱状図" WHERE "工事ＮＯ" = ?)"), {QStringLiteral("P1")}).toString(),
                 QStringLiteral("北"));
        QCOMPARE(data().scalar(QStringLiteral(R"(SELECT "見積金額" FROM "見積金額" WHERE "ID" = ?)"), {30}).toDouble(), 700.0);

        // The second visit enters the family directly at the amount sheet. The lists are emptied
        // so that they can be compared whole: one dialog, one lock, now under the name of the
        // other command.
        seen.clear();
        locks.clear();
        Modal::setHandler([&](QDialog &d) {
            seen << d.objectName();
            Db::Rows r = data().query(QStringLiteral(R"(SELECT "参照ファイル名" FROM "排他" WHERE "工事NO" = ?)"), {QStringLiteral("P1")});
            while (r.next())
                locks << r.value(0).toString();
            auto *a = static_cast<F_見積金額 *>(&d);
            // The 700 typed at (5, 5) in the first visit is found at (5, 2) in this one, so the
            // two positions are not interchangeable.
            QCOMPARE(a->Spread_A->text(5, 2), QStringLiteral("700"));
            a->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
        });
        main.action(QStringLiteral("menu_ment_MITUMORI"))->trigger();
        RecordFixtures::flushDeletes();
        QCOMPARE(seen, QStringList{"F_見積金額"});
        QCOMPARE(locks, QStringList{"工事金額"});
        main.close();
    }

    // Qt Test calls this after every test function and every data row, also after one that failed
    // early. The handlers capture local variables of their test by reference, so one left
    // installed would refer to variables that no longer exist.
    void cleanup() {
        RecordFixtures::unloadSheets();
        Modal::setHandler({});
    }

    // The amount block pairs items and amounts by item, whatever order the
    // rows were stored in; figures per ㎡ only with a floor area.
    void overviewAmounts_data() {
        QTest::addColumn<double>("area");
        QTest::addColumn<QStringList>("line1");   // 建築: name, amount, per ㎡, %
        QTest::addColumn<QStringList>("line2");   // 躯体: a zero amount
        QTest::addColumn<QStringList>("line4");   // 仕上: no amount row
        QTest::addColumn<QStringList>("total");
        // The value types must match the declared columns exactly, hence 100.0 and not 100. With
        // 1,500 of a total of 1,800 the share is 83.33 %, and over 100 ㎡ the amount is 15 and the
        // total 18. A stored zero leaves the amount blank but still prints 0.00 %, while a missing
        // row leaves the percentage blank too.
        QTest::newRow("area 100") << 100.0 << QStringList{"建築", "1,500", "15", "83.33"} << QStringList{"　躯体", "", "", "0.00"}
                                  << QStringList{"　仕上", "", "", ""} << QStringList{"合　計", "1,800", "18", "100"};
        // With area 0 the per ㎡ column is blank instead of being divided by zero; the amounts and
        // shares do not depend on the area and stay the same.
        QTest::newRow("no floor area") << 0.0 << QStringList{"建築", "1,500", "", "83.33"} << QStringList{"　躯体", "", "", "0.00"}
                                       << QStringList{"　仕上", "", "", ""} << QStringList{"合　計", "1,800", "", "100"};
    }
    void overviewAmounts() {
        QFETCH(double, area);
        QFETCH(QStringList, line1);
        QFETCH(QStringList, line2);
        QFETCH(QStringList, line4);
        QFETCH(QStringList, total);
        TestEnv env;
        env.connect();
        RecordFixtures::seedAmountTree();
        project(area);
        storeAmounts();
        auto sheet = overviewSheet();
        A_工事概要1 r(*sheet);
        r.run();
        QCOMPARE(r.pageCount(), 1);
        const ReportPage &p = r.page(1);
        // Collects the four cells of one line of the amount block. The line is named by a string
        // because the total's line is T, not a number.
        auto line = [&p](const QString &n) {
            QStringList out;
            for (int c = 0; c < 4; ++c)
                out << p.text(QStringLiteral("A_%1_%2").arg(n).arg(c));
            return out;
        };
        QCOMPARE(line(QStringLiteral("1")), line1);
        QCOMPARE(line(QStringLiteral("2")), line2);
        QCOMPARE(line(QStringLiteral("4")), line4);
        // Only name and amount are compared here; the remaining two columns of this line are not
        // checked.
        QCOMPARE(line(QStringLiteral("5")).mid(0, 2), (QStringList{"設備", "300"}));
        QCOMPARE(line(QStringLiteral("6")), (QStringList{"", "", "", ""}));
        QCOMPARE(line(QStringLiteral("T")), total);
        QCOMPARE(p.text(QStringLiteral("ActTitle")), QStringLiteral("***　工 事 概 要　***"));
        QCOMPARE(p.text(QStringLiteral("ActHead")), QStringLiteral("(工事概要)"));
        QCOMPARE(p.text(QStringLiteral("F_工事ＮＯ")), QStringLiteral("P1"));
        QCOMPARE(p.text(QStringLiteral("F_建設地")), QStringLiteral("東京"));
        // Compared with the sheet's own widget, not with a literal, so the report and the sheet
        // must show the same text.
        QCOMPARE(p.text(QStringLiteral("B_T_013")), sheet->T_013->text());
        QCOMPARE(p.text(QStringLiteral("N_0_0")), QStringLiteral("杭"));
        QCOMPARE(p.text(QStringLiteral("C_0_0")), QStringLiteral("場所打ち"));
        QCOMPARE(p.text(QStringLiteral("F_備考２")), QStringLiteral("備考の二"));
        QCOMPARE(r.margins(), QMargins(500, 1400, 90, 200));
    }

    // Without amount rows the block stays empty, totals included; with empty
    // quantity tables the structure block is blank but for the steel, 0.
    void overviewEmptyBlocks() {
        TestEnv env;
        env.connect();
        RecordFixtures::seedAmountTree();
        project(100);
        auto sheet = overviewSheet();
        A_工事概要1 r(*sheet);
        r.run();
        const ReportPage &p = r.page(1);
        // QCOMPARE treats a null and an empty QString as equal, so these checks accept either form
        // of a blank cell.
        for (const QString n : {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("T")})
            for (int c = 0; c < 4; ++c)
                QCOMPARE(p.text(QStringLiteral("A_%1_%2").arg(n).arg(c)), QString());
        for (int row = 0; row < 3; ++row)
            for (int c = 1; c < 5; ++c)
                QCOMPARE(p.text(QStringLiteral("Q_%1_%2").arg(row).arg(c)), QString());
        // floor area 100, volume 400: the steel's ratios are 0 too
        QCOMPARE(p.text(QStringLiteral("Q_3_1")), QStringLiteral("0"));
        QCOMPARE(p.text(QStringLiteral("Q_3_2")), QStringLiteral("0.0"));
        QCOMPARE(p.text(QStringLiteral("Q_3_3")), QStringLiteral("0.00"));
        QCOMPARE(p.text(QStringLiteral("Q_3_4")), QString());
    }

    // The structure block: sums by material, per floor area, volume and concrete.
    void overviewQuantities() {
        TestEnv env;
        env.connect();
        project(100);
        // Material 1 has two rows, which must be summed to 1234.5. Material 4 belongs to none of
        // the three printed rows, so its 77 must not turn up in any of them.
        const std::pair<int, double> rc[] = {{1, 1000}, {1, 234.5}, {2, 5000}, {3, 123.456789}, {4, 77}};
        int line = 0;
        for (const auto &[material, q] : rc)
            Schema::insert(data(), QStringLiteral("RC階部位材料別"),
                           {{QStringLiteral("工事ＮＯ"), QStringLiteral("P1")}, {QStringLiteral("部材コード"), material},
                            {QStringLiteral("NO"), ++line}, {QStringLiteral("数量"), q}});
        // The row counter runs on from the concrete table, so the numbers here are 6 to 9.
        const std::pair<int, double> steel[] = {{1, 30000}, {1, 20000}, {2, 2000}, {3, 999}};
        for (const auto &[material, w] : steel)
            Schema::insert(data(), QStringLiteral("鉄骨階別部位別"),
                           {{QStringLiteral("工事ＮＯ"), QStringLiteral("P1")}, {QStringLiteral("部材コード"), material},
                            {QStringLiteral("NO"), ++line}, {QStringLiteral("重量"), w}});
        auto sheet = overviewSheet();
        A_工事概要1 r(*sheet);
        r.run();
        const ReportPage &p = r.page(1);
        auto row = [&p](int n) {
            QStringList out;
            for (int c = 1; c < 5; ++c)
                out << p.text(QStringLiteral("Q_%1_%2").arg(n).arg(c));
            return out;
        };
        // The columns are the sum, the sum per floor area (1234.5 / 100), per volume (1234.5 / 400
        // = 3.086) and per concrete, which is blank for concrete itself.
        QCOMPARE(row(0), (QStringList{"1234.50", "12.345", "3.086", ""}));
        // Per concrete, 5000 / 1234.5 gives 4.05.
        QCOMPARE(row(1), (QStringList{"5000.00", "50.000", "12.500", "4.05"}));
        // The sum keeps all its decimals, while the ratios are scaled by 1000: 123.456789 / 100 ×
        // 1000 = 1234.6, and 123.456789 / 1234.5 × 1000 = 100.0.
        QCOMPARE(row(2), (QStringList{"123.456789", "1234.6", "308.64", "100.0"}));
        // The sum and the ratios rest on different materials. Materials 1 and 2 give 52000, shown
        // divided by 1000 as 52, while the ratios use material 1 alone: 50000 / 100 = 500.0 and
        // 50000 / 400 = 125.00. The 999 of material 3 appears in neither.
        QCOMPARE(row(3), (QStringList{"52", "500.0", "125.00", ""}));
    }

    // Every figure of the structure block in its field's form, never in
    // exponent form: a sum left a hair off zero, or a sum of fractions that
    // cancel, prints as the figure it stands for, and a concrete sum that
    // prints as 0 divides nothing. Rows are "material:quantity".
    void overviewFiguresInTheirForm_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        // Both materials sum to 0.0000006 - 0.000001 = -0.0000004. Rebar shows that in full,
        // whereas concrete has two decimals and must print 0.00 without a minus sign.
        const QStringList hair{u("1:0.0000006"), u("1:-0.000001"), u("3:0.0000006"), u("3:-0.000001")};
        QTest::newRow("rebar, a tiny negative sum") << hair << u("Q_2_1") << u("-0.0000004");
        QTest::newRow("concrete, a tiny negative sum") << hair << u("Q_0_1") << u("0.00");
        QTest::newRow("rebar per concrete of a hair") << hair << u("Q_2_4") << QString();
        // In binary floating point 0.1 + 0.2 - 0.3 leaves about 5.6e-17, not zero, so this row
        // fails if the raw sum is printed.
        QTest::newRow("rebar, fractions that cancel") << QStringList{u("3:0.1"), u("3:0.2"), u("3:-0.3")} << u("Q_2_1") << u("0");
        QTest::newRow("rebar, a large sum") << QStringList{u("3:12345678.9"), u("3:100000000")} << u("Q_2_1") << u("112345678.9");
        // the concrete divisor is its first eight characters: 0.009999, not 0.00999999
        QTest::newRow("formwork per concrete") << QStringList{u("1:0.00999999"), u("2:1")} << u("Q_1_4") << u("100.01");
    }
    // Each data row names one cell and its expected text, but all sixteen cells are scanned for
    // exponents. In the formwork row 1 / 0.009999 gives 100.01, whereas the full 0.00999999 would
    // give 100.00, so the two divisors can be told apart.
    void overviewFiguresInTheirForm() {
        QFETCH(QStringList, rows);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        TestEnv env;
        env.connect();
        project(100);
        int line = 0;
        // The part before the colon is the material and the rest the quantity, minus sign
        // included.
        for (const QString &r : rows)
            Schema::insert(data(), u("RC階部位材料別"),
                           {{u("工事ＮＯ"), u("P1")}, {u("部材コード"), r.section(u':', 0, 0).toInt()}, {u("NO"), ++line},
                            {u("数量"), r.section(u':', 1).toDouble()}});
        auto sheet = overviewSheet();
        A_工事概要1 r(*sheet);
        r.run();
        QCOMPARE(r.page(1).text(field), shown);
        // Matches a digit, an e and a digit with an optional sign between them, such as 4e-07.
        static const QRegularExpression exponent(u("\\d[eE][-+]?\\d"));
        for (int row = 0; row < 4; ++row)
            for (int c = 1; c < 5; ++c) {
                const QString t = r.page(1).text(u("Q_%1_%2").arg(row).arg(c));
                QVERIFY2(!exponent.match(t).hasMatch(), qPrintable(t));
            }
    }

    // 印刷 on the overview sheet: date question, preview, printed at once
    // without a page question, and the preview closes.
    void overviewPrintedFromTheSheet() {
        TestEnv env;
        env.connect();
        RecordFixtures::seedAmountTree();
        project(100);
        storeAmounts();
        auto sheet = overviewSheet();
        sheet->show();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("overview.pdf"));
        // Set before the click and removed right after it, so that the print goes to the file and
        // later tests are unaffected. The temporary directory deletes its contents when it goes
        // out of scope, so the PDF must be read within this function.
        qputenv("QRTYV_PRINT_TO_PDF", pdf.toUtf8());
        QStringList seen;
        // Any other dialog is rejected, so that it cannot keep the test waiting; its name still
        // lands in the list and fails the comparison. Nothing here closes the preview after
        // printing.
        Modal::setHandler([&](QDialog &d) {
            seen << d.objectName();
            if (auto *f = dynamic_cast<F_日付選択 *>(&d))
                f->OKButton->click();
            else if (QAction *print = previewTool(d, QStringLiteral(" 印  刷 ")))
                print->trigger();
            else
                d.reject();
        });
        QVERIFY(sheet->Command3->isEnabled());
        sheet->Command3->click();
        qunsetenv("QRTYV_PRINT_TO_PDF");
        QCOMPARE(seen, (QStringList{"F_日付選択", "A_工事概要1"}));
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        const QString text = squeeze(pages[0]);
        QVERIFY2(text.contains(nfkc(QStringLiteral("***　工 事 概 要　***"))), qPrintable(text));
        QVERIFY(text.contains(nfkc(QStringLiteral("第一ビル新築工事"))));
        QVERIFY(text.contains(nfkc(QStringLiteral("(工事金額)"))));
        QVERIFY(text.contains(nfkc(QStringLiteral("(躯体数量)"))));
        // The cells of a line run together in the extracted text: 建築, 1,500, 15 and 83.33. The
        // total below reads 1,800, 18 and 100 in the same way.
        QVERIFY(text.contains(nfkc(QStringLiteral("建築1,5001583.33"))));
        QVERIFY(text.contains(nfkc(QStringLiteral("合計1,80018100"))));
        QVERIFY(text.contains(nfkc(QStringLiteral("場所打ち"))));
    }

    // 印刷 on the boring sheet prints what the sheets show, unsaved, six borings a page.
    void boringPrintedFromTheSheet() {
        TestEnv env;
        env.connect();
        // The test does not delete this sheet; loaded sheets are unloaded in cleanup().
        auto *w = RecordFixtures::openSheet<F_Gaiyo_Bowling>(QStringLiteral("F_Gaiyo_Bowling"), QStringLiteral("P1"), QStringLiteral("第一ビル"));
        QVERIFY(w);
        // Boring k sits at index k + 1. Seven are filled in, one more than a page holds, so that
        // the last one has to move to a second page.
        for (int k = 1; k <= 7; ++k)
            w->Spread_A->setText(k + 1, 2, QStringLiteral("位置%1").arg(k));
        w->Spread_B->setText(F_Gaiyo_Bowling::soilCol(7), 2, QStringLiteral("ローム"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("boring.pdf"));
        qputenv("QRTYV_PRINT_TO_PDF", pdf.toUtf8());
        QStringList seen;
        Modal::setHandler([&](QDialog &d) {
            seen << d.objectName();
            if (auto *f = dynamic_cast<F_日付選択 *>(&d)) {
                f->OKButton->click();
            } else if (auto *pg = dynamic_cast<F_ページ選択 *>(&d)) {
                pg->OKButton->click();
            } else {
                // Printing asks for the pages, so this call enters the handler again for the page
                // dialog before it returns. That is why the page dialog comes after the preview in
                // the list, and why the preview is cancelled only afterwards.
                previewTool(d, QStringLiteral(" 印  刷 "))->trigger();
                previewTool(d, QStringLiteral(" ｷｬﾝｾﾙ "))->trigger();
            }
        });
        w->Command2->click();
        qunsetenv("QRTYV_PRINT_TO_PDF");
        QCOMPARE(seen, (QStringList{"F_日付選択", "A_ボーリング柱状図", "F_ページ選択"}));
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 2);
        const QString p1 = squeeze(pages[0]), p2 = squeeze(pages[1]);
        QVERIFY2(p1.contains(nfkc(QStringLiteral("***　第一ビル　***"))), qPrintable(p1));
        QVERIFY(p1.contains(QStringLiteral("PAGE-1")));
        QVERIFY(p1.contains(nfkc(QStringLiteral("位置6"))));
        // Checks the page break from both sides: boring 7 must be missing from page one as well as
        // present, with its soil text, on page two.
        QVERIFY(!p1.contains(nfkc(QStringLiteral("位置7"))));
        QVERIFY(p2.contains(QStringLiteral("PAGE-2")));
        QVERIFY(p2.contains(nfkc(QStringLiteral("位置7"))));
        QVERIFY(p2.contains(nfkc(QStringLiteral("ローム"))));
        QVERIFY(p2.contains(nfkc(QStringLiteral("２０"))));
        QCOMPARE(data().scalar(QStringLiteral(R"(SELECT count(*) FROM "ﾎﾞｰﾘﾝｸﾞ柱状図")")).toInt(), 0);   // nothing saved
    }
};

// Generates main() for this one test class. The class is declared in a .cpp file, so its moc
// output has to be included below for Q_OBJECT to link.
QTEST_MAIN(TstRecordReports)
#include "tst_record_reports.moc"
