#include "RecordFixtures.h"
#include "TestSupport.h"
#include "platform/Utf8.h"
#include "core/A_物件一覧.h"
#include "core/AppState.h"
#include "platform/Db.h"
#include "platform/Report.h"
#include "platform/Spread.h"
#include "records/A_ボーリング柱状図.h"
#include "records/A_工事概要1.h"
#include "records/A_概算一覧.h"
#include "records/F_Gaiyo_Bowling.h"
#include "records/F_工事概要.h"
#include "records/M_工事概要.h"
#include "platform/Schema.h"

#include <QTemporaryDir>
#include <QtTest>

// Printed reports show every field whole, inside its cell and clear of the
// rules around it: a long text is printed smaller, never cut.
namespace {

// Where a named control of page 1 stands on the paper, in points.
QRectF paperBox(const Report &r, const QString &name, int nth = 0) {
    for (const ReportControl &c : r.page(1).items)
        if (c.name == name && nth-- == 0)
            return onPaper(r, QRectF(c.rect));
    return {};
}

// The printed word that reads `text` (NFKC), found on page 1 of the PDF.
PdfWord printed(const QList<PdfWord> &words, const QString &text) {
    const QString want = text.normalized(QString::NormalizationForm_KC);
    for (const PdfWord &w : words)
        if (w.page == 1 && w.text == want)
            return w;
    return {};
}

QString pdfOf(const Report &r, const QTemporaryDir &dir) {
    const QString path = dir.filePath(r.name() + QStringLiteral(".pdf"));
    r.writePdf(path, 1, 1);
    return path;
}

// The word lies within the cell's sides (half a point of slack for the ink).
#define VERIFY_INSIDE(word, cell)                                                                                   \
    QVERIFY2(!(word).text.isEmpty() && (word).box.left() >= (cell).left() - 0.5 &&                                 \
                 (word).box.right() <= (cell).right() + 0.5,                                                       \
             qPrintable(QStringLiteral("'%1' %2..%3 outside %4..%5")                                               \
                            .arg((word).text).arg((word).box.left()).arg((word).box.right())                       \
                            .arg((cell).left()).arg((cell).right())))
}  // namespace

class TstReportFit : public QObject {
    Q_OBJECT


private slots:
    void cleanup() { RecordFixtures::unloadSheets(); }

    // The overview: a 34-character name and 60-character free contents
    // whole, the last row of the overview block above its bottom rule, and a
    // project without steel shows 0 steel.
    void overview() {
        TestEnv env;
        env.connect();
        const QString name = QString(u("新築工事")).repeated(8) + u("計画");   // 34 characters
        const QString content = QString(u("場所打ちコンクリート杭")).repeated(6).left(60);
        RecordFixtures::registerProject(u("P1"));
        Gaiyo_Save(data(), u("P1"), storedName(u("P1")),
                   {{u("工事名称"), name}, {u("山留種別"), u("親杭横矢板工法")}, {u("地業"), u("地業")},
                    {u("地業１"), u("杭")}, {u("地業１内容"), content}, {u("法廷延床面積"), 100.0}, {u("延容積"), 400.0}});
        G().Cur_KojiNO = u("P1");
        G().Cur_KojiMeisyo = name;
        G().Open_State = 0;
        F_工事概要 sheet;
        A_工事概要1 r(sheet);
        r.run();
        QTemporaryDir dir;
        const QList<PdfWord> words = pdfWords(pdfOf(r, dir));
        VERIFY_INSIDE(printed(words, name), paperBox(r, u("F_工事名称")));
        VERIFY_INSIDE(printed(words, content), paperBox(r, u("C_0_0")));
        // the overview block is the first box of the detail; 山留種別 is its last row
        QRectF block;
        for (const ReportControl &c : r.page(1).items)
            if (c.kind == ReportControl::Box) {
                block = onPaper(r, QRectF(c.rect));
                break;
            }
        const PdfWord shoring = printed(words, u("親杭横矢板工法"));
        QVERIFY(!shoring.text.isEmpty());
        QVERIFY2(shoring.box.bottom() < block.bottom(),
                 qPrintable(QStringLiteral("%1 below %2").arg(shoring.box.bottom()).arg(block.bottom())));
        QCOMPARE(r.page(1).text(u("Q_3_1")), u("0"));
    }

    // The lists with every field at its limit: each prints whole inside its
    // cell (on two lines or narrower where one line would be too small),
    // never below 6 pt, and every text keeps clear of the rules.
    void listFieldsAtTheirLimits_data() {
        QTest::addColumn<QString>("report");
        QTest::newRow("物件一覧") << u("A_物件一覧");
        QTest::newRow("概算一覧") << u("A_概算一覧");
    }
    void listFieldsAtTheirLimits() {
        QFETCH(QString, report);
        TestEnv env;
        const bool projects = report == u("A_物件一覧");
        struct Limit {
            const char *field;
            int col;   // the list column, in the project list and the template list
            int tplCol;
            QString text, printed;
        };
        const QList<Limit> limits{
            {"F_KojiNO", 2, 1, u("2024-0000123"), u("2024-0000123")},
            {"F_KojiMeisyo", 3, 2, u("東京都千代田区丸の内二丁目地区第一種市街地再開発事業施設建築物新築工事のうち建築主体工事及び外構"), {}},
            {"F_Kensetuti", 4, 3, u("東京都千代田区丸の内"), {}},
            {"F_Hattyu", 5, 0, u("独立行政法人都市再生機構東日本都市再生本部事業部門"), {}},
            {"F_Kubun", 6, 0, u("民間デベロッパ"), {}},
            {"F_Youto", 7, 4, u("事務所・店舗・共同住宅・駐車場・集会所等"), {}},
            {"F_Kozo", 8, 5, u("鉄骨鉄筋コンクリート造一部鉄骨造地下免震"), {}},
            {"F_Kaikousei", 9, 6, u("B3-45-P2"), {}},
            {"F_Menseki", 10, 0, u("12345678.9"), u("12,345,678.90")},
            {"F_Tanka", 11, 0, u("0"), u("0")},
            {"F_KentikuMenseki", 0, 7, u("12345678.9"), u("12,345,678.90")},
            {"F_NobeyukaMenseki", 0, 8, u("12345678.9"), u("12,345,678.90")},
            {"F_Hiduke", 12, 12, u("2024/12/31"), {}},
        };
        Spread list;
        list.setMaxCols(12);
        list.setMaxRows(1);
        for (const Limit &l : limits)
            if (const int col = projects ? l.col : l.tplCol)
                list.setText(col, 1, l.text);
        std::unique_ptr<Report> r;
        if (projects)
            r = std::make_unique<A_物件一覧>(list);
        else
            r = std::make_unique<A_概算一覧>(list);
        r->run();
        QTemporaryDir dir;
        const QList<PdfWord> words = pdfWords(pdfOf(*r, dir));
        // the line number prints in the lines' own 9 pt
        const QList<PdfWord> no = wordsIn(words, 1, cellOf(*r, 1, controlRect(*r, 1, u("F_NO"))));
        QCOMPARE(joined(no), u("1"));
        const double sixPoints = no[0].box.height() * 6 / 9 - 0.05;
        for (const Limit &l : limits) {
            if (!(projects ? l.col : l.tplCol))
                continue;
            const QString name = QString::fromUtf8(l.field);
            const QRectF cell = cellOf(*r, 1, controlRect(*r, 1, name));
            const QList<PdfWord> in = wordsIn(words, 1, cell);
            const QString want = nfkc(l.printed.isEmpty() ? l.text : l.printed);
            QVERIFY2(joined(in) == want, qPrintable(name + u(": '") + joined(in) + u("' for '") + want + u("'")));
            for (const PdfWord &w : in) {
                QVERIFY2(w.box.height() >= sixPoints,
                         qPrintable(name + QStringLiteral(" %1 pt high, 6 pt is %2").arg(w.box.height()).arg(sixPoints)));
                QVERIFY2(cell.contains(w.box), qPrintable(name + u(" out of its cell")));
            }
        }
        const QStringList onRules = wordsOnRules(*r, 1, words, 2.0);
        QVERIFY2(onRules.isEmpty(), qPrintable(onRules.join(u("; "))));
    }

    // An amount item's whole name after its level's indent, however long
    // (the master holds 40 characters), readable inside its cell.
    void overviewAmountNames() {
        TestEnv env;
        env.connect();
        const QString name = u("仮設工事（共通仮設・直接仮設・足場・養生・清掃片付け費用を含む）");
        const QString longest = QString(u("鉄筋コンクリート")).repeated(5);   // 40 characters
        struct Item {
            int level, parent;
            QString name;
        };
        const QList<Item> items{{1, 0, u("建築")}, {2, 1, u("共通仮設")}, {3, 2, name}, {3, 2, longest}};
        for (int i = 0; i < items.size(); ++i) {
            const int n = i + 1;
            Schema::insert(*G().DbMaster, u("工事金額名称ﾏｽﾀ"),
                           {{u("番号"), n}, {u("合計区分"), items[i].level}, {u("親ID"), items[i].parent},
                            {u("名称"), items[i].name}, {u("ID"), n * 10}});
            Schema::insert(data(), u("見積金額"),
                           {{u("工事ＮＯ"), u("P1")}, {u("データ区分"), u("0")}, {u("ＮＯ１"), n}, {u("ＮＯ３"), n == 1 ? u("0") : u("1")},
                            {u("ID"), n * 10}, {u("見積金額"), 1000000.0 * n}});
        }
        RecordFixtures::registerProject(u("P1"));
        Gaiyo_Save(data(), u("P1"), storedName(u("P1")), {{u("工事名称"), u("第一ビル")}, {u("法廷延床面積"), 100.0}});
        G().Cur_KojiNO = u("P1");
        G().Cur_KojiMeisyo = u("第一ビル");
        G().Open_State = 0;
        F_工事概要 sheet;
        A_工事概要1 r(sheet);
        r.run();
        QCOMPARE(r.page(1).text(u("A_3_0")), u("　　") + name);
        QTemporaryDir dir;
        const QList<PdfWord> words = pdfWords(pdfOf(r, dir));
        // the total line prints in the lines' own 8 pt
        const QList<PdfWord> total = wordsIn(words, 1, cellOf(r, 1, controlRect(r, 1, u("A_T_0"))));
        QVERIFY(!total.isEmpty());
        const double sixPoints = total[0].box.height() * 6 / 8 - 0.05;
        for (const auto &[field, text] : {std::pair{u("A_3_0"), name}, std::pair{u("A_4_0"), longest}}) {
            // the lines of the amount block are not ruled apart: the column's rules, the line's own height
            const QRectF line = paperBox(r, field);
            QRectF cell = cellOf(r, 1, controlRect(r, 1, field));
            cell.setTop(line.top());
            cell.setBottom(line.bottom());
            const QList<PdfWord> in = wordsIn(words, 1, cell);
            QCOMPARE(joined(in), nfkc(text));
            for (const PdfWord &w : in)
                QVERIFY2(w.box.height() >= sixPoints && cell.contains(w.box),
                         qPrintable(QStringLiteral("%1 pt high").arg(w.box.height())));
        }
        const QStringList onRules = wordsOnRules(r, 1, words, 2.0);
        QVERIFY2(onRules.isEmpty(), qPrintable(onRules.join(u("; "))));
    }

    // The boring log: an eight-character soil whole, between its column's
    // rules, in the first and the last boring of the page.
    void boringSoil_data() {
        QTest::addColumn<int>("boring");
        QTest::newRow("first") << 1;
        QTest::newRow("last of the page") << 6;
    }
    void boringSoil() {
        QFETCH(int, boring);
        TestEnv env;
        env.connect();
        auto *w = RecordFixtures::openSheet<F_Gaiyo_Bowling>(u("F_Gaiyo_Bowling"), u("P1"), u("第一ビル"));
        QVERIFY(w);
        for (int k = 1; k <= 6; ++k)
            w->Spread_A->setText(k + 1, 2, u("位置%1").arg(k));
        w->Spread_B->setText(F_Gaiyo_Bowling::soilCol(boring), 2, u("シルト混じり細砂"));
        A_ボーリング柱状図 r(*w->Spread_A, *w->Spread_B, u("第一ビル"));
        r.run();
        QTemporaryDir dir;
        const QList<PdfWord> words = pdfWords(pdfOf(r, dir));
        // the rules left and right of the soil column: its field's left, the next boring's rule
        const QRectF cell = paperBox(r, A_ボーリング柱状図::layerField("土質", boring, 1));
        const QList<PdfWord> soil = wordsIn(words, 1, cell);
        QCOMPARE(joined(soil), u("シルト混じり細砂"));
        for (const PdfWord &w : soil)
            VERIFY_INSIDE(w, cell);
        QList<double> rules;
        for (const ReportControl &c : r.page(1).items)
            if (c.kind == ReportControl::Line && c.line.x1() == c.line.x2())
                rules << (r.margins().left() + c.line.x1()) / 20.0;
        for (const PdfWord &w : soil)
            for (double x : rules)
                QVERIFY2(!(w.box.left() < x && x < w.box.right()), qPrintable(QStringLiteral("rule at %1 crosses").arg(x)));
    }
};

QTEST_MAIN(TstReportFit)
#include "tst_report_fit.moc"
