#pragma once
#include "core/PrintReport.h"

#include <vector>

class Spread;

// A list sheet printed as the screen shows it: one row a line under a ruled
// caption band, each line numbered over the whole report, 35 lines a page;
// the last page is filled up with empty lines carrying only their numbers,
// and an empty list gives one such page. The page header holds the title,
// the print date and "PAGE- n".
class NumberedListReport : public PrintReport {
public:
    static constexpr int LinesPerPage = 35;

    // Positions in twips, as the layout was designed.
    struct Caption {
        const char *name, *text;
        int left, width;
    };
    // The k-th column fills the k-th cell between the rules, after the line number's.
    struct Column {
        const char *name;
        int listCol;
        Qt::Alignment align;
        const char *pattern;   // number format ("#,0.00"), or null
    };
    struct Layout {
        const char *title, *head;     // "***　…　***", the label "(…)" at the left
        std::vector<int> rules;       // column rules between the left and right edges
        int right;                    // the right edge of the table
        int bandBottom;               // the caption band runs from 340 to here
        int underline;                // the rule under each line
        std::vector<Caption> captions;
        std::vector<Column> columns;
    };

    // `list` is read while the report runs: the lines are its rows from 1 up
    // to the first whose column `keyCol` is empty.
    NumberedListReport(const QString &name, const Spread &list, int keyCol, Layout layout);

protected:
    void reportStart() override;
    void pageHeaderFormat(int page) override;
    bool detailFormat() override;

private:
    const Spread &m_list;
    const int m_keyCol;
    const Layout m_layout;
    std::vector<QString> m_fieldNames, m_patterns;   // of m_layout.columns, made once for the many lines
    int m_count = 0;        // listed rows
    int m_next = 0;         // rows printed so far
    int m_lineNo = 0;       // running line number
    int m_pageLines = 0;    // lines on the current page
    int m_pageCounter = 0;
};
