/*
 * Prints the structure comparison turned into page form: each project fills one of eight columns,
 * and the labels at the left are fixed. The constructor lays out a single detail as large as the
 * page, in two ruled blocks with a gap between them, and fillPlace writes one project's sheet
 * column into it. Both walk the Rows table and name fields through fieldName, so a value lands in
 * the cell drawn for its sheet row.
 */
#include "compare/A_躯体数量比較.h"
#include "compare/M_比較表表示.h"
#include "platform/Utf8.h"

namespace {

const ReportFont Font{ReportFont::Mincho, 7.5, false};

constexpr int GroupWidth = 500, LabelWidth = 1500, PlaceWidth = 1812, LineHeight = 278;
constexpr int Right = LabelWidth + 8 * PlaceWidth;

// The sheet rows a place prints, top to bottom (row 12 stays a gap).
constexpr int Rows[31] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15, 16, 17,
                          18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
// Rows count from 1, as in the sheet: row 13 starts at 12 × 278 = 3336.
int top(int row) { return (row - 1) * LineHeight; }

const char *const Labels[11] = {"工事NO", "工事名称", "建設地", "用途", "構造", "階構成",
                                "建築面積", "延床面積", "基礎面積", "地下面積", "地上面積"};
const char *const Groups[4] = {"全体", "基礎部", "地下部", "地上部"};
const char *const Ratios[5] = {"ｺﾝｸﾘｰﾄ/延床", "型枠/延床", "鉄筋/延床", "型枠/ｺﾝｸﾘｰﾄ", "鉄筋/ｺﾝｸﾘｰﾄ"};

// Counts by position in Rows, not by sheet row: row 13 is i = 11, so it is Field15 in place 0 and
// Field46 in place 1.
QString fieldName(int k, int i) { return QStringLiteral("Field%1").arg(4 + 31 * k + i); }

}  // namespace

A_躯体数量比較::A_躯体数量比較(const CmpSheet &sheet)
    : CmpPlacesReport(u("A_躯体数量比較"), u("躯体数量比較表２"), sheet, QMargins(90, 500, 750, 1134), Right) {
    // one detail fills a page
    ReportSection &d = detail;
    d.height = 8955;
    // First and last sheet row of each block; row 12 lies between them and gets no box.
    const int blocks[2][2] = {{1, 11}, {13, 32}};
    for (const auto &b : blocks) {
        const int y1 = top(b[0]), y2 = top(b[1] + 1);
        d.box({0, y1, Right, y2 - y1});
        for (int row = b[0]; row < b[1]; ++row)
            d.line(0, top(row + 1), Right, top(row + 1), 5);
        for (int k = 0; k <= 8; ++k)
            d.line(LabelWidth + k * PlaceWidth, y1, LabelWidth + k * PlaceWidth, y2);
    }
    for (int i = 0; i < 11; ++i)
        d.label(QStringLiteral("L_%1").arg(i + 1), {0, top(i + 1), LabelWidth, LineHeight}, u(Labels[i]),
                Qt::AlignLeft | Qt::AlignVCenter, Font);
    d.line(GroupWidth, top(13), GroupWidth, top(33));
    for (int g = 0; g < 4; ++g) {
        // The groups start at rows 13, 18, 23 and 28, five ratios each, which ends the last one at
        // row 32.
        const int first = 13 + 5 * g;
        d.line(0, top(first), GroupWidth, top(first));
        d.label(QStringLiteral("G_%1").arg(g + 1), {0, top(first), GroupWidth, 5 * LineHeight}, u(Groups[g]),
                Qt::AlignCenter, Font);
        for (int i = 0; i < 5; ++i)
            d.label(QStringLiteral("L_%1").arg(first + i), {GroupWidth, top(first + i), LabelWidth - GroupWidth, LineHeight},
                    u(Ratios[i]), Qt::AlignLeft | Qt::AlignVCenter, Font);
    }
    for (int k = 0; k < Places; ++k)
        for (int i = 0; i < 31; ++i) {
            const int row = Rows[i];
            d.field(fieldName(k, i), {LabelWidth + k * PlaceWidth, top(row), PlaceWidth, LineHeight},
                    Qt::AlignLeft | Qt::AlignVCenter, Font);
        }

    pageFooter.height = 30;
    pageFooter.line(0, 0, Right, 0);
}

void A_躯体数量比較::fillPlace(int k, int col, bool first) {
    for (int i = 0; i < 31; ++i) {
        const int row = Rows[i];
        QString t = m_sheet.display(row, col);
        Qt::Alignment a = Qt::AlignRight;
        // Row 2 is shortened and then takes the alignment of row 3. The areas and ratios, rows 7
        // to 32, stay right-aligned.
        switch (row) {
        case 1: a = Qt::AlignLeft; break;
        case 2: t = t.left(16); [[fallthrough]];
        case 3: a = first ? Qt::AlignHCenter : Qt::AlignLeft; break;
        case 4: case 5: t = t.left(8); a = Qt::AlignLeft; break;
        case 6: a = Qt::AlignHCenter; break;
        default: break;
        }
        CmpReport::put(detail, fieldName(k, i), t, a | Qt::AlignVCenter);
    }
}
