#pragma once
#include "core/PrintReport.h"
#include "platform/Currency.h"
#include "records/StructureSums.h"
#include <QHash>
#include <QVariantMap>
#include <optional>
#include <vector>

class Db;
class F_工事概要;

// The overview report: one project on one page, its overview record, the
// structure quantities with their ratios and the amounts item by item.
class A_工事概要1 : public PrintReport {
public:
    static constexpr int AmountLines = 35;

    // `sheet` is the loaded overview sheet: the project number and the area
    // boxes as it shows them. The sources are read here.
    explicit A_工事概要1(const F_工事概要 &sheet);

    // The overview sheet's print command: the print-date question, then the preview.
    static void printOverview(const F_工事概要 &sheet);

protected:
    void pageHeaderFormat(int page) override;
    bool detailFormat() override;

private:
    // the page layout, section by section
    void layoutPageHeader();
    void layoutOverview();
    void layoutAreas();
    void layoutFreeItems();
    void layoutRemarks();
    void layoutQuantities();
    void layoutAmounts();
    void readSources();
    void fillOverview();
    void fillQuantities();
    void fillAmounts();
    struct Item {
        int level = 1;
        QString name, id;
    };
    const F_工事概要 &m_sheet;
    QVariantMap m_row;                 // 工事概要
    std::vector<Item> m_items;         // the tree
    QHash<QString, Currency> m_amounts;   // 見積金額 by ID
    bool m_hasAmounts = false;
    std::optional<Currency> m_total;   // over the top-level rows
    StructureSums m_q;
    Currency m_area, m_volume;         // A and V
    bool m_done = false;
};
