#pragma once
#include "records/M_躯体歩掛.h"

#include "core/M_排他処理.h"
#include "records/GaisanParts.h"

#include <functional>

class QPushButton;
class SheetEditMenu;
class Spread;

// The productivity-rate template: a rough estimate of the structure
// quantities from floor areas and rates, kept under a number of its own.
// Modeless and on top of the other windows; it holds the exclusive lock of
// its kind from opening until it closes, whichever way it closes.
class F_躯体歩掛 : public TemplateWindow<F_躯体歩掛, Haita::KutaiBukake, 1> {
public:
    Spread *Spread_C1, *Spread_C2;   // header sheet, rate sheet
    QPushButton *Command1, *Command2, *Command3;   // 全件表示, 閉じる, 階入力
    SheetEditMenu *editMenu;

    // Shows the window and recomputes every quantity.
    void Display();
    // Loads the stored template into the sheets, holds its floor counts for
    // the next save and shows the window (Display). A number without a
    // template copies nothing; false then.
    bool openTemplate(const QString &templateNo);

    // 全件表示, 階入力, 閉じる.
    void showList();
    void floorInput();
    void closeClicked();

    BukakeFigures figures() const;
    BukakeTemplate sheetTemplate() const;

private:
    friend class TemplateWindow<F_躯体歩掛, Haita::KutaiBukake, 1>;
    F_躯体歩掛();
    void buildHeader();
    void buildRates();
    void enterHeader(bool shift);
    void enterRates(bool shift);
    void headerLeft(int col, int row);
    void rateLeft(int col, int row);
    void showQuantities(const BukakeFigures &f);
    // Saves as 閉じる does; false when the window must stay open.
    bool save();
};
