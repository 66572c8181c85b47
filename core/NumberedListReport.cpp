/*
 * Prints the rows of a sheet as numbered lines and fills the last page with empty ones. The
 * constructor lays out header and detail once; for each run reportStart counts the rows and resets
 * the counters, and detailFormat then makes one line per call until it returns false. m_next tells
 * how far the list is read and m_pageLines how full the page is; together they decide page breaks
 * and the end.
 */
#include "core/NumberedListReport.h"
#include "platform/Spread.h"

namespace {
constexpr int BandTop = 340, LineHeight = 268;

const ReportFont TitleFont{ReportFont::Mincho, 12, true};
const ReportFont HeadFont{ReportFont::Mincho, 10, false};
const ReportFont SmallFont{ReportFont::Gothic, 8, false};
const ReportFont LineFont{ReportFont::Mincho, 9, false};
}  // namespace

// The sheet is held by reference and must outlive the report. So must the layout's title text,
// which is a plain pointer read again at each page header.
NumberedListReport::NumberedListReport(const QString &name, const Spread &list, int keyCol, Layout layout)
    : PrintReport(name), m_list(list), m_keyCol(keyCol), m_layout(std::move(layout)) {
    setMargins(500, 1500, 90, 300);
    setZoom(85);
    const Layout &l = m_layout;

    ReportSection &h = pageHeader;
    h.height = l.bandBottom;
    h.field(QStringLiteral("ActTitle"), {5031, 0, 6945, 283}, Qt::AlignHCenter, TitleFont);
    h.field(QStringLiteral("ActToday"), {12260, 0, 1984, 283}, Qt::AlignRight, HeadFont);
    h.field(QStringLiteral("ActPage"), {14797, 0, 964, 283}, Qt::AlignLeft, HeadFont);
    h.label(QStringLiteral("ActHead"), {0, 90, 1770, 165}, QString::fromUtf8(l.head), Qt::AlignLeft, SmallFont);
    h.line(0, BandTop, l.right, BandTop);
    h.line(0, l.bandBottom, l.right, l.bandBottom);
    h.line(0, BandTop, 0, l.bandBottom);
    h.line(l.right, BandTop, l.right, l.bandBottom);
    for (int x : l.rules)
        h.line(x, BandTop, x, l.bandBottom);
    for (const Caption &c : l.captions)
        h.label(QString::fromUtf8(c.name), {c.left, 397, c.width, 170}, QString::fromUtf8(c.text), Qt::AlignHCenter,
                SmallFont);

    ReportSection &d = detail;
    d.height = LineHeight;
    // each text has its whole cell between the rules, down to its underline
    std::vector<int> edges{0};
    // With rules 600 and 3000 and right edge 9000 the edges are 0, 600, 3000, 9000: cell(0) is 600
    // wide for the line number, cell(1) 2400 and cell(2) 6000.
    edges.insert(edges.end(), l.rules.begin(), l.rules.end());
    edges.push_back(l.right);
    auto cell = [&](size_t k) { return QRect(edges[k], 0, edges[k + 1] - edges[k], l.underline); };
    d.field(QStringLiteral("F_NO"), cell(0), Qt::AlignRight | Qt::AlignVCenter, LineFont);
    // The second condition keeps cell(k + 1) inside the edges; four edges leave room for two
    // columns.
    for (size_t k = 0; k < l.columns.size() && k + 2 < edges.size(); ++k)
        d.field(QString::fromUtf8(l.columns[k].name), cell(k + 1), l.columns[k].align | Qt::AlignVCenter, LineFont);
    for (const Column &c : l.columns) {
        m_fieldNames.push_back(QString::fromUtf8(c.name));
        // A column without a pattern gets a null string, which detailFormat tests to print the
        // text unchanged.
        m_patterns.push_back(c.pattern ? QString::fromLatin1(c.pattern) : QString());
    }
    d.line(0, 0, 0, LineHeight);
    d.line(l.right, 0, l.right, LineHeight);
    for (int x : l.rules)
        d.line(x, 0, x, LineHeight);
    d.line(0, l.underline, l.right, l.underline);
}

void NumberedListReport::reportStart() {
    m_count = 0;
    // Sheet rows count from 1. Keys in rows 1, 2 and 4 give a count of 2, as the gap ends the
    // list.
    while (m_count < m_list.maxRows() && !m_list.text(m_keyCol, m_count + 1).isEmpty())
        ++m_count;
    m_next = m_lineNo = m_pageLines = m_pageCounter = 0;
}

void NumberedListReport::pageHeaderFormat(int) {
    ++m_pageCounter;
    pageHeader.setText(QStringLiteral("ActTitle"), QString::fromUtf8(m_layout.title));
    pageHeader.setText(QStringLiteral("ActToday"), printDateText());
    pageHeader.setText(QStringLiteral("ActPage"), QStringLiteral("PAGE- %1").arg(m_pageCounter));
}

bool NumberedListReport::detailFormat() {
    if (m_next >= m_count && m_pageLines >= LinesPerPage)
        return false;
    ++m_pageLines;
    ++m_lineNo;
    detail.clearFields();
    detail.setText(QStringLiteral("F_NO"), QString::number(m_lineNo));
    if (m_next < m_count) {
        const int row = ++m_next;
        for (size_t k = 0; k < m_layout.columns.size(); ++k) {
            const QString t = m_list.text(m_layout.columns[k].listCol, row);
            detail.setText(m_fieldNames[k], m_patterns[k].isNull() ? t : reportNumber(t, m_patterns[k]));
        }
        // No break follows the last row: with exactly 35 rows m_pageLines stays at 35 and the next
        // call ends the report, without a page of empty lines.
        if (m_pageLines == LinesPerPage && m_next < m_count) {
            breakPageAfter();
            m_pageLines = 0;
        }
    }
    return true;
}
