#pragma once
#include "core/MasterSheetWindow.h"

class MainList;

// The code/name master of G().Mst_Kind: its names in order, saved numbered
// by their place in the sheet. The close box leaves the table as it was.
class F_マスタメンテ : public MasterSheetWindow {
public:
    explicit F_マスタメンテ(QWidget *parent = nullptr);
    // ﾏｽﾀ-管理 › ﾒﾝﾃﾅﾝｽ › one of the thirteen masters.
    static void open(MainList &main, int kind);

    bool save() override;
};
