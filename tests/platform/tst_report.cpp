#include "platform/QrtError.h"
#include "platform/Report.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The report engine: sections placed into pages, page breaks, painting.
class TstReport : public QObject {
    Q_OBJECT

    // Header 1000, detail 1000, footer 500 on a printable height of 10000:
    // eight details fit a page.
    struct Numbered : Report {
        int details = 0;
        int breakEvery = 0;        // 0: only the page's own height breaks
        int done = 0;
        explicit Numbered(int n, int every = 0) : Report(QStringLiteral("T")), details(n), breakEvery(every) {
            setMargins(500, 906, 500, 1000);
            pageHeader.height = 1000;
            pageHeader.field(QStringLiteral("Page"), {0, 0, 2000, 300});
            detail.height = 1000;
            detail.field(QStringLiteral("No"), {0, 0, 2000, 300});
            detail.line(0, 990, 3000, 990);
            pageFooter.height = 500;
            pageFooter.label(QStringLiteral("Foot"), {0, 0, 2000, 300}, QStringLiteral("foot"));
        }
        void reportStart() override { done = 0; }
        void pageHeaderFormat(int page) override {
            pageHeader.setText(QStringLiteral("Page"), QStringLiteral("P%1").arg(page));
        }
        bool detailFormat() override {
            if (done >= details)
                return false;
            ++done;
            detail.setText(QStringLiteral("No"), QString::number(done));
            if (breakEvery && done % breakEvery == 0)
                breakPageAfter();
            return true;
        }
    };

    static QStringList numbers(const Report &r, int page) { return r.page(page).texts(QStringLiteral("No")); }

private slots:
    void pagination_data() {
        QTest::addColumn<int>("details");
        QTest::addColumn<int>("breakEvery");
        QTest::addColumn<QList<int>>("perPage");
        QTest::newRow("none") << 0 << 0 << QList<int>{0};
        QTest::newRow("one") << 1 << 0 << QList<int>{1};
        QTest::newRow("full page") << 8 << 0 << QList<int>{8};
        QTest::newRow("one over") << 9 << 0 << QList<int>{8, 1};
        QTest::newRow("two full") << 16 << 0 << QList<int>{8, 8};
        QTest::newRow("break every 3") << 7 << 3 << QList<int>{3, 3, 1};
        QTest::newRow("break after the last") << 6 << 3 << QList<int>{3, 3};
        QTest::newRow("break later than the page") << 10 << 9 << QList<int>{8, 1, 1};
    }
    void pagination() {
        QFETCH(int, details);
        QFETCH(int, breakEvery);
        QFETCH(QList<int>, perPage);
        Numbered r(details, breakEvery);
        r.run();
        QCOMPARE(r.pageCount(), int(perPage.size()));
        int n = 0;
        for (int p = 1; p <= r.pageCount(); ++p) {
            QStringList expected;
            for (int i = 0; i < perPage[p - 1]; ++i)
                expected << QString::number(++n);
            QCOMPARE(numbers(r, p), expected);
            QCOMPARE(r.page(p).text(QStringLiteral("Page")), QStringLiteral("P%1").arg(p));
            QCOMPARE(r.page(p).texts(QStringLiteral("Foot")), QStringList{"foot"});
        }
    }

    void placement() {
        Numbered r(9);
        r.run();
        QCOMPARE(r.printableSize(), QSize(Report::paperSize().width() - 1000, 10000));
        QCOMPARE(Report::paperSize(), QSize(16838, 11906));   // A4 landscape
        const ReportPage &p = r.page(1);
        QList<int> detailTops;
        int footTop = -1, lineY = -1;
        for (const ReportControl &c : p.items) {
            if (c.name == QLatin1String("No"))
                detailTops << c.rect.top();
            else if (c.name == QLatin1String("Foot"))
                footTop = c.rect.top();
            else if (c.kind == ReportControl::Line && lineY < 0)
                lineY = c.line.y1();
        }
        QCOMPARE(detailTops, (QList<int>{1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000}));
        QCOMPARE(lineY, 1990);
        QCOMPARE(footTop, 9500);   // the footer stands at the bottom of the printable area
    }

    void rerunReplacesPages() {
        Numbered r(9);
        r.run();
        r.details = 3;
        r.run();
        QCOMPARE(r.pageCount(), 1);
        QCOMPARE(numbers(r, 1), (QStringList{"1", "2", "3"}));
    }

    void hiddenControlsAndNames() {
        Numbered r(1);
        r.pageHeader[QStringLiteral("Page")].visible = false;
        r.run();
        QVERIFY(r.page(1).texts(QStringLiteral("Page")).isEmpty());
        QVERIFY_THROWS_EXCEPTION(QrtError, r.detail[QStringLiteral("nothing")]);
        QVERIFY_THROWS_EXCEPTION(QrtError, r.page(2));
    }

    void endlessDetailStops() {
        Numbered r(1 << 30);
        QVERIFY_THROWS_EXCEPTION(QrtError, r.run());
    }

    // pages from..to reach the PDF, one PDF page each, texts readable
    void pdfRange() {
        QTemporaryDir dir;
        Numbered r(20);
        r.run();
        QCOMPARE(r.pageCount(), 3);
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        r.writePdf(path, 2, 9);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QStringLiteral("P2")));
        QVERIFY(pages[0].contains(QStringLiteral("16")));
        QVERIFY(pages[1].contains(QStringLiteral("P3")));
        QVERIFY(pages[1].contains(QStringLiteral("20")));
        QVERIFY(!pages[1].contains(QStringLiteral("P1")));
    }

    void pdfUnwritable() {
        Numbered r(1);
        r.run();
        QVERIFY_THROWS_EXCEPTION(QrtError, r.writePdf(QStringLiteral("/nonexistent/dir/r.pdf"), 1, 1));
    }

    // QRTYV_PRINT_TO_PDF sends printing to a file instead of a printer
    void printToPdfSwitch() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.pdf"));
        qputenv("QRTYV_PRINT_TO_PDF", path.toUtf8());
        Numbered r(9);
        r.run();
        r.print(2, 2);
        qunsetenv("QRTYV_PRINT_TO_PDF");
        QVERIFY(QFileInfo::exists(path));
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    }
};

QTEST_MAIN(TstReport)
#include "tst_report.moc"
