/*
 * Prints borings side by side, six to a page, with the texts the two sheets show when each page is
 * filled. The constructor lays out one box of captions, rules and empty fields, named through
 * headField and layerField so that detailFormat can find them again. A run starts in reportStart,
 * which finds the last boring and resets the counters; each detailFormat call then fills one box
 * and moves m_next on until it passes m_last. The sheets are held by reference and must outlive
 * the report.
 */
#include "records/A_ボーリング柱状図.h"
#include "platform/Spread.h"
#include "records/F_Gaiyo_Bowling.h"

namespace {
const ReportFont TitleFont{ReportFont::Mincho, 12, true};
const ReportFont HeadFont{ReportFont::Mincho, 10, false};
const ReportFont SmallFont{ReportFont::Gothic, 8, false};
const ReportFont CellFont{ReportFont::Mincho, 9, false};

// The twenty layers end at 2200 + 20 * 350 - 60 = 9140, inside the box height of 9300; a larger
// step needs a taller box.
constexpr int BoxWidth = 14310, BoxHeight = 9300, HeaderHeight = 400;
constexpr int CaptionLeft = 71, CaptionWidth = 1000, FieldHeight = 250;
constexpr int HeadTops[] = {71, 360, 675, 958, 1241, 1525};
constexpr int SubTop = 1843, LayerTop = 2200, LayerStep = 350;
constexpr int BoringLefts[] = {1155, 3330, 5535, 7680, 9915, 12120};
// Index i ties HeadLines, HeadCaptions, HeadAlign and HeadTops together and also picks row i + 1
// of Spread_A, so the order must stay the same in all of them.
const char *const HeadLines[] = {"NO", "場所", "N値深度", "常水位", "渇水期", "満水期"};
const char *const HeadCaptions[] = {"NO", "場所", "N値深度(m)", "常水位(m)", "渇水期(m)", "満水期(m)"};
// the line's alignment: number, place and test depth centred, water levels right
const Qt::Alignment HeadAlign[] = {Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter,
                                   Qt::AlignRight,   Qt::AlignRight,   Qt::AlignRight};

QString fullWidthNumber(int n) {
    QString s = QString::number(n);
    for (QChar &c : s)
        c = QChar(c.unicode() - '0' + 0xFF10);
    return s;
}

// A cell's text as the sheet shows it.
QString shown(const Spread &s, int col, int row) {
    // Columns and rows count from 1 here and from 0 in the sheet model. A cell outside the sheet
    // gives an empty text, so its field prints blank.
    if (col < 1 || row < 1 || col > s.maxCols() || row > s.maxRows())
        return QString();
    return s.sheetModel()->display(col - 1, row - 1);
}
}  // namespace

QString A_ボーリング柱状図::headField(const char *line, int j) { return QString::fromUtf8(line) + QStringLiteral("_%1").arg(j); }

// Boring 2, layer 13 of 深度 gives 深度_2_13. The layout and detailFormat must pass the same text and
// numbers to reach the same field.
QString A_ボーリング柱状図::layerField(const char *what, int j, int k) {
    return QString::fromUtf8(what) + QStringLiteral("_%1_%2").arg(j).arg(k);
}

A_ボーリング柱状図::A_ボーリング柱状図(const Spread &a, const Spread &b, const QString &projectName)
    : PrintReport(QStringLiteral("A_ボーリング柱状図")), m_a(a), m_b(b), m_name(projectName) {
    setCaption(QStringLiteral("ﾎﾞｰﾘﾝｸﾞ柱状図"));
    setMargins(500, 1134, 90, 750);
    setZoom(85);

    ReportSection &h = pageHeader;
    h.height = HeaderHeight;
    h.label(QStringLiteral("ActHead"), {0, 90, 3500, 200}, QStringLiteral("(工事概要)　ﾎﾞｰﾘﾝｸﾞ柱状図"), Qt::AlignLeft, SmallFont);
    h.field(QStringLiteral("ActTitle"), {3969, 0, 6944, 283}, Qt::AlignHCenter, TitleFont);
    h.field(QStringLiteral("ActToday"), {11175, 0, 2400, 283}, Qt::AlignRight, HeadFont);
    h.field(QStringLiteral("ActPage"), {13725, 0, 1000, 283}, Qt::AlignLeft, HeadFont);

    ReportSection &d = detail;
    d.height = BoxHeight;
    d.box({0, 0, BoxWidth, BoxHeight});
    for (int i = 0; i < 6; ++i)
        d.label(QStringLiteral("Cap%1").arg(i), {CaptionLeft, HeadTops[i], CaptionWidth, FieldHeight},
                QString::fromUtf8(HeadCaptions[i]), Qt::AlignLeft, CellFont);
    d.label(QStringLiteral("CapLayer"), {CaptionLeft, SubTop, CaptionWidth, FieldHeight}, QStringLiteral("深度/NO"),
            Qt::AlignLeft, CellFont);
    for (int k = 1; k <= BoringLayers; ++k)
        d.label(QStringLiteral("CapLayer%1").arg(k), {CaptionLeft, LayerTop + (k - 1) * LayerStep, CaptionWidth, FieldHeight},
                fullWidthNumber(k), Qt::AlignHCenter, CellFont);
    // rules between the lines and around the borings
    for (int i = 1; i < 6; ++i)
        d.line(0, HeadTops[i] - 40, BoxWidth, HeadTops[i] - 40, 5);
    d.line(0, SubTop - 40, BoxWidth, SubTop - 40);
    for (int k = 0; k < BoringLayers; ++k)
        d.line(0, LayerTop + k * LayerStep - 60, BoxWidth, LayerTop + k * LayerStep - 60, 5);
    d.line(BoringLefts[0] - 40, 0, BoringLefts[0] - 40, BoxHeight);
    for (int j = 1; j <= BoringsPerPage; ++j) {
        // The borings are unevenly spaced, so the soil width is worked out for each: the first
        // gets 3330 - 40 - 30 - (1155 + 1330) = 775, the sixth, bounded by the box, 14310 - 30 -
        // (12120 + 1330) = 830.
        const int x = BoringLefts[j - 1];
        // the soil column ends short of the next boring's rule (or the box)
        const int soilWidth = (j < BoringsPerPage ? BoringLefts[j] - 40 : BoxWidth) - 30 - (x + 1330);
        if (j > 1)
            d.line(x - 40, 0, x - 40, BoxHeight);
        d.field(headField(HeadLines[0], j), {x + 450, HeadTops[0], 1200, FieldHeight}, HeadAlign[0], CellFont);
        for (int i = 1; i < 6; ++i)
            d.field(headField(HeadLines[i], j), {x, HeadTops[i], 2100, FieldHeight}, HeadAlign[i], CellFont);
        d.label(QStringLiteral("Sub%1a").arg(j), {x, SubTop, 650, FieldHeight}, QStringLiteral("深度(m)"), Qt::AlignHCenter, SmallFont);
        d.label(QStringLiteral("Sub%1b").arg(j), {x + 690, SubTop, 600, FieldHeight}, QStringLiteral("N値"), Qt::AlignHCenter, SmallFont);
        d.label(QStringLiteral("Sub%1c").arg(j), {x + 1330, SubTop, soilWidth, FieldHeight}, QStringLiteral("土質"), Qt::AlignHCenter, SmallFont);
        // a layer's texts have the whole height between its rules: a long soil takes two lines
        for (int k = 1; k <= BoringLayers; ++k) {
            const int y = LayerTop + (k - 1) * LayerStep - 60;
            d.field(layerField("深度", j, k), {x, y, 650, LayerStep}, Qt::AlignRight | Qt::AlignVCenter, CellFont);
            d.field(layerField("N値", j, k), {x + 690, y, 600, LayerStep}, Qt::AlignRight | Qt::AlignVCenter, CellFont);
            d.field(layerField("土質", j, k), {x + 1330, y, soilWidth, LayerStep}, Qt::AlignHCenter | Qt::AlignVCenter, CellFont);
        }
    }
}

void A_ボーリング柱状図::reportStart() {
    // the same rule as the sheet's save: the last boring holding any value
    m_last = Boring_Last(F_Gaiyo_Bowling::borings(m_a, m_b));
    m_next = 1;
    m_done = false;
}

void A_ボーリング柱状図::pageHeaderFormat(int page) {
    pageHeader.setText(QStringLiteral("ActTitle"), QStringLiteral("***　") + m_name + QStringLiteral("　***"));
    pageHeader.setText(QStringLiteral("ActToday"), printDateText());
    pageHeader.setText(QStringLiteral("ActPage"), QStringLiteral("PAGE-%1").arg(page));
}

// Returns true with one page filled and false once the last boring has been printed. With no
// boring at all (m_last 0) the first call still returns true, so one empty form prints.
bool A_ボーリング柱状図::detailFormat() {
    if (m_done)
        return false;
    // A last page with fewer than six borings would otherwise keep the previous page's texts in
    // its unused positions.
    detail.clearFields();
    // j is the position on the page, m_next the boring across pages: with eight borings the first
    // call fills positions 1 to 6 and leaves m_next at 7, the second fills 1 and 2 and leaves it
    // at 9.
    for (int j = 1; j <= BoringsPerPage && m_next <= m_last; ++j, ++m_next) {
        const int c = m_next + 1;   // the boring's column of Spread_A
        for (int i = 0; i < 6; ++i)
            detail.setText(headField(HeadLines[i], j), shown(m_a, c, i + 1));
        const int k = m_next;
        for (int l = 1; l <= BoringLayers; ++l) {
            detail.setText(layerField("深度", j, l), shown(m_b, F_Gaiyo_Bowling::depthCol(k), l + 1));
            detail.setText(layerField("N値", j, l), shown(m_b, F_Gaiyo_Bowling::nCol(k), l + 1));
            detail.setText(layerField("土質", j, l), shown(m_b, F_Gaiyo_Bowling::soilCol(k), l + 1));
        }
    }
    // The break is asked for only when a boring is left, so exactly six borings end without an
    // empty second page.
    if (m_next > m_last)
        m_done = true;
    else
        breakPageAfter();
    return true;
}
