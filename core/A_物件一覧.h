#pragma once
#include "core/PrintReport.h"

class QWidget;
class Spread;

// The project-list report: the main list as the screen shows it, one line a
// project, 35 lines a page; the last page is filled with numbered empty lines.
class A_物件一覧 : public PrintReport {
public:
    static constexpr int LinesPerPage = 35;

    // `list` is the main window's Spread_A; it is read while the report runs.
    explicit A_物件一覧(const Spread &list);

    // The main window's print command: the print-date question, then the
    // preview of the list.
    static void printList(QWidget *owner, const Spread &list);

protected:
    void reportStart() override;
    void pageHeaderFormat(int page) override;
    bool detailFormat() override;

private:
    const Spread &m_list;
    int m_count = 0;        // listed projects
    int m_next = 0;         // list rows printed so far
    int m_lineNo = 0;       // running line number
    int m_pageLines = 0;    // lines on the current page
    int m_pageCounter = 0;
};
