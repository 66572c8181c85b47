/*
 * Prints a comparison sheet in passes of eight columns and draws the header its pages share.
 * addHead creates the three header fields once, and fillHead finds them by the same names for
 * every page. reportStart rewinds the column cursor; each detailFormat pass moves it on and leaves
 * the contents of a place to fillPlace.
 */
#include "compare/CmpReport.h"
#include "compare/M_比較表表示.h"

namespace CmpReport {

void addHead(ReportSection &h, int width) {
    h.field(QStringLiteral("ActTitle"), {width / 2 - 3500, 0, 7000, 330}, Qt::AlignHCenter, TitleFont);
    h.field(QStringLiteral("ActToday"), {width - 3700, 40, 2200, 283}, Qt::AlignRight, HeadFont);
    h.field(QStringLiteral("ActPage"), {width - 1400, 40, 1400, 283}, Qt::AlignLeft, HeadFont);
}

void fillHead(ReportSection &h, const QString &title, int page) {
    h.setText(QStringLiteral("ActTitle"), title);
    h.setText(QStringLiteral("ActToday"), PrintReport::printDateText());
    h.setText(QStringLiteral("ActPage"), QStringLiteral("PAGE-%1").arg(page));
}

void put(ReportSection &s, const QString &name, const QString &text, Qt::Alignment align) {
    ReportControl &c = s[name];
    c.text = text;
    c.align = align;
}

}  // namespace CmpReport

CmpPlacesReport::CmpPlacesReport(const QString &name, const QString &caption, const CmpSheet &sheet,
                                 const QMargins &margins, int width)
    : PrintReport(name), m_sheet(sheet), m_title(QStringLiteral("***　") + caption + QStringLiteral("　***")) {
    setCaption(caption);
    setMargins(margins.left(), margins.top(), margins.right(), margins.bottom());
    setZoom(85);
    pageHeader.height = 1005;
    CmpReport::addHead(pageHeader, width);
}

void CmpPlacesReport::reportStart() { m_col = 2; }

void CmpPlacesReport::pageHeaderFormat(int page) { CmpReport::fillHead(pageHeader, m_title, page); }

bool CmpPlacesReport::detailFormat() {
    // places left over on the last page print empty
    detail.clearFields();
    const bool firstPage = pageNumber() == 1;
    for (int k = 0; k < Places; ++k) {
        // With 10 sheet columns the first pass prints 2 to 9, the second prints 10 and stops at k
        // = 1 with true, and the third stops at k = 0 with false.
        if (m_col > m_sheet.cols())
            return k > 0;
        fillPlace(k, m_col, firstPage && k == 0);
        ++m_col;
    }
    breakPageAfter();
    return true;
}
