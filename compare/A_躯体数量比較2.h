#pragma once
#include "core/PrintReport.h"

class CmpSheet;

// 躯体数量比較１ printed a project a line, 30 lines a page: the projects and
// the average row, the last page filled with empty ruled lines; the main
// list's search conditions in the page header.
class A_躯体数量比較2 : public PrintReport {
public:
    static constexpr int LinesPerPage = 30;

    // `sheet` is the RC comparison's sheet; it is read while the report runs.
    explicit A_躯体数量比較2(const CmpSheet &sheet);

protected:
    void reportStart() override;
    void pageHeaderFormat(int page) override;
    bool detailFormat() override;

private:
    const CmpSheet &m_s;
    int m_row = 5;    // next sheet row to print
    int m_line = 1;   // one past the lines on the page
};
