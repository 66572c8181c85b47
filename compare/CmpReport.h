#pragma once
#include "core/PrintReport.h"

class CmpSheet;

// What the three comparison reports share: the title, date and page number
// on top of every page, and the eight project places a page of the two
// reports that print a project a column.

namespace CmpReport {
const ReportFont TitleFont{ReportFont::Mincho, 12, true};
const ReportFont HeadFont{ReportFont::Mincho, 10, false};

// ActTitle, ActToday and ActPage across the top of a page `width` wide.
void addHead(ReportSection &h, int width);
// Their texts for page `page`: the title, the date when asked for, "PAGE-n".
void fillHead(ReportSection &h, const QString &title, int page);
// A field's text and alignment for this pass.
void put(ReportSection &s, const QString &name, const QString &text, Qt::Alignment align);
}  // namespace CmpReport

// A comparison printed eight project columns to a page, sheet column 2 (the
// average) first. A page whose places are not all used prints the rest
// empty; a pass that finds no column left ends the report.
class CmpPlacesReport : public PrintReport {
public:
    static constexpr int Places = 8;

protected:
    // `sheet` holds a project a column from column 2 on. Pages `width`
    // twips wide inside the margins (left, top, right, bottom), a page
    // header 1005 twips high.
    CmpPlacesReport(const QString &name, const QString &caption, const CmpSheet &sheet, const QMargins &margins, int width);
    void reportStart() override;
    void pageHeaderFormat(int page) override;
    bool detailFormat() override;
    // Fills place k (from 0) from sheet column col; `first` for the first
    // place of page 1.
    virtual void fillPlace(int k, int col, bool first) = 0;

    const CmpSheet &m_sheet;

private:
    QString m_title;
    int m_col = 2;
};
