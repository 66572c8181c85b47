#pragma once
#include "quantities/QuantityEntryWindow.h"

// The RC quantities of a project by floor and part: concrete, formwork,
// reinforcement and gas pressure welds, one tab each, kept in RC階部位材料別.
// Opened modally by the structure summary; 戻る saves and closes.
class F_RC部位階別データ : public QuantityEntryWindow {
public:
    explicit F_RC部位階別データ(QWidget *parent = nullptr);

protected:
    EntryLists Set_Combo(const QString &kojiNo) override;
    // the family then returns to the main list, even from a comparison
    void afterBack() override;
};
