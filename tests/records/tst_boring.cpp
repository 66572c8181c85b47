/*
 * Checks boring logs at three levels: the save and read functions on plain Borings values, the
 * report built from the sheets' cells, and the sheet driven by key presses, scrolling and its
 * menu. The storage tests set up a connected TestEnv, write through Boring_Save or the sheet's
 * menu, then compare the table itself through storedNos, so a matching mistake in saving and
 * reading can't hide. Borings run from 1 to 30: array index 0 is boring 1, while on the sheets
 * column 1 and row 1 hold captions. That puts boring n in column n + 1 of Spread_A and in columns
 * 3n - 1 to 3n + 1 of Spread_B, as depth, N-value and soil.
 */
#include "RecordFixtures.h"
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/SheetEditMenu.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "records/A_ボーリング柱状図.h"
#include "records/F_Gaiyo_Bowling.h"
#include "records/M_ボーリング.h"
#include "core/RecordSheets.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

// The boring log: what is saved and read back, the report's pages, and the
// sheet as a user works it.
class TstBoring : public QObject {
    Q_OBJECT

    static QStringList storedNos(const QString &no) {
        QStringList out;
        Db::Rows r = data().query(QStringLiteral(R"(SELECT "ＮＯ", "場所", "N値深度", "深度１", "地質１", "地質２０" )"
                                                 R"(FROM "ﾎﾞｰﾘﾝｸﾞ柱状図" WHERE "工事ＮＯ" = ? ORDER BY "ＮＯ")"),
                                  {no});
        while (r.next())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(r.value(0).toInt())
                       .arg(r.value(1).toString())
                       .arg(r.value(2).toDouble())
                       .arg(r.value(3).toDouble())
                       .arg(r.value(4).toString(), r.value(5).toString());
        return out;
    }
    static F_Gaiyo_Bowling *openSheet(const QString &no) {
        // The fixture can give back null, so focus is set only on a real window and callers check
        // the result. Starting in Spread_A matters to the tests that type at whatever widget has
        // the focus.
        auto *w = RecordFixtures::openSheet<F_Gaiyo_Bowling>(QStringLiteral("F_Gaiyo_Bowling"), no, QStringLiteral("第一ビル"));
        if (w)
            w->Spread_A->setFocus();
        return w;
    }

private slots:
    // QtTest runs this after each test function and after each data row, also when a check failed,
    // so a sheet left open doesn't reach the next case.
    void cleanup() { RecordFixtures::unloadSheets(); }

    // ---- saving and reading -------------------------------------------------

    void lastBoring_data() {
        // The columns are the boring to touch, what to put in it and the number Boring_Last must
        // give. Boring 0 means nothing is touched.
        QTest::addColumn<int>("boring");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("last");
        QTest::newRow("nothing") << 0 << "" << 0;
        QTest::newRow("a place") << 4 << "place" << 4;
        QTest::newRow("a water level of 0 typed") << 7 << "level0" << 7;
        QTest::newRow("layers only") << 12 << "soil" << 12;
        QTest::newRow("a depth") << 30 << "depth" << 30;
        QTest::newRow("layer figures of 0 are no value") << 9 << "zeros" << 0;
    }
    void lastBoring() {
        QFETCH(int, boring);
        QFETCH(QString, what);
        QFETCH(int, last);
        Borings b;
        // Figures start as "0.00", the text an untouched layer shows on the sheet, so the cases
        // prove that such zeros don't count as content.
        for (Boring &x : b)
            for (int k = 0; k < BoringLayers; ++k)
                x.depth[size_t(k)] = x.nValue[size_t(k)] = QStringLiteral("0.00");
        if (boring > 0) {
            // One item is enough to make a boring count, even in the last layer (soil index 19) or
            // in the second water level. A typed level of "0" counts, but an N-value of "0"
            // doesn't: boring 9 with only that gives 0, not 9.
            Boring &x = b[size_t(boring - 1)];
            if (what == QLatin1String("place"))
                x.place = QStringLiteral("北");
            else if (what == QLatin1String("level0"))
                x.levels[1] = QStringLiteral("0");
            else if (what == QLatin1String("soil"))
                x.soil[19] = QStringLiteral("砂");
            else if (what == QLatin1String("depth"))
                x.depth[3] = QStringLiteral("2.5");
            else
                x.nValue[0] = QStringLiteral("0");
        }
        QCOMPARE(Boring_Last(b), last);
    }

    // Gaps, a boring with layers only, cuts to what the columns keep, and
    // rows numbered outside 1..30 kept; borings come back by their number.
    void saveAndRead() {
        TestEnv env;
        env.connect();
        Borings b;
        // One character over the limit: the stored place must lose its final よ and keep 20
        // characters. The soil below likewise loses its 層 and keeps 8.
        b[0].place = QStringLiteral("ＮＯ．１　敷地北東角の測点そばの位置ですよ");   // 21 characters
        b[0].levels[0] = QStringLiteral("12.5");
        b[0].depth[0] = QStringLiteral("1.2");
        b[0].soil[0] = QStringLiteral("シルト混じり細砂層");   // 9 characters
        b[2].place = QStringLiteral("南");
        b[4].soil[19] = QStringLiteral("礫");
        RecordFixtures::registerProject(QStringLiteral("P1"), QStringLiteral("第一ビル"));
        // Two rows exist before the save. Number 31 is outside the sheet's range and must survive;
        // number 9 is inside it but past the last filled boring, 5, so the save must remove it.
        Schema::insert(data(), QStringLiteral("ﾎﾞｰﾘﾝｸﾞ柱状図"),
                       {{QStringLiteral("工事ＮＯ"), QStringLiteral("P1")}, {QStringLiteral("ＮＯ"), 31}, {QStringLiteral("場所"), QStringLiteral("外")}});
        Schema::insert(data(), QStringLiteral("ﾎﾞｰﾘﾝｸﾞ柱状図"),
                       {{QStringLiteral("工事ＮＯ"), QStringLiteral("P1")}, {QStringLiteral("ＮＯ"), 9}, {QStringLiteral("場所"), QStringLiteral("旧")}});
        Boring_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")), b);
        // Borings 2 and 4 are empty but still get rows, because saving runs without gaps from 1 to
        // the last filled boring. Boring 5 is there for its last soil alone.
        QCOMPARE(storedNos(QStringLiteral("P1")),
                 (QStringList{"1|ＮＯ．１　敷地北東角の測点そばの位置です|12.5|1.2|シルト混じり細砂|", "2||0|0||", "3|南|0|0||",
                              "4||0|0||", "5||0|0||礫", "31|外|0|0||"}));

        // stored out of line: borings 2 and 7 only, plus the one beyond 30
        data().exec(QStringLiteral(R"(DELETE FROM "ﾎﾞｰﾘﾝｸﾞ柱状図" WHERE "ＮＯ" <> ?)"), {31});
        // 7 goes in before 2, so a reader that filled the array in row order would put them in the
        // wrong places. The trailing blank in "P1 " must not hide boring 7 from a read for "P1".
        for (int no : {7, 2})   // one of them under the number with a blank
            Schema::insert(data(), QStringLiteral("ﾎﾞｰﾘﾝｸﾞ柱状図"),
                           {{QStringLiteral("工事ＮＯ"), no == 7 ? QStringLiteral("P1 ") : QStringLiteral("P1")}, {QStringLiteral("ＮＯ"), no},
                            {QStringLiteral("場所"), QStringLiteral("B%1").arg(no)}, {QStringLiteral("深度１"), 1.5}});
        const Borings r = Boring_Read(data(), QStringLiteral("P1"));
        QCOMPARE(r[1].place, QStringLiteral("B2"));
        QCOMPARE(r[6].place, QStringLiteral("B7"));
        QCOMPARE(r[6].depth[0], QStringLiteral("1.5"));
        // A number without a row comes back as an empty boring and doesn't shift the later ones
        // down.
        QCOMPARE(r[0].place, QString());
        QCOMPARE(Boring_Last(r), 7);
    }

    void saveFailureKeepsRows() {
        TestEnv env;
        env.connect();
        Borings b;
        b[0].place = QStringLiteral("旧");
        RecordFixtures::registerProject(QStringLiteral("P1"), QStringLiteral("第一ビル"));
        Boring_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")), b);
        // The trigger lets boring 1 through and fails on boring 2, so the error comes in the
        // middle of the save. RAISE(ABORT) undoes only the failing statement; the earlier changes
        // go away only if the whole save is one transaction.
        data().exec(QStringLiteral(R"(CREATE TRIGGER fail_insert BEFORE INSERT ON "ﾎﾞｰﾘﾝｸﾞ柱状図" WHEN NEW."ＮＯ" = 2 )"
                                   R"(BEGIN SELECT RAISE(ABORT, 'injected failure'); END)"));
        b[0].place = QStringLiteral("新");
        b[1].place = QStringLiteral("二");
        QVERIFY_THROWS_EXCEPTION(QrtError, Boring_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")), b));
        // The old place must still be there, not 新, and no part of the second save may remain.
        QCOMPARE(storedNos(QStringLiteral("P1")), QStringList{"1|旧|0|0||"});
    }

    // A place or soil left empty is stored as an empty text, not as Null,
    // in the borings a user leaves by 戻る.
    void emptyTextsStoredEmpty_data() { engineRows(); }
    void emptyTextsStoredEmpty() {
        // The test repeats for the engines listed by engineRows, since they can differ in how they
        // treat an empty text and Null.
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        RecordFixtures::registerProject(QStringLiteral("P1"), QStringLiteral("第一ビル"));
        F_Gaiyo_Bowling *w = openSheet(QStringLiteral("P1"));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->Spread_A->setActiveCell(3, 2);   // boring 2's place; boring 1 stays empty
        // Keys go to the widget that has the focus, as a user's would, so this relies on the
        // window being active and on the cell chosen just before.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("n"));
        pressKey(Qt::Key_Return);
        w->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
        RecordFixtures::flushDeletes();
        QCOMPARE(storedNos(QStringLiteral("P1")), (QStringList{"1||0|0||", "2|n|0|0||"}));
        // storedNos shows Null and an empty text alike, so the Null check is done in SQL: one OR
        // condition over the place and the soil columns must match no row.
        QStringList nulls{QStringLiteral(R"("場所" IS NULL)")};
        for (int k = 1; k <= BoringLayers; ++k)
            nulls << Db::quoted(boringLayerColumn("地質", k)) + QStringLiteral(" IS NULL");
        QCOMPARE(data().scalar(QStringLiteral(R"(SELECT count(*) FROM "ﾎﾞｰﾘﾝｸﾞ柱状図" WHERE %1)").arg(nulls.join(QStringLiteral(" OR "))))
                     .toInt(),
                 0);
        // Only boring 1 matches: boring 2 has an empty last soil too, but its place is "n".
        QCOMPARE(data().scalar(QStringLiteral(R"(SELECT count(*) FROM "ﾎﾞｰﾘﾝｸﾞ柱状図" WHERE "場所" = '' AND "地質２０" = '')")).toInt(), 1);
        QVERIFY(env.boxes.isEmpty());
    }

    // ---- the report ---------------------------------------------------------

    void reportPages_data() {
        QTest::addColumn<int>("borings");
        QTest::addColumn<int>("pages");
        // A page holds six borings, so 6 fit on one page, 7 need two and 30 fill five. With no
        // boring at all there is still one page, with its title.
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("six") << 6 << 1;
        QTest::newRow("seven") << 7 << 2;
        QTest::newRow("thirty") << 30 << 5;
    }
    void reportPages() {
        QFETCH(int, borings);
        QFETCH(int, pages);
        TestEnv env;
        env.connect();
        F_Gaiyo_Bowling *w = openSheet(QStringLiteral("P1"));
        QVERIFY(w);
        // only the last boring is filled, and only in its layers: the ones before print too
        if (borings > 0)
            w->Spread_B->setText(F_Gaiyo_Bowling::soilCol(borings), 3, QStringLiteral("粘土"));
        // Boring 1 gets a place so that the first page has a known heading. With no borings the
        // place is set empty, which must not count as content. The report reads these cells
        // directly; nothing is saved first.
        w->Spread_A->setText(2, 2, borings > 0 ? QStringLiteral("北") : QString());
        A_ボーリング柱状図 report(*w->Spread_A, *w->Spread_B, w->T_002->text());
        report.run();
        QCOMPARE(report.pageCount(), pages);
        const ReportPage &first = report.page(1);
        QCOMPARE(first.text(QStringLiteral("ActTitle")), QStringLiteral("***　第一ビル　***"));
        QCOMPARE(first.text(QStringLiteral("ActPage")), QStringLiteral("PAGE-1"));
        // Without borings the positions stay blank, even the depths that otherwise print as 0.00.
        // Returning here also avoids the position sum below, which would give 0 for no borings.
        if (borings == 0) {
            QCOMPARE(first.text(A_ボーリング柱状図::headField("NO", 1)), QString());
            QCOMPARE(first.text(A_ボーリング柱状図::layerField("深度", 1, 1)), QString());
            return;
        }
        QCOMPARE(first.text(A_ボーリング柱状図::headField("NO", 1)), QStringLiteral("1"));
        QCOMPARE(first.text(A_ボーリング柱状図::headField("場所", 1)), QStringLiteral("北"));
        QCOMPARE(first.text(A_ボーリング柱状図::layerField("深度", 1, 1)), QStringLiteral("0.00"));
        const ReportPage &last = report.page(pages);
        // Position of the last boring on its page, from 1 to 6: boring 7 gives 6 % 6 + 1 = 1, and
        // boring 30 gives 29 % 6 + 1 = 6.
        const int j = (borings - 1) % 6 + 1;
        QCOMPARE(last.text(A_ボーリング柱状図::headField("NO", j)), QString::number(borings));
        // The soil was put in sheet row 3, which is layer 2 because row 1 holds the captions.
        QCOMPARE(last.text(A_ボーリング柱状図::layerField("土質", j, 2)), QStringLiteral("粘土"));
        QCOMPARE(last.text(QStringLiteral("ActPage")), QStringLiteral("PAGE-%1").arg(pages));
        if (j < 6)   // the positions after the last boring print blank
            QCOMPARE(last.text(A_ボーリング柱状図::headField("NO", j + 1)), QString());
    }

    // ---- the sheet, as a user works it ---------------------------------------

    // The window's own background (outside its sheets and boxes) is light yellow.
    void lightYellowBackground() {
        TestEnv env;
        env.connect();
        F_Gaiyo_Bowling *w = openSheet(QStringLiteral("P1"));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        const QImage shot = w->grab().toImage();
        // the bottom left corner lies in the layout's margin
        QCOMPARE(QColor(shot.pixel(2, shot.height() - 3)), QColor(0xFF, 0xFF, 0xC0));
    }

    void buildsAndWalks() {
        TestEnv env;
        env.connect();
        // The soil goes into the master table before the sheet opens, and the soil cells must then
        // offer it after an empty entry.
        Schema::insert(*G().DbMaster, QStringLiteral("土質ﾏｽﾀ"), {{QStringLiteral("番号"), 1}, {QStringLiteral("名称"), QStringLiteral("砂")}});
        RecordFixtures::registerProject(QStringLiteral("P1"), QStringLiteral("第一ビル"));
        F_Gaiyo_Bowling *w = openSheet(QStringLiteral("P1"));
        QVERIFY(w);
        Spread *a = w->Spread_A, *b = w->Spread_B;
        // One caption column plus 30 borings gives 31; with three columns per boring it is 1 + 30
        // * 3 = 91.
        QCOMPARE(a->maxCols(), 31);
        QCOMPARE(b->maxCols(), 91);
        QCOMPARE(a->text(31, 1), QStringLiteral("30"));
        QCOMPARE(b->text(90, 1), QStringLiteral("N値"));
        QCOMPARE(b->text(1, 21), QStringLiteral("20"));
        QCOMPARE(b->sheetModel()->display(2, 1), QStringLiteral("0.00"));
        QCOMPARE(b->cellType(4, 2).items, (QStringList{"", "砂"}));
        QCOMPARE(a->cellType(2, 2).maxLength, BoringPlaceLength);

        // Enter down boring 1, across to its layers and on to boring 2
        a->setActiveCell(2, 5);
        pressKey(Qt::Key_Return);
        QCOMPARE(a->activeRow(), 6);
        pressKey(Qt::Key_Return);
        // Row 6 is the last one in Spread_A, so Enter moves the focus to the first layer's depth
        // in the other sheet. There it goes depth, N-value, soil, then to the next layer's depth.
        QCOMPARE(QApplication::focusWidget(), b);
        QCOMPARE(b->activeCol(), 2);
        QCOMPARE(b->activeRow(), 2);
        pressKey(Qt::Key_Return);
        pressKey(Qt::Key_Return);
        QCOMPARE(b->activeCol(), 4);
        pressKey(Qt::Key_Return);
        QCOMPARE(b->activeCol(), 2);
        QCOMPARE(b->activeRow(), 3);
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(b->activeCol(), 4);
        QCOMPARE(b->activeRow(), 2);
        // Row 21 is layer 20, the last one, so Enter on its soil goes to boring 2's place.
        // Shift+Enter must lead back over the same border.
        b->setActiveCell(4, 21);
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), a);
        QCOMPARE(a->activeCol(), 3);
        QCOMPARE(a->activeRow(), 2);
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), b);
        QCOMPARE(b->activeCol(), 4);
        QCOMPARE(b->activeRow(), 21);
        b->setActiveCell(2, 2);
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), a);
        QCOMPARE(a->activeRow(), 6);
        a->setActiveCell(2, 2);
        pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(a->activeCol(), 2);   // boring 1: stays
        QCOMPARE(a->activeRow(), 2);
        b->setFocus();
        // Column 91 is the soil of boring 30 and row 21 its last layer, so there is no cell to go
        // on to.
        b->setActiveCell(91, 21);
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), b);   // boring 30: stays
        QCOMPARE(b->activeCol(), 91);

        // typing a place, Delete clearing a block, captions left alone
        a->setFocus();
        a->setActiveCell(3, 2);
        for (const char c : {'a', 'b', 'c'})
            QTest::keyClick(QApplication::focusWidget(), c);
        pressKey(Qt::Key_Return);
        QCOMPARE(a->text(3, 2), QStringLiteral("abc"));
        b->setFocus();
        b->setActiveCell(2, 2);
        b->setSelectedBlock(1, 1, 3, 3);
        pressKey(Qt::Key_Delete);
        QCOMPARE(b->text(2, 2), QStringLiteral("0.00"));   // the block starts on a caption: nothing
        b->setActiveCell(2, 2);
        // Covers depth and N-value of layers 1 and 2. Cleared cells become empty, not 0.00, and
        // row 4 just below the block must keep its figure.
        b->setSelectedBlock(2, 2, 3, 3);
        pressKey(Qt::Key_Delete);
        QCOMPARE(b->text(2, 2), QString());
        QCOMPARE(b->text(3, 3), QString());
        QCOMPARE(b->text(2, 4), QStringLiteral("0.00"));

        // sideways scrolling stops on whole borings, Spread_A following
        QScrollBar *bar = b->horizontalScrollBar();
        bar->setValue(0);
        // Scroll values are one less than the sheet column, so boring n starts at 3n - 2 in
        // Spread_B and at n in Spread_A. Moving right from 1 to 2 lands inside boring 1 and goes
        // on to 4; moving left to 3 goes back to 1. The direction decides which way it snaps.
        bar->setValue(2);   // onto the N-value column of boring 1
        QCOMPARE(bar->value(), 4);   // boring 2's depth
        QCOMPARE(a->horizontalScrollBar()->value(), 2);
        bar->setValue(3);   // back onto boring 1's soil
        QCOMPARE(bar->value(), 1);
        QCOMPARE(a->horizontalScrollBar()->value(), 1);

        // leaving saves; the typed place is there next time
        w->findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
        RecordFixtures::flushDeletes();
        // Boring 1 has no content but is stored because boring 2 follows it. Its first depth,
        // cleared above, is stored as 0 and so shows as "0" after reopening, not as the "0.00" of
        // a new sheet.
        QCOMPARE(storedNos(QStringLiteral("P1")), (QStringList{"1||0|0||", "2|abc|0|0||"}));
        w = openSheet(QStringLiteral("P1"));
        QCOMPARE(w->Spread_A->text(3, 2), QStringLiteral("abc"));
        QCOMPARE(w->Spread_B->text(2, 2), QStringLiteral("0"));
    }
};

// QTEST_MAIN supplies main and the application object that the widgets need. The class with
// Q_OBJECT is declared in this source, so the moc include has to follow it, or its meta-object
// code would be missing at link time.
QTEST_MAIN(TstBoring)
#include "tst_boring.moc"
