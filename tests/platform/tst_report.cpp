/*
 * Runs small reports built in the tests through the report engine and checks the outcome at three
 * places: the page items held in memory, the words read back from a written PDF, and the pixels
 * the preview puts on screen. A report subclass supplies sections in its constructor and fills
 * them in its format callbacks; run() calls these and leaves finished pages, which writePdf(),
 * print() and drawPage() then use. So run() has to come before a page is read, printed or
 * previewed. The preview tests take the report's own drawing as the truth and compare the window
 * with it. The PDF tests need pdftotext and pdfinfo on the machine.
 */
#include "TestSupport.h"
#include "platform/QrtError.h"
#include "platform/Report.h"
#include "platform/ReportPreview.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <set>
#include <utility>

// The report engine: sections placed into pages, page breaks, painting.
class TstReport : public QObject {
    Q_OBJECT

    // Header 1000, detail 1000, footer 500 on a printable height of 10000:
    // eight details fit a page.
    struct Numbered : Report {
        int details = 0;
        int breakEvery = 0;        // 0: only the page's own height breaks
        // Details delivered so far in the current run; it doubles as the number printed in the
        // "No" field.
        int done = 0;
        // The two vertical margins leave 11906 - 906 - 1000 = 10000 units. Header and footer take
        // 1500 of them, so eight details use 8000 and the 500 left over is too little for a ninth.
        // Changing a height or margin here shifts the page counts expected in nearly all the tests
        // below.
        explicit Numbered(int n, int every = 0) : Report(QStringLiteral("T")), details(n), breakEvery(every) {
            setMargins(500, 906, 500, 1000);
            // The preview test expects this 85 back as a zoom factor of 0.85.
            setZoom(85);
            pageHeader.height = 1000;
            pageHeader.field(QStringLiteral("Page"), {0, 0, 2000, 300});
            detail.height = 1000;
            detail.field(QStringLiteral("No"), {0, 0, 2000, 300});
            detail.line(0, 990, 3000, 990);
            pageFooter.height = 500;
            pageFooter.label(QStringLiteral("Foot"), {0, 0, 2000, 300}, QStringLiteral("foot"));
        }
        // Without this reset a second run of the same object would begin with the old count: after
        // 9 details, a rerun with 3 would end at once and print none.
        void reportStart() override { done = 0; }
        void pageHeaderFormat(int page) override {
            pageHeader.setText(QStringLiteral("Page"), QStringLiteral("P%1").arg(page));
        }
        // Returning false ends the details. The count goes up before the text is set, so numbering
        // starts at 1 and the last detail carries the value of `details`.
        bool detailFormat() override {
            if (done >= details)
                return false;
            ++done;
            detail.setText(QStringLiteral("No"), QString::number(done));
            // breakEvery is tested first because a remainder by 0 is undefined. With breakEvery 3
            // and 7 details, a break is asked for after numbers 3 and 6.
            if (breakEvery && done % breakEvery == 0)
                breakPageAfter();
            return true;
        }
    };

    // The "No" texts of one page in the order the page holds them, which makes a lost, doubled or
    // misplaced detail visible in a single comparison.
    static QStringList numbers(const Report &r, int page) { return r.page(page).texts(QStringLiteral("No")); }

    // The page as the report draws it, `size` pixels large, for what the
    // preview shows of it.
    static QImage drawn(const Report &r, int page, const QSize &size) {
        // RGB32 is also the format the screen grab is converted to; QImage comparison treats
        // images of different formats as unequal even where they look alike.
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        // The scale is pixels per report unit: a page 1684 pixels wide is drawn at about 0.1, as
        // the paper is 16838 units wide.
        r.drawPage(p, page, size.width() / double(Report::paperSize().width()));
        return img;
    }
    // Every page in sight of the preview is the report's own page there,
    // drawn whole where it shows; returns the pages in sight.
    static QList<int> checkPagesInSight(const Report &r, ReportPreview &v) {
        ReportPageView *view = v.view();
        // Grabbing the viewport rather than the whole view leaves the scroll bars and the frame
        // out, so positions here match those of pageRect().
        const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect viewport = view->viewport()->rect();
        QList<int> inSight;
        for (int page = 1; page <= view->pageCount(); ++page) {
            const QRect at = view->pageRect(page);
            // The visible part is in viewport coordinates and has to be moved into the page's own
            // before cutting it from the drawing. A page whose top stands at y = -300 shows from
            // viewport row 0, which is row 300 of the page.
            const QRect part = at & viewport;
            if (part.isEmpty())
                continue;
            inSight << page;
            const QImage expected = drawn(r, page, at.size()).copy(part.translated(-at.topLeft()));
            // The comparison is exact to the pixel. qFail() is called directly because QFAIL
            // returns without a value, which does not fit here; the empty list then makes the
            // caller's own check fail too.
            if (shown.copy(part) != expected) {
                QTest::qFail(qPrintable(QStringLiteral("page %1 is not shown as drawn").arg(page)), __FILE__, __LINE__);
                return {};
            }
        }
        return inSight;
    }
    // Presses the real toolbar button, found by object name, so the wiring from button to action
    // to view is tested along with the move itself.
    static void click(ReportPreview &v, const char *tool) {
        QToolBar *bar = v.findChild<QToolBar *>(QStringLiteral("Toolbar"));
        QAction *a = v.findChild<QAction *>(QString::fromLatin1(tool));
        QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
    }
    // The fixed window size keeps the number of pages in sight the same from run to run. The
    // window must also be active, or key presses and focus would not reach its widgets. False
    // means a wait timed out.
    static bool shown(ReportPreview &v) {
        v.resize(1000, 700);
        v.show();
        v.activateWindow();
        return QTest::qWaitForWindowExposed(&v) && QTest::qWaitForWindowActive(&v);
    }

    // A report run and its first page printed to PDF, read back word by word.
    static QList<PdfWord> printed(Report &r) {
        r.run();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.pdf"));
        r.writePdf(path, 1, 1);
        return pdfWords(path);
    }
    // Two words: the one higher (or further left) on the page, then the other.
    static std::pair<PdfWord, PdfWord> inOrder(const QList<PdfWord> &w, bool fromTop) {
        // Reads two entries without looking at the size, so callers check that there are exactly
        // two words first.
        const bool first = fromTop ? w[0].box.top() < w[1].box.top() : w[0].box.left() < w[1].box.left();
        return first ? std::pair{w[0], w[1]} : std::pair{w[1], w[0]};
    }

private slots:
    void pagination_data() {
        QTest::addColumn<int>("details");
        QTest::addColumn<int>("breakEvery");
        QTest::addColumn<QList<int>>("perPage");
        // A report without details still yields one page, with its header and footer.
        QTest::newRow("none") << 0 << 0 << QList<int>{0};
        QTest::newRow("one") << 1 << 0 << QList<int>{1};
        QTest::newRow("full page") << 8 << 0 << QList<int>{8};
        QTest::newRow("one over") << 9 << 0 << QList<int>{8, 1};
        QTest::newRow("two full") << 16 << 0 << QList<int>{8, 8};
        QTest::newRow("break every 3") << 7 << 3 << QList<int>{3, 3, 1};
        // A break asked for after the last detail must not leave an empty third page behind.
        QTest::newRow("break after the last") << 6 << 3 << QList<int>{3, 3};
        // The page is full at 8, so number 9 moves to page 2, where its own break pushes 10 to
        // page 3: hence 8, 1, 1. The break counts details of the report, not of the page.
        QTest::newRow("break later than the page") << 10 << 9 << QList<int>{8, 1, 1};
    }
    void pagination() {
        QFETCH(int, details);
        QFETCH(int, breakEvery);
        QFETCH(QList<int>, perPage);
        Numbered r(details, breakEvery);
        r.run();
        QCOMPARE(r.pageCount(), int(perPage.size()));
        // Runs on across the pages, so the numbers must continue from one page to the next without
        // a gap or a repeat.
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
        // The width loses the two side margins of 500 each; the height is 11906 - 906 - 1000.
        QCOMPARE(r.printableSize(), QSize(Report::paperSize().width() - 1000, 10000));
        QCOMPARE(Report::paperSize(), QSize(16838, 11906));   // A4 landscape
        const ReportPage &p = r.page(1);
        QList<int> detailTops;
        // -1 means not found yet. It also makes the loop keep the first line it meets and pass
        // over those of later details.
        int footTop = -1, lineY = -1;
        for (const ReportControl &c : p.items) {
            if (c.name == QLatin1String("No"))
                detailTops << c.rect.top();
            else if (c.name == QLatin1String("Foot"))
                footTop = c.rect.top();
            else if (c.kind == ReportControl::Line && lineY < 0)
                lineY = c.line.y1();
        }
        // The first detail starts below the header at 1000; the eighth starts at 8000 and ends at
        // 9000.
        QCOMPARE(detailTops, (QList<int>{1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000}));
        // The line is set at 990 within the detail and the first detail starts at 1000, so it
        // lands at 1990.
        QCOMPARE(lineY, 1990);
        // 10000 - 500 = 9500, although the last detail already ends at 9000: the footer does not
        // move up behind the details.
        QCOMPARE(footTop, 9500);   // the footer stands at the bottom of the printable area
    }

    // Nine details make two pages, three make one. A page left from the first run would show in
    // the count, and a counter not reset would show in the numbers.
    void rerunReplacesPages() {
        Numbered r(9);
        r.run();
        r.details = 3;
        r.run();
        QCOMPARE(r.pageCount(), 1);
        QCOMPARE(numbers(r, 1), (QStringList{"1", "2", "3"}));
    }

    // A hidden control is absent from the page's texts instead of appearing as an empty one. An
    // unknown control name, or a page beyond the last, is an error and not an empty result.
    void hiddenControlsAndNames() {
        Numbered r(1);
        r.pageHeader[QStringLiteral("Page")].visible = false;
        r.run();
        QVERIFY(r.page(1).texts(QStringLiteral("Page")).isEmpty());
        QVERIFY_THROWS_EXCEPTION(QrtError, r.detail[QStringLiteral("nothing")]);
        QVERIFY_THROWS_EXCEPTION(QrtError, r.page(2));
    }

    void endlessDetailStops() {
        // 1 << 30 details at eight to a page would be over 134 million pages, so run() has to give
        // up with an error of its own for this test to end.
        Numbered r(1 << 30);
        QVERIFY_THROWS_EXCEPTION(QrtError, r.run());
    }

    // pages from..to reach the PDF, one PDF page each, texts readable
    void pdfRange() {
        QTemporaryDir dir;
        // Twenty details give pages of 8, 8 and 4: page 2 ends with 16 and page 3 with 20, the
        // numbers looked for below.
        Numbered r(20);
        r.run();
        QCOMPARE(r.pageCount(), 3);
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        // The range runs past the end on purpose: 9 is cut back to the last page, 3, so two pages
        // are written.
        r.writePdf(path, 2, 9);
        QProcess p;
        // The "-" makes pdftotext write to standard output. If the tool cannot be started,
        // waitForFinished() returns false and the test fails there.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        // pdftotext puts a form feed after each page, the last one included; without
        // SkipEmptyParts the split would give an extra empty part.
        const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QStringLiteral("P2")));
        QVERIFY(pages[0].contains(QStringLiteral("16")));
        QVERIFY(pages[1].contains(QStringLiteral("P3")));
        QVERIFY(pages[1].contains(QStringLiteral("20")));
        QVERIFY(!pages[1].contains(QStringLiteral("P1")));
    }

    // A text wider than its field prints whole inside the field in a smaller
    // font, whatever its alignment; a text that fits keeps the field's font.
    void longTextFitsItsField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("align");
        QTest::addColumn<bool>("shrunk");
        // The field is 1134 twips, or 56.7 pt, wide. At 9 pt three ideographs need 27 pt and fit,
        // seven need 63 pt and eight need 72 pt, so these have to shrink.
        QTest::newRow("fits") << QStringLiteral("東京都") << int(Qt::AlignLeft) << false;
        QTest::newRow("left") << QStringLiteral("東京都千代田区") << int(Qt::AlignLeft) << true;
        QTest::newRow("centred") << QStringLiteral("シルト混じり細砂") << int(Qt::AlignHCenter) << true;
        QTest::newRow("right") << QStringLiteral("1,234,567,890.00") << int(Qt::AlignRight) << true;
    }
    void longTextFitsItsField() {
        QFETCH(QString, text);
        QFETCH(int, align);
        QFETCH(bool, shrunk);
        struct One : Report {
            One(const QString &t, Qt::Alignment a) : Report(QStringLiteral("T")) {
                setMargins(1000, 1000, 1000, 1000);
                detail.height = 1000;
                // a short reference text in the same font, and the field between two rules
                detail.label(QStringLiteral("Ref"), {0, 0, 4000, 250}, QStringLiteral("東京都"), Qt::AlignLeft, {ReportFont::Mincho, 9});
                // These rules stand at the field's two edges, 2000 and 2000 + 1134 = 3134. Being
                // lines, they add no words to the PDF text.
                detail.line(2000, 300, 2000, 600);
                detail.line(3134, 300, 3134, 600);
                detail.field(QStringLiteral("F"), {2000, 340, 1134, 200}, a, {ReportFont::Mincho, 9}).text = t;
            }
            // The first call of detailFormat() finds false here and prints one detail; the second
            // finds true and ends the report. Nothing resets the flag, so an object of this type
            // prints its detail in one run only.
            bool done = false;
            bool detailFormat() override { return !std::exchange(done, true); }
        } r(text, Qt::Alignment(align));
        const QList<PdfWord> words = printed(r);
        // Exactly two words: a text broken over lines or split by a gap would give more.
        QCOMPARE(words.size(), 2);
        // The reference stands at the top of the detail and the field 340 below it, so the higher
        // word is the reference.
        const auto [ref, w] = inOrder(words, true);
        // NFKC maps compatibility variants of a character to one form, so the comparison does not
        // hang on which variant is read back.
        QCOMPARE(w.text, text.normalized(QString::NormalizationForm_KC));
        // twips to points: 20 to the point, from the paper's edge
        const double left = (1000 + 2000) / 20.0, right = (1000 + 3134) / 20.0;
        // With the numbers above, the word must lie between 150 pt and 206.7 pt from the paper's
        // left edge.
        QVERIFY2(w.box.left() >= left && w.box.right() <= right,
                 qPrintable(QStringLiteral("%1..%2 outside %3..%4").arg(w.box.left()).arg(w.box.right()).arg(left).arg(right)));
        // Seven ideographs fit at 56.7 / 63 = 0.9 of the size at most, which 0.95 tells apart from
        // an unchanged font. A text that fits must match the reference to a tenth of a point.
        if (shrunk)
            QVERIFY(w.box.height() < ref.box.height() * 0.95);
        else
            QCOMPARE(qRound(w.box.height() * 10), qRound(ref.box.height() * 10));
    }

    // A text printed smaller stands on the same line as the texts beside it
    // in the control's own font, not raised to the top of its field.
    void shrunkTextKeepsItsLine() {
        // Both fields have the same top, height, width and font, so any difference in the printed
        // words comes from the shrinking alone.
        struct Row : Report {
            Row() : Report(QStringLiteral("T")) {
                setMargins(1000, 1000, 1000, 1000);
                detail.height = 1000;
                detail.field(QStringLiteral("Short"), {0, 300, 1134, 250}, Qt::AlignLeft, {ReportFont::Mincho, 9}).text =
                    QStringLiteral("盛土");
                detail.field(QStringLiteral("Long"), {2000, 300, 1134, 250}, Qt::AlignLeft, {ReportFont::Mincho, 9}).text =
                    QStringLiteral("シルト混じり細砂");
            }
            bool done = false;
            bool detailFormat() override { return !std::exchange(done, true); }
        } r;
        const QList<PdfWord> words = printed(r);
        QCOMPARE(words.size(), 2);
        // The words share a line here, so they are told apart by their left edges, not by height.
        const auto [ref, w] = inOrder(words, false);
        // Eight ideographs of 9 pt need 72 pt in 56.7 pt, a ratio of 0.79. Set at the top of the
        // field, the smaller word would end about 0.21 of the reference height too high, more than
        // the 0.15 allowed next.
        QVERIFY(w.box.height() < ref.box.height() * 0.8);
        // the same face: on one line, the bottoms differ by the descents alone
        QVERIFY2(qAbs(w.box.bottom() - ref.box.bottom()) < ref.box.height() * 0.15,
                 qPrintable(QStringLiteral("bottom %1 against %2 (height %3)")
                                .arg(w.box.bottom()).arg(ref.box.bottom()).arg(ref.box.height())));
    }

    // A text at its field's limit prints whole inside the field and at
    // least 2 pt clear of the rules at its sides, never below 6 pt: smaller,
    // on two lines where the field is tall enough, narrower where even that
    // would go below 6 pt, yet never squeezed past reading: an ideograph at
    // least 0.6 of its height wide, a digit 0.3. A number never breaks.
    void textAtItsLimit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("field");
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("lines");
        // 268 twips are 13.4 pt, room for two lines of 6 pt; the low fields of 200 twips are 10 pt
        // and hold one. That decides the expected line counts below.
        const QSize line(1021, 268);
        QTest::newRow("figure at the right rule") << QStringLiteral("0") << line << int(Qt::AlignRight) << 1;
        // The field is tall enough for two lines, yet one is expected, because a number is not
        // broken.
        QTest::newRow("wide figure") << QStringLiteral("12,345,678.90") << line << int(Qt::AlignRight) << 1;
        // 40 pt less 2 pt at each side leaves 36 pt for 16 characters, 2.25 pt each. At 6 pt high
        // that is 0.375 of the height, still above the 0.3 allowed for digits.
        QTest::newRow("figure in a low field") << QStringLiteral("1,234,567,890.00") << QSize(800, 200) << int(Qt::AlignRight) << 1;
        QTest::newRow("short centred") << QStringLiteral("民間") << QSize(510, 268) << int(Qt::AlignHCenter) << 1;
        // The cell leaves 25.5 - 4 = 21.5 pt. Seven ideographs at 6 pt go on two lines of four and
        // three; four need 24 pt, so they are also narrowed to about 0.9.
        QTest::newRow("seven in a narrow cell") << QStringLiteral("民間デベロッパ") << QSize(510, 268) << int(Qt::AlignHCenter) << 2;
        QTest::newRow("twenty-five") << QStringLiteral("独立行政法人都市再生機構東日本都市再生本部事業部門") << QSize(1223, 268)
                                     << int(Qt::AlignLeft) << 2;
        QTest::newRow("forty-eight") << QString(QStringLiteral("第一種市街地再開発事業新築工事")).repeated(4).left(48)
                                     << QSize(2834, 268) << int(Qt::AlignLeft) << 2;
        // Forty ideographs on one line share 190 - 4 = 186 pt, or 4.65 pt each: 0.775 of a 6 pt
        // height, above the limit of 0.6.
        QTest::newRow("long in a low field") << QString(QStringLiteral("鉄筋コンクリート")).repeated(5) << QSize(3800, 200)
                                             << int(Qt::AlignLeft) << 1;
    }
    void textAtItsLimit() {
        QFETCH(QString, text);
        QFETCH(QSize, field);
        QFETCH(int, align);
        QFETCH(int, lines);
        // The first character decides for the whole text, so a row of test data should be either a
        // number or ideographs, not a mixture.
        const double narrowest = text.at(0).isDigit() ? 0.3 : 0.6;
        struct One : Report {
            One(const QString &t, QSize size, Qt::Alignment a) : Report(QStringLiteral("T")) {
                setMargins(1000, 1000, 1000, 1000);
                detail.height = 1000;
                detail.label(QStringLiteral("Ref"), {0, 0, 4000, 250}, QStringLiteral("東京都"), Qt::AlignLeft, {ReportFont::Mincho, 9});
                // The box has the same rectangle as the field, so its sides are the rules the text
                // must keep clear of.
                detail.box({2000, 300, size.width(), size.height()});
                detail.field(QStringLiteral("F"), {2000, 300, size.width(), size.height()}, a | Qt::AlignVCenter,
                             {ReportFont::Mincho, 9}).text = t;
            }
            bool done = false;
            bool detailFormat() override { return !std::exchange(done, true); }
        } r(text, field, Qt::Alignment(align));
        QList<PdfWord> words = printed(r);
        // The reference stands highest and is expected as the first word; the check after it
        // guards that order.
        const PdfWord ref = words.takeFirst();
        QCOMPARE(ref.text, QStringLiteral("東京都"));
        // The texts contain no spaces, so one word read back is one printed line.
        QCOMPARE(words.size(), lines);
        // Joining the lines shows that breaking the text neither dropped nor added a character.
        QString all;
        for (const PdfWord &w : words)
            all += w.text;
        QCOMPARE(all, text.normalized(QString::NormalizationForm_KC));
        // Margin plus field position in points from the paper's edge: the cell starts at 3000 / 20
        // = 150 across and 1300 / 20 = 65 down.
        const QRectF cell(QPointF(1000 + 2000, 1000 + 300) / 20.0, QSizeF(field) / 20.0);
        for (const PdfWord &w : words) {
            // The reference is printed at 9 pt, so 6/9 of its box height is the height of a 6 pt
            // text; 0.05 pt allows for rounding.
            QVERIFY2(w.box.height() >= ref.box.height() * 6 / 9 - 0.05,
                     qPrintable(QStringLiteral("%1: %2 pt high").arg(w.text).arg(w.box.height())));
            QVERIFY2(w.box.left() >= cell.left() + 2 && w.box.right() <= cell.right() - 2,
                     qPrintable(QStringLiteral("%1: %2..%3 in %4..%5").arg(w.text).arg(w.box.left()).arg(w.box.right())
                                    .arg(cell.left()).arg(cell.right())));
            // Average width per character against the line's height. size() counts UTF-16 units,
            // which equals characters for the texts used here.
            QVERIFY2(w.box.width() / w.text.size() >= narrowest * w.box.height(),
                     qPrintable(QStringLiteral("%1: %2 pt wide for %3 characters").arg(w.text).arg(w.box.width()).arg(w.text.size())));
            QVERIFY(w.box.top() >= cell.top() && w.box.bottom() <= cell.bottom());
        }
    }

    // A section changed between its places (a control hidden, moved or
    // realigned, through a name or through a reference kept from before)
    // prints each place as it stood then; places alike print alike.
    void sectionsAsPlaced() {
        struct Changing : Report {
            // Taken once, after the last control has been added, and used in detailFormat()
            // without going through the section, so the engine gets no call on the section that
            // would announce the change.
            ReportControl *mark = nullptr;
            int done = 0;
            Changing() : Report(QStringLiteral("T")) {
                // The same paper as in Numbered but without a footer: 9000 remain below the
                // header, nine details a page, so twenty details make pages of 9, 9 and 2.
                setMargins(500, 906, 500, 1000);
                pageHeader.height = 1000;
                pageHeader.field(QStringLiteral("Page"), {0, 0, 2000, 300});
                detail.height = 1000;
                detail.field(QStringLiteral("No"), {0, 0, 2000, 300});
                detail.field(QStringLiteral("Mark"), {3000, 0, 1000, 300});
                detail.line(0, 990, 3000, 990);
                mark = &detail[QStringLiteral("Mark")];   // kept, and changed through it alone
            }
            void reportStart() override { done = 0; }
            void pageHeaderFormat(int page) override {
                // Set on each page, not just on page 2, since the section keeps its state: a
                // header hidden once would stay hidden on page 3.
                pageHeader[QStringLiteral("Page")].visible = page != 2;
                pageHeader.setText(QStringLiteral("Page"), QStringLiteral("P%1").arg(page));
            }
            bool detailFormat() override {
                if (done == 20)
                    return false;
                ++done;
                detail.setText(QStringLiteral("No"), QString::number(done));
                // The changes run in cycles of 3, 5, 2 and 4 and so overlap in different ways.
                // Detail 12 hides its number and has an empty mark at 5000; detail 15 hides its
                // number and has "M15" at 3000.
                detail[QStringLiteral("No")].visible = done % 3 != 0;
                detail[QStringLiteral("No")].align = done % 5 == 0 ? Qt::AlignRight : Qt::AlignLeft;
                mark->rect.moveLeft(done % 2 ? 3000 : 5000);
                mark->text = done % 4 == 0 ? QString() : QStringLiteral("M%1").arg(done);
                return true;
            }
        } r;
        r.run();
        QCOMPARE(r.pageCount(), 3);
        int n = 0;
        for (int page = 1; page <= 3; ++page) {
            const ReportPage p = r.page(page);
            QCOMPARE(p.texts(QStringLiteral("Page")), page == 2 ? QStringList() : QStringList{QStringLiteral("P%1").arg(page)});
            QStringList no, marks;
            QList<int> noAlign, markLeft, markTop;
            for (const ReportControl &c : p.items)
                if (c.name == QLatin1String("No"))
                    no << c.text, noAlign << int(c.align);
                else if (c.name == QLatin1String("Mark"))
                    marks << c.text, markLeft << c.rect.left(), markTop << c.rect.top();
            // The expected values are worked out again from the running number n, which goes on
            // over the pages while i restarts on each.
            QStringList wantNo, wantMarks;
            QList<int> wantAlign, wantLeft, wantTop;
            for (int i = 0; i < (page < 3 ? 9 : 2); ++i) {
                ++n;
                if (n % 3 != 0)
                    wantNo << QString::number(n), wantAlign << int(n % 5 == 0 ? Qt::AlignRight : Qt::AlignLeft);
                // An empty mark is still a placed control and is expected as an empty string,
                // unlike a hidden number, which is missing from the items.
                wantMarks << (n % 4 == 0 ? QString() : QStringLiteral("M%1").arg(n));
                wantLeft << (n % 2 ? 3000 : 5000);
                wantTop << 1000 + 1000 * i;
            }
            QCOMPARE(no, wantNo);
            QCOMPARE(noAlign, wantAlign);
            QCOMPARE(marks, wantMarks);
            QCOMPARE(markLeft, wantLeft);
            QCOMPARE(markTop, wantTop);
        }
    }

    // ---- the preview ----

    // A long report shows at once: the preview draws the pages in sight
    // only, yet knows them all.
    void previewDrawsThePagesInSight() {
        Numbered r(1600);
        r.run();
        ReportPreview v(r);
        QVERIFY(shown(v));
        // Painting happens in the event loop some time after the window shows, so the first drawn
        // page is waited for.
        QTRY_VERIFY(v.view()->pagesDrawn() > 0);
        QCOMPARE(v.view()->pageCount(), 200);
        QCOMPARE(v.findChild<QLabel *>(QStringLiteral("pageCount"))->text(), QStringLiteral(" / 200 "));
        QCOMPARE(v.findChild<QSpinBox *>(QStringLiteral("pageBox"))->maximum(), 200);
        QCOMPARE(checkPagesInSight(r, v), QList<int>{1});
        // The grab in the check above paints the view once more, yet the count stays at 1: a page
        // already drawn is not drawn again. The reference drawing bypasses the view and is not
        // counted.
        QCOMPARE(v.view()->pagesDrawn(), 1);
        QVERIFY(qFuzzyCompare(v.view()->zoomFactor(), 0.85));
    }

    // However the user moves, the page moved to is shown as the report
    // draws it, and the page box follows.
    void previewMovesToPages_data() {
        // A list of steps separated by spaces, starting on page 1. "box" is followed by the number
        // typed into the page box; the other steps are the object names of toolbar actions or
        // short forms of them.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("page");
        QTest::newRow("next three times") << "next next next" << 4;
        QTest::newRow("last") << "last" << 200;
        QTest::newRow("last, then previous") << "last previous" << 199;
        QTest::newRow("last, then first") << "last first" << 1;
        QTest::newRow("page box") << "box150" << 150;
        QTest::newRow("zoom in on page 3") << "next next zoomIn" << 3;
        QTest::newRow("zoom out on page 120") << "box120 zoomOut zoomOut zoomOut" << 120;
    }
    void previewMovesToPages() {
        QFETCH(QString, how);
        QFETCH(int, page);
        Numbered r(1600);
        r.run();
        ReportPreview v(r);
        QVERIFY(shown(v));
        auto *box = v.findChild<QSpinBox *>(QStringLiteral("pageBox"));
        for (const QString &step : how.split(QLatin1Char(' '))) {
            if (step == QLatin1String("next"))
                click(v, "nextPage");
            else if (step == QLatin1String("last"))
                click(v, "lastPage");
            else if (step == QLatin1String("previous"))
                click(v, "previousPage");
            else if (step == QLatin1String("first"))
                click(v, "firstPage");
            else if (step.startsWith(QLatin1String("box"))) {
                box->setFocus();
                // The old value is selected so that the typed digits replace it; Return then
                // commits the number.
                box->selectAll();
                QTest::keyClicks(box, step.mid(3));
                QTest::keyClick(box, Qt::Key_Return);
            } else if (step.startsWith(QLatin1String("zoom")))
                click(v, step.toLatin1().constData());
        }
        // The move may need the event loop, so the page is waited for; the box must agree with it
        // by then.
        QTRY_COMPARE(v.view()->currentPage(), page);
        QCOMPARE(box->value(), page);
        const QList<int> inSight = checkPagesInSight(r, v);
        QVERIFY(inSight.contains(page));
        // the page moved to stands at the top, but where the view ends first;
        // a zoom keeps it where it stood
        const QScrollBar *bar = v.view()->verticalScrollBar();
        if (!how.contains(QLatin1String("zoom")))
            QVERIFY(v.view()->pageRect(page).top() == ReportPageView::PageGap || bar->value() == bar->maximum());
        // what was drawn on the way is a handful of pages, not the report
        QVERIFY2(v.view()->pagesDrawn() <= 12, qPrintable(QString::number(v.view()->pagesDrawn())));
    }

    // Scrolling down with the keys and back up with the wheel shows every
    // page, each as the report draws it, and the page box names the page
    // that fills the view.
    void previewScrollsThroughEveryPage() {
        Numbered r(240);
        // At half size more pages come into sight at once, and a page stays whole in view while
        // scrolling.
        r.setZoom(50);
        r.run();
        QCOMPARE(r.pageCount(), 30);
        ReportPreview v(r);
        QVERIFY(shown(v));
        ReportPageView *view = v.view();
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        auto *box = v.findChild<QSpinBox *>(QStringLiteral("pageBox"));
        std::set<int> seen;
        QScrollBar *bar = view->verticalScrollBar();
        // The limit ends the loop if scrolling gets stuck; the comparison with the bar's maximum
        // after it then reports that. The bar is tested after the page check, so the lowest
        // position is checked as well.
        for (int steps = 0; steps < 200; ++steps) {
            const QList<int> inSight = checkPagesInSight(r, v);
            QVERIFY(!inSight.isEmpty());
            seen.insert(inSight.begin(), inSight.end());
            QVERIFY(inSight.contains(box->value()));
            if (bar->value() == bar->maximum())
                break;
            QTest::keyClick(view, Qt::Key_PageDown);
        }
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(int(seen.size()), 30);
        QCOMPARE(*seen.rbegin(), 30);
        QCOMPARE(box->value(), 30);
        seen.clear();
        for (int steps = 0; steps < 400 && bar->value() > 0; ++steps) {
            const QPoint mid = view->viewport()->rect().center();
            // An angle of 120 is one notch of a common wheel, upwards as it is positive. The event
            // goes to the viewport, where a scroll area receives its wheel events.
            QWheelEvent wheel(mid, view->viewport()->mapToGlobal(mid), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
            const QList<int> inSight = checkPagesInSight(r, v);
            QVERIFY(!inSight.isEmpty());
            seen.insert(inSight.begin(), inSight.end());
        }
        QCOMPARE(bar->value(), 0);
        // The first check on the way up comes after one notch, so page 30 must still be in sight
        // then to be counted.
        QCOMPARE(int(seen.size()), 30);
        QCOMPARE(box->value(), 1);
    }

    // A report run again shows its new pages, none of the old ones kept.
    void previewOfARunAgain() {
        Numbered r(1600);
        r.run();
        ReportPreview v(r);
        QVERIFY(shown(v));
        click(v, "lastPage");
        QTRY_COMPARE(v.view()->currentPage(), 200);
        r.details = 20;
        r.breakEvery = 2;
        r.run();
        // The preview learns of the new run through this call. It stood on page 200, which no
        // longer exists, and must return to page 1; twenty details with a break after each second
        // one make ten pages.
        v.refresh();
        QCOMPARE(v.view()->pageCount(), 10);
        QCOMPARE(v.findChild<QLabel *>(QStringLiteral("pageCount"))->text(), QStringLiteral(" / 10 "));
        QCOMPARE(v.view()->currentPage(), 1);
        QCOMPARE(checkPagesInSight(r, v), QList<int>{1});
        click(v, "lastPage");
        QTRY_COMPARE(v.view()->currentPage(), 10);
        QVERIFY(checkPagesInSight(r, v).contains(10));
    }

    void pdfUnwritable() {
        Numbered r(1);
        r.run();
        // The folder does not exist, so the file cannot be created; that has to surface as an
        // error, not as a silent return.
        QVERIFY_THROWS_EXCEPTION(QrtError, r.writePdf(QStringLiteral("/nonexistent/dir/r.pdf"), 1, 1));
    }

    // QRTYV_PRINT_TO_PDF sends printing to a file instead of a printer
    void printToPdfSwitch() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.pdf"));
        // Must be set before print() is called and is removed afterwards, so that later printing
        // in this process is not redirected.
        qputenv("QRTYV_PRINT_TO_PDF", path.toUtf8());
        Numbered r(9);
        r.run();
        r.print(2, 2);
        qunsetenv("QRTYV_PRINT_TO_PDF");
        QVERIFY(QFileInfo::exists(path));
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(p.waitForFinished(30000));
        // Nine details make two pages and just the second is printed. The \b keeps a count such as
        // 10 from passing as 1.
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    }
};

// Supplies main() with a QApplication, which the preview widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TstReport)
#include "tst_report.moc"
