#pragma once
#include "compare/CmpReport.h"

// 躯体数量比較２ printed a project a column, eight columns a page under fixed
// row labels: identity and areas, then the ratios of the whole building and
// of each floor class.
class A_躯体数量比較 : public CmpPlacesReport {
public:
    // `sheet` is the structure comparison's sheet; it is read while the report runs.
    explicit A_躯体数量比較(const CmpSheet &sheet);

protected:
    void fillPlace(int k, int col, bool first) override;
};
