/*
 * Prints the comparison as a list, one project a line in 20 columns under a four-row heading grid.
 * The constructor builds the grid and one ruled detail line; reportStart rewinds to the first data
 * row, pageHeaderFormat shows the search conditions, and detailFormat supplies a line per call
 * until the sheet is used up and the last page is filled. m_row is the next sheet row and m_line
 * the next line of the page, and detailFormat relies on both being set by reportStart.
 */
#include "compare/A_躯体数量比較2.h"
#include "compare/CmpReport.h"
#include "compare/M_比較表表示.h"
#include "core/AppState.h"
#include "platform/Utf8.h"

namespace {

const ReportFont CondFont{ReportFont::Mincho, 9, false};
const ReportFont CaptionFont{ReportFont::Mincho, 7.5, false};
const ReportFont LineFont{ReportFont::Mincho, 7.5, false};

constexpr int Widths[20] = {1100, 1400, 800, 950, 950, 720, 720, 720, 720, 720,
                            720,  720,  720, 720, 720, 720, 720, 720, 720, 720};
// The grid ends exactly at the bottom of the header, 800 + 4 × 220 = 1680, so its vertical rules
// meet those of the first detail line.
constexpr int HeaderHeight = 1680, GridTop = 800, GridRow = 220, LineHeight = 283;
// characters printed of a column; 0: the whole text
constexpr int Chars[20] = {12, 8, 0, 0, 0, 0, 0, 0, 9, 0, 0, 9, 0, 0, 9, 0, 0, 9, 0, 0};

// Sums the widths before the column, so left(21) is the right edge of column 20: 16000.
int left(int col) {   // 1-based
    int x = 0;
    for (int c = 1; c < col; ++c)
        x += Widths[c - 1];
    return x;
}
int right() { return left(21); }

// A heading cell over columns c1..c2 and grid rows r1..r2 (0 to 3).
struct Heading {
    const char *text;
    int c1, c2, r1, r2;
};
const Heading Headings[] = {
    {"工事NO", 1, 1, 0, 3},    {"工事名称", 2, 2, 0, 3},  {"階構成", 3, 3, 0, 3},
    {"延床面積", 4, 4, 0, 2},  {"(㎡)", 4, 4, 3, 3},      {"延容積", 5, 5, 0, 2},   {"(m3)", 5, 5, 3, 3},
    {"延床面積比", 6, 8, 0, 1}, {" C/S", 6, 6, 2, 2},      {" K/S", 7, 7, 2, 2},     {" T/S", 8, 8, 2, 2},
    {"(m3)", 6, 6, 3, 3},      {"(㎡)", 7, 7, 3, 3},      {"(kg)", 8, 8, 3, 3},
    {"延容積比", 9, 9, 0, 1},   {" C/V", 9, 9, 2, 2},      {"(m3)", 9, 9, 3, 3},
    {"ｺﾝｸﾘｰﾄ当り", 10, 11, 0, 1}, {" K/C", 10, 10, 2, 2}, {" T/C", 11, 11, 2, 2},
    {"(㎡)", 10, 10, 3, 3},    {"(kg)", 11, 11, 3, 3},
};
const char *const Floors[3] = {"基礎階", "地下階", "地上階"};

}  // namespace

A_躯体数量比較2::A_躯体数量比較2(const CmpSheet &sheet) : PrintReport(u("A_躯体数量比較2")), m_s(sheet) {
    setCaption(u("躯体数量比較表１"));
    setMargins(90, 500, 500, 1134);
    setZoom(85);

    ReportSection &h = pageHeader;
    h.height = HeaderHeight;
    CmpReport::addHead(h, right());
    // the search conditions: one on the lower line, two 用途 above 構造
    h.field(u("L_Yoto"), {0, 330, 900, 220}, Qt::AlignLeft, CondFont);
    h.field(u("F_Yoto"), {900, 330, 4000, 220}, Qt::AlignLeft, CondFont);
    h.field(u("L_Kozo"), {0, 560, 900, 220}, Qt::AlignLeft, CondFont);
    h.field(u("F_Kozo"), {900, 560, 4000, 220}, Qt::AlignLeft, CondFont);
    int n = 0;
    // Draws one boxed cell, merged over the given columns and grid rows, both ends included. n
    // numbers the labels in drawing order, so inserting a heading renames those after it.
    auto heading = [&](const QString &text, int c1, int c2, int r1, int r2) {
        const QRect r(left(c1), GridTop + r1 * GridRow, left(c2 + 1) - left(c1), (r2 - r1 + 1) * GridRow);
        h.box(r);
        h.label(QStringLiteral("H_%1").arg(++n), r, text, Qt::AlignCenter, CaptionFont);
    };
    for (const Heading &x : Headings)
        heading(u(x.text), x.c1, x.c2, x.r1, x.r2);
    for (int g = 0; g < 3; ++g) {
        // The floor classes take columns 12 to 14, 15 to 17 and 18 to 20.
        const int c = 12 + 3 * g;
        heading(u(Floors[g]), c, c + 2, 0, 0);
        heading(u("延床"), c, c, 1, 1);
        heading(u("ｺﾝｸﾘｰﾄ当り"), c + 1, c + 2, 1, 1);
        const char *const titles[3] = {" C/S", " K/C", " T/C"}, *const units[3] = {"(m3)", "(㎡)", "(kg)"};
        for (int i = 0; i < 3; ++i) {
            heading(u(titles[i]), c + i, c + i, 2, 2);
            heading(u(units[i]), c + i, c + i, 3, 3);
        }
    }

    // one ruled line; empty fields print an empty ruled table
    ReportSection &d = detail;
    d.height = LineHeight;
    for (int c = 1; c <= 20; ++c) {
        d.field(QStringLiteral("Field%1").arg(c), {left(c), 0, Widths[c - 1], LineHeight},
                (c <= 3 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, LineFont);
        d.line(left(c), 0, left(c), LineHeight);
    }
    d.line(right(), 0, right(), LineHeight);
    d.line(0, LineHeight, right(), LineHeight);

    pageFooter.height = 30;
    pageFooter.line(0, 0, right(), 0);
}

void A_躯体数量比較2::reportStart() {
    // The data starts at sheet row 5; the rows above it are not printed, as the headings are drawn
    // in the page header.
    m_row = 5;
    m_line = 1;
}

void A_躯体数量比較2::pageHeaderFormat(int page) {
    CmpReport::fillHead(pageHeader, u("***　躯体数量比較表１　***"), page);
    const AppState &g = G();
    // Everything is hidden and emptied first, so a condition that is not set leaves no caption
    // behind.
    for (const char *name : {"L_Yoto", "F_Yoto", "L_Kozo", "F_Kozo"}) {
        pageHeader[u(name)].visible = false;
        pageHeader.setText(u(name), QString());
    }
    auto show = [this](const char *label, const char *field, const QString &caption, const QString &value) {
        pageHeader[u(label)].visible = pageHeader[u(field)].visible = true;
        pageHeader.setText(u(label), caption);
        pageHeader.setText(u(field), value);
    };
    // 用途 moves to the upper line only when 構造 is set too; alone it uses the L_Kozo and F_Kozo
    // fields, so a single condition is always on the lower line.
    if (!g.Search_Youto.isEmpty()) {
        const bool both = !g.Search_Kozo.isEmpty();
        show(both ? "L_Yoto" : "L_Kozo", both ? "F_Yoto" : "F_Kozo", u("用途  ："), g.Search_Youto);
    }
    if (!g.Search_Kozo.isEmpty())
        show("L_Kozo", "F_Kozo", u("構造  ："), g.Search_Kozo);
}

bool A_躯体数量比較2::detailFormat() {
    const int last = m_s.rows();
    // With 12 rows on the last page m_line is 13 here, and 18 empty lines follow before false ends
    // the report. A sheet with fewer than five rows comes here at once and prints one empty table.
    if (m_row > last) {
        // the last page is filled with empty lines to 30
        if (m_line > LinesPerPage)
            return false;
        // The fields would otherwise repeat the text of the last row.
        detail.clearFields();
        ++m_line;
        return true;
    }
    // the average (the last row) centred where it stands on page 1
    const Qt::Alignment nameAlign = m_row == last && pageNumber() == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
    // Columns the sheet lacks print empty, and a 0 in Chars leaves the text uncut.
    for (int c = 1; c <= 20; ++c) {
        const QString t = c <= m_s.cols() ? m_s.display(m_row, c) : QString();
        CmpReport::put(detail, QStringLiteral("Field%1").arg(c), Chars[c - 1] ? t.left(Chars[c - 1]) : t,
                       (c == 2 || c == 3 ? nameAlign : c == 1 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
    ++m_row;
    // After a full page m_line stands one past the limit; it is reset only when another row
    // follows, because the branch above needs that value to see that no filling is due.
    if (m_line > LinesPerPage)
        m_line = 1;
    ++m_line;
    if (m_line > LinesPerPage)
        breakPageAfter();
    return true;
}
