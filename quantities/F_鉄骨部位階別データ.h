#pragma once
#include "quantities/QuantityEntryWindow.h"

// The steel quantities of a project by floor, erection section and part:
// steel, bolts, welding, painting and fire protection, one tab each, kept in
// 鉄骨階別部位別. Opened modally by the structure summary; 戻る saves and closes.
class F_鉄骨部位階別データ : public QuantityEntryWindow {
public:
    explicit F_鉄骨部位階別データ(QWidget *parent = nullptr);

protected:
    EntryLists Set_Combo(const QString &kojiNo) override;
};
