/*
 * Prints up to eight projects side by side, a header block above a unit price and a share column
 * for each, with the item names down the left. The constructor draws the rules and creates the
 * fields once, under computed numbers; detailFormat and fillPlace then refill those same fields
 * for each page. Header texts come from m_sheet and amounts from m_b, both addressed from one
 * project column. m_b is a reference, so the comparison must outlive the report.
 */
#include "compare/A_工事金額比較.h"
#include "compare/M_比較表表示.h"
#include "platform/Utf8.h"

namespace {

const ReportFont Font{ReportFont::Mincho, 6.5, false};
const ReportFont ItemFont{ReportFont::Mincho, 6, false};     // 25 characters

// Right is 3060 + 8 × 1673 = 16444, the width handed to the base class.
constexpr int NameWidth = 3060, UnitWidth = 960, ShareWidth = 713, PlaceWidth = UnitWidth + ShareWidth;
constexpr int Right = NameWidth + 8 * PlaceWidth, LineHeight = 218;
// lines of the page: 8 header rows, the column headings, 合計, the items
constexpr int HeadingLine = 8, TotalLine = 9, FirstItemLine = 10;
int top(int line) { return line * LineHeight; }
int placeLeft(int k) { return NameWidth + k * PlaceWidth; }

const char *const Captions[8] = {"工事NO", "工事名称", "建設地", "用途", "構造", "階構成", "建築面積", "延床面積"};

// The number blocks must not overlap: 1 to 64 are the headers (8 a place), 65 to 99 the item
// names, and from 100 on each place takes 72, 36 unit prices and then 36 shares. More than 35
// items would run into the next block.
QString field(int n) { return QStringLiteral("Field%1").arg(n); }

}  // namespace

A_工事金額比較::A_工事金額比較(const Comparison &c)
    : CmpPlacesReport(u("A_工事金額比較"), u("工事金額比較表"), c.a, QMargins(90, 400, 300, 430), Right), m_b(c.b) {
    ReportSection &d = detail;
    // Has to hold all 45 lines: 45 × 218 = 9810.
    d.height = 9840;
    const int bottom = top(FirstItemLine + Items);
    d.box({0, 0, Right, bottom});
    for (int line = 1; line < FirstItemLine + Items; ++line)
        d.line(0, top(line), Right, top(line), line == HeadingLine || line == TotalLine || line == FirstItemLine ? 10 : 3);
    for (int k = 0; k < Places; ++k) {
        d.line(placeLeft(k), 0, placeLeft(k), bottom);
        d.line(placeLeft(k) + UnitWidth, top(HeadingLine), placeLeft(k) + UnitWidth, bottom, 3);
    }
    for (int r = 0; r < 8; ++r)
        d.label(QStringLiteral("L_%1").arg(r + 1), {0, top(r), NameWidth, LineHeight}, u(Captions[r]),
                Qt::AlignLeft | Qt::AlignVCenter, Font);
    d.label(u("L_Total"), {0, top(TotalLine), NameWidth, LineHeight}, u("合計"), Qt::AlignHCenter | Qt::AlignVCenter, Font);
    for (int i = 0; i < Items; ++i)
        d.field(field(65 + i), {0, top(FirstItemLine + i), NameWidth, LineHeight}, Qt::AlignLeft | Qt::AlignVCenter, ItemFont);
    for (int k = 0; k < Places; ++k) {
        d.label(QStringLiteral("H_Unit%1").arg(k + 1), {placeLeft(k), top(HeadingLine), UnitWidth, LineHeight}, u("単価/㎡"),
                Qt::AlignCenter, Font);
        d.label(QStringLiteral("H_Share%1").arg(k + 1), {placeLeft(k) + UnitWidth, top(HeadingLine), ShareWidth, LineHeight},
                u("％"), Qt::AlignCenter, Font);
        for (int r = 0; r < 8; ++r)
            d.field(field(1 + 8 * k + r), {placeLeft(k), top(r), PlaceWidth, LineHeight}, Qt::AlignLeft | Qt::AlignVCenter,
                    Font);
        for (int j = 0; j <= Items; ++j) {
            d.field(field(100 + 72 * k + j), {placeLeft(k), top(TotalLine + j), UnitWidth, LineHeight},
                    Qt::AlignRight | Qt::AlignVCenter, Font);
            d.field(field(136 + 72 * k + j), {placeLeft(k) + UnitWidth, top(TotalLine + j), ShareWidth, LineHeight},
                    Qt::AlignRight | Qt::AlignVCenter, Font);
        }
    }
}

bool A_工事金額比較::detailFormat() {
    // When the base class returns false there is no page to fill, so the names are left alone.
    if (!CmpPlacesReport::detailFormat())
        return false;
    // the item names on every page
    for (int i = 0; i < Items; ++i) {
        const int row = 3 + i;
        detail.setText(field(65 + i), row <= m_b.rows() ? m_b.text(row, 1).left(25) : QString());
    }
    return true;
}

void A_工事金額比較::fillPlace(int k, int col, bool first) {
    const Qt::Alignment name = (first ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment aligns[8] = {left, name, name, left, left, Qt::AlignCenter, right, right};
    for (int r = 1; r <= 8; ++r) {
        QString t = m_sheet.display(r, col);
        if (r == 2)
            t = t.left(16);
        else if (r == 4 || r == 5)
            t = t.left(8);
        CmpReport::put(detail, field(8 * k + r), t, aligns[r - 1]);
    }
    // the 合計 row and the items: 単価/㎡, then ％
    const int unit = 2 * col - 2, share = 2 * col - 1;
    // Project column 2 reads amount columns 2 and 3, column 3 reads 4 and 5. Past the end of the
    // sheet the text is empty, which also clears a field used on an earlier page.
    auto cell = [this](int row, int c) { return row <= m_b.rows() && c <= m_b.cols() ? m_b.display(row, c) : QString(); };
    // j = 0 is 合計 from sheet row 2; j = 1 is the first item from row 3, level with the name
    // detailFormat puts there.
    for (int j = 0; j <= Items; ++j) {
        detail.setText(field(100 + 72 * k + j), cell(2 + j, unit));
        detail.setText(field(136 + 72 * k + j), cell(2 + j, share));
    }
}
