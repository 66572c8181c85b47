#pragma once
#include "compare/CmpReport.h"

struct Comparison;

// 工事金額比較 printed eight projects a page: each project's header block and
// its 単価/㎡ and ％ columns beside the item names (35 items a page).
class A_工事金額比較 : public CmpPlacesReport {
public:
    static constexpr int Items = 35;

    // `c` is the amount comparison (header and amount sheets); it is read
    // while the report runs.
    explicit A_工事金額比較(const Comparison &c);

protected:
    void fillPlace(int k, int col, bool first) override;
    bool detailFormat() override;

private:
    const CmpSheet &m_b;
};
