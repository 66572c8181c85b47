#include "RecordFixtures.h"
#include "TestSupport.h"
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

#include <QTemporaryDir>
#include <QtTest>

// Printed reports show every field whole, inside its cell and clear of the
// rules around it: a long text is printed smaller, never cut.
namespace {
QString u(const char *s) { return QString::fromUtf8(s); }

// Where a named control of page 1 stands on the paper, in points.
QRectF paperBox(const Report &r, const QString &name, int nth = 0) {
    for (const ReportControl &c : r.page(1).items)
        if (c.name == name && nth-- == 0)
            return QRectF(QPointF(r.margins().left() + c.rect.left(), r.margins().top() + c.rect.top()) / 20.0,
                          QSizeF(c.rect.size()) / 20.0);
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

    // The project and template lists: a seven-character place name whole.
    void listsShowWholePlaceNames_data() {
        QTest::addColumn<QString>("report");
        QTest::newRow("物件一覧") << u("A_物件一覧");
        QTest::newRow("概算一覧") << u("A_概算一覧");
    }
    void listsShowWholePlaceNames() {
        QFETCH(QString, report);
        TestEnv env;
        Spread list;
        list.setMaxCols(12);
        list.setMaxRows(1);
        const bool projects = report == u("A_物件一覧");
        // the project list keys on column 2 and shows the place in 4, the template list on 1 and 3
        list.setText(projects ? 2 : 1, 1, u("P1"));
        list.setText(projects ? 4 : 3, 1, u("東京都千代田区"));
        std::unique_ptr<Report> r;
        if (projects)
            r = std::make_unique<A_物件一覧>(list);
        else
            r = std::make_unique<A_概算一覧>(list);
        r->run();
        QTemporaryDir dir;
        const QList<PdfWord> words = pdfWords(pdfOf(*r, dir));
        VERIFY_INSIDE(printed(words, u("東京都千代田区")), paperBox(*r, u("F_Kensetuti")));
    }

    // The overview: a 34-character name and 60-character free contents
    // whole, the last row of the overview block above its bottom rule, and a
    // project without steel shows 0 steel.
    void overview() {
        TestEnv env;
        env.connect();
        const QString name = QString(u("新築工事")).repeated(8) + u("計画");   // 34 characters
        const QString content = QString(u("場所打ちコンクリート杭")).repeated(6).left(60);
        RecordFixtures::registerProject(u("P1"));
        Gaiyo_Save(data(), u("P1"),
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
                block = QRectF(QPointF(r.margins().left() + c.rect.left(), r.margins().top() + c.rect.top()) / 20.0,
                               QSizeF(c.rect.size()) / 20.0);
                break;
            }
        const PdfWord shoring = printed(words, u("親杭横矢板工法"));
        QVERIFY(!shoring.text.isEmpty());
        QVERIFY2(shoring.box.bottom() < block.bottom(),
                 qPrintable(QStringLiteral("%1 below %2").arg(shoring.box.bottom()).arg(block.bottom())));
        QCOMPARE(r.page(1).text(u("Q_3_1")), u("0"));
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
        const PdfWord soil = printed(words, u("シルト混じり細砂"));
        // the rules left and right of the soil column: its field's left, the next boring's rule
        QRectF cell = paperBox(r, A_ボーリング柱状図::layerField("土質", boring, 1));
        VERIFY_INSIDE(soil, cell);
        QList<double> rules;
        for (const ReportControl &c : r.page(1).items)
            if (c.kind == ReportControl::Line && c.line.x1() == c.line.x2())
                rules << (r.margins().left() + c.line.x1()) / 20.0;
        for (double x : rules)
            QVERIFY2(!(soil.box.left() < x && x < soil.box.right()), qPrintable(QStringLiteral("rule at %1 crosses").arg(x)));
    }
};

QTEST_MAIN(TstReportFit)
#include "tst_report_fit.moc"
